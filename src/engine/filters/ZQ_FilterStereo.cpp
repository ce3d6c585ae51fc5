/*
 * Turns a normalised cutoff and a resonance into coefficients for the cookbook biquads or the
 * two-stage fourth-order low-pass, and keeps the type in step with a followed ValueTree property.
 * setCutoffAndResonance calls updateCoefficients only when the cutoff or resonance changes.
 * updateCoefficients then recomputes only when the looked-up frequency or the resonance differs.
 * clearState is run by prepare, reset and setType, and sets the change detectors to NaN so the
 * next update always recomputes. Type changes arrive through pendingType and are applied on the
 * audio thread.
 */
#include "engine/filters/ZQ_FilterStereo.h"

#include "engine/support/FastMath.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/StoredNumber.h"

#include <cmath>
#include <limits>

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
    // Until prepare runs, the fourth-order constants match the 44100 Hz defaults of
    // biquadSampleRate and the frequency limits.
    constexpr float sr = 44100.0f;
    fourSrSquared = 4.0f * sr * sr;
    eightSrSquared = 8.0f * sr * sr;
    twoSr = 2.0f * sr;
    piOverSr = (4.0f * std::atan (1.0f)) / sr;

    // 22050 exceeds the default maximum of 19845, so this builds a wide-open low-pass at resonance
    // 0 (m = 1).
    computeFourthOrder (22050.0f, 0.0);
    clearState();
    customData.addListener (this);
}

ZQ_FilterStereo::~ZQ_FilterStereo()
{
    // Unregisters so the tree never calls back into a destroyed filter.
    customData.removeListener (this);
}

void ZQ_FilterStereo::prepare (double rate) noexcept
{
    biquadSampleRate = rate;
    // 0.45 of the rate keeps the biquad's angle w below 0.9 pi; at 48000 Hz the cap is 21600 Hz.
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

    // Bypass and unknown ids keep the previous response; processPair doubles their signal without
    // using it.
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

    // Zeroes the coefficients and the memory, so the first sample of a new type starts from
    // silence after the next update recomputes.
    clearState();
}

void ZQ_FilterStereo::clearState() noexcept
{
    b0 = b1 = b2 = a1 = a2 = StereoPair::zero();
    x1 = x2 = y1 = y2 = StereoPair::zero();
    w1 = w2 = u1 = u2 = StereoPair::zero();
    // NaN equals nothing, so the next setCutoffAndResonance and updateCoefficients both fall
    // through to a recompute.
    lastCutoff = std::numeric_limits<double>::quiet_NaN();
    lastFrequency = std::numeric_limits<float>::quiet_NaN();
}

void ZQ_FilterStereo::setResonance (double newResonance) noexcept
{
    if (newResonance == resonance)
        return;

    resonance = newResonance;
    // Resonance 0.025 gives a gain of 3.9275 and resonance 1 gives 1.1.
    fourthOrderGain = StereoPair::both (4.0f - 2.9f * (float) newResonance);
}

void ZQ_FilterStereo::updateCoefficients (double cutoff, double newResonance) noexcept
{
    const float frequency = globalVoice->getCutoffFrequency ((float) cutoff);
    setResonance (newResonance);
    lastCutoff = cutoff;

    // Compares the looked-up frequency, so two cutoffs that map to the same frequency skip the
    // recompute.
    if (frequency == lastFrequency && newResonance == lastResonance)
        return;

    if (type >= lowPass && type <= notch)
    {
        // Q is 8 times the clamped resonance, so 0.5 gives Q 4 and anything at or below 0.025
        // gives Q 0.2.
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
    // With f capped, w lies below pi, so s and alpha are never negative.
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

    // The stored a1 and a2 keep the cookbook signs; runBiquad subtracts them.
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

    // The upper clamp keeps tan's argument at most 0.45 pi, short of its pole at pi/2.
    if (f < minFourthOrderFrequency)
        f = minFourthOrderFrequency;
    else
        f = std::min (f, maxFourthOrderFrequency);

    // W is the prewarped angular frequency, 2 sr tan(pi f / sr). K2 equals 4 sr^2 / W^2, and E
    // equals 2 - 2 K2.
    const float W = zq::fastmath::tan (f * piOverSr) * twoSr;
    const float invW2 = 1.0f / (W * W);
    const float K2 = invW2 * fourSrSquared;
    const float E = 2.0f - invW2 * eightSrSquared;

    // Written as a negated equality so the initial NaN always recomputes the dampings.
    if (! (res == dampingResonance))
    {
        // At resonance 1, m = 7, giving dampings of about 0.1093 and 0.2640.
        const float m = 6.0f * (float) res + 1.0f;
        damping1 = 0.765367f / m;
        damping2 = 1.847759f / m;
        dampingResonance = res;
    }

    // The two stages side by side (lane 0 the first, lane 1 the second; lanes 2 and 3 of the
    // divisions repeat them), each lane the float operations of the stage.
    using zq::lanes::Float4;
    const Float4 d = Float4::of (damping1, damping2, damping1, damping2) / Float4::both (W) * Float4::both (twoSr);
    const Float4 k = Float4::both (K2) + Float4::both (1.0f);
    const Float4 a0 = k + d; // K2 + 1 + d, both lane pairs
    const Float4 numerators = Float4::lowHalves (Float4::both (E), k - d); // E, E, K2 + 1 - d
    const Float4 a = numerators / a0; // a1 stage 1, a1 stage 2, a2 stage 1, a2 stage 2
    a1Stage1 = { a.broadcast<0>() };
    a1Stage2 = { a.broadcast<1>() };
    a2Stage1 = { a.broadcast<2>() };
    a2Stage2 = { a.broadcast<3>() };

    const Float4 g = Float4::of (0.5f, 1.0f, 0.5f, 1.0f) / a0; // 0.5 / a0 stage 1, 1 / a0 stage 2
    // The normalisations of both stages, 0.5 / a0 for stage 1 and 1 / a0 for stage 2, are folded
    // into one gain applied at stage 1's input.
    inputGain = StereoPair::both (g.get<0>() * g.get<1>());
}

void ZQ_FilterStereo::parameterChanged (const juce::String&, float) {}

void ZQ_FilterStereo::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Other properties of the tree are ignored. The posted type takes effect only at the next
    // setCutoffAndResonance.
    if (property != typeProperty)
        return;

    // A missing property, or a type outside 1 to 7, reads as 0, which passes the signal.
    pendingType.post (StoredNumber::toInt (customData.getProperty (typeProperty), bypass, lowPass24, 0));
}
