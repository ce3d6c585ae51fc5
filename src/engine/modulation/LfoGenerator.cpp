#include "engine/modulation/LfoGenerator.h"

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

void LfoGenerator::fillBuffer (std::vector<float>& values, int n, double scale)
{
    values.clear();

    for (int i = 0; i < n; ++i)
    {
        const double v = getNextSample();
        values.push_back ((float) (((v + 1.0) * 0.5) * scale));
    }
}
