/*
 * Renders one unison member by summing up to four classic waveforms, optionally shaped by a sine
 * modulator. setMode() loads a modeSlots row into heardSlots together with the matching frequency
 * setters. updateFrequencies() feeds the member frequency from the play state through those
 * setters, adding FM or copying the sync phase. renderSample() steps the modulator and the heard
 * waveforms and weights them for the ring and sync modes. updateFrequencies() reads the modulator
 * value left by the previous renderSample(), and the gains, FM level and FM frequency come from
 * the shared destination values.
 */
#include "engine/oscillators/classic/TriOscUnit.h"

#include "processor/RandomSources.h"

#include <algorithm>

namespace
{
// Slot k is looked up through destinationIndices[k], in this order.
enum DestinationSlot
{
    triangleGain,
    sawGain,
    squareGain,
    subGain,
    fmLevel,
    fmFrequency
};

// Heard waveforms per module mode 1..12, as table entries (0 silent, 1 triangle, 2 saw,
// 3 square, 4 sub) for slots 1 to 4.
constexpr int modeSlots[12][4] = {
    { 1, 2, 3, 4 }, // 4 OSC
    { 1, 0, 0, 0 }, // TRIANGLE
    { 0, 2, 0, 0 }, // SAW
    { 0, 0, 3, 0 }, // SQUARE
    { 0, 0, 0, 4 }, // SUB
    { 1, 2, 0, 0 }, // TRI/SAW
    { 1, 0, 3, 0 }, // TRI/SQUARE
    { 1, 0, 0, 4 }, // TRI/SUB
    { 0, 2, 3, 0 }, // SAW/SQUARE
    { 0, 2, 0, 4 }, // SAW/SUB
    { 0, 0, 3, 4 }, // SQUARE/SUB
    { 1, 2, 3, 0 }, // TRI/SAW/SQUARE
};

// A draw in [0, 1) from the oscillator module's random source.
float randomPhase() noexcept
{
    return RandomSources::draw (RandomSources::Kind::oscillatorModule, 0.0f, 1.0f);
}
} // namespace

TriOscUnit::TriOscUnit (const SamplePlayState& state,
                        std::shared_ptr<std::vector<double>> destinations,
                        OscillatorIds ids,
                        DestinationIndices indices,
                        int member)
    : playState (&state)
    , destinationValues (std::move (destinations))
    , oscillatorIds (std::move (ids))
    , destinationIndices (indices)
    , memberIndex (member)
{
    triangle.level = 0.5f;
    saw.level = 0.5f;
    square.level = 0.5f;
    square.pulseWidth = 1.0;
    sub.level = 0.5f;
    modulator.level = 1.0f;

    // The order must match table entries 0 to 4, and the table must be filled before setMode()
    // reads it.
    setterTable = { &TriOscUnit::noFrequency, &TriOscUnit::triangleFrequency, &TriOscUnit::sawFrequency, &TriOscUnit::squareFrequency, &TriOscUnit::subFrequency };

    setMode (1);
    resetPhases();
}

void TriOscUnit::setMode (int mode) noexcept
{
    moduleMode = mode;
    // Modes outside 1..12 use row 0, which plays all four waveforms.
    const auto& row = modeSlots[(mode >= 1 && mode <= 12) ? mode - 1 : 0];

    for (size_t i = 0; i < 4; ++i)
    {
        heardSlots[i] = row[i];
        // Each column holds 0 or one fixed waveform, so frequencySlots[1] sets either the saw or
        // nothing, and frequencySlots[2] sets either the square or nothing.
        frequencySlots[i] = setterTable[(size_t) row[i]];
    }
}

void TriOscUnit::setFmMode (int mode) noexcept
{
    fmMode = mode;

    switch (mode)
    {
        case 2:
            // In pure mode, modes 2 and 3 use lower ratios.
            fmRatio = pure ? 1.0 : 16.0;
            break;
        case 3:
            fmRatio = pure ? 2.0 : 8.0;
            break;
        case 6:
            fmRatio = 16.0;
            break;
        case 8:
            fmRatio = 16.0;
            break;
        case 9:
            fmRatio = 4.0;
            break;
        case 12:
            fmRatio = 4.0;
            break;
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            fmRatio = 8.0;
            break;
        default:
            break; // the other modes do not read the ratio
    }
}

void TriOscUnit::updateModulatorFrequency (double f) noexcept
{
    // F is the FM frequency destination, scaled per mode. For example, mode 2 without pure gives F
    // = 0.5 and f = 220 → 0.5 * 16 * 220 = 1760 Hz, and mode 4 with H = 22050 and F = 0.1 gives
    // 551.25 Hz.
    const double F = destination (fmFrequency);
    const double H = highestFrequency;
    double target;

    switch (fmMode)
    {
        case 2:
        case 3:
        case 6:
        case 8:
        case 9:
        case 12:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            target = F * fmRatio * f;
            break;
        case 4:
            target = H * 0.25 * F;
            break;
        case 5:
        case 7:
            target = H * 0.05 * F;
            break;
        case 10:
            target = H * F;
            break;
        case 11:
        case 13:
            target = H * 0.01 * F;
            break;
        default:
            return; // OFF: the modulator keeps its frequency
    }

    // The result is capped at highestFrequency.
    modulator.setFrequency (std::min (H, target));
}

