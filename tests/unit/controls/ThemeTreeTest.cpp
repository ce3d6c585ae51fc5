// The THEME tree: sections, control nodes created on demand and seeded, palette colours, and
// the set-up that fills an empty palette from the default theme file.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeTree.h"
#include "unit/controls/ThemeFixtures.h"

using namespace themefixtures;

namespace
{
// Joins the child type names in tree order: sections for a theme, control nodes for a section.
// Tests therefore check order as well as presence.
juce::String sectionOrder (const juce::ValueTree& theme)
{
    juce::StringArray types;

    for (const auto& child : theme)
        types.add (child.getType().toString());

    return types.joinIntoString (" ");
}

// Lists name=value pairs in stored order, so an expectation also fixes the order in which seeding
// adds properties.
juce::String propertiesOf (const juce::ValueTree& node)
{
    juce::StringArray pairs;

    for (int i = 0; i < node.getNumProperties(); ++i)
        pairs.add (node.getPropertyName (i).toString() + "=" + node[node.getPropertyName (i)].toString());

    return pairs.joinIntoString (" ");
}
} // namespace

TEST (ThemeTree, ControlNodesAreCreatedOnDemandCopiedFromTheFirstAndSeeded)
{
    auto theme = makeTheme (60);

    // The first node of a section is seeded with the section's defaults, here KNOB roles 0 to 4
    // and ctrlId "Standard".
    auto a = ThemeTree::getControlNode (theme, ids::KNOB, "SAMPLE_START1");
    EXPECT_EQ (propertiesOf (a), "Lock=0 ctrlId=Standard back=0 movable=1 pointer=2 colourLabelBack=3 colourLabelText=4");

    a.setProperty (ids::Lock, "1", nullptr);
    a.setProperty (ids::ctrlId, "Crinkly", nullptr);
    a.setProperty (ids::pointer, "22", nullptr);

    // A later node copies the first node's properties as they are now. B therefore takes A's lock,
    // "Crinkly" and pointer 22, and is appended after A.
    auto b = ThemeTree::getControlNode (theme, ids::KNOB, "LOOP_START1");
    EXPECT_EQ (propertiesOf (b), "Lock=1 ctrlId=Crinkly back=0 movable=1 pointer=22 colourLabelBack=3 colourLabelText=4");
    EXPECT_EQ (sectionOrder (ThemeTree::getSection (theme, ids::KNOB)), "SAMPLE_START1 LOOP_START1");

    // Asking again finds the same node; an emptied role is seeded again, a set one stays.
    b.setProperty (ids::back, "", nullptr);
    b.setProperty (ids::movable, "12", nullptr);
    // Asking for an existing name returns the same node, and seeding runs on it again. The emptied
    // back gets its default "0" again, while movable keeps its set "12".
    EXPECT_EQ (ThemeTree::getControlNode (theme, ids::KNOB, "LOOP_START1"), b);
    EXPECT_EQ (b[ids::back].toString(), "0");
    EXPECT_EQ (b[ids::movable].toString(), "12");
}

TEST (ThemeTree, SeedsEverySectionWithItsDefaults)
{
    // The expected seed of each remaining section. Role numbers run on across sections, from
    // KNOB's 0 to 4 through WAVEFORM's 16 to 21, and WAVEFORM gets no ctrlId.
    const std::pair<juce::Identifier, const char*> cases[] = {
        { ids::KNOB_DIGITAL, "Lock=0 ctrlId=Standard back=5 text=6" },
        { ids::BUTTON, "Lock=0 ctrlId=Standard Large colourButtonOff=9 colourButtonOn=10 colourButtonTextOff=11 colourButtonTextOn=12" },
        { ids::COMBO, "Lock=0 ctrlId=Standard comboBack=7 comboText=8" },
        { ids::MOD_LABELS, "Lock=0 ctrlId=Standard back=13 backHover=14 text=15" },
        { ids::WAVEFORM, "Lock=0 back=16 wave=17 loop=18 playhead=19 start=20 border=21" },
    };

    for (const auto& [section, expected] : cases)
    {
        // A fresh theme for each case, so X is its section's first node and gets the bare
        // defaults, not a copy.
        auto theme = makeTheme (0);
        EXPECT_EQ (propertiesOf (ThemeTree::getControlNode (theme, section, "X")), expected) << section.toString();
    }

    auto theme = makeTheme (0);
    auto background = ThemeTree::getSection (theme, ids::BACKGROUND);
    auto logo = ThemeTree::getSection (theme, ids::LOGO);
    // BACKGROUND and LOGO hold no control nodes, so their defaults are seeded onto the section
    // node itself.
    ThemeTree::seedDefaults (background, ids::BACKGROUND);
    ThemeTree::seedDefaults (logo, ids::LOGO);
    EXPECT_EQ (propertiesOf (background), "ctrlId=Standard FONT_ID=CarlitoRegular.ttf");
    EXPECT_EQ (propertiesOf (logo), "ctrlId=Standard");
}

