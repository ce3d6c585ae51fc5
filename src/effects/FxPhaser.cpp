/*
 * Runs the six-stage phaser. Each block maps the first LFO values to cutoffs on a logarithmic
 * scale from 20 Hz up to highestFrequency(). Every channel then runs through the shared all-pass
 * chain with subtracted feedback, and all filters are retuned every fourth sample. updateCounter
 * carries that four-sample phase across blocks, so the retuning points stay evenly spaced however
 * the host splits blocks.
 */
#include "effects/FxPhaser.h"

#include <cmath>

FxPhaser::FxPhaser()
    : FeedbackMixStage (0.5f)
{
    for (auto& f : filters)
        f.setType (juce::dsp::FirstOrderTPTFilterType::allpass);
}

float FxPhaser::highestFrequency (double rate) noexcept
{
    // The 0.49 x rate term keeps the top below Nyquist. At 44.1 kHz it gives 21609, which is
    // capped to 20000; at 32 kHz it gives 15680.
    return (float) juce::jmin (0.49 * rate, 20000.0);
}

void FxPhaser::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareStage (spec);

    for (auto& f : filters)
        f.prepare (spec);

    update();
    reset();
}

void FxPhaser::reset() noexcept
{
    resetStage();

    for (auto& f : filters)
        f.reset();

    updateCounter = 0;
}

void FxPhaser::process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept
{
    const int n = (int) context.getOutputBlock().getNumSamples();

    // Cutoff updates fall on the samples where the running count is 0.
    const int firstUpdate = (4 - updateCounter) % 4;
    // m counts the update points in this block. For example, with n = 10 and updateCounter = 2,
    // firstUpdate = 2 and m = (10 - 2 + 3) / 4 = 2, falling on samples 2 and 6.
    const int m = n > firstUpdate ? (n - firstUpdate + 3) / 4 : 0;

    const float low = std::log10 (20.0f);
    const float span = std::log10 (highestFrequency (sampleRate)) - low;

    for (int j = 0; j < m; ++j)
    {
        // v is a position from 0 to 1 on the log axis. At 44.1 kHz, low is about 1.301 and span is
        // about 3.0, so v = 0.5 gives 10^2.801, about 632 Hz.
        const float v = juce::jlimit (0.0f, 1.0f, depth * values[(size_t) j] + normalisedCentre);
        values[(size_t) j] = std::pow (10.0f, low + v * span);
    }

    // The filters are shared by all channels, so the previous channel leaves them at its last
    // update. Each channel before its first update point must go back to the cutoff the block
    // started with.
    const float current = filters[0].getCutoffFrequency();

    processChannels (context, [&] (size_t c, const float* in, float* out, juce::SmoothedValue<float>& ramp, float& last)
                     {
                         // Each channel restarts the count and the value index from the block's
                         // start, so all channels retune on the same samples.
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
                         } });

    // Blocks need not be multiples of four, so the leftover phase is kept for the next block.
    updateCounter = (updateCounter + n) % 4;
}
