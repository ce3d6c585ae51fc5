// The editor's controls and the theme tree together: buttons that share a node redraw together,
// the factory themes carry a node for every control in the order the editor makes them, loading
// a theme gives every control its own look back, and the OPTIONS panel's settings.
#include "EditorFixture.h"

#include "controls/ThemeTree.h"
#include "controls/common/MenuIds.h"
#include "processor/FactoryContent.h"
#include "processor/Identifiers.h"
#include "processor/SafeXml.h"
#include "unit/support/CarriedArchive.h"

namespace
{
using S = QuarnelAudioProcessorEditor::Section;

juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Section type -> the node types in order, for the sections that hold control nodes.
std::map<juce::String, juce::StringArray> controlNodes (const juce::ValueTree& theme)
{
    std::map<juce::String, juce::StringArray> nodes;
    for (const auto& section : theme)
        if (! section.hasType (ids::COLOURS))
            for (const auto& node : section)
                nodes[section.getType().toString()].add (node.getType().toString());
    return nodes;
}

juce::ValueTree carriedTheme (const juce::String& path)
{
    const auto entries = carriedArchiveEntries (FactoryContent::themesArchive);
    const auto xml = SafeXml::parse (entries.at (path).toString());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

void countUp (juce::ValueTree tree, const juce::Identifier& counter)
{
    tree.setProperty (counter, (int) tree[counter] + 1, nullptr);
}
} // namespace

TEST_F (EditorFixture, ButtonsSharingANodeRedrawTogether)
{
    openEditor();
    editor->setSize (800, 888);
    auto& first = editor->getGroup (S::master).getDefaultButton();
    auto& second = editor->getGroup (S::filter).getDefaultButton();
    auto& secondRandom = editor->getGroup (S::filter).getRandomButton();
    ASSERT_FALSE (second.getBounds().isEmpty());

    // Off colour from one group's "D" menu: every group's "D" shows it, the "R" buttons do not.
    const auto before = snapshot (second);
    const auto randomBefore = snapshot (secondRandom);
    first.handleMenuResult (1 + 200 + 20);
    EXPECT_EQ ((int) first.getThemeNode()[ids::colourButtonOff], 20);
    EXPECT_FALSE (samePixels (before, snapshot (second)));
    EXPECT_TRUE (samePixels (randomBefore, snapshot (secondRandom)));

    // An art set chosen from a "R" menu reaches another group's "R".
    const auto randomColoured = snapshot (secondRandom);
    editor->getGroup (S::reverb).getRandomButton().handleMenuResult (menuids::firstControlType + 0);
    editor->getGroup (S::reverb).getRandomButton().handleMenuResult (1 + 200 + 3);
    EXPECT_FALSE (samePixels (randomColoured, snapshot (secondRandom)));

    // The two envelope link buttons show one property and share one node.
    auto& link1 = *editor->osc1.envelopeLink;
    auto& link2 = *editor->osc2.envelopeLink;
    ASSERT_EQ (link1.getThemeNode(), link2.getThemeNode());
    const auto linkBefore = snapshot (link2);
    link1.handleMenuResult (1 + (link1.getToggleState() ? 300 : 200) + 20);
    EXPECT_FALSE (samePixels (linkBefore, snapshot (link2)));
}

TEST_F (EditorFixture, SampleEmbeddingSwitchSitsOnTheOptionsPanel)
{
    openEditor();
    editor->setSize (800, 888);
    auto& settingsGroup = editor->getGroup (S::settingsSection);
    auto& sampleSwitch = editor->getSampleToChunkButton();

    EXPECT_EQ (sampleSwitch.getParentComponent(), &settingsGroup);
    EXPECT_TRUE (sampleSwitch.isVisible());
    EXPECT_FALSE (sampleSwitch.getBounds().isEmpty());
    EXPECT_TRUE (settingsGroup.getLocalBounds().contains (sampleSwitch.getBounds()));
    EXPECT_FALSE (sampleSwitch.getBounds().intersects (editor->interpolation->getBounds()));
    EXPECT_EQ (sampleSwitch.getCaption().getText(), juce::String ("SAVE SAMPLE"));
    EXPECT_TRUE (sampleSwitch.getHelpText().startsWith ("Used Samples are stored"));
    const auto& refreshed = editor->getWidgetFactory().getButtons();
    EXPECT_NE (std::find_if (refreshed.begin(), refreshed.end(), [&] (const auto& b)
                             { return b.get() == &sampleSwitch; }),
               refreshed.end());

    editor->panelButtons[2]->setToggleState (true, juce::sendNotification); // OPTIONS
    EXPECT_TRUE (settingsGroup.isVisible());

    // Toggled as a click does: the settings switch follows, and the saved state holds the sample.
    auto settings = processor->getSettings();
    settings.setProperty (ids::GLOBAL_SAMPLE_TO_CHUNK, false, nullptr);
    EXPECT_FALSE (sampleSwitch.getToggleState());
    auto embedded = [this]
    {
        const auto state = processor->createStateXml();
        const auto* custom = state->getChildByName (ids::CUSTOM_DATA.toString());
        return custom != nullptr && custom->getChildByName ("AUDIO_DATA1") != nullptr;
    };
    EXPECT_FALSE (embedded());

    sampleSwitch.setToggleState (! sampleSwitch.getToggleState(), juce::sendNotification);
    EXPECT_TRUE ((bool) settings[ids::GLOBAL_SAMPLE_TO_CHUNK]);
    EXPECT_TRUE (embedded());

    sampleSwitch.setToggleState (! sampleSwitch.getToggleState(), juce::sendNotification);
    EXPECT_FALSE ((bool) settings[ids::GLOBAL_SAMPLE_TO_CHUNK]);
    EXPECT_FALSE (embedded());
}

// Every factory theme holds a node for every control, in the order the editor makes them: an
// editor opened on a theme without control nodes makes exactly these, and one opened on a fresh
// install (filled from "Default Theme") makes none.
TEST_F (EditorFixture, FactoryThemesCarryEveryControlInTheEditorsOrder)
{
    const auto factory = carriedTheme (FactoryContent::defaultThemePath());
    ASSERT_TRUE (factory.isValid());
    const auto expected = controlNodes (factory);

    openEditor();
    auto theme = processor->getSettings().getChildWithName (ids::THEME);
    EXPECT_EQ (controlNodes (theme), expected);

    editor.reset();
    for (auto section : theme)
        if (! section.hasType (ids::COLOURS))
            section.removeAllChildren (nullptr);
    openEditor();
    const auto made = controlNodes (theme);
    EXPECT_EQ (made, expected);
    for (const auto& [section, nodes] : made)
        EXPECT_EQ (nodes.joinIntoString (" "), expected.count (section) > 0 ? expected.at (section).joinIntoString (" ") : juce::String()) << section;

    for (const auto& [name, unused] : carriedArchiveEntries (FactoryContent::themesArchive))
    {
        if (name.endsWith (".qnTheme"))
        {
            EXPECT_EQ (controlNodes (carriedTheme (name)), expected) << name;
        }
    }
}

// A knob given another art set and colour gets its factory look back from "Default Theme", and
// a colour theme reaches every knob.
TEST_F (EditorFixture, LoadingAThemeRestoresEveryControlsLook)
{
    openEditor();
    editor->setSize (800, 888);
    auto& knob = *editor->masterControls.masterVolume;
    pump (700);
    const auto factoryLook = snapshot (knob);

    knob.handleMenuResult (menuids::firstControlType + 0); // "Crinkly"
    knob.handleMenuResult (1 + 200 + 20);
    EXPECT_NE (knob.getThemeNode()[ids::ctrlId].toString(), juce::String ("Standard"));
    pump (50);
    EXPECT_FALSE (samePixels (factoryLook, snapshot (knob)));

    countUp (processor->getReceiveData(), ids::LOAD_DEFAULT_THEME);
    pump (800); // the editor's theme refresh settles after about half a second
    EXPECT_EQ (knob.getThemeNode()[ids::ctrlId].toString(), juce::String ("Standard"));
    EXPECT_EQ ((int) knob.getThemeNode()[ids::back], 0);
    EXPECT_TRUE (samePixels (factoryLook, snapshot (knob)));

    // "Midnight" draws every knob with its art set.
    auto receive = processor->getReceiveData();
    receive.setProperty (ids::LOAD_THEME, processor->getThemesFolder().getChildFile ("Default Set/Themes/Midnight.qnTheme").getFullPathName(), nullptr);
    countUp (receive, ids::LOAD_THEME_TRIG);
    for (const auto& node : processor->getSettings().getChildWithName (ids::THEME).getChildWithName (ids::KNOB))
        EXPECT_EQ (node[ids::ctrlId].toString(), juce::String ("Digi")) << node.getType().toString();
}

// Loading pairs a control's node by name: a theme saved from one settings file loads onto
// another whose nodes stand in another order (made by an older editor, say), and every control
// gets its own look, none another's.
TEST_F (EditorFixture, AThemeLoadsOntoNodesMadeInAnotherOrder)
{
    openEditor();
    auto receive = processor->getReceiveData();
    auto& cutoff = *editor->filterControls.cutoff1;
    auto& reso = *editor->filterControls.reso1;
    cutoff.handleMenuResult (1 + 200 + 20); // touched first
    reso.handleMenuResult (menuids::firstControlType + 0);
    const auto saved = processor->getThemesFolder().getChildFile ("Mine.qnTheme");
    receive.setProperty (ids::SAVE_THEME, saved.getFullPathName(), nullptr);
    countUp (receive, ids::SAVE_THEME_TRIG);
    ASSERT_TRUE (saved.existsAsFile());
    editor.reset();

    // Another session: the knob nodes in reverse order, the factory looks on both knobs.
    auto theme = processor->getSettings().getChildWithName (ids::THEME);
    auto knobs = theme.getChildWithName (ids::KNOB);
    for (int i = 0; i < knobs.getNumChildren() - 1; ++i)
        knobs.moveChild (knobs.getNumChildren() - 1, i, nullptr);
    countUp (receive, ids::LOAD_DEFAULT_THEME);
    openEditor();
    auto& cutoff2 = *editor->filterControls.cutoff1;
    auto& reso2 = *editor->filterControls.reso1;
    reso2.handleMenuResult (1 + 200 + 7); // touched first this time
    cutoff2.handleMenuResult (menuids::firstControlType + 2);

    receive.setProperty (ids::LOAD_THEME, saved.getFullPathName(), nullptr);
    countUp (receive, ids::LOAD_THEME_TRIG);
    EXPECT_EQ ((int) cutoff2.getThemeNode()[ids::back], 20);
    EXPECT_EQ (cutoff2.getThemeNode()[ids::ctrlId].toString(), juce::String ("Standard"));
    EXPECT_EQ ((int) reso2.getThemeNode()[ids::back], 0);
    EXPECT_EQ (reso2.getThemeNode()[ids::ctrlId].toString(), juce::String ("Crinkly"));
}
