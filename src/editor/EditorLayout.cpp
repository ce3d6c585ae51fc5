/*
 * Places the editor's children from the window size. resized sizes the background, stores the size
 * in the settings, and builds one WindowLayout that the rest reuses. It then places the info bar,
 * the top bar and every section group, followed by the panel buttons, the controls inside the
 * panels and the matrix page. The stored wave panel and matrix page in customData choose where the
 * groups go and which matrix columns are placed.
 */
#include "editor/QuarnelAudioProcessorEditor.h"

#include "editor/layout/WindowLayout.h"
#include "editor/switching/ViewSwitching.h"
#include "processor/Identifiers.h"

// Placing of the window's panels and controls from the window size. The places themselves are
// WindowLayout's; here they are handed to the named controls.

namespace
{
// A control that was never created is skipped, so the layout works with any subset of controls.
void place (juce::Component* component, juce::Rectangle<int> bounds)
{
    if (component != nullptr)
        component->setBounds (bounds);
}

// Each control goes to the next column of one row: with a first column of 0 and row 1, three
// controls land in cells (0,1), (1,1) and (2,1). Each element must offer get() returning a
// component pointer.
template <typename Pointer>
void placeCells (std::initializer_list<Pointer*> controls, const WindowLayout& layout, int firstColumn, int row)
{
    int column = firstColumn;
    for (auto* control : controls)
        place (control->get(), layout.cell (column++, row));
}

// The first rectangle goes to the group's defaults button and the second to its randomise button.
void placeDefaultRandom (ZQ_Group& group, std::pair<juce::Rectangle<int>, juce::Rectangle<int>> places)
{
    group.getDefaultButton().setBounds (places.first);
    group.getRandomButton().setBounds (places.second);
}
} // namespace

void QuarnelAudioProcessorEditor::resized()
{
    const int width = getWidth(), height = getHeight();
    if (background != nullptr)
        background->setBounds (getLocalBounds());

    // The size is written to the settings and read back from there, so lastWidth and lastHeight
    // hold exactly what the settings now store.
    settings.setProperty (ids::GLOBAL_WIDTH, width, nullptr);
    settings.setProperty (ids::GLOBAL_HEIGHT, height, nullptr);
    lastWidth = (int) settings.getProperty (ids::GLOBAL_WIDTH);
    lastHeight = (int) settings.getProperty (ids::GLOBAL_HEIGHT);
    if (lookAndFeel != nullptr)
        lookAndFeel->setWindowHeight (lastHeight);

    const WindowLayout layout (width, height);
    // The unit is kept for later use, whether or not the controls exist yet.
    layoutUnit = layout.units().unit;

    // setSize in the constructor runs this before the controls exist.
    if (groups[themes] == nullptr || infoDisplay == nullptr)
        return;

    infoDisplay->setBounds (layout.infoDisplay());
    // The top bar must get its bounds here, because layoutPanels reads its width and height to lay
    // out the bar's contents.
    groups[topRight]->setBounds (layout.topBar());

    // The chosen wave panel is passed to every group lookup, so a group's place can depend on
    // which wave panel is shown.
    const int wavePanel = ViewSwitching::storedWavePanel (customData.getProperty (ids::WAVE_PANEL));
    static const std::pair<Section, const char*> placed[] = {
        { waveA, "WAVE_A_" },
        { waveB, "WAVE_B_" },
        { master, "MASTER_" },
        { filter, "FILTER_" },
        { oscA, "OSCA_" },
        { oscB, "OSCB_" },
        { env1, "ENV1_" },
        { env2, "ENV2_" },
        { env3, "ENV3_" },
        { env4, "ENV4_" },
        { settingsSection, "SETTINGS_" },
        { sampleLoad1, "SAMPLE_LOAD1_" },
        { sampleLoad2, "SAMPLE_LOAD2_" },
        { themes, "THEMES_" },
        { presets, "PRESETS_" },
        { modMatrix, "MOD_MATRIX_" },
        { fxMaster, "FX_MASTER_" },
        { mod1, "MOD01_" },
        { mod2, "MOD2_" },
        { lfo1, "LFO1_" },
        { lfo2, "LFO2_" },
        { lfo3, "LFO3_" },
        { lfo4, "LFO4_" },
        { reverb, "REVERB_" },
        { delay, "DELAY_" },
    };
    // Each group's rectangle is looked up by its prefix, and the group is indexed by its Section
    // value.
    for (const auto& [section, prefix] : placed)
        groups[(size_t) section]->setBounds (layout.group (prefix, wavePanel));

    if (menuBack != nullptr)
        menuBack->setBounds (layout.menuStrip());
    // The groups are placed before the controls, because layoutPanels and layoutMatrixPanel read
    // group sizes.
    layoutPanelButtons (layout);
    layoutPanels (layout);
}

