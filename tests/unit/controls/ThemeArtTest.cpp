// The art loader on scratch folders: numbering, nesting, name lookup, case-insensitive file
// names, and the files of a user-writable folder that must leave an empty slot.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeArt.h"
#include "unit/controls/ThemeFixtures.h"

#include <unistd.h>

using namespace themefixtures;

namespace
{
// The text of an input kept in the theme art fuzz target's corpus.
juce::String regressionInput (const juce::String& name)
{
    return juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_theme_art").getChildFile (name).loadFileAsString();
}

// Writes a complete knob art set (five red squares) into svg/Knobs/<name>.
void writeKnobSet (const juce::File& svg, const juce::String& name)
{
    for (const auto& file : ThemeArt::getFileNames (ArtFamily::knobs))
        writeFile (svg.getChildFile ("Knobs").getChildFile (name).getChildFile (file), redSquare);
}
} // namespace

TEST (ThemeArt, NumbersArtSetsByPathIgnoringCaseNestedFoldersIncluded)
{
    ScratchFolder scratch;
    const auto svg = scratch / "SVG";

    for (auto* name : { "standard", "Crinkly", "Digi", "standard/Old" })
        writeKnobSet (svg, name);

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (svg);

    EXPECT_EQ (artSetNames (knobs, " "), "Crinkly Digi standard Old");
    ASSERT_EQ (knobs.getNumArtSets(), 4);

    for (int set = 0; set < 4; ++set)
        for (int slot = 0; slot < knobs.getNumSlots(); ++slot)
            EXPECT_NE (knobs.getDrawable (set, slot), nullptr) << set << "/" << slot;

    EXPECT_EQ (knobs.resolveArtSet ("Digi"), 1);
    EXPECT_EQ (knobs.resolveArtSet ("Old"), 3);
}

TEST (ThemeArt, UnknownNamesSelectTheFirstSetAndOutOfRangeLookupsGiveNothing)
{
    ScratchFolder scratch;
    writeKnobSet (scratch / "SVG", "Standard");

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (scratch / "SVG");

    EXPECT_EQ (knobs.resolveArtSet ("Missing"), 0);
    EXPECT_EQ (knobs.getNameMap().at ("Missing"), 0); // the name is remembered
    EXPECT_EQ (knobs.getNumberMap().size(), 1u); // but names no new art set
    EXPECT_EQ (knobs.getArtSetName (0), "Standard");
    EXPECT_EQ (knobs.getArtSetName (1), "");

    for (auto [set, slot] : { std::pair { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 5 }, { 1000, 1000 } })
        EXPECT_EQ (knobs.getDrawable (set, slot), nullptr) << set << "/" << slot;
}

TEST (ThemeArt, MissingOrEmptyFamilyGivesEmptyTables)
{
    ScratchFolder scratch;
    writeKnobSet (scratch / "SVG", "Standard");
    (scratch / "SVG/Buttons").createDirectory(); // no art set inside

    for (auto family : { ArtFamily::buttons, ArtFamily::logo })
    {
        ThemeArt art (family);
        art.load (scratch / "SVG");
        EXPECT_EQ (art.getNumArtSets(), 0);
        EXPECT_TRUE (art.getNumberMap().empty());
        EXPECT_EQ (art.resolveArtSet ("Standard"), 0);
        EXPECT_EQ (art.getDrawable (0, 0), nullptr);
    }

    ThemeArt fromNowhere (ArtFamily::knobs);
    fromNowhere.load (scratch / "no such folder");
    EXPECT_EQ (fromNowhere.getNumArtSets(), 0);
}

TEST (ThemeArt, FileAndFamilyNamesMatchIgnoringCase)
{
    ScratchFolder scratch;
    writeFile (scratch / "svg/modlabels/Standard/back.svg", redSquare);
    writeFile (scratch / "svg/modlabels/Standard/backHover.svg", redSquare);

    ThemeArt labels (ArtFamily::modLabels);
    labels.load (scratch / "svg");

    ASSERT_EQ (labels.getNumArtSets(), 1);
    EXPECT_NE (labels.getDrawable (0, labelBack), nullptr);
    EXPECT_NE (labels.getDrawable (0, labelBackHover), nullptr);
}

