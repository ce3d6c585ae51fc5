#pragma once

#include <JuceHeader.h>

#include "engine/support/PendingValues.h"

#include <array>
#include <atomic>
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
    void setCutoffAndResonance (double cutoff, double newResonance) noexcept;
    void processSample (float& left, float& right) noexcept;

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

    // Change detector: the coefficients already match this frequency and resonance.
    bool coefficientsCurrent = false;
    float lastFrequency = -1.0f;
    double lastResonance = -1.0;

    // Biquad section (types 3 to 6).
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    std::array<float, 2> x1 {}, x2 {}, y1 {}, y2 {};
    double biquadSampleRate = 44100.0;
    Response response = Response::lowPass;
    float maxBiquadFrequency = 22050.0f;
    const double pi = juce::MathConstants<double>::pi;

    // Fourth-order section (type 7).
    float fourSrSquared = 0.0f, eightSrSquared = 0.0f, twoSr = 0.0f, piOverSr = 0.0f;
    float a1Stage1 = 0.0f, a2Stage1 = 0.0f, a1Stage2 = 0.0f, a2Stage2 = 0.0f, inputGain = 0.0f;
    std::array<float, 2> w1 {}, w2 {}, u1 {}, u2 {};
    float minFourthOrderFrequency = 44.1f;
    float maxFourthOrderFrequency = 19845.0f;

    JUCE_DECLARE_NON_COPYABLE (ZQ_FilterStereo)
};
