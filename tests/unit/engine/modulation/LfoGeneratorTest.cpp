/*
 * Tests one LFO generator on its own: the value of each shape at a phase, where a restart puts the
 * phase, how the phase wraps, the random shapes, fade in and out, and filling a buffer. Shape
 * numbers run 1 to 7: sine, triangle, saw, ramp, square, sample-and-hold and meander. Any other
 * number gives 0. The generator's fields are set directly, and retrigger starts a cycle, subject
 * to the retrig flag. The later tests check the faster stepping calls (advance, the kept-value
 * steps, the plain step, stepPhaseBy). Each must leave bit for bit the same state and values as
 * getNextSample or repeated stepPhase. Runs that draw random numbers happen on fresh threads so
 * the draws match.
 */
#include "engine/modulation/LfoGenerator.h"
#include "processor/RandomSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Sets the increment by hand as frequency / sampleRate, because the fields are written directly.
// Example: 2 Hz at 44100 gives a period of 22050 samples. retrigger comes last, so the start phase
// and random draw follow the chosen shape.
LfoGenerator makeLfo (int shape, double frequency = 2.0, double sampleRate = 44100.0)
{
    LfoGenerator lfo;
    lfo.shape = shape;
    lfo.frequency = frequency;
    lfo.sampleRate = sampleRate;
    lfo.increment = frequency / sampleRate;
    lfo.retrigger();
    return lfo;
}

// Overwrites the phase after the restart, so the single sample read is the shape's value at
// exactly that phase, times the level.
float valueAt (int shape, double phase, float level = 1.0f)
{
    auto lfo = makeLfo (shape);
    lfo.phase = phase;
    lfo.level = level;
    return lfo.getNextSample();
}
} // namespace

