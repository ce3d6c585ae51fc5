#pragma once

#include <JuceHeader.h>

#include <vector>

// What the chorus and the phaser share: each channel's output fed back into its input through
// a 50 ms ramp of the feedback amount, and a linear dry/wet mixer; depth, feedback and mix as
// the owning unit sets them. A stage prepares and resets this part with its own state.
//
// Single-threaded, like the stages: only prepareStage() allocates.
class FeedbackMixStage
{
public:
    void setDepth (float newDepth) noexcept { depth = newDepth; }
    void setFeedback (float newFeedback) noexcept { feedback = newFeedback; }
    void setMix (float newMix) noexcept { mix = newMix; }

    float getDepth() const noexcept { return depth; }
    float getFeedback() const noexcept { return feedback; }
    float getMix() const noexcept { return mix; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Hands feedback and mix on to the ramps and the mixer.
    void update() noexcept;

protected:
    explicit FeedbackMixStage (float initialDepth);

    // The rate, the mixer and one ramp and feedback memory per channel of the ProcessSpec.
    void prepareStage (const juce::dsp::ProcessSpec& spec);
    // Clears the feedback memories and the mixer and restarts the ramps at the rate.
    void resetStage() noexcept;

    // Runs body (channel, input, output, feedback ramp, last fed-back output) for each channel
    // both the block and the stage have, between the mixer's dry push and its wet mix.
    template <typename Body>
    void processChannels (const juce::dsp::ProcessContextReplacing<float>& context, Body&& body) noexcept
    {
        const auto& input = context.getInputBlock();
        auto& output = context.getOutputBlock();
        const auto channels = juce::jmin (output.getNumChannels(), lastOutputs.size());

        mixer.pushDrySamples (input.getSubsetChannelBlock (0, channels));

        for (size_t c = 0; c < channels; ++c)
            body (c, input.getChannelPointer (c), output.getChannelPointer (c), feedbackRamps[c], lastOutputs[c]);

        mixer.mixWetSamples (output.getSubsetChannelBlock (0, channels));
    }

    std::vector<juce::SmoothedValue<float>> feedbackRamps;
    juce::dsp::DryWetMixer<float> mixer;
    std::vector<float> lastOutputs;
    double sampleRate = 44100.0;
    float depth;
    float feedback = 0.0f;
    float mix = 0.5f;

    JUCE_DECLARE_NON_COPYABLE (FeedbackMixStage)
};
