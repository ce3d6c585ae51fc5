#include "engine/modulation/EnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Samples per 32nd note: 7.5 x sample rate / tempo.
double thirtySecond (double bpm, double sampleRate) { return 7.5 * sampleRate / bpm; }

EnvelopeGenerator makeEnvelope (double sampleRate,
                                double bpm,
                                float attack,
                                float decay,
                                float sustainLevel,
                                float release,
                                float scale = 1.0f,
                                float shape = 1.0f,
                                bool loop = false)
{
    EnvelopeGenerator env;
    env.setSampleRate (sampleRate);
    env.setParameters (attack, decay, sustainLevel, release, scale, shape, loop, thirtySecond (bpm, sampleRate));
    return env;
}

// Steps until the envelope leaves `stage`; returns the number of steps taken.
int samplesIn (EnvelopeGenerator& env, int stage, int limit = 10000000)
{
    int n = 0;
    while (env.state == stage && n < limit)
    {
        env.getNextSample();
        ++n;
    }
    return n;
}
} // namespace

TEST (EnvelopeGenerator, constructionAndSampleRateValues)
{
    EnvelopeGenerator env;
    EXPECT_EQ (env.state, EnvelopeGenerator::idle);
    EXPECT_EQ (env.releaseScale, 10.0);
    EXPECT_FLOAT_EQ (env.minimumTime, 0.1f);
    EXPECT_EQ (env.quickReleaseRate, 0.01);
    EXPECT_EQ (env.getNextSample(), 0.0f);

    env.setSampleRate (44100.0);
    EXPECT_EQ (env.releaseScale, 30.0);
    EXPECT_FLOAT_EQ (env.minimumTime, 1.0e-5f);
    EXPECT_DOUBLE_EQ (env.quickReleaseRate, 1.0 / 132.3);
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / (44100.0 * 30.0 * 0.1)));
}

TEST (EnvelopeGenerator, attackAndDecayLengthsFollowTheTempo)
{
    struct Case
    {
        double sampleRate, bpm;
        float scale, timeFactor, attack, decay, sustainLevel;
        double attackSamples, decaySamples;
    };

    // attack: attack x scale x (1 + time factor) 32nd notes; decay: (1 - sustain) x decay x the same.
    const Case cases[] = {
        { 44100.0, 120.0, 8.0f, 4.0f, 1.0f, 0.5f, 0.5f, 110250.0, 27562.5 },
        { 44100.0, 120.0, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 2756.25, 5512.5 },
        { 48000.0, 60.0, 2.0f, 4.0f, 0.25f, 0.1f, 0.2f, 15000.0, 4800.0 },
        { 48000.0, 180.0, 16.0f, 0.0f, 0.75f, 0.3f, 0.6f, 24000.0, 3840.0 },
    };

    for (const auto& c : cases)
    {
        auto env = makeEnvelope (c.sampleRate, c.bpm, c.attack, c.decay, c.sustainLevel, 0.5f, c.scale);
        env.setTimeFactor (c.timeFactor);
        env.start();
        ASSERT_EQ (env.state, EnvelopeGenerator::attack);

        const int attackSamples = samplesIn (env, EnvelopeGenerator::attack);
        EXPECT_NEAR (attackSamples, c.attackSamples, 2.0 + c.attackSamples * 0.002) << c.bpm << " BPM, scale " << c.scale;
        EXPECT_EQ (env.level, 1.0f);
        ASSERT_EQ (env.state, EnvelopeGenerator::decay);

        const int decaySamples = samplesIn (env, EnvelopeGenerator::decay);
        EXPECT_NEAR (decaySamples, c.decaySamples, 2.0 + c.decaySamples * 0.002) << c.bpm << " BPM, scale " << c.scale;
        EXPECT_EQ (env.state, EnvelopeGenerator::sustain);
        EXPECT_EQ (env.level, c.sustainLevel);
    }
}

