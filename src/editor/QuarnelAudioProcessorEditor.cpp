/*
 * Builds the plugin window. It reads the stored window size, then creates the look-and-feel, the
 * theme service and the message carrier tree. It makes every section group and, through the
 * GuiHelpers factory, every control, binding each to its parameter or CUSTOM_DATA property and to
 * its HelpTexts entry. The order matters: the layout unit is set before any knob, the matrix page
 * before the knobs that borrow matrix field names, and every control before applyKnobSettings and
 * the handlers that reach into them. Click handlers capture a SafePointer to the editor. They
 * update views, step samples or bump counters on shared trees.
 */
#include "editor/QuarnelAudioProcessorEditor.h"

#include "controls/ThemeTree.h"
#include "editor/HelpTexts.h"
#include "editor/ModeLists.h"
#include "editor/switching/ViewSwitching.h"
#include "processor/Identifiers.h"

namespace
{
namespace nm = ids::names;
// Drag distance passed to addKnob when a builder call gives none. Slower knobs pass larger values
// such as 300, 1000 or 1200.
constexpr int defaultDrag = 200;
} // namespace

QuarnelAudioProcessorEditor::QuarnelAudioProcessorEditor (QuarnelAudioProcessor& p,
                                                          std::shared_ptr<juce::AudioProcessorValueTreeState> params,
                                                          std::shared_ptr<juce::AudioBuffer<float>> buffer1,
                                                          std::shared_ptr<juce::AudioBuffer<float>> buffer2,
                                                          juce::ValueTree custom,
                                                          juce::ValueTree settingsTree,
                                                          OscillatorIds ids1,
                                                          OscillatorIds ids2,
                                                          juce::ValueTree receive,
                                                          juce::ValueTree optionsTree,
                                                          PlayHeads heads1,
                                                          PlayHeads heads2,
                                                          std::shared_ptr<std::vector<float>> scan1,
                                                          std::shared_ptr<std::vector<float>> scan2)
    : juce::AudioProcessorEditor (p), quarnel (&p), parameters (std::move (params)), customData (custom), settings (settingsTree), receiveData (receive), sampleBuffer1 (std::move (buffer1)), sampleBuffer2 (std::move (buffer2)), waveScan1 (std::move (scan1)), waveScan2 (std::move (scan2)), oscillatorIds1 (ids1), oscillatorIds2 (ids2), options (optionsTree), playHeads1 (std::move (heads1)), playHeads2 (std::move (heads2)), matrixRows ((size_t) ModMatrixNames::numSources)
{
    // The window size is read first: the widget factory sizes knobs from the layout unit, so
    // the unit holds the opening width's value before any control is made.
    lastWidth = (int) settings.getProperty (ids::GLOBAL_WIDTH, 0);
    // A stored width below the minimum, including the default 0 when nothing is stored, replaces
    // both dimensions with the fallback size. A stored height is therefore never paired with the
    // fallback width.
    lastHeight = (int) settings.getProperty (ids::GLOBAL_HEIGHT, 0);
    if (lastWidth < minimumWidth)
    {
        lastWidth = fallbackWidth;
        lastHeight = fallbackHeight;
    }
    // Whatever the source, the height is then raised to at least the minimum.
    lastHeight = juce::jmax (lastHeight, minimumHeight);
    // For example, a width of 1330 gives 1330 x 0.9 / 13.3 = 90. GuiHelpers reads this member
    // through a pointer, so a later change to layoutUnit reaches the factory without a new call.
    layoutUnit = (float) lastWidth * 0.9f / 13.3f;

    // The THEME child is fetched only after initialiseThemeTree has run. The look-and-feel, colour
    // editor and theme service below are all built on that one tree.
    initialiseThemeTree();
    theme = settings.getChildWithName (ids::THEME);
    lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme);
    // This editor's look-and-feel: every child inherits it, and another instance in the same
    // process keeps its own (the process default is never touched).
    setLookAndFeel (lookAndFeel.get());

    colourEditor = std::make_shared<ThemeColours> (theme);
    addAndMakeVisible (*colourEditor);

    // A fresh standalone tree is made each time the editor is built. It is not added to customData
    // or settings, and it carries transient UI state between controls: the message line, the last
    // knob and the matrix reset ids.
    messageCarrier = juce::ValueTree (ids::MESSAGE_CARRIER);
    messageCarrier.setProperty (ids::MESSAGE, nm::Welcome, nullptr);
    messageCarrier.setProperty (ids::LAST_KNOB_IDX, 1, nullptr);
    messageCarrier.setProperty (ids::modInput, -1, nullptr);
    messageCarrier.setProperty (ids::modOutput, -1, nullptr);
    messageCarrier.setProperty (ids::RESET_MATRIX_COL_ID, 1, nullptr);
    messageCarrier.setProperty (ids::RESET_MATRIX_ROW_ID, 1, nullptr);
    messageCarrier.setProperty (ids::RESET_MATRIX_COL_TRIG, 1, nullptr);
    messageCarrier.setProperty (ids::RESET_MATRIX_ROW_TRIG, 1, nullptr);
    messageCarrier.setProperty (ids::HELP_ENABLE, 1, nullptr);

    colours = theme.getChildWithName (ids::COLOURS);
    // The theme service and the factory share this look-and-feel, receive tree and message
    // carrier. Controls made by the factory therefore read and write the same state as the ones
    // made directly in this constructor.
    themeService = std::make_shared<ThemeHelper> (theme, lookAndFeel, receiveData, messageCarrier);
    widgetFactory = std::make_unique<GuiHelpers> (parameters, customData, &layoutUnit, messageCarrier, receiveData, theme, settings, options, lookAndFeel, themeService);

    // The background is made by the factory but added here as the window's first child. JUCE
    // stacks later children above earlier ones, so it stays behind everything.
    widgetFactory->addBackground (background, "BACKGROUND");
    addAndMakeVisible (*background);

    logo = std::make_shared<ZQ_Logo> (receiveData, themeService, "LOGO");
    addAndMakeVisible (*logo);
    widgetFactory->registerLogo (logo);

    // Only the two slice trees get the editor as a listener. The index-slice trees are only handed
    // on to the wave displays.
    slices1 = customData.getChildWithName (ids::SLICES1);
    indexSlices1 = customData.getChildWithName (ids::IDX_SLICES1);
    slices2 = customData.getChildWithName (ids::SLICES2);
    indexSlices2 = customData.getChildWithName (ids::IDX_SLICES2);
    slices1.addListener (this);
    slices2.addListener (this);

    infoDisplay = std::make_unique<ZQ_InfoDisplay> (colours);
    addAndMakeVisible (*infoDisplay);
    infoDisplay->setJustificationType (juce::Justification::centred);

    menuBack = std::make_unique<ZQ_MenuBack> (colours);
    addAndMakeVisible (*menuBack);

    // makeGroup numbers groups in call order and asserts that each number equals its Section
    // value, so the counter must start at 0.
    groupCounter = 0;
    // The entries are in Section order: entry i is the prefix and title of Section i. An empty
    // title makes makeGroup skip setText for that group.
    const std::pair<const char*, juce::String> groupTable[] = {
        { "WAVE_A_", nm::WAVE_A }, { "WAVE_B_", nm::WAVE_B }, { "MASTER_", nm::MASTER }, { "FILTER_", {} }, { "LFO1_", nm::LFO1 }, { "LFO2_", nm::LFO2 }, { "DELAY_", nm::DELAY_LOOPER }, { "REVERB_", nm::REVERB }, { "MOD01_", {} }, { "MOD2_", {} }, { "OSCA_", nm::OSC_A }, { "OSCB_", nm::OSC_B }, { "PANELS_", nm::PANEL }, { "TOPRIGHT_", {} }, { "SETTINGS_", nm::SETTINGS }, { "ENV1_", {} }, { "ENV2_", {} }, { "SAMPLE_LOAD1_", nm::LOAD_WAVE_A }, { "SAMPLE_LOAD2_", nm::LOAD_WAVE_B }, { "PRESETS_", nm::PRESETS }, { "MOD_MATRIX_", {} }, { "LFO3_", nm::LFO_3 }, { "LFO4_", nm::LFO_4 }, { "ENV3_", nm::ENV_3 }, { "ENV4_", nm::ENV_4 }, { "FX_MASTER_", nm::EFFECTS }, { "THEMES_", nm::THEMES }
    };
    for (int section = 0; section < numSections; ++section)
        makeGroup (receiveData, (Section) section, groupTable[section].second, groupTable[section].first);

    // Each list holds the groups of one panel. The lists follow the order of the panel button
    // captions: EFFECTS, MODS, OPTIONS, SAMPLES, PRESETS, MOD_MATRIX, THEMES.
    panelLists[0] = { groups[mod2], groups[mod1], groups[delay], groups[reverb], groups[fxMaster] };
    panelLists[1] = { groups[lfo1], groups[lfo2], groups[lfo3], groups[lfo4], groups[env3], groups[env4] };
    panelLists[2] = { groups[settingsSection] };
    panelLists[3] = { groups[sampleLoad1], groups[sampleLoad2] };
    panelLists[4] = { groups[presets] };
    panelLists[5] = { groups[modMatrix] };
    panelLists[6] = { groups[themes] };

    // One ModeLists instance serves every combo built in this constructor. Its lists are passed by
    // reference to the builders while it lives.
    const ModeLists lists;

    // Adding the logo to the top-right group takes it out of the window, where it was added above,
    // because a JUCE component has only one parent.
    groups[topRight]->hideFrame();
    groups[topRight]->addAndMakeVisible (*logo);

    // Embedding samples in the host project and in presets: a switch on the settings tree,
    // shown on the OPTIONS panel beside the interpolation QUALITY.
    sampleToChunk = std::make_shared<ZQ_Button> (messageCarrier, receiveData, themeService, ids::GLOBAL_SAMPLE_TO_CHUNK);
    sampleToChunk->setCaption (nm::SAVE_SAMPLE);
    // The switch's toggle Value refers to the settings property, so a click writes straight into
    // the settings tree without any parameter attachment.
    sampleToChunk->getToggleStateValue().referTo (settings.getPropertyAsValue (ids::GLOBAL_SAMPLE_TO_CHUNK, nullptr));
    sampleToChunk->setToggleable (true);
    sampleToChunk->setClickingTogglesState (true);
    sampleToChunk->setHelpText (HelpTexts::forControl (ids::GLOBAL_SAMPLE_TO_CHUNK));
    groups[settingsSection]->addAndMakeVisible (*sampleToChunk);
    widgetFactory->registerGroup (sampleToChunk);

    // The sample browsers keep the chosen path and the last-used path in separate properties. The
    // preset and theme browsers pass one identifier for both.
    widgetFactory->addFileBrowser (*groups[sampleLoad1], fileBrowsers[0], ids::SAMPLE_PATH1, ids::LAST_USED_PATH1, ZQ_FileBrowser::sampleBrowser, "SAMPLE", "SAMPLE_1");
    widgetFactory->addFileBrowser (*groups[sampleLoad2], fileBrowsers[1], ids::SAMPLE_PATH2, ids::LAST_USED_PATH2, ZQ_FileBrowser::sampleBrowser, "SAMPLE", "SAMPLE_2");
    widgetFactory->addFileBrowser (*groups[presets], fileBrowsers[2], ids::LOAD_PRESET, ids::LOAD_PRESET, ZQ_FileBrowser::presetBrowser, "PRESET", "PRESET_1");
    widgetFactory->addFileBrowser (*groups[themes], fileBrowsers[3], ids::LOAD_THEME, ids::LOAD_THEME, ZQ_FileBrowser::themeBrowser, "THEME", "THEME_1");

    // This must run before the wave and filter controls: the PWM and filter envelope amount knobs
    // take their parameter ids from matrix fields.
    buildMatrixPage();

    // Each waveform display joins its group before that group's controls, so the controls added
    // after it sit above it.
    buildWaveform (1);
    buildWaveControls (*groups[waveA], wave1, 1, lists);
    buildWaveform (2);
    buildWaveControls (*groups[waveB], wave2, 2, lists);
    buildSections (lists);
    buildPanelButtons();
    buildTopBar();
    // The step handlers need wave1 and wave2 to exist. applyKnobSettings dereferences controls
    // from every section, so it runs after all builders.
    assignSampleStepActions();
    applyKnobSettings();

    // Building the matrix fields wrote their value texts into MESSAGE; the window opens with
    // its greeting.
    messageCarrier.setProperty (ids::MESSAGE, nm::Welcome, nullptr);

    lookAndFeel->setWindowHeight ((int) settings.getProperty (ids::GLOBAL_HEIGHT, 0));

    // The editor hears changes to the slice index A, slice index B and slice count parameters of
    // both oscillators.
    for (auto* id : { "SLICE_INDEXA1", "SLICE_INDEXB1", "IDX_SLICE_TOTAL1", "SLICE_INDEXA2", "SLICE_INDEXB2", "IDX_SLICE_TOTAL2" })
        parameters->addParameterListener (id, this);

    // storedWavePanel gives a value from 1 to 4, hence the minus one. Because the state is set
    // with sendNotification, the radio group clears the other buttons and onClick runs
    // onWavePanelButton as it would for a user click.
    const int wavePanel = ViewSwitching::storedWavePanel (customData.getProperty (ids::WAVE_PANEL));
    topBar.wavePanels[(size_t) wavePanel - 1]->setToggleState (true, juce::sendNotification);

    // setSize uses the size chosen at the top of the constructor, after the minimum and fallback
    // rules have been applied.
    setSize (lastWidth, lastHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, 16384, 16384);
    // setFixedAspectRatio takes width over height. With it set, dragging one edge moves the other,
    // and the window stays a little wider than tall.
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (1.1111111640930176);

    // The stored matrix page is selected before the tree listeners below are attached.
    selectMatrixPage (ViewSwitching::storedMatrixPage (customData.getProperty (ids::MATRIX_PANEL_ID, 1)));

    // The listeners are attached only now, so the property writes made while building reach no
    // editor callback. Those writes include the matrix fields' texts in MESSAGE and the greeting.
    messageCarrier.addListener (this);
    customData.addListener (this);
    options.addListener (this);
    theme.addListener (this);

    // The background and logo get their looks directly here. The factory's refresh of every other
    // control waits for its settle timer.
    background->updateLook();
    logo->updateLook();
    updateCurrentPanel();
    startTimer (300);
    widgetFactory->scheduleRefresh();

    // These updates run after every control exists, since each may show or hide controls built
    // above.
    updateMatrixPanel();
    updateWavePanel();
    updateOscillatorView1();
    updateOscillatorView2();
    updateFilterRoutingView();
    updateUnisonModeView();

    quarnel->saveSettings();
}

