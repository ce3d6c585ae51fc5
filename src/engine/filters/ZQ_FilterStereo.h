#pragma once

#include <JuceHeader.h>

#include "engine/support/StereoPair.h"
#include "engine/support/PendingValues.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>

class GlobalVoice;

// The filter inside every voice: one stereo sample pair at a time, separate memory per channel,
// one set of coefficients for both. Types (the FIL_MODE1 / FIL_MODE2 property):
// 3 low-pass, 4 high-pass, 5 band-pass, 6 notch (cookbook biquads), 7 fourth-order low-pass;
// any other id passes the signal. Every type doubles its output (the fourth-order low-pass by a
// resonance-dependent gain instead).
//
// Threads: setCutoffAndResonance and processSample run on the audio thread. A change of the
// followed type property arrives on the message thread and is only stored (pendingType); the
// audio thread applies it at the next cutoff update (which comes before every filtered sample),
// clearing the filter's memory.
class ZQ_FilterStereo : public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener
{
public:
    enum Type
    {
        bypass = 1,
        lowPass = 3,
        highPass = 4,
        bandPass = 5,
        notch = 6,
        lowPass24 = 7
    };

    // sampleRate is not applied: the filter runs at 44100 Hz until prepare.
    ZQ_FilterStereo (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                     double sampleRate,
                     std::shared_ptr<GlobalVoice> globalVoice,
                     juce::ValueTree customData,
                     const juce::Identifier& typeProperty);
    ~ZQ_FilterStereo() override;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setType (int newType) noexcept;

    // cutoff: normalised 0 to 1 (through GlobalVoice's cutoff table); resonance 0.025 to 1.
    // Called before every filtered sample: while cutoff and resonance stay as they were, the
    // coefficients in force are kept without a look-up (the cutoff table changes only in
    // prepareToPlay, after which every filter is prepared and recomputes).
    void setCutoffAndResonance (double cutoff, double newResonance) noexcept
    {
        applyPendingType();

        if (cutoff == lastCutoff && newResonance == lastResonance)
            return;

        updateCoefficients (cutoff, newResonance);
    }

    // The type is taken only before a cutoff update (setCutoffAndResonance), never between the
    // update and its sample, so a type change never leaves a sample without coefficients.
    // Both channels run side by side (StereoPair), each with its own memory.
    forcedinline void processSample (float& left, float& right) noexcept
    {
        const auto y = processPair (StereoPair::of (left, right));
        left = y.left();
        right = y.right();
    }

    // processSample on a left and right sample already side by side.
    forcedinline StereoPair processPair (StereoPair x) noexcept
    {
        if (type == lowPass24)
            return runFourthOrder (x) * fourthOrderGain;

        if (type >= lowPass && type <= notch)
            return runBiquad (x);

        return x * StereoPair::both (2.0f);
    }

    int getType() const noexcept { return type; }

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    enum class Response
    {
        lowPass,
        highPass,
        bandPass,
        notch
    };

    void applyPendingType() noexcept
    {
        if (int newType = bypass; pendingType.take (newType))
            setType (newType);
    }

    forcedinline StereoPair runBiquad (StereoPair x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return StereoPair::both (2.0f) * y;
    }

    forcedinline StereoPair runFourthOrder (StereoPair x) noexcept
    {
        const auto two = StereoPair::both (2.0f);
        const auto w = inputGain * x - a1Stage1 * w1 - a2Stage1 * w2;
        const auto u = two * w1 + w + w2 - a1Stage2 * u1 - a2Stage2 * u2;
        const auto y = two * u1 + u + u2;
        w2 = w1;
        w1 = w;
        u2 = u1;
        u1 = u;
        return y;
    }

    void updateCoefficients (double cutoff, double newResonance) noexcept;
    void setResonance (double newResonance) noexcept;
    void clearState() noexcept;
    void computeBiquad (float frequency, float q) noexcept;
    void computeFourthOrder (float frequency, double res) noexcept;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;
    std::shared_ptr<GlobalVoice> globalVoice;
    const juce::Identifier typeProperty;

    PendingValue<int> pendingType { bypass }; // message thread posts, audio thread takes

    // Everything below belongs to the audio thread (and to prepare while no block runs).
    int type = bypass;
    double resonance = 0.0;
    StereoPair fourthOrderGain = StereoPair::both (4.0f); // 4 - 2.9 x resonance: the fourth-order type's output gain

    // Change detector: the coefficients already match this cutoff (and so this frequency) and
    // this resonance. Cleared with the filter's memory (type change, prepare, reset) by setting
    // the cutoff and frequency to NaN, which no value equals.
    double lastCutoff = std::numeric_limits<double>::quiet_NaN();
    float lastFrequency = std::numeric_limits<float>::quiet_NaN();
    double lastResonance = -1.0;

    // Biquad section (types 3 to 6): coefficients in both lanes, memory per channel.
    StereoPair b0 = StereoPair::zero(), b1 = StereoPair::zero(), b2 = StereoPair::zero(), a1 = StereoPair::zero(), a2 = StereoPair::zero();
    StereoPair x1 = StereoPair::zero(), x2 = StereoPair::zero(), y1 = StereoPair::zero(), y2 = StereoPair::zero();
    double biquadSampleRate = 44100.0;
    Response response = Response::lowPass;
    float maxBiquadFrequency = 22050.0f;
    const double pi = juce::MathConstants<double>::pi;

    // Fourth-order section (type 7).
    float fourSrSquared = 0.0f, eightSrSquared = 0.0f, twoSr = 0.0f, piOverSr = 0.0f;
    StereoPair a1Stage1 = StereoPair::zero(), a2Stage1 = StereoPair::zero(), a1Stage2 = StereoPair::zero(), a2Stage2 = StereoPair::zero(), inputGain = StereoPair::zero();
    StereoPair w1 = StereoPair::zero(), w2 = StereoPair::zero(), u1 = StereoPair::zero(), u2 = StereoPair::zero();
    float damping1 = 0.0f, damping2 = 0.0f; // 0.765367 / m and 1.847759 / m, m = 6 x resonance + 1
    double dampingResonance = std::numeric_limits<double>::quiet_NaN(); // the resonance they belong to
    float minFourthOrderFrequency = 44.1f;
    float maxFourthOrderFrequency = 19845.0f;

    JUCE_DECLARE_NON_COPYABLE (ZQ_FilterStereo)
};
