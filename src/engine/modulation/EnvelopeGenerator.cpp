#include "engine/modulation/EnvelopeGenerator.h"

#include "engine/modulation/GridSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

EnvelopeGenerator::EnvelopeGenerator()
{
    recalculateRates();
}

void EnvelopeGenerator::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    quickReleaseRate = 1.0 / (rate * 0.003);
    releaseScale = 30.0;
    minimumTime = 1.0e-5f;
    releaseRate = quickReleaseActive ? (float) quickReleaseRate
                                     : (float) (1.0 / (sampleRate * releaseScale * (double) releaseTime));
}

void EnvelopeGenerator::setParameters (float newAttackTime,
                                       float newDecayTime,
                                       float newSustainLevel,
                                       float newReleaseTime,
                                       float newScale,
                                       float newShapePower,
                                       bool newLoop,
                                       double newThirtySecondLength) noexcept
{
    attackTime = newAttackTime;
    decayTime = newDecayTime;
    sustainLevel = newSustainLevel;
    releaseTime = newReleaseTime;
    scale = newScale;
    shapePower = newShapePower;
    loop = newLoop;
    thirtySecondLength = newThirtySecondLength;
    timeFactor = 1.0f;
    recalculateRates();
}

void EnvelopeGenerator::setTimeFactor (float factor) noexcept
{
    timeFactor = factor;
    recalculateRates();
}

void EnvelopeGenerator::recalculateRates() noexcept
{
    const double t = thirtySecondLength;
    const auto maximumRate = (float) (1.0 / ((double) minimumTime * t));
    const auto unitRate = (float) (1.0 / ((double) scale * t * (double) timeFactor + (double) scale * t));

    attackRate = std::min (maximumRate, unitRate / attackTime);
    decayRate = std::min (maximumRate, unitRate / decayTime);
    releaseRate = quickReleaseActive ? (float) quickReleaseRate
                                     : (float) (1.0 / (sampleRate * releaseScale * (double) releaseTime));

    leaveStagesThatCannotRun();
}

void EnvelopeGenerator::leaveStagesThatCannotRun() noexcept
{
    switch (state)
    {
        case attack:
            if (attackRate <= 0.0f)
                goToNextState();
            break;

        case decay:
            if (decayRate <= 0.0f || sustainLevel >= level)
                goToNextState();
            break;

        case release:
            if (releaseRate <= 0.0f)
                goToNextState();
            break;

        default:
            break;
    }
}

namespace
{
std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// Takes the first of `steps` steps l := l + r (rising) or l := l - r (falling), in single
// precision, that can be taken at once; returns how many (0: none). l and r are positive and
// normal, and l and every exact result lie inside l's binade with a spare ulp on either side:
// then every result is the grid value next to the exact one, l moves by the same whole number
// of ulps at each step, and l stays a normal number (no flushing). That number is r's value in
// ulps rounded to the nearest whole, unless r lies half way between two whole ones (a tie:
// nothing is taken). A falling l is also kept above `floor` (at or below it a stage ends).
// Everything is worked out on the integers of the binary representation.
int takeEqualSteps (float& l, float r, bool rising, float floor, int steps) noexcept
{
    constexpr std::uint32_t implicitBit = 1u << 23;
    constexpr std::int64_t binadeStart = implicitBit, binadeEnd = 2 * implicitBit;
    const auto lb = bitsOf (l), rb = bitsOf (r);
    const int le = (int) (lb >> 23), re = (int) (rb >> 23); // biased exponents; sign bit 0 below

    if (steps <= 0 || le == 0 || le >= 255 || re == 0 || re >= 255 || re > le)
        return 0; // not positive and normal, or r beyond l's binade width

    // l = L ulps; r lies le - re binades below l.
    const auto big = (std::int64_t) ((lb & (implicitBit - 1)) | implicitBit);
    const auto rMantissa = (std::int64_t) ((rb & (implicitBit - 1)) | implicitBit);
    std::int64_t ulps = 0, ceiling = 1; // per step, and r's value in ulps rounded up

    if (! gridsteps::ulpsPerStep (rMantissa, le - re, 23, ulps, ceiling))
        return 0;

    // Step k (from 0) starts at L +- k ulps; its exact result must keep a spare ulp inside.
    const std::int64_t room = rising ? binadeEnd - 1 - ceiling - big : big - ceiling - 1 - binadeStart;

    if (room < 0)
        return 0;

    std::int64_t count = ulps == 0 ? steps : std::min ((std::int64_t) steps, room / ulps + 1);

    if (! rising)
    {
        // Every result above the floor: L - count ulps > F.
        if (std::isnan (floor))
            return 0;

        const auto fb = bitsOf (floor);
        const int fe = (int) ((fb >> 23) & 0xffu);

        if (! (floor < 0.0f) && fe >= le)
        {
            if (fe > le)
                return 0;

            const auto atFloor = (std::int64_t) ((fb & (implicitBit - 1)) | implicitBit);

            if (big <= atFloor)
                return 0;

            if (ulps > 0)
                count = std::min (count, (big - atFloor - 1) / ulps);
        }
    }

    if (count <= 0)
        return 0;

    const std::int64_t moved = rising ? big + count * ulps : big - count * ulps;
    const auto b = ((std::uint32_t) le << 23) | ((std::uint32_t) moved & (implicitBit - 1));
    std::memcpy (&l, &b, sizeof (l));
    return (int) count;
}
} // namespace

