#pragma once

#include <array>

/*  One voice's play state in one sample oscillator: set up at note start by
    ZQ_SampleOscillator::startPlayState and advanced by the voice. Plain fixed-size data, so a
    note start copies it without allocating.
*/
struct SamplePlayState
{
    static constexpr int maxUnison = 9;

    int regionStart = 0; // first frame of the looped region (loop, slice or wave-scan frame)
    int regionEnd = 0; // end frame of the looped region
    int playStart = 0; // frame where unison member 0 starts
    int sampleEnd = 0; // frame where playback ends when the region is not looped
    float frameLength = 0.1f; // wave-scan frame length (WAVE SCAN only)
    int sliceIndex = 0; // slice chosen at note start (slice modes)
    int pitchNote = 60; // the note that sets the pitch: the played note, or 60 (CHAIN MAP, MAP SPLIT)
    int note = 60; // the played MIDI note, set by the voice
    int sampleCounter = 0; // frames since note start, counted by the voice's read
    double startModulation = 0.0; // the matrix's START sum at note start, set by the voice
    double indexModulation = 0.0; // the matrix's INDEX sum at note start, set by the voice
    double pulseEnd = 0.0; // cut position set by setPulseWidth
    int oscModuleMode = 1; // TRIOSC_MODE for the classic-waveform module, set by the voice

    std::array<double, maxUnison> positions {}; // fractional frame position per unison member
    std::array<double, maxUnison> ratios {}; // frames advanced per output sample per member
};