// Saw and triangle cases worked from the table. The saw rises as 2 x phase to just under 1 at 0.5,
// jumps to -1, then climbs back to 0. So phase 0.49 gives 0.98. The triangle runs from -1 at 0 to
// +1 at 0.5, so phase 0.9 gives 1 - 4 x 0.4 = -0.6.
TEST (LfoGenerator, shapeValuesAtGivenPhases)
{
    struct Case
    {
        int shape;
        double phase;
        float expected;
    };

    const Case cases[] = {
        { 1, 0.0, 0.0f },
        { 1, 0.25, 1.0f },
        { 1, 0.5, 0.0f },
        { 1, 0.75, -1.0f },
        { 2, 0.0, -1.0f },
        { 2, 0.25, 0.0f },
        { 2, 0.5, 1.0f },
        { 2, 0.75, 0.0f },
        { 2, 0.9, -0.6f },
        { 3, 0.0, 0.0f },
        { 3, 0.25, 0.5f },
        { 3, 0.5, -1.0f },
        { 3, 0.75, -0.5f },
        { 3, 0.49, 0.98f },
        { 4, 0.0, 0.0f },
        { 4, 0.25, -0.5f },
        { 4, 0.5, 1.0f },
        { 4, 0.75, 0.5f },
        { 4, 0.49, -0.98f },
        { 5, 0.0, 1.0f },
        { 5, 0.25, 1.0f },
        { 5, 0.5, -1.0f },
        { 5, 0.75, -1.0f },
        { 0, 0.25, 0.0f },
        { 8, 0.25, 0.0f },
        { -3, 0.25, 0.0f },
        { 99, 0.75, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (valueAt (c.shape, c.phase), c.expected, 1.0e-6f) << "shape " << c.shape << " phase " << c.phase;
        // The level multiplies every shape, out-of-range ones included, where 0 stays 0.
        EXPECT_NEAR (valueAt (c.shape, c.phase, 0.5f), 0.5f * c.expected, 1.0e-6f) << "level 0.5, shape " << c.shape;
    }
}

// After 1234 samples, a restart must reset the phase to the shape's start whatever it was.
TEST (LfoGenerator, restartStartsEachShapeWhereExpected)
{
    // Sine 0 rising, triangle -1, saw -1, ramp +1, square +1.
    const float expectedFirst[] = { 0.0f, -1.0f, -1.0f, 1.0f, 1.0f };
    const double expectedPhase[] = { 0.0, 0.0, 0.5, 0.5, 0.0 };

    for (int shape = 1; shape <= 5; ++shape)
    {
        auto lfo = makeLfo (shape);
        for (int i = 0; i < 1234; ++i)
            lfo.getNextSample();

        lfo.retrigger();
        EXPECT_EQ (lfo.phase, expectedPhase[shape - 1]) << shape;
        EXPECT_NEAR (lfo.getNextSample(), expectedFirst[shape - 1], 1.0e-6f) << shape;
        if (shape == 1)
        {
            // Sine starts at 0, so only the second sample shows it rising rather than falling.
            EXPECT_GT (lfo.getNextSample(), 0.0f);
        }
    }
}

// Sine restarts at phase 0. At 2 Hz and 44100 Hz it wraps near samples 22050, 44100, 66150 and
// 88200, so 4 times in 100000. The gap between wraps may be off by one from rounding.
TEST (LfoGenerator, phaseWrapsOnceAndStaysBelowOne)
{
    auto lfo = makeLfo (1, 2.0, 44100.0);
    int wraps = 0;
    int lastWrap = 0;
    double previous = lfo.phase;

    for (int i = 1; i <= 100000; ++i)
    {
        lfo.getNextSample();
        ASSERT_GE (lfo.phase, 0.0);
        ASSERT_LT (lfo.phase, 1.0);
        if (lfo.phase < previous)
        {
            ++wraps;
            if (wraps > 1)
            {
                EXPECT_NEAR (i - lastWrap, 22050, 1);
            }
            lastWrap = i;
        }
        previous = lfo.phase;
    }

    EXPECT_EQ (wraps, 4);
}

TEST (LfoGenerator, sampleAndHoldChangesExactlyAtTheWrap)
{
    auto lfo = makeLfo (LfoGenerator::sampleAndHold, 2.0, 44100.0);
    float held = lfo.currentRandom;
    int changes = 0;

    for (int i = 0; i < 50000; ++i)
    {
        // Whether this step starts a cycle is judged before the call. A phase below one increment
        // means the previous step wrapped, or the restart set phase 0.
        const bool cycleStart = lfo.phase < lfo.increment;
        const float v = lfo.getNextSample();
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);

        if (cycleStart)
        {
            EXPECT_NE (v, held) << "sample " << i; // a new draw equal to the old one is practically impossible
            ++changes;
        }
        else
        {
            ASSERT_EQ (v, held) << "sample " << i;
        }
        held = v;
    }

    // 50000 samples hold two 22050-sample periods, so two wraps follow the first draw.
    EXPECT_EQ (changes, 3); // the first sample after the restart, then two wraps
}

// At 1 Hz and 48 kHz the glide spans one cycle of 48000 samples. It moves linearly from the
// restart's value to the next draw, which is reached exactly as the next cycle starts.
TEST (LfoGenerator, meanderGlidesOverOneCycle)
{
    auto lfo = makeLfo (LfoGenerator::meander, 1.0, 48000.0);
    const float start = lfo.currentRandom;

    std::vector<float> v (48001);
    for (auto& x : v)
        x = lfo.getNextSample();

    EXPECT_EQ (lfo.glideLength, 48000);
    EXPECT_EQ (v[0], start); // glides from the restart's start value...
    const float target = v[48000]; // ...to the value the next cycle starts from
    EXPECT_NEAR (v[24000], 0.5f * (start + target), 1.0e-5f);
    EXPECT_NEAR (v[12000], 0.75f * start + 0.25f * target, 1.0e-5f);

    for (int i = 1; i < 48000; ++i)
    {
        const float expected = (1.0f - (float) i / 48000.0f) * start + ((float) i / 48000.0f) * target;
        ASSERT_NEAR (v[(size_t) i], expected, 1.0e-5f) << i;
    }
}

