// The factory theme content the program carries: the default theme and the colour themes with
// their layout and palette, the art of every family drawn so the framework recolours and places
// it as the controls expect, and the carried font.
#include "processor/FactoryContent.h"
#include "processor/SafeXml.h"
#include "unit/support/CarriedArchive.h"

#include <gtest/gtest.h>

namespace
{
// Prefix of every art file path in the themes archive; the second test strips it and the file name
// to get "Family/Set" keys, so "Themes/Default Set/SVG/Knobs/Standard/Back.svg" yields
// "Knobs/Standard".
const char* const artFolder = "Themes/Default Set/SVG/";

// The art family each section's `ctrlId` names a set of.
const std::map<juce::String, juce::String> familyOfSection {
    { "KNOB", "Knobs" },
    { "KNOB_DIGITAL", "DigitalKnob" },
    { "BUTTON", "Buttons" },
    { "COMBO", "Combos" },
    { "BACKGROUND", "Background" },
    { "MOD_LABELS", "ModLabels" },
    { "LOGO", "Logo" },
};

// Top-level children of the default theme, compared index by index; WAVEFORM and COLOURS have no
// entry in familyOfSection, so the art check in the second test only compares their shape.
const juce::StringArray sectionOrder { "KNOB", "KNOB_DIGITAL", "BUTTON", "COMBO", "BACKGROUND", "MOD_LABELS", "WAVEFORM", "LOGO", "COLOURS" };

// Depth-first search that is true when e itself or any descendant has a tag, namespace prefix
// dropped, listed in tags; the art test uses it to refuse text, image and use elements anywhere in
// an SVG.
bool containsElement (const juce::XmlElement& e, const juce::StringArray& tags)
{
    if (tags.contains (e.getTagNameWithoutNamespace()))
        return true;
    for (auto* child : e.getChildIterator())
        if (containsElement (*child, tags))
            return true;
    return false;
}
} // namespace

