#include "engine/modulation/LfoGenerator.h"

#include "engine/modulation/GridSteps.h"
#include "processor/RandomSources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Takes the first of `steps` phase steps p := p + increment (double precision) that can be
// taken at once; returns how many (0: none) and the phase before the last of them. p and the
// increment are positive and normal, and every exact sum stays inside p's binade with a spare
// ulp, below 1 (no wrap): then every sum is the grid value next to the exact one, and p moves
// by the same whole number of ulps at each step: the increment's value in ulps rounded to the
// nearest whole, unless it lies half way between two whole ones (a tie: nothing is taken).
// Everything is worked out on the integers of the binary representation.
int takeEqualPhaseSteps (double& p, double increment, int steps, double& beforeLast) noexcept
{
    constexpr std::uint64_t implicitBit = std::uint64_t { 1 } << 52;
    constexpr std::int64_t binadeEnd = std::int64_t { 2 } * (std::int64_t) implicitBit;
    std::uint64_t pb, ib;
    std::memcpy (&pb, &p, sizeof (pb));
    std::memcpy (&ib, &increment, sizeof (ib));
    const int pe = (int) (pb >> 52), ie = (int) (ib >> 52); // biased exponents; sign bit 0 below

    if (steps <= 0 || pe == 0 || pe >= 1023 || ie == 0 || ie > pe)
        return 0; // not positive and normal, p not below 1, or the increment beyond p's binade

    // p = P ulps; the increment lies pe - ie binades below p.
    const auto big = (std::int64_t) ((pb & (implicitBit - 1)) | implicitBit);
    const auto iMantissa = (std::int64_t) ((ib & (implicitBit - 1)) | implicitBit);
    std::int64_t ulps = 0, ceiling = 1; // per step, and the increment in ulps rounded up

    if (! gridsteps::ulpsPerStep (iMantissa, pe - ie, 52, ulps, ceiling))
        return 0;

    // Step k (from 0) starts at P + k ulps; its exact sum must keep a spare ulp below the end.
    const std::int64_t room = binadeEnd - 1 - ceiling - big;

    if (room < 0)
        return 0;

    const std::int64_t count = ulps == 0 ? steps : std::min ((std::int64_t) steps, room / ulps + 1);
    const auto at = [pe, big, ulps] (std::int64_t k)
    {
        const auto b = ((std::uint64_t) pe << 52) | ((std::uint64_t) (big + k * ulps) & (implicitBit - 1));
        double x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    };

    beforeLast = at (count - 1);
    p = at (count);
    return (int) count;
}
} // namespace

LfoGenerator::LfoGenerator()
{
    retrigger();
}

void LfoGenerator::setFade (double amount) noexcept
{
    fadeAmount = amount;

    if (amount != 0.0)
    {
        // A fade time of zero samples (no rate base or sample rate yet) would divide by zero:
        // it means no fade, so the gain jumps in one step.
        const double samples = std::abs (amount) * rateBase * sampleRate;
        fadeIncrement = samples > 0.0 ? 1.0 / samples : 1.0;
    }

    increment = frequency / sampleRate;
}

void LfoGenerator::stepPhaseBy (int steps) noexcept
{
    double p = phase, beforeLast = p;
    const double step = increment;

    while (steps > 0)
    {
        if (const int taken = takeEqualPhaseSteps (p, step, steps, beforeLast); taken > 0)
        {
            steps -= taken;
            continue;
        }

        // stepPhase
        --steps;
        p += step;

        if (p >= 1.0)
            p -= 1.0;
    }

    phase = p;
}

void LfoGenerator::advanceSettledKeepingValueBy (int steps) noexcept
{
    if (steps <= 0)
        return;

    keptKind = Kept::value;
    keptGain = 1.0;

    const double step = increment;
    const bool glides = shape == meander;
    double p = phase, kept = p;
    std::int64_t glide = glideCount, keptAt = glide;

    while (steps > 0)
    {
        if (p < step)
        {
            // A cycle starts: the draws, and a new glide for the meander.
            glideCount = (int) glide;
            drawAtCycleStart (p);
            glide = glideCount;
        }
        else if (const int taken = takeEqualPhaseSteps (p, step, steps, kept); taken > 0)
        {
            // No cycle starts in the run: p only grows from at least the increment. The glide
            // counts on to its length.
            const std::int64_t length = glideLength;
            const auto glideAfter = [glides, glide, length] (std::int64_t k)
            { return glides && glide < length ? std::min (glide + k, length) : glide; };

            keptAt = glideAfter (taken - 1);
            glide = glideAfter (taken);
            steps -= taken;
            continue;
        }

        // advanceSettledKeepingValue's step after the draws.
        kept = p;
        keptAt = glide;

        if (glides && glide < glideLength)
            ++glide;

        --steps;
        p += step;

        if (p >= 1.0)
            p -= 1.0;
    }

    keptPhase = kept;
    keptGlide = (int) keptAt;
    phase = p;
    glideCount = (int) glide;
}

int LfoGenerator::computeGlideLength() const noexcept
{
    // A rate of 0 or a tiny one gives a length beyond an int; no rate at all gives none.
    const double length = sampleRate / frequency;

    if (! (length >= 1.0))
        return 1;

    if (length >= (double) INT_MAX)
        return INT_MAX;

    return (int) length;
}

void LfoGenerator::retrigger() noexcept
{
    stopped = false;

    if (! retrig)
        return;

    phase = (shape == saw || shape == ramp) ? 0.5 : 0.0;
    fadeGain = fadeAmount > 0.0 ? 0.0 : 1.0;

    const float r = ((float) CRand::next() / (float) CRand::maxValue) * 2.0f - 1.0f;
    currentRandom = r;
    nextRandom = r;
    glideCount = 0;
    glideLength = computeGlideLength();
}

void LfoGenerator::fillBuffer (std::vector<float>& values, int n, double scale)
{
    values.clear();

    for (int i = 0; i < n; ++i)
    {
        const double v = getNextSample();
        values.push_back ((float) (((v + 1.0) * 0.5) * scale));
    }
}
