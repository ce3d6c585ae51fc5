/*
 * Applies changes in the editor's shared value trees and slice parameters to the controls: the
 * panel, wave panel and matrix page shown, the oscillator controls shown or dimmed, and the
 * dimming of filter and unison controls. valueTreePropertyChanged dispatches each changed property
 * to one updater. Each updater reads the stored value from customData, asks ViewSwitching what it
 * means and sets visibility, toggle state or enabled look. The select and button handlers only
 * write customData, so a click reaches the view through the same listener path as a loaded value.
 * parameterChanged only raises a flag that the editor's timer reads later.
 */
#include "editor/QuarnelAudioProcessorEditor.h"

#include "editor/switching/ViewSwitching.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

// Reactions to the shared trees and the slice parameters, the selectors and the view updaters.
// What each selector and mode shows is ViewSwitching's; here it is applied to the controls.

namespace
{
// Null entries in a list are skipped.
void setComponentsVisible (const std::vector<std::shared_ptr<ZQ_Group>>& list, bool visible)
{
    for (const auto& group : list)
        if (group != nullptr)
            group->setVisible (visible);
}

// A dimmed toggle takes no clicks and is drawn faint, like a dimmed knob.
void setButtonLook (ZQ_Button& button, bool enabled)
{
    button.setEnabled (enabled);
    // A dimmed toggle is drawn at 38/255 opacity, about 15 percent.
    button.setAlpha (enabled ? 1.0f : 38.0f / 255.0f);
    button.repaint();
}

void turnOn (juce::Button& button)
{
    // The state is set only when the button is off and without notification, so no click handler
    // runs and customData is not written back.
    if (! button.getToggleState())
        button.setToggleState (true, juce::dontSendNotification);
}
} // namespace

void QuarnelAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only changes from messageCarrier reach the carrier branch below, and only when none of the
    // named properties before it matched.
    const bool fromCarrier = tree == messageCarrier;
    auto is = [&property] (const juce::Identifier& id)
    { return property == id; };

    // Changes to these two triggers are dropped before any other branch.
    if (is (ids::DEFAULT_TRIGGER) || is (ids::RANDOM_TRIGGER))
        return;

    // A button node changed (a menu choice, a paste, a loaded theme): every button drawn from
    // it shows the change, not only the one whose menu made it.
    if (const auto parent = tree.getParent(); parent.hasType (ids::BUTTON) && parent.getParent() == theme)
    {
        widgetFactory->refreshButtonsDrawnFrom (tree);
        return;
    }

    // The processor reports what failed (a preset or theme that could not be saved) on OPTIONS:
    // the info bar shows it at once, whether help texts are on or not, until the next help text.
    if (tree == options && is (ids::MESSAGE))
    {
        const auto text = options.getProperty (ids::MESSAGE).toString();
        messageCarrier.setProperty (ids::MESSAGE, text, nullptr);
        if (infoDisplay != nullptr)
            infoDisplay->setText (text, juce::dontSendNotification);
        return;
    }
    // The first matching branch wins, so a property named here is never handled as a carrier
    // property even when it comes from messageCarrier.
    if (is (ids::OPEN_COLOURS))
        openThemeWindow();
    else if (is (ids::WAV_MODE1) || is (ids::FADE_MODE1) || is (ids::TRIOSC_MODE1))
        refreshOscillatorViewSoon (1);
    else if (is (ids::WAV_MODE2) || is (ids::FADE_MODE2) || is (ids::TRIOSC_MODE2))
        refreshOscillatorViewSoon (2);
    else if (is (ids::CURRENT_PANEL))
        updateCurrentPanel();
    else if (is (ids::WAVE_PANEL) || is (ids::ENVELOPE_LINK))
        updateWavePanel();
    else if (is (ids::MATRIX_PANEL_ID))
        updateMatrixPanel();
    else if (is (ids::REFRESH_THEME))
        widgetFactory->scheduleRefresh();
    else if (fromCarrier)
    {
        if (is (ids::LAST_KNOB_IDX))
            receiveData.setProperty (ids::LAST_KNOB_IDX, messageCarrier.getProperty (ids::LAST_KNOB_IDX), nullptr);
        else if (is (ids::REPAINT_INC) || is (ids::REPAINT_DEF) || is (ids::REPAINT_RAND))
            widgetFactory->refreshButtonLook();
        else if (is (ids::RESET_MATRIX_COL_TRIG))
            setMatrixColumn ((int) messageCarrier.getProperty (ids::RESET_MATRIX_COL_ID), 0.0f);
        else if (is (ids::RESET_MATRIX_ROW_TRIG))
            setMatrixRow ((int) messageCarrier.getProperty (ids::RESET_MATRIX_ROW_ID), 0.0f);
    }
    else if (is (ids::TRIOSC_FM_MODE1))
        updateOscillatorView1();
    else if (is (ids::TRIOSC_FM_MODE2))
        updateOscillatorView2();
    else if (is (ids::FILTER_ROUTING))
        updateFilterRoutingView();
    else if (is (ids::UNI_MODE1) || is (ids::UNI_MODE2))
        updateUnisonModeView();
}