// Draws nothing itself. The background child covers the window.
void QuarnelAudioProcessorEditor::paint (juce::Graphics&) {}

// Clicks are handled by each button's onClick lambda, not through this listener method.
void QuarnelAudioProcessorEditor::buttonClicked (juce::Button*) {}

void QuarnelAudioProcessorEditor::makeGroup (juce::ValueTree receive, Section section, const juce::String& title, const juce::String& prefix)
{
    // The post-increment gives 0 to the first group. The assertion catches a groupTable out of
    // step with the Section enum in debug builds.
    const int number = groupCounter++;
    jassert (number == (int) section);
    auto group = std::make_shared<ZQ_Group> (receive, number, themeService, prefix);
    // The group owns its two buttons; the refresh list shares the group's ownership.
    widgetFactory->registerGroup (std::shared_ptr<ZQ_Button> (group, &group->getRandomButton()));
    widgetFactory->registerGroup (std::shared_ptr<ZQ_Button> (group, &group->getDefaultButton()));
    // An empty title leaves the group's text untouched.
    if (title.isNotEmpty())
        group->setText (title);
    group->setVisible (true);
    // Calling addChildComponent after setVisible(true) has the same effect as addAndMakeVisible.
    addChildComponent (*group);
    groups[(size_t) section] = group;
}

