#include "editor/QuarnelAudioProcessorEditor.h"
#include "editor/layout/WindowLayout.h"
#include "processor/Identifiers.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Editor = QuarnelAudioProcessorEditor;

void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A processor on a fresh data folder with its editor open.
struct OpenEditor
{
    ScopedTestHome home;
    QuarnelAudioProcessor processor;
    std::unique_ptr<Editor> editor { static_cast<Editor*> (processor.createEditor()) };
    juce::ValueTree custom { processor.getCustomData() };

    ~OpenEditor()
    {
        editor.reset();
        pump();
    }

    void set (const juce::Identifier& property, const juce::var& value) { custom.setProperty (property, value, nullptr); }

    // Pressing a button as the mouse does: on, with a click.
    static void press (juce::Button& button) { button.setToggleState (true, juce::sendNotification); }

    int buttonsOn() const
    {
        int on = 0;
        for (auto& b : editor->panelButtons)
            on += b->getToggleState() ? 1 : 0;
        return on;
    }
};

using S = Editor::Section;
const std::array<std::vector<S>, 7> panelSections { {
    { S::mod2, S::mod1, S::delay, S::reverb, S::fxMaster },
    { S::lfo1, S::lfo2, S::lfo3, S::lfo4, S::env3, S::env4 },
    { S::settingsSection },
    { S::sampleLoad1, S::sampleLoad2 },
    { S::presets, S::themes },
    { S::modMatrix },
    {},
} };

// The panel's sections are shown (with the theme browser beside the presets), no other panel's.
void expectPanelShown (Editor& editor, int panel)
{
    for (size_t list = 0; list < panelSections.size(); ++list)
        for (auto section : panelSections[list])
            EXPECT_EQ (editor.getGroup (section).isVisible(), (int) list == panel - 1 || (panel == 5 && list == 6)) << "section " << (int) section;
}
} // namespace

TEST (EditorView, EveryPanelButtonShowsItsPanelWithOneButtonOn)
{
    OpenEditor e;
    auto& editor = *e.editor;

    // One radio group among siblings: the six shown buttons sit on the window, each in its own
    // place. THEMES would lead to an empty lower part: it is not shown.
    std::vector<juce::Rectangle<int>> places;
    for (int panel = 1; panel <= 6; ++panel)
    {
        auto& button = *editor.panelButtons[(size_t) panel - 1];
        EXPECT_EQ (button.getParentComponent(), &editor) << panel;
        EXPECT_TRUE (button.isVisible()) << panel;
        EXPECT_FALSE (button.getBounds().isEmpty()) << panel;
        for (const auto& other : places)
            EXPECT_FALSE (button.getBounds().intersects (other)) << panel;
        places.push_back (button.getBounds());
    }
    EXPECT_FALSE (editor.panelButtons[6]->isShowing());
    EXPECT_FALSE (editor.panelButtons[6]->isVisible());
    EXPECT_NE (editor.panelButtons[6]->getParentComponent(), &editor);

    for (int panel : { 5, 3, 1, 6, 2, 4, 3 })
    {
        SCOPED_TRACE (panel);
        e.press (*editor.panelButtons[(size_t) panel - 1]);
        EXPECT_EQ ((int) e.custom[ids::CURRENT_PANEL], panel);
        EXPECT_EQ (e.buttonsOn(), 1);
        EXPECT_TRUE (editor.panelButtons[(size_t) panel - 1]->getToggleState());
        expectPanelShown (editor, panel);
    }
}

TEST (EditorView, RestoredPanelValuesAndRepeatedPresses)
{
    OpenEditor e;
    auto& editor = *e.editor;

    e.press (*editor.panelButtons[0]);
    // Out of range falls back to the effects panel.
    e.set (ids::CURRENT_PANEL, 42);
    EXPECT_TRUE (editor.getGroup (S::delay).isVisible());
    EXPECT_TRUE (editor.panelButtons[0]->getToggleState());

    // The button turned off by the radio group does not select its own panel.
    e.set (ids::CURRENT_PANEL, 1);
    int writes = 0;
    struct Counter : juce::ValueTree::Listener
    {
        int& n;
        explicit Counter (int& count)
            : n (count) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { n += p == juce::Identifier (ids::CURRENT_PANEL) ? 1 : 0; }
    } counter (writes);
    e.custom.addListener (&counter);
    e.press (*editor.panelButtons[4]);
    e.custom.removeListener (&counter);
    EXPECT_EQ (writes, 1);
    EXPECT_EQ ((int) e.custom[ids::CURRENT_PANEL], 5);
}

