#pragma once

#include "engine/support/FastMath.h"
#include "processor/RandomSources.h"

#include <cmath>

#include <vector>

// The instrument's low-frequency oscillator: one value per call from a phase that advances by
// a fixed step per sample, in one of seven shapes, with an optional fade after a restart and an
// output level. It knows nothing of tempo or parameters: owners write its fields and keep
// `increment` equal to frequency / sampleRate whenever either changes.
//
// Not synchronised: one thread (the audio thread) steps an instance and writes its fields.
class LfoGenerator
{
public:
    enum Shape
    {
        sine = 1,
        triangle = 2,
        saw = 3,
        ramp = 4,
        square = 5,
        sampleAndHold = 6, // sample and hold: a new value at the start of every cycle
        meander = 7 // smoothed random: glides to a new value over every cycle
    };

    LfoGenerator();

    // Sets the fade amount: above 0 a fade-in, below 0 a fade-out, 0 no fade. Its magnitude
    // times the rate base in force now gives the fade time in seconds. Also recomputes the
    // increment from frequency and sample rate.
    void setFade (double amount) noexcept;

    // Clears `stopped`; when `retrig`, restarts the cycle, the fade and the random values.
    void retrigger() noexcept;

    // The value at the current phase times the level, then one step on.
    float getNextSample() noexcept;

    // One step on without the value: the same state afterwards as getNextSample leaves (phase,
    // fade, random draws), for an LFO whose value nobody reads.
    void advance() noexcept;

    // Whether a step moves nothing but the phase, now and at every later step until a field is
    // written from outside: not stopped, no random draws, no fade running.
    bool onlyPhaseMoves() const noexcept;

    // The step advance() takes while onlyPhaseMoves() holds.
    void stepPhase() noexcept;

    // Empties `values` (keeping its storage) and appends n values, each (v + 1) * 0.5 * scale
    // of the next sample v. Appending past the vector's capacity allocates: owners that call it
    // on the audio thread reserve the largest block first.
    void fillBuffer (std::vector<float>& values, int n, double scale);

    // Samples per meander glide: sampleRate / frequency, limited to 1 .. INT_MAX.
    int computeGlideLength() const noexcept;

    double sampleRate = 44100.0;
    double frequency = 2.0;
    int shape = sine; // any number outside 1..7 yields 0
    bool retrig = true; // restart on retrigger(); fades apply only while set
    double phase = 0.0; // 0 up to, not including, 1
    double increment = 2.0 / 44100.0;
    float pulseWidth = 0.5f; // phase below which the square is high
    static constexpr double tempoDivisor = 16.0;
    double fadeIncrement = 1.0; // change of the fade gain per sample
    double fadeGain = 1.0;
    double rateBase = 0.0625; // seconds per unit of fade amount
    float currentRandom = 0.0f; // held (random) or glided from (meander)
    float nextRandom = 0.0f; // glided to (meander)
    int glideLength = 1;
    int glideCount = 0;
    double fadeAmount = 1.0;
    float level = 1.0f;
    bool stopped = false; // a fade-out has run out: yields 0 until retrigger()

private:
    // The steps of one sample, in getNextSample's order: new random values at a cycle start,
    // the meander's glide count, the fade (returns `value` faded, 0 once a fade-out has run
    // out), then stepPhase.
    void drawAtCycleStart (double p) noexcept;
    void stepGlide() noexcept;
    double stepFade (double value) noexcept;
};

inline void LfoGenerator::drawAtCycleStart (double p) noexcept
{
    if (! (p < increment))
        return;

    if (shape == sampleAndHold)
    {
        currentRandom = RandomSources::drawLfo (-1.0f, 1.0f);
    }
    else if (shape == meander)
    {
        currentRandom = nextRandom;
        nextRandom = RandomSources::drawLfo (-1.0f, 1.0f);
        glideCount = 0;
        glideLength = computeGlideLength();
    }
}

inline void LfoGenerator::stepGlide() noexcept
{
    // When the rate drops mid-glide the cycle outlasts the glide: hold the target.
    if (shape == meander && glideCount < glideLength)
        ++glideCount;
}

inline double LfoGenerator::stepFade (double value) noexcept
{
    if (! retrig)
        return value;

    if (fadeAmount > 0.0)
    {
        if (fadeGain < 1.0)
        {
            fadeGain += fadeIncrement;
            return value * fadeGain;
        }
    }
    else if (fadeAmount < 0.0)
    {
        if (fadeGain > 0.0)
        {
            fadeGain -= fadeIncrement;
            return value * fadeGain;
        }

        stopped = true;
        return 0.0;
    }

    return value;
}

inline void LfoGenerator::advance() noexcept
{
    // getNextSample's steps that leave a trace; the shape's value itself is not computed.
    if (stopped)
        return;

    drawAtCycleStart (phase);
    stepGlide();
    stepFade (0.0);
    stepPhase();
}

inline float LfoGenerator::getNextSample() noexcept
{
    if (stopped)
        return 0.0f;

    const double p = phase;
    drawAtCycleStart (p);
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

        case sampleAndHold:
            v = currentRandom;
            break;

        case meander:
        {
            const float t = (float) glideCount / (float) glideLength;
            v = (float) ((1.0f - t) * currentRandom + t * nextRandom);
            break;
        }

        default:
            break;
    }

    stepGlide();
    v = stepFade (v);
    stepPhase();

    return (float) ((double) level * v);
}

inline bool LfoGenerator::onlyPhaseMoves() const noexcept
{
    const bool fadeSettled = ! retrig || fadeAmount == 0.0 || (fadeAmount > 0.0 && ! (fadeGain < 1.0));
    return ! stopped && shape != sampleAndHold && shape != meander && fadeSettled;
}

inline void LfoGenerator::stepPhase() noexcept
{
    phase += increment;

    if (phase >= 1.0)
        phase -= 1.0;
}