// Pins the default theme's exact text, its section order, the BACKGROUND, LOGO, KNOB_DIGITAL and
// WAVEFORM settings, and every COLOURS entry by position.
TEST (ThemeContent, defaultThemeHasTheNineSectionsAndTheFactoryPalette)
{
    // One expected COLOURS entry: its name and its ARGB value.
    struct Entry
    {
        const char* name;
        juce::uint32 argb;
    };
    // Row i must match child i of COLOURS; values are compared through juce::Colour::toString, so
    // the theme must hold the lowercase 8-digit hex form that Colour produces for argb.
    const Entry palette[] = {
        { "KN OUTER", 0xe7b5b8ba },
        { "KN MOVABLE", 0xff646567 },
        { "KN POINTER", 0xffc8c4c4 },
        { "KN BACK", 0xff2a2b2c },
        { "KN TEXT", 0xffe3e3e3 },
        { "KN2 BACK", 0xffaeaeae },
        { "KN2 TEXT", 0xff090909 },
        { "COM BACK", 0xff3e3842 },
        { "COM TEXT", 0xffd6d6d6 },
        { "BU OFF", 0xff3e3842 },
        { "BU ON", 0xffcaced0 },
        { "BU TEXT OFF", 0xffd6d6d6 },
        { "BU TEXT ON", 0xff000000 },
        { "ML BACK", 0xff323232 },
        { "ML HOVER", 0xffb04a4a },
        { "ML TEXT", 0xffe3e3e3 },
        { "WAV BACK", 0xff403c3c },
        { "WAV WAVE", 0xffa7a1a1 },
        { "WAV LOOP", 0xffb04a4a },
        { "WAV HEAD", 0xffd1d0d0 },
        { "WAV START", 0xffbf1e1e },
        { "WAV BORD", 0xffd1d0d0 },
        { "GEN 1", 0xffa47235 },
        { "GEN 2", 0xff3d6f7c },
        { "GEN 3", 0xff555555 },
        { "GEN 4", 0xff555555 },
        { "GEN 5", 0xff555555 },
        { "GEN 6", 0xffb04a4a },
        { "GEN 7", 0xff403c3c },
        { "GEN 8", 0xffa7a1a1 },
        { "GEN 9", 0xffb04a4a },
        { "GEN 10", 0xfffdfdfd },
        { "GEN 11", 0xff9f9e8a },
        { "GEN 12", 0xff555555 },
        { "34", 0xff555555 },
        { "35", 0xff555555 },
        { "36", 0xff555555 },
        { "37", 0xff555555 },
        { "38", 0xff555555 },
        { "39", 0xff555555 },
        { "MAIN BACK", 0xff6b757a },
        { "LOGO", 0xffe5e5e5 },
        { "GROUP BACK", 0x955d5e60 },
        { "GRP BORDER", 0xff303745 },
        { "GRP TEXT", 0xffc7cad2 },
        { "INFO BACK", 0xff403939 },
        { "INFO TEXT", 0xfff5f5f5 },
        { "BAR COLOUR", 0x757d7d7d },
        { "SH BACK", 0xff313233 },
        { "SH TEXT", 0xffffffff },
        { "SH SELECT", 0xffa34444 },
        { "SH SEL TEXT", 0xfffff3f3 },
        { "BR FILE", 0x9a202121 },
        { "BR TEXT", 0xffefecec },
        { "BR SELECT", 0xffa84646 },
        { "BR SEL TEXT", 0xfffefefe },
        { "BR LABEL", 0xffe7e1e1 },
        { "PU BACK", 0xff000000 },
        { "PU TEXT", 0xffcccccc },
        { "PU HEADER", 0xffd72e2e },
    };
    // Guards the table against an added or dropped row, since the loop below indexes palette from
    // 0 to 59 after checking that COLOURS has 60 children.
    static_assert (std::size (palette) == 60);

    // The text the theme tree falls back to is the archive's default theme file.
    const auto text = FactoryContent::carriedDefaultTheme();
    // The accessor must return the same bytes as the archive entry at defaultThemePath, not a
    // separately kept copy.
    EXPECT_EQ (text, carriedArchiveEntries (FactoryContent::themesArchive).at (FactoryContent::defaultThemePath()).toString());

    // A null result means the text is not well-formed XML; the test stops because every later step
    // dereferences xml.
    const auto xml = SafeXml::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("THEME"));

    // Written as the program writes theme files, so saving it back changes nothing.
    juce::MemoryOutputStream rewritten;
    // Round trip with XmlElement's default text format; any difference in declaration, indentation
    // or attribute quoting makes the comparison fail.
    xml->writeTo (rewritten);
    EXPECT_EQ (rewritten.toString(), text);

    // Top-level children become sections and their attributes become string properties, which is
    // why every value below is compared as text.
    const auto theme = juce::ValueTree::fromXml (*xml);
    // ASSERT rather than EXPECT so the index loop never reads a child that is not there.
    ASSERT_EQ (theme.getNumChildren(), sectionOrder.size());
    for (int i = 0; i < sectionOrder.size(); ++i)
        EXPECT_EQ (theme.getChild (i).getType().toString(), sectionOrder[i]);

    const auto background = theme.getChildWithName ("BACKGROUND");
    EXPECT_EQ (background["ctrlId"].toString(), juce::String ("Striped"));
    EXPECT_EQ (background["FONT_ID"].toString(), juce::String ("CarlitoRegular.ttf"));
    // Compared as text, so a stored "0" passes where "0.0" would not.
    EXPECT_EQ (background["background"].toString(), juce::String ("0"));
    EXPECT_EQ (theme.getChildWithName ("LOGO")["ctrlId"].toString(), juce::String ("Kefa"));

    const auto digital = theme.getChildWithName ("KNOB_DIGITAL");
    ASSERT_EQ (digital.getNumChildren(), 1);
    EXPECT_TRUE (digital.getChild (0).hasType ("MATRIX"));
    // Checks both properties in one string: back "5" and text "6" give "56".
    EXPECT_EQ (digital.getChild (0)["back"].toString() + digital.getChild (0)["text"].toString(), juce::String ("56"));

    const auto waveform = theme.getChildWithName ("WAVEFORM");
    ASSERT_EQ (waveform.getNumChildren(), 2);
    // Each view must carry exactly these seven keys, key k paired with value k.
    const juce::StringArray viewKeys { "Lock", "back", "wave", "loop", "playhead", "start", "border" };
    const juce::StringArray viewValues { "0", "16", "17", "18", "19", "20", "21" };
    for (int v = 0; v < 2; ++v)
    {
        const auto view = waveform.getChild (v);
        // Views are named from v + 1, giving WAVEFORM_1 and WAVEFORM_2.
        EXPECT_EQ (view.getType().toString(), "WAVEFORM_" + juce::String (v + 1));
        EXPECT_EQ (view.getNumChildren(), 0);
        // Counting properties first catches extra keys that the per-key loop would never look at.
        ASSERT_EQ (view.getNumProperties(), viewKeys.size());
        for (int k = 0; k < viewKeys.size(); ++k)
            EXPECT_EQ (view[juce::Identifier (viewKeys[k])].toString(), viewValues[k]) << viewKeys[k];
    }

    const auto colours = theme.getChildWithName ("COLOURS");
    ASSERT_EQ (colours.getNumChildren(), 60);
    // SCOPED_TRACE tags each failure with the entry index, since names repeat nothing and values
    // repeat often.
    for (int i = 0; i < 60; ++i)
    {
        SCOPED_TRACE (i);
        const auto entry = colours.getChild (i);
        EXPECT_EQ (entry["name"].toString(), juce::String (palette[i].name));
        EXPECT_EQ (entry["COLOUR"].toString(), juce::Colour (palette[i].argb).toString());
    }
}

