/*
 * Tests the chorus and phaser effects through a mono helper. The helper processes a buffer in
 * place and passes a vector of modulation values that the effect reads and may overwrite. The
 * chorus tests fix how its delay follows centre, depth and value, its feedback echo pattern, the
 * mix limits and reset. The phaser tests fix its sweep range, how often it reads the values, and
 * the same mix and reset behaviour. Engines are set up through configure, which applies depth,
 * feedback and mix and then prepares a single channel.
 */
#include "effects/FxChorus.h"
#include "effects/FxPhaser.h"
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::dsp::ProcessSpec spec (double rate, int channels = 2, int block = 512)
{
    // ProcessSpec lists rate, block size and then channels, hence the reordering.
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

// The signal is taken by value, processed in place through a one-channel AudioBlock and returned,
// so callers keep their input; values is a reference because process writes to it.
template <typename Engine>
std::vector<float> runMono (Engine& e, std::vector<float> signal, std::vector<float>& values)
{
    float* ch[] = { signal.data() };
    juce::dsp::AudioBlock<float> block (ch, 1, signal.size());
    e.process (juce::dsp::ProcessContextReplacing<float> (block), values);
    return signal;
}

// Uniform in [-1, 1), the same for the same seed.
std::vector<float> whiteNoise (size_t n, int seed)
{
    std::vector<float> v (n);
    juce::Random rng (seed);
    for (auto& s : v)
        s = rng.nextFloat() * 2.0f - 1.0f;
    return v;
}

template <typename Engine>
void configure (Engine& e, double rate, float depth, float feedback, float mix)
{
    e.setDepth (depth);
    e.setFeedback (feedback);
    e.setMix (mix);
    e.prepare (spec (rate, 1));
}
} // namespace

TEST (FxChorus, delayFollowsCentreDepthAndLfoValues)
{
    struct Case
    {
        float depth, centre, lfo;
        double expectedMs;
    };
    const Case cases[] = {
        { 0.0f, 7.0f, 0.5f, 7.0 }, // depth 0: the centre delay
        { 1.0f, 7.0f, 0.5f, 17.0 }, // depth 1 and value 0.5 add 10 ms
        { 0.5f, 16.0f, 0.25f, 18.5 },
        { 0.0f, 0.2f, 0.3f, 1.0 }, // never below 1 ms
    };

    for (const auto& c : cases)
    {
        FxChorus chorus;
        chorus.setCentreDelay (c.centre);
        configure (chorus, 48000.0, c.depth, 0.0f, 1.0f);
        std::vector<float> values (64, c.lfo);
        runMono (chorus, std::vector<float> (64, 0.0f), values);
        // After processing, each value holds the delay used in samples, where 7 ms at 48 kHz is
        // 336. The cases fit centre + depth × value × 20 ms, as in 16 + 0.5 × 0.25 × 20 = 18.5.
        for (float v : values)
            ASSERT_FLOAT_EQ (v, (float) (c.expectedMs * 48.0)) << c.depth << " " << c.centre;
    }

    FxChorus chorus;
    chorus.prepare (spec (44100.0));
    // This chorus is prepared with the default two channels and without configure.
    EXPECT_EQ (chorus.getMaximumDelay(), 4851); // ceil (44100 x 0.11)
}

TEST (FxChorus, impulseComesAtTheDelayAndFeedbackIsSubtracted)
{
    FxChorus chorus;
    chorus.setCentreDelay (5.0f);
    // With depth 0 the delay is fixed at 5 ms, 240 samples at 48 kHz, and mix 1 leaves no dry
    // signal, so sample 0 is silent.
    configure (chorus, 48000.0, 0.0f, 0.5f, 1.0f);

    std::vector<float> in (1000, 0.0f);
    in[0] = 1.0f;
    std::vector<float> values (in.size(), 0.0f);
    const auto out = runMono (chorus, in, values);

    for (size_t i = 0; i < out.size(); ++i)
    {
        // The fed-back sample re-enters one sample later than it left.
        // Echo k at 240 + 241 (k - 1), of level (-0.5)^(k - 1).
        const bool echo = i >= 240 && (i - 240) % 241 == 0;
        // For example, i = 481 gives (481 − 240) / 241 = 1, the second echo, at level −0.5.
        const float expected = echo ? std::pow (-0.5f, (float) ((i - 240) / 241)) : 0.0f;
        ASSERT_NEAR (out[i], expected, 1.0e-6f) << i;
    }
}