void QuarnelAudioProcessorEditor::setKnobDisplay (ZQ_Slider& knob, float scale, double offset, bool integer)
{
    knob.setDisplay (scale, offset, integer);
}

// emplace_back appends an empty holder and returns a reference to it. The builder fills it within
// the same call, and the reference is not kept afterwards.
std::unique_ptr<QuarnelAudioProcessorEditor::SliderAttachment>& QuarnelAudioProcessorEditor::newSliderAttachment()
{
    return sliderAttachments.emplace_back();
}

std::unique_ptr<QuarnelAudioProcessorEditor::ButtonAttachment>& QuarnelAudioProcessorEditor::newButtonAttachment()
{
    return buttonAttachments.emplace_back();
}

// Builds one oscillator's waveform display. Oscillator 1 selects every first-oscillator buffer,
// tree, id and scan vector, and any other value selects the second set.
void QuarnelAudioProcessorEditor::buildWaveform (int oscillator)
{
    const bool first = oscillator == 1;
    auto& view = first ? waveform1 : waveform2;
    view = std::make_unique<ZQ_WaveDisplay> (parameters, first ? sampleBuffer1 : sampleBuffer2, customData, first ? slices1 : slices2, first ? indexSlices1 : indexSlices2, options, first ? oscillatorIds1 : oscillatorIds2, receiveData, messageCarrier, themeService, first ? ids::wavemenu::WAVEFORM_1 : ids::wavemenu::WAVEFORM_2, first ? ids::ROOT_NOTE1 : ids::ROOT_NOTE2, first ? playHeads1 : playHeads2, first ? waveScan1 : waveScan2);
    // Without a processor pointer the display is still made but not linked to the global voice or
    // an oscillator. Oscillator n maps to processor index n - 1.
    if (quarnel != nullptr)
    {
        view->followAudio (quarnel->getGlobalVoice());
        view->followOscillator (quarnel->getOscillator (first ? 0 : 1));
    }
    groups[first ? waveA : waveB]->addAndMakeVisible (*view);
    // The display's help text is cleared, so hovering it shows none.
    view->setHelpText ({});
}