TEST (ThemeArt, FilesThatFailLeaveAnEmptySlotAndTheOthersLoad)
{
    const std::pair<const char*, std::string> cases[] = {
        { "not XML", "this is no svg at all" },
        { "empty file", "" },
        { "another root", "<html><rect width=\"1\" height=\"1\" fill=\"red\"/></html>" },
        { "instruction inside the root", "<svg><?x y?>text<rect width=\"1\" height=\"1\"/></svg>" },
        { "use linking itself", svgDocument ("<use id=\"a\" xlink:href=\"#a\"/>").toStdString() },
        { "use loop of two", svgDocument ("<use id=\"a\" xlink:href=\"#b\"/><g><use id=\"b\" xlink:href=\"#a\"/></g>").toStdString() },
        { "use loop through defs", svgDocument ("<defs><use id=\"a\" xlink:href=\"#c\"/><use id=\"c\" xlink:href=\"#a\"/></defs><use xlink:href=\"#a\"/>").toStdString() },
        { "use loop through an id on a nested element (found by the theme art fuzz target)", regressionInput ("use-loop-through-a-nested-id.svg").toStdString() },
        { "clip path holding a group whose shape it clips", regressionInput ("clip-path-inside-itself.svg").toStdString() },
        { "path data with other characters", svgDocument ("<path d=\"M8 2 H92 V8 Z&lt;switch\" fill=\"red\"/>").toStdString() },
        { "path data ending in a vertical line with no number", svgDocument ("<path d=\"M8 2 H92 L98 8 V92 H8 V\" fill=\"red\"/>").toStdString() },
        { "path data ending in a horizontal line with no number", svgDocument ("<path d=\"M8 2 V92 h , \" fill=\"red\"/>").toStdString() },
        { "shape at an absurd coordinate", svgDocument ("<path d=\"M8 2 H444444444444444444444444444444448 V9 Z\" fill=\"red\"/>").toStdString() },
        { "shape of vanishing size", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"><rect width=\"0.00001\" height=\"0.00001\" fill=\"red\"/></svg>" },
    };

    for (const auto& [what, text] : cases)
    {
        ScratchFolder scratch;
        const auto off = scratch / "SVG/Buttons/Standard/BackgroundOff.svg";
        off.getParentDirectory().createDirectory();
        off.replaceWithData (text.data(), text.size());
        writeFile (scratch / "SVG/Buttons/Standard/BackgroundOn.svg", redSquare);

        ThemeArt buttons (ArtFamily::buttons);
        buttons.load (scratch / "SVG");

        ASSERT_EQ (buttons.getNumArtSets(), 1) << what;
        EXPECT_EQ (buttons.getDrawable (0, buttonOff), nullptr) << what;
        EXPECT_NE (buttons.getDrawable (0, buttonOn), nullptr) << what;
    }
}

// Refused: a chain that loops or runs too deep, and any link to an id that several elements
// carry. Below the root the framework's search goes on past an element of the id that gives
// the <use> nothing to draw (a group, a text, an unknown element) to a later element of that
// id, so the first element of an id does not say where a chain leads: the loops through such
// an id ran the framework's parser until the stack was gone.
TEST (ThemeArt, UseChainsAreRefusedWhenTheyLoopRunTooDeepOrPassAnIdOfSeveralElements)
{
    juce::String longChain;

    for (int i = 0; i < 200; ++i)
        longChain << "<use id=\"u" << i << "\" xlink:href=\"#u" << (i + 1) << "\"/>";

    const juce::String loopOfTwo ("<use id=\"u\" xlink:href=\"#p\"/><use id=\"p\" xlink:href=\"#u\"/>");

    const std::tuple<const char*, juce::String, bool> cases[] = {
        { "use of a shape", svgDocument ("<rect id=\"r\" width=\"5\" height=\"5\" fill=\"red\"/><use xlink:href=\"#r\"/>"), false },
        { "chain of two ending in a shape", svgDocument ("<rect id=\"r\" width=\"5\" height=\"5\"/><use id=\"u\" xlink:href=\"#r\"/><use xlink:href=\"#u\"/>"), false },
        { "two uses of one use", svgDocument ("<rect id=\"r\" width=\"5\" height=\"5\"/><use id=\"u\" xlink:href=\"#r\"/><use xlink:href=\"#u\"/><use xlink:href=\"#u\"/>"), false },
        { "use of a missing id", svgDocument ("<use xlink:href=\"#nothing\"/>"), false },
        { "use of a group holding a use of itself", svgDocument ("<g id=\"g\"><use xlink:href=\"#g\"/></g>"), false },
        { "use of an id a <defs> carries too (the search skips it)", svgDocument ("<defs id=\"r\"/><rect id=\"r\" width=\"5\" height=\"5\"/><use xlink:href=\"#r\"/>"), false },
        { "uses of two ids that no other element carries", svgDocument ("<g><b id=\"p\"/></g><rect id=\"q\" width=\"5\" height=\"5\"/><use xlink:href=\"#p\"/><use xlink:href=\"#q\"/>"), false },
        { "self link", svgDocument ("<use id=\"a\" xlink:href=\"#a\"/>"), true },
        { "namespaced self link", svgDocument ("<svg:use id=\"a\" xlink:href=\"#a\"/>"), true },
        { "long chain", svgDocument (longChain), true },
        { "loop through an id first on a nested non-shape (bare)", "<svg><g><b id=\"p\"/></g>" + loopOfTwo + "</svg>", true },
        { "loop through an id first on a nested non-shape", svgDocument ("<g><b id=\"p\"/></g>" + loopOfTwo), true },
        { "loop through an id first on a deeply nested group", svgDocument ("<g><g><g id=\"p\"/></g></g>" + loopOfTwo), true },
        { "loop through an id first on a nested text", svgDocument ("<g><text id=\"p\">t</text></g>" + loopOfTwo), true },
        { "loop of three through an id first on a nested non-shape", svgDocument ("<g><b id=\"p\"/></g><use id=\"u\" xlink:href=\"#p\"/><use id=\"v\" xlink:href=\"#u\"/><use id=\"p\" xlink:href=\"#v\"/>"), true },
        // No loop, but which element a <use> reaches would depend on how it is drawn.
        { "id on a nested non-shape and on a later shape", svgDocument ("<g><b id=\"p\"/></g><rect id=\"p\" width=\"5\" height=\"5\"/><use xlink:href=\"#p\"/>"), true },
        { "id on two shapes", svgDocument ("<rect id=\"r\" width=\"5\" height=\"5\"/><rect id=\"r\" width=\"9\" height=\"9\"/><use xlink:href=\"#r\"/>"), true },
    };

    for (const auto& [what, text, refused] : cases)
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << what;
        EXPECT_EQ (hasUnsafeUseChain (*xml), refused) << what;
        EXPECT_EQ (parseSvgText (text) == nullptr, refused) << what;
    }
}

