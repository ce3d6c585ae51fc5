#pragma once

#include <atomic>

// One voice's play head in one oscillator. Written by the voice on the audio thread once per
// rendered block; read by the waveform view on the message thread (hence atomics).
struct playHeadData
{
    std::atomic<float> position { 0.0f }; // 0..1 of the sample
    std::atomic<bool> active { false };
    std::atomic<float> level { 0.0f }; // the oscillator's amplitude envelope, 0..1

    void clear() noexcept
    {
        position = 0.0f;
        active = false;
        level = 0.0f;
    }
};