void QuarnelAudioProcessorEditor::refreshOscillatorViewSoon (int oscillator)
{
    // Each change schedules its own refresh, which reads the values current when it runs; an
    // editor closed meanwhile is not touched.
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);
    // The lambda runs on the message thread about 2 ms later; several changes in that time each
    // schedule their own refresh.
    juce::Timer::callAfterDelay (2, [safe, oscillator]
                                 {
                                     if (safe != nullptr)
                                         oscillator == 1 ? safe->updateOscillatorView1() : safe->updateOscillatorView2(); });
}

// Any thread (automation and learnt controllers call this on the audio thread): only a flag.
// The editor's timer brings the slice displays up to date on the message thread.
void QuarnelAudioProcessorEditor::parameterChanged (const juce::String& parameterId, float)
{
    // This matches "SLICE_INDEXA1", "SLICE_INDEXB2", "IDX_SLICE_TOTAL1" and the like. The value is
    // ignored because refreshSliceDisplays reads the current ones. The release store pairs with
    // the timer's acquire exchange.
    if (parameterId.startsWith ("SLICE_INDEX") || parameterId.startsWith ("IDX_SLICE_TOTAL"))
        sliceDisplaysStale.store (true, std::memory_order_release);
}

void QuarnelAudioProcessorEditor::refreshSliceDisplays()
{
    for (int oscillator : { 1, 2 })
    {
        auto& c = oscillator == 1 ? wave1 : wave2;
        const auto& slices = oscillator == 1 ? slices1 : slices2;
        const auto* total = parameters->getRawParameterValue ("IDX_SLICE_TOTAL" + juce::String (oscillator));

        if (c.sliceIndexA != nullptr)
            setKnobDisplay (*c.sliceIndexA, (float) (slices.getNumChildren() - 1), 0.0, true);
        if (c.sliceIndexB != nullptr && total != nullptr)
            setKnobDisplay (*c.sliceIndexB, (float) (int) total->load(), 0.0, true);
    }
}

//==============================================================================
void QuarnelAudioProcessorEditor::selectPanel (int panel)
{
    // The stored value is normalised before it is compared, so choosing the panel already stored
    // writes nothing.
    if (ViewSwitching::storedPanel (customData.getProperty (ids::CURRENT_PANEL)) != panel)
        customData.setProperty (ids::CURRENT_PANEL, panel, nullptr);
}

void QuarnelAudioProcessorEditor::selectWavePanel (int panel)
{
    if (ViewSwitching::storedWavePanel (customData.getProperty (ids::WAVE_PANEL)) != panel)
        customData.setProperty (ids::WAVE_PANEL, panel, nullptr);
}

void QuarnelAudioProcessorEditor::selectMatrixPage (int page)
{
    if (ViewSwitching::storedMatrixPage (customData.getProperty (ids::MATRIX_PANEL_ID)) != page)
        customData.setProperty (ids::MATRIX_PANEL_ID, page, nullptr);
}

// A radio group turning a button off reports a click too: only the button that is on selects.
void QuarnelAudioProcessorEditor::onPanelButton (int panel)
{
    // Panel numbers are 1-based; button panel p sits at index p - 1.
    if (panelButtons[(size_t) panel - 1]->getToggleState())
        selectPanel (panel);
}

void QuarnelAudioProcessorEditor::onWavePanelButton (int panel)
{
    if (topBar.wavePanels[(size_t) panel - 1]->getToggleState())
        selectWavePanel (panel);
}

void QuarnelAudioProcessorEditor::onMatrixPageButton (int page)
{
    if (matrixPageButtons[(size_t) page - 1]->getToggleState())
        selectMatrixPage (page);
}

//==============================================================================
void QuarnelAudioProcessorEditor::updateCurrentPanel()
{
    const auto view = ViewSwitching::panelView (ViewSwitching::storedPanel (customData.getProperty (ids::CURRENT_PANEL)));

    for (const auto& list : panelLists)
        setComponentsVisible (list, false);

    // A buttonOn of 0 turns no button on.
    if (view.buttonOn > 0)
        turnOn (*panelButtons[(size_t) view.buttonOn - 1]);
    for (int list : view.listsShown)
        setComponentsVisible (panelLists[(size_t) list - 1], true);
}