// The glide length is roughly sampleRate / frequency, kept within 1 to INT_MAX. A zero or tiny
// rate gives INT_MAX. A negative or too-high rate, or a zero sample rate, gives 1.
TEST (LfoGenerator, meanderGlideLengthStaysWithinAnInt)
{
    struct Case
    {
        double frequency;
        double sampleRate;
        int expected;
    };

    const Case cases[] = {
        { 1.0, 48000.0, 48000 },
        { 2.0, 44100.0, 22050 },
        { 3.0, 44100.0, 14700 },
        { 0.0, 44100.0, INT_MAX },
        { 1.0e-9, 44100.0, INT_MAX },
        { -1.0, 44100.0, 1 },
        { 2.0, 0.0, 1 },
        { 0.0, 0.0, 1 },
        { 100000.0, 44100.0, 1 },
    };

    for (const auto& c : cases)
    {
        LfoGenerator lfo;
        lfo.frequency = c.frequency;
        lfo.sampleRate = c.sampleRate;
        EXPECT_EQ (lfo.computeGlideLength(), c.expected) << c.frequency << " Hz at " << c.sampleRate;
    }
}

// After 100 samples the rate drops to 0.01 Hz. The cycle then lasts about 4.8 million samples, but
// the 48000-sample glide chosen at the cycle start still finishes inside 200000 samples. The value
// must stay between the two draws and rest on the target.
TEST (LfoGenerator, meanderHoldsItsTargetWhenTheRateDropsMidGlide)
{
    auto lfo = makeLfo (LfoGenerator::meander, 1.0, 48000.0);
    for (int i = 0; i < 100; ++i)
        lfo.getNextSample();

    const float from = lfo.currentRandom;
    const float to = lfo.nextRandom;

    // A hundredth of the rate: the cycle now lasts far longer than the glide set at its start.
    lfo.frequency = 0.01;
    lfo.increment = lfo.frequency / lfo.sampleRate;

    float last = 0.0f;
    for (int i = 0; i < 200000; ++i)
    {
        last = lfo.getNextSample();
        ASSERT_GE (last, std::min (from, to) - 1.0e-6f);
        ASSERT_LE (last, std::max (from, to) + 1.0e-6f);
    }

    EXPECT_EQ (last, to);
    // The glide count stops at the length instead of running on.
    EXPECT_EQ (lfo.glideCount, lfo.glideLength);
}

// FADE -2 with the default rate base gives 6000 samples at 48 kHz. The gain steps before it scales
// the value, so even the first sample is already reduced.
TEST (LfoGenerator, fadeOutRunsOutAndHoldsZeroUntilRetrigger)
{
    auto lfo = makeLfo (LfoGenerator::square, 1.0, 48000.0); // +1 for the whole first half cycle
    lfo.setFade (-2.0); // 2 x 0.0625 s = 6000 samples
    EXPECT_NEAR (lfo.fadeIncrement, 1.0 / 6000.0, 1.0e-15);
    lfo.retrigger();
    EXPECT_EQ (lfo.fadeGain, 1.0);

    EXPECT_NEAR (lfo.getNextSample(), 1.0f - 1.0f / 6000.0f, 1.0e-6f);
    for (int i = 2; i <= 3000; ++i)
        lfo.getNextSample();
    EXPECT_NEAR (lfo.fadeGain, 0.5, 1.0e-9);

    int firstZero = -1;
    for (int i = 3001; i <= 6100; ++i)
    {
        const float v = lfo.getNextSample();
        if (lfo.stopped && firstZero < 0)
        {
            firstZero = i;
            EXPECT_EQ (v, 0.0f);
        }
    }

    // Summing 1 / 6000 in floating point may leave the gain slightly above zero after 6000 steps,
    // so the stop may come one sample later.
    EXPECT_GE (firstZero, 6001);
    EXPECT_LE (firstZero, 6002);

    const double phaseWhenStopped = lfo.phase;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (lfo.getNextSample(), 0.0f);
    EXPECT_EQ (lfo.phase, phaseWhenStopped); // a stopped LFO does not advance

    lfo.retrigger();
    EXPECT_FALSE (lfo.stopped);
    EXPECT_NEAR (lfo.getNextSample(), 1.0f - 1.0f / 6000.0f, 1.0e-6f);
}