void EnvelopeGenerator::advanceBy (int steps) noexcept
{
    // Within a stage only the level moves: the tests that pick the stage's step are the same
    // for each of its steps, and each step below is advance()'s for that stage.
    while (steps > 0)
    {
        switch (state)
        {
            case attack:
                if (loop && minimumTime > attackTime)
                {
                    advance();
                    --steps;
                    break;
                }

                {
                    // The level in a register: goToNextState does not read it.
                    auto l = level;
                    const auto rate = attackRate;

                    while (steps > 0)
                    {
                        // From below 1 the jumps stop short of it.
                        if (const int taken = l < 1.0f ? takeEqualSteps (l, rate, true, 0.0f, steps) : 0; taken > 0)
                        {
                            steps -= taken;
                            continue;
                        }

                        --steps;
                        l += rate;

                        if (l >= 1.0f)
                        {
                            l = 1.0f;
                            goToNextState();
                            break;
                        }
                    }

                    level = l;
                    break;
                }

            case decay:
                if (loop && minimumTime > decayTime && attackTime > minimumTime)
                {
                    advance();
                    --steps;
                    break;
                }

                {
                    auto l = level;
                    const auto rate = decayRate, floor = sustainLevel;

                    while (steps > 0)
                    {
                        if (const int taken = takeEqualSteps (l, rate, false, floor, steps); taken > 0)
                        {
                            steps -= taken;
                            continue;
                        }

                        --steps;
                        l -= rate;

                        if (floor >= l)
                        {
                            l = floor;
                            break;
                        }
                    }

                    level = l;

                    if (sustainLevel >= l)
                        goToNextState();
                    break;
                }

            case release:
            {
                auto l = level;
                const auto rate = releaseRate;

                while (steps > 0)
                {
                    // Jumps stay above 0.
                    if (const int taken = takeEqualSteps (l, rate, false, 0.0f, steps); taken > 0)
                    {
                        steps -= taken;
                        continue;
                    }

                    --steps;
                    l -= rate;

                    if (l <= 0.0f)
                        break;
                }

                level = l;

                if (l <= 0.0f)
                    goToNextState(); // sets the level to 0
                break;
            }

            case sustain:
                advance(); // the level it sets is the one every further step sets
                return;

            default:
                return; // idle: nothing moves
        }
    }
}

void EnvelopeGenerator::goToNextState() noexcept
{
    switch (state)
    {
        case attack:
            state = decayRate > 0.0f ? decay : sustain;
            break;

        case decay:
            state = loop ? attack : sustain;
            break;

        case release:
            state = idle;
            level = 0.0f;
            break;

        default:
            break;
    }
}

void EnvelopeGenerator::computeShapedLevel() noexcept
{
    shapedFromLevel = level;
    shapedWithPower = shapePower;
    shaped = std::pow (level, shapePower);
}

void EnvelopeGenerator::start() noexcept
{
    quickReleaseActive = false;

    if (attackRate > 0.0f)
    {
        state = attack;
    }
    else if (decayRate > 0.0f)
    {
        level = 1.0f;
        state = decay;
    }
    else
    {
        level = sustainLevel;
        state = sustain;
    }
}

void EnvelopeGenerator::noteOff() noexcept
{
    if (state == idle)
        return;

    if (releaseTime > 0.0f)
    {
        state = release;
        releaseRate = (float) ((double) level / ((double) releaseTime * sampleRate));
    }
    else
    {
        level = 0.0f;
        state = idle;
    }
}

void EnvelopeGenerator::quickRelease() noexcept
{
    quickReleaseActive = true;

    if (state == idle)
        return;

    if (releaseTime > 0.0f)
    {
        releaseRate = (float) quickReleaseRate;
        state = release;
    }
    else
    {
        level = 0.0f;
        state = idle;
    }
}

void EnvelopeGenerator::reset() noexcept
{
    state = idle;
    level = 0.0f;
}
