/*
 * Runs the chorus/flanger stage. Each block first turns the owning unit's LFO values into
 * per-sample delays in samples. It then runs every channel through the shared delay line with
 * subtracted feedback, using the base class's processChannels. prepareStage() must run before the
 * line is sized, because the 110 ms length is computed from the stage's sampleRate.
 */
#include "effects/FxChorus.h"

#include <cmath>

FxChorus::FxChorus()
    : FeedbackMixStage (0.25f)
{
}

void FxChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareStage (spec);
    // For example, at 48 kHz this gives 48000 x 110 / 1000 = 5280 samples.
    delayLine.setMaximumDelayInSamples ((int) std::ceil (sampleRate * 110.0 / 1000.0));
    delayLine.prepare (spec);

    update();
    reset();
}

void FxChorus::reset() noexcept
{
    resetStage();
    delayLine.reset();
}

void FxChorus::process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept
{
    const auto n = context.getOutputBlock().getNumSamples();

    for (size_t i = 0; i < n; ++i)
    {
        // The delay in ms is the LFO value times 20 x depth plus the centre, floored at 1 ms. For
        // example, depth 0.5, value 0.5 and centre 7 give 12 ms, which is 576 samples at 48 kHz.
        float t = 20.0f * depth * values[i] + centreDelay;
        if (t < 1.0f)
            t = 1.0f;
        values[i] = (float) ((double) t * sampleRate / 1000.0);
    }

    processChannels (context, [&] (size_t c, const float* in, float* out, juce::SmoothedValue<float>& ramp, float& last)
                     {
                         for (size_t i = 0; i < n; ++i)
                         {
                             delayLine.pushSample ((int) c, in[i] - last);
                             // The delay is set before the pop, so each read uses this sample's
                             // delay. Every channel reuses the same `values`.
                             delayLine.setDelay (values[i]);
                             const float y = delayLine.popSample ((int) c);
                             out[i] = y;
                             last = y * ramp.getNextValue();
                         } });
}