// Fade-in starts the gain at 0 and raises it by 1 / 6000 per sample. So the 3000th sample is about
// 0.5 and the 6000th about 1.
TEST (LfoGenerator, fadeInRisesOverTheFadeTimeThenPassesUnchanged)
{
    auto lfo = makeLfo (LfoGenerator::square, 1.0, 48000.0);
    lfo.setFade (2.0);
    lfo.retrigger();
    EXPECT_EQ (lfo.fadeGain, 0.0);

    EXPECT_NEAR (lfo.getNextSample(), 1.0f / 6000.0f, 1.0e-7f);
    for (int i = 2; i < 3000; ++i)
        lfo.getNextSample();
    EXPECT_NEAR (lfo.getNextSample(), 0.5f, 1.0e-5f);
    for (int i = 3001; i < 6000; ++i)
        lfo.getNextSample();
    EXPECT_NEAR (lfo.getNextSample(), 1.0f, 1.0e-5f);

    // The gain may step past 1 once (it is not limited), then the value passes unchanged.
    const float overshoot = lfo.getNextSample();
    EXPECT_GE (overshoot, 1.0f);
    EXPECT_LE (overshoot, 1.0f + 1.0f / 6000.0f + 1.0e-6f);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (lfo.getNextSample(), 1.0f);
}

// The fade time is the fade amount times the rate base in force when setFade runs. Example: 2 x
// 0.125 s x 48000 = 12000 samples.
TEST (LfoGenerator, fadeUsesTheRateBaseInForceWhenSet)
{
    LfoGenerator lfo;
    lfo.sampleRate = 48000.0;
    lfo.rateBase = 0.125; // 240 BPM
    lfo.setFade (2.0);
    EXPECT_NEAR (lfo.fadeIncrement, 1.0 / 12000.0, 1.0e-15);
    EXPECT_DOUBLE_EQ (lfo.increment, 2.0 / 48000.0);

    lfo.rateBase = 0.0625; // later changes wait for the next setFade
    EXPECT_NEAR (lfo.fadeIncrement, 1.0 / 12000.0, 1.0e-15);

    lfo.setFade (0.0); // no fade: the increment stays
    EXPECT_EQ (lfo.fadeAmount, 0.0);
    EXPECT_NEAR (lfo.fadeIncrement, 1.0 / 12000.0, 1.0e-15);

    lfo.sampleRate = 0.0; // no rate yet: no division by zero, the gain jumps in one step
    lfo.setFade (-4.0);
    EXPECT_EQ (lfo.fadeIncrement, 1.0);
}

// With retrig cleared, retrigger only clears stopped. Phase, gain and held value stay, and the
// fade no longer scales the output.
TEST (LfoGenerator, clearRetriggerFlagOnlyClearsStopped)
{
    auto lfo = makeLfo (LfoGenerator::square, 1.0, 48000.0);
    lfo.setFade (-2.0);
    lfo.retrigger();
    for (int i = 0; i < 7000; ++i)
        lfo.getNextSample();
    ASSERT_TRUE (lfo.stopped);

    lfo.retrig = false;
    const double phase = lfo.phase;
    const double gain = lfo.fadeGain;
    const float held = lfo.currentRandom;
    lfo.retrigger();

    EXPECT_FALSE (lfo.stopped);
    EXPECT_EQ (lfo.phase, phase);
    EXPECT_EQ (lfo.fadeGain, gain);
    EXPECT_EQ (lfo.currentRandom, held);

    // No fade applies while the flag is clear: the square runs at full level.
    const float v = lfo.getNextSample();
    // The gain had run out to zero, so a full-size value shows the fade is not applied.
    EXPECT_EQ (std::abs (v), 1.0f);
    EXPECT_GT (lfo.phase, phase);
}

TEST (LfoGenerator, restartStartValueComesFromTheFifteenBitRandAndLiesInRange)
{
    LfoGenerator lfo;

    // The mapping of a rand value x: x / 32767 * 2 - 1.
    for (std::uint32_t seed : { 1u, 7u, 12345u, 987654321u })
    {
        // Reseeding makes retrigger draw the same value x that was just read, so the mapping can
        // be checked exactly.
        CRand::seed (seed);
        const int x = CRand::next();
        CRand::seed (seed);
        lfo.retrigger();
        EXPECT_EQ (lfo.currentRandom, ((float) x / 32767.0f) * 2.0f - 1.0f);
        EXPECT_EQ (lfo.nextRandom, lfo.currentRandom);
        EXPECT_EQ (lfo.glideCount, 0);
    }

    // 200000 draws must stay inside [-1, 1] and come close to both ends.
    float lowest = 2.0f, highest = -2.0f;
    for (int i = 0; i < 200000; ++i)
    {
        lfo.retrigger();
        ASSERT_GE (lfo.currentRandom, -1.0f);
        ASSERT_LE (lfo.currentRandom, 1.0f);
        lowest = std::min (lowest, lfo.currentRandom);
        highest = std::max (highest, lfo.currentRandom);
    }

    EXPECT_LT (lowest, -0.999f);
    EXPECT_GT (highest, 0.999f);
}

