#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// One voice envelope: attack, decay, sustain, release. Attack and decay are timed in 32nd
// notes of the current tempo, the release in seconds; the output is the level raised to a
// shape power; with `loop` set, attack and decay repeat for as long as the note is held.
//
// Not synchronised: every field and operation belongs to the audio thread (owners hand
// parameter changes over to it before they touch an envelope).
class EnvelopeGenerator
{
public:
    enum State
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    EnvelopeGenerator();

    void setSampleRate (double rate) noexcept;

    // Stores all settings, time factor := 1, then recalculateRates().
    void setParameters (float attackTime,
                        float decayTime,
                        float sustainLevel,
                        float releaseTime,
                        float scale,
                        float shapePower,
                        bool loop,
                        double thirtySecondLength) noexcept;

    void setTimeFactor (float factor) noexcept;

    // Rates from the current settings; a stage that can no longer run is left.
    void recalculateRates() noexcept;

    // recalculateRates' stage tests alone: what it does while no setting, no note event and
    // no time factor changed since it last ran (the rates it would set are the ones in force).
    void leaveStagesThatCannotRun() noexcept;
    void goToNextState() noexcept;

    // The next output: level ^ shape power (0 when idle).
    float getNextSample() noexcept;

    // The step getNextSample takes, without the output: for an envelope nobody listens to,
    // which must still move through its stages as it would with a listener.
    void advance() noexcept;

    // `steps` calls of advance(), one stage at a time.
    void advanceBy (int steps) noexcept;

    // Whether a step changes nothing (idle, or held at the sustain level it already has), now
    // and at every later step until a note event or a setting moves it.
    bool stepChangesNothing() const noexcept { return state == idle || (state == sustain && sameBits (level, sustainLevel)); }

    // What every getNextSample returns while stepChangesNothing() holds.
    float stillOutput() noexcept { return state == idle ? 0.0f : shapedLevel(); }

    void start() noexcept;
    void noteOff() noexcept;
    void quickRelease() noexcept;
    void reset() noexcept;

    int state = idle;
    double releaseScale = 10.0; // seconds of release per unit of release time
    double sampleRate = 44100.0;
    float level = 0.0f; // unshaped, 0 to 1
    float attackRate = 0.0f; // level change per sample
    float decayRate = 0.0f;
    float releaseRate = 0.0f;
    float attackTime = 0.1f; // units of scale x 32nd note x (1 + time factor)
    float decayTime = 0.1f;
    float sustainLevel = 0.6f;
    float releaseTime = 0.1f; // units of the release scale
    float scale = 1.0f; // BEATS
    float timeFactor = 1.0f;
    double thirtySecondLength = 22050.0; // samples per 32nd note
    bool loop = false;
    float shapePower = 0.5f;
    double quickReleaseRate = 0.01;
    bool quickReleaseActive = false;
    float minimumTime = 0.1f; // shortest attack or decay, in 32nd notes

private:
    float shapedLevel() noexcept;
    void computeShapedLevel() noexcept; // level ^ shape power, and the inputs it came from
    static bool sameBits (float a, float b) noexcept;

    // The last level ^ shape power and its inputs (NaN: nothing computed yet).
    float shapedFromLevel = std::numeric_limits<float>::quiet_NaN();
    float shapedWithPower = std::numeric_limits<float>::quiet_NaN();
    float shaped = 0.0f;
};

inline float EnvelopeGenerator::getNextSample() noexcept
{
    if (state == idle)
        return 0.0f;

    advance();
    return shapedLevel();
}

inline void EnvelopeGenerator::advance() noexcept
{
    switch (state)
    {
        case attack:
            if (loop && minimumTime > attackTime)
            {
                level = 1.0f;
                goToNextState();
            }
            else
            {
                level += attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    goToNextState();
                }
            }
            break;

        case decay:
            if (loop && minimumTime > decayTime && attackTime > minimumTime)
            {
                level = sustainLevel;
                goToNextState();
            }
            else
            {
                level -= decayRate;

                if (sustainLevel >= level)
                {
                    level = sustainLevel;
                    goToNextState();
                }
            }
            break;

        case sustain:
            level = sustainLevel;
            break;

        case release:
            level -= releaseRate;

            if (level <= 0.0f)
                goToNextState();
            break;

        default:
            break; // idle: nothing moves
    }
}

inline float EnvelopeGenerator::shapedLevel() noexcept
{
    // The power is recomputed only when the level or the shape moved (sustain, idle stretches):
    // the inputs are compared by their bits, so the result is the one pow gives for them.
    if (! sameBits (level, shapedFromLevel) || ! sameBits (shapePower, shapedWithPower))
        computeShapedLevel();

    return shaped;
}

inline bool EnvelopeGenerator::sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}
