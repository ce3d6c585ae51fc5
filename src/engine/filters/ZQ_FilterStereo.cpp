#include "engine/filters/ZQ_FilterStereo.h"

#include "engine/support/FastMath.h"
#include "engine/voice/GlobalVoice.h"

#include <cmath>

namespace
{
// The lowest resonance the parameters offer. A resonance of 0 (a voice whose destinations
// have not been set yet) would make the biquad's Q 0 and its coefficients NaN.
constexpr double minimumBiquadResonance = 0.025;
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
    b0 = b1 = b2 = a1 = a2 = 0.0f;
    x1 = x2 = y1 = y2 = {};
    w1 = w2 = u1 = u2 = {};
    coefficientsCurrent = false;
}

void ZQ_FilterStereo::setCutoffAndResonance (double cutoff, double newResonance) noexcept
{
    applyPendingType();

    const float frequency = globalVoice->getCutoffFrequency ((float) cutoff);
    resonance = newResonance;

    if (coefficientsCurrent && frequency == lastFrequency && newResonance == lastResonance)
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
    else
    {
        return;
    }

    coefficientsCurrent = true;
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
    b0 = (float) (n0 / d0);
    b1 = (float) (n1 / d0);
    b2 = (float) (n2 / d0);
    a1 = (float) (-2.0 * c / d0);
    a2 = (float) ((1.0 - alpha) / d0);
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

    const float m = 6.0f * (float) res + 1.0f;
    const float d1 = (0.765367f / m) / W * twoSr;
    const float d2 = (1.847759f / m) / W * twoSr;

    const float a0Stage1 = K2 + 1.0f + d1;
    a1Stage1 = E / a0Stage1;
    a2Stage1 = (K2 + 1.0f - d1) / a0Stage1;

    const float a0Stage2 = K2 + 1.0f + d2;
    a1Stage2 = E / a0Stage2;
    a2Stage2 = (K2 + 1.0f - d2) / a0Stage2;

    inputGain = (0.5f / a0Stage1) * (1.0f / a0Stage2);
}

// The type is taken only before a cutoff update (setCutoffAndResonance), never between the
// update and its sample, so a type change never leaves a sample without coefficients.
void ZQ_FilterStereo::processSample (float& left, float& right) noexcept
{
    if (type >= lowPass && type <= notch)
    {
        const auto run = [this] (size_t ch, float x)
        {
            const float y = b0 * x + b1 * x1[ch] + b2 * x2[ch] - a1 * y1[ch] - a2 * y2[ch];
            x2[ch] = x1[ch];
            x1[ch] = x;
            y2[ch] = y1[ch];
            y1[ch] = y;
            return 2.0f * y;
        };

        left = run (0, left);
        right = run (1, right);
    }
    else if (type == lowPass24)
    {
        const auto run = [this] (size_t ch, float x)
        {
            const float w = inputGain * x - a1Stage1 * w1[ch] - a2Stage1 * w2[ch];
            const float u = 2.0f * w1[ch] + w + w2[ch] - a1Stage2 * u1[ch] - a2Stage2 * u2[ch];
            const float y = 2.0f * u1[ch] + u + u2[ch];
            w2[ch] = w1[ch];
            w1[ch] = w;
            u2[ch] = u1[ch];
            u1[ch] = u;
            return y;
        };

        left = run (0, left);
        right = run (1, right);

        const float gain = 4.0f - 2.9f * (float) resonance;
        left *= gain;
        right *= gain;
    }
    else
    {
        left *= 2.0f;
        right *= 2.0f;
    }
}

void ZQ_FilterStereo::parameterChanged (const juce::String&, float) {}

void ZQ_FilterStereo::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != typeProperty)
        return;

    pendingType.post ((int) customData.getProperty (typeProperty));
}