// A preset or host state may hold a panel number that names no panel shown: 7 (THEMES, whose
// browser sits on PRESETS), or an edited value. The effects panel is shown with its button lit,
// whether the editor is open during the restore or opened after it, and a click on PRESETS
// (lit before the restore) shows the presets again.
TEST (EditorView, AStoredPanelThatNamesNoShownPanelShowsTheEffectsPanel)
{
    for (const auto* stored : { "7", "0", "-1", "abc", "8" })
        for (bool openDuringRestore : { true, false })
        {
            SCOPED_TRACE (juce::String (stored) + (openDuringRestore ? ", editor open" : ", editor opened after"));
            OpenEditor e;
            e.press (*e.editor->panelButtons[4]);

            auto document = e.processor.createStateXml();
            document->getChildByName ("CUSTOM_DATA")->setAttribute ("CURRENT_PANEL", stored);
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (*document, state);

            if (! openDuringRestore)
                e.editor.reset();
            e.processor.setStateInformation (state.getData(), (int) state.getSize());
            ASSERT_EQ (e.custom[ids::CURRENT_PANEL].toString(), juce::String (stored));
            if (! openDuringRestore)
                e.editor.reset (static_cast<Editor*> (e.processor.createEditor()));

            auto& editor = *e.editor;
            expectPanelShown (editor, 1);
            EXPECT_TRUE (editor.panelButtons[0]->getToggleState());
            EXPECT_EQ (e.buttonsOn(), 1);

            e.press (*editor.panelButtons[4]);
            EXPECT_EQ ((int) e.custom[ids::CURRENT_PANEL], 5);
            expectPanelShown (editor, 5);
            EXPECT_TRUE (editor.panelButtons[4]->getToggleState());
            EXPECT_EQ (e.buttonsOn(), 1);
        }
}

TEST (EditorView, WavePanelsAndTheirPlaces)
{
    OpenEditor e;
    auto& editor = *e.editor;
    editor.setSize (800, 888);
    const WindowLayout layout (800, 888);

    e.set (ids::ENVELOPE_LINK, false);
    e.press (*editor.topBar.wavePanels[0]);
    EXPECT_EQ (editor.getGroup (S::waveA).getBounds(), layout.group ("WAVE_A_", 1));
    EXPECT_EQ (editor.getGroup (S::filter).getBounds(), juce::Rectangle<int> (408, 240, 384, 162));
    EXPECT_FALSE (editor.getGroup (S::waveB).isVisible());

    e.press (*editor.topBar.wavePanels[2]); // DUAL
    EXPECT_EQ ((int) e.custom[ids::WAVE_PANEL], 3);
    for (auto section : { S::waveB, S::oscB, S::env2 })
    {
        EXPECT_TRUE (editor.getGroup (section).isVisible()) << (int) section;
        EXPECT_EQ (editor.getGroup (section).getX(), 408) << (int) section;
    }
    EXPECT_FALSE (editor.getGroup (S::master).isVisible());

    // The link swaps the second envelope for the first at once.
    e.press (*editor.topBar.wavePanels[1]);
    e.set (ids::ENVELOPE_LINK, true);
    EXPECT_TRUE (editor.getGroup (S::env1).isVisible());
    EXPECT_FALSE (editor.getGroup (S::env2).isVisible());
    e.set (ids::ENVELOPE_LINK, false);
    EXPECT_FALSE (editor.getGroup (S::env1).isVisible());
    EXPECT_TRUE (editor.getGroup (S::env2).isVisible());

    // A stored wave panel leaves the button that was on as it was.
    e.set (ids::WAVE_PANEL, 3);
    EXPECT_TRUE (editor.topBar.wavePanels[1]->getToggleState());
    EXPECT_TRUE (editor.getGroup (S::waveA).isVisible());
}

