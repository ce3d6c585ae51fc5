/*
 * Pins the per-thread generators of RandomSources and CRand to known draws. Each check runs on a
 * fresh thread, so every generator starts unused.
 */
#include "processor/RandomSources.h"
#include <gtest/gtest.h>
#include <thread>

// Each test runs its draws on a fresh thread: generators are per thread and start at seed 5489.
template <typename Fn>
static void onFreshThread (Fn fn)
{
    // join waits for the draws, so their EXPECT results land in the running test; an ASSERT inside
    // fn ends only fn.
    std::thread t (fn);
    t.join();
}

TEST (RandomSources, firstDrawsAreThoseOfTheStandardSeed)
{
    onFreshThread ([]
                   {
        EXPECT_EQ (RandomSources::generator (RandomSources::Kind::lfo)(), 3499211612u);
        // All three draws fit one first value u = 0.8147237 scaled as lo + (hi - lo) * u: -1 + 2u
        // is about 0.6294473, and 0.01 + 0.99u is 0.8165764. So each kind starts its own generator
        // from the seed.
        EXPECT_NEAR (RandomSources::draw (RandomSources::Kind::voiceNoise, -1.0f, 1.0f), 0.6294473f, 1.0e-6f);
        EXPECT_NEAR (RandomSources::draw (RandomSources::Kind::oscillatorModule, 0.0f, 1.0f), 0.8147237f, 1.0e-6f);
        EXPECT_NEAR (RandomSources::draw (RandomSources::Kind::sampleOscillator, 0.01f, 1.0f), 0.8165764f, 1.0e-6f); });

    onFreshThread ([]
                   {
        auto& g = RandomSources::generator (RandomSources::Kind::modulation);
        std::uint32_t x = 0;
        for (int i = 0; i < 10000; ++i)
            x = g();
        EXPECT_EQ (x, 4123659995u); });
}

TEST (RandomSources, generatorsAdvanceIndependently)
{
    onFreshThread ([]
                   {
        // Drawing from lfo leaves modulation's first draw at the seed's first value, and lfo's
        // next raw value differs from its first.
        RandomSources::draw (RandomSources::Kind::lfo, 0.0f, 1.0f);
        EXPECT_NEAR (RandomSources::draw (RandomSources::Kind::modulation, 0.0f, 1.0f), 0.8147237f, 1.0e-6f);
        EXPECT_NE (RandomSources::generator (RandomSources::Kind::lfo)(), 3499211612u); });
}

TEST (CRand, classicFifteenBitSequence)
{
    onFreshThread ([]
                   {
        // The first values of the classic generator with seed 1.
        const int expected[] = { 41, 18467, 6334, 26500, 19169 };
        for (int e : expected)
            EXPECT_EQ (CRand::next(), e);

        for (int i = 0; i < 100000; ++i)
        {
            const int v = CRand::next();
            ASSERT_GE (v, 0);
            ASSERT_LE (v, CRand::maxValue);
        } });
}