// Every .qnTheme file in the archive must have the default's exact tree shape and colour names,
// and may only name art sets present in the archive.
TEST (ThemeContent, everyCarriedThemeHasTheDefaultLayoutAndNamesArtThatExists)
{
    const auto entries = carriedArchiveEntries (FactoryContent::themesArchive);
    const auto defaultTheme = juce::ValueTree::fromXml (FactoryContent::carriedDefaultTheme());

    juce::StringArray themes;
    std::set<juce::String> artSets;
    // One pass sorts archive names: theme files by extension, art sets as "Family/Set", so
    // ".../SVG/Buttons/Standard Large/BackgroundOn.svg" adds "Buttons/Standard Large"; a set with
    // several files is stored once because artSets is a std::set.
    for (const auto& [name, bytes] : entries)
    {
        if (name.endsWith (".qnTheme"))
            themes.add (name);
        if (name.startsWith (artFolder))
            artSets.insert (name.fromFirstOccurrenceOf (artFolder, false, false).upToLastOccurrenceOf ("/", false, false));
    }
    EXPECT_GE (themes.size(), 3); // the default theme and colour themes of the theme set

    for (const auto& name : themes)
    {
        SCOPED_TRACE (name);
        // A theme file outside "Themes/Default Set/Themes/" is allowed only at the default theme's
        // path.
        EXPECT_TRUE (name == FactoryContent::defaultThemePath() || name.startsWith ("Themes/Default Set/Themes/"));

        const auto xml = SafeXml::parse (entries.at (name).toString());
        ASSERT_NE (xml, nullptr);
        const auto theme = juce::ValueTree::fromXml (*xml);
        EXPECT_TRUE (theme.hasType ("THEME"));

        // Every theme carries the default's sections and control nodes, in the same order.
        ASSERT_EQ (theme.getNumChildren(), defaultTheme.getNumChildren());
        for (int s = 0; s < theme.getNumChildren(); ++s)
        {
            const auto section = theme.getChild (s);
            EXPECT_EQ (section.getType(), defaultTheme.getChild (s).getType());
            // ASSERT on the child counts so the inner loop can index the default's section without
            // running past it.
            ASSERT_EQ (section.getNumChildren(), defaultTheme.getChild (s).getNumChildren());
            for (int n = 0; n < section.getNumChildren(); ++n)
                EXPECT_EQ (section.getChild (n).getType(), defaultTheme.getChild (s).getChild (n).getType());

            // Sections with no family in the map are checked for shape only.
            const auto family = familyOfSection.find (section.getType().toString());
            if (family == familyOfSection.end())
                continue;
            // Every control node names art of its family (a section group's node in BUTTON
            // holds "0" and draws no art), and so does the section node where it is read.
            std::set<juce::String> namedSets;
            for (const auto& node : section)
            {
                // Nodes that carry a groupBack property are left out of the art check and of the
                // one-set rule.
                if (node.hasProperty ("groupBack"))
                    continue;
                // Looks up "<family>/<ctrlId>", so ctrlId "Standard" in KNOB must exist as
                // "Knobs/Standard"; the message names family, node type and ctrlId.
                EXPECT_EQ (artSets.count (family->second + "/" + node["ctrlId"].toString()), 1u) << family->second << " " << node.getType().toString() << " " << node["ctrlId"].toString();
                namedSets.insert (node["ctrlId"].toString());
            }
            // A theme draws all controls of a family with one art set.
            EXPECT_LE (namedSets.size(), 1u) << family->second;
            // A section with no child nodes must name a set through its own ctrlId; when it has
            // children, the section's own ctrlId is not checked.
            if (section.getNumChildren() == 0)
            {
                EXPECT_EQ (artSets.count (family->second + "/" + section["ctrlId"].toString()), 1u) << family->second << " " << section["ctrlId"].toString();
            }
        }

        const auto colours = theme.getChildWithName ("COLOURS");
        ASSERT_EQ (colours.getNumChildren(), 60);
        for (const auto& entry : colours)
        {
            const auto colour = entry["COLOUR"].toString();
            // Parsing the hex and printing it again must give the stored text, so an uppercase or
            // shortened value such as "FF555555" fails.
            EXPECT_EQ (juce::Colour ((juce::uint32) colour.getHexValue64()).toString(), colour);
            // Colours may differ between themes, but the name at each index must equal the
            // default's name at the same index, found through indexOf.
            EXPECT_EQ (entry["name"].toString(), defaultTheme.getChildWithName ("COLOURS").getChild (colours.indexOf (entry))["name"].toString());
        }
    }
}