// Builds every wave-section control of one oscillator into group. Each control name ends in the
// oscillator number, which is also how HelpTexts finds its text.
void QuarnelAudioProcessorEditor::buildWaveControls (ZQ_Group& group, WaveControls& c, int oscillator, const ModeLists& lists)
{
    auto& f = *widgetFactory;
    const juce::String n (oscillator);
    const bool first = oscillator == 1;
    // Each call through these helpers asks for a fresh attachment holder, so every knob and toggle
    // keeps its own attachment for the editor's lifetime.
    auto knob = [&] (Knob& target, const juce::String& id, const juce::String& caption, int drag = defaultDrag)
    { f.addKnob (group, target, newSliderAttachment(), id, caption, HelpTexts::forControl (id), drag); };
    auto toggle = [&] (Toggle& target, const juce::String& id, const juce::String& caption)
    { f.addParameterButton (group, target, newButtonAttachment(), id, caption, HelpTexts::forControl (id)); };
    auto action = [&] (Toggle& target, const juce::String& id, const juce::String& caption)
    { f.addActionButton (group, target, id, caption, HelpTexts::forControl (id)); };
    auto combo = [&] (Combo& target, const juce::String& id, const juce::String& caption, const ModeLists::List& items)
    { f.addComboBox (group, target, id, caption, HelpTexts::forControl (id), 0, items); };

    knob (c.sampleStart, "SAMPLE_START" + n, nm::Start);
    knob (c.loopStart, "LOOP_START" + n, nm::Loop_ST);
    knob (c.loopLength, "LOOP_LENGTH" + n, nm::Length);
    knob (c.loopXfade, "LOOP_XFADE" + n, nm::Xfade);
    toggle (c.reverse, "ENABLE_REVERSE" + n, nm::LessGreater);
    toggle (c.loop, "ENABLE_LOOP" + n, nm::LOOP_Sample);
    toggle (c.xfade, "ENABLE_XFADE" + n, nm::XFADE);
    action (c.previous, "WAV_PREV" + n, nm::Less);
    action (c.next, "WAV_NEXT" + n, nm::Greater);
    combo (c.waveMode, "WAV_MODE" + n, nm::WAVE_MODE, lists.waveMode);
    // The slice knobs take longer drags than the default 200: 300 for index A and the slice count,
    // 500 for index B.
    knob (c.sliceIndexA, "SLICE_INDEXA" + n, nm::INDEX_A, 300);
    knob (c.sliceTotal, "IDX_SLICE_TOTAL" + n, nm::SLICES, 300);
    knob (c.sliceIndexB, "SLICE_INDEXB" + n, nm::INDEX_B, 500);
    knob (c.fadeAttack, "FADE_ATTACK" + n, nm::ATTACK);
    knob (c.fadeDecay, "FADE_DECAY" + n, nm::DECAY);
    combo (c.fadeMode, "FADE_MODE" + n, nm::FADE, lists.fadeMode);
    knob (c.sliceScale, "SLICE_SCALE" + n, nm::SCALE);
    // NORMALIZEn is a CUSTOM_DATA property, not a parameter, so it gets a property button and no
    // attachment.
    f.addPropertyButton (group, c.normalize, "NORMALIZE" + n, nm::Caret, HelpTexts::forControl ("NORMALIZE" + n));
    knob (c.fadeEdges, "FADE_EDGES" + n, nm::EDGES);
    knob (c.pulseWidth, "PULSE_WIDTH" + n, nm::PW);
    // The PWM knob drives the matrix amount of LFO 1 on the pulse width; its name is the
    // matrix field's, so the matrix page is built first.
    const auto pwmId = getMatrixField (5, first ? 18 : 19).getControlName();
    // The knob takes the matrix field's name as its parameter id. Its help text is therefore found
    // under that name, MATRIX_5_18 or MATRIX_5_19.
    knob (c.pulseWidthMod, pwmId, nm::PWM);
    action (c.randomWave, "RANDOM_WAVE" + n, nm::W);
    toggle (c.autoMode, "AUTO_MODE" + n, nm::AUTO);
    // Only the first oscillator's scan size and module FM frequency knobs get the longer drags of
    // 1000 and 600.
    knob (c.waveScanSize, "WAVESCAN_SIZE" + n, nm::SIZE, first ? 1000 : defaultDrag);
    toggle (c.waveScanStack, "WAVESCAN_STACK" + n, nm::STACK);
    knob (c.waveScanSpread, "WAVESCAN_SPREAD" + n, nm::SPREAD_WaveScan);
    knob (c.triLevel, "TRIOSC_VOL_SIN" + n, nm::TRI);
    knob (c.sawLevel, "TRIOSC_VOL_SAW" + n, nm::SAW);
    knob (c.squareLevel, "TRIOSC_VOL_SQU" + n, nm::SQUARE);
    knob (c.subLevel, "TRIOSC_VOL_SUB" + n, nm::SUB);
    knob (c.triPhase, "TRIOSC_PHA_SIN" + n, nm::PHASE_Tri);
    knob (c.sawPhase, "TRIOSC_PHA_SAW" + n, nm::PHASE_Saw);
    knob (c.squarePhase, "TRIOSC_PHA_SQU" + n, nm::PHASE_Square);
    combo (c.moduleMode, "TRIOSC_MODE" + n, nm::MODE_OscModule, lists.oscModuleMode);
    knob (c.modLevel, "TRIOSC_FM_VOL" + n, nm::MOD_LEVEL);
    knob (c.modFreq, "TRIOSC_FM_FREQ" + n, nm::MOD_FREQ, first ? 600 : defaultDrag);
    combo (c.modMode, "TRIOSC_FM_MODE" + n, nm::MOD_MODE, lists.oscModuleModulation);
    toggle (c.pure, "TRIOSC_FM_PURE" + n, nm::PURE);
    knob (c.moduleLevel, "TRIOSC_MASTER" + n, nm::LEVEL_OscModule);

    // The PWM knob is built, bound and given its settings like the others, but it starts hidden.
    c.pulseWidthMod->setVisible (false);

    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    // The random-wave click has no parameter. It goes through ThemeTree::countUp on the
    // RANDOM_WAVEn property of receiveData. The lambda copies n, and it checks the SafePointer,
    // which becomes null once the editor is deleted.
    c.randomWave->onClick = [safe, n]
    {
        if (safe != nullptr)
            ThemeTree::countUp (safe->receiveData, "RANDOM_WAVE" + n);
    };
    // Runs after the attachment has stored the new value (the attachment listens first).
    c.pure->onClick = [safe, first]
    {
        if (safe != nullptr)
            first ? safe->updateOscillatorView1() : safe->updateOscillatorView2();
    };
}