void QuarnelAudioProcessorEditor::layoutPanelButtons (const WindowLayout& layout)
{
    // An entry whose text after PANEL reads 3 places panelButtons[2] at position i, so the button
    // order on screen follows panelButtonOrder and not the array order.
    for (size_t i = 0; i < WindowLayout::panelButtonOrder.size(); ++i)
    {
        const int number = WindowLayout::panelButtonOrder[i].fromFirstOccurrenceOf ("PANEL", false, false).getIntValue();
        place (panelButtons[(size_t) number - 1].get(), layout.panelButton ((int) i));
    }
}

void QuarnelAudioProcessorEditor::layoutPanels (const WindowLayout& layout)
{
    const auto& u = layout.units();

    // Wave groups.
    const auto waveBox = layout.waveGroup();
    // cell gives the same rectangle for the same column and row whatever the group, so wave A and
    // wave B controls get equal bounds.
    for (auto [section, cPtr] : { std::pair { waveA, &wave1 }, std::pair { waveB, &wave2 } })
    {
        auto& c = *cPtr;
        placeCells<Knob> ({ &c.sampleStart, &c.loopStart, &c.loopLength, &c.loopXfade, &c.sliceScale }, layout, 0, 1);
        // These controls get the same bounds as the knob already placed in that cell, so several
        // controls share one place.
        for (auto* k : { &c.sliceTotal, &c.triPhase })
            place (k->get(), layout.cell (0, 1));
        for (auto* k : { &c.sliceIndexA, &c.sliceIndexB, &c.waveScanSize, &c.sawPhase })
            place (k->get(), layout.cell (1, 1));
        for (auto* k : { &c.fadeAttack, &c.fadeEdges, &c.waveScanSpread, &c.squarePhase })
            place (k->get(), layout.cell (2, 1));
        for (auto* k : { &c.fadeDecay, &c.pulseWidth })
            place (k->get(), layout.cell (3, 1));
        place (c.pulseWidthMod.get(), layout.cell (4, 1));
        placeCells<Knob> ({ &c.triLevel, &c.sawLevel, &c.squareLevel, &c.subLevel, &c.modLevel, &c.modFreq, &c.moduleLevel }, layout, 0, 0);

        place (c.previous.get(), waveBox.previous);
        place (c.next.get(), waveBox.next);
        place (c.randomWave.get(), waveBox.randomWave);
        place (c.reverse.get(), waveBox.reverseAndPure);
        place (c.pure.get(), waveBox.reverseAndPure);
        place (c.loop.get(), waveBox.loop);
        for (auto* t : { &c.xfade, &c.normalize, &c.waveScanStack })
            place (t->get(), waveBox.xfadeNormaliseStack);
        place (c.autoMode.get(), waveBox.autoMode);
        place (c.waveMode.get(), waveBox.waveMode);
        place (c.fadeMode.get(), waveBox.fadeAndMode);
        place (c.moduleMode.get(), waveBox.fadeAndMode);
        place (c.modMode.get(), waveBox.modMode);
        // Wave A gets the first waveform view and wave B the second.
        place ((section == waveA ? waveform1 : waveform2).get(), waveBox.view);
        // The buttons are placed through the group, because they belong to the group component.
        placeDefaultRandom (*groups[(size_t) section], { waveBox.defaultButton, waveBox.randomButton });
    }

    // Oscillator and amplitude envelope groups.
    const auto oscBox = layout.oscillatorGroup();
    for (auto [section, cPtr] : { std::pair { oscA, &osc1 }, std::pair { oscB, &osc2 } })
    {
        auto& c = *cPtr;
        placeCells<Knob> ({ &c.semitone, &c.fineTune, &c.unisonAmount, &c.unisonDetune, &c.unisonSpread, &c.noise, &c.filterMix }, layout, 0, 0);
        place (c.unisonMode.get(), oscBox.unisonMode);
        place (c.loopMode.get(), oscBox.loop);
        place (c.unisonSync.get(), oscBox.sync);
        place (c.envelopeLink.get(), oscBox.link);
        placeDefaultRandom (*groups[(size_t) section], { oscBox.defaultButton, oscBox.randomButton });
    }
    // Each amplitude envelope's seven knobs fill row 1, cells 0 to 6.
    for (auto* e : { &ampEnv1, &ampEnv2 })
        placeCells<Knob> ({ &e->attack, &e->decay, &e->sustain, &e->release, &e->scale, &e->shape, &e->velocity }, layout, 0, 1);

    // Master.
    auto& m = masterControls;
    placeCells<Knob> ({ &m.vibrato, &m.vibratoFreq, &m.strain, &m.warble, &m.warbleFreq, &m.lowCut, &m.masterVolume }, layout, 0, 0);
    placeCells<Knob> ({ &m.bitDepth, &m.bitMix, &m.saturate, &m.decimate, &m.decimateMix, &m.drive, &m.pitchBend }, layout, 0, 1);
    const auto masterBox = layout.masterGroup();
    place (m.vibratoWheel.get(), masterBox.wheel);
    place (m.polyphony.get(), masterBox.poly);
    place (m.voiceFxOrder.get(), masterBox.voiceFxOrder);

    // The FX mix takes the first cell of the top row.
    place (fxMix.get(), layout.cell (0, 0));
    place (fxOrder.get(), layout.fxOrder());

    // Filter.
    auto& f = filterControls;
    placeCells<Knob> ({ &f.cutoff1, &f.reso1, &f.envAmount1, &f.mix, &f.cutoff2, &f.reso2, &f.envAmount2 }, layout, 0, 0);
    placeCells<Knob> ({ &f.attack, &f.decay, &f.sustain, &f.release, &f.scale, &f.shape, &f.velocity }, layout, 0, 1);
    const auto filterBox = layout.filterGroup();
    place (f.mode1.get(), filterBox.mode1);
    place (f.routing.get(), filterBox.routing);
    place (f.mode2.get(), filterBox.mode2);
    place (f.cutoffLink.get(), filterBox.link);
    place (f.loopMode.get(), filterBox.loop);

    place (interpolation.get(), layout.quality());
    place (sampleToChunk.get(), layout.sampleToChunk());

    // LFOs, third wide.
    const auto lfoBox = layout.lfoGroup();
    // Every LFO gets the same cells and the same shape, mono and reset places.
    for (auto& l : lfos)
    {
        placeCells<Knob> ({ &l.freq, &l.beats, &l.fade, &l.level }, layout, 0, 0);
        place (l.shape.get(), lfoBox.shape);
        place (l.mono.get(), lfoBox.mono);
        place (l.reset.get(), lfoBox.reset);
    }
    // The LFO groups are a third wide, and their defaults and randomise buttons are placed for
    // that width.
    for (auto section : { lfo1, lfo2, lfo3, lfo4 })
        placeDefaultRandom (*groups[(size_t) section], layout.defaultRandom (u.third));

    for (auto& e : modEnvelopes)
    {
        placeCells<Knob> ({ &e.attack, &e.decay, &e.sustain, &e.release, &e.scale, &e.shape }, layout, 0, 0);
        // All modulation envelopes share one loop-mode place.
        place (e.loopMode.get(), layout.modEnvelopeLoop());
    }

    auto& d = delayControls;
    placeCells<Knob> ({ &d.mix, &d.beats, &d.offset, &d.feedback, &d.mod, &d.freq }, layout, 0, 0);
    const auto delayBox = layout.delayToggles();
    // The delay toggles take the first three places of delayToggles, in the order bypass, clear,
    // comb.
    place (d.bypass.get(), delayBox[0]);
    place (d.clear.get(), delayBox[1]);
    place (d.comb.get(), delayBox[2]);

    auto& r = reverbControls;
    placeCells<Knob> ({ &r.mix, &r.damp, &r.size, &r.width, &r.time }, layout, 0, 0);

    const auto modBox = layout.modulationGroup();
    // Every modulation unit gets the same knob cells and the same mode and shape places.
    for (auto& mu : modUnits)
    {
        placeCells<Knob> ({ &mu.mix, &mu.freq, &mu.beats, &mu.depth, &mu.centre, &mu.feedback }, layout, 0, 0);
        place (mu.mode.get(), modBox.mode);
        place (mu.shape.get(), modBox.shape);
    }

    // These groups are half wide, so their button pair is placed for half width.
    for (auto section : { master, filter, env3, env4, delay, reverb, mod1, mod2 })
        placeDefaultRandom (*groups[(size_t) section], layout.defaultRandom (u.half));

    for (auto& browser : fileBrowsers)
        place (browser.get(), layout.browser());

    // Top bar.
    const auto& bar = *groups[topRight];
    // The bar's size set in resized is read back here, so this placement follows the top bar's
    // current bounds.
    const auto top = layout.topBarContent (bar.getWidth(), bar.getHeight());
    place (logo.get(), top.logo);
    for (size_t i = 0; i < top.wavePanelButtons.size(); ++i)
        place (topBar.wavePanels[i].get(), top.wavePanelButtons[i]);
    place (topBar.oscEnable1.get(), top.oscillatorEnables[0]);
    place (topBar.oscEnable2.get(), top.oscillatorEnables[1]);
    place (topBar.pitchRate.get(), top.knobs[0]);
    place (topBar.oscSpread.get(), top.knobs[1]);
    place (topBar.oscMix.get(), top.knobs[2]);
    place (topBar.oscMaster.get(), top.knobs[3]);
    place (topBar.loadDefault.get(), top.loadDefault);

    // The matrix comes last, because it reads the matrix group's width set earlier in resized.
    layoutMatrixPanel (layout);
}

