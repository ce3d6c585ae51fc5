#include "engine/filters/ZQ_FilterStereo.h"

#include "engine/support/FastMath.h"
#include "engine/voice/GlobalVoice.h"

#include <cmath>
#include <limits>

namespace
{
// The lowest resonance the parameters offer. A resonance of 0 (a voice whose destinations
// have not been set yet) would make the biquad's Q 0 and its coefficients NaN.
constexpr double minimumBiquadResonance = 0.025;

#if defined(__SSE2__)
// One lane of v in every lane of a stereo pair.
template <int lane>
StereoPair laneInBoth (__m128 v) noexcept
{
    return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (lane, lane, lane, lane)) };
}
#endif
} // namespace

ZQ_FilterStereo::ZQ_FilterStereo (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                                  double /*sampleRate: applied by prepare*/,
                                  std::shared_ptr<GlobalVoice> sharedVoiceState,
                                  juce::ValueTree customDataTree,
                                  const juce::Identifier& followedTypeProperty)
    : parameters (std::move (parameterState))
    , customData (std::move (customDataTree))
    , globalVoice (std::move (sharedVoiceState))
    , typeProperty (followedTypeProperty)
{
    constexpr float sr = 44100.0f;
    fourSrSquared = 4.0f * sr * sr;
    eightSrSquared = 8.0f * sr * sr;
    twoSr = 2.0f * sr;
    piOverSr = (4.0f * std::atan (1.0f)) / sr;

    computeFourthOrder (22050.0f, 0.0);
    clearState();
    customData.addListener (this);
}

ZQ_FilterStereo::~ZQ_FilterStereo()
{
    customData.removeListener (this);
}

void ZQ_FilterStereo::prepare (double rate) noexcept
{
    biquadSampleRate = rate;
    maxBiquadFrequency = (float) (0.45 * rate);

    const auto sr = (float) rate;
    fourSrSquared = 4.0f * sr * sr;
    eightSrSquared = 8.0f * sr * sr;
    twoSr = 2.0f * sr;
    piOverSr = (4.0f * std::atan (1.0f)) / sr;
    minFourthOrderFrequency = 0.001f * sr;
    maxFourthOrderFrequency = 0.45f * sr;

    clearState();
}

void ZQ_FilterStereo::reset() noexcept
{
    clearState();
}

void ZQ_FilterStereo::setType (int newType) noexcept
{
    type = newType;

    switch (newType)
    {
        case lowPass:
            response = Response::lowPass;
            break;
        case highPass:
            response = Response::highPass;
            break;
        case bandPass:
            response = Response::bandPass;
            break;
        case notch:
            response = Response::notch;
            break;
        default:
            break;
    }

    clearState();
}

void ZQ_FilterStereo::clearState() noexcept
{
    b0 = b1 = b2 = a1 = a2 = StereoPair::zero();
    x1 = x2 = y1 = y2 = StereoPair::zero();
    w1 = w2 = u1 = u2 = StereoPair::zero();
    lastCutoff = std::numeric_limits<double>::quiet_NaN();
    lastFrequency = std::numeric_limits<float>::quiet_NaN();
}

void ZQ_FilterStereo::setResonance (double newResonance) noexcept
{
    if (newResonance == resonance)
        return;

    resonance = newResonance;
    fourthOrderGain = StereoPair::both (4.0f - 2.9f * (float) newResonance);
}

void ZQ_FilterStereo::updateCoefficients (double cutoff, double newResonance) noexcept
{
    const float frequency = globalVoice->getCutoffFrequency ((float) cutoff);
    setResonance (newResonance);
    lastCutoff = cutoff;

    if (frequency == lastFrequency && newResonance == lastResonance)
        return;

    if (type >= lowPass && type <= notch)
    {
        const double r = newResonance > minimumBiquadResonance ? newResonance : minimumBiquadResonance;
        computeBiquad (frequency, (float) (8.0 * r));
    }
    else if (type == lowPass24)
    {
        computeFourthOrder (frequency, newResonance);
    }

    // A pass type has no coefficients: its values are only kept so an unchanged cutoff skips
    // the look-up.
    lastFrequency = frequency;
    lastResonance = newResonance;
}

