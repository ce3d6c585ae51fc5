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

    // `steps` calls of stepPhase(): the same phase afterwards, most steps taken a run at once.
    void stepPhaseBy (int steps) noexcept;

    // getNextSample while onlyPhaseMoves() holds: the same value and state afterwards, without
    // the tests for random draws, glide and fade, which change nothing then.
    float getNextPlainSample() noexcept;

    // For an LFO read only now and then: advance() that also keeps what the value of the step
    // depends on, so that lastValue() gives what getNextSample would have returned for it
    // (while nothing but the steps writes the fields).
    void advanceKeepingValue() noexcept;
    float lastValue() const noexcept;

    // advanceKeepingValue while the LFO runs and fadeSettled() holds (nothing writes the fields
    // meanwhile): the fade then passes every value on unchanged.
    void advanceSettledKeepingValue() noexcept;

    // `steps` calls of advanceSettledKeepingValue (the same conditions hold), the steps between
    // cycle starts taken as stepPhaseBy takes them.
    void advanceSettledKeepingValueBy (int steps) noexcept;

    // Whether the fade passes every value on unchanged, now and at every later step until a
    // field is written from outside.
    bool fadeSettled() const noexcept { return ! retrig || fadeAmount == 0.0 || (fadeAmount > 0.0 && ! (fadeGain < 1.0)); }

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

    // The shape's value at phase p with the meander at glide step `glide`, before fade and level.
    double shapeValue (double p, int glide) const noexcept;

    // What advanceKeepingValue() kept of its step: how the value came out (stopped before the
    // step: 0; faded out in it: level x 0; else level x value x gain) and its inputs.
    enum class Kept
    {
        stopped,
        fadedOut,
        value
    };
    Kept keptKind = Kept::stopped;
    double keptPhase = 0.0;
    int keptGlide = 0;
    double keptGain = 1.0;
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

inline double LfoGenerator::shapeValue (double p, int glide) const noexcept
{
    switch (shape)
    {
        case sine:
            return zq::fastmath::sinOfCycle (p);

        case triangle:
            // -1 at the cycle start, +1 half way, rising first.
            return 1.0 - 4.0 * std::abs (p - 0.5);

        case saw:
            return 2.0 * (p - std::floor (p + 0.5));

        case ramp:
            return -2.0 * (p - std::floor (p + 0.5));

        case square:
            return p < (double) pulseWidth ? 1.0 : -1.0;

        case sampleAndHold:
            return currentRandom;

        case meander:
        {
            const float t = (float) glide / (float) glideLength;
            return (float) ((1.0f - t) * currentRandom + t * nextRandom);
        }

        default:
            return 0.0;
    }
}

inline float LfoGenerator::getNextSample() noexcept
{
    if (stopped)
        return 0.0f;

    const double p = phase;
    drawAtCycleStart (p);
    double v = shapeValue (p, glideCount);

    stepGlide();
    v = stepFade (v);
    stepPhase();

    return (float) ((double) level * v);
}

inline float LfoGenerator::getNextPlainSample() noexcept
{
    const double v = shapeValue (phase, glideCount);
    stepPhase();
    return (float) ((double) level * v);
}

inline void LfoGenerator::advanceKeepingValue() noexcept
{
    if (stopped)
    {
        keptKind = Kept::stopped;
        return;
    }

    keptPhase = phase;
    drawAtCycleStart (keptPhase);
    keptGlide = glideCount;
    stepGlide();

    // stepFade gives the value back, or the value times the new gain, or 0 once faded out:
    // given 1 it returns the factor (the value times 1 is the value itself, bit for bit).
    keptGain = stepFade (1.0);
    keptKind = stopped ? Kept::fadedOut : Kept::value;
    stepPhase();
}

inline void LfoGenerator::advanceSettledKeepingValue() noexcept
{
    keptKind = Kept::value;
    keptGain = 1.0;
    keptPhase = phase;
    drawAtCycleStart (keptPhase);
    keptGlide = glideCount;
    stepGlide();
    stepPhase();
}

inline float LfoGenerator::lastValue() const noexcept
{
    switch (keptKind)
    {
        case Kept::stopped:
            return 0.0f;
        case Kept::fadedOut:
            return (float) ((double) level * 0.0);
        case Kept::value:
        default:
            break;
    }

    const double v = shapeValue (keptPhase, keptGlide);
    return (float) ((double) level * (v * keptGain));
}

inline bool LfoGenerator::onlyPhaseMoves() const noexcept
{
    return ! stopped && shape != sampleAndHold && shape != meander && fadeSettled();
}

inline void LfoGenerator::stepPhase() noexcept
{
    phase += increment;

    if (phase >= 1.0)
        phase -= 1.0;
}