TEST (ThemeTree, GroupNodesStartEmptyAndButtonsAfterThemGetTheirOwnArt)
{
    auto theme = makeTheme (0);
    ThemeTree::getControlNode (theme, ids::BUTTON, "first");
    // A group node gets its own three properties, all "0", and copies nothing from the button
    // created before it.
    auto group = ThemeTree::getGroupNode (theme, "WAVE_A_");
    EXPECT_EQ (propertiesOf (group), "groupBack=0 Lock=0 ctrlId=0"); // nothing copied from "first"

    // A button created while a group node comes first copies its ctrlId "0" and repairs it.
    auto onlyGroups = makeTheme (0);
    ThemeTree::getGroupNode (onlyGroups, "THEMES_");
    auto button = ThemeTree::getControlNode (onlyGroups, ids::BUTTON, "default");
    EXPECT_EQ (button[ids::ctrlId].toString(), "Standard Large");
    // The copied groupBack is kept; only the ctrlId is replaced.
    EXPECT_EQ (button[ids::groupBack].toString(), "0");
}

TEST (ThemeTree, ColourTextsReadTheirHexadecimalDigits)
{
    // Only hex digits count. The 7-digit "a0000ff" reads as 0x0a0000ff with a leading zero, a "0x"
    // or "#" prefix still gives the colour that follows, and text with no hex digits, or none at
    // all, gives transparent 0.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "ff646567", 0xff646567 },
        { "a0000ff", 0x0a0000ff },
        { "0xFFC8C4C4", 0xffc8c4c4 },
        { "#e7b5b8ba", 0xe7b5b8ba },
        { "ghost", 0x00000000 },
        { "", 0x00000000 },
    };

    for (const auto& [text, argb] : cases)
        EXPECT_EQ (ThemeTree::parseColour (text).getARGB(), argb) << text;

    const auto palette = makePalette (3);
    // An index inside the palette returns that entry's colour. An index past the palette or below
    // zero returns the given fallback.
    EXPECT_EQ (ThemeTree::getPaletteColour (palette, 2, juce::Colours::red).getARGB(), 0xff000002u);
    EXPECT_EQ (ThemeTree::getPaletteColour (palette, 3, juce::Colours::red), juce::Colours::red);
    EXPECT_EQ (ThemeTree::getPaletteColour (palette, -1, juce::Colours::red), juce::Colours::red);
}

TEST (ThemeTree, EnsureSectionsAppendsOnlyTheMissingOnesInOrder)
{
    juce::ValueTree theme (ids::THEME);
    theme.appendChild (juce::ValueTree (ids::COLOURS), nullptr);
    theme.appendChild (juce::ValueTree (ids::BUTTON), nullptr);
    // Sections already present stay where they are and are not duplicated. Each missing one is
    // appended in the fixed order, skipping BUTTON, which already exists.
    ThemeTree::ensureSections (theme);
    EXPECT_EQ (sectionOrder (theme), "COLOURS BUTTON KNOB KNOB_DIGITAL COMBO BACKGROUND MOD_LABELS WAVEFORM LOGO");
}