TEST (EnvelopeGenerator, attackZeroReachesFullLevelInTheFirstSample)
{
    auto env = makeEnvelope (44100.0, 120.0, 0.0f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (env.attackRate, (float) (1.0 / (1.0e-5 * 2756.25)));
    env.start();
    EXPECT_EQ (env.getNextSample(), 1.0f);
    EXPECT_EQ (env.state, EnvelopeGenerator::decay);
}

TEST (EnvelopeGenerator, sustainOneSkipsTheDecay)
{
    // At the first recalculation in the decay...
    auto env = makeEnvelope (44100.0, 120.0, 0.0f, 0.5f, 1.0f, 0.5f);
    env.start();
    env.getNextSample();
    ASSERT_EQ (env.state, EnvelopeGenerator::decay);
    env.recalculateRates();
    EXPECT_EQ (env.state, EnvelopeGenerator::sustain);

    // ...or at the first decay step.
    auto other = makeEnvelope (44100.0, 120.0, 0.0f, 0.5f, 1.0f, 0.5f);
    other.start();
    other.getNextSample();
    EXPECT_EQ (other.getNextSample(), 1.0f);
    EXPECT_EQ (other.state, EnvelopeGenerator::sustain);
    EXPECT_EQ (other.getNextSample(), 1.0f);
}

TEST (EnvelopeGenerator, noteOffReleasesFromTheCurrentLevelInReleaseTimeSeconds)
{
    auto env = makeEnvelope (48000.0, 120.0, 0.0f, 0.0f, 0.5f, 0.2f, 1.0f, 1.0f);
    env.start();
    env.getNextSample();
    env.getNextSample();
    ASSERT_EQ (env.state, EnvelopeGenerator::sustain);
    ASSERT_EQ (env.level, 0.5f);

    env.noteOff();
    EXPECT_EQ (env.state, EnvelopeGenerator::release);
    EXPECT_FLOAT_EQ (env.releaseRate, 0.5f / 9600.0f);
    EXPECT_NEAR (samplesIn (env, EnvelopeGenerator::release), 9600, 2);
    EXPECT_EQ (env.level, 0.0f);
    EXPECT_EQ (env.getNextSample(), 0.0f);

    env.noteOff(); // an idle envelope is left alone
    EXPECT_EQ (env.state, EnvelopeGenerator::idle);
}

TEST (EnvelopeGenerator, recalculatedReleaseTakesThirtyTimesTheReleaseTimeFromFullLevel)
{
    // The per-block recalculation replaces the note-off rate: that is the instrument's release.
    auto env = makeEnvelope (48000.0, 120.0, 0.0f, 0.0f, 1.0f, 0.2f);
    env.start();
    env.getNextSample();
    env.noteOff();
    env.recalculateRates();
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / (48000.0 * 30.0 * 0.2)));
    EXPECT_NEAR (samplesIn (env, EnvelopeGenerator::release), 288000, 288000 * 0.002);
}

TEST (EnvelopeGenerator, quickReleaseFadesInThreeMilliseconds)
{
    auto env = makeEnvelope (44100.0, 120.0, 0.0f, 0.0f, 1.0f, 0.5f);
    env.start();
    env.getNextSample();
    env.quickRelease();
    EXPECT_EQ (env.state, EnvelopeGenerator::release);
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / 132.3));
    EXPECT_EQ (samplesIn (env, EnvelopeGenerator::release), 133);

    // A recalculation keeps the quick rate; the next start clears it.
    env.start();
    env.getNextSample();
    env.quickRelease();
    env.recalculateRates();
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / 132.3));
    env.start();
    env.recalculateRates();
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / (44100.0 * 30.0 * 0.5)));
}