// Builds one oscillator's tuning, unison, noise and filter-mix controls. withLink adds the
// envelope link button, and only oscillator 1 passes true.
void QuarnelAudioProcessorEditor::buildOscillatorControls (ZQ_Group& group, OscillatorControls& c, int oscillator, const ModeLists& lists, bool withLink)
{
    auto& f = *widgetFactory;
    const juce::String n (oscillator);
    auto knob = [&] (Knob& target, const juce::String& id, const juce::String& caption, int drag = defaultDrag)
    { f.addKnob (group, target, newSliderAttachment(), id, caption, HelpTexts::forControl (id), drag); };
    auto toggle = [&] (Toggle& target, const juce::String& id, const juce::String& caption)
    { f.addParameterButton (group, target, newButtonAttachment(), id, caption, HelpTexts::forControl (id)); };

    knob (c.semitone, "SEMITONE" + n, nm::SemiTone, 500);
    knob (c.fineTune, "FINE_TUNE" + n, nm::Fine_Tune);
    knob (c.unisonAmount, "UNI_AMT" + n, nm::Uni_Amt);
    knob (c.unisonDetune, "UNI_DETUNE" + n, nm::Detune);
    knob (c.unisonSpread, "UNI_SPREAD" + n, nm::Spread);
    knob (c.noise, "NOISE_LEVEL" + n, nm::NOISE);
    // The oscillator's knob is FILTER_MIXn, separate from the filter section's FILTER_MIX knob.
    knob (c.filterMix, "FILTER_MIX" + n, oscillator == 1 ? nm::FILTER_Mix1 : nm::FILTER_Mix2);
    toggle (c.loopMode, "VOL_LOOP_MODE" + n, nm::LOOP_VolEnv);
    f.addComboBox (group, c.unisonMode, "UNI_MODE" + n, nm::Mode_Unison, HelpTexts::forControl ("UNI_MODE" + n), 0, lists.unisonMode);
    toggle (c.unisonSync, "UNI_SYNC" + n, nm::SYNC);
    // The link is a CUSTOM_DATA property shared by both oscillators, so the button carries the
    // unnumbered ENVELOPE_LINK name.
    if (withLink)
        f.addPropertyButton (group, c.envelopeLink, ids::ENVELOPE_LINK, nm::LINK_Envelope, HelpTexts::forControl (ids::ENVELOPE_LINK));

    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    const bool first = oscillator == 1;
    // A unison sync click refreshes the matching oscillator view, as the PURE toggle's click does.
    c.unisonSync->onClick = [safe, first]
    {
        if (safe != nullptr)
            first ? safe->updateOscillatorView1() : safe->updateOscillatorView2();
    };
}

// Builds one oscillator's amplitude envelope knobs into its own group. Only the scale knob gets
// the long 1200 drag.
void QuarnelAudioProcessorEditor::buildAmpEnvelope (ZQ_Group& group, AmpEnvelopeControls& c, int oscillator)
{
    auto& f = *widgetFactory;
    const juce::String n (oscillator);
    auto knob = [&] (Knob& target, const juce::String& id, const juce::String& caption, int drag = defaultDrag)
    { f.addKnob (group, target, newSliderAttachment(), id, caption, HelpTexts::forControl (id), drag); };

    knob (c.attack, "VOL_ATTACK" + n, nm::Attack_Env);
    knob (c.decay, "VOL_DECAY" + n, nm::Decay_Env);
    knob (c.sustain, "VOL_SUSTAIN" + n, nm::Sustain_Env);
    knob (c.release, "VOL_RELEASE" + n, nm::Release_Env);
    knob (c.scale, "VOL_SCALE" + n, nm::BEATS_Env, 1200);
    knob (c.shape, "VOL_SHAPE" + n, nm::SHAPE_Env);
    knob (c.velocity, "VELO_VOL" + n, nm::VELOCITY);
}

