#pragma once

#include <cstdint>
#include <random>

// The program's random sources: five Mersenne Twister generators with the standard seed,
// never reseeded. Each kind of user draws from its own generator. A generator is not safe for
// overlapping draws, and its users draw on the audio thread and on the message thread (and
// several plug-in instances render on several host threads), so every thread owns its own
// copy of each generator: draws never overlap, need no lock, and every thread repeats the
// same sequence from the start of the process.
namespace RandomSources
{
enum class Kind
{
    lfo, // LFO sample-and-hold and meander values
    sampleOscillator, // unison start offsets, random file choice
    oscillatorModule, // random start phases of the classic-waveform module
    voiceNoise, // the voice's noise stage
    modulation // the modulation matrix's noise source
};

std::mt19937& generator (Kind kind) noexcept;

// One 32-bit output x mapped to a + (b - a) * (float (x) * 2^-32), in single precision.
float draw (Kind kind, float a, float b) noexcept;

inline float drawLfo (float a, float b) noexcept { return draw (Kind::lfo, a, b); }
} // namespace RandomSources

// The C library's rand() as the instrument was made with it: values 0..32767. glibc's rand()
// goes up to 2^31 - 1 and takes a lock, so this is the classic 15-bit linear congruential
// generator, seed 1, with its state per thread (lock-free).
namespace CRand
{
constexpr int maxValue = 32767;
int next() noexcept;
void seed (std::uint32_t s) noexcept;
} // namespace CRand
