#pragma once

#include <JuceHeader.h>

#include <array>
#include <optional>
#include <vector>

// What the editor shows, hides and dims for each panel, wave panel, mode and routing, as pure
// tables. The editor's view updaters read the selectors from the tree, ask these functions and
// apply the answer to their controls; the answers never depend on the controls.
namespace ViewSwitching
{
//==============================================================================
// The lower part of the window ("CURRENT_PANEL").
struct PanelView
{
    int buttonOn = 0; // the panel button turned on, 1 to 6
    std::vector<int> listsShown; // panel lists 1 to 7, in the order they are shown
};
PanelView panelView (int currentPanel);

// The selectors as stored in CUSTOM_DATA, each read within the values it has: "CURRENT_PANEL"
// 1 to 7 and "WAVE_PANEL" 1 to 4, any other value (none, no number, one past the range) naming
// the first, so that a button is lit and its sections are shown; "MATRIX_PANEL_ID" 1 to 4, any
// other value reading as 0, which names no page (the first twelve destinations, unlabelled).
int storedPanel (const juce::var& stored);
int storedWavePanel (const juce::var& stored);
int storedMatrixPage (const juce::var& stored);

//==============================================================================
// The upper part of the window ("WAVE_PANEL", "ENVELOPE_LINK"): the group prefixes shown.
std::vector<juce::String> wavePanelGroups (int wavePanel, bool envelopeLink);

// The groups a wave panel change hides first.
const std::array<juce::String, 8>& upperGroups();

//==============================================================================
// One oscillator's section ("WAV_MODE", "FADE_MODE", "TRIOSC_MODE", "TRIOSC_FM_MODE").
enum class OscillatorControl
{
    sliceIndexA,
    sliceIndexB,
    sliceTotal,
    start,
    loopStart,
    loopLength,
    loopXfade,
    fadeAttack,
    fadeDecay,
    fadeMode,
    sliceScale,
    xfadeButton,
    fadeEdges,
    normalise,
    pulseWidth,
    pwm,
    scanSize,
    loopButton,
    stackButton,
    scanSpread,
    waveform,
    triVolume,
    sawVolume,
    squareVolume,
    triPhase,
    sawPhase,
    squarePhase,
    subVolume,
    triMode,
    fmFrequency,
    fmLevel,
    fmMode,
    pure,
    level,
    autoMode,
    reverse,
    randomWave,
    previous,
    next,
    count
};

constexpr size_t oscillatorControlCount = (size_t) OscillatorControl::count;

struct OscillatorInputs
{
    int waveMode = 0, fadeMode = 0, triMode = 0, fmMode = 0;
    bool sync = false; // "UNI_SYNC" not 0
    bool pure = false; // "TRIOSC_FM_PURE" at least 0.5
};

struct OscillatorView
{
    std::array<bool, oscillatorControlCount> shown {};
    // Dimmed (false) or undimmed (true); empty where the mode leaves the look as it was.
    std::array<std::optional<bool>, oscillatorControlCount> enabledLook {};

    bool isShown (OscillatorControl c) const { return shown[(size_t) c]; }
    std::optional<bool> look (OscillatorControl c) const { return enabledLook[(size_t) c]; }
};
OscillatorView oscillatorView (const OscillatorInputs&);

// The chain modes (CHAIN IDX 3, CHAIN MAP 4) need a sample with more than two slices; without
// them the chain items are greyed out and a chain mode gives way to its split mode.
struct ChainModes
{
    bool selectable = false;
    int replacementMode = 0; // the mode to store instead, 0 to keep the current one
};
ChainModes chainModes (int waveMode, int sliceCount);

//==============================================================================
// The filter section ("FILTER_ROUTING").
enum class FilterControl
{
    cutoff1,
    reso1,
    envelopeAmount1,
    mode1,
    cutoff2,
    reso2,
    envelopeAmount2,
    mode2,
    mix,
    link,
    oscillatorFilter1,
    oscillatorFilter2,
    count
};

constexpr size_t filterControlCount = (size_t) FilterControl::count;

// True where the control is undimmed.
std::array<bool, filterControlCount> filterRoutingLooks (int routing);

// The unison Detune knob is undimmed for UNISON (below 2) only.
bool detuneUndimmed (int unisonMode);
} // namespace ViewSwitching