void QuarnelAudioProcessorEditor::updateWavePanel()
{
    const int wavePanel = ViewSwitching::storedWavePanel (customData.getProperty (ids::WAVE_PANEL));
    const bool link = (bool) customData.getProperty (ids::ENVELOPE_LINK);

    // The prefixes are matched as strings against the names that wavePanelGroups returns; a
    // returned name missing from this table shows nothing.
    static const std::pair<Section, const char*> upper[] = {
        { waveA, "WAVE_A_" }, { waveB, "WAVE_B_" }, { oscA, "OSCA_" }, { oscB, "OSCB_" }, { env1, "ENV1_" }, { env2, "ENV2_" }, { master, "MASTER_" }, { filter, "FILTER_" }
    };
    for (const auto& [section, prefix] : upper)
        groups[(size_t) section]->setVisible (false);

    for (const auto& shown : ViewSwitching::wavePanelGroups (wavePanel, link))
        for (const auto& [section, prefix] : upper)
            if (shown == prefix)
                groups[(size_t) section]->setVisible (true);

    // The set of shown groups has changed, so the layout is computed again.
    resized();
}

void QuarnelAudioProcessorEditor::updateMatrixPanel()
{
    const int page = ViewSwitching::storedMatrixPage (customData.getProperty (ids::MATRIX_PANEL_ID));
    // A page outside 1 to 4 leaves the page buttons as they are, but the layout is still redone.
    if (page >= 1 && page <= 4)
        matrixPageButtons[(size_t) page - 1]->setToggleState (true, juce::dontSendNotification);
    resized();
}

//==============================================================================
void QuarnelAudioProcessorEditor::updateOscillatorView1() { updateOscillatorView (1); }
void QuarnelAudioProcessorEditor::updateOscillatorView2() { updateOscillatorView (2); }

void QuarnelAudioProcessorEditor::updateOscillatorView (int oscillator)
{
    using C = ViewSwitching::OscillatorControl;
    const juce::String n (oscillator);
    auto& c = oscillator == 1 ? wave1 : wave2;
    const auto& slices = oscillator == 1 ? slices1 : slices2;

    // Each mode within its list's values; any other reads as a missing one, 0, which shows no
    // mode's controls.
    const auto mode = [this, &n] (const char* property, int highest)
    { return StoredNumber::toInt (customData.getProperty (property + n), 1, highest, 0); };

    ViewSwitching::OscillatorInputs in;
    // A value outside 1 to its highest mode reads as 0: a WAV_MODE of 12 gives 0, which shows no
    // mode's controls.
    in.waveMode = mode ("WAV_MODE", 9);
    in.fadeMode = mode ("FADE_MODE", 4);
    in.triMode = mode ("TRIOSC_MODE", 12);
    in.fmMode = mode ("TRIOSC_FM_MODE", 18);
    // If the parameter does not exist, in.sync keeps the default of OscillatorInputs; sync counts
    // as on for any nonzero value, pure only from 0.5 up.
    if (const auto* sync = parameters->getRawParameterValue ("UNI_SYNC" + n))
        in.sync = sync->load() != 0.0f;
    if (const auto* pure = parameters->getRawParameterValue ("TRIOSC_FM_PURE" + n))
        in.pure = pure->load() >= 0.5f;

    // The chain modes need a sample with more than two slices; a chain mode without them gives
    // way to its split mode, whose view follows with the next refresh.
    const auto chain = ViewSwitching::chainModes (in.waveMode, slices.isValid() ? slices.getNumChildren() : 0);
    auto& waveModeList = c.waveMode->getCombo();
    // Item ids 3 and 4 are enabled or disabled together by chain.selectable.
    waveModeList.setItemEnabled (4, chain.selectable);
    waveModeList.setItemEnabled (3, chain.selectable);
    if (chain.replacementMode != 0)
        customData.setProperty ("WAV_MODE" + n, chain.replacementMode, nullptr);

    const auto view = ViewSwitching::oscillatorView (in);

    // Slots are indexed by OscillatorControl, the same way as view.shown and view.enabledLook; a
    // slot left null is skipped below.
    std::array<juce::Component*, ViewSwitching::oscillatorControlCount> controls {};
    auto set = [&controls] (C control, juce::Component* component)
    { controls[(size_t) control] = component; };
    set (C::sliceIndexA, c.sliceIndexA.get());
    set (C::sliceIndexB, c.sliceIndexB.get());
    set (C::sliceTotal, c.sliceTotal.get());
    set (C::start, c.sampleStart.get());
    set (C::loopStart, c.loopStart.get());
    set (C::loopLength, c.loopLength.get());
    set (C::loopXfade, c.loopXfade.get());
    set (C::fadeAttack, c.fadeAttack.get());
    set (C::fadeDecay, c.fadeDecay.get());
    set (C::fadeMode, c.fadeMode.get());
    set (C::sliceScale, c.sliceScale.get());
    set (C::xfadeButton, c.xfade.get());
    set (C::fadeEdges, c.fadeEdges.get());
    set (C::normalise, c.normalize.get());
    set (C::pulseWidth, c.pulseWidth.get());
    set (C::pwm, c.pulseWidthMod.get());
    set (C::scanSize, c.waveScanSize.get());
    set (C::loopButton, c.loop.get());
    set (C::stackButton, c.waveScanStack.get());
    set (C::scanSpread, c.waveScanSpread.get());
    set (C::waveform, (oscillator == 1 ? waveform1 : waveform2).get());
    set (C::triVolume, c.triLevel.get());
    set (C::sawVolume, c.sawLevel.get());
    set (C::squareVolume, c.squareLevel.get());
    set (C::triPhase, c.triPhase.get());
    set (C::sawPhase, c.sawPhase.get());
    set (C::squarePhase, c.squarePhase.get());
    set (C::subVolume, c.subLevel.get());
    set (C::triMode, c.moduleMode.get());
    set (C::fmFrequency, c.modFreq.get());
    set (C::fmLevel, c.modLevel.get());
    set (C::fmMode, c.modMode.get());
    set (C::pure, c.pure.get());
    set (C::level, c.moduleLevel.get());
    set (C::autoMode, c.autoMode.get());
    set (C::reverse, c.reverse.get());
    set (C::randomWave, c.randomWave.get());
    set (C::previous, c.previous.get());
    set (C::next, c.next.get());

    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i] == nullptr)
            continue;
        controls[i]->setVisible (view.shown[i]);
        // Only components that are ZQ_Slider take an enabled look; any other control only has its
        // visibility set.
        if (const auto look = view.enabledLook[i])
            if (auto* knob = dynamic_cast<ZQ_Slider*> (controls[i]))
                knob->setEnabledLook (*look);
    }

    repaint();
}

