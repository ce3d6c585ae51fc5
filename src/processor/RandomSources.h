#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The program's random sources: five Mersenne Twister generators with the standard seed,
// never reseeded. Each kind of user draws from its own generator. A generator is not safe for
// overlapping draws, and its users draw on the audio thread and on the message thread (and
// several plug-in instances render on several host threads), so every thread has its own copy
// of each generator: draws never overlap, need no lock, and every thread repeats the same
// sequence from the start of the process.
//
// Threads: a thread's generators are a plain state taken from a pool that is part of the
// module's static data, found through a thread-specific key; a thread's first draw copies the
// seeded state into a free pool entry (no heap, no thread-local block, no seeding work), and
// the entry goes back to the pool when the thread ends. Only when more threads draw at once
// than the pool holds does a thread get its state from the heap.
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

// MT19937 with 32-bit words: the same numbers as std::mt19937 from half its size.
class Mt19937
{
public:
    using result_type = std::uint32_t;
    static constexpr std::uint32_t defaultSeed = 5489u;

    Mt19937() noexcept
        : Mt19937 (defaultSeed) {}
    explicit Mt19937 (std::uint32_t seed) noexcept;

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return 0xffffffffu; }
    inline result_type operator()() noexcept;

    // Moves on by one output without computing it: the same state afterwards as operator().
    inline void discard() noexcept;

    // `count` calls of discard(), a twist at a time.
    inline void discard (int count) noexcept;

private:
    static constexpr int n = 624;
    void twist() noexcept; // out of line: once per n outputs

    std::array<std::uint32_t, n> state {};
    int index = n;
};

inline Mt19937::result_type Mt19937::operator()() noexcept
{
    if (index >= n)
        twist();

    std::uint32_t y = state[(std::size_t) index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

inline void Mt19937::discard() noexcept
{
    if (index >= n)
        twist();

    ++index;
}

inline void Mt19937::discard (int count) noexcept
{
    while (count > 0)
    {
        if (index >= n)
            twist();

        const int step = count < n - index ? count : n - index;
        index += step;
        count -= step;
    }
}

Mt19937& generator (Kind kind) noexcept;

// One 32-bit output x mapped to a + (b - a) * (float (x) * 2^-32), in single precision.
float draw (Kind kind, float a, float b) noexcept;

inline float drawLfo (float a, float b) noexcept { return draw (Kind::lfo, a, b); }
} // namespace RandomSources

// The C library's rand() as the instrument was made with it: values 0..32767. glibc's rand()
// goes up to 2^31 - 1 and takes a lock, so this is the classic 15-bit linear congruential
// generator, seed 1, with its state per thread (lock-free, kept beside the generators above).
namespace CRand
{
constexpr int maxValue = 32767;
int next() noexcept;
void seed (std::uint32_t s) noexcept;
} // namespace CRand