// Builds the filter, settings, master, effects, oscillator, envelope, LFO and modulation-unit
// controls. The knobIn, toggleIn and comboIn helpers choose the target group by Section and look
// up help by parameter id.
void QuarnelAudioProcessorEditor::buildSections (const ModeLists& lists)
{
    auto& f = *widgetFactory;
    auto knobIn = [&] (Section s, Knob& target, const juce::String& id, const juce::String& caption, int drag = defaultDrag)
    { f.addKnob (*groups[s], target, newSliderAttachment(), id, caption, HelpTexts::forControl (id), drag); };
    auto toggleIn = [&] (Section s, Toggle& target, const juce::String& id, const juce::String& caption)
    { f.addParameterButton (*groups[s], target, newButtonAttachment(), id, caption, HelpTexts::forControl (id)); };
    auto comboIn = [&] (Section s, Combo& target, const juce::String& id, const juce::String& caption, const ModeLists::List& items)
    { f.addComboBox (*groups[s], target, id, caption, HelpTexts::forControl (id), 0, items); };
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);

    auto& fc = filterControls;
    knobIn (filter, fc.cutoff1, "FIL_CUTOFF1", nm::Cutoff_Filter1);
    knobIn (filter, fc.reso1, "FIL_RESO1", nm::RESO_Filter1);
    // The envelope amount knobs are bound to matrix fields (9,0) and (9,1), which are row FILTER
    // ENV on columns CUT 1 and CUT 2, and take those fields' names.
    knobIn (filter, fc.envAmount1, getMatrixField (9, 0).getControlName(), nm::ENV_AMT_Filter1);
    knobIn (filter, fc.mix, "FILTER_MIX", nm::MIX_FilterMix);
    knobIn (filter, fc.cutoff2, "FIL_CUTOFF2", nm::Cutoff_Filter2);
    knobIn (filter, fc.reso2, "FIL_RESO2", nm::RESO_Filter2);
    knobIn (filter, fc.envAmount2, getMatrixField (9, 1).getControlName(), nm::ENV_AMT_Filter2);
    knobIn (filter, fc.attack, "FIL_ATTACK", nm::Attack_Filter);
    knobIn (filter, fc.decay, "FIL_DECAY", nm::Decay_Filter);
    knobIn (filter, fc.sustain, "FIL_SUSTAIN", nm::Sustain_Filter);
    knobIn (filter, fc.release, "FIL_RELEASE", nm::Release_Filter);
    knobIn (filter, fc.scale, "FIL_SCALE", nm::BEATS_Filter, 1200);
    knobIn (filter, fc.shape, "FIL_SHAPE", nm::SHAPE_Filter);
    knobIn (filter, fc.velocity, "VELO_FIL1", nm::VELOCITY);
    comboIn (filter, fc.mode1, "FIL_MODE1", nm::Mode_Filter1, lists.filterType);
    comboIn (filter, fc.routing, "FILTER_ROUTING", nm::ROUTING, lists.filterRouting);
    toggleIn (filter, fc.loopMode, "FIL_LOOP_MODE", nm::LOOP_ModEnv);
    comboIn (filter, fc.mode2, "FIL_MODE2", nm::Mode_Filter2, lists.filterType);
    toggleIn (filter, fc.cutoffLink, "CUTOFF_LINK", nm::LINK_Cutoff);

    // QUALITY sits in the settings group, beside the sample-embedding switch made in the
    // constructor.
    comboIn (settingsSection, interpolation, "INTERP_MODE", nm::QUALITY, lists.interpolation);

    auto& m = masterControls;
    knobIn (master, m.vibrato, "VIB_AMT", nm::Vibrato);
    knobIn (master, m.vibratoFreq, "VIB_FREQ", nm::Vib_Freq);
    knobIn (master, m.strain, "MECHANICS", nm::Strain);
    knobIn (master, m.warble, "WARBLE", nm::Warble);
    knobIn (master, m.warbleFreq, "WARBLE_FREQ", nm::freq);
    knobIn (master, m.masterVolume, "MASTER_VOL", nm::Master);
    knobIn (master, m.lowCut, "LOW_CUT", nm::Low_Cut);
    toggleIn (master, m.vibratoWheel, "VIB_MW", nm::Wheel);
    knobIn (master, m.bitDepth, "RED_BIT", nm::Bit_Depth);
    knobIn (master, m.bitMix, "RED_MIX", nm::BD_Mix);
    knobIn (master, m.saturate, "SATURATION", nm::SATURATE);
    knobIn (master, m.decimateMix, "DECIMATE_AMT", nm::DEC_MIX);
    knobIn (master, m.decimate, "DECIMATE_FREQ", nm::DECIMATE);
    knobIn (master, m.drive, "FIL_DRIVE", nm::Drive);
    knobIn (master, m.pitchBend, "PITCH_BEND", nm::P_Bend);
    comboIn (master, m.polyphony, "POLY_TOTAL", nm::POLY, lists.polyphony);
    comboIn (master, m.voiceFxOrder, "VOICE_FX_ORDER", nm::VOICE_FX_ORDER, lists.voiceFxOrder);
    // The drive knob is built and bound but hidden.
    m.drive->setVisible (false);

    knobIn (fxMaster, fxMix, "FX_MIX", nm::FX_Mix);
    comboIn (fxMaster, fxOrder, "FX_ORDER", nm::FX_Order, lists.fxOrder);

    auto& r = reverbControls;
    knobIn (reverb, r.mix, "REV_MIX", nm::Mix_Reverb);
    knobIn (reverb, r.damp, "REV_DAMP", nm::Damp);
    knobIn (reverb, r.size, "REV_SIZE", nm::Size);
    knobIn (reverb, r.width, "REV_WIDTH", nm::Width);
    knobIn (reverb, r.time, "REVERB_TIME", nm::TIME);

    auto& d = delayControls;
    knobIn (delay, d.mix, "DEL_MIX", nm::MIX_Delay);
    knobIn (delay, d.beats, "DEL_TIMEL", nm::Beats, 1000);
    knobIn (delay, d.offset, "DEL_TIMER", nm::Offset);
    knobIn (delay, d.feedback, "DEL_TIME", nm::Feedback_Delay);
    knobIn (delay, d.mod, "DEL_MOD", nm::Mod);
    knobIn (delay, d.freq, "DEL_FREQ", nm::Freq_Delay);
    toggleIn (delay, d.bypass, "DEL_BYPASS", nm::Bypass);
    f.addActionButton (*groups[delay], d.clear, ids::DEL_CLEAR, nm::Clear, HelpTexts::forControl (ids::DEL_CLEAR));
    // Clear has no parameter. Each click bumps DEL_CLEAR on customData through ThemeTree::countUp,
    // guarded by the SafePointer.
    d.clear->onClick = [safe]
    {
        if (safe != nullptr)
            ThemeTree::countUp (safe->customData, ids::DEL_CLEAR);
    };
    toggleIn (delay, d.comb, "DEL_COMB", nm::COMB);

    // The ENV1_ and ENV2_ groups hold only the amplitude envelopes, and both have their frames
    // hidden.
    buildOscillatorControls (*groups[oscA], osc1, 1, lists, true);
    buildAmpEnvelope (*groups[env1], ampEnv1, 1);
    groups[env1]->hideFrame();
    buildOscillatorControls (*groups[oscB], osc2, 2, lists, false);
    buildAmpEnvelope (*groups[env2], ampEnv2, 2);
    // The second link button shows the same CUSTOM_DATA property; it is made after ENV2_.
    f.addPropertyButton (*groups[oscB], osc2.envelopeLink, ids::ENVELOPE_LINK, nm::LINK_Envelope, HelpTexts::forControl (ids::ENVELOPE_LINK));
    groups[env2]->hideFrame();

    // Pass i builds LFO i + 1 with prefixes LFO1_ to LFO4_, which match the HelpTexts keys.
    const Section lfoSections[] = { lfo1, lfo2, lfo3, lfo4 };
    for (int i = 0; i < 4; ++i)
    {
        const auto s = lfoSections[i];
        const juce::String prefix = "LFO" + juce::String (i + 1) + "_";
        auto& l = lfos[(size_t) i];
        knobIn (s, l.freq, prefix + "FREQ", nm::Freq_Lfo);
        knobIn (s, l.beats, prefix + "MULTI", nm::BEATS_Lfo, 1200);
        knobIn (s, l.fade, prefix + "FADE", nm::Fade, 1200);
        knobIn (s, l.level, prefix + "LEVEL", nm::Level);
        toggleIn (s, l.reset, prefix + "RESET", nm::T);
        toggleIn (s, l.sync, prefix + "SYNC", nm::Sync);
        comboIn (s, l.shape, prefix + "SHAPE", nm::Shape, lists.lfoShape);
        toggleIn (s, l.mono, prefix + "MONO", nm::M);
        // Each LFO's sync toggle is built and bound, then hidden.
        l.sync->setVisible (false);
    }

    const Section unitSections[] = { mod1, mod2 };
    for (int i = 0; i < 2; ++i)
    {
        const auto s = unitSections[i];
        const juce::String prefix = "MOD" + juce::String (i + 1) + "_";
        auto& u = modUnits[(size_t) i];
        // The captions differ per unit and are chosen by i. The ids carry the MOD1_ or MOD2_
        // prefix.
        knobIn (s, u.mix, prefix + "MIX", i == 0 ? nm::Mix_Mod1 : nm::Mix_Mod2);
        knobIn (s, u.freq, prefix + "FREQ", i == 0 ? nm::Freq_Mod1 : nm::Freq_Mod2);
        knobIn (s, u.depth, prefix + "DEPTH", i == 0 ? nm::Depth_Mod1 : nm::Depth_Mod2);
        knobIn (s, u.centre, prefix + "CENTRE", i == 0 ? nm::Centre_Mod1 : nm::Centre_Mod2);
        knobIn (s, u.feedback, prefix + "FBK", i == 0 ? nm::Feedback_Mod1 : nm::Feedback_Mod2);
        comboIn (s, u.mode, prefix + "MODE", i == 0 ? nm::MODE_Mod1 : nm::MODE_Mod2, lists.modulatorType);
        comboIn (s, u.shape, prefix + "SHAPE", i == 0 ? nm::SHAPE_Mod1 : nm::SHAPE_Mod2, lists.lfoShape);
        knobIn (s, u.beats, prefix + "BPM", i == 0 ? nm::BEATS_Mod1 : nm::BEATS_Mod2, 1200);
    }

    const Section envSections[] = { env3, env4 };
    for (int i = 0; i < 2; ++i)
    {
        const auto s = envSections[i];
        // i + 3 gives envelopes 3 and 4, so the prefixes are ENV3_ and ENV4_.
        const juce::String prefix = "ENV" + juce::String (i + 3) + "_";
        auto& e = modEnvelopes[(size_t) i];
        knobIn (s, e.attack, prefix + "ATTACK", nm::Attack_Env);
        knobIn (s, e.decay, prefix + "DECAY", nm::Decay_Env);
        knobIn (s, e.sustain, prefix + "SUSTAIN", nm::Sustain_Env);
        knobIn (s, e.release, prefix + "RELEASE", nm::Release_Env);
        knobIn (s, e.scale, prefix + "SCALE", nm::BEATS_Env, 1200);
        knobIn (s, e.shape, prefix + "SHAPE", nm::SHAPE_Env);
        toggleIn (s, e.loopMode, prefix + "LOOP_MODE", nm::LOOP_ModEnv);
    }
}

