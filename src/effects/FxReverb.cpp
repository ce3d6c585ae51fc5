/*
 * Implements the reverb. Eight damped combs are summed into four series all-passes per channel,
 * each filter on a Line whose storage can be reserved ahead. Line lengths come from fixed tunings
 * at 44.1 kHz, scaled to the whole-number rate and, for combs, by the size factor; right-channel
 * lines are stereoSpread samples longer. setParameters() only sets ramp targets, and
 * setSampleRate() applies the lengths and ramp times. Each sample advances the ramps once and uses
 * the values for both channels.
 */
#include "effects/FxReverb.h"

#include <algorithm>
#include <cstdint>

namespace
{
// These are lengths in samples at 44.1 kHz, before the size factor and rate scaling.
constexpr int combTunings[FxReverb::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[FxReverb::numAllPasses] = { 556, 441, 341, 225 };

// Adding and taking away 0.1 again flushes values too small to matter (denormals) to zero.
inline void undenormalise (float& x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
}
} // namespace

FxReverb::FxReverb (const Parameters& initial, float initialSizeFactor, double initialSampleRate)
    : parameters (initial)
    , sizeFactor (initialSizeFactor)
{
    setRate (initialSampleRate);
}

void FxReverb::setRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // The lengths are computed from the truncated rate; for example, 44100.5 gives 44100.
    wholeSampleRate = (int) newSampleRate;
}

void FxReverb::setParameters (const Parameters& newParameters)
{
    // The wet gain is 3 x wetLevel, split by width. Width 1 gives w1 = wet and w2 = 0, with no
    // cross-feed; width 0 gives both wet / 2, blending the channels. The dry gain is 2 x dryLevel,
    // so 0.4 gives 0.8.
    const float wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    inputGain = 0.015f;
    parameters = newParameters;

    damping.setTargetValue (newParameters.damping * 0.4f);
    // Room size 0 to 1 maps to feedback 0.7 to 0.98; damping 0 to 1 maps to 0 to 0.4.
    feedback.setTargetValue (newParameters.roomSize * 0.28f + 0.7f);
}

// Integer division truncates. For example, tuning 1116 at 48000 gives 1116 x 48000 / 44100 =
// 1214.7, so 1214.
int FxReverb::scaledLength (int tuning, double rate) noexcept
{
    // 64-bit: at 192 kHz and a size factor of 20 the product passes the 32-bit range.
    return (int) ((std::int64_t) tuning * (std::int64_t) rate / 44100);
}

int FxReverb::combTuning (int index) const noexcept
{
    // The float product is truncated; for example, 1116 x 1.5 = 1674.
    return (int) ((float) combTunings[index] * sizeFactor);
}

void FxReverb::setSampleRate()
{
    for (int i = 0; i < numCombs; ++i)
    {
        const int s = combTuning (i);
        combs[0][(size_t) i].setSize (scaledLength (s, wholeSampleRate));
        // The stereo spread is added before rate scaling, so at 88.2 kHz the right line is about
        // 46 samples longer.
        combs[1][(size_t) i].setSize (scaledLength (s + stereoSpread, wholeSampleRate));
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][(size_t) i].setSize (scaledLength (allPassTunings[i], wholeSampleRate));
        allPasses[1][(size_t) i].setSize (scaledLength (allPassTunings[i] + stereoSpread, wholeSampleRate));
    }

    // The ramps are reset only for a positive rate, each to 10 ms of samples (441 at 44.1 kHz).
    // JUCE's reset also jumps each ramp straight to its current target.
    if (sampleRate > 0.0)
        for (auto* ramp : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            ramp->reset (sampleRate, 0.01);
}

