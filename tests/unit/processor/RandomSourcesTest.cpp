#include "processor/RandomSources.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Each test runs its draws on a fresh thread: generators are per thread and start at seed 5489.
template <typename Fn>
static void onFreshThread (Fn fn)
{
    std::thread t (fn);
    t.join();
}

TEST (RandomSources, firstDrawsAreThoseOfTheStandardSeed)
{
    onFreshThread ([]
                   {
        EXPECT_EQ (RandomSources::generator (RandomSources::Kind::lfo)(), 3499211612u);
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

TEST (RandomSources, discardMovesOnLikeADraw)
{
    // Across several twists: every third output skipped, the others as drawn in full.
    RandomSources::Mt19937 drawn, skipping;

    for (int i = 0; i < 3000; ++i)
    {
        const auto x = drawn();

        if (i % 3 == 0)
            skipping.discard();
        else
            ASSERT_EQ (skipping(), x) << i;
    }
}

TEST (RandomSources, discardingManyAtOnceMovesOnLikeSingleDiscards)
{
    // Runs that end short of, exactly at and past a twist, and several twists at once.
    RandomSources::Mt19937 single, many;

    for (const int count : { 0, 1, 5, 618, 624, 1, 623, 624, 1500, 2000, 7 })
    {
        for (int i = 0; i < count; ++i)
            single.discard();

        many.discard (count);
        ASSERT_EQ (many(), single()) << count;
    }
}

TEST (RandomSources, generatorsAdvanceIndependently)
{
    onFreshThread ([]
                   {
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

// More threads than the pool holds draw at once: each still starts at the standard seed, and
// threads started after them find pool entries again.
TEST (RandomSources, manyThreadsAtOnceEachStartFromTheSeed)
{
    constexpr int numThreads = 40;
    std::atomic<int> started { 0 };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&]
                              {
            const auto first = RandomSources::generator (RandomSources::Kind::lfo)();
            CRand::next();
            ++started;
            while (started.load() < numThreads)
                std::this_thread::yield();
            if (first != 3499211612u || CRand::next() != 18467)
                ++wrong; });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);

    onFreshThread ([]
                   { EXPECT_EQ (RandomSources::generator (RandomSources::Kind::modulation)(), 3499211612u); });
}