void TriOscUnit::updateFrequencies() noexcept
{
    const double f = memberFrequency();
    const double depth = pure ? 1.0 : destination (fmLevel);
    const double offset = pure ? 0.0 : 1.0;
    const double m = modulatorValue;

    // Modes 2 to 7 bend the heard frequency by the previous modulator sample. For example, f =
    // 100, FM level 0.5 and m = 0.2 give 100 * (0.5 * 0.2 + 1) = 110 Hz; pure mode gives f * m.
    if (fmMode >= 2 && fmMode <= 7)
    {
        const double base = f * (depth * m + offset);
        baseFrequency = base;
        updateModulatorFrequency (f);

        // Modes 6 and 7 leave frequency slots 1 and 2 (saw and square) at the unmodulated
        // frequency.
        const bool trackTriAndSubOnly = fmMode >= 6;
        (this->*frequencySlots[0]) (base);
        (this->*frequencySlots[1]) (trackTriAndSubOnly ? f : base);
        (this->*frequencySlots[2]) (trackTriAndSubOnly ? f : base);
        (this->*frequencySlots[3]) (base / 2.0);
        return;
    }

    // All other modes, sync included, keep the unmodulated member frequency, and the sub's slot
    // still receives half of it.
    baseFrequency = f;
    updateModulatorFrequency (f);

    if (fmMode >= 14 && fmMode <= 18)
    {
        // Hard sync: the modulator's phase (radians) is copied as it is, also into the
        // oscillators whose phase runs in cycles.
        const double p = modulator.phase;

        if (fmMode == 14 || fmMode == 15)
            triangle.phase = p;
        if (fmMode == 14 || fmMode == 16)
            saw.phase = p;
        if (fmMode == 14 || fmMode == 17)
            square.phase = p;
        if (fmMode == 14 || fmMode == 18)
            sub.phase = p;

        // After the phase copy, the sync modes still set all four frequencies.
        for (auto slot : frequencySlots)
            (this->*slot) (f);

        return;
    }

    (this->*frequencySlots[0]) (f);
    (this->*frequencySlots[1]) (f);
    (this->*frequencySlots[2]) (f);
    (this->*frequencySlots[3]) (f / 2.0);
}

inline float TriOscUnit::heardSample (int source) noexcept
{
    // Source 0 returns silence without stepping any oscillator, so an unheard waveform's phase
    // stands still.
    switch (source)
    {
        case 1:
            return (float) (destination (triangleGain) * triangle.getNextSample());
        case 2:
            return (float) (destination (sawGain) * saw.getNextSample());
        case 3:
            return (float) (destination (squareGain) * square.getNextSample());
        case 4:
            return (float) (destination (subGain) * sub.getNextSample());
        default:
            return 0.0f;
    }
}

double TriOscUnit::renderSample() noexcept
{
    // The square's pulse width is half the play state's pulse end, and it is written only when it
    // differs.
    const double width = 0.5 * playState->pulseEnd;

    if (square.pulseWidth != width)
        square.pulseWidth = width;

    // Modes outside 2..18 neither step the modulator nor weight the slots.
    if (fmMode < 2 || fmMode > 18)
    {
        double sum = 0.0;
        sum += (double) heardSample (heardSlots[0]);
        sum += (double) heardSample (heardSlots[1]);
        sum += (double) heardSample (heardSlots[2]);
        sum += (double) heardSample (heardSlots[3]);
        return sum;
    }

    modulatorValue = modulator.getNextSample();
    const double m = modulatorValue;
    // Ring gain example: without pure, FM level 0.5 and m = -1 give g = 0.5; pure mode uses m
    // alone.
    const double g = pure ? m : 1.0 + destination (fmLevel) * m;

    const double s1 = (double) heardSample (heardSlots[0]);
    const double s2 = (double) heardSample (heardSlots[1]);
    const double s3 = (double) heardSample (heardSlots[2]);
    const double s4 = (double) heardSample (heardSlots[3]);

    // Weights of slots 1 to 4. The square (slot 3) is scaled by the ring factor only in the
    // modes that ring all four, and never by the sync scale.
    double w1 = 1.0, w2 = 1.0, w3 = 1.0, w4 = 1.0;

    switch (fmMode)
    {
        case 8:
        case 9:
        case 10:
        case 11:
            w1 = w2 = w3 = w4 = g;
            break;
        case 12:
        case 13:
            w1 = w4 = g;
            break;
        case 14:
            w1 = w2 = w4 = syncScale;
            break;
        case 15:
            w1 = syncScale;
            break;
        case 16:
            w2 = syncScale;
            break;
        case 18:
            w4 = syncScale;
            break;
        default:
            break; // 2 to 7 and 17: plain sum
    }

    double sum = 0.0;
    sum += w1 * s1;
    sum += w2 * s2;
    sum += w3 * s3;
    sum += w4 * s4;
    return sum;
}

void TriOscUnit::resetPhases() noexcept
{
    // The module mode is taken from the play state at every note start.
    setMode (playState->oscModuleMode);

    if (fixedStartPhases)
    {
        for (KTV::Helpers::Skeleton* osc : { (KTV::Helpers::Skeleton*) &triangle, (KTV::Helpers::Skeleton*) &saw, (KTV::Helpers::Skeleton*) &square, (KTV::Helpers::Skeleton*) &sub })
        {
            osc->phase = osc->startPhase;
            osc->output = 0.0;
        }
    }
    else
    {
        // In this order; the sub's random start is in radians, so it lies in [0, 1) rad.
        triangle.phase = randomPhase();
        saw.phase = randomPhase();
        square.phase = randomPhase();
        sub.phase = randomPhase();
    }

    // The modulator restarts at its fixed start phase in both branches.
    modulator.phase = modulator.startPhase;
    modulator.output = 0.0;
}

// The setter for silent slots, so that every frequency slot has a callable entry.
void TriOscUnit::noFrequency (double) {}
void TriOscUnit::triangleFrequency (double f) { triangle.setFrequency (f); }
void TriOscUnit::sawFrequency (double f) { saw.setFrequency (f); }
void TriOscUnit::squareFrequency (double f) { square.setFrequency (f); }
void TriOscUnit::subFrequency (double f) { sub.setFrequency (f); }