TEST (EnvelopeGenerator, releaseTimeZeroEndsAtOnce)
{
    for (bool quick : { false, true })
    {
        auto env = makeEnvelope (44100.0, 120.0, 0.0f, 0.5f, 0.7f, 0.0f);
        env.start();
        env.getNextSample();
        quick ? env.quickRelease() : env.noteOff();
        EXPECT_EQ (env.state, EnvelopeGenerator::idle);
        EXPECT_EQ (env.level, 0.0f);
        EXPECT_EQ (env.getNextSample(), 0.0f);
    }
}

TEST (EnvelopeGenerator, outputIsTheLevelRaisedToTheShapePower)
{
    const struct
    {
        float shape, expected;
    } cases[] = { { 2.0f, 0.25f }, { 0.5f, 0.70710678f }, { 1.0f, 0.5f }, { 8.0f, 0.00390625f } };

    for (const auto& c : cases)
    {
        auto env = makeEnvelope (44100.0, 120.0, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, c.shape);
        env.start();
        env.getNextSample();
        EXPECT_NEAR (env.getNextSample(), c.expected, 1.0e-6f) << "shape " << c.shape;
        EXPECT_EQ (env.level, 0.5f);
    }
}

TEST (EnvelopeGenerator, loopRisesAndFallsBetweenSustainAndFull)
{
    // Attack 0.5 and decay 1 at scale 1, time factor 1: 2756.25 samples up from 0, then
    // (1 - 0.5) x 5512.5 down, then up again from the sustain level, half the first rise.
    auto env = makeEnvelope (44100.0, 120.0, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, true);
    env.start();
    EXPECT_NEAR (samplesIn (env, EnvelopeGenerator::attack), 2757, 2);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        EXPECT_NEAR (samplesIn (env, EnvelopeGenerator::decay), 2756, 2);
        ASSERT_EQ (env.state, EnvelopeGenerator::attack);
        EXPECT_EQ (env.level, 0.5f);
        EXPECT_NEAR (samplesIn (env, EnvelopeGenerator::attack), 1378, 2);
        ASSERT_EQ (env.state, EnvelopeGenerator::decay);
    }

    env.noteOff();
    EXPECT_EQ (env.state, EnvelopeGenerator::release);
}

TEST (EnvelopeGenerator, loopWithAttackBelowTheMinimumEndsTheAttackInOneSample)
{
    auto env = makeEnvelope (44100.0, 120.0, 1.0e-6f, 0.5f, 0.3f, 0.5f, 1.0f, 1.0f, true);
    env.start();
    EXPECT_EQ (env.getNextSample(), 1.0f);
    EXPECT_EQ (env.state, EnvelopeGenerator::decay);

    // Decay below the minimum too: that shortcut needs a longer attack, so the decay steps at
    // the maximum rate and lands on the sustain level in one sample.
    auto both = makeEnvelope (44100.0, 120.0, 1.0e-6f, 1.0e-6f, 0.3f, 0.5f, 1.0f, 1.0f, true);
    both.start();
    both.getNextSample();
    both.getNextSample();
    EXPECT_EQ (both.state, EnvelopeGenerator::attack);
    EXPECT_EQ (both.level, 0.3f);
}

TEST (EnvelopeGenerator, resetAndRestartKeepTheLevel)
{
    auto env = makeEnvelope (44100.0, 120.0, 1.0f, 0.5f, 0.5f, 0.5f);
    env.start();
    for (int i = 0; i < 1000; ++i)
        env.getNextSample();
    const float reached = env.level;
    ASSERT_GT (reached, 0.1f);

    env.start(); // a new start rises from where the level is
    EXPECT_EQ (env.state, EnvelopeGenerator::attack);
    EXPECT_EQ (env.level, reached);

    env.reset();
    EXPECT_EQ (env.state, EnvelopeGenerator::idle);
    EXPECT_EQ (env.level, 0.0f);
}

