#include "effects/FxChorus.h"

#include <cmath>

FxChorus::FxChorus()
    : feedbackRamps (2)
    , lastOutputs (2, 0.0f)
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

void FxChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    delayLine.setMaximumDelayInSamples ((int) std::ceil (sampleRate * 110.0 / 1000.0));
    delayLine.prepare (spec);
    mixer.prepare (spec);

    feedbackRamps.resize (spec.numChannels);
    lastOutputs.resize (spec.numChannels);

    update();
    reset();
}

void FxChorus::reset() noexcept
{
    std::fill (lastOutputs.begin(), lastOutputs.end(), 0.0f);
    delayLine.reset();
    mixer.reset();

    for (auto& ramp : feedbackRamps)
        ramp.reset (sampleRate, 0.05);
}

void FxChorus::update() noexcept
{
    for (auto& ramp : feedbackRamps)
        ramp.setTargetValue (feedback);

    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
}

void FxChorus::process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto n = output.getNumSamples();
    const auto channels = juce::jmin (output.getNumChannels(), lastOutputs.size());

    for (size_t i = 0; i < n; ++i)
    {
        float t = 20.0f * depth * values[i] + centreDelay;
        if (t < 1.0f)
            t = 1.0f;
        values[i] = (float) ((double) t * sampleRate / 1000.0);
    }

    mixer.pushDrySamples (input.getSubsetChannelBlock (0, channels));

    for (size_t c = 0; c < channels; ++c)
    {
        const float* in = input.getChannelPointer (c);
        float* out = output.getChannelPointer (c);
        auto& ramp = feedbackRamps[c];
        float& last = lastOutputs[c];

        for (size_t i = 0; i < n; ++i)
        {
            delayLine.pushSample ((int) c, in[i] - last);
            delayLine.setDelay (values[i]);
            const float y = delayLine.popSample ((int) c);
            out[i] = y;
            last = y * ramp.getNextValue();
        }
    }

    mixer.mixWetSamples (output.getSubsetChannelBlock (0, channels));
}
