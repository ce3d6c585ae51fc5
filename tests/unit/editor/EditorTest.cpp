/*
 * Tests the full editor against its processor. Every control must be built, bound to its parameter
 * or property and given its help text. Knobs, matrix fields, page buttons, combos and link buttons
 * must stay in step with the processor's parameters and trees. Further tests cover how the editor
 * takes its size and panels from stored settings, that each editor keeps its own look-and-feel,
 * that opening and closing leaves the processor unaffected, and that palette edits reach the
 * look-and-feel after a delay. Most checks change a value on one side, pump the message loop, and
 * read the value on the other side.
 */
#include "editor/HelpTexts.h"
#include "processor/Identifiers.h"
#include "unit/editor/EditorFixture.h"

#include <set>

namespace
{
// A control's name is the type of its theme node, which is also the key for looking it up in the
// help text table.
juce::String nameOf (const ZQ_Button& button) { return button.getThemeNode().getType().toString(); }
juce::String nameOf (const ZQ_ComboBox& combo) { return combo.getThemeNode().getType().toString(); }
} // namespace

// Every control the editor builds: its kind and count, its binding and its help text, which
// must be the table's (the table follows the vocabulary).
TEST_F (EditorFixture, EveryControlIsBuiltBoundAndHasItsHelpText)
{
    openEditor();
    auto& factory = editor->getWidgetFactory();
    auto parameters = processor->getParameters();

    EXPECT_EQ (factory.getKnobs().size(), 162u);
    EXPECT_EQ (factory.getComboBoxes().size(), 25u);
    EXPECT_EQ (factory.getDigitalFields().size(), 2016u);
    EXPECT_EQ (factory.getLabels().size(), 100u);
    EXPECT_EQ (factory.getFileBrowsers().size(), 4u);
    // 37 parameter, 4 property, 9 action and 15 panel buttons (the matrix page's among them),
    // the default and random buttons of the 27 groups and the sample-embedding switch.
    EXPECT_EQ (factory.getButtons().size(), 37u + 4u + 9u + 15u + 54u + 1u);

    std::set<juce::String> knobNames;
    for (auto& knob : factory.getKnobs())
    {
        const auto id = knob->getParameterId();
        knobNames.insert (id);
        EXPECT_NE (parameters->getParameter (id), nullptr) << id;
        EXPECT_EQ (knob->getInnerSlider().getName(), id);
        EXPECT_TRUE (HelpTexts::contains (id)) << id;
        EXPECT_EQ (knob->getHelpText(), HelpTexts::forControl (id)) << id;
        EXPECT_EQ (knob->getInnerSlider().getHelpText(), HelpTexts::forControl (id)) << id;
        EXPECT_TRUE (knob->getHelpText().isNotEmpty()) << id;
        // Each knob starts at its parameter's current plain value, converted from the normalised
        // one.
        EXPECT_EQ (knob->getInnerSlider().getValue(), (double) parameters->getParameter (id)->convertFrom0to1 (parameters->getParameter (id)->getValue())) << id;
    }
    EXPECT_EQ (knobNames.size(), 162u); // no parameter has two knobs
    // These matrix amounts have knobs of their own, while PULSE_WIDTH_MOD1 and FIL_ENVAMT1 have
    // none.
    for (auto* bound : { "MATRIX_5_18", "MATRIX_5_19", "MATRIX_9_0", "MATRIX_9_1" })
        EXPECT_EQ (knobNames.count (bound), 1u) << bound;
    for (auto* unbound : { "PULSE_WIDTH_MOD1", "FIL_ENVAMT1" })
        EXPECT_EQ (knobNames.count (unbound), 0u) << unbound;

    int groupButtons = 0;
    for (auto& button : factory.getButtons())
    {
        const auto name = nameOf (*button);
        // Buttons whose name has no help entry count as group buttons and must carry one of the
        // two group texts; 54 is 27 groups times two.
        if (! HelpTexts::contains (name))
        {
            ++groupButtons;
            EXPECT_TRUE (button->getHelpText() == ids::GROUP_DEFAULT_HELP || button->getHelpText() == ids::GROUP_RANDOM_HELP) << name;
            continue;
        }
        EXPECT_EQ (button->getHelpText(), HelpTexts::forControl (name)) << name;
    }
    EXPECT_EQ (groupButtons, 54);

    for (auto& combo : factory.getComboBoxes())
    {
        const auto name = nameOf (*combo);
        EXPECT_TRUE (HelpTexts::contains (name)) << name;
        EXPECT_EQ (combo->getHelpText(), HelpTexts::forControl (name)) << name;
        // Every combo must offer at least one item.
        EXPECT_GT (combo->getCombo().getNumItems(), 0) << name;
    }

    EXPECT_EQ (editor->getSampleToChunkButton().getHelpText(), "Used Samples are stored in the DAW project instead of just path to file, path is also stored");
    // The sample switch must sit inside the settings group, not directly on the editor.
    EXPECT_EQ (editor->getSampleToChunkButton().getParentComponent(), &editor->getGroup (QuarnelAudioProcessorEditor::settingsSection));

    for (int oscillator : { 1, 2 })
    {
        auto& view = editor->getWaveform (oscillator);
        // Oscillator 1's view sits in the waveA group and oscillator 2's in waveB, and neither has
        // help text.
        EXPECT_EQ (view.getParentComponent(), &editor->getGroup (oscillator == 1 ? QuarnelAudioProcessorEditor::waveA : QuarnelAudioProcessorEditor::waveB));
        EXPECT_TRUE (view.getHelpText().isEmpty());
    }
}

