#pragma once

#include "engine/oscillators/classic/WaveformTemplates.h"
#include "engine/voice/SamplePlayState.h"
#include "processor/OscillatorIds.h"

#include <array>
#include <memory>
#include <vector>

// One unison member of the classic-waveform module: a triangle, a saw, a square and a sine
// sub that can be heard, plus a sine modulator for frequency modulation, ring modulation and
// hard sync. The module mode (1..12) picks which of the four are heard; the FM mode (1..18)
// picks what the modulator does. Everything here runs on the render thread; the owning
// module hands over changes made on other threads.
class TriOscUnit
{
public:
    // Positions in the destination values of the triangle, saw, square and sub gains, the FM
    // level and the FM frequency.
    using DestinationIndices = std::array<int, 6>;

    // The play state is the voice's, of this oscillator; it must outlive the unit and stay at
    // its address. In the lo-fi mode its pulse end is the pulse width (0..1), its ratios are
    // the members' frequencies in Hz, and it carries the module mode set at note start.
    TriOscUnit (const SamplePlayState& playState,
                std::shared_ptr<std::vector<double>> destinationValues,
                OscillatorIds oscillatorIds,
                DestinationIndices destinationIndices,
                int memberIndex);

    // Module mode: which waveforms are heard; any value outside 1..12 acts as 1 (all four).
    void setMode (int mode) noexcept;
    // Stores the FM mode and sets the ratio of the tracking modes.
    void setFmMode (int mode) noexcept;
    // Hands the member frequency to the oscillators, with FM and sync applied.
    void updateFrequencies() noexcept;
    double renderSample() noexcept;
    // Note start: module mode from the play state, then fixed or random start phases.
    void resetPhases() noexcept;

    const double syncScale = 0.25;
    double modulatorValue = 0.0;
    double highestFrequency = 22050.0;
    int fmMode = 1;
    bool pure = false;
    bool fixedStartPhases = false;
    double sampleRate = 44100.0;
    double baseFrequency = 1.0;
    int moduleMode = 1;
    double fmRatio = 1.0;

    KTV::Oscillators::Templates::Triangle triangle;
    KTV::Oscillators::Templates::Saw saw;
    KTV::Oscillators::Templates::SquarePulse square;
    KTV::Oscillators::Templates::Sine sub;
    KTV::Oscillators::Templates::Sine modulator;

private:
    using Setter = void (TriOscUnit::*) (double);

    // The next sample of a heard slot's waveform (0 silent, 1 triangle, 2 saw, 3 square, 4 sub).
    float heardSample (int source) noexcept;

    void noFrequency (double);
    void triangleFrequency (double f);
    void sawFrequency (double f);
    void squareFrequency (double f);
    void subFrequency (double f);

    void updateModulatorFrequency (double memberFrequency) noexcept;
    double destination (int slot) const noexcept { return (*destinationValues)[(size_t) destinationIndices[(size_t) slot]]; }
    double memberFrequency() const noexcept { return playState->ratios[(size_t) memberIndex]; }

    // Entry 0 is the silent source / the setter that does nothing, then triangle, saw, square,
    // sub. The heard slots and the frequency slots mirror each other.
    std::array<int, 4> heardSlots {};
    std::array<Setter, 4> frequencySlots {};
    std::array<Setter, 5> setterTable {};

    const SamplePlayState* playState;
    std::shared_ptr<std::vector<double>> destinationValues;
    OscillatorIds oscillatorIds; // held for the oscillator's names; the unit reads none
    DestinationIndices destinationIndices;
    int memberIndex;
};
