/*
 * Sets up, clears and feeds the shared feedback ramps, feedback memories and dry/wet mixer;
 * setFeedback() and setMix() take effect only at the next update().
 */
#include "effects/FeedbackMixStage.h"

// Two channels until prepareStage() resizes to the spec's channel count.
FeedbackMixStage::FeedbackMixStage (float initialDepth)
    : feedbackRamps (2)
    , lastOutputs (2, 0.0f)
    , depth (initialDepth)
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

void FeedbackMixStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    mixer.prepare (spec);
    feedbackRamps.resize (spec.numChannels);
    lastOutputs.resize (spec.numChannels);
}

void FeedbackMixStage::resetStage() noexcept
{
    std::fill (lastOutputs.begin(), lastOutputs.end(), 0.0f);
    mixer.reset();

    for (auto& ramp : feedbackRamps)
        ramp.reset (sampleRate, 0.05);
}

void FeedbackMixStage::update() noexcept
{
    for (auto& ramp : feedbackRamps)
        ramp.setTargetValue (feedback);

    // The mixer takes a wet proportion from 0 to 1.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
}
