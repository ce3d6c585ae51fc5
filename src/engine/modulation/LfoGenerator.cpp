#include "engine/modulation/LfoGenerator.h"

#include "engine/support/FastMath.h"
#include "processor/RandomSources.h"

#include <climits>
#include <cmath>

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

float LfoGenerator::getNextSample() noexcept
{
    if (stopped)
        return 0.0f;

    const double p = phase;
    double v = 0.0;

    switch (shape)
    {
        case sine:
            v = zq::fastmath::sinOfCycle (p);
            break;

        case triangle:
            // -1 at the cycle start, +1 half way, rising first.
            v = 1.0 - 4.0 * std::abs (p - 0.5);
            break;

        case saw:
            v = 2.0 * (p - std::floor (p + 0.5));
            break;

        case ramp:
            v = -2.0 * (p - std::floor (p + 0.5));
            break;

        case square:
            v = p < (double) pulseWidth ? 1.0 : -1.0;
            break;

        case random:
            if (p < increment)
                currentRandom = RandomSources::drawLfo (-1.0f, 1.0f);

            v = currentRandom;
            break;

        case meander:
        {
            if (p < increment)
            {
                currentRandom = nextRandom;
                nextRandom = RandomSources::drawLfo (-1.0f, 1.0f);
                glideCount = 0;
                glideLength = computeGlideLength();
            }

            const float t = (float) glideCount / (float) glideLength;

            // When the rate drops mid-glide the cycle outlasts the glide: hold the target.
            if (glideCount < glideLength)
                ++glideCount;

            v = (float) ((1.0f - t) * currentRandom + t * nextRandom);
            break;
        }

        default:
            break;
    }

    if (retrig)
    {
        if (fadeAmount > 0.0)
        {
            if (fadeGain < 1.0)
            {
                fadeGain += fadeIncrement;
                v *= fadeGain;
            }
        }
        else if (fadeAmount < 0.0)
        {
            if (fadeGain > 0.0)
            {
                fadeGain -= fadeIncrement;
                v *= fadeGain;
            }
            else
            {
                stopped = true;
                v = 0.0;
            }
        }
    }

    phase += increment;

    if (phase >= 1.0)
        phase -= 1.0;

    return (float) ((double) level * v);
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