void ZQ_FilterStereo::computeBiquad (float frequency, float q) noexcept
{
    const double f = std::min (maxBiquadFrequency, frequency);
    const double w = f * 2.0 * pi / biquadSampleRate;
    const double s = zq::fastmath::sin (w);
    const double c = zq::fastmath::cos (w);
    const double alpha = s / (2.0 * (double) q);

    double n0 = 0.0, n1 = 0.0, n2 = 0.0;

    switch (response)
    {
        case Response::lowPass:
            n0 = (1.0 - c) / 2.0;
            n1 = 1.0 - c;
            n2 = (1.0 - c) / 2.0;
            break;
        case Response::highPass:
            n0 = (1.0 + c) / 2.0;
            n1 = -(1.0 + c);
            n2 = (1.0 + c) / 2.0;
            break;
        case Response::bandPass:
            n0 = s / 2.0;
            n1 = 0.0;
            n2 = -s / 2.0;
            break;
        case Response::notch:
            n0 = 1.0;
            n1 = -2.0 * c;
            n2 = 1.0;
            break;
    }

    const double d0 = 1.0 + alpha;
    b0 = StereoPair::both ((float) (n0 / d0));
    b1 = StereoPair::both ((float) (n1 / d0));
    b2 = StereoPair::both ((float) (n2 / d0));
    a1 = StereoPair::both ((float) (-2.0 * c / d0));
    a2 = StereoPair::both ((float) ((1.0 - alpha) / d0));
}

void ZQ_FilterStereo::computeFourthOrder (float frequency, double res) noexcept
{
    float f = frequency;

    if (f < minFourthOrderFrequency)
        f = minFourthOrderFrequency;
    else
        f = std::min (f, maxFourthOrderFrequency);

    const float W = zq::fastmath::tan (f * piOverSr) * twoSr;
    const float invW2 = 1.0f / (W * W);
    const float K2 = invW2 * fourSrSquared;
    const float E = 2.0f - invW2 * eightSrSquared;

    if (! (res == dampingResonance))
    {
        const float m = 6.0f * (float) res + 1.0f;
        damping1 = 0.765367f / m;
        damping2 = 1.847759f / m;
        dampingResonance = res;
    }

#if defined(__SSE2__)
    // The two stages side by side (lane 0 the first, lane 1 the second; lanes 2 and 3 of the
    // divisions repeat them), each lane the float operations of the stage.
    const __m128 d = _mm_mul_ps (_mm_div_ps (_mm_setr_ps (damping1, damping2, damping1, damping2), _mm_set1_ps (W)), _mm_set1_ps (twoSr));
    const __m128 k = _mm_add_ps (_mm_set1_ps (K2), _mm_set1_ps (1.0f));
    const __m128 a0 = _mm_add_ps (k, d); // K2 + 1 + d, both lane pairs
    const __m128 numerators = _mm_movelh_ps (_mm_set1_ps (E), _mm_sub_ps (k, d)); // E, E, K2 + 1 - d
    const __m128 a = _mm_div_ps (numerators, a0); // a1 stage 1, a1 stage 2, a2 stage 1, a2 stage 2
    a1Stage1 = laneInBoth<0> (a);
    a1Stage2 = laneInBoth<1> (a);
    a2Stage1 = laneInBoth<2> (a);
    a2Stage2 = laneInBoth<3> (a);

    const __m128 g = _mm_div_ps (_mm_setr_ps (0.5f, 1.0f, 0.5f, 1.0f), a0); // 0.5 / a0 stage 1, 1 / a0 stage 2
    inputGain = laneInBoth<0> (_mm_mul_ss (g, _mm_shuffle_ps (g, g, _MM_SHUFFLE (1, 1, 1, 1))));
#else
    const float d1 = damping1 / W * twoSr;
    const float d2 = damping2 / W * twoSr;

    const float a0Stage1 = K2 + 1.0f + d1;
    a1Stage1 = StereoPair::both (E / a0Stage1);
    a2Stage1 = StereoPair::both ((K2 + 1.0f - d1) / a0Stage1);

    const float a0Stage2 = K2 + 1.0f + d2;
    a1Stage2 = StereoPair::both (E / a0Stage2);
    a2Stage2 = StereoPair::both ((K2 + 1.0f - d2) / a0Stage2);

    inputGain = StereoPair::both ((0.5f / a0Stage1) * (1.0f / a0Stage2));
#endif
}

void ZQ_FilterStereo::parameterChanged (const juce::String&, float) {}

void ZQ_FilterStereo::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != typeProperty)
        return;

    pendingType.post ((int) customData.getProperty (typeProperty));
}