// fillBuffer maps each value from [-1, 1] to [0, scale] as (v + 1) x 0.5 x scale. It resizes the
// vector to the count within the capacity reserved, and takes one generator step per value.
TEST (LfoGenerator, fillBufferMapsToZeroToScaleAndKeepsStorage)
{
    auto lfo = makeLfo (LfoGenerator::saw, 1000.0, 48000.0);
    auto twin = lfo;

    std::vector<float> values;
    values.reserve (512);
    values.assign (100, 7.0f);
    const auto* storage = values.data();

    lfo.fillBuffer (values, 512, 0.5);
    ASSERT_EQ (values.size(), 512u);
    EXPECT_EQ (values.data(), storage);

    for (size_t i = 0; i < values.size(); ++i)
    {
        const double v = twin.getNextSample();
        ASSERT_FLOAT_EQ (values[i], (float) ((v + 1.0) * 0.5 * 0.5));
        ASSERT_GE (values[i], 0.0f);
        ASSERT_LE (values[i], 0.5f);
    }

    EXPECT_EQ (lfo.phase, twin.phase); // one step per value
    EXPECT_FLOAT_EQ (values[0], 0.0f); // the saw starts at -1

    // A count of zero leaves the vector empty.
    lfo.fillBuffer (values, 0, 1.0);
    EXPECT_TRUE (values.empty());
}

// An LFO nobody reads only advances: afterwards it must be exactly where one that gave every
// value is, in every shape and fade, across cycle starts (random draws) and a run-out fade.
// Each run takes place on a fresh thread, so both see the same random numbers.
TEST (LfoGenerator, advanceLeavesTheStateThatGetNextSampleLeaves)
{
    struct Run
    {
        LfoGenerator lfo;
        std::vector<float> after;
    };

    const auto run = [] (int shape, double fade, bool retrig, bool read)
    {
        Run r;
        // The thread is joined before returning, so the reference capture of r is finished with by
        // then.
        std::thread ([&]
                     {
                         r.lfo = makeLfo (shape, 37.0, 1000.0);
                         r.lfo.retrig = retrig;
                         // With rate base 0.1 at 1000 Hz, fade 0.5 lasts 50 samples and fade -3
                         // lasts 300. So the -3 case runs out right around the 300 unread steps,
                         // and 37 Hz gives about 11 cycle starts in them.
                         r.lfo.rateBase = 0.1;
                         r.lfo.setFade (fade);
                         r.lfo.retrigger();
                         r.lfo.level = 0.75f;

                         for (int i = 0; i < 300; ++i)
                             read ? (void) r.lfo.getNextSample() : r.lfo.advance();

                         for (int i = 0; i < 100; ++i)
                             r.after.push_back (r.lfo.getNextSample()); })
            .join();
        return r;
    };

    // Shapes 0 and 8 are outside the range, so they also cover the zero output.
    for (int shape = 0; shape <= 8; ++shape)
    {
        for (const double fade : { 0.0, 0.5, -0.5, -3.0 })
        {
            for (const bool retrig : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "shape " << shape << " fade " << fade << " retrig " << retrig);
                const auto read = run (shape, fade, retrig, true);
                const auto advanced = run (shape, fade, retrig, false);

                EXPECT_EQ (advanced.lfo.phase, read.lfo.phase);
                EXPECT_EQ (advanced.lfo.fadeGain, read.lfo.fadeGain);
                EXPECT_EQ (advanced.lfo.stopped, read.lfo.stopped);
                EXPECT_EQ (advanced.lfo.currentRandom, read.lfo.currentRandom);
                EXPECT_EQ (advanced.lfo.nextRandom, read.lfo.nextRandom);
                EXPECT_EQ (advanced.lfo.glideCount, read.lfo.glideCount);
                EXPECT_EQ (advanced.lfo.glideLength, read.lfo.glideLength);
                EXPECT_EQ (advanced.after, read.after);
            }
        }
    }
}