TEST (EditorView, ResizeIsStoredAndTheNextEditorOpensAtIt)
{
    OpenEditor e;
    e.editor->setSize (1000, 900);
    EXPECT_EQ ((int) e.processor.getSettings()[ids::GLOBAL_WIDTH], 1000);
    EXPECT_EQ ((int) e.processor.getSettings()[ids::GLOBAL_HEIGHT], 900);
    const WindowLayout layout (1000, 900);
    EXPECT_EQ (e.editor->getGroup (S::filter).getBounds(), layout.group ("FILTER_", 1));

    e.editor.reset();
    std::unique_ptr<Editor> next (static_cast<Editor*> (e.processor.createEditor()));
    EXPECT_EQ (next->getWidth(), 1000);
    EXPECT_EQ (next->getHeight(), 900);
    next.reset();
    pump();
}

TEST (EditorView, ModeViewsShowHideAndDim)
{
    OpenEditor e;
    auto& w = e.editor->wave1;

    e.set (ids::WAV_MODE1, 9); // LOFI OSC
    pump (60);
    for (auto* hidden : { &w.autoMode, &w.reverse, &w.randomWave, &w.previous, &w.next })
        EXPECT_FALSE ((*hidden)->isVisible());
    EXPECT_TRUE (w.modFreq->isVisible());
    EXPECT_FALSE (e.editor->getWaveform (1).isVisible());
    e.set (ids::WAV_MODE1, 1); // POLY
    pump (60);
    for (auto* shown : { &w.autoMode, &w.reverse, &w.randomWave, &w.previous, &w.next })
        EXPECT_TRUE ((*shown)->isVisible());
    EXPECT_FALSE (w.modFreq->isVisible());
    EXPECT_TRUE (e.editor->getWaveform (1).isVisible());
    EXPECT_EQ (e.editor->getWaveform (1).getBounds(), WindowLayout (e.editor->getWidth(), e.editor->getHeight()).waveGroup().view);

    // A chain mode without slices gives way to its split mode.
    e.set (ids::WAV_MODE1, 4);
    pump (80);
    EXPECT_EQ ((int) e.custom[ids::WAV_MODE1], 6);
    EXPECT_FALSE (w.waveMode->getCombo().isItemEnabled (4));
    EXPECT_TRUE (w.sliceTotal->isVisible());

    // Filter 2 alone dims filter 1, the mix and the link.
    auto& f = e.editor->filterControls;
    e.set (ids::FILTER_ROUTING, 5);
    EXPECT_FALSE (f.cutoff1->getInnerSlider().isEnabled());
    EXPECT_FALSE (f.cutoffLink->isEnabled());
    EXPECT_TRUE (f.cutoff2->getInnerSlider().isEnabled());
    e.set (ids::FILTER_ROUTING, 1);
    EXPECT_TRUE (f.cutoff1->getInnerSlider().isEnabled());
    EXPECT_TRUE (f.cutoffLink->isEnabled());
}

TEST (EditorView, ClosingRightAfterAModeChangeIsClean)
{
    OpenEditor e;
    for (int mode : { 9, 4, 3, 8 })
        e.set (ids::WAV_MODE1, mode);
    e.set (ids::WAV_MODE2, 9);
    e.set (ids::OPEN_COLOURS, 1);
    e.editor.reset();
    // The refreshes scheduled 2 ms later find no editor.
    pump (100);
    e.set (ids::WAV_MODE1, 1);
    pump (50);
}

TEST (EditorView, ThemeWindowIsReplacedAndClosedWithTheEditor)
{
    OpenEditor e;
    auto carrier = e.editor->getMessageCarrier();
    carrier.setProperty (ids::OPEN_COLOURS, 1, nullptr);
    carrier.setProperty (ids::OPEN_COLOURS, 2, nullptr);
    pump();
    int windows = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        windows += dynamic_cast<ThemeWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_EQ (windows, 1);

    e.editor.reset();
    pump();
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<ThemeWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr);
}