// The rule's exceptions and shared texts, spelt as the vocabulary spells them.
TEST (HelpTexts, SharedTextsAndExceptions)
{
    // Texts are compared exactly, with each name's wording as stored; PANEL4_panel has an empty
    // text and still counts as contained.
    const std::pair<const char*, const char*> cases[] = {
        { "FILTER_MIX2", "Mixes between the Volumes of Filter 1 & 2" },
        { "FILTER_MIX1", "Centre sends to both Filters, Left to Filter 1 and Right to Filter 2" },
        { "LFO3_RESET", "LFO1 is polyphonic & so this decides if the LFO will reset when the note is triggered" },
        { "LFO2_SYNC", "Current;y unused" },
        { "DEL_MIX", "Overall Level of the Reverb" },
        { "DEL_FREQ", "The Frequency of the Modulation LFO" },
        { "MOD2_FREQ", "The Frequency of the Modulation LFO" },
        { "MOD2_SHAPE", "Selects which shape the LFO will use" },
        { "SLICE_INDEXB2", "In the custom slice modes, this can be used to divide into equal time based slices" },
        { "VELO_FIL1", "Velocity Sensitivity of the Volume" },
        { "ENV4_SCALE", "Overall time scale of the Attack & Decay stages of the envelope with a maximum of 30 seconds" },
        { "FIL_SCALE", "Overall time scale of the Attack & Decay stages of the envelope" },
        { "FIL_ATTACK", "Time taken to go from zero to the maximum level" },
        { "ENV3_LOOP_MODE", "Loops the Attack/Decay Section" },
        { "MATRIX_9_1", "The amount of Filter Envelope applied to the Fiter Cutoff" },
        { "PANEL1_panel", "This shows the Effects section" },
        { "PANEL4_panel", "" },
        { "WAVE_PANEL4_panel", "Shows Both Waveform + Filters" },
        { "MATRIX2_panel", "Which Matrix to display" },
        { "MATRIX_RESET", "Resets all Mod Matrix assignment values to zero" },
    };
    for (const auto& [name, text] : cases)
    {
        EXPECT_TRUE (HelpTexts::contains (name)) << name;
        EXPECT_EQ (HelpTexts::forControl (name), juce::String (text)) << name;
    }
}

TEST_F (EditorFixture, KnobMovesItsParameterAndFollowsAutomation)
{
    openEditor();
    auto& knob = editor->reverbControls.size->getInnerSlider();
    // A synchronous notification makes the knob write REV_SIZE before the next line reads it.
    knob.setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("REV_SIZE"), 0.25f, 1.0e-4f);

    setPlainValue ("REV_SIZE", 0.9f);
    // A change made on the host side reaches the knob only after the message loop runs.
    pump (50);
    EXPECT_NEAR (knob.getValue(), 0.9, 1.0e-4);
}

