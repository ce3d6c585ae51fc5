#pragma once

#include "effects/FeedbackMixStage.h"

#include <JuceHeader.h>

#include <vector>

// Chorus/flanger: a linearly interpolated delay line with feedback, its delay taken per sample
// from a list of LFO values (0 to 0.5) handed in by the owning unit, mixed with the input by a
// linear dry/wet mixer.
//
// Single-threaded: the owning unit calls every member from the audio thread, or while
// processing is stopped. Only prepare() allocates.
class FxChorus : public FeedbackMixStage
{
public:
    FxChorus();

    // Sizes the line for 110 ms at the ProcessSpec's rate and the channel state for its channel
    // count, then resets.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears line, mixer and feedback memories, as a new preparation with the same ProcessSpec does.
    void reset() noexcept;

    // In place. `values` holds one LFO value per sample of the block and is overwritten with
    // the delay of each sample.
    void process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept;

    void setCentreDelay (float milliseconds) noexcept { centreDelay = milliseconds; }

    float getCentreDelay() const noexcept { return centreDelay; }
    int getMaximumDelay() const noexcept { return delayLine.getMaximumDelayInSamples(); }

private:
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    float centreDelay = 7.0f; // milliseconds

    JUCE_DECLARE_NON_COPYABLE (FxChorus)
};