TEST (EditorView, SliceParametersFromAnotherThreadWhileOpen)
{
    OpenEditor e;
    auto* total = e.processor.getParameters()->getParameter ("IDX_SLICE_TOTAL1");
    auto* index = e.processor.getParameters()->getParameter ("SLICE_INDEXB2");
    ASSERT_NE (total, nullptr);
    ASSERT_NE (index, nullptr);

    std::atomic<bool> done { false };
    std::thread automation ([&]
                            {
        for (int i = 0; i < 2000; ++i)
        {
            total->setValueNotifyingHost ((float) (i % 64) / 63.0f);
            index->setValueNotifyingHost ((float) (i % 10) / 10.0f);
        }
        done = true; });
    while (! done)
        pump (5);
    automation.join();

    // SLICES at 8: the INDEX knob counts whole slices of 8.
    total->setValueNotifyingHost (total->convertTo0to1 (8.0f));
    auto* indexB1 = e.processor.getParameters()->getParameter ("SLICE_INDEXB1");
    indexB1->setValueNotifyingHost (indexB1->convertTo0to1 (0.5f));
    pump (450);
    auto& knob = *e.editor->wave1.sliceIndexB;
    knob.updateValueText();
    EXPECT_EQ (knob.getValueLabel().getText(), juce::String (4));
}

TEST (EditorView, OpeningWritesTheWholeSettingsFile)
{
    OpenEditor e;
    const auto file = e.processor.getSettingsFile();
    // A learnt controller and a shortcut made before the next editor opens.
    auto settings = e.processor.getSettings();
    settings.getChildWithName (ids::MIDI_LEARN).getChild (7).setProperty ("CTRL_ID", "MASTER_VOL", nullptr);
    e.editor.reset();
    std::unique_ptr<Editor> next (static_cast<Editor*> (e.processor.createEditor()));

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    const auto tree = juce::ValueTree::fromXml (*written);
    EXPECT_EQ (tree.getChildWithName (ids::MIDI_LEARN).getNumChildren(), 128);
    EXPECT_EQ (tree.getChildWithName (ids::MIDI_LEARN).getChild (7)["CTRL_ID"].toString(), "MASTER_VOL");
    EXPECT_TRUE (tree.getChildWithName (ids::SHORTCUTS).isValid());
    EXPECT_TRUE (tree.getChildWithName (ids::THEME).isValid());
    // Written through a file beside it and moved into place: no temporary file is left.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp*").size(), 0);
    next.reset();
    pump();
}

TEST (EditorView, FailuresTheProcessorReportsReachTheInfoBar)
{
    OpenEditor e;
    auto settings = e.processor.getSettings();
    for (const bool help : { true, false })
    {
        settings.setProperty (ids::HELP_ENABLE, help ? 1 : 0, nullptr);
        const auto text = juce::String ("Could not save Pad") + (help ? "1" : "2") + ".quarnel!";
        e.processor.getOptions().setProperty (ids::MESSAGE, text, nullptr);
        pump (350); // past a tick of the editor's timer
        EXPECT_EQ (e.editor->getInfoText(), text) << "help " << help;
    }
}

