#pragma once

// What every fuzz target shares: a private temporary HOME (so the data folder is made there,
// never in a real Documents folder), the framework's initialiser, one processor built once and
// kept for the whole run, a scratch folder, and a short render of the processor.
//
// Everything here runs on libFuzzer's main thread, which is also the message thread.

#include <JuceHeader.h>

#include "processor/QuarnelAudioProcessor.h"

#include <cstddef>
#include <cstdint>

namespace fuzzsupport
{
// Makes the temporary HOME and starts the framework. Call once from LLVMFuzzerInitialize.
void initialise();

// The processor, built on first use and prepared for 48 kHz, 256-sample blocks. It is never
// deleted: it stays reachable until the process ends.
QuarnelAudioProcessor& processor();

// An empty folder of the temporary HOME for the target's files (made on first use).
juce::File scratchFolder();

// Writes the bytes as a file and returns it.
juce::File writeFile (const juce::File& file, const std::uint8_t* data, size_t size);

// Renders a few blocks in which notes across the keyboard start and stop, so the voices read
// whatever the loaded sample and its metadata set up.
void renderNotes (QuarnelAudioProcessor& p);

// Delivers the messages that are waiting (timers, async updates), at most `limit` of them.
void pumpMessages (int limit = 8);
} // namespace fuzzsupport
