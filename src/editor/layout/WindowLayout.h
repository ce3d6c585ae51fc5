#pragma once

#include <JuceHeader.h>

#include <array>

// Every place of the editor window as a pure function of the window size, so the window grows
// and shrinks as one picture. The editor's resized() only hands these rectangles to its
// components; nothing here touches a component.
class WindowLayout
{
public:
    // The units of one layout pass (W, H: the editor's width and height in pixels).
    struct Units
    {
        float width = 0.0f; // W
        float unit = 0.0f; // U = W x 0.9 / 13.3
        int knob = 0; // Ui
        int row = 0; // K
        int margin = 0; // M
        int half = 0; // HALF
        int third = 0; // THIRD
        int full = 0; // FULL
        int gap = 0; // G

        int rightX = 0; // RX, the right column
        int thirdX = 0; // TX, the second third
        int panelHeight = 0; // PH, the upper panels
        int rowHeight = 0; // RH, a lower panel row

        // Units used inside the groups.
        float stripY = 0.0f; // Y2
        float small = 0.0f; // BS
        float innerMargin = 0.0f; // XO
        float wideUnit = 0.0f; // UW
        float comboUnit = 0.0f; // CW
        float smallPitch = 0.0f; // BP
        int toggleHeight = 0; // h7
        int togglePitch = 0; // p7
    };

    // The panel buttons shown, from left to right, by their prefixes ("PANEL7_" is not shown).
    static const std::array<juce::String, 6> panelButtonOrder;

    WindowLayout (int width, int height);

    const Units& units() const noexcept { return u; }

    //==============================================================================
    // The window.
    juce::Rectangle<int> infoDisplay() const;
    juce::Rectangle<int> topBar() const;
    juce::Rectangle<int> menuStrip() const;
    // Button i of panelButtonOrder.
    juce::Rectangle<int> panelButton (int index) const;
    // The place of a section group by its prefix ("WAVE_A_", "LFO3_", ...) for the given
    // "WAVE_PANEL" value; empty for a group that gets no place.
    juce::Rectangle<int> group (const juce::String& prefix, int wavePanel) const;

    //==============================================================================
    // Inside a group.
    juce::Rectangle<int> cell (int column, int row) const;
    juce::Rectangle<int> strip (float x, float width) const;
    juce::Rectangle<int> smallButton (float x) const;
    // The "D" and "R" buttons of a group that is `groupWidth` (HALF or THIRD) wide.
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> defaultRandom (int groupWidth) const;

    // The wave groups "WAVE_A_" and "WAVE_B_" (one layout for both oscillators).
    struct WaveGroup
    {
        juce::Rectangle<int> view;
        juce::Rectangle<int> previous, next, randomWave;
        juce::Rectangle<int> reverseAndPure, loop, xfadeNormaliseStack, autoMode;
        juce::Rectangle<int> waveMode, fadeAndMode, modMode;
        juce::Rectangle<int> defaultButton, randomButton;
    };
    WaveGroup waveGroup() const;

    // The oscillator groups "OSCA_" and "OSCB_"; their knobs take cells (0..6, 0).
    struct OscillatorGroup
    {
        juce::Rectangle<int> unisonMode, loop, sync, link;
        juce::Rectangle<int> defaultButton, randomButton;
    };
    OscillatorGroup oscillatorGroup() const;

    struct MasterGroup
    {
        juce::Rectangle<int> wheel, poly, voiceFxOrder;
    };
    MasterGroup masterGroup() const;

    struct FilterGroup
    {
        juce::Rectangle<int> mode1, routing, mode2, link, loop;
    };
    FilterGroup filterGroup() const;

    // "ENV3_" and "ENV4_": the LOOP toggle.
    juce::Rectangle<int> modEnvelopeLoop() const;
    // "FX_MASTER_": the FX Order combo box.
    juce::Rectangle<int> fxOrder() const;
    // "SETTINGS_": the QUALITY combo box and, beside it, the SAVE SAMPLE switch.
    juce::Rectangle<int> quality() const;
    juce::Rectangle<int> sampleToChunk() const;

    struct LfoGroup
    {
        juce::Rectangle<int> shape, mono, reset;
    };
    LfoGroup lfoGroup() const;

    // "DELAY_": Bypass, Clear and COMB.
    std::array<juce::Rectangle<int>, 3> delayToggles() const;

    struct ModulationGroup
    {
        juce::Rectangle<int> mode, shape;
    };
    ModulationGroup modulationGroup() const;

    // The file browser inside each loader, preset and theme group: all four are sized from
    // the loader group "SAMPLE_LOAD1_".
    juce::Rectangle<int> browser() const;

    //==============================================================================
    // The top bar, inside a "TOPRIGHT_" group of the given size.
    struct TopBar
    {
        juce::Rectangle<int> logo;
        std::array<juce::Rectangle<int>, 4> wavePanelButtons;
        std::array<juce::Rectangle<int>, 2> oscillatorEnables; // "A", "B"
        std::array<juce::Rectangle<int>, 4> knobs; // Rate, SPREAD, OSC MIX, LEVEL
        juce::Rectangle<int> loadDefault;
    };
    TopBar topBarContent (int barWidth, int barHeight) const;

    //==============================================================================
    // The matrix page inside a "MOD_MATRIX_" group `matrixWidth` wide.
    struct MatrixPage
    {
        std::array<juce::Rectangle<int>, 4> pageButtons;
        juce::Rectangle<int> reset;
        int firstColumn = 0; // the first of the page's twelve destinations
        bool destinationLabels = false; // shown only for pages 1 to 4
        int columnPitch = 0, rowPitch = 0;
        int fieldWidth = 0, fieldHeight = 0;
        int firstX = 0, firstY = 0;
        int labelX = 0, labelY = 0; // source labels' x, destination labels' y

        static constexpr int shownSources = 14;
        static constexpr int pageColumns = 12;

        juce::Rectangle<int> field (int source, int destination) const;
        juce::Rectangle<int> sourceLabel (int source) const;
        juce::Rectangle<int> destinationLabel (int indexOnPage) const;
    };
    MatrixPage matrixPage (int matrixWidth, int page) const;

private:
    int windowWidth, windowHeight;
    Units u;

    int yAfterTitle() const;
    int upperTop() const;
    int lowerTop() const;
    int tallHeight() const;
    int filterEdge() const;
    int waveSmall() const;
    int waveSmallPitch() const;
    int waveTop() const;
};
