#pragma once

#include <JuceHeader.h>

#include <cstdint>

/*  One oscillator's audio on its way into or out of a state document. The audio bytes are the
    channels one after another, each as `samples` 32-bit little-endian floats.
    ZQ_SampleOscillator::createAudioData fills `data`, the three numbers and `valid`;
    ZQ_SampleOscillator::loadFromAudioData takes `text` (the framework's base-64 form of the
    bytes) and the three numbers.
*/
struct AudioDataChunk
{
    juce::MemoryBlock data;
    juce::String text;
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    std::int32_t sampleRate = 0;
    bool valid = false;
};