// An envelope nobody reads only advances: it must pass through the same stages and levels as
// one that gives every value, looped or not, through release and a time factor change.
TEST (EnvelopeGenerator, advanceMovesThroughTheStagesLikeGetNextSample)
{
    const struct
    {
        float attack, decay, sustain, release;
        bool loop;
    } cases[] = {
        { 0.5f, 1.0f, 0.5f, 0.2f, false },
        { 0.5f, 1.0f, 0.3f, 0.2f, true },
        { 0.0f, 0.0f, 0.7f, 0.0f, false },
        { 1.0e-6f, 1.0e-6f, 0.3f, 0.2f, true },
        { 0.5f, 0.5f, 1.0f, 0.3f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "attack " << c.attack << " loop " << c.loop);
        auto read = makeEnvelope (1000.0, 120.0, c.attack, c.decay, c.sustain, c.release, 1.0f, 2.0f, c.loop);
        auto advanced = read;
        read.start();
        advanced.start();

        for (int i = 0; i < 2000; ++i)
        {
            if (i == 300)
            {
                read.setTimeFactor (0.25f);
                advanced.setTimeFactor (0.25f);
            }

            if (i == 900)
            {
                read.noteOff();
                advanced.noteOff();
            }

            read.getNextSample();
            advanced.advance();
            ASSERT_EQ (advanced.state, read.state) << "sample " << i;
            ASSERT_EQ (advanced.level, read.level) << "sample " << i;
        }

        EXPECT_EQ (advanced.getNextSample(), read.getNextSample());
    }
}