void FxReverb::reserveLines (double rate)
{
    const int wholeRate = (int) rate;

    for (int i = 0; i < numCombs; ++i)
    {
        // Storage is sized for the largest size factor. For example, the longest right comb at
        // 44.1 kHz is 1617 x 20 + 23 = 32363 samples.
        const int s = (int) ((float) combTunings[i] * largestSizeFactor);
        combs[0][(size_t) i].reserve (scaledLength (s, wholeRate));
        combs[1][(size_t) i].reserve (scaledLength (s + stereoSpread, wholeRate));
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][(size_t) i].reserve (scaledLength (allPassTunings[i], wholeRate));
        allPasses[1][(size_t) i].reserve (scaledLength (allPassTunings[i] + stereoSpread, wholeRate));
    }
}

void FxReverb::Line::resize (int newLength)
{
    // A negative length becomes 0, and the filters then treat the line as empty in process().
    newLength = std::max (0, newLength);

    if (newLength != length)
    {
        // The old index could lie past a shorter length, so the line restarts at 0.
        index = 0;
        // This allocates only when the new length exceeds the storage already reserved.
        reserve (newLength);
        length = newLength;
    }

    // The part in use is cleared even when the length is unchanged, so setSampleRate() always
    // silences the tail.
    std::fill (line.begin(), line.begin() + length, 0.0f);
}

void FxReverb::CombFilter::setSize (int newLength)
{
    resize (newLength);
    // The damping state is cleared too, so no energy from the old line carries over.
    memory = 0.0f;
}

float FxReverb::CombFilter::process (float input, float dampingValue, float feedbackValue) noexcept
{
    // A zero-length comb adds nothing to the sum.
    if (length == 0)
        return 0.0f;

    const float output = line[(size_t) index];
    // This is a one-pole low-pass in the loop. Damping 0 passes the output unchanged, while larger
    // values keep more of the previous memory.
    memory = output * (1.0f - dampingValue) + memory * dampingValue;
    undenormalise (memory);

    float written = memory * feedbackValue + input;
    undenormalise (written);
    line[(size_t) index] = written;
    advance();

    return output;
}

float FxReverb::AllPassFilter::process (float input) noexcept
{
    // This is what an empty line would give: a zero buffered value minus the input.
    if (length == 0)
        return -input;

    const float buffered = line[(size_t) index];
    float written = input + buffered * 0.5f;
    undenormalise (written);
    line[(size_t) index] = written;
    advance();

    // The line is fed back at gain 0.5, and the output is the delayed value minus the input.
    return buffered - input;
}

void FxReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels' combs get the same scaled mono sum, and the stereo image comes only from
        // the 23-sample spread.
        const float input = (left[i] + right[i]) * inputGain;
        const float d = damping.getNextValue();
        // Only the stereo path raises the feedback. For example, 0.98 x 1.018 = 0.99764.
        const float f = (float) ((double) feedback.getNextValue() * 1.018);

        float outL = 0.0f, outR = 0.0f;

        for (int k = 0; k < numCombs; ++k)
        {
            outL += combs[0][(size_t) k].process (input, d, f);
            outR += combs[1][(size_t) k].process (input, d, f);
        }

        for (int k = 0; k < numAllPasses; ++k)
        {
            outL = allPasses[0][(size_t) k].process (outL);
            outR = allPasses[1][(size_t) k].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float w1 = wetGain1.getNextValue();
        const float w2 = wetGain2.getNextValue();

        // w2 cross-feeds each channel's wet signal into the other.
        left[i] = outL * w1 + outR * w2 + left[i] * dry;
        right[i] = outR * w1 + outL * w2 + right[i] * dry;
    }
}

void FxReverb::processMono (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The mono path uses only channel 0's lines and w1. wetGain2 is not read here, so its ramp
        // does not advance.
        const float input = samples[i] * inputGain;
        const float d = damping.getNextValue();
        const float f = feedback.getNextValue();

        float out = 0.0f;

        for (auto& comb : combs[0])
            out += comb.process (input, d, f);

        for (auto& allPass : allPasses[0])
            out = allPass.process (out);

        const float dry = dryGain.getNextValue();
        const float w1 = wetGain1.getNextValue();

        samples[i] = out * w1 + samples[i] * dry;
    }
}