// The framework draws the elements below a clip path's children with their own clip paths, and
// an element takes one from above it or from a style sheet: a clip path that can reach itself so
// ran its parser until the stack was gone. Refused wherever a clip path may be named for them.
TEST (ThemeArt, ClipPathsThatMayClipThemselvesAreRefused)
{
    const juce::String rect ("<rect width=\"5\" height=\"5\"/>");
    const juce::String clipped ("<rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/>");

    const std::tuple<const char*, juce::String, bool> cases[] = {
        { "clip path of shapes", svgDocument ("<defs><clipPath id=\"c\">" + rect + "<circle r=\"3\"/></clipPath></defs>" + clipped), false },
        { "clip path holding a group, used by a shape beside it", svgDocument ("<defs><clipPath id=\"c\"><g>" + rect + "</g></clipPath></defs><g clip-path=\"url(#c)\">" + rect + "</g>"), false },
        { "clip path whose child names it", svgDocument ("<clipPath id=\"c\">" + clipped + "</clipPath>" + clipped), false },
        { "element in a group in the clip path naming it", svgDocument ("<clipPath id=\"c\"><g>" + clipped + "</g></clipPath>" + clipped), true },
        { "the same through a style attribute", svgDocument ("<clipPath id=\"c\"><g><rect width=\"5\" height=\"5\" style=\"clip-path:url(#c)\"/></g></clipPath>" + clipped), true },
        { "the same through a nested svg", svgDocument ("<clipPath id=\"c\"><svg>" + clipped + "</svg></clipPath>" + clipped), true },
        { "group in the clip path inheriting it from above", svgDocument ("<g clip-path=\"url(#c)\"><clipPath id=\"c\"><g>" + rect + "</g></clipPath></g>"), true },
        { "group in the clip path given it by a style sheet", svgDocument ("<style>.k { clip-path: url(#c) }</style><clipPath id=\"c\"><g><rect class=\"k\" width=\"5\" height=\"5\"/></g></clipPath>" + clipped), true },
        { "two clip paths naming each other", svgDocument ("<clipPath id=\"c\"><g><rect width=\"5\" height=\"5\" clip-path=\"url(#d)\"/></g></clipPath><clipPath id=\"d\"><g>" + clipped + "</g></clipPath>" + clipped), true },
    };

    for (const auto& [what, text, refused] : cases)
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << what;
        EXPECT_EQ (mayNestClipPaths (*xml), refused) << what;
        EXPECT_EQ (parseSvgText (text) == nullptr, refused) << what;
    }
}

TEST (ThemeArt, FolderSearchDoesNotFollowSymlinkCycles)
{
    ScratchFolder scratch;
    writeKnobSet (scratch / "SVG", "Standard");
    const auto loopLink = scratch / "SVG/Knobs/Standard/Loop";
    ASSERT_EQ (symlink ((scratch / "SVG/Knobs").getFullPathName().toRawUTF8(), loopLink.getFullPathName().toRawUTF8()), 0);

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (scratch / "SVG");

    // The link is listed once as a folder of its own; nothing below it is entered again.
    EXPECT_EQ (artSetNames (knobs, " "), "Standard Loop");
}

TEST (ThemeArt, ReloadingReplacesTheTables)
{
    ScratchFolder scratch;
    writeKnobSet (scratch / "SVG", "A");
    writeKnobSet (scratch / "SVG", "B");

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (scratch / "SVG");
    (scratch / "SVG/Knobs/A").deleteRecursively();
    knobs.load (scratch / "SVG");

    EXPECT_EQ (artSetNames (knobs, " "), "B");
    EXPECT_EQ (knobs.getNameMap().count ("A"), 0u);
}
