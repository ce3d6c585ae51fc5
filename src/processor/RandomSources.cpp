#include "processor/RandomSources.h"

#include <atomic>

#include <pthread.h>

namespace RandomSources
{
Mt19937::Mt19937 (std::uint32_t seed) noexcept
{
    state[0] = seed;
    for (int i = 1; i < n; ++i)
        state[(size_t) i] = 1812433253u * (state[(size_t) i - 1] ^ (state[(size_t) i - 1] >> 30)) + (std::uint32_t) i;
}

void Mt19937::twist() noexcept
{
    // Word i mixes words i and i + 1 with word i + m (indices modulo n), in place and in order
    // of i: three runs so that no index needs a modulo.
    constexpr int m = 397;

    const auto mixed = [] (std::uint32_t upper, std::uint32_t lower, std::uint32_t far) noexcept
    {
        const std::uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    };

    auto* s = state.data();
    int i = 0;

    for (; i < n - m; ++i)
        s[i] = mixed (s[i], s[i + 1], s[i + m]);

    for (; i < n - 1; ++i)
        s[i] = mixed (s[i], s[i + 1], s[i + m - n]);

    s[n - 1] = mixed (s[n - 1], s[0], s[m - 1]);

    index = 0;
}

namespace
{
    constexpr int numKinds = 5;
    constexpr int poolSize = 16;

    struct ThreadState
    {
        std::array<Mt19937, numKinds> generators;
        std::uint32_t crandState = 1;
    };

    // The seeded state every thread starts from, and the pool its copies live in.
    const ThreadState seeded;
    ThreadState pool[poolSize];
    std::atomic<bool> poolEntryUsed[poolSize];

    void releaseState (void* p) noexcept
    {
        auto* state = static_cast<ThreadState*> (p);

        for (int i = 0; i < poolSize; ++i)
        {
            if (state == &pool[i])
            {
                poolEntryUsed[i].store (false, std::memory_order_release);
                return;
            }
        }

        delete state;
    }

    struct StateKey
    {
        StateKey() noexcept { valid = pthread_key_create (&key, releaseState) == 0; }
        pthread_key_t key {};
        bool valid = false;
    };

    // Created when the module is loaded, before any thread draws.
    const StateKey stateKey;

    ThreadState& threadState() noexcept
    {
        if (! stateKey.valid) // no key to be had: every thread shares the first entry
            return pool[0];

        if (auto* state = static_cast<ThreadState*> (pthread_getspecific (stateKey.key)))
            return *state;

        ThreadState* state = nullptr;

        for (int i = 0; i < poolSize && state == nullptr; ++i)
            if (! poolEntryUsed[i].load (std::memory_order_relaxed) && ! poolEntryUsed[i].exchange (true, std::memory_order_acquire))
                state = &pool[i];

        if (state == nullptr)
            state = new ThreadState();
        else
            *state = seeded;

        pthread_setspecific (stateKey.key, state);
        return *state;
    }
} // namespace

Mt19937& generator (Kind kind) noexcept
{
    return threadState().generators[(size_t) kind];
}

float draw (Kind kind, float a, float b) noexcept
{
    const auto x = generator (kind)();
    const float u = (float) x * (1.0f / 4294967296.0f);
    return a + (b - a) * u;
}
} // namespace RandomSources

namespace CRand
{
int next() noexcept
{
    auto& state = RandomSources::threadState().crandState;
    state = state * 214013u + 2531011u;
    return (int) ((state >> 16) & 0x7fffu);
}

void seed (std::uint32_t s) noexcept { RandomSources::threadState().crandState = s; }
} // namespace CRand