TEST (ThemeTree, SetUpTakesOnlyAUsableThemeFileAndAlwaysEndsWithNineSections)
{
    // A usable file that lacks WAVEFORM: its content is taken, the section added again.
    juce::ValueTree fileTheme (ids::THEME);
    fileTheme.setProperty ("fromFile", 1, nullptr);
    for (auto* type : { "KNOB", "KNOB_DIGITAL", "BUTTON", "COMBO", "BACKGROUND", "MOD_LABELS", "LOGO" })
        fileTheme.appendChild (juce::ValueTree (type), nullptr);
    fileTheme.appendChild (makePalette (60), nullptr);
    // An XML THEME with every section but WAVEFORM and a 60-entry palette. It is marked with
    // fromFile so the test can tell whether setUp took it.
    const auto usable = fileTheme.toXmlString();

    auto noColours = fileTheme.createCopy();
    // The same file with an empty palette, which makes it unusable.
    noColours.getChildWithName (ids::COLOURS).removeAllChildren (nullptr);

    struct Case
    {
        const char* what;
        juce::String fileText; // empty: no file
        bool takesFile;
    };

    const Case cases[] = {
        { "usable file missing a section", usable, true },
        { "wrong root", usable.replace ("<THEME", "<PRESET").replace ("</THEME>", "</PRESET>"), false },
        { "palette without entries", noColours.toXmlString(), false },
        { "not XML", "<THEME", false },
        { "missing file", {}, false },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own folder, so the missing-file case really finds no file.
        ScratchFolder scratch;
        const auto file = scratch / "Default Theme.qnTheme";

        if (c.fileText.isNotEmpty())
            writeFile (file, c.fileText);

        juce::ValueTree settings (ids::DATA);
        // setUp returns the THEME child that it places in settings. Every case must end with all
        // section types present.
        auto theme = ThemeTree::setUp (settings, file);

        EXPECT_EQ (theme, settings.getChildWithName (ids::THEME)) << c.what;
        for (const auto& type : ThemeTree::getSectionTypes())
            EXPECT_TRUE (ThemeTree::getSection (theme, type).isValid()) << c.what << " " << type.toString();

        // fromFile survives only when the file's content was taken.
        EXPECT_EQ ((bool) theme["fromFile"], c.takesFile) << c.what;

        // Without a usable file the carried default theme fills the palette.
        EXPECT_EQ (ThemeTree::getPalette (theme).getNumChildren(), 60) << c.what;
        if (! c.takesFile)
        {
            // Without a usable file the sections come in the default order with COLOURS last,
            // WAVEFORM included.
            EXPECT_EQ (sectionOrder (theme), "KNOB KNOB_DIGITAL BUTTON COMBO BACKGROUND MOD_LABELS WAVEFORM LOGO COLOURS") << c.what;
        }

        if (c.takesFile)
        {
            // A file that is taken keeps its own order, and the missing WAVEFORM is appended after
            // COLOURS.
            EXPECT_EQ (sectionOrder (theme), "KNOB KNOB_DIGITAL BUTTON COMBO BACKGROUND MOD_LABELS LOGO COLOURS WAVEFORM");
        }
    }
}

TEST (ThemeTree, SetUpLeavesAThemeWithAPaletteAlone)
{
    ScratchFolder scratch;
    // The file is a full usable theme, so the only thing keeping it from being used is that the
    // theme already has a palette.
    const auto file = writeFile (scratch / "Default Theme.qnTheme", makeTheme (60).toXmlString());

    juce::ValueTree settings (ids::DATA);
    juce::ValueTree theme (ids::THEME);
    theme.appendChild (makePalette (2), nullptr);
    settings.appendChild (theme, nullptr);

    ThemeTree::setUp (settings, file);
    // The two-entry palette is kept rather than replaced, and the missing sections are appended
    // after it in the standard order.
    EXPECT_EQ (ThemeTree::getPalette (theme).getNumChildren(), 2);
    EXPECT_EQ (sectionOrder (theme), "COLOURS KNOB KNOB_DIGITAL BUTTON COMBO BACKGROUND MOD_LABELS WAVEFORM LOGO");
}