namespace
{
// A state whose every number in CUSTOM_DATA holds `stored`: the tree's numeric properties, the
// slice lists (their count and each slice's frame and share) and the embedded audio's sizes.
// Oscillator 1 stays in a chain mode, so that its slices are read and drawn.
juce::MemoryBlock stateWithEveryNumber (QuarnelAudioProcessor& p, const juce::String& stored)
{
    const juce::StringArray texts { "SAMPLE_PATH1", "SAMPLE_PATH2", "SAMPLE_PATH_RELATIVE1", "SAMPLE_PATH_RELATIVE2", "LAST_USED_PATH1", "LAST_USED_PATH2", "MESSAGE" };

    auto document = p.createStateXml();
    auto* custom = document->getChildByName ("CUSTOM_DATA");

    for (int i = 0; i < custom->getNumAttributes(); ++i)
        if (! texts.contains (custom->getAttributeName (i)))
            custom->setAttribute (custom->getAttributeName (i), stored);
    custom->setAttribute ("WAV_MODE1", "4");

    for (const auto* list : { "SLICES1", "SLICES2", "IDX_SLICES1", "IDX_SLICES2" })
    {
        auto* slices = custom->getChildByName (list);
        slices->setAttribute ("SLICE_TOTAL", stored);
        slices->setAttribute ("SCALED_MAX", stored);
        for (int i = 0; i < 4; ++i)
        {
            auto* slice = slices->createNewChildElement ("SLICE");
            slice->setAttribute ("value", i == 1 ? juce::String (i * 100) : stored);
            slice->setAttribute ("PERCENTAGE", i == 2 ? juce::String (0.5) : stored);
        }
    }

    for (const auto* audio : { "AUDIO_DATA1", "AUDIO_DATA2" })
    {
        auto* data = custom->createNewChildElement (audio)->createNewChildElement ("DATA");
        data->setAttribute ("value", juce::MemoryBlock (400, true).toBase64Encoding());
        for (const auto* size : { "SAMPLERATE", "CHANNELS", "SAMPLES" })
            data->setAttribute (size, stored);
    }

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    return state;
}
} // namespace

// Numbers no control writes, restored from a state as a host or a preset hands them over: each
// reads as its reader's value for a missing one. A preset is saved, a block with a note plays,
// and the window opens with the effects panel and the first wave panel shown and their buttons
// lit, and draws. The delay's Clear button then counts its stored count up (on from 0 where one
// more would not fit an int or the count is no number).
TEST (EditorView, StoredNumbersOutOfRangeReadAsMissingOnes)
{
    const std::pair<const char*, int> storedAndCleared[] = {
        { "2147483647", 1 }, { "-2147483648", std::numeric_limits<int>::min() + 1 }, { "-2147483649", 1 }, { "1e10", 1 }, { "nan", 1 },
        { "inf", 1 }, { "-1", 0 }, { "100000", 100001 }, { "abc", 1 },
    };

    for (const auto& [stored, cleared] : storedAndCleared)
    {
        SCOPED_TRACE (stored);
        ScopedTestHome home;
        QuarnelAudioProcessor processor;

        // The delay cleared once: a restored state's count then replaces the running one.
        processor.getCustomData().setProperty (ids::DEL_CLEAR, 1, nullptr);
        const auto state = stateWithEveryNumber (processor, stored);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (processor.getCustomData()[ids::WAVE_PANEL].toString(), juce::String (stored));
        ASSERT_EQ (processor.getCustomData()[ids::LFO1_SHAPE].toString(), juce::String (stored));
        processor.savePresetFile (processor.getDataFolder().getChildFile ("Presets/Stored.quarnel")); // counts the browsers' refresh up

        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (std::isfinite (buffer.getMagnitude (channel, 0, 512)));

        std::unique_ptr<Editor> editor (static_cast<Editor*> (processor.createEditor()));
        pump (60);

        expectPanelShown (*editor, 1);
        for (size_t i = 0; i < editor->panelButtons.size(); ++i)
            EXPECT_EQ (editor->panelButtons[i]->getToggleState(), i == 0) << "panel " << i + 1;
        for (size_t i = 0; i < editor->topBar.wavePanels.size(); ++i)
            EXPECT_EQ (editor->topBar.wavePanels[i]->getToggleState(), i == 0) << "wave panel " << i + 1;

        for (auto section : { S::waveA, S::oscA, S::env1, S::master, S::filter, S::mod1, S::delay })
        {
            EXPECT_TRUE (editor->getGroup (section).isVisible()) << (int) section;
            EXPECT_FALSE (editor->getGroup (section).getBounds().isEmpty()) << (int) section;
        }
        EXPECT_FALSE (editor->getGroup (S::waveB).isVisible());

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), editor->getWidth());

        ASSERT_EQ (processor.getCustomData()[ids::DEL_CLEAR].toString(), juce::String (stored));
        editor->delayControls.clear->onClick();
        EXPECT_EQ (processor.getCustomData()[ids::DEL_CLEAR].toString(), juce::String (cleared));

        editor.reset();
        pump();
    }
}