// The shortcuts give getNextSample's values bit for bit (sign of zero included): the value of a
// step kept and worked out afterwards, and the plain step wherever only the phase moves.
TEST (LfoGenerator, keptAndPlainStepsGiveTheValuesOfGetNextSample)
{
    // read calls getNextSample each step, and the other modes each compare one shortcut with it.
    enum class Mode
    {
        read,
        kept,
        keptSettled, // the shorter kept step wherever the fade has settled
        plain
    };

    const auto run = [] (int shape, double fade, bool retrig, float level, Mode mode)
    {
        std::vector<std::uint32_t> bits;
        std::thread ([&]
                     {
                         auto lfo = makeLfo (shape, 37.0, 1000.0);
                         lfo.retrig = retrig;
                         lfo.rateBase = 0.1;
                         lfo.setFade (fade);
                         lfo.retrigger();
                         lfo.level = level;
                         lfo.pulseWidth = 0.3f;

                         for (int i = 0; i < 400; ++i)
                         {
                             float v = 0.0f;

                             if (mode == Mode::kept || mode == Mode::keptSettled)
                             {
                                 // The settled step is only taken while not stopped and with the
                                 // fade settled. Otherwise the general kept step runs.
                                 if (mode == Mode::keptSettled && ! lfo.stopped && lfo.fadeSettled())
                                     lfo.advanceSettledKeepingValue();
                                 else
                                     lfo.advanceKeepingValue();

                                 v = lfo.lastValue();
                             }
                             else
                             {
                                 // The plain step is used only while onlyPhaseMoves holds.
                                 v = mode == Mode::plain && lfo.onlyPhaseMoves() ? lfo.getNextPlainSample() : lfo.getNextSample();
                             }

                             // Comparing bit patterns instead of floats tells +0 from -0, so a
                             // negative level checks the sign of zero too.
                             std::uint32_t b = 0;
                             std::memcpy (&b, &v, sizeof (b));
                             bits.push_back (b);
                         } })
            .join();
        return bits;
    };

    for (int shape = 0; shape <= 8; ++shape)
        for (const double fade : { 0.0, 0.5, -0.5, -3.0 })
            for (const bool retrig : { true, false })
                for (const float level : { 0.75f, -0.5f })
                {
                    SCOPED_TRACE (testing::Message() << "shape " << shape << " fade " << fade << " retrig " << retrig << " level " << level);
                    const auto read = run (shape, fade, retrig, level, Mode::read);
                    EXPECT_EQ (run (shape, fade, retrig, level, Mode::kept), read);
                    EXPECT_EQ (run (shape, fade, retrig, level, Mode::keptSettled), read);
                    EXPECT_EQ (run (shape, fade, retrig, level, Mode::plain), read);
                }
}