TEST (FxChorus, mixLimitsAndResetClears)
{
    const auto noise = whiteNoise (512, 3);

    FxChorus dry;
    configure (dry, 44100.0, 0.5f, 0.3f, 0.0f);
    std::vector<float> values (512, 0.2f);
    EXPECT_EQ (runMono (dry, noise, values), noise);

    FxChorus over, full;
    configure (over, 44100.0, 0.5f, 0.3f, 3.0f);
    configure (full, 44100.0, 0.5f, 0.3f, 1.0f);
    std::vector<float> v1 (512, 0.2f), v2 (512, 0.2f);
    // A mix of 3 gives the same output as 1, so mix is held at most 1.
    EXPECT_EQ (runMono (over, noise, v1), runMono (full, noise, v2));

    full.reset();
    std::vector<float> v3 (512, 0.2f);
    // After reset, silence in gives silence out, so no delayed sample or feedback survives.
    EXPECT_EQ (runMono (full, std::vector<float> (512, 0.0f), v3), std::vector<float> (512, 0.0f));
}

TEST (FxPhaser, sweepTopAndCentreMapping)
{
    EXPECT_EQ (FxPhaser::highestFrequency (44100.0), 20000.0f);
    // 15680 is 0.49 × 32000, below the 20000 reached at 44100.
    EXPECT_FLOAT_EQ (FxPhaser::highestFrequency (32000.0), 15680.0f);

    // v = 0 maps to 20 Hz and v = 1 to the top; the first update of a block sits at sample 0.
    for (auto c : { std::pair<float, float> { 0.0f, 20.0f }, { 1.0f, 20000.0f }, { 0.5f, std::sqrt (20.0f * 20000.0f) } })
    {
        FxPhaser phaser;
        phaser.setNormalisedCentre (c.first);
        configure (phaser, 44100.0, 0.0f, 0.0f, 1.0f);
        std::vector<float> values (4, 0.7f);
        runMono (phaser, std::vector<float> (4, 0.0f), values);
        // With depth 0 the values leave the cutoff at the mapped centre; 0.5 lands on the
        // geometric mean of 20 and 20000, about 632.5 Hz.
        EXPECT_NEAR (phaser.getCutoff(), c.second, c.second * 1.0e-5f);
    }
}

TEST (FxPhaser, cutoffsComeFromTheFirstQuarterOfTheValues)
{
    FxPhaser phaser;
    phaser.setNormalisedCentre (0.0f);
    configure (phaser, 44100.0, 1.0f, 0.0f, 1.0f);

    // 16 samples from count 0: updates at 0, 4, 8, 12 read values[0..3]; the rest stay unread.
    std::vector<float> values (16);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (float) i / 16.0f;
    const auto original = values;
    runMono (phaser, std::vector<float> (16, 0.1f), values);

    for (size_t i = 4; i < values.size(); ++i)
        EXPECT_EQ (values[i], original[i]) << i;
    // The last update reads values[3] = 3/16 and, at centre 0 and depth 1, maps it on the same
    // logarithmic scale from 20 to 20000 Hz.
    const float lastUsed = std::pow (10.0f, std::log10 (20.0f) + (3.0f / 16.0f) * (std::log10 (20000.0f) - std::log10 (20.0f)));
    EXPECT_NEAR (phaser.getCutoff(), lastUsed, lastUsed * 1.0e-5f);
    // 16 samples are four whole update periods, so the counter is back at 0.
    EXPECT_EQ (phaser.getUpdateCounter(), 0);

    // 3 samples (one update, at sample 0) leave the count at 3; a following block of 5 updates
    // at its second sample only, from values[0], and ends at count 0.
    std::vector<float> three (3, 0.0f);
    runMono (phaser, std::vector<float> (3, 0.0f), three);
    EXPECT_EQ (phaser.getUpdateCounter(), 3);

    std::vector<float> five { 0.5f, 0.9f, 0.9f, 0.9f, 0.9f };
    runMono (phaser, std::vector<float> (5, 0.0f), five);
    EXPECT_EQ (phaser.getUpdateCounter(), 0);
    // The single update read five[0] = 0.5, giving the geometric mean again, and five[1] is left
    // unread.
    EXPECT_NEAR (phaser.getCutoff(), std::sqrt (20.0f * 20000.0f), 1.0f);
    EXPECT_EQ (five[1], 0.9f);
}

TEST (FxPhaser, mixZeroIsDryAndResetClears)
{
    const auto noise = whiteNoise (256, 5);

    FxPhaser dry;
    configure (dry, 48000.0, 0.5f, 0.5f, 0.0f);
    std::vector<float> values (256, 0.3f);
    // Mix 0 returns the input exactly, whatever the depth and feedback.
    EXPECT_EQ (runMono (dry, noise, values), noise);

    FxPhaser wet;
    configure (wet, 48000.0, 0.5f, 0.5f, 1.0f);
    std::vector<float> v1 (256, 0.3f);
    EXPECT_NE (runMono (wet, noise, v1), noise);
    wet.reset();
    // reset also rewinds the update counter, so the next block updates at its first sample.
    EXPECT_EQ (wet.getUpdateCounter(), 0);
    std::vector<float> v2 (256, 0.3f);
    EXPECT_EQ (runMono (wet, std::vector<float> (256, 0.0f), v2), std::vector<float> (256, 0.0f));
}