// A matrix cell: its field and a knob bound to the same amount follow each other; RESET zeroes
// every amount, those no page shows included.
TEST_F (EditorFixture, MatrixFieldsFollowTheirAmountsAndResetZeroesAll)
{
    openEditor();
    auto& field = editor->getMatrixField (5, 18).getSlider();
    auto& pwm = editor->wave1.pulseWidthMod->getInnerSlider();
    // The field's control name is MATRIX_ followed by the row and column, the same as its
    // parameter ID.
    EXPECT_EQ (editor->getMatrixField (5, 18).getControlName(), "MATRIX_5_18");

    // pwm is bound to MATRIX_5_18, so moving it must move both the parameter and the field for row
    // 5, column 18.
    pwm.setValue (0.5, juce::sendNotificationSync);
    pump (50);
    EXPECT_NEAR (plainValue ("MATRIX_5_18"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (field.getValue(), 0.5, 1.0e-4);

    setPlainValue ("MATRIX_27_71", 0.7f);
    // A negative amount gives the reset a value below zero to clear as well.
    setPlainValue ("MATRIX_9_0", -0.3f);
    pump (50);
    EXPECT_NEAR (editor->getMatrixField (27, 71).getSlider().getValue(), 0.7, 1.0e-4);

    editor->matrixReset->onClick();
    pump (50);
    // ASSERT stops at the first nonzero amount instead of reporting every cell of the grid.
    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        for (int column = 0; column < ModMatrixNames::numDestinations; ++column)
            ASSERT_EQ (plainValue ("MATRIX_" + juce::String (row) + "_" + juce::String (column)), 0.0f) << row << " " << column;
    EXPECT_EQ (pwm.getValue(), 0.0);
    EXPECT_EQ (editor->filterControls.envAmount1->getInnerSlider().getValue(), 0.0);
}

TEST_F (EditorFixture, PageButtonsSwitchMatrixPages)
{
    openEditor();
    // As a click does: the button turns on, then its handler runs.
    editor->matrixPageButtons[2]->setToggleState (true, juce::sendNotification);
    EXPECT_EQ ((int) processor->getCustomData().getProperty (ids::MATRIX_PANEL_ID), 3);
    EXPECT_TRUE (editor->matrixPageButtons[2]->getToggleState());
    EXPECT_FALSE (editor->matrixPageButtons[0]->getToggleState());

    // Page 3 shows destination columns 24 to 35 and source rows 0 to 13, so the cells just outside
    // on each side, and their labels, are hidden.
    EXPECT_TRUE (editor->getMatrixField (0, 24).isVisible());
    EXPECT_TRUE (editor->getMatrixField (13, 35).isVisible());
    EXPECT_FALSE (editor->getMatrixField (0, 23).isVisible());
    EXPECT_FALSE (editor->getMatrixField (0, 36).isVisible());
    EXPECT_FALSE (editor->getMatrixField (14, 24).isVisible());
    EXPECT_TRUE (editor->getColumnLabel (24).isVisible());
    EXPECT_FALSE (editor->getColumnLabel (0).isVisible());
    EXPECT_TRUE (editor->getRowLabel (13).isVisible());
    EXPECT_FALSE (editor->getRowLabel (14).isVisible());

    // An unknown page shows the first twelve destinations without column labels.
    processor->getCustomData().setProperty (ids::MATRIX_PANEL_ID, 9, nullptr);
    // Writing the page ID straight into the tree changes which cells are visible without any
    // button being pressed.
    EXPECT_TRUE (editor->getMatrixField (0, 0).isVisible());
    EXPECT_FALSE (editor->getColumnLabel (0).isVisible());
}

TEST_F (EditorFixture, ConstructionStateFromTheTrees)
{
    auto settings = processor->getSettings();
    auto custom = processor->getCustomData();

    struct SizeCase
    {
        int storedWidth, storedHeight, width, height;
    };
    // Stored widths of 299 and 0 fall back to 800 by 888, while 300 is kept with its stored
    // height. The layout unit is width × 0.9 / 13.3, about 54.1 at 800.
    for (const auto& c : { SizeCase { 299, 1000, 800, 888 }, SizeCase { 300, 1000, 300, 1000 }, SizeCase { 0, 0, 800, 888 } })
    {
        settings.setProperty (ids::GLOBAL_WIDTH, c.storedWidth, nullptr);
        settings.setProperty (ids::GLOBAL_HEIGHT, c.storedHeight, nullptr);
        openEditor();
        EXPECT_EQ (editor->getWidth(), c.width) << c.storedWidth;
        EXPECT_EQ (editor->getHeight(), c.height) << c.storedWidth;
        EXPECT_FLOAT_EQ (editor->getLayoutUnit(), (float) c.width * 0.9f / 13.3f) << c.storedWidth;
        // The editor is destroyed in each pass so that a fresh editor reads the next stored size.
        editor.reset();
    }

    // WAVE_PANEL counts from 1, so 3 lights the third button.
    custom.setProperty (ids::WAVE_PANEL, 3, nullptr);
    openEditor();
    EXPECT_TRUE (editor->topBar.wavePanels[2]->getToggleState());
    EXPECT_FALSE (editor->topBar.wavePanels[0]->getToggleState());
    EXPECT_EQ (editor->getMessageCarrier()[ids::MESSAGE].toString(), "Welcome");
    for (int section = 0; section < QuarnelAudioProcessorEditor::numSections; ++section)
        EXPECT_EQ (editor->getGroup ((QuarnelAudioProcessorEditor::Section) section).getParentComponent(), editor.get());

    // Both link buttons show the one property.
    editor->osc1.envelopeLink->setToggleState (true, juce::sendNotificationSync);
    // Both link buttons show one property in the custom data, so setting it from oscillator 1's
    // button also turns on oscillator 2's.
    EXPECT_TRUE ((bool) custom[ids::ENVELOPE_LINK]);
    EXPECT_TRUE (editor->osc2.envelopeLink->getToggleState());

    // A combo writes its property, and a preset load selects the item.
    editor->fxOrder->getCombo().setSelectedId (4, juce::sendNotificationSync);
    // The selected item's ID is written as the property value; a tree change reaches the combo
    // only after the message loop runs.
    EXPECT_EQ ((int) custom["FX_ORDER"], 4);
    custom.setProperty ("FX_ORDER", 2, nullptr);
    pump (20);
    EXPECT_EQ (editor->fxOrder->getCombo().getSelectedId(), 2);

    // A wave panel that names none opens on the first, its button lit.
    editor.reset();
    // 0 names no panel, so the first button is lit and no other.
    custom.setProperty (ids::WAVE_PANEL, 0, nullptr);
    openEditor();
    for (size_t i = 0; i < editor->topBar.wavePanels.size(); ++i)
        EXPECT_EQ (editor->topBar.wavePanels[i]->getToggleState(), i == 0) << i;
}

// Two instances in one process: each editor and its controls draw with its own look-and-feel,
// and neither becomes the process default.
TEST_F (EditorFixture, TwoEditorsKeepTheirOwnLookAndFeel)
{
    openEditor();
    QuarnelAudioProcessor other;
    std::unique_ptr<QuarnelAudioProcessorEditor> second (dynamic_cast<QuarnelAudioProcessorEditor*> (other.createEditor()));

    auto& first = editor->getEditorLookAndFeel();
    auto& theirs = second->getEditorLookAndFeel();
    // Each editor owns a separate look-and-feel, and its controls use that one, not the process
    // default.
    EXPECT_NE (&first, &theirs);
    EXPECT_EQ (&editor->reverbControls.size->getLookAndFeel(), &first);
    EXPECT_EQ (&second->reverbControls.size->getLookAndFeel(), &theirs);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &theirs);

    // Destroying the second editor must not change what the first editor's controls draw with.
    second.reset();
    EXPECT_EQ (&editor->reverbControls.size->getLookAndFeel(), &first);
}

// Opened and closed repeatedly, as a host does: nothing stays registered on the processor's
// trees or parameters (the sanitizer build also reports leaks here).
TEST_F (EditorFixture, OpeningAndClosingTwentyTimesLeavesTheProcessorClean)
{
    // Each pass opens the editor, lets messages run briefly and destroys it, so no editor is left
    // at the end.
    for (int i = 0; i < 20; ++i)
    {
        openEditor();
        pump (5);
        editor.reset();
    }
    pump (50);

    // A parameter change and a tree change with no editor open reach nothing of one.
    setPlainValue ("SLICE_INDEXA1", 0.5f);
    processor->getCustomData().setProperty (ids::MATRIX_PANEL_ID, 2, nullptr);
    processor->getSettings().getChildWithName (ids::THEME).getChildWithName (ids::COLOURS).getChild (0).setProperty (ids::COLOUR, "ff112233", nullptr);
    pump (50);
    // The test passes by completing: the changes above must run through with no editor open to
    // receive them.
    SUCCEED();
}

// A palette edit is collected into one refresh about half a second after the last change.
TEST_F (EditorFixture, PaletteChangesRefreshLooksOnceSettled)
{
    openEditor();
    pump (700); // the refresh scheduled by the constructor
    auto palette = processor->getSettings().getChildWithName (ids::THEME).getChildWithName (ids::COLOURS);
    ASSERT_GT (palette.getNumChildren(), 57);
    auto& lf = editor->getEditorLookAndFeel();

    // The test expects palette entry 57 to become the popup-menu background of the editor's
    // look-and-feel.
    palette.getChild (57).setProperty (ids::COLOUR, "ff102030", nullptr);
    // Right after the edit no refresh has happened yet: the tick count is above -1 and the
    // look-and-feel still holds the old colour.
    EXPECT_GT (editor->getWidgetFactory().getRefreshTicks(), -1);
    EXPECT_NE (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff102030));

    // Pumps the message loop in 20 ms steps for up to three seconds until the new colour arrives,
    // so the check does not depend on the exact delay.
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (lf.findColour (juce::PopupMenu::backgroundColourId) != juce::Colour (0xff102030) && juce::Time::getMillisecondCounter() < deadline)
        pump (20);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff102030));
}
