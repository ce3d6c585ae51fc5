#include "engine/modulation/EnvelopeGenerator.h"

#include <algorithm>
#include <cmath>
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
