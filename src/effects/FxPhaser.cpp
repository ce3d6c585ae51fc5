#include "effects/FxPhaser.h"

#include <cmath>

FxPhaser::FxPhaser()
    : feedbackRamps (2)
    , lastOutputs (2, 0.0f)
{
    for (auto& f : filters)
        f.setType (juce::dsp::FirstOrderTPTFilterType::allpass);

    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

float FxPhaser::highestFrequency (double rate) noexcept
{
    return (float) juce::jmin (0.49 * rate, 20000.0);
}

void FxPhaser::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto& f : filters)
        f.prepare (spec);

    mixer.prepare (spec);
    feedbackRamps.resize (spec.numChannels);
    lastOutputs.resize (spec.numChannels);

    update();
    reset();
}

void FxPhaser::reset() noexcept
{
    std::fill (lastOutputs.begin(), lastOutputs.end(), 0.0f);

    for (auto& f : filters)
        f.reset();

    mixer.reset();

    for (auto& ramp : feedbackRamps)
        ramp.reset (sampleRate, 0.05);

    updateCounter = 0;
}

void FxPhaser::update() noexcept
{
    for (auto& ramp : feedbackRamps)
        ramp.setTargetValue (feedback);

    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
}

void FxPhaser::process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const int n = (int) output.getNumSamples();
    const auto channels = juce::jmin (output.getNumChannels(), lastOutputs.size());

    // Cutoff updates fall on the samples where the running count is 0.
    const int firstUpdate = (4 - updateCounter) % 4;
    const int m = n > firstUpdate ? (n - firstUpdate + 3) / 4 : 0;

    const float low = std::log10 (20.0f);
    const float span = std::log10 (highestFrequency (sampleRate)) - low;

    for (int j = 0; j < m; ++j)
    {
        const float v = juce::jlimit (0.0f, 1.0f, depth * values[(size_t) j] + normalisedCentre);
        values[(size_t) j] = std::pow (10.0f, low + v * span);
    }

    const float current = filters[0].getCutoffFrequency();

    mixer.pushDrySamples (input.getSubsetChannelBlock (0, channels));

    for (size_t c = 0; c < channels; ++c)
    {
        const float* in = input.getChannelPointer (c);
        float* out = output.getChannelPointer (c);
        auto& ramp = feedbackRamps[c];
        float& last = lastOutputs[c];
        int counter = updateCounter;
        int k = 0;

        for (int i = 0; i < n; ++i)
        {
            float x = in[i] - last;

            if (counter == 0)
            {
                for (auto& f : filters)
                    f.setCutoffFrequency (values[(size_t) k]);
                ++k;
            }
            else if (i == 0)
            {
                for (auto& f : filters)
                    f.setCutoffFrequency (current);
            }

            for (auto& f : filters)
                x = f.processSample ((int) c, x);

            out[i] = x;
            last = x * ramp.getNextValue();
            counter = (counter + 1) & 3;
        }
    }

    mixer.mixWetSamples (output.getSubsetChannelBlock (0, channels));

    updateCounter = (updateCounter + n) % 4;
}