// Builds the seven panel buttons in radio group 1 with prefixes PANEL1_ to PANEL7_. A click calls
// onPanelButton with the 1-based number, so OPTIONS passes 3.
void QuarnelAudioProcessorEditor::buildPanelButtons()
{
    const juce::String captions[] = { nm::EFFECTS, nm::MODS, nm::OPTIONS, nm::SAMPLES, nm::PRESETS, nm::MOD_MATRIX, nm::THEMES };
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    for (int i = 0; i < 7; ++i)
    {
        const juce::String prefix = "PANEL" + juce::String (i + 1) + "_";
        // The factory first puts each button into the panels group. The loop below then moves six
        // of them to the window.
        widgetFactory->addPanelButton (*groups[panels], panelButtons[(size_t) i], captions[i], HelpTexts::forControl (prefix + "panel"), 1, prefix);
        // The lambda copies i, so each button reports its own number, not the loop's final value.
        panelButtons[(size_t) i]->onClick = [safe, i]
        {
            if (safe != nullptr)
                safe->onPanelButton (i + 1);
        };
    }

    // Six sit on the window itself, side by side: a radio group works only among siblings, and
    // OPTIONS is the only way to the interpolation and sample-embedding settings. THEMES would
    // show an empty lower part (the theme browser is on PRESETS): it stays, hidden, in its group.
    for (int i = 0; i < 6; ++i)
        addAndMakeVisible (*panelButtons[(size_t) i]);
    panelButtons[6]->setVisible (false);
}

// Builds the top-right bar: four wave-panel buttons in radio group 2, separate from the panel
// buttons, the two oscillator enables, four global knobs and the load-default action.
void QuarnelAudioProcessorEditor::buildTopBar()
{
    auto& f = *widgetFactory;
    auto& group = *groups[topRight];
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    const juce::String captions[] = { nm::WAVE_A, nm::WAVE_B, nm::DUAL, nm::DUAL_F };
    for (int i = 0; i < 4; ++i)
    {
        const juce::String prefix = "WAVE_PANEL" + juce::String (i + 1) + "_";
        f.addPanelButton (group, topBar.wavePanels[(size_t) i], captions[i], HelpTexts::forControl (prefix + "panel"), 2, prefix);
        // onWavePanelButton receives 1 to 4, in caption order: WAVE_A, WAVE_B, DUAL, DUAL_F.
        topBar.wavePanels[(size_t) i]->onClick = [safe, i]
        {
            if (safe != nullptr)
                safe->onWavePanelButton (i + 1);
        };
    }

    // The enable toggles are parameter buttons, so their state lives in the processor's parameters
    // like the section toggles.
    f.addParameterButton (group, topBar.oscEnable1, newButtonAttachment(), "OSC_ENABLE1", nm::A, HelpTexts::forControl ("OSC_ENABLE1"));
    f.addParameterButton (group, topBar.oscEnable2, newButtonAttachment(), "OSC_ENABLE2", nm::B, HelpTexts::forControl ("OSC_ENABLE2"));
    f.addKnob (group, topBar.pitchRate, newSliderAttachment(), "PITCH_RATE", nm::Rate, HelpTexts::forControl ("PITCH_RATE"), defaultDrag);
    f.addKnob (group, topBar.oscSpread, newSliderAttachment(), "OSC_SPREAD", nm::SPREAD_Osc, HelpTexts::forControl ("OSC_SPREAD"), defaultDrag);
    f.addKnob (group, topBar.oscMix, newSliderAttachment(), "OSC_MIX", nm::OSC_MIX, HelpTexts::forControl ("OSC_MIX"), defaultDrag);
    f.addKnob (group, topBar.oscMaster, newSliderAttachment(), "OSC_MASTER", nm::LEVEL_Osc, HelpTexts::forControl ("OSC_MASTER"), defaultDrag);
    f.addActionButton (group, topBar.loadDefault, ids::LOAD_DEFAULT, nm::LOAD_DEF, HelpTexts::forControl (ids::LOAD_DEFAULT));
    // Load-default has no parameter. Each click bumps LOAD_DEFAULT on receiveData.
    topBar.loadDefault->onClick = [safe]
    {
        if (safe != nullptr)
            ThemeTree::countUp (safe->receiveData, ids::LOAD_DEFAULT);
    };
}