// advanceBy (n) must leave every envelope exactly where n single steps leave it, across stage
// ends, loops and the release, whatever n.
TEST (EnvelopeGenerator, AdvanceByMatchesSingleSteps)
{
    struct Case
    {
        const char* name;
        float attack, decay, sustain, release;
        bool loop;
        int noteOffAfter; // steps before the note-off (-1: held)
    };
    const Case cases[] = {
        { "attack, decay, held sustain", 0.5f, 0.7f, 0.4f, 0.3f, false, -1 },
        { "release from decay", 0.5f, 4.0f, 0.2f, 0.01f, false, 3000 },
        { "looping", 0.3f, 0.2f, 0.5f, 0.3f, true, -1 },
        { "looping at the shortest times", 0.0f, 0.0f, 0.5f, 0.3f, true, -1 },
        { "no decay", 0.2f, 0.0f, 0.8f, 0.001f, false, 700 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stepped = makeEnvelope (48000.0, 120.0, c.attack, c.decay, c.sustain, c.release, 1.0f, 1.0f, c.loop);
        auto jumped = stepped;
        stepped.start();
        jumped.start();
        int taken = 0;

        for (const int n : { 1, 7, 255, 1000, 3, 4096, 20000, 1, 50000 })
        {
            if (c.noteOffAfter >= 0 && taken <= c.noteOffAfter && taken + n > c.noteOffAfter)
            {
                const int before = c.noteOffAfter - taken;

                for (int k = 0; k < before; ++k)
                    stepped.advance();

                if (before > 0)
                    jumped.advanceBy (before);

                stepped.noteOff();
                jumped.noteOff();
                taken += before;
                continue;
            }

            for (int k = 0; k < n; ++k)
                stepped.advance();

            jumped.advanceBy (n);
            taken += n;

            ASSERT_EQ (jumped.state, stepped.state) << "after " << taken;
            ASSERT_EQ (std::memcmp (&jumped.level, &stepped.level, sizeof (float)), 0) << "after " << taken;
        }
    }
}

// Within a stage advanceBy moves the level many steps at once where each step adds the same
// number of ulps: the levels and rates at the edges of that (a rate half way between two ulp
// counts, below half an ulp, as wide as the level's binade, subnormal; levels next to a binade
// edge, the sustain level and 1), then many drawn at random, must all give the single steps'
// bits.
TEST (EnvelopeGenerator, AdvanceByMatchesSingleStepsAtTheEdgesOfItsJumps)
{
    struct Case
    {
        int state;
        float level, rate, sustain;
    };

    const float ulpAtHalf = std::ldexp (1.0f, -25); // the ulp of levels in [0.5, 1)
    std::vector<Case> cases = {
        { EnvelopeGenerator::attack, 0.0f, 1.0e-4f, 0.5f },
        { EnvelopeGenerator::attack, 0.5f, 1.5f * ulpAtHalf, 0.5f }, // a tie
        { EnvelopeGenerator::attack, 0.5f, 0.5f * ulpAtHalf, 0.5f }, // a tie that moves nothing
        { EnvelopeGenerator::attack, 0.5f, 0.49f * ulpAtHalf, 0.5f }, // moves nothing
        { EnvelopeGenerator::attack, 0.75f, 2.5f * ulpAtHalf, 0.5f },
        { EnvelopeGenerator::attack, 0.999f, 3.0e-5f, 0.5f },
        { EnvelopeGenerator::attack, std::nextafter (1.0f, 0.0f), 1.0e-9f, 0.5f },
        { EnvelopeGenerator::attack, 1.0f, 1.0e-4f, 0.5f }, // at 1 already
        { EnvelopeGenerator::attack, 0.3f, 0.25f, 0.5f }, // a step as wide as the binade
        { EnvelopeGenerator::attack, 1.0e-30f, 1.0e-40f, 0.5f }, // subnormal rate
        { EnvelopeGenerator::decay, 1.0f, 1.0e-4f, 0.6f },
        { EnvelopeGenerator::decay, 0.7f, 3.0e-6f, 0.6999f },
        { EnvelopeGenerator::decay, 0.7f, 3.0e-6f, std::nextafter (0.7f, 0.0f) },
        { EnvelopeGenerator::decay, 0.7f, 1.0e-12f, 0.69f }, // never reaches the sustain level
        { EnvelopeGenerator::decay, 0.6f, 1.0e-5f, 0.6f }, // at the sustain level
        { EnvelopeGenerator::decay, 0.6f, 1.0e-5f, 0.8f }, // below it
        { EnvelopeGenerator::decay, 0.6f, 1.0e-5f, 0.0f },
        { EnvelopeGenerator::decay, 0.6f, 1.0e-5f, -0.0f },
        { EnvelopeGenerator::decay, 0.6f, 1.0e-5f, std::numeric_limits<float>::quiet_NaN() },
        { EnvelopeGenerator::release, 1.0f, 1.0e-5f, 0.5f },
        { EnvelopeGenerator::release, 0.01f, 3.0e-7f, 0.5f },
        { EnvelopeGenerator::release, 3.0e-38f, 1.0e-39f, 0.5f }, // into subnormal levels
        { EnvelopeGenerator::release, 0.5f, 0.375f, 0.5f },
    };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<float> exponent (-30.0f, -2.0f);

    for (int k = 0; k < 300; ++k)
    {
        constexpr int states[] = { EnvelopeGenerator::attack, EnvelopeGenerator::decay, EnvelopeGenerator::release };
        cases.push_back ({ states[k % 3],
                           unit (random),
                           std::pow (2.0f, exponent (random)),
                           unit (random) });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "state " << c.state << " level " << c.level << " rate " << c.rate << " sustain " << c.sustain);
        EnvelopeGenerator stepped;
        stepped.state = c.state;
        stepped.level = c.level;
        stepped.attackRate = stepped.decayRate = stepped.releaseRate = c.rate;
        stepped.sustainLevel = c.sustain;
        auto jumped = stepped;

        for (const int n : { 1, 3, 100, 4096, 70000 })
        {
            for (int i = 0; i < n; ++i)
                stepped.advance();

            jumped.advanceBy (n);
            ASSERT_EQ (jumped.state, stepped.state) << n;
            ASSERT_EQ (std::memcmp (&jumped.level, &stepped.level, sizeof (float)), 0) << n << ": " << jumped.level << " vs " << stepped.level;
        }
    }
}
