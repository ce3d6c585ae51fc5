// The art loader on scratch folders: numbering, nesting, name lookup, case-insensitive file
// names, and the files of a user-writable folder that must leave an empty slot.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "controls/button/ZQ_Button.h"
#include "controls/combo/ZQ_ComboMain.h"
#include "controls/digital/ZQ_SliderDigital.h"
#include "controls/knob/ZQ_Slider.h"
#include "controls/knob/ZQ_SliderMain.h"
#include "controls/panels/ZQ_Background.h"
#include "controls/panels/ZQ_Label.h"
#include "controls/panels/ZQ_Logo.h"
#include "processor/SafeXml.h"
#include "unit/controls/ThemeFixtures.h"
#include "unit/editor/EditorFixture.h"

#include <limits>
#include <map>
#include <set>
#include <unistd.h>

using namespace themefixtures;

namespace
{
// The text of an input kept in the theme art fuzz target's corpus.
juce::String regressionInput (const juce::String& name)
{
    return juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_theme_art").getChildFile (name).loadFileAsString();
}

// A 100 x 100 document of one red path with a blue outline (no invisible frame, so its bounds
// are the path's).
juce::String pathDocument (const juce::String& pathData)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
           "<path d=\""
           + pathData + "\" fill=\"#FF0000\" stroke=\"#0000FF\" stroke-width=\"2\"/></svg>";
}

// The drawable drawn at its own size into a 100 x 100 image.
juce::Image render (const juce::Drawable& drawable)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    drawable.draw (g, 1.0f);
    return image;
}

// The first pixel where the images differ, as text; empty when none does.
juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::String (x) + "," + juce::String (y) + ": " + a.getPixelAt (x, y).toString() + " vs " + b.getPixelAt (x, y).toString();

    return {};
}

// The CRC-32 of PNG chunks.
juce::uint32 pngChecksum (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffff;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

// An <image> holding, in a data: URL, a 1 x 1 PNG whose header checksum is broken, or whose
// header (checksum mended) claims the given dimensions.
juce::String embeddedPng (bool breakChecksum, juce::uint32 claimedWidth = 1, juce::uint32 claimedHeight = 1)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 1, 1, true), stream);
    juce::MemoryBlock png (stream.getData(), stream.getDataSize());
    auto* bytes = static_cast<juce::uint8*> (png.getData());

    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), five bytes, checksum.
    const auto putBigEndian = [bytes] (int offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (juce::uint8) (value >> (24 - 8 * i));
    };

    putBigEndian (16, claimedWidth);
    putBigEndian (20, claimedHeight);
    putBigEndian (29, pngChecksum (bytes + 12, 17) ^ (breakChecksum ? 1u : 0u));

    return "<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\"data:image/png;base64," + juce::Base64::toBase64 (png.getData(), png.getSize()) + "\"/>";
}

juce::String repeated (const juce::String& part, int count)
{
    const auto bytes = part.toStdString();
    std::string s;
    s.reserve (bytes.size() * (size_t) count);

    for (int i = 0; i < count; ++i)
        s += bytes;

    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

// The document read through the loader: parseSvgFile on a scratch file holding it.
std::unique_ptr<juce::Drawable> loadArtFile (const juce::String& text)
{
    ScratchFolder scratch;
    const auto file = scratch / "Art.svg";
    file.replaceWithText (text, false, false, nullptr);
    return parseSvgFile (file);
}

// An accepted document gives the drawable the framework makes of it unchecked: the same bounds
// and the same pixels.
void expectDrawsAsTheFramework (const juce::Drawable& drawable, const juce::String& text, const juce::String& what)
{
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << what;
    const auto unchecked = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (unchecked, nullptr) << what;
    EXPECT_EQ (drawable.getDrawableBounds(), unchecked->getDrawableBounds()) << what;
    EXPECT_EQ (firstDifference (render (drawable), render (*unchecked)), "") << what;
}

// Why the loader leaves the document out where it is drawn: the word of the parser's check,
// else of the drawing check; empty when it is kept. Kept ones load and draw as the framework
// draws them.
void expectRefusal (const juce::String& text, const ArtDrawCheck::Drawing& drawing, const juce::String& expected, const juce::String& what)
{
    const auto xml = SafeXml::parse (text);
    ASSERT_NE (xml, nullptr) << what;
    auto why = SvgArtCheck::refusal (*xml, (juce::int64) text.getNumBytesAsUTF8());
    const auto art = juce::Drawable::createFromSVG (*xml);

    if (why.isEmpty())
        why = art == nullptr ? "no drawable" : ArtDrawCheck::refusal (*art, drawing);

    EXPECT_EQ (why, expected) << what;
    const auto loaded = parseSvgText (text, drawing);
    EXPECT_EQ (loaded != nullptr, expected.isEmpty()) << what;

    if (loaded != nullptr)
        expectDrawsAsTheFramework (*loaded, text, what);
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
        { "path data with a vertical line without its number before a closepath (found by the theme art fuzz target)", regressionInput ("line-without-its-number-before-a-closepath.svg").toStdString() },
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

// Path data passes only when it follows the path grammar; what passes draws as the framework
// draws it (the same drawable as without the check) and, but for two forms the framework has
// always drawn its own way, as the grammar means it (the same pixels and bounds as the plain
// form beside it). The framework's parser skipped a character
// blindly after a horizontal or vertical line without its number, a command letter included,
// and so could step past the end of the text.
TEST (ThemeArt, PathDataPassesOnlyWhenItFollowsThePathGrammar)
{
    const char* square = "M10 10 L90 10 L90 90 L10 90 Z";
    const char* curves = "M10 50 C10 10 50 10 50 50 C50 90 90 90 90 50";
    const char* quadratics = "M10 50 Q30 10 50 50 Q70 90 90 50";
    const char* arc = "M10 50 A40 40 0 0 1 90 50";
    const char* largeArc = "M30 50 A30 30 0 1 0 70 50";

    // What, path data, and the plain form it draws as (null: refused).
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "absolute lines", square, square },
        { "relative lines", "m10 10 l80 0 l0 80 l-80 0 z", square },
        { "pairs after a moveto are lines", "M10 10 90 10 90 90 10 90z", square },
        { "pairs after a relative moveto are relative lines", "m10 10 80 0 0 80-80 0z", square },
        { "horizontal and vertical lines", "M10 10 H90 V90 H10 Z", square },
        { "relative ones, repeated", "M10 10 h40 40 v80 h-80z", square },
        { "commas, tabs, line ends, no separator where a sign or point starts a number", " \t\nM10,10L90 , 10\r\n90+90 10-0 10 90 Z\n", "M10 10 L90 10 L90 90 L10 0 L10 90 Z" },
        { "points starting numbers", "M.5.5L90.5.5 90.5 90z", "M0.5 0.5 L90.5 0.5 L90.5 90 Z" },
        { "a repeated argument group beginning with a point", "M10 10 L90 10 90 90 .5 90z", "M10 10 L90 10 L90 90 L0.5 90 Z" },
        { "exponents", "M1e1 1E1 L9e+1 10 L90 900e-1 L.1e2 90. Z", square },
        { "cubic curves", curves, curves },
        { "smooth cubic curves", "M10 50 C10 10 50 10 50 50 S90 90 90 50", curves },
        { "relative ones", "m10 50 c0-40 40-40 40 0 s40 40 40 0", curves },
        { "a repeated cubic curve", "M10 50 C10 10 50 10 50 50 50 90 90 90 90 50", curves },
        { "quadratic curves", quadratics, quadratics },
        { "smooth quadratic curves", "M10 50 Q30 10 50 50 T90 50", quadratics },
        { "relative ones", "m10 50 q20-40 40 0 t40 0", quadratics },
        { "an arc", arc, arc },
        { "a relative arc", "M10 50 a40 40 0 0 1 80 0", arc },
        { "an arc written with commas", "M10 50 a40,40,0,0,1,80,0", arc },
        { "an arc with flags written compactly", "M10 50 a40 40 0 0180 0", arc },
        { "an arc whose radius has a plus sign", "M10 50 A+40 40 0 0 1 90 50", arc },
        { "an arc of zero radius is a line", "M10 50 A0 0 0 0 1 90 50", "M10 50 L90 50" },
        { "a large arc", largeArc, largeArc },
        { "a large arc with flags written compactly", "M30 50 a30 30 0 1040 0", largeArc },
        { "a repeated arc", "M10 50 A20 20 0 0 1 50 50 20 20 0 0 1 90 50", "M10 50 A20 20 0 0 1 50 50 A20 20 0 0 1 90 50" },
        { "a relative moveto after a closepath starts at the closed subpath's start", "M10 10 H50 V50 Z m40 40 h40 v40 z", "M10 10 H50 V50 Z M50 50 H90 V90 Z" },
        // The grammar's forms the framework draws its own way, as such art has always been drawn.
        { "drawing on after a closepath without a moveto", "M10 10 H90 V50 Z L50 90 Z", "M10 10 H90 V50 Z L50 90 Z" },
        { "closepaths in a row", "M10 10 H90 V90 Z Z", "M10 10 H90 V90 Z Z" },
        { "an arc with a negative radius", "M10 50 A-40 40 0 0 1 90 50", "M10 50 A-40 40 0 0 1 90 50" },
        { "empty data", "", "" },
        { "only whitespace", " \t ", "" },

        { "found by the theme art fuzz target", "M8 2 H92 +L98 8 V92 L92 98 H8 H2 9A2 8VZ ", nullptr },
        { "a horizontal line without its number before another command", "M8 2 H L98 8 Z", nullptr },
        { "a vertical one", "M8 2 h90 v L98 8 Z", nullptr },
        { "a vertical line without its number before a closepath", "M8 2 H92 V Z", nullptr },
        { "a horizontal one", "M8 2 V90 h z", nullptr },
        { "a vertical line without its number at the end", "M8 2 H92 V", nullptr },
        { "a horizontal one, then separators", "M8 2 V92 h , ", nullptr },
        { "no moveto first", "L10 10 90 90", nullptr },
        { "numbers first", "10 10 L90 90", nullptr },
        { "half a pair", "M10 10 L90 10 90", nullptr },
        { "part of a curve", "M10 50 C10 10 50 10", nullptr },
        { "an arc short of its end point", "M10 50 A40 40 0 0 1 90", nullptr },
        { "an arc flag other than 0 or 1", "M10 50 A40 40 0 2 1 90 50", nullptr },
        { "numbers after a closepath", "M10 10 L90 10 90 90 Z 10 90", nullptr },
        { "two commas", "M10,,10 L90 90", nullptr },
        { "a comma before a command", "M10 10, L90 90", nullptr },
        { "a comma after a command", "M10 10 L,90 90", nullptr },
        { "a lone sign", "M10 10 L- 90", nullptr },
        { "a lone point", "M10 10 L. 90", nullptr },
        { "an exponent without digits", "M10 10 L9e+ 90", nullptr },
        { "another letter", "M10 10 L90 90 X", nullptr },
    };

    for (const auto& [what, pathData, plainForm] : cases)
    {
        const auto text = pathDocument (pathData);
        const auto drawable = parseSvgText (text);

        if (plainForm == nullptr)
        {
            EXPECT_TRUE (drawable == nullptr) << what << ": " << pathData;
            continue;
        }

        ASSERT_NE (drawable, nullptr) << what << ": " << pathData;
        const auto unchecked = juce::Drawable::createFromSVG (*juce::parseXML (text));
        const auto plain = juce::Drawable::createFromSVG (*juce::parseXML (pathDocument (plainForm)));
        const auto image = render (*drawable);

        EXPECT_EQ (drawable->getDrawableBounds(), unchecked->getDrawableBounds()) << what;
        EXPECT_EQ (firstDifference (image, render (*unchecked)), "") << what;
        EXPECT_EQ (drawable->getDrawableBounds(), plain->getDrawableBounds()) << what;
        EXPECT_EQ (firstDifference (image, render (*plain)), "") << what;
    }
}

// Refused: a chain that loops or runs too deep. Below the root the framework's search goes on
// past an element of the id that gives the <use> nothing to draw (a group, a text, an unknown
// element) to a later element of that id, so the first element of an id does not say where a
// chain leads: the loops through such an id ran the framework's parser until the stack was
// gone. The check follows each link as the parser does, so a chain through an id that several
// elements carry passes when it ends.
TEST (ThemeArt, UseChainsAreRefusedWhenTheyLoopOrRunTooDeep)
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
        { "loop through an id first on a nested unknown element", svgDocument ("<g><q id=\"p\">t</q></g>" + loopOfTwo), true },
        { "loop of three through an id first on a nested non-shape", svgDocument ("<g><b id=\"p\"/></g><use id=\"u\" xlink:href=\"#p\"/><use id=\"v\" xlink:href=\"#u\"/><use id=\"p\" xlink:href=\"#v\"/>"), true },
        // The search for a text or an image to draw follows <USE> links too, which the search for
        // a shape does not.
        { "loop through an upper-case USE", svgDocument ("<use xlink:href=\"#a\"/><USE id=\"a\" xlink:href=\"#a\"/>"), true },
        // No loop: the parser's search reaches the later shape, as the check's does.
        { "id on a nested non-shape and on a later shape", svgDocument ("<g><b id=\"p\"/></g><rect id=\"p\" width=\"5\" height=\"5\"/><use xlink:href=\"#p\"/>"), false },
        { "id on two shapes", svgDocument ("<rect id=\"r\" width=\"5\" height=\"5\"/><rect id=\"r\" width=\"9\" height=\"9\"/><use xlink:href=\"#r\"/>"), false },
    };

    for (const auto& [what, text, refused] : cases)
    {
        const auto drawable = parseSvgText (text);
        EXPECT_EQ (drawable == nullptr, refused) << what;

        if (drawable != nullptr)
            expectDrawsAsTheFramework (*drawable, text, what);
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
        const auto drawable = parseSvgText (text);
        EXPECT_EQ (drawable == nullptr, refused) << what;

        if (drawable != nullptr)
            expectDrawsAsTheFramework (*drawable, text, what);
    }
}

