#pragma once

// What the benchmark programs share: a private temporary HOME (the data folder and its factory
// content are made there), the framework's initialiser, and a processor driven offline at
// 48 kHz as a host would drive it.

#include <JuceHeader.h>

#include "processor/QuarnelAudioProcessor.h"

#include <functional>
#include <memory>
#include <string>

namespace benchsupport
{
constexpr double sampleRate = 48000.0;

// Makes the temporary HOME and starts the framework (once); the HOME is removed at exit.
void initialise();

// Removes the temporary HOME (for programs that leave with std::_Exit, the framework still up).
void removeTemporaryHome();

// Delivers waiting messages for the given time (timers: sample rebuilds, matrix lists).
void pump (int milliseconds);

// One processor prepared for the block size, with POLY_TOTAL voices and the default preset.
class Rig
{
public:
    explicit Rig (int blockSize, int voices = 64);

    QuarnelAudioProcessor& processor() { return *p; }

    void setParameter (const juce::String& id, float realValue);
    void setProperty (const juce::Identifier& id, const juce::var& value);

    // Starts `count` notes (spread over the keyboard), renders a second so every voice is past
    // its attack, and returns the number of voices then sounding.
    int holdNotes (int count);

    // One block, as the host's callback renders it. Kept a call of its own even when the linker
    // inlines across files, so a profiler can collect exactly the blocks the loop measures
    // (callgrind's --toggle-collect='benchsupport::Rig::renderBlock()').
    [[gnu::noinline]] void renderBlock();

    int getBlockSize() const noexcept { return blockSize; }

private:
    int blockSize;
    std::unique_ptr<QuarnelAudioProcessor> p;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Resident set size of this process, in bytes (from /proc/self/status).
std::int64_t residentBytes();

// The peak resident set size since the last resetPeak, in bytes (the kernel's high-water mark).
std::int64_t peakBytes();
void resetPeak();

// `unit` written `times` times over (the documents and files the benchmarks build).
std::string repeated (const std::string& unit, size_t times);
} // namespace benchsupport
