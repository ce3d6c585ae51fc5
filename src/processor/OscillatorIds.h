#pragma once

#include <JuceHeader.h>

// The names one oscillator's components use for everything that exists once per oscillator:
// parameters, CUSTOM_DATA properties and child trees. Set 1 holds the suffix-1 names
// (oscillator A, filter 1), set 2 the suffix-2 names (oscillator B, filter 2), so one class
// serves both oscillators. The processor fills its two sets once in its constructor; every
// other set is a copy, read-only and safe to read from any thread.
struct OscillatorIds
{
    juce::String SAMPLE_START; // parameter
    juce::String LOOP_START; // parameter
    juce::String LOOP_LENGTH; // parameter
    juce::String LOOP_XFADE; // parameter
    juce::String ENABLE_LOOP; // parameter
    juce::String ENABLE_REVERSE; // parameter
    juce::String ENABLE_XFADE; // parameter
    juce::String VOL_ATTACK; // parameter
    juce::String VOL_DECAY; // parameter
    juce::String VOL_SUSTAIN; // parameter
    juce::String VOL_RELEASE; // parameter
    juce::String VOL_SCALE; // parameter
    juce::String VOL_LOOP_MODE; // parameter
    juce::String VOL_SHAPE; // parameter
    juce::String VELO_VOL; // parameter
    juce::String FILTER_MIX; // parameter
    juce::String UNI_AMT; // parameter
    juce::String UNI_DETUNE; // parameter
    juce::String UNI_SPREAD; // parameter
    juce::String UNI_MODE; // CUSTOM_DATA property
    juce::String SLICE_INDEXA; // parameter
    juce::String IDX_SLICE_TOTAL; // parameter
    juce::String SLICE_INDEXB; // parameter
    juce::String SLICE_SCALE; // parameter
    juce::String FADE_ATTACK; // parameter
    juce::String FADE_DECAY; // parameter
    juce::String FADE_MODE; // parameter
    juce::String NORMALIZE; // CUSTOM_DATA property
    juce::String FADE_EDGES; // parameter
    juce::String PULSE_WIDTH; // parameter
    juce::String PULSE_WIDTH_MOD; // parameter
    juce::String WAV_MODE; // CUSTOM_DATA property
    juce::String LAST_USED_PATH; // tree property
    juce::String FILE_SAMPLERATE; // tree property
    juce::String PLAYHEADS; // no parameter or tree property
    juce::String SEMITONE; // parameter
    juce::String FINE_TUNE; // parameter
    juce::String FIL_CUTOFF; // parameter
    juce::String FIL_RESO; // parameter
    juce::String FIL_MODE; // CUSTOM_DATA property
    juce::String FIL_ENVAMT; // parameter
    juce::String OSC_ENABLE; // parameter
    juce::String UNI_SYNC; // parameter
    juce::String AUTO_MODE; // parameter
    juce::String ROOT_NOTE; // CUSTOM_DATA property
    juce::Identifier SAMPLE_PATH { "none" }; // tree property and request
    juce::Identifier SAMPLE_PATH_RELATIVE { "none" }; // tree property
    juce::String WAVESCAN_SIZE; // parameter
    juce::Identifier WAVESAN_LENGTH; // tree property
    juce::Identifier UPDATE_WAVESCAN; // request counter
    juce::Identifier WAVESCAN_STACK; // parameter
    juce::Identifier WAVESCAN_SPREAD; // parameter
    juce::Identifier STACK_TREE; // child tree type
    juce::String TRIOSC_VOL_SIN; // parameter
    juce::String TRIOSC_VOL_SAW; // parameter
    juce::String TRIOSC_VOL_SQU; // parameter
    juce::String TRIOSC_VOL_SUB; // parameter
    juce::String TRIOSC_PHA_SIN; // parameter
    juce::String TRIOSC_PHA_SAW; // parameter
    juce::String TRIOSC_PHA_SQU; // parameter
    juce::String TRIOSC_MODE; // CUSTOM_DATA property
    juce::String TRIOSC_FM_FREQ; // parameter
    juce::String TRIOSC_FM_VOL; // parameter
    juce::String TRIOSC_FM_MODE; // parameter, CUSTOM_DATA property
    juce::String TRIOSC_FM_PURE; // parameter
    juce::String TRIOSC_MASTER; // parameter
};

// Fills ids1 with the suffix-1 names and ids2 with the suffix-2 names.
void initOscillatorIds (OscillatorIds& ids1, OscillatorIds& ids2);