// What the framework's SVG parser spends on art is bounded before it runs: every feature it
// draws passes within bounds of counts, sizes and magnitudes, and what passes draws as the
// framework draws it. The refused rows made the parser run out of memory, crash or work for
// seconds to minutes (each returns here at once); the rows beside them, of the same features
// within their bounds, are drawn.
TEST (ThemeArt, ArtPassesOnlyWithinBoundsOfWhatTheParserSpends)
{
    const juce::String square ("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#FF0000\"/>");
    const juce::String curves ("M10 10 C90 10 90 90 10 90");
    const juce::String stops ("<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"0.5\" stop-color=\"#00f\" stop-opacity=\"0.5\"/><stop offset=\"1\" stop-color=\"#0f0\"/>");

    juce::String manyStops;

    for (int i = 0; i < 64; ++i)
        manyStops << "<stop offset=\"" << (i / 64.0) << "\" stop-color=\"" << (i % 2 ? "red" : "blue") << "\"/>";

    juce::String largeStyleSheet; // 100 kB

    for (int i = 0; i < 5000; ++i)
        largeStyleSheet << ".c" << juce::String (i).paddedLeft ('0', 4) << " { fill: #f00 }\n";

    const auto attributesNamed = [] (const juce::String& prefix, int count)
    {
        juce::String attributes;

        for (int i = 0; i < count; ++i)
            attributes << " " << prefix << juce::String (i).paddedLeft ('0', 3) << "=\"\"";

        return attributes;
    };

    const auto nested = [] (const juce::String& open, const juce::String& inside, const juce::String& close, int levels)
    { return repeated (open, levels) + inside + repeated (close, levels); };

    const auto largestFile = [&] (int extraBytes)
    {
        const auto document = svgDocument (square + "<!---->");
        return svgDocument (square + "<!--" + repeated ("x", (int) SvgArtCheck::maxFileSize - document.getNumBytesAsUTF8() + extraBytes) + "-->");
    };

    // What, the document, whether it is drawn.
    const std::tuple<const char*, juce::String, bool> cases[] = {
        { "the largest file read", largestFile (0), true },
        { "a file a byte larger", largestFile (1), false },

        // Dashes: each is stroked while the parser reads the art.
        { "dashes", svgDocument ("<path d=\"" + curves + "\" fill=\"none\" stroke=\"red\" stroke-width=\"3\" stroke-dasharray=\"4 2, 1\"/>"), true },
        { "dashes too small to move the dash position on", "<svg><path d=\"M0 0H1\" stroke=\"red\" stroke-dasharray=\"1e-30\"/></svg>", false },
        { "dashes of a thousandth along a long line", svgDocument ("<path d=\"M0 0H1e6\" stroke=\"red\" stroke-dasharray=\"0.001\"/>"), false },

        // Embedded images: refused whatever they hold.
        { "a PNG with a broken checksum", svgDocument (embeddedPng (true)), false },
        { "a PNG claiming 20000 x 20000 pixels", svgDocument (embeddedPng (false, 20000, 20000)), false },
        { "a sound 1 x 1 PNG", svgDocument (embeddedPng (false)), false },
        { "a PNG in <defs> that a <use> names", svgDocument ("<defs>" + embeddedPng (false).replace ("<image", "<image id=\"i\"") + "</defs><use xlink:href=\"#i\"/>"), false },

        // <use> fan-out: each link searches the whole document.
        { "uses of a shape", svgDocument ("<defs><path id=\"p\" d=\"M10 10 H50 V50 Z\"/></defs>" + repeated ("<use xlink:href=\"#p\" fill=\"red\"/>", 100)), true },
        { "thousands of uses across a document of thousands of elements", svgDocument (repeated ("<g>" + repeated ("<b/>", 1000) + "</g>", 16) + repeated ("<use xlink:href=\"#q\"/>", 2000)), false },

        // Gradients: the stops are gathered again for every shape filled with one.
        { "linked and radial gradients", svgDocument ("<defs><linearGradient id=\"s\">" + stops + "</linearGradient><linearGradient id=\"g\" xlink:href=\"#s\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"/><radialGradient id=\"r\" cx=\"50%\" cy=\"50%\" r=\"40%\">" + stops + "</radialGradient></defs>"
                                                                 + square.replace ("#FF0000", "url(#g)") + "<circle cx=\"50\" cy=\"50\" r=\"30\" fill=\"url(#r)\" stroke=\"url(#g)\" stroke-width=\"4\"/>"), true },
        { "thousands of shapes filled with a gradient of 64 stops", svgDocument ("<defs><linearGradient id=\"s\">" + manyStops + "</linearGradient><linearGradient id=\"g\" xlink:href=\"#s\"/></defs>" + repeated ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", 2000)), false },
        // Its stops are read again for every shape it paints.
        { "300 shapes filled and stroked with a gradient of 64 stops", svgDocument ("<defs><linearGradient id=\"g\">" + manyStops + "</linearGradient></defs>" + repeated ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\" stroke=\"url(#g)\"/>", 300)), false },
        { "30 such shapes", svgDocument ("<defs><linearGradient id=\"g\">" + manyStops + "</linearGradient></defs>" + repeated ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\" stroke=\"url(#g)\"/>", 30)), true },

        // Style sheets and style attributes: each lookup of an element with a class scans the
        // whole style sheet, each lookup of one with a style attribute its whole text.
        { "style sheet and style attributes", svgDocument ("<style>.a { fill: #f00; stroke: #00f } .b, .c { fill: #0f0 }</style><rect class=\"a\" x=\"10\" y=\"10\" width=\"30\" height=\"30\" stroke-width=\"2\"/>"
                                                                      "<rect class=\"c\" x=\"50\" y=\"10\" width=\"30\" height=\"30\"/><rect style=\"fill:#00f;stroke:#000;stroke-width:3\" x=\"10\" y=\"50\" width=\"30\" height=\"30\"/>"), true },
        { "hundreds of shapes of a class at the end of a 100 kB style sheet", svgDocument ("<style>" + largeStyleSheet + ".last { stroke: none }</style>" + repeated ("<rect class=\"last\"/>", 400)), false },
        { "a style attribute of thousands of near misses above shapes", svgDocument ("<g style=\"" + repeated ("fill-x:0;", 4000) + "\">" + repeated ("<rect/>", 100) + "</g>"), false },
        { "a style sheet holding elements", svgDocument ("<style>.a { fill: #f00 }<b/></style>" + square), false },

        // Clip paths: a clip path's shapes are made again for every element it clips.
        { "a clip path", svgDocument ("<defs><clipPath id=\"c\"><circle cx=\"50\" cy=\"50\" r=\"30\"/></clipPath></defs><g clip-path=\"url(#c)\">" + square + "</g>"), true },
        { "a clip path of a hundred shapes clipping hundreds", svgDocument ("<clipPath id=\"c\">" + repeated ("<rect width=\"1\" height=\"1\"/>", 100) + "</clipPath>" + repeated ("<rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/>", 200)), false },
        // Path data pays for each element it builds, however short: a clip path's at every use.
        { "a clip path of 8,000 empty lines clipping a square", svgDocument ("<clipPath id=\"c\"><path d=\"M0 0" + repeated (" h0", 8000) + "\"/></clipPath>" + square.replace ("/>", " clip-path=\"url(#c)\"/>")), true },
        { "the same clipping 15 squares", svgDocument ("<clipPath id=\"c\"><path d=\"M0 0" + repeated (" h0", 8000) + "\"/></clipPath>" + repeated (square.replace ("/>", " clip-path=\"url(#c)\"/>"), 15)), false },

        // Coordinates: the parser strokes and flattens in the coordinates transforms and view
        // boxes give, before the drawable's size can be looked at.
        { "stroked curves", svgDocument ("<path d=\"" + curves + "\" fill=\"none\" stroke=\"red\" stroke-width=\"4\" stroke-linejoin=\"round\"/>"), true },
        // A round joint is stroked as a point for every tenth of a radian it turns.
        { "a stroke of 2,100 right angles with mitred joints", svgDocument ("<path d=\"M0 0 l" + repeated (".04 .04 -.04 .04 ", 1050) + "\" fill=\"none\" stroke=\"red\"/>"), true },
        { "the same with round joints", svgDocument ("<path d=\"M0 0 l" + repeated (".04 .04 -.04 .04 ", 1050) + "\" fill=\"none\" stroke=\"red\" stroke-linejoin=\"round\"/>"), false },
        { "stroked curves at 1e30", svgDocument (repeated ("<path d=\"M0 0 C1e30 0 1e30 1e30 0 1e30 C-1e30 1e30 -1e30 0 0 0\" fill=\"none\" stroke=\"red\"/>", 20)), false },
        { "a line without area at 1e30", svgDocument ("<path d=\"M0 0 H1e30\"/>"), false },
        { "a stroke 1e30 wide", svgDocument ("<path d=\"M10 10 H90\" stroke=\"red\" stroke-width=\"1e30\"/>"), false },
        { "a clip path's shape at 1e30", svgDocument ("<clipPath id=\"c\"><path d=\"M0 0 C1e30 0 1e30 1e30 0 1e30\" stroke=\"red\"/></clipPath>" + square.replace ("/>", " clip-path=\"url(#c)\"/>")), false },
        { "nested scaling transforms", svgDocument (nested ("<g transform=\"scale(2) translate(-25 -25)\">", "<path d=\"" + curves + "\" transform=\"scale(0.5)\" fill=\"none\" stroke=\"red\"/>", "</g>", 3)), true },
        { "nested transforms scaling a thousandfold each", svgDocument (nested ("<g transform=\"scale(1000)\">", "<path d=\"" + curves + "\" fill=\"none\" stroke=\"red\"/>", "</g>", 3)), false },
        { "a nested viewport with its view box", svgDocument ("<svg x=\"0\" y=\"0\" width=\"100\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid meet\"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"red\" stroke=\"#000\" stroke-width=\"0.5\"/></svg>"), true },
        { "nested viewports with view boxes of a millionth", svgDocument (nested ("<svg width=\"100\" height=\"100\" viewBox=\"0 0 1e-6 1e-6\" preserveAspectRatio=\"none\">", "<path d=\"M0 0 C1e-6 0 1e-6 1e-6 0 1e-6\" stroke=\"red\"/>", "</svg>", 2)), false },
        { "a view box of infinite size", "<svg width=\"100\" height=\"100\" viewBox=\"0 0 1e38in 1e38in\"><rect width=\"50%\" height=\"50%\" stroke=\"red\" stroke-dasharray=\"0%\"/></svg>", false },
        { "transform lists of thousands", svgDocument (repeated (square.replace ("/>", " transform=\"" + repeated ("rotate(1)", 5000) + "\"/>"), 2)), false },

        // The other shapes and containers the parser draws.
        { "other shapes", svgDocument ("<ellipse cx=\"30\" cy=\"30\" rx=\"20\" ry=\"10\" fill=\"red\"/><line x1=\"10\" y1=\"90\" x2=\"90\" y2=\"60\" stroke=\"#00f\" stroke-width=\"2\"/>"
                                                  "<polyline points=\"10,50 30,70 50,50\" fill=\"none\" stroke=\"red\"/><polygon points=\"60 40 90 40 75 10\" fill=\"#0f0\"/>"), true },
        { "a switch and a link", svgDocument ("<switch><g>" + square + "</g></switch><a><circle cx=\"50\" cy=\"50\" r=\"10\" fill=\"#00f\"/></a>"), true },
        { "text, a tspan and a link to a text", svgDocument (square + "<text id=\"t\" x=\"10\" y=\"50\" fill=\"#00f\" font-size=\"20\">knob <tspan font-weight=\"bold\">set</tspan></text><use xlink:href=\"#t\" y=\"30\"/>"), true },

        // Values the parser reads whole: a colour function and each entry of a transform list
        // are split into tokens at a cost of their separators squared, an id is compared with
        // every id a search passes, and each is read again wherever it is inherited or reached
        // through a <use>. Each passes in its form and length, and is paid for each time it is
        // read.
        { "colours in their forms", svgDocument ("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"hsla(120, 100%, 25%, 0.5)\"/><stop offset=\"1\" style=\"stop-color:rgb(10%,20%,30%)\"/></linearGradient></defs>"
                                                           "<rect width=\"20\" height=\"20\" fill=\"rgb(255, 0, 0)\" stroke=\" currentColor \"/><rect x=\"20\" width=\"20\" height=\"20\" fill=\"rgba(0 0 255 / 0.5)\" stroke=\"transparent\"/>"
                                                           "<g fill=\"#00FF0080\"><rect y=\"20\" width=\"20\" height=\"20\" fill=\"inherit\"/><rect x=\"20\" y=\"20\" width=\"20\" height=\"20\" style=\"fill:hsl(240deg,50%,50%);stroke:#0f08\"/></g>"
                                                           "<rect y=\"40\" width=\"20\" height=\"20\" fill=\"url(#g) red\"/><rect x=\"20\" y=\"40\" width=\"20\" height=\"20\" fill=\"url(#missing) #00f\"/><rect x=\"40\" width=\"20\" height=\"20\" fill=\"url( #g )\"/>"), true },
        // Any other value is read whole as a name, the default colour where the parser knows
        // none: paint keywords it does not know, and what a style list gives for "fill" and
        // "stroke" found inside paint-order's value (the next property's value).
        { "names the parser does not know", svgDocument ("<path d=\"M10 10 H90 V90z\" style=\"fill:context-stroke;fill-rule:evenodd;stroke:context-fill;stroke-width:2\"/>"
                                                                   "<path d=\"M30 30 h30 v30 h-30z\" style=\"opacity:.1;paint-order:stroke fill markers;stroke-width:.94868\"/>"
                                                                   "<path d=\"M29 28v3h-3v3h3v3h3v-3h3v-3h-3v-3h-3z\" style=\"fill:#1be41b;paint-order:stroke fill markers;stroke-width:.94868\"/>"), true },
        { "a name longer than its bound", svgDocument (square.replace ("#FF0000", repeated ("x", SvgArtCheck::maxColourLength + 1))), false },
        { "a colour function of thousands of separators", svgDocument (square.replace ("#FF0000", "rgb(" + repeated (",", 4000) + "1,1,1)")), false },
        { "the same in a gradient's stop", svgDocument ("<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"rgb(" + repeated (",", 4000) + "1,1,1)\"/></linearGradient>" + square.replace ("#FF0000", "url(#g)")), false },
        { "a colour function of five numbers", svgDocument (square.replace ("#FF0000", "rgba(1,2,3,4,5)")), false },
        { "a colour of other characters", svgDocument (square.replace ("#FF0000", "#f00 !important")), false },
        { "a colour longer than its bound", svgDocument (square.replace ("#FF0000", "rgb(1" + repeated (" ", SvgArtCheck::maxColourLength) + ",2,3)")), false },
        { "transforms in their forms", svgDocument ("<linearGradient id=\"g\" gradientTransform=\"rotate(90 .5 .5)\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
                                                              "<g transform=\"matrix(1,0,0,1,5,5) translate(5)\"><rect width=\"20\" height=\"20\" fill=\"url(#g)\" transform=\"scale(0.5, 0.5),rotate(45)\"/></g>"
                                                              "<rect x=\"40\" y=\"40\" width=\"20\" height=\"20\" fill=\"red\" transform=\" skewX(10)\tskewY(-5) translate(1e1,-2.5E-1) \"/>"
                                                              + repeated (square.replace ("/>", " transform=\"" + repeated ("rotate(1) ", SvgArtCheck::maxTransformFunctions) + "\"/>"), 2)), true },
        { "the longest transform list on a group, reached by 40 links", svgDocument ("<g id=\"t\" transform=\"" + repeated ("matrix(1.000000,0.000000,0.000000,1.000000,0.000000,0.000000) ", SvgArtCheck::maxTransformFunctions) + "\"/>" + repeated ("<use xlink:href=\"#t\"/>", 40) + square), true },
        { "the same reached by 400 links (each entry copies the rest of the list)", svgDocument ("<g id=\"t\" transform=\"" + repeated ("matrix(1.000000,0.000000,0.000000,1.000000,0.000000,0.000000) ", SvgArtCheck::maxTransformFunctions) + "\"/>" + repeated ("<use xlink:href=\"#t\"/>", 400) + square), false },
        { "a transform of thousands of separators", svgDocument ("<g transform=\"scale(" + repeated (" ", 4000) + repeated ("1 ", 2000) + ")\">" + square + "</g>"), false },
        { "a group with such a transform that uses reach", svgDocument ("<g id=\"t\" transform=\"scale(" + repeated (" ", 4000) + repeated ("1 ", 2000) + ")\"/>" + repeated ("<use xlink:href=\"#t\"/>", 10) + square), false },
        { "a transform list one entry longer than its bound", svgDocument (square.replace ("/>", " transform=\"" + repeated ("rotate(1) ", SvgArtCheck::maxTransformFunctions + 1) + "\"/>")), false },
        { "a transform the parser does not know", svgDocument (square.replace ("/>", " transform=\"shear(1)\"/>")), false },
        { "a rotation of two numbers", svgDocument (square.replace ("/>", " transform=\"rotate(45 50)\"/>")), false },
        { "view box placements in their forms", svgDocument ("<svg width=\"50\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMax slice\"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"red\"/></svg>"
                                                                      "<svg x=\"50\" width=\"50\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\" defer none \"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"blue\"/></svg>"), true },
        { "a view box placement of other words", svgDocument ("<svg width=\"50\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid meet" + repeated (" meet", 1000) + "\">" + square + "</svg>"), false },
        { "references to the longest ids", svgDocument ("<linearGradient id=\"" + repeated ("g", SvgArtCheck::maxIdLength) + "\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
                                                                  "<rect id=\"" + repeated ("r", SvgArtCheck::maxIdLength) + "\" width=\"50\" height=\"50\" fill=\"url(#" + repeated ("g", SvgArtCheck::maxIdLength) + ")\"/><use xlink:href=\"#" + repeated ("r", SvgArtCheck::maxIdLength) + "\" transform=\"translate(50 50)\"/>"), true },
        { "a url reference to a longer id", svgDocument ("<linearGradient id=\"" + repeated ("g", SvgArtCheck::maxIdLength + 1) + "\"/>" + square.replace ("#FF0000", "url(#" + repeated ("g", SvgArtCheck::maxIdLength + 1) + ")")), false },
        { "a link to a longer id", svgDocument ("<rect id=\"" + repeated ("r", SvgArtCheck::maxIdLength + 1) + "\" width=\"5\" height=\"5\"/><use xlink:href=\"#" + repeated ("r", SvgArtCheck::maxIdLength + 1) + "\"/>"), false },
        { "thousands of shapes inheriting a reference to the longest id, searched past ids that differ from it in the last character", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 9 9\" fill=\"url(#" + repeated ("P", SvgArtCheck::maxIdLength) + ")\">"
                                                                                                                                   "<rect id=\"a\" width=\"9\" height=\"9\"/><defs>" + repeated ("<g id=\"" + repeated ("P", SvgArtCheck::maxIdLength - 1) + "Q\"/>", 40) + "<linearGradient id=\"" + repeated ("P", SvgArtCheck::maxIdLength) + "\"/></defs>"
                                                                                                                                   + repeated ("<g>" + repeated ("<use xlink:href=\"#a\"/>", 100) + "</g>", 30) + "</svg>", false },
        { "numbers at their longest", svgDocument ("<rect x=\"1" + repeated ("0", SvgArtCheck::maxNumberLength - 5) + "e-60\" width=\"5" + repeated ("0", SvgArtCheck::maxNumberLength - 5) + "e-58\" height=\"50.\" fill=\"red\"/>"
                                                            "<path d=\"M10 10 H" + repeated ("9", 2) + "." + repeated ("0", SvgArtCheck::maxNumberLength - 3) + " V90z\" fill=\"blue\" stroke-width=\"" + repeated ("0", SvgArtCheck::maxNumberLength - 1) + "1\" stroke=\"red\"/>"), true },
        { "a coordinate longer than its bound", svgDocument (square.replace ("width=\"80\"", "width=\"" + repeated ("0", SvgArtCheck::maxNumberLength - 1) + "80\"")), false },
        { "a number of path data longer than its bound", pathDocument ("M10 10 H" + repeated ("0", SvgArtCheck::maxNumberLength - 1) + "90 V90z"), false },
        { "gradient coordinates of thousands of digits, read again for every shape filled", svgDocument ("<linearGradient id=\"g\" x1=\"0." + repeated ("0", 20000) + "1\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>" + repeated ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", 100)), false },
        { "a use of an element whose tag name is 100 kB long, thousands of times", svgDocument ("<" + repeated ("b", 100000) + " id=\"b\"/>" + repeated ("<use xlink:href=\"#b\"/>", 4000)), false },

        // Children that give nothing cost the parser's walk all the same, each time it walks
        // them (a clip path's children again for every element it clips); so do the
        // attributes a style lookup scans at each element it climbs through, and the blocks of
        // a class it copies for each lookup.
        { "a clip path of thousands of texts clipping hundreds of groups", svgDocument ("<clipPath id=\"c\">" + repeated ("<![CDATA[x]]>", 4000) + "</clipPath><g clip-path=\"url(#c)\">" + repeated ("<g><g/></g>", 200) + "</g>"), false },
        { "a clip path of thousands of unknown elements clipping hundreds of groups", svgDocument ("<clipPath id=\"c\">" + repeated ("<q/>", 4000) + "</clipPath><g clip-path=\"url(#c)\">" + repeated ("<g/>", 150) + "</g>"), false },
        { "a clip path's style sheet of thousands of empty sections clipping hundreds of groups", svgDocument ("<clipPath id=\"c\"><style>" + repeated ("<![CDATA[]]>", 8000) + "</style></clipPath><g clip-path=\"url(#c)\">" + repeated ("<g><g/></g>", 200) + "</g>"), false },
        { "shapes below groups of hundreds of attributes named nearly as styles", svgDocument (nested ("<g" + attributesNamed ("stroke-linejoi", 256) + ">", repeated ("<circle r=\"1\" stroke=\"red\"/>", 160), "</g>", 30)), false },
        { "a clip path of links of hundreds of attributes clipping hundreds of groups", svgDocument ("<clipPath id=\"c\">" + repeated ("<use" + attributesNamed ("xlink:hrefx", 200) + "/>", 40) + "</clipPath><g clip-path=\"url(#c)\">" + repeated ("<g/>", 400) + "</g>"), false },
        { "shapes of a class of thousands of tiny blocks", svgDocument ("<style>" + repeated (".a,{}", 10000) + "</style>" + repeated ("<circle r=\"1\" class=\"a\"/>", 6)), false },
    };

    for (const auto& [what, text, drawn] : cases)
    {
        const auto drawable = loadArtFile (text);
        EXPECT_EQ (drawable != nullptr, drawn) << what;

        if (drawable != nullptr)
            expectDrawsAsTheFramework (*drawable, text, what);
    }
}

// What drawing art costs the renderer is bounded as well, for the largest drawing the program
// makes of it (here over the editor at the height of a 4K screen): the memory of the edge
// tables alive at once, and the work of the rows, edges and pixels filled, each pixel weighted
// by its paint. The refused rows took seconds to minutes and up to gigabytes drawn into the
// editor (each returns here at once); the rows beside them, of the same features within their
// bounds, are drawn.
TEST (ThemeArt, ArtPassesOnlyWithinBoundsOfWhatDrawingItCosts)
{
    // A zigzag of lines down and up the whole height, each an edge in every row it is drawn in.
    const auto zigzag = [] (int lines, const juce::String& x) { return "M" + x + " 0" + repeated ("l.01 100 .01-100", lines / 2) + (lines % 2 == 1 ? "l.01 100" : ""); };

    // Rectangles over the whole view, each filled with the paint given.
    const auto layers = [] (int count, const juce::String& paint) { return repeated ("<rect width=\"100\" height=\"100\" " + paint + "/>", count); };
    const juce::String radial ("<defs><radialGradient id=\"r\" cx=\".5\" cy=\".5\" r=\".5\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></radialGradient></defs>");
    const juce::String linear ("<defs><linearGradient id=\"l\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></linearGradient></defs>");

    // A shape of many tiny curves (a large path, so its table starts with room for 1,856 edges
    // in a row) crossing every row `lines` times.
    const auto largePath = [&] (int lines) { return svgDocument ("<path d=\"" + zigzag (lines, "10") + repeated ("c0 0 0 0 0 0", 30000) + "\" fill=\"red\"/>"); };

    // What, the document, why it is refused (empty: drawn).
    const std::tuple<const char*, juce::String, const char*> cases[] = {
        // The memory of a shape's table: every row of the editor's height has room for as many
        // edges as the fullest, grown by doubling from the table's first guess.
        { "a shape crossing every row 3,040 times", svgDocument ("<path d=\"" + zigzag (3040, "10") + "\" fill=\"red\"/>"), "" },
        { "a shape crossing every row 3,050 times", svgDocument ("<path d=\"" + zigzag (3050, "10") + "\" fill=\"red\"/>"), "table memory" },
        { "four lines running flat across the width along the same rows (256 edges in a row each)", svgDocument ("<path d=\"M0 50" + repeated ("l100 .1-100-.1", 2) + "\" fill=\"red\"/>"), "" },
        { "forty of them", svgDocument ("<path d=\"M0 50" + repeated ("l100 .1-100-.1", 20) + "\" fill=\"red\"/>"), "table memory" },
        { "a large shape crossing every row 1,856 times", largePath (1856), "" },
        { "a large shape crossing every row 1,900 times (its table grows from a first guess of 1,856)", largePath (1900), "table memory" },
        { "a shape crossing every row 600 times through a clip path crossing it 600 times", svgDocument ("<clipPath id=\"c\"><path d=\"" + zigzag (600, "50") + "\"/></clipPath><path d=\"" + zigzag (600, "10") + "\" fill=\"red\" clip-path=\"url(#c)\"/>"), "" },
        { "the same 1,500 times each", svgDocument ("<clipPath id=\"c\"><path d=\"" + zigzag (1500, "50") + "\"/></clipPath><path d=\"" + zigzag (1500, "10") + "\" fill=\"red\" clip-path=\"url(#c)\"/>"), "table memory" },

        // Clip paths: the renderer lays out a clip path's table over the whole drawing, however
        // small the shape it clips, and each shape filled through it is cut to it row by row;
        // one reaching far beyond the int range of the table's rows wraps round into them.
        { "a clip path round a shape", svgDocument ("<clipPath id=\"c\"><circle cx=\"50\" cy=\"50\" r=\"40\"/></clipPath><rect width=\"100\" height=\"100\" fill=\"red\" clip-path=\"url(#c)\"/>"), "" },
        // (each speck's table grows and is copied over the editor's height: 4.8-6.1 s drawn)
        { "specks each clipped to a path crossing every row 1,000 times", svgDocument ("<clipPath id=\"c\"><path d=\"" + zigzag (1000, "50") + "\"/></clipPath><g clip-path=\"url(#c)\">" + repeated ("<circle cx=\"50\" cy=\"50\" r=\".01\" fill=\"red\"/>", 3) + "</g>"), "drawing work" },
        { "thirty of them", svgDocument ("<clipPath id=\"c\"><path d=\"" + zigzag (1000, "50") + "\"/></clipPath><g clip-path=\"url(#c)\">" + repeated ("<circle cx=\"50\" cy=\"50\" r=\".01\" fill=\"red\"/>", 30) + "</g>"), "drawing work" },
        { "a clip path reaching a million units round a speck",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 9 9\"><defs><clipPath id=\"c\"><circle r=\"1000000\"/></clipPath></defs>"
          "<rect width=\".002\" height=\".002\" clip-path=\"url(#c)\"/></svg>",
          "table memory" },

        // Pixels filled over and over, each costing what its paint does.
        { "200 opaque layers over the whole view", svgDocument (layers (200, "fill=\"red\"")), "" },
        { "350 opaque layers over the whole view", svgDocument (layers (350, "fill=\"red\"")), "drawing work" },
        { "350 uses of an opaque layer over the whole view", svgDocument ("<rect id=\"a\" width=\"100\" height=\"100\" fill=\"red\"/>" + repeated ("<use xlink:href=\"#a\"/>", 350)), "drawing work" },
        { "80 half-transparent layers over the whole view", svgDocument (layers (80, "fill=\"red\" fill-opacity=\".5\"")), "" },
        { "120 half-transparent layers over the whole view", svgDocument (layers (120, "fill=\"red\" fill-opacity=\".5\"")), "drawing work" },
        { "16 layers of a radial gradient over the whole view", svgDocument (radial + layers (16, "fill=\"url(#r)\"")), "" },
        { "30 layers of a radial gradient over the whole view", svgDocument (radial + layers (30, "fill=\"url(#r)\"")), "drawing work" },
        { "30 layers of a linear gradient over the whole view", svgDocument (linear + layers (30, "fill=\"url(#l)\"")), "drawing work" },
    };

    for (const auto& [what, text, why] : cases)
        expectRefusal (text, ArtDrawCheck::background, why, what);
}

// Text draws as the framework draws it, within bounds of its own: the texts and their
// characters the parser makes (each measured as it parses, each typeface made anew when the font
// cache no longer holds it), the font's name, and the glyphs' tables (as tall as each glyph is
// drawn, and kept in the glyph cache).
TEST (ThemeArt, TextPassesWithinBoundsOfItsOwn)
{
    const auto text = [] (const juce::String& attributes, const juce::String& content) { return "<text x=\"10\" y=\"50\" " + attributes + ">" + content + "</text>"; };
    const auto letters = [] (int count) { juce::String s; for (int i = 0; i < count; ++i) s += juce::String::charToString ((juce::juce_wchar) ('A' + i % 26)); return s; };

    // Twelve typefaces of the fonts the system has (each family in four styles), so that the
    // font cache of ten makes each anew.
    juce::String typefaces;
    const auto families = juce::Font::findAllTypefaceNames();

    for (int i = 0; i < 12 && ! families.isEmpty(); ++i)
        typefaces << text ("font-family=\"" + families[i % families.size()] + "\"" + (i / families.size() % 2 == 1 ? " font-weight=\"bold\"" : "") + (i / families.size() / 2 % 2 == 1 ? " font-style=\"italic\"" : ""), "Ab");

    juce::String printable;

    for (char c = '!'; c <= '~'; ++c)
        if (c != '<' && c != '&')
            printable += c;

    // Upright glyphs as tall as the editor (a 1-unit view stretched over it).
    const auto tallGlyphs = [&] (const juce::String& content) { return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\" fill=\"none\"/>" + text ("font-size=\"1\"", content).replace ("x=\"10\" y=\"50\"", "x=\"0\" y=\"1\"") + "</svg>"; };

    // What, the document, why it is refused (empty: drawn).
    const std::tuple<const char*, juce::String, const char*> cases[] = {
        { "a label in a font of the system, a nested span, a link to the text", svgDocument (text ("id=\"t\" font-family=\"" + families[0] + "\" font-size=\"14\" fill=\"#00f\"", "Knob <tspan font-weight=\"bold\" fill=\"red\">A</tspan>") + "<use xlink:href=\"#t\" y=\"30\"/>"), "" },
        { "a note in a font the system lacks, turned", svgDocument (text ("font-family=\"No Such Font\" transform=\"rotate(30 50 50)\"", "Made with love, drawn in the fallback font")), "" },
        { "texts of the most characters", svgDocument (repeated (text ({}, letters (64)), (int) SvgArtCheck::maxTextCharacters / 64)), "" },
        { "one more character", svgDocument (repeated (text ({}, letters (64)), (int) SvgArtCheck::maxTextCharacters / 64) + text ({}, "A")), "text characters" },
        { "the most texts", svgDocument (repeated (text ({}, {}), (int) SvgArtCheck::maxTexts)), "" },
        { "one more text", svgDocument (repeated (text ({}, {}), (int) SvgArtCheck::maxTexts + 1)), "texts" },
        { "a clip path of a text", svgDocument ("<clipPath id=\"c\">" + text ({}, "Clip") + "</clipPath><rect width=\"50\" height=\"50\" clip-path=\"url(#c)\"/>"), "text in a clip path" },
        { "of a link to a text", svgDocument ("<defs>" + text ("id=\"t\"", "Clip") + "</defs><clipPath id=\"c\"><use xlink:href=\"#t\"/></clipPath><rect width=\"50\" height=\"50\" clip-path=\"url(#c)\"/>"), "text in a clip path" },
        { "a span through links, made again at each", svgDocument ("<text id=\"t\">" + letters (200) + "</text>" + repeated ("<use xlink:href=\"#t\"/>", 100)), "text characters" },
        { "a font name of the longest", svgDocument (text ("font-family=\"" + repeated ("F", SvgArtCheck::maxFontNameLength) + "\"", "A")), "" },
        { "a longer one", svgDocument (text ("font-family=\"" + repeated ("F", SvgArtCheck::maxFontNameLength + 1) + "\"", "A")), "value form" },
        { "a text's position at a great coordinate", svgDocument (text ({}, "A").replace ("x=\"10\"", "x=\"9e5\"")), "" },
        { "beyond it", svgDocument (text ({}, "A").replace ("x=\"10\"", "x=\"2e6\"")), "magnitude" },
        { "letters in twelve typefaces over and over (each made anew)", svgDocument (repeated (typefaces, 40)), "typefaces" },
        { "the alphabet as tall as the editor", tallGlyphs (letters (26)), "" },
        { "all printable ASCII characters as tall", tallGlyphs (printable), "glyph memory" },
    };

    for (const auto& [what, document, why] : cases)
        expectRefusal (document, ArtDrawCheck::background, why, what);
}

// Typefaces of the fonts the system has (each family in four styles), text elements of "Ab" in
// the first `count` of them in turn, `rounds` times.
juce::String textsInTypefaces (int count, int rounds)
{
    const auto families = juce::Font::findAllTypefaceNames();
    juce::String texts;

    for (int i = 0; i < count; ++i)
        texts << "<text x=\"10\" y=\"50\" font-family=\"" << families[i % families.size()] << "\"" << (i / families.size() % 2 == 1 ? " font-weight=\"bold\"" : "")
              << (i / families.size() / 2 % 2 == 1 ? " font-style=\"italic\"" : "") << ">Ab</text>";

    return svgDocument (repeated (texts, rounds));
}

// Why the check refuses the document as one of the theme's; empty when it passes.
juce::String themeRefusal (const juce::String& text, SvgArtCheck::ThemeSpend& theme, juce::int64 documentBytes = -1)
{
    const auto xml = SafeXml::parse (text);
    return xml == nullptr ? "no XML" : SvgArtCheck::refusal (*xml, documentBytes < 0 ? (juce::int64) text.getNumBytesAsUTF8() : documentBytes, &theme);
}

// Each typeface a text makes is kept with its drawable (its face and a mapping of its font file):
// a document makes at most maxTypefaces of them, a theme's documents at most maxThemeTypefaces
// together, counted through the font cache as it carries over from one document to the next.
TEST (ThemeArt, TypefacesAreBoundedInADocumentAndOverATheme)
{
    ASSERT_GE (juce::Font::findAllTypefaceNames().size() * 4, (int) SvgArtCheck::maxTypefaces + 1);

    {
        SvgArtCheck::ThemeSpend theme;
        EXPECT_EQ (themeRefusal (textsInTypefaces ((int) SvgArtCheck::maxTypefaces, 2), theme), "typefaces") << "used twice (the cache keeps ten)";
        EXPECT_EQ (themeRefusal (textsInTypefaces ((int) SvgArtCheck::maxTypefaces, 1), theme), "") << "the most a document makes";
        EXPECT_EQ (theme.typefaces, SvgArtCheck::maxTypefaces);
        EXPECT_EQ (themeRefusal (textsInTypefaces ((int) SvgArtCheck::maxTypefaces + 1, 1), theme), "typefaces") << "one more";
        EXPECT_EQ (theme.typefaces, SvgArtCheck::maxTypefaces) << "a refused document keeps none";
    }

    {
        // A font sample sheet: families the system lacks make typefaces without a face, drawn
        // in the fallback font.
        SvgArtCheck::ThemeSpend theme;
        juce::String texts;

        for (int i = 0; i < 2 * SvgArtCheck::maxTypefaces; ++i)
            texts << "<text x=\"10\" y=\"50\" font-family=\"No Such Font " << i << "\">Ab</text>";

        EXPECT_EQ (themeRefusal (svgDocument (texts), theme), "");
        EXPECT_EQ (theme.typefaces, 1) << "the fallback font's";
    }

    {
        // Twelve typefaces in turn: each made anew in every document, until the theme has made
        // its most.
        SvgArtCheck::ThemeSpend theme;
        const auto document = textsInTypefaces (12, 1);
        int taken = 0;

        while (taken < 100 && themeRefusal (document, theme).isEmpty())
            ++taken;

        EXPECT_EQ (taken, (int) SvgArtCheck::maxThemeTypefaces / 12);
        EXPECT_EQ (themeRefusal (document, theme), "typefaces");
    }

    {
        // Real art: a few families in every file of a large theme, made once.
        SvgArtCheck::ThemeSpend theme;
        const auto document = textsInTypefaces (3, 4);

        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (themeRefusal (document, theme), "") << i;

        EXPECT_EQ (theme.typefaces, 3);
    }
}

// A typeface keeps the glyphs it loaded for as long as the process keeps it, and looks up each
// character past ASCII among all of them: the glyphs loaded for the documents let through add
// up within maxTypefaceGlyphs in each typeface and within maxLoadedGlyphs over all of them,
// whichever theme or load they came with.
TEST (ThemeArt, GlyphsTheTypefacesLoadAddUpOverDocuments)
{
    // Typefaces of their own (no other test draws their characters), characters no font has.
    const auto families = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (families.isEmpty());
    const juce::String boldItalic = "font-family=\"" + families[families.size() - 1] + "\" font-weight=\"bold\" font-style=\"italic\"";

    const auto document = [&] (const juce::String& font, int first, int count)
    {
        juce::String characters;

        for (int i = first; i < first + count; ++i)
            characters += juce::String::charToString ((juce::juce_wchar) (0x20000 + i));

        return svgDocument ("<text x=\"10\" y=\"50\" " + font + ">" + characters + "</text>");
    };

    {
        // One typeface: its glyphs within its bound, over documents.
        constexpr int perDocument = 3000;
        static_assert (2 * perDocument > SvgArtCheck::maxTypefaceGlyphs);
        SvgArtCheck::ThemeSpend theme;
        EXPECT_EQ (themeRefusal (document (boldItalic, 0, perDocument), theme, SvgArtCheck::maxFileSize), "");
        EXPECT_EQ (themeRefusal (document (boldItalic, perDocument, perDocument), theme, SvgArtCheck::maxFileSize), "glyphs") << "more in the same typeface";
        EXPECT_EQ (themeRefusal (document (boldItalic, 0, perDocument), theme, SvgArtCheck::maxFileSize), "") << "the glyphs loaded already";
    }

    // Typefaces of their own until the glyphs kept reach the bound (other tests may have loaded
    // a few).
    constexpr int perDocument = 4000;
    static_assert (perDocument <= SvgArtCheck::maxTypefaceGlyphs);
    const auto family = [] (int i) { return "font-family=\"<Glyphs " + juce::String (i) + ">\""; };
    int fitting = 0;

    for (; fitting <= (int) SvgArtCheck::maxLoadedGlyphs / perDocument; ++fitting)
    {
        SvgArtCheck::ThemeSpend theme;

        if (themeRefusal (document (family (fitting), 0, perDocument), theme, SvgArtCheck::maxFileSize) != "")
            break;

        ASSERT_EQ (themeRefusal (document (family (fitting), 0, perDocument), theme, SvgArtCheck::maxFileSize), "") << "the same characters again: " << fitting;
    }

    EXPECT_EQ (fitting, ((int) SvgArtCheck::maxLoadedGlyphs - 3000) / perDocument);

    SvgArtCheck::ThemeSpend theme;
    EXPECT_EQ (themeRefusal (document (family (fitting + 1), 0, perDocument), theme, SvgArtCheck::maxFileSize), "glyphs") << "another typeface";
    EXPECT_EQ (themeRefusal (document (family (0), 0, perDocument), theme, SvgArtCheck::maxFileSize), "") << "the glyphs loaded already";
}

// What a theme's files spend together: their bytes read and their work, within maxThemeWork.
// Past it a file is refused (its slot empty) and no further file is read.
TEST (ThemeArt, AThemesFilesAreBoundedTogether)
{
    {
        SvgArtCheck::ThemeSpend theme;
        EXPECT_EQ (themeRefusal (redSquare, theme), "");
        EXPECT_GT (theme.work, 0);

        theme.work = SvgArtCheck::maxThemeWork - 100;
        EXPECT_EQ (themeRefusal (redSquare, theme), "theme work") << "past what the theme has left";
        EXPECT_GE (theme.work, SvgArtCheck::maxThemeWork) << "its work spent";
    }

    {
        SvgArtCheck::ThemeSpend theme;
        theme.work = SvgArtCheck::maxThemeWork - SvgArtCheck::readWorkPerByte * (juce::int64) redSquare.getNumBytesAsUTF8() + 1;
        EXPECT_EQ (parseSvgText (redSquare, ArtDrawCheck::background, &theme), nullptr) << "its bytes read pass it";
        EXPECT_EQ (theme.work, SvgArtCheck::maxThemeWork + 1) << "not parsed";
    }

    {
        // Three knob sets of five files: the theme has work left for the first set and a part
        // of the second.
        ScratchFolder scratch;

        for (auto* name : { "A", "B", "C" })
            writeKnobSet (scratch / "SVG", name);

        SvgArtCheck::ThemeSpend measured;
        ThemeArt knobs (ArtFamily::knobs);
        knobs.load (scratch / "SVG", measured);
        const auto perSet = measured.work / 3;
        ASSERT_EQ (measured.work, perSet * 3);

        SvgArtCheck::ThemeSpend theme;
        theme.work = SvgArtCheck::maxThemeWork - perSet - perSet / 2;
        knobs.load (scratch / "SVG", theme);
        ASSERT_EQ (knobs.getNumArtSets(), 3);

        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_NE (knobs.getDrawable (0, slot), nullptr) << slot;
            EXPECT_EQ (knobs.getDrawable (2, slot), nullptr) << slot;
        }

        EXPECT_NE (knobs.getDrawable (1, 0), nullptr);
        EXPECT_EQ (knobs.getDrawable (1, 4), nullptr);
    }

    {
        // Each different name is paid for: the parser puts it into the framework's name pool
        // among the program's names, and the pool is collected before the next file (a theme of
        // files of 4,080 names sorting before the program's took 8.9 s of CPU at start).
        juce::String attributes;

        for (int i = 0; i < 200; ++i)
            attributes << " A" << i << "=\"\"";

        const auto named = svgDocument ("<desc" + attributes + "/><rect width=\"100\" height=\"100\" fill=\"red\"/>");
        SvgArtCheck::ThemeSpend theme;
        EXPECT_NE (parseSvgText (named, ArtDrawCheck::background, &theme), nullptr);
        EXPECT_GE (theme.work, SvgArtCheck::nameWork * 200);
    }

    {
        // The check's own counting (the edges of every row, the sweep over a turned part's
        // angles) is paid with the theme's work: a hundred sets of such art took 12 s to check,
        // a hundred backgrounds of full-height lines 25 s.
        juce::String d ("M");

        for (int i = 0; i < 600; ++i)
            d << juce::String (50 + 40 * std::cos (i * 0.0105), 3) << " " << juce::String (50 + 40 * std::sin (i * 0.0105), 3) << " ";

        const auto ring = svgDocument ("<path d=\"" + d + "z\" fill=\"red\"/>");
        const auto turned = ThemeArt::getDrawing (ArtFamily::knobs, knobPointer), upright = ThemeArt::getDrawing (ArtFamily::knobs, knobBack);
        const auto drawable = juce::Drawable::createFromSVG (*juce::parseXML (ring));
        const auto costTurned = ArtDrawCheck::measure (*drawable, turned), costUpright = ArtDrawCheck::measure (*drawable, upright);
        ASSERT_GT (costTurned.sweptLines, 0);
        ASSERT_GT (costTurned.sweptRows, 0);
        ASSERT_GT (costUpright.edges, 0);

        SvgArtCheck::ThemeSpend asTurned, asUpright;
        EXPECT_NE (parseSvgText (ring, turned, &asTurned), nullptr);
        EXPECT_NE (parseSvgText (ring, upright, &asUpright), nullptr);
        // What reading and parsing it spend.
        const auto bytes = (juce::int64) ring.getNumBytesAsUTF8();
        juce::int64 made = 0;
        int names = 0;
        const auto xml = SafeXml::parse (ring, SafeXml::Use::readOnly, std::numeric_limits<juce::int64>::max(), made, names);
        SvgArtCheck::ThemeSpend read;
        read.work = SvgArtCheck::readWorkPerByte * bytes + SvgArtCheck::nameWork * names;
        ASSERT_TRUE (SvgArtCheck::allows (*xml, bytes, &read));

        EXPECT_EQ (asUpright.work, read.work + SvgArtCheck::countedEdgeWork * costUpright.edges);
        EXPECT_EQ (asTurned.work, read.work + SvgArtCheck::countedEdgeWork * costTurned.edges + SvgArtCheck::sweptLineWork * costTurned.sweptLines + SvgArtCheck::sweptRowWork * costTurned.sweptRows);
    }
}

// The theme pays for the text it reads as the reader makes it: a file in UTF-16 as decoded, and
// a document type declaration taken out and its entities written out as the text so made, which
// is checked and parsed again (paid for before it is made). A file's references write out at
// most its own bytes and 64 kB more: a 7 kB file of references to a 3,500-character entity in a
// <desc> made 4 MB of text (a theme of it in every knob file took half a minute at every start).
TEST (ThemeArt, TextMadeOfArtIsPaidForWithTheTheme)
{
    const auto declared = [] (int entityLength, int references)
    {
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeated ("x", entityLength) + "\">]>"
               + svgDocument ("<desc>" + repeated ("&e;", references) + "</desc><rect width=\"100\" height=\"100\" fill=\"red\"/>");
    };

    // Within the bound: the theme pays for the file's bytes, the text made of it, and the check.
    const auto art = declared (1000, 60);
    const auto bytes = (juce::int64) art.getNumBytesAsUTF8();
    juce::int64 made = 0;
    int names = 0;
    const auto xml = SafeXml::parse (art, SafeXml::Use::readOnly, std::numeric_limits<juce::int64>::max(), made, names);
    ASSERT_NE (xml, nullptr);
    ASSERT_GT (made, 60'000);
    SvgArtCheck::ThemeSpend checked;
    ASSERT_TRUE (SvgArtCheck::allows (*xml, bytes, &checked));

    SvgArtCheck::ThemeSpend theme;
    EXPECT_NE (parseSvgText (art, ArtDrawCheck::background, &theme), nullptr);
    EXPECT_EQ (theme.work, SvgArtCheck::readWorkPerByte * (bytes + made) + SvgArtCheck::nameWork * names + checked.work + SvgArtCheck::countedEdgeWork * ArtDrawCheck::measure (*juce::Drawable::createFromSVG (*xml), ArtDrawCheck::background).edges);

    // A theme with work left for the file's bytes but not for the text made of it.
    SvgArtCheck::ThemeSpend spent;
    spent.work = SvgArtCheck::maxThemeWork - SvgArtCheck::readWorkPerByte * (bytes + made / 2);
    EXPECT_EQ (parseSvgText (art, ArtDrawCheck::background, &spent), nullptr);
    EXPECT_EQ (spent.work, SvgArtCheck::maxThemeWork - SvgArtCheck::readWorkPerByte * made / 2) << "the text was not made";

    // Past what a file's references may write out.
    // A file is paid for by every byte read, and its text as decoded, taken or not: 2 MB of CJK
    // characters in UTF-16 give 3 MB (1,300 such files took 72 s to refuse, each paid nothing),
    // and a zero ends the text but not the reading (the same after a zero: 71 s).
    {
        ScratchFolder scratch;
        const auto file = scratch / "Art.svg";
        const auto text = svgDocument ("<desc>" + repeated (juce::String::charToString (0x4e00), 1'000'000) + "</desc>");
        juce::MemoryOutputStream utf16;
        utf16.writeShort ((short) 0xfeff);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            utf16.writeShort ((short) p.getAndAdvance());

        ASSERT_LE ((juce::int64) utf16.getDataSize(), SvgArtCheck::maxFileSize);
        ASSERT_TRUE (file.replaceWithData (utf16.getData(), utf16.getDataSize()));
        SvgArtCheck::ThemeSpend decoding;
        EXPECT_EQ (parseSvgFile (file, ArtDrawCheck::background, &decoding), nullptr);
        EXPECT_EQ (decoding.work, SvgArtCheck::readWorkPerByte * ((juce::int64) utf16.getDataSize() + (juce::int64) text.getNumBytesAsUTF8()));

        // Art before a zero, and a megabyte after it: the art is kept, as the framework reads it.
        juce::MemoryBlock zeroAfter (redSquare.toRawUTF8(), redSquare.getNumBytesAsUTF8());
        zeroAfter.append ("", 1);
        zeroAfter.append (repeated ("x", 1 << 20).toRawUTF8(), 1 << 20);
        ASSERT_TRUE (file.replaceWithData (zeroAfter.getData(), zeroAfter.getSize()));
        SvgArtCheck::ThemeSpend beforeZero, read;
        EXPECT_NE (parseSvgText (redSquare, ArtDrawCheck::background, &beforeZero), nullptr);
        EXPECT_NE (parseSvgFile (file, ArtDrawCheck::background, &read), nullptr);
        EXPECT_EQ (read.work, SvgArtCheck::readWorkPerByte * (juce::int64) zeroAfter.getSize() + beforeZero.work);
    }

    EXPECT_EQ (parseSvgText (declared (3500, 1180)), nullptr) << "4 MB";
    EXPECT_NE (parseSvgText (declared (3500, 19)), nullptr) << "66.5 kB in a file of 3.8 kB";
    EXPECT_EQ (parseSvgText (declared (3500, 20)), nullptr) << "70 kB";
}

// The sweep over a turned part's angles walks, at each range of angle, the rows each path spans
// whatever its lines: paths of one line each walk far more rows than lines. The rows are
// counted, and one file's sweep stays within its work (500 such paths took 0.084 s).
TEST (ThemeArt, ATurnedPartsSweepCountsTheRowsItWalks)
{
    juce::String ring ("M"), rows;

    for (int i = 0; i < 600; ++i)
        ring << juce::String (50 + 40 * std::cos (i * 0.0105), 3) << " " << juce::String (50 + 40 * std::sin (i * 0.0105), 3) << " ";

    for (int i = 0; i < 500; ++i)
        rows << (i % 2 == 0 ? "<path d=\"M0 0L100 100\"/>" : "<path d=\"M100 0L0 100\"/>");

    const std::pair<const char*, juce::String> cases[] = {
        { "a path of many lines", svgDocument ("<path d=\"" + ring + "z\" fill=\"red\"/>") },
        { "500 paths of one line", svgDocument (rows) },
    };

    const auto drawing = ThemeArt::getDrawing (ArtFamily::knobs, knobMovable);

    for (const auto& [what, document] : cases)
    {
        const auto cost = ArtDrawCheck::measure (*juce::Drawable::createFromSVG (*juce::parseXML (document)), drawing);
        ASSERT_GT (cost.sweptLines, 0) << what;
        EXPECT_LE (SvgArtCheck::sweptLineWork * cost.sweptLines + SvgArtCheck::sweptRowWork * cost.sweptRows, ArtDrawCheck::maxSweepWork) << what;
        EXPECT_NE (parseSvgText (document, drawing), nullptr) << what;
    }

    // Each of its lines spans half the knob's rows at least, at any angle.
    const auto oneLineEach = ArtDrawCheck::measure (*juce::Drawable::createFromSVG (*juce::parseXML (cases[1].second)), drawing);
    EXPECT_GE (oneLineEach.sweptRows, oneLineEach.sweptLines * drawing.height / 2);
}

// Each drawable a theme keeps holds memory of its own, however many sets repeat one file: what
// they hold together is bounded, and past it the later slots stay empty in load order.
TEST (ThemeArt, AThemesKeptArtIsBoundedByItsMemory)
{
    juce::String rects;

    for (int i = 0; i < 300; ++i)
        rects << "<rect x=\"" << (i % 20) * 5 << "\" y=\"" << (i / 20) * 5 << "\" width=\"4\" height=\"4\" fill=\"red\"/>";

    const auto art = svgDocument (rects);
    const auto parsed = parseSvgText (art);
    ASSERT_NE (parsed, nullptr);
    const auto one = ThemeArt::estimateMemory (*parsed);
    const auto fitting = (int) (ThemeArt::maxArtMemory / one);
    const auto sets = fitting / 2 + 2;

    ScratchFolder scratch;

    for (int set = 0; set < sets; ++set)
        for (auto* file : { "BackgroundOff.svg", "BackgroundOn.svg" })
            writeFile (scratch / ("SVG/Buttons/" + juce::String (set).paddedLeft ('0', 3) + "/" + file), art);

    SvgArtCheck::ThemeSpend theme;
    ThemeArt buttons (ArtFamily::buttons);
    buttons.load (scratch / "SVG", theme);
    ASSERT_EQ (buttons.getNumArtSets(), sets);

    for (int k = 0; k < 2 * sets; ++k)
        EXPECT_EQ (buttons.getDrawable (k / 2, k % 2) != nullptr, k < fitting) << "file " << k;

    EXPECT_EQ (theme.artMemory, fitting * one);

    // A clip path is no child of what it clips, and every shape clipped keeps a copy of its own.
    const auto clipped = parseSvgText (svgDocument ("<clipPath id=\"c\"><path d=\"M0 0" + repeated (" h1 v1", 1000) + "\"/></clipPath>" + repeated ("<rect width=\"5\" height=\"5\" fill=\"red\" clip-path=\"url(#c)\"/>", 4)));
    const auto unclipped = parseSvgText (svgDocument (repeated ("<rect width=\"5\" height=\"5\" fill=\"red\"/>", 4)));
    ASSERT_TRUE (clipped != nullptr && unclipped != nullptr);
    EXPECT_GE (ThemeArt::estimateMemory (*clipped) - ThemeArt::estimateMemory (*unclipped), 4 * 2000 * 2 * ThemeArt::bytesPerPathFloat) << "two numbers a line, four copies";

    // Every shape keeps its own copy of its gradients' stops.
    juce::String stops;

    for (int i = 0; i < 100; ++i)
        stops << "<stop offset=\"" << (i / 100.0) << "\" stop-color=\"" << (i % 2 ? "red" : "blue") << "\"/>";

    const auto shaded = parseSvgText (svgDocument ("<linearGradient id=\"g\">" + stops + "</linearGradient>" + repeated ("<rect width=\"5\" height=\"5\" fill=\"url(#g)\" stroke=\"url(#g)\"/>", 4)));
    const auto plain = parseSvgText (svgDocument (repeated ("<rect width=\"5\" height=\"5\" fill=\"red\" stroke=\"red\"/>", 4)));
    ASSERT_TRUE (shaded != nullptr && plain != nullptr);
    EXPECT_GE (ThemeArt::estimateMemory (*shaded) - ThemeArt::estimateMemory (*plain), 4 * 2 * 100 * 16) << "a stop's position and colour, fill and stroke, four shapes";
}

// Stars of 400 lines, one inside the other: their tables have wide rows (a row through the points
// crosses many of them), each as wide, and grow into new memory a page for each row.
juce::String stars (int count)
{
    juce::String s;

    for (int n = 0; n < count; ++n)
    {
        juce::String d ("M");
        const auto outer = 49.0 - 40.0 * n / count;

        for (int i = 0; i < 400; ++i)
        {
            const auto angle = juce::MathConstants<double>::pi * i / 200 + n * 0.01, radius = i % 2 == 0 ? outer : outer / 5;
            d << juce::String (50 + radius * std::cos (angle), 3) << " " << juce::String (50 + radius * std::sin (angle), 3) << (i == 0 ? " L" : " ");
        }

        s << "<path d=\"" << d << "Z\" fill=\"#0008\"/>";
    }

    return svgDocument (s);
}

// Art is drawn once in each control that shows it, in the control's area, at every repaint of
// the editor: its cost is paid in each. Art drawn within bounds over the editor can cost too
// much in the 77 knobs or the 168 matrix fields shown at once.
TEST (ThemeArt, ArtPassesWithinBoundsOfWhatItCostsInEveryControlThatDrawsIt)
{
    const auto crossings = [] (int lines) { return svgDocument ("<path d=\"M10 0" + repeated ("l.01 100 .01-100", lines / 2) + "\" fill=\"red\"/>"); };
    // A clip path of `bars` thin bars side by side, as tall as a line of small print.
    const auto clippedBars = [] (int bars, int squares, const char* square = "<rect width=\"50\" height=\"100\" fill=\"red\"/>")
    {
        juce::String d;

        for (int i = 0; i < bars; ++i)
            d << "M" << juce::String (i * 0.025, 3) << " 0h.01v.04h-.01z";

        return svgDocument ("<clipPath id=\"c\"><path d=\"" + d + "\"/></clipPath><g clip-path=\"url(#c)\">" + repeated (square, squares) + "</g>");
    };
    const auto sizedWords = [] (int count)
    {
        juce::String s;

        for (int i = 0; i < count; ++i)
            s << "<text x=\"" << i % 50 << "\" y=\"" << i * 7 % 100 << "\" font-size=\"" << juce::String (3 + 0.003 * i, 3) << "\">" << juce::String::charToString ((juce::juce_wchar) ('A' + i % 23)) << juce::String::charToString ((juce::juce_wchar) ('B' + i % 23)) << juce::String::charToString ((juce::juce_wchar) ('C' + i % 23)) << juce::String::charToString ((juce::juce_wchar) ('D' + i % 23)) << "</text>";

        return svgDocument (s);
    };
    // Squares of two units filled with one gradient of `colours` colours running far beyond them.
    const auto gradientSquares = [] (int colours, int squares)
    {
        juce::String s ("<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"100000\" y2=\"0\">");

        for (int i = 0; i < colours; ++i)
            s << "<stop offset=\"" << juce::String ((double) i / (colours - 1), 5) << "\" stop-color=\"" << (i % 2 == 0 ? "#0000ff" : "#ff0000") << "\"/>";

        s << "</linearGradient>";

        for (int i = 0; i < squares; ++i)
            s << "<rect x=\"" << i * 7 % 98 << "\" y=\"" << i * 13 % 98 << "\" width=\"2\" height=\"2\" fill=\"url(#g)\"/>";

        return svgDocument (s);
    };
    // Different texts of `length` characters without outline: spaces the framework does not
    // take for whitespace (drawn as glyphs), or no-break spaces (laid out, never drawn), each
    // text at one size or at its own; padded to a size whose parse is allowed that many.
    const auto emptyTexts = [] (int count, int length, bool noBreak = false, bool ownSizes = false)
    {
        const juce::juce_wchar spaces[] = { 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2008 };
        const juce::juce_wchar noBreakSpaces[] = { 0x00a0, 0x2007, 0x202f, 0x2060 };
        const auto kinds = noBreak ? 4 : 8;
        juce::String s;

        for (int i = 0; i < count; ++i)
        {
            s << "<text x=\"1\" y=\"" << 1 + i % 90 << "\" font-size=\"" << (ownSizes ? juce::String (2 + 0.001 * i, 3) : juce::String ("2")) << "\">";

            for (int j = 0, v = i; j < length; ++j, v /= kinds)
                s << juce::String::charToString (noBreak ? noBreakSpaces[v % kinds] : spaces[v % kinds]);

            s << "</text>";
        }

        return svgDocument (s + "<!--" + repeated ("p", 1'500'000) + "-->");
    };
    const auto clippedSquare = [] (int lines) { return svgDocument ("<clipPath id=\"c\"><path d=\"M50 0" + repeated ("l.01 100 .01-100", lines / 2) + "\"/></clipPath><path d=\"M10 10h80v80h-80z\" fill=\"red\" stroke=\"blue\" clip-path=\"url(#c)\"/>"); };
    // At-signs nearly as tall as the view, one a text, under a transform.
    const auto tallGlyphs = [] (int count, const char* transform) { return svgDocument (juce::String ("<g transform=\"") + transform + "\">" + repeated ("<text x=\"5\" y=\"80\" font-size=\"90\">@</text>", count) + "</g>"); };
    // Texts of one shade character (U+2592) each, under a transform, over the shapes given: at
    // font-size 90 as tall as a knob, its table of 82 kB (many edges in every row).
    const auto shades = [] (int count, int fontSize, const char* transform, const juce::String& below = {})
    {
        return svgDocument (below + "<g transform=\"" + transform + "\">"
                            + repeated ("<text x=\"5\" y=\"85\" font-size=\"" + juce::String (fontSize) + "\">" + juce::String::charToString (0x2592) + "</text>", count) + "</g>");
    };
    // Texts of the same 60 letters, one in each of `families` font families the system lacks
    // (each falls back to the same typeface).
    const auto lettersInFamilies = [] (int families)
    {
        juce::String s;

        for (int i = 0; i < families; ++i)
            s << "<text x=\"1\" y=\"" << 4 + i * 4 << "\" font-size=\"3\" font-family=\"Quarnel Missing " << i << "\">ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567</text>";

        return svgDocument (s);
    };

    // What, the document, the family and slot, why it is refused (empty: drawn).
    const std::tuple<const char*, juce::String, ArtFamily, int, const char*> cases[] = {
        { "a shape crossing every row 600 times, over the editor", crossings (600), ArtFamily::background, 0, "" },
        { "the same as a knob's back", crossings (600), ArtFamily::knobs, knobBack, "" },
        { "a shape crossing every row 2,000 times, over the editor", crossings (2000), ArtFamily::background, 0, "" },
        // Each one's table ends in a block of 35 MB, which glibc maps afresh at every drawing:
        // 0.80 s, 29,000 pages faulted.
        { "three shapes crossing every row 1,800 times, over the editor", svgDocument (repeated ("<path d=\"M10 0" + repeated ("l.01 100 .01-100", 900) + "\" fill=\"red\"/>", 3)), ArtFamily::background, 0, "drawing work" },
        { "the same as a knob's back", crossings (2000), ArtFamily::knobs, knobBack, "drawing work" },
        { "the same as the back of a matrix field", crossings (2000), ArtFamily::digitalKnob, 0, "drawing work" },
        // Its table doubles from a first guess in blocks the allocator may take afresh at every
        // drawing: 86 buttons at 260 x 48 take 0.82-0.98 s, at 146 x 27 0.57 s.
        { "the same as a button", crossings (2000), ArtFamily::buttons, buttonOff, "drawing work" },
        { "a shape crossing every row 1,000 times as a button", crossings (1000), ArtFamily::buttons, buttonOff, "" },
        { "a shape crossing every row 3,000 times as a button", crossings (3000), ArtFamily::buttons, buttonOff, "drawing work" },
        { "the same as the logo", crossings (2000), ArtFamily::logo, 0, "" },

        // A shape's fill and stroke are each cut to its clip path's table, row by row.
        // (drawn in 77 knobs: 6.5-7.2 s)
        { "a square filled and stroked through a clip path crossing every row 600 times, as a knob's back", clippedSquare (600), ArtFamily::knobs, knobBack, "drawing work" },
        { "the same through one crossing every row 1,000 times", clippedSquare (1000), ArtFamily::knobs, knobBack, "drawing work" },

        // Cut to a clip path of many edges in a row, a shape's table is copied into a larger
        // one each time a row runs out, and each drawable drawn inside copies the clip's table.
        { "three squares through a clip path of 20 bars, as a knob's back", clippedBars (20, 3), ArtFamily::knobs, knobBack, "" },
        { "the same through 200 bars", clippedBars (200, 3), ArtFamily::knobs, knobBack, "drawing work" },
        // A row of the table cut to the clip's holds no more edges than both have in that row: ten
        // squares below 30 bars never grow their tables (0.01-0.33 s in 77 knobs), ten over them
        // do (0.82-0.96 s).
        { "ten squares below a clip path of 30 bars, as a knob's back", clippedBars (30, 10, "<rect y=\"50\" width=\"50\" height=\"50\" fill=\"red\"/>"), ArtFamily::knobs, knobBack, "" },
        { "ten squares over them", clippedBars (30, 10), ArtFamily::knobs, knobBack, "drawing work" },

        // A table of wide rows grows into new memory, a page for each row, each time it doubles.
        { "two stars of 400 lines each, as a knob's back", stars (2), ArtFamily::knobs, knobBack, "" },
        { "twelve of them", stars (12), ArtFamily::knobs, knobBack, "drawing work" },

        // The glyph cache is searched slot by slot for every glyph, and grows to hold every
        // glyph of each size: texts at as many sizes cost their search in every knob.
        { "100 words of four letters, each at its own size, as a knob's back", sizedWords (100), ArtFamily::knobs, knobBack, "" },
        // (drawn in 77 knobs, 0.79-0.91 s: each drawing makes all 2,400 glyphs again)
        { "600 of them", sizedWords (600), ArtFamily::knobs, knobBack, "drawing work" },
        { "1,500 of them", sizedWords (1500), ArtFamily::knobs, knobBack, "drawing work" },

        // Each shape filled with a gradient makes the gradient's table of colours, up to 256
        // entries between two colours, however small the shape. (120 squares with a table of
        // 65,280 entries each: 1.4-1.6 s in 77 knobs; the parser's check refuses them first, for
        // the stops read again for every shape.) A table of 16,128 entries: 150 squares
        // 0.38-0.40 s in 77 knobs, 300 squares 0.77-0.80 s, both within the parser's bounds.
        { "a gradient of four colours filling 200 small squares, as a knob's back", gradientSquares (4, 200), ArtFamily::knobs, knobBack, "" },
        { "one of 256 colours filling 40 of them", gradientSquares (256, 40), ArtFamily::knobs, knobBack, "" },
        { "the same filling 120 of them", gradientSquares (256, 120), ArtFamily::knobs, knobBack, "work" },
        { "one of 64 colours filling 150 of them", gradientSquares (64, 150), ArtFamily::knobs, knobBack, "" },
        { "the same filling 300 of them", gradientSquares (64, 300), ArtFamily::knobs, knobBack, "drawing work" },

        // Glyphs without an outline are still searched for in the glyph cache, and texts are laid
        // out again at every drawing: the layout cache is shared with the controls' own labels.
        // (2,000 texts of eight such characters: 0.8-1.2 s in 77 knobs)
        { "100 texts of eight characters without outline, as a knob's back", emptyTexts (100, 8), ArtFamily::knobs, knobBack, "" },
        { "2,000 of them", emptyTexts (2000, 8), ArtFamily::knobs, knobBack, "drawing work" },
        // (1.3 s in 77 knobs, all of it laying the texts out)
        { "100 texts of eight no-break spaces, as a knob's back", emptyTexts (100, 8, true), ArtFamily::knobs, knobBack, "" },
        { "2,000 of them", emptyTexts (2000, 8, true), ArtFamily::knobs, knobBack, "drawing work" },
        // (fewer than the cache holds, but with each knob's two labels more: 1.6-2.5 s)
        { "127 texts of 102 no-break spaces, as a knob's back", emptyTexts (127, 102, true), ArtFamily::knobs, knobBack, "drawing work" },

        // The glyph cache serves the whole program and never shrinks: every glyph searches it at
        // the size any drawing may grow it to, and no drawing grows it past that.
        { "a text of 1,000 en quads, as a knob's back", svgDocument ("<text x=\"1\" y=\"50\" font-size=\"2\">" + repeated (juce::String::charToString (0x2000), 1000) + "</text><!--" + repeated ("p", 1'500'000) + "-->"), ArtFamily::knobs, knobBack, "" },
        { "one of 10,000", svgDocument ("<text x=\"1\" y=\"50\" font-size=\"2\">" + repeated (juce::String::charToString (0x2000), 10'000) + "</text><!--" + repeated ("p", 1'500'000) + "-->"), ArtFamily::knobs, knobBack, "drawing work" },
        { "200 words of four letters, each at its own size, over the editor", sizedWords (200), ArtFamily::background, 0, "" },
        // (each drawing grew the cache: 3 s in 77 knobs, 26 s at the 25th time)
        { "2,000 texts of eight characters without outline, each at its own size, over the editor", emptyTexts (2000, 8, false, true), ArtFamily::background, 0, "glyph memory" },

        // The renderer takes a glyph from the glyph cache only when the glyph's transform only
        // moves it and the context's neither turns, slants nor mirrors it: a mirrored or flipped
        // glyph's table is made again at every drawing. (600 such at-signs in 77 knobs: 0.30-0.32 s
        // upright, 0.78-0.82 s mirrored or flipped.)
        { "600 at-signs as tall as a knob, upright, as a knob's back", tallGlyphs (600, "translate(0,0)"), ArtFamily::knobs, knobBack, "" },
        { "the same mirrored", tallGlyphs (600, "translate(100,0) scale(-1,1)"), ArtFamily::knobs, knobBack, "drawing work" },
        { "the same flipped", tallGlyphs (600, "translate(0,100) scale(1,-1)"), ArtFamily::knobs, knobBack, "drawing work" },

        // A glyph made for one drawing is held while the renderer fills a copy of it: past the
        // 128 kB glibc keeps at the top of its heap, the two take pages afresh from the system
        // and give them back at every drawing, unless a larger block let go before keeps the
        // heap. (In 77 knobs, shades upright: 0.04 s; mirrored, 10 pages faulted for each: 30
        // of them 0.30 s, 80 of them 0.80-0.82 s, 60 over a shape whose table takes 178 kB
        // 0.06-0.13 s at every size and none faulted; at font-size 72, whose table and copy fit
        // in what glibc keeps, 49 of them 0.06 s. As a pointer, 10 of them 0.21-0.24 s and 40 of
        // them 0.8-1.1 s at the worst angles.)
        { "49 shade characters as tall as a knob, upright, as a knob's back", shades (49, 90, "translate(0,0)"), ArtFamily::knobs, knobBack, "" },
        { "30 of them mirrored", shades (30, 90, "translate(100,0) scale(-1,1)"), ArtFamily::knobs, knobBack, "" },
        { "80 of them mirrored", shades (80, 90, "translate(100,0) scale(-1,1)"), ArtFamily::knobs, knobBack, "drawing work" },
        { "60 of them mirrored over a shape crossing every row 150 times", shades (60, 90, "translate(100,0) scale(-1,1)", "<path d=\"M10 0" + repeated ("l.01 100 .01-100", 75) + "\" fill=\"red\"/>"), ArtFamily::knobs, knobBack, "" },
        { "49 of them mirrored, each with its copy within what glibc keeps", shades (49, 72, "translate(100,0) scale(-1,1)"), ArtFamily::knobs, knobBack, "" },
        { "10 of them as a knob's pointer", shades (10, 90, "translate(0,0)"), ArtFamily::knobs, knobPointer, "" },
        { "40 of them as a knob's pointer", shades (40, 90, "translate(0,0)"), ArtFamily::knobs, knobPointer, "drawing work" },

        // Families the system lacks come to the fallback typeface, counted as that typeface's
        // (a font sample sheet of 40 of them is real art).
        { "60 letters in one family the system lacks, as a knob's back", lettersInFamilies (1), ArtFamily::knobs, knobBack, "" },
        { "the same in 20 such families", lettersInFamilies (20), ArtFamily::knobs, knobBack, "" },

        // A character past ASCII laid out is searched for among all the glyphs its typeface may
        // hold by then.
        { "130 texts of a no-break space, as a matrix field", emptyTexts (130, 1, true), ArtFamily::digitalKnob, 0, "" },
        { "130 texts of ten of them", emptyTexts (130, 10, true), ArtFamily::digitalKnob, 0, "drawing work" },
    };

    for (const auto& [what, document, family, slot, why] : cases)
    {
        expectRefusal (document, ThemeArt::getDrawing (family, slot), why, what);

        ScratchFolder scratch;
        writeFile (scratch / ("SVG/" + ThemeArt::getFolderName (family) + "/Set/" + ThemeArt::getFileNames (family)[slot]), document);
        ThemeArt art (family);
        art.load (scratch / "SVG");
        EXPECT_EQ (art.getDrawable (0, slot) != nullptr, juce::String (why).isEmpty()) << what;
    }
}

namespace
{
// Art whose drawing work in all the controls that show it in that slot comes to about `share`
// of one file's bound: half-transparent layers over the whole view.
juce::String artCosting (double share, ArtFamily family, int slot)
{
    const auto layers = [] (int count) { return svgDocument (repeated ("<rect width=\"100\" height=\"100\" fill=\"red\" fill-opacity=\".5\"/>", count)); };
    const auto drawing = ThemeArt::getDrawing (family, slot);
    const auto work = [&] (int count) { return drawing.controls * ArtDrawCheck::measure (*juce::Drawable::createFromSVG (*juce::parseXML (layers (count))), drawing).work(); };
    const auto one = work (1), each = work (2) - one;
    return layers (1 + (int) ((share * (double) ArtDrawCheck::maxWork - (double) one) / (double) each));
}
} // namespace

// A control draws its art set's slots together (a knob its back or centred back, movable part,
// pointer and label back), and the editor shows every family at once: each file within the
// bound alone, what they cost together is bounded as two files are. Of the slots drawn instead
// of each other the dearest counts, of a family's art sets the dearest; past the bound a file
// leaves its slot empty, in the order the theme loads.
TEST (ThemeArt, ArtDrawnTogetherIsBoundedTogether)
{
    struct File
    {
        ArtFamily family;
        const char* set;
        int slot;
        bool kept;
    };

    // Each file at 60 % of one file's bound where it is drawn, in a theme whose other art has
    // spent all but one file's bound: one fits, two do not.
    const std::pair<const char*, std::vector<File>> cases[] = {
        { "a knob's back, centred back, pointer and label back: the backs count once",
          { { ArtFamily::knobs, "A", knobBack, true }, { ArtFamily::knobs, "A", knobBackCentered, true }, { ArtFamily::knobs, "A", knobPointer, false }, { ArtFamily::knobs, "A", knobLabelBack, false } } },
        { "a knob's movable part and back", { { ArtFamily::knobs, "A", knobMovable, true }, { ArtFamily::knobs, "A", knobBack, false } } },
        { "a button's art off and on", { { ArtFamily::buttons, "A", buttonOff, true }, { ArtFamily::buttons, "A", buttonOn, true } } },
        { "a label's back and hover back", { { ArtFamily::modLabels, "A", labelBack, true }, { ArtFamily::modLabels, "A", labelBackHover, true } } },
        { "two knob sets: the family costs its dearest set",
          { { ArtFamily::knobs, "A", knobMovable, true }, { ArtFamily::knobs, "A", knobPointer, false }, { ArtFamily::knobs, "B", knobBack, true }, { ArtFamily::knobs, "C", knobLabelBack, true } } },
        { "families shown together: the knobs' art leaves no room for the buttons' or the background",
          { { ArtFamily::knobs, "A", knobBack, true }, { ArtFamily::buttons, "A", buttonOn, false }, { ArtFamily::background, "A", 0, false } } },
        { "the combos' art leaves no room for the matrix fields'", { { ArtFamily::combos, "A", 0, true }, { ArtFamily::digitalKnob, "A", 0, false } } },
    };

    std::map<std::pair<ArtFamily, int>, juce::String> art;

    for (const auto& [what, files] : cases)
    {
        ScratchFolder scratch;

        for (const auto& file : files)
        {
            auto& document = art[{ file.family, file.slot }];

            if (document.isEmpty())
                document = artCosting (0.6, file.family, file.slot);

            writeFile (scratch / ("SVG/" + ThemeArt::getFolderName (file.family) + "/" + file.set + "/" + ThemeArt::getFileNames (file.family)[file.slot]), document);
        }

        // As the look-and-feel loads a theme.
        SvgArtCheck::ThemeSpend theme;
        theme.drawingWork = ThemeArt::maxDrawingWork - ArtDrawCheck::maxWork;
        std::map<ArtFamily, std::unique_ptr<ThemeArt>> families;

        for (auto family : ThemeArt::getFamilies())
        {
            families[family] = std::make_unique<ThemeArt> (family);
            families[family]->load (scratch / "SVG", theme);
        }

        for (const auto& file : files)
        {
            auto& loaded = *families[file.family];
            const auto set = loaded.resolveArtSet (file.set);
            EXPECT_EQ (loaded.getDrawable (set, file.slot) != nullptr, file.kept) << what << ": " << ThemeArt::getFolderName (file.family) << " " << file.set << " " << ThemeArt::getFileNames (file.family)[file.slot];
        }

        EXPECT_LE (theme.drawingWork, ThemeArt::maxDrawingWork) << what;
    }

    // Each file alone is kept.
    for (const auto& [where, document] : art)
        EXPECT_NE (parseSvgText (document, ThemeArt::getDrawing (where.first, where.second)), nullptr) << ThemeArt::getFolderName (where.first) << " " << where.second;
}

// The look-and-feel reads first the art sets the theme's controls name, in every family, then the
// others: a theme of heavy art keeps what the editor draws, and leaves empty, in that order, the
// slots past its bounds, each with the bound that empties it. Read in path order alone, a knob set
// no control shows spent the drawing work of two files, and the buttons the editor shows drew
// nothing.
TEST (ThemeArt, TheSetsAThemeNamesAreReadFirstAndEachEmptySlotSaysWhy)
{
    struct Slot
    {
        ArtFamily family;
        const char* set;
        int slot;
        ThemeArt::Emptied why;
    };

    // Each file at 90 % of one file's bound where it is drawn; two fit together. The theme names
    // "Standard"; "A" comes first in path order.
    const Slot slots[] = {
        { ArtFamily::knobs, "A", knobMovable, ThemeArt::Emptied::kept },
        { ArtFamily::knobs, "A", knobBack, ThemeArt::Emptied::drawingWork },
        { ArtFamily::knobs, "A", knobPointer, ThemeArt::Emptied::file },
        { ArtFamily::buttons, "Standard", buttonOff, ThemeArt::Emptied::kept },
        { ArtFamily::buttons, "Standard", buttonOn, ThemeArt::Emptied::kept },
    };

    ScratchFolder scratch;
    const auto themes = scratch / "Themes";

    for (const auto& s : slots)
        if (s.why != ThemeArt::Emptied::file)
            writeFile (themes.getChildFile (ids::DEFAULT_SET_NAME).getChildFile ("SVG/" + ThemeArt::getFolderName (s.family) + "/" + s.set + "/" + ThemeArt::getFileNames (s.family)[s.slot]),
                       artCosting (0.9, s.family, s.slot));

    juce::ValueTree theme ("THEME"), button ("B");
    button.setProperty (ids::ctrlId, "Standard", nullptr);
    theme.appendChild (button, nullptr);
    ZQ_LookAndFeel lookAndFeel (theme, themes);

    for (const auto& s : slots)
    {
        const auto& art = lookAndFeel.getArt (s.family);
        const auto set = (int) art.getNameMap().at (s.set);
        const auto what = ThemeArt::getFolderName (s.family) + "/" + s.set + "/" + ThemeArt::getFileNames (s.family)[s.slot];
        EXPECT_EQ (ThemeArt::getEmptiedName (art.getEmptied (set, s.slot)), ThemeArt::getEmptiedName (s.why)) << what;
        EXPECT_EQ (art.getDrawable (set, s.slot) != nullptr, s.why == ThemeArt::Emptied::kept) << what;
    }

    // Past the theme's reading work, a set's later slots say so.
    ScratchFolder knobs;
    writeKnobSet (knobs / "SVG", "A");
    SvgArtCheck::ThemeSpend spent;
    spent.work = SvgArtCheck::maxThemeWork - 1;
    ThemeArt art (ArtFamily::knobs);
    art.load (knobs / "SVG", spent);
    EXPECT_EQ (ThemeArt::getEmptiedName (art.getEmptied (0, knobBack)), "theme work");
    EXPECT_EQ (art.getEmptied (0, 5), ThemeArt::Emptied::none) << "no such slot";
}

// The glyph cache is the program's: knobs showing sets of their own hold the glyphs of every set
// shown, and families are shown together. The art kept holds no more slots than one drawing may
// grow the cache to; past that a file leaves its slot empty, in the order the theme loads.
TEST (ThemeArt, TextShownTogetherIsBoundedByTheGlyphCache)
{
    // A document of `count` glyphs, one a character, at sizes of the set's own.
    const auto glyphs = [] (int count, int set)
    {
        juce::String texts;

        for (int i = 0; i < count; ++i)
            texts << "<text x=\"10\" y=\"60\" font-size=\"" << juce::String (40 + set + (i / 90) * 0.5, 1) << "\">" << juce::String::charToString ((juce::juce_wchar) ('!' + i % 90)).replace ("&", "&amp;").replace ("<", "&lt;") << "</text>";

        return svgDocument (texts);
    };

    struct Case
    {
        const char* what;
        int knobSets, glyphsEach, knobsKept;
        bool buttonKept;
    };

    const Case cases[] = {
        { "knob sets of 119 glyphs each: the cache holds nine", 10, 119, 9, false },
        { "the knobs' text leaves no room for a button's", 9, 119, 9, false },
        { "ordinary text in many sets", 40, 12, 40, true },
    };

    for (const auto& c : cases)
    {
        ScratchFolder scratch;

        for (int set = 0; set < c.knobSets; ++set)
            writeFile (scratch / ("SVG/Knobs/" + juce::String (set).paddedLeft ('0', 2) + "/" + ThemeArt::getFileNames (ArtFamily::knobs)[knobBack]), glyphs (c.glyphsEach, set));

        writeFile (scratch / ("SVG/Buttons/A/" + ThemeArt::getFileNames (ArtFamily::buttons)[buttonOff]), glyphs (c.glyphsEach, 60));

        SvgArtCheck::ThemeSpend theme;
        ThemeArt knobs (ArtFamily::knobs), buttons (ArtFamily::buttons);
        knobs.load (scratch / "SVG", theme);
        buttons.load (scratch / "SVG", theme);

        ASSERT_EQ (knobs.getNumArtSets(), c.knobSets) << c.what;

        for (int set = 0; set < c.knobSets; ++set)
            EXPECT_EQ (knobs.getDrawable (set, knobBack) != nullptr, set < c.knobsKept) << c.what << ": set " << set;

        EXPECT_EQ (buttons.getDrawable (0, buttonOff) != nullptr, c.buttonKept) << c.what;
        EXPECT_LE (theme.glyphSlots, ArtDrawCheck::maxCachedGlyphs) << c.what;
    }

    // Each alone is kept.
    EXPECT_NE (parseSvgText (glyphs (119, 0), ThemeArt::getDrawing (ArtFamily::knobs, knobBack)), nullptr);
}

// A knob turns its movable part and pointer, and at some angle a run of a shape's outline may
// lie along one row of the knob: their art passes only when the rows hold few enough edges at
// any angle for the table's memory and all the edges for the work. The back, drawn upright,
// keeps the same art within its own bounds.
TEST (ThemeArt, TurnedKnobArtPassesWithinBoundsAtAnyAngle)
{
    // Lines down and up the whole height, across half a unit: turned flat, all of them lie
    // along the same row or two.
    const auto lines = [] (int count) { return svgDocument ("<path d=\"M50 0" + repeated ("l.01 100 .01-100", count / 2) + "\" fill=\"red\"/>"); };

    // A star of n points, stroked: its edges counted as if all fell into one row pass the bound,
    // but at no angle do more than a few of them fall into one.
    const auto star = [] (int points)
    {
        juce::String d ("M");

        for (int i = 0; i < 2 * points; ++i)
        {
            const auto angle = juce::MathConstants<double>::pi * i / points;
            const auto radius = i % 2 == 0 ? 50.0 : 20.0;
            d << juce::String (50 + radius * std::sin (angle), 3) << " " << juce::String (50 - radius * std::cos (angle), 3) << (i == 0 ? " L" : " ");
        }

        return svgDocument ("<path d=\"" + d + "Z\" fill=\"red\" stroke=\"#000\" stroke-width=\"1.5\"/>");
    };

    // Columns of zigzags of lines at the slope where the table steps them one sub-row at a time
    // (1 / 128.6: two edges for each pixel of their length, as many as any angle gives): drawn
    // upright, each line puts in as many edges as the check counts for it at its worst.
    const auto slopes = [] (int count)
    {
        juce::String s ("<rect width=\"100\" height=\"100\" fill=\"none\"/>");

        for (int c = 0; c < count / 1024; ++c)
            s << "<path d=\"M" << c % 8 * 12 << " 0" << repeated ("l12.5 .0972-12.5 .0972", 512) << "\" fill=\"red\"/>";

        return svgDocument (s);
    };

    // What, the document, why the knob leaves it out (empty: kept), whether the back keeps it.
    // Upright, the 6,144 lines' tables double in blocks the allocator may take afresh at every
    // drawing: 77 knobs at 72 x 72 take 0.81-0.86 s. Turned, a table's growth is not charged
    // (the sweep's fullest row is far above a real one's): 77 knobs each at the worst angle
    // take 0.77-1.13 s for the 4,096 lines at 65 x 65, 1.31 s for the 200 lines at 130 x 130,
    // 0.26 s for the star.
    const std::tuple<const char*, juce::String, const char*, bool> cases[] = {
        { "4,096 lines at the slope of the most edges", slopes (4096), "", true },
        { "6,144 lines at the slope of the most edges", slopes (6144), "drawing work", false },
        { "200 lines", lines (200), "", true },
        { "250 lines", lines (250), "table memory", true },
        { "a star of 400 lines", stars (1), "", true },
        { "a stroked star of 48 points", star (48), "", true },
        { "a stroked star of 96 points", star (96), "", true },
        // A speck sets the art's size, so the line is scaled up a hundred thousand times: upright
        // it has no height and is not drawn, turned it crosses the rows in billions of steps.
        { "a line of no height running back and forth beside a speck",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 9 9\"><rect width=\".001\" height=\".001\"/><path d=\"M-1000000 .00051"
              + repeated ("c0 0 0 0 2000000 0c0 0 0 0-2000000 0", 30) + "\"/></svg>",
          "table memory", true },
    };

    for (const auto& [what, text, why, backKept] : cases)
    {
        expectRefusal (text, ThemeArt::getDrawing (ArtFamily::knobs, knobPointer), why, what);

        // Each slot in an art set of its own (slots drawn together are bounded together).
        ScratchFolder scratch;

        for (auto* file : { "Movable.svg", "Pointer.svg", "Back.svg" })
            writeFile (scratch / ("SVG/Knobs/" + juce::String (file).upToFirstOccurrenceOf (".", false, false) + "/" + file), text);

        ThemeArt knobs (ArtFamily::knobs);
        knobs.load (scratch / "SVG");

        EXPECT_EQ (knobs.getDrawable (knobs.resolveArtSet ("Movable"), knobMovable) != nullptr, juce::String (why).isEmpty()) << what;
        EXPECT_EQ (knobs.getDrawable (knobs.resolveArtSet ("Pointer"), knobPointer) != nullptr, juce::String (why).isEmpty()) << what;
        EXPECT_EQ (knobs.getDrawable (knobs.resolveArtSet ("Back"), knobBack) != nullptr, backKept) << what;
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

    // The link leads back to the family folder: it names no art set and is not walked.
    EXPECT_EQ (artSetNames (knobs, " "), "Standard");
}

TEST (ThemeArt, FolderSearchTakesEachRealFolderOnceAndAtMostAMenusWorth)
{
    const auto link = [] (const juce::File& target, const juce::File& name)
    {
        return symlink (target.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()) == 0;
    };

    {
        // An art set that links to a folder outside the family whose two sub-folders link back
        // to it (followed at every level, about 2^700 art sets), and fifty more links to it
        // (each would read its art again): one art set. A hidden folder is none.
        ScratchFolder scratch;
        writeKnobSet (scratch / "SVG", "Standard");
        writeKnobSet (scratch / "SVG", ".git");
        const auto outside = scratch / "Outside/B";
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (link (outside, outside.getChildFile ("a")));
        ASSERT_TRUE (link (outside, outside.getChildFile ("b")));
        ASSERT_TRUE (link (outside, scratch / "SVG/Knobs/Linked"));

        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE (link (scratch / "SVG/Knobs/Standard", scratch / ("SVG/Knobs/Again" + juce::String (i))));

        ThemeArt knobs (ArtFamily::knobs);
        knobs.load (scratch / "SVG");
        EXPECT_EQ (artSetNames (knobs, " "), "Linked Standard");
    }

    {
        // More folders than the "Control Type" menu has IDs for, side by side, in a chain
        // thousands deep, and a link to a folder of thousands more: the first in path order,
        // as many as the menu takes.
        ScratchFolder scratch;
        const auto knobsFolder = scratch / "SVG/Knobs";

        for (int i = 0; i < ThemeArt::maxArtSets + 20; ++i)
            ASSERT_TRUE (knobsFolder.getChildFile ("Set" + juce::String (i).paddedLeft ('0', 3)).createDirectory());

        auto deep = scratch / "Deep";

        for (int i = 0; i < 1500; ++i)
            deep = deep.getChildFile ("a");

        ASSERT_TRUE (deep.createDirectory());
        ASSERT_TRUE (link (scratch / "Deep", knobsFolder.getChildFile ("AChain")));

        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE ((scratch / "Wide").getChildFile (juce::String (i)).createDirectory());

        ASSERT_TRUE (link (scratch / "Wide", knobsFolder.getChildFile ("AWide")));

        ThemeArt knobs (ArtFamily::knobs);
        knobs.load (scratch / "SVG");
        ASSERT_EQ (knobs.getNumArtSets(), ThemeArt::maxArtSets);
        EXPECT_EQ (knobs.getArtSetName (0), "AChain");
        EXPECT_EQ (knobs.getArtSetName (1), "a");
        EXPECT_EQ (ThemeArt::findArtFolders (knobsFolder).size(), (size_t) ThemeArt::maxFoldersWalked);
    }

    {
        // One folder of thousands: the walk stops among its children.
        ScratchFolder scratch;
        const auto knobsFolder = scratch / "SVG/Knobs";

        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE (knobsFolder.getChildFile ("Wide").getChildFile (juce::String (i).paddedLeft ('0', 4)).createDirectory());

        const auto folders = ThemeArt::findArtFolders (knobsFolder);
        ASSERT_EQ (folders.size(), (size_t) ThemeArt::maxFoldersWalked);
        EXPECT_EQ (folders.back().getFileName(), "1022");
    }
}

// Listing a folder costs by its entries: a family's listings stop after maxFolderEntries entries
// together (hidden ones counted), and a folder whose listing would pass that is no art set.
TEST (ThemeArt, FolderListingsAreBoundedByTheirEntries)
{
    ScratchFolder scratch;
    writeKnobSet (scratch / "SVG", "Full");
    writeKnobSet (scratch / "SVG", "Alpha");
    const auto full = scratch / "SVG/Knobs/Full";

    // The family folder's two sets and their five files each: the rest of the entries.
    const auto others = ThemeArt::maxFolderEntries - 2 - 2 * 5;

    for (int i = 0; i < others; ++i)
        ASSERT_TRUE (full.getChildFile ((i % 2 == 0 ? "." : "") + juce::String (i)).create());

    ThemeArt knobs (ArtFamily::knobs);
    knobs.load (scratch / "SVG");
    EXPECT_EQ (artSetNames (knobs, " "), "Alpha Full");
    EXPECT_NE (knobs.getDrawable (1, knobBack), nullptr);

    ASSERT_TRUE (full.getChildFile (".more").create());
    knobs.load (scratch / "SVG");
    EXPECT_EQ (artSetNames (knobs, " "), "Alpha") << "one hidden entry more (listed after the first set)";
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

// The drawing check pays for art where the editor draws it: each family's art as large as its
// largest control and as often as controls of the family show at once. The editor drawn at the
// height of a 4K screen in every panel and waveform view shows no more and no larger ones.
class ThemeArtInTheEditor : public EditorFixture
{
};

TEST_F (ThemeArtInTheEditor, NoFamilysControlsAreMoreOrLargerThanItsDrawingCounts)
{
    struct Shown
    {
        int count = 0, width = 0, height = 0;
    };

    // The components that draw a family's slot: the knob's slider (its art) and label back,
    // the combo box's back, and the other controls themselves.
    const auto placeOf = [] (juce::Component& c) -> std::pair<ArtFamily, int>
    {
        auto* parent = c.getParentComponent();

        if (dynamic_cast<ZQ_SliderMain*> (&c) != nullptr)
            return { ArtFamily::knobs, knobPointer };

        if (auto* knob = dynamic_cast<ZQ_Slider*> (parent); knob != nullptr && &knob->getLabelBack() == &c)
            return { ArtFamily::knobs, knobLabelBack };

        if (dynamic_cast<ZQ_ComboMain*> (parent) != nullptr && dynamic_cast<simpleDrawableContainer*> (&c) != nullptr)
            return { ArtFamily::combos, 0 };

        if (dynamic_cast<ZQ_Button*> (&c) != nullptr)
            return { ArtFamily::buttons, buttonOff };

        if (dynamic_cast<ZQ_SliderDigital*> (&c) != nullptr)
            return { ArtFamily::digitalKnob, 0 };

        if (dynamic_cast<ZQ_Label*> (&c) != nullptr)
            return { ArtFamily::modLabels, labelBack };

        if (dynamic_cast<ZQ_Background*> (&c) != nullptr)
            return { ArtFamily::background, 0 };

        if (dynamic_cast<ZQ_Logo*> (&c) != nullptr)
            return { ArtFamily::logo, 0 };

        return { ArtFamily::knobs, -1 };
    };

    openEditor();
    editor->setSize (ArtDrawCheck::largestWidth, ArtDrawCheck::largestHeight);
    auto custom = processor->getCustomData();
    int views = 0;
    std::set<ArtFamily> seen;

    for (int panel = 1; panel <= 6; ++panel)
    {
        for (int wavePanel = 0; wavePanel <= 4; ++wavePanel)
        {
            for (int link = 0; link <= 1; ++link)
            {
                custom.setProperty (ids::CURRENT_PANEL, panel, nullptr);
                custom.setProperty (ids::WAVE_PANEL, wavePanel, nullptr);
                custom.setProperty (ids::ENVELOPE_LINK, link, nullptr);
                pump (20);
                ++views;

                std::map<std::pair<ArtFamily, int>, Shown> shown;
                std::function<void (juce::Component&, bool)> walk = [&] (juce::Component& c, bool visible)
                {
                    visible = visible && c.isVisible();

                    if (const auto place = placeOf (c); visible && place.second >= 0)
                    {
                        auto& s = shown[place];
                        ++s.count;
                        s.width = std::max (s.width, c.getWidth());
                        s.height = std::max (s.height, c.getHeight());
                    }

                    for (auto* child : c.getChildren())
                        walk (*child, visible);
                };

                for (auto* child : editor->getChildren())
                    walk (*child, true);

                for (const auto& [place, s] : shown)
                {
                    seen.insert (place.first);
                    const auto drawing = ThemeArt::getDrawing (place.first, place.second);
                    const auto where = ThemeArt::getFolderName (place.first) + "/" + ThemeArt::getFileNames (place.first)[place.second] + " in panel " + juce::String (panel) + ", view " + juce::String (wavePanel) + "/" + juce::String (link);
                    EXPECT_LE (s.count, drawing.controls) << where;
                    EXPECT_LE (s.width, drawing.width) << where;
                    EXPECT_LE (s.height, drawing.height) << where;
                }
            }
        }
    }

    EXPECT_EQ (views, 60);
    EXPECT_EQ (seen.size(), 7u);
}