// Settled steps taken many at once leave what the single steps leave: the kept value, the
// phase, the glide and the random draws (cycle starts inside and at the edges of a run, fast
// and slow rates).
TEST (LfoGenerator, settledStepsAtOnceLeaveWhatSingleStepsLeave)
{
    struct Run
    {
        std::vector<std::uint32_t> kept;
        LfoGenerator lfo;
    };

    // Random step counts include 0 and 5000, so one run can hold many cycle starts or none, at
    // either edge.
    const auto run = [] (int shape, bool retrig, double frequency, double sampleRate, bool atOnce)
    {
        Run r;
        std::thread ([&]
                     {
                         r.lfo = makeLfo (shape, frequency, sampleRate);
                         r.lfo.retrig = retrig;
                         r.lfo.setFade (0.0);
                         r.lfo.retrigger();
                         r.lfo.level = -0.75f;

                         for (int k = 0; k < 60; ++k)
                         {
                             const int steps = std::array<int, 10> { 1, 2, 7, 32, 27, 0, 3, 256, 1, 5000 }[(size_t) k % 10];

                             if (atOnce)
                                 r.lfo.advanceSettledKeepingValueBy (steps);
                             else
                                 for (int n = 0; n < steps; ++n)
                                     r.lfo.advanceSettledKeepingValue();

                             // With zero steps no value is recorded, and 0 is stored in both
                             // modes.
                             const float v = steps > 0 ? r.lfo.lastValue() : 0.0f;
                             std::uint32_t b = 0;
                             std::memcpy (&b, &v, sizeof (b));
                             r.kept.push_back (b);
                         } })
            .join();
        return r;
    };

    for (int shape = 0; shape <= 8; ++shape)
    {
        for (const bool retrig : { true, false })
        {
            // 37 Hz at 1000 Hz wraps about every 27 samples and 2 Hz at 48 kHz every 24000. 0.013
            // Hz at 44100 wraps only about every 3.4 million, so the glide far outlasts the runs.
            for (const auto& [frequency, sampleRate] : { std::pair { 37.0, 1000.0 }, std::pair { 2.0, 48000.0 }, std::pair { 0.013, 44100.0 } })
            {
                SCOPED_TRACE (testing::Message() << "shape " << shape << " retrig " << retrig << " rate " << frequency << " / " << sampleRate);
                const auto single = run (shape, retrig, frequency, sampleRate, false);
                const auto atOnce = run (shape, retrig, frequency, sampleRate, true);

                EXPECT_EQ (atOnce.kept, single.kept);
                EXPECT_EQ (atOnce.lfo.phase, single.lfo.phase);
                EXPECT_EQ (atOnce.lfo.currentRandom, single.lfo.currentRandom);
                EXPECT_EQ (atOnce.lfo.nextRandom, single.lfo.nextRandom);
                EXPECT_EQ (atOnce.lfo.glideCount, single.lfo.glideCount);
                EXPECT_EQ (atOnce.lfo.glideLength, single.lfo.glideLength);
            }
        }
    }
}

// Phase steps taken at once give the single steps' phase bit for bit: increments half way
// between two ulp counts of a binade, below half an ulp, as wide as a binade or wider than
// half a cycle, subnormal; phases at 0, next to 1 and a binade edge; then many at random.
TEST (LfoGenerator, phaseStepsAtOnceGiveTheSingleStepsPhase)
{
    // Phases in [0.5, 1) are spaced 2^-53 apart. An increment of 1.5 of those lies half way
    // between two spacings, which tests rounding ties.
    const double ulpAtHalf = std::ldexp (1.0, -53); // the ulp of phases in [0.5, 1)
    // (phase, increment)
    std::vector<std::pair<double, double>> cases = {
        { 0.0, 2.0 / 48000.0 },
        { 0.5, 1.5 * ulpAtHalf },
        { 0.5, 0.5 * ulpAtHalf },
        { 0.75, 0.49 * ulpAtHalf },
        { 0.5, 2.5 * ulpAtHalf + 1.0e-4 },
        { std::nextafter (1.0, 0.0), 1.0e-5 },
        { std::nextafter (0.5, 0.0), 1.0e-9 },
        { 0.3, 0.25 },
        { 0.9, 0.7 },
        { 1.0e-300, 1.0e-310 },
        { 0.1, 0.0 },
    };

    std::mt19937 random (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0), exponent (-40.0, -1.0);

    // Random increments range from 2^-40 to 2^-1 and are added to random phases.
    for (int k = 0; k < 300; ++k)
        cases.push_back ({ unit (random), std::pow (2.0, exponent (random)) });

    for (const auto& [phase, increment] : cases)
    {
        SCOPED_TRACE (testing::Message() << "phase " << phase << " increment " << increment);
        LfoGenerator single, atOnce;
        single.phase = atOnce.phase = phase;
        single.increment = atOnce.increment = increment;

        // Both generators keep their phase between counts, so the comparisons come after running
        // totals of 1, 4, 104, 4200 and 74200 steps.
        for (const int n : { 1, 3, 100, 4096, 70000 })
        {
            for (int i = 0; i < n; ++i)
                single.stepPhase();

            atOnce.stepPhaseBy (n);
            // memcmp compares the raw bits, so a result that is merely equal in value, such as -0
            // against +0, would fail.
            ASSERT_EQ (std::memcmp (&atOnce.phase, &single.phase, sizeof (double)), 0) << n << ": " << atOnce.phase << " vs " << single.phase;
        }
    }
}