void QuarnelAudioProcessorEditor::layoutMatrixPanel (const WindowLayout& layout)
{
    // The stored page chooses which columns are placed, and matrixPage computes them from the
    // matrix group's current width.
    const int page = ViewSwitching::storedMatrixPage (customData.getProperty (ids::MATRIX_PANEL_ID));
    const auto m = layout.matrixPage (groups[modMatrix]->getWidth(), page);

    for (size_t k = 0; k < matrixPageButtons.size(); ++k)
    {
        place (matrixPageButtons[k].get(), m.pageButtons[k]);
        // The page buttons are shown on every layout pass.
        if (matrixPageButtons[k] != nullptr)
            matrixPageButtons[k]->setVisible (true);
    }
    place (matrixReset.get(), m.reset);

    // Hides every field and column label but the page's.
    showMatrixPage (page);

    // For example, with a firstColumn of 8 and a pageColumns of 8, fields 8 to 15 of each shown
    // source row are placed, along with that row's label.
    for (int source = 0; source < WindowLayout::MatrixPage::shownSources; ++source)
    {
        for (int i = 0; i < WindowLayout::MatrixPage::pageColumns; ++i)
            place (matrixRows[(size_t) source].fields[(size_t) (m.firstColumn + i)].get(), m.field (source, m.firstColumn + i));
        place (rowLabels[(size_t) source].get(), m.sourceLabel (source));
    }
    // When destinationLabels is set, column label firstColumn + i goes to destination slot i, so
    // the labels follow the page.
    if (m.destinationLabels)
        for (int i = 0; i < WindowLayout::MatrixPage::pageColumns; ++i)
            place (columnLabels[(size_t) (m.firstColumn + i)].get(), m.destinationLabel (i));
}
