#include "processor/RandomSources.h"

#include <array>

namespace RandomSources
{
namespace
{
    constexpr int numKinds = 5;

    struct PerThreadGenerators
    {
        std::array<std::mt19937, numKinds> generators { std::mt19937 (5489u), std::mt19937 (5489u), std::mt19937 (5489u), std::mt19937 (5489u), std::mt19937 (5489u) };
    };

    PerThreadGenerators& threadGenerators() noexcept
    {
        thread_local PerThreadGenerators g;
        return g;
    }
} // namespace

std::mt19937& generator (Kind kind) noexcept
{
    return threadGenerators().generators[(size_t) kind];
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
namespace
{
    thread_local std::uint32_t state = 1;
}

int next() noexcept
{
    state = state * 214013u + 2531011u;
    return (int) ((state >> 16) & 0x7fffu);
}

void seed (std::uint32_t s) noexcept { state = s; }
} // namespace CRand