// Every SVG in the archive must be an expected file, sized by an invisible canvas rectangle, free
// of text, images and references, and carrying the pure red the theme colour replaces.
TEST (ThemeContent, everyArtFileIsDrawnForRecolouringAndPlacing)
{
    // Family -> art set -> files.
    const std::map<juce::String, std::pair<juce::StringArray, juce::StringArray>> expected {
        { "Knobs", { { "Crinkly", "Digi", "Standard" }, { "Movable.svg", "Back.svg", "BackCentered.svg", "Pointer.svg", "LabelBack.svg" } } },
        { "Buttons", { { "Plain Large", "Standard Large", "Standard Med", "Standard Small" }, { "BackgroundOff.svg", "BackgroundOn.svg" } } },
        { "Combos", { { "Plain Large", "Standard" }, { "BackCombo.svg" } } },
        { "Background", { { "Bold", "Gradient", "Square", "Standard", "Striped" }, { "Back.svg" } } },
        { "ModLabels", { { "Standard" }, { "Back.svg", "BackHover.svg" } } },
        { "DigitalKnob", { { "Standard" }, { "Back.svg" } } },
        { "Logo", { { "Bamboo", "Fancy", "Kefa", "Standard" }, { "Logo.svg" } } },
    };

    // Expected files are the swatch template plus every family x set x file combination.
    std::set<juce::String> expectedFiles { "Themes/thumbTemplate.svg" };
    for (const auto& [family, sets] : expected)
        for (const auto& set : sets.first)
            for (const auto& file : sets.second)
                expectedFiles.insert (artFolder + family + "/" + set + "/" + file);
    // 3x5 knob files + 4x2 buttons + 2 combos + 5 backgrounds + 2 mod labels + 1 digital knob + 4
    // logos = 37, plus the template gives 38.
    ASSERT_EQ (expectedFiles.size(), 38u);

    std::set<juce::String> svgFiles;
    // Size of the first file seen in each knob set; later files of that set must match it.
    std::map<juce::String, juce::Rectangle<float>> knobCanvas; // per knob art set
    const auto entries = carriedArchiveEntries (FactoryContent::themesArchive);

    for (const auto& [name, bytes] : entries)
    {
        if (! name.endsWithIgnoreCase (".svg"))
            continue;
        svgFiles.insert (name);
        SCOPED_TRACE (name);

        // Parsed with juce::parseXML, since Drawable::createFromSVG below needs the XmlElement.
        const auto xml = juce::parseXML (bytes.toString());
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("svg"));

        // Size, view box and a first, invisible shape of the canvas's size.
        const auto w = (float) xml->getDoubleAttribute ("width"), h = (float) xml->getDoubleAttribute ("height");
        EXPECT_GT (w, 0.0f);
        EXPECT_GT (h, 0.0f);
        const auto viewBox = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), false);
        ASSERT_EQ (viewBox.size(), 4);
        // The view box must start at the origin and match width and height, so user units equal
        // the canvas size.
        EXPECT_EQ (juce::Rectangle<float> (viewBox[0].getFloatValue(), viewBox[1].getFloatValue(), viewBox[2].getFloatValue(), viewBox[3].getFloatValue()), juce::Rectangle<float> (w, h));
        const auto* first = xml->getFirstChildElement();
        ASSERT_NE (first, nullptr);
        // The first child must be an unfilled rect covering the canvas, which fixes the drawable's
        // bounds regardless of the visible shapes.
        EXPECT_TRUE (first->hasTagName ("rect"));
        EXPECT_EQ (first->getStringAttribute ("fill"), juce::String ("none"));
        EXPECT_EQ (juce::Rectangle<float> ((float) first->getDoubleAttribute ("x"), (float) first->getDoubleAttribute ("y"), (float) first->getDoubleAttribute ("width"), (float) first->getDoubleAttribute ("height")), juce::Rectangle<float> (w, h));
        EXPECT_FALSE (containsElement (*xml, { "text", "image", "use" }));

        // Nothing reaches past the canvas, and the theme colour has somewhere to go.
        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // Bounds equal to the canvas mean no visible shape extends past the invisible rectangle.
        EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (w, h));
        // replaceColour returns true only if something was changed, so each file must use pure red
        // 0xffff0000 somewhere; the replacement colour is arbitrary.
        EXPECT_TRUE (drawable->replaceColour (juce::Colour (0xffff0000), juce::Colour (0xff123456)));

        // Knob art must be square, and all files of one set must share one size, keyed by the path
        // up to the last '/'.
        if (name.startsWith (juce::String (artFolder) + "Knobs/"))
        {
            EXPECT_EQ (w, h);
            const auto set = name.upToLastOccurrenceOf ("/", false, false);
            if (knobCanvas.count (set) == 0)
                knobCanvas[set] = { w, h };
            EXPECT_EQ (knobCanvas[set], juce::Rectangle<float> (w, h));
        }
    }

    EXPECT_EQ (svgFiles, expectedFiles);
    // One entry per knob set, matching the three sets listed for Knobs.
    EXPECT_EQ (knobCanvas.size(), 3u);

    // The swatch template is the square the colour menus expect.
    const auto swatch = juce::parseXML (entries.at ("Themes/thumbTemplate.svg").toString());
    EXPECT_EQ (swatch->getStringAttribute ("viewBox"), juce::String ("0 0 33 33"));

    // A matrix field's back is drawn for every matrix amount: it stays a handful of shapes.
    const auto field = juce::parseXML (entries.at (juce::String (artFolder) + "DigitalKnob/Standard/Back.svg").toString());
    // Counts top-level elements only, the invisible canvas rectangle included.
    EXPECT_LE (field->getNumChildElements(), 4);
}

TEST (ThemeContent, carriesTheBoldFontAsATrueTypeFile)
{
    const auto font = FactoryContent::find (FactoryContent::font);
    ASSERT_TRUE (font.isPresent());
    // Exact byte size of the carried font entry.
    EXPECT_EQ (font.size, 690516u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (font.data), 0x00010000u); // TrueType outlines
    // JUCE must be able to build a typeface from the bytes, not only recognise the header.
    EXPECT_NE (juce::Typeface::createSystemTypefaceFor (font.data, font.size), nullptr);
}
