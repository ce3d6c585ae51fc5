#pragma once

// The instrument's window. Its work is spread over these files, each owning its functions:
//   QuarnelAudioProcessorEditor.cpp  construction: trees, theme objects, groups, every control
//                                    with its binding, texts and settings, browsers, sizing
//   EditorMatrixPage.cpp             the matrix page: page and reset buttons, the 2,016 fields,
//                                    row and column labels, highlighters, which fields a page shows
//   EditorLayout.cpp                 resized and the placing of every panel and control
//   EditorSwitching.cpp              tree and parameter reactions, panel/wave/matrix selection,
//                                    the view updaters, matrix row and column resets
//   EditorTimer.cpp                  timer, theme tree set-up, button requests, destructor
// Controls are reached through the named members below, never by position among a group's
// children.
//
// Threads: everything runs on the message thread except parameterChanged, which a host's
// automation or a learnt controller can call on the audio thread; it only stores atomics and
// the message-thread timer applies them.

#include "browser/ZQ_FileBrowser.h"
#include "browser/waveform/ZQ_WaveDisplay.h"
#include "controls/ThemeHelper.h"
#include "controls/ZQ_LookAndFeel.h"
#include "controls/button/ZQ_Button.h"
#include "controls/colours/ThemeColours.h"
#include "controls/colours/ThemeWindow.h"
#include "controls/combo/ZQ_ComboBox.h"
#include "controls/digital/ZQ_SliderDigital.h"
#include "controls/knob/ZQ_Slider.h"
#include "controls/panels/ZQ_Background.h"
#include "controls/panels/ZQ_Group.h"
#include "controls/panels/ZQ_Highlighter.h"
#include "controls/panels/ZQ_InfoDisplay.h"
#include "controls/panels/ZQ_Label.h"
#include "controls/panels/ZQ_Logo.h"
#include "controls/panels/ZQ_MenuBack.h"
#include "editor/GuiHelpers.h"
#include "editor/ModMatrixNames.h"
#include "processor/QuarnelAudioProcessor.h"
#include "wrappers/QueuedXEvents.h"

#include <JuceHeader.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

class WindowLayout;

class QuarnelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::ValueTree::Listener,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    public juce::Button::Listener,
                                    public juce::Timer
{
public:
    using PlayHeads = std::shared_ptr<std::vector<std::shared_ptr<playHeadData>>>;
    using Knob = std::shared_ptr<ZQ_Slider>;
    using Toggle = std::shared_ptr<ZQ_Button>;
    using Combo = std::shared_ptr<ZQ_ComboBox>;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // The text the info bar shows now.
    juce::String getInfoText() const { return infoDisplay != nullptr ? infoDisplay->getText() : juce::String(); }

    // Below these the layout would divide by zero or draw nothing.
    static constexpr int minimumWidth = 300, minimumHeight = 270;
    static constexpr int fallbackWidth = 800, fallbackHeight = 888;

    // The section groups, by section number (the order in which they are made).
    enum Section
    {
        waveA,
        waveB,
        master,
        filter,
        lfo1,
        lfo2,
        delay,
        reverb,
        mod1,
        mod2,
        oscA,
        oscB,
        panels,
        topRight,
        settingsSection,
        env1,
        env2,
        sampleLoad1,
        sampleLoad2,
        presets,
        modMatrix,
        lfo3,
        lfo4,
        env3,
        env4,
        fxMaster,
        themes,
        numSections
    };

    // One oscillator's "WAVE_A_" / "WAVE_B_" controls, in the order they are made.
    struct WaveControls
    {
        Knob sampleStart, loopStart, loopLength, loopXfade;
        Toggle reverse, loop, xfade, previous, next;
        Combo waveMode;
        Knob sliceIndexA, sliceTotal, sliceIndexB, fadeAttack, fadeDecay;
        Combo fadeMode;
        Knob sliceScale;
        Toggle normalize;
        Knob fadeEdges, pulseWidth, pulseWidthMod;
        Toggle randomWave, autoMode;
        Knob waveScanSize;
        Toggle waveScanStack;
        Knob waveScanSpread, triLevel, sawLevel, squareLevel, subLevel, triPhase, sawPhase, squarePhase;
        Combo moduleMode;
        Knob modLevel, modFreq;
        Combo modMode;
        Toggle pure;
        Knob moduleLevel;
    };

    // "OSCA_" / "OSCB_".
    struct OscillatorControls
    {
        Knob semitone, fineTune, unisonAmount, unisonDetune, unisonSpread, noise, filterMix;
        Toggle loopMode;
        Combo unisonMode;
        Toggle unisonSync, envelopeLink;
    };

    // "ENV1_" / "ENV2_".
    struct AmpEnvelopeControls
    {
        Knob attack, decay, sustain, release, scale, shape, velocity;
    };

    struct FilterControls
    {
        Knob cutoff1, reso1, envAmount1, mix, cutoff2, reso2, envAmount2, attack, decay, sustain, release, scale, shape, velocity;
        Combo mode1, routing;
        Toggle loopMode;
        Combo mode2;
        Toggle cutoffLink;
    };

    struct MasterControls
    {
        Knob vibrato, vibratoFreq, strain, warble, warbleFreq, masterVolume, lowCut;
        Toggle vibratoWheel;
        Knob bitDepth, bitMix, saturate, decimateMix, decimate, drive, pitchBend;
        Combo polyphony, voiceFxOrder;
    };

    struct DelayControls
    {
        Knob mix, beats, offset, feedback, mod, freq;
        Toggle bypass, clear, comb;
    };

    struct ReverbControls
    {
        Knob mix, damp, size, width, time;
    };

    struct LfoControls
    {
        Knob freq, beats, fade, level;
        Toggle reset, sync;
        Combo shape;
        Toggle mono;
    };

    struct ModUnitControls
    {
        Knob mix, freq, depth, centre, feedback;
        Combo mode, shape;
        Knob beats;
    };

    struct ModEnvelopeControls
    {
        Knob attack, decay, sustain, release, scale, shape;
        Toggle loopMode;
    };

    struct TopBarControls
    {
        std::array<Toggle, 4> wavePanels; // "WAVE_PANEL1_" to "WAVE_PANEL4_"
        Toggle oscEnable1, oscEnable2;
        Knob pitchRate, oscSpread, oscMix, oscMaster;
        Toggle loadDefault;
    };

    // One matrix source: a field per destination, and the attachments binding them (declared
    // after the fields, so they go first).
    struct MatrixRow
    {
        std::array<std::shared_ptr<ZQ_SliderDigital>, ModMatrixNames::numDestinations> fields;
        std::array<std::unique_ptr<SliderAttachment>, ModMatrixNames::numDestinations> attachments;
    };

    QuarnelAudioProcessorEditor (QuarnelAudioProcessor& processor,
                                 std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                                 std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer1,
                                 std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer2,
                                 juce::ValueTree customData,
                                 juce::ValueTree settings,
                                 OscillatorIds oscillatorIds1,
                                 OscillatorIds oscillatorIds2,
                                 juce::ValueTree receiveData,
                                 juce::ValueTree options,
                                 PlayHeads playHeads1,
                                 PlayHeads playHeads2,
                                 std::shared_ptr<std::vector<float>> waveScan1,
                                 std::shared_ptr<std::vector<float>> waveScan2);
    ~QuarnelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    // Selectors and view updaters (EditorSwitching.cpp).
    void selectPanel (int panel);
    void selectWavePanel (int panel);
    void selectMatrixPage (int page);
    void updateCurrentPanel();
    void updateWavePanel();
    void updateMatrixPanel();
    void updateOscillatorView1();
    void updateOscillatorView2();
    void updateFilterRoutingView();
    void updateUnisonModeView();
    void setMatrixRow (int row, float value);
    void setMatrixColumn (int column, float value);
    void resetMatrix();

    // The panel, wave panel and matrix page buttons' clicks: only the button that is on selects
    // (a radio group turning a button off reports a click too).
    void onPanelButton (int panel);
    void onWavePanelButton (int panel);
    void onMatrixPageButton (int page);

    // Replaces the theme window by a fresh one beside the editor (EditorTimer.cpp).
    void openThemeWindow();

    // Matrix page (EditorMatrixPage.cpp): shows the fields and labels of one page (1 to 4; any
    // other value shows destinations 0 to 11 without column labels) and hides the rest.
    void showMatrixPage (int page);

    // Read access for the layout, the tests and the benchmarks.
    ZQ_Group& getGroup (Section section) const { return *groups[(size_t) section]; }
    GuiHelpers& getWidgetFactory() const { return *widgetFactory; }
    ZQ_LookAndFeel& getEditorLookAndFeel() const { return *lookAndFeel; }
    juce::ValueTree getMessageCarrier() const { return messageCarrier; }
    ZQ_SliderDigital& getMatrixField (int row, int column) const { return *matrixRows[(size_t) row].fields[(size_t) column]; }
    ZQ_Label& getRowLabel (int row) const { return *rowLabels[(size_t) row]; }
    ZQ_Label& getColumnLabel (int column) const { return *columnLabels[(size_t) column]; }
    ZQ_Button& getSampleToChunkButton() const { return *sampleToChunk; }
    ZQ_WaveDisplay& getWaveform (int oscillator) const { return oscillator == 1 ? *waveform1 : *waveform2; }
    float getLayoutUnit() const noexcept { return layoutUnit; }

private:
    void makeGroup (juce::ValueTree receive, Section section, const juce::String& title, const juce::String& prefix);
    static void setKnobDisplay (ZQ_Slider& knob, float scale, double offset, bool integer);
    void initialiseThemeTree();

    // Layout (EditorLayout.cpp).
    void layoutPanelButtons (const WindowLayout& layout);
    void layoutPanels (const WindowLayout& layout);
    void layoutMatrixPanel (const WindowLayout& layout);

    // Switching (EditorSwitching.cpp).
    void updateOscillatorView (int oscillator);
    void refreshOscillatorViewSoon (int oscillator);
    void refreshSliceDisplays();

    // Construction steps (QuarnelAudioProcessorEditor.cpp).
    void buildWaveControls (ZQ_Group& group, WaveControls& controls, int oscillator, const ModeLists& lists);
    void buildOscillatorControls (ZQ_Group& group, OscillatorControls& controls, int oscillator, const ModeLists& lists, bool withLink);
    void buildAmpEnvelope (ZQ_Group& group, AmpEnvelopeControls& controls, int oscillator);
    void buildSections (const ModeLists& lists);
    void buildPanelButtons();
    void buildTopBar();
    void applyKnobSettings();
    void assignSampleStepActions();
    void buildMatrixPage(); // EditorMatrixPage.cpp
    void buildWaveform (int oscillator);

    std::unique_ptr<SliderAttachment>& newSliderAttachment();
    std::unique_ptr<ButtonAttachment>& newButtonAttachment();
    void loadNeighbourSample (int oscillator, bool next);

    // Members, in declaration order: released in reverse, so attachments go before the
    // controls they bind (the named controls, declared in the middle of this list) and the
    // controls before the groups, the look-and-feel and the theme service.
    // A click that an X call read into Xlib's queue reaches the controls at once.
    QueuedXEvents queuedXEvents { *this };
    std::unique_ptr<ThemeWindow> themeWindow;
    std::shared_ptr<ThemeColours> colourEditor;
    std::shared_ptr<ThemeHelper> themeService;
    std::shared_ptr<ZQ_Background> background;
    std::shared_ptr<ZQ_Logo> logo;
    std::vector<int> quickValues;
    QuarnelAudioProcessor* quarnel;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;
    juce::ValueTree slices1, indexSlices1, slices2, indexSlices2;
    juce::ValueTree messageCarrier, settings, receiveData, theme, colours;
    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer1, sampleBuffer2;
    std::shared_ptr<std::vector<float>> waveScan1, waveScan2;
    std::array<std::shared_ptr<ZQ_FileBrowser>, 4> fileBrowsers; // samples A, samples B, presets, themes
    float layoutUnit = 0.0f; // window width x 0.9 / 13.3; set from the opening width before any control is made
    std::unique_ptr<GuiHelpers> widgetFactory;
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    int groupCounter = 0;
    std::array<std::shared_ptr<ZQ_Group>, numSections> groups;
    std::array<std::vector<std::shared_ptr<ZQ_Group>>, 7> panelLists; // CURRENT_PANEL 1 to 7
    std::unique_ptr<ZQ_WaveDisplay> waveform1, waveform2; // "WAVEFORM_1", "WAVEFORM_2"
    std::unique_ptr<ZQ_InfoDisplay> infoDisplay;
    std::unique_ptr<ZQ_MenuBack> menuBack;
    Toggle sampleToChunk; // "GLOBAL_SAMPLE_TO_CHUNK", in the SETTINGS_ group
    OscillatorIds oscillatorIds1, oscillatorIds2;

public:
    // Named controls, per group (filled by the constructor). Declared here, among the members
    // above, so they are released after the attachments and before the groups, the
    // look-and-feel and the theme service.
    WaveControls wave1, wave2;
    OscillatorControls osc1, osc2;
    AmpEnvelopeControls ampEnv1, ampEnv2;
    FilterControls filterControls;
    MasterControls masterControls;
    Combo interpolation;
    Knob fxMix;
    Combo fxOrder;
    ReverbControls reverbControls;
    DelayControls delayControls;
    std::array<LfoControls, 4> lfos;
    std::array<ModUnitControls, 2> modUnits;
    std::array<ModEnvelopeControls, 2> modEnvelopes; // ENV3, ENV4
    std::array<Toggle, 7> panelButtons; // "PANEL1_" to "PANEL7_"
    TopBarControls topBar;
    std::array<Toggle, 4> matrixPageButtons; // "MATRIX1_" to "MATRIX4_"
    Toggle matrixReset;

private:
    juce::ValueTree options;
    ModMatrixNames matrixNames;
    std::array<std::shared_ptr<ZQ_Label>, ModMatrixNames::numSources> rowLabels;
    std::array<std::shared_ptr<ZQ_Label>, ModMatrixNames::numDestinations> columnLabels;
    std::array<std::unique_ptr<ZQ_Highlighter>, ModMatrixNames::numSources> highlighters;
    PlayHeads playHeads1, playHeads2;
    std::deque<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::deque<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<MatrixRow> matrixRows;

    // The last window size of this editor (several instances can share one process).
    int lastWidth = 0, lastHeight = 0;

    // Raised by parameterChanged on any thread; the timer refreshes the slice displays.
    std::atomic<bool> sliceDisplaysStale { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnelAudioProcessorEditor)
};