void QuarnelAudioProcessorEditor::updateFilterRoutingView()
{
    using F = ViewSwitching::FilterControl;
    auto& f = filterControls;
    // A routing value outside 1 to 9 reads as 0.
    const auto looks = ViewSwitching::filterRoutingLooks (StoredNumber::toInt (customData.getProperty (ids::FILTER_ROUTING), 1, 9, 0));
    auto look = [&looks] (F control)
    { return looks[(size_t) control]; };

    f.cutoff1->setEnabledLook (look (F::cutoff1));
    f.reso1->setEnabledLook (look (F::reso1));
    f.envAmount1->setEnabledLook (look (F::envelopeAmount1));
    f.mode1->setEnabledLook (look (F::mode1));
    f.cutoff2->setEnabledLook (look (F::cutoff2));
    f.reso2->setEnabledLook (look (F::reso2));
    f.envAmount2->setEnabledLook (look (F::envelopeAmount2));
    f.mode2->setEnabledLook (look (F::mode2));
    f.mix->setEnabledLook (look (F::mix));
    // The link is a button, so its dimming goes through setButtonLook rather than setEnabledLook.
    setButtonLook (*f.cutoffLink, look (F::link));
    osc1.filterMix->setEnabledLook (look (F::oscillatorFilter1));
    osc2.filterMix->setEnabledLook (look (F::oscillatorFilter2));
}

void QuarnelAudioProcessorEditor::updateUnisonModeView()
{
    const auto unisonMode = [this] (const juce::Identifier& property)
    { return StoredNumber::toInt (customData.getProperty (property), 1, 9, 0); };

    // A unison mode outside 1 to 9 reads as 0 before ViewSwitching decides whether detune is
    // dimmed.
    osc1.unisonDetune->setEnabledLook (ViewSwitching::detuneUndimmed (unisonMode (ids::UNI_MODE1)));
    osc2.unisonDetune->setEnabledLook (ViewSwitching::detuneUndimmed (unisonMode (ids::UNI_MODE2)));
}

//==============================================================================
// Each field's attachment writes its amount on the message thread once the asynchronous
// change arrives.
void QuarnelAudioProcessorEditor::setMatrixRow (int row, float value)
{
    // A row outside the matrix is ignored.
    if (! juce::isPositiveAndBelow (row, ModMatrixNames::numSources))
        return;
    for (auto& field : matrixRows[(size_t) row].fields)
        field->getSlider().setValue (value, juce::sendNotificationAsync);
}

void QuarnelAudioProcessorEditor::setMatrixColumn (int column, float value)
{
    if (! juce::isPositiveAndBelow (column, ModMatrixNames::numDestinations))
        return;
    for (auto& row : matrixRows)
        row.fields[(size_t) column]->getSlider().setValue (value, juce::sendNotificationAsync);
}

void QuarnelAudioProcessorEditor::resetMatrix()
{
    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        setMatrixRow (row, 0.0f);
}