// Maps oscillator 1 or 2 to processor index 0 or 1. When getOscillator returns nothing, no sample
// loads. next set to true steps forward, and false steps back.
void QuarnelAudioProcessorEditor::loadNeighbourSample (int oscillator, bool next)
{
    if (auto sampleOscillator = quarnel->getOscillator (oscillator - 1))
        sampleOscillator->loadAdjacentSample (next);
}

// buildWaveControls only creates the previous and next buttons, so their handlers are set here
// after both wave sections exist.
void QuarnelAudioProcessorEditor::assignSampleStepActions()
{
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    for (int oscillator : { 1, 2 })
    {
        auto& c = oscillator == 1 ? wave1 : wave2;
        c.previous->onClick = [safe, oscillator]
        {
            if (safe != nullptr)
                safe->loadNeighbourSample (oscillator, false);
        };
        c.next->onClick = [safe, oscillator]
        {
            if (safe != nullptr)
                safe->loadNeighbourSample (oscillator, true);
        };
    }
}

// Applies per-knob display, centring, step and quick-value settings. Every knob named here must
// already have been built.
void QuarnelAudioProcessorEditor::applyKnobSettings()
{
    // These knobs get scale 1, offset 0 and non-integer display. Strain, warble and the second
    // unit's centre get scale 1000.
    for (auto* knob : { &masterControls.bitDepth, &masterControls.pitchBend, &osc1.semitone, &osc2.semitone, &osc1.unisonAmount, &osc2.unisonAmount, &ampEnv1.scale, &ampEnv2.scale, &ampEnv1.shape, &ampEnv2.shape, &modEnvelopes[0].scale, &modEnvelopes[1].scale, &modEnvelopes[0].shape, &modEnvelopes[1].shape, &lfos[0].beats, &lfos[1].beats, &lfos[2].beats, &lfos[3].beats, &delayControls.beats, &delayControls.offset, &modUnits[0].freq, &modUnits[1].freq, &modUnits[0].centre, &topBar.pitchRate, &filterControls.scale, &filterControls.shape, &reverbControls.time, &modUnits[0].beats, &modUnits[1].beats, &lfos[0].fade })
        setKnobDisplay (**knob, 1.0f, 0.0, false);
    for (auto* knob : { &masterControls.strain, &masterControls.warble, &modUnits[1].centre })
        setKnobDisplay (**knob, 1000.0f, 0.0, false);
    // Integer display is set on wave 1's index A and B knobs with scale 63, and on both slice
    // counts with scale 1.
    setKnobDisplay (*wave1.sliceIndexA, 63.0f, 0.0, true);
    setKnobDisplay (*wave1.sliceIndexB, 63.0f, 0.0, true);
    setKnobDisplay (*wave1.sliceTotal, 1.0f, 0.0, true);
    setKnobDisplay (*wave2.sliceTotal, 1.0f, 0.0, true);
    // The filter mix knob is the only one given an offset: scale 200 with -100. Both envelope
    // amount knobs use scale 100.
    setKnobDisplay (*filterControls.mix, 200.0f, -100.0, false);
    setKnobDisplay (*filterControls.envAmount1, 100.0f, 0.0, false);
    setKnobDisplay (*filterControls.envAmount2, 100.0f, 0.0, false);

    // The two filter type combos and the polyphony combo lose their step buttons.
    filterControls.mode1->hideStepButtons();
    filterControls.mode2->hideStepButtons();
    masterControls.polyphony->hideStepButtons();

    // Centred mode is set on the knobs listed here, including both PWM knobs, which stay hidden.
    for (auto* knob : { &filterControls.envAmount1, &filterControls.envAmount2, &filterControls.shape, &osc1.noise, &osc2.noise, &topBar.pitchRate, &modUnits[0].feedback, &modUnits[1].feedback, &lfos[0].fade, &lfos[2].fade, &lfos[3].fade, &topBar.oscMix, &topBar.oscSpread, &osc1.semitone, &osc1.fineTune, &osc2.semitone, &osc2.fineTune, &ampEnv1.shape, &ampEnv2.shape, &osc1.filterMix, &osc2.filterMix, &ampEnv1.velocity, &ampEnv2.velocity, &filterControls.velocity, &wave1.pulseWidthMod, &wave2.pulseWidthMod, &filterControls.mix })
        (*knob)->setCentredMode();

    // JUCE reports changes to these two sliders only on mouse release. Their attached parameters
    // therefore receive one value per drag, not one per movement.
    wave1.fadeAttack->getInnerSlider().setChangeNotificationOnlyOnRelease (true);
    wave1.fadeDecay->getInnerSlider().setChangeNotificationOnlyOnRelease (true);

    // Shift-click steps are 12 for the semitone knobs and 4 for the delay beats and the three
    // envelope scale knobs.
    osc1.semitone->setShiftClickStep (12.0f);
    osc2.semitone->setShiftClickStep (12.0f);
    for (auto* knob : { &delayControls.beats, &ampEnv1.scale, &ampEnv2.scale, &filterControls.scale })
        (*knob)->setShiftClickStep (4.0f);

    // The twelve quick values are kept in a member that lives as long as the editor. The same list
    // goes to every LFO, envelope, unit and delay beat knob below.
    quickValues = { 2, 4, 6, 8, 16, 24, 32, 48, 64, 96, 128, 256 };
    for (auto* knob : { &lfos[0].beats, &lfos[1].beats, &lfos[2].beats, &lfos[3].beats, &ampEnv1.scale, &ampEnv2.scale, &filterControls.scale, &modEnvelopes[0].scale, &modEnvelopes[1].scale, &modUnits[0].beats, &modUnits[1].beats, &delayControls.beats })
        (*knob)->setQuickValues (quickValues);
}
