// The carried theme content read through the program's own loader, look-and-feel and service:
// what the factory art and the default theme look like to the controls.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/FactoryContent.h"
#include "unit/controls/ThemeFixtures.h"

using namespace themefixtures;

// Unpacks the carried themes archive into a scratch folder, builds the default theme from it, then
// checks it in order: the art each family offers, the art sets the control nodes name, the
// service's swatch, and one drawn knob.
TEST (CarriedTheme, LoadsThroughTheLoaderLookAndFeelAndService)
{
    ScratchFolder data;
    // Each test unpacks its own copy. If unpacking fails there are no files to read, so the test
    // stops here.
    ASSERT_TRUE (FactoryContent::unpackArchive (FactoryContent::find (FactoryContent::themesArchive), data.get()));
    const auto themes = data / "Themes";

    juce::ValueTree settings (ids::DATA);
    auto theme = ThemeTree::setUp (settings, themes.getChildFile ("Default Theme.qnTheme"));
    ASSERT_EQ (ThemeTree::getPalette (theme).getNumChildren(), 60);

    auto lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme, themes);
    // The expected set names of each family, comma-joined as artSetNames returns them. Each list
    // is in alphabetical order.
    const std::pair<ArtFamily, const char*> families[] = {
        { ArtFamily::knobs, "Crinkly,Digi,Standard" },
        { ArtFamily::buttons, "Plain Large,Standard Large,Standard Med,Standard Small" },
        { ArtFamily::combos, "Plain Large,Standard" },
        { ArtFamily::background, "Bold,Gradient,Square,Standard,Striped" },
        { ArtFamily::modLabels, "Standard" },
        { ArtFamily::digitalKnob, "Standard" },
        { ArtFamily::logo, "Bamboo,Fancy,Kefa,Standard" },
    };

    for (const auto& [family, names] : families)
    {
        const auto& art = lookAndFeel->getArt (family);
        EXPECT_EQ (artSetNames (art), names);

        // Every slot of every set must give a drawable. A failure names the family's sets and the
        // set/slot pair, so a missing file can be found.
        for (int set = 0; set < art.getNumArtSets(); ++set)
            for (int slot = 0; slot < art.getNumSlots(); ++slot)
                EXPECT_NE (art.getDrawable (set, slot), nullptr) << names << " " << set << "/" << slot;
    }

    // Every control node of the default theme names an art set of its family.
    const std::pair<juce::Identifier, ArtFamily> sections[] = {
        { ids::KNOB, ArtFamily::knobs }, { ids::KNOB_DIGITAL, ArtFamily::digitalKnob }, { ids::COMBO, ArtFamily::combos }, { ids::MOD_LABELS, ArtFamily::modLabels }
    };

    for (const auto& [section, family] : sections)
        for (const auto& node : ThemeTree::getSection (theme, section))
            EXPECT_EQ (lookAndFeel->getArt (family).getNumberMap().count (lookAndFeel->getArt (family).resolveArtSet (node[ids::ctrlId])), 1u) << node.getType().toString();

    // The service recolours the art; the swatch template is the carried one, not the plain square.
    ThemeHelper helper (theme, lookAndFeel, juce::ValueTree (ids::RECEIVE_DATA), juce::ValueTree (ids::MESSAGE_CARRIER), themes);
    const auto templateSwatch = parseSvgFile (themes.getChildFile ("thumbTemplate.svg"));
    ASSERT_NE (templateSwatch, nullptr);
    EXPECT_EQ (helper.getSwatch (0)->getDrawableBounds(), templateSwatch->getDrawableBounds());

    auto knobNode = ThemeTree::getControlNode (theme, ids::KNOB, "SAMPLE_START1");
    ArtSlider slider;
    slider.setName ("SAMPLE_START1");
    // The back, movable and pointer layers all come from the same knob node, each themed with its
    // own colour role.
    slider.backArt = helper.getThemedArt (ArtFamily::knobs, knobNode, knobBack, ids::back, false);
    slider.movableArt = helper.getThemedArt (ArtFamily::knobs, knobNode, knobMovable, ids::movable, false);
    slider.pointerArt = helper.getThemedArt (ArtFamily::knobs, knobNode, knobPointer, ids::pointer, false);
    ASSERT_NE (slider.pointerArt, nullptr);

    const auto transparent = juce::Colours::transparentBlack;
    juce::Image image (juce::Image::ARGB, 108, 108, true);
    {
        juce::Graphics g (image);
        // A slider position of 0.5 between -2.5 and 2.5 radians is the midpoint, angle 0. The
        // Graphics is scoped so drawing is finished before the pixels are read.
        lookAndFeel->drawRotarySlider (g, 0, 0, 108, 108, 0.5f, -2.5f, 2.5f, slider);
    }

    // Something of the movable colour (palette 1) lands on the knob, and nothing red is left.
    const auto movable = helper.getColourFor (knobNode, ids::movable);
    bool movableSeen = false;
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < 108; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            movableSeen = movableSeen || c == movable;
            // A strongly red pixel (red above 200, green and blue below 40) fails with its
            // coordinates.
            EXPECT_FALSE (c.getRed() > 200 && c.getGreen() < 40 && c.getBlue() < 40) << x << "," << y;
        }

    EXPECT_TRUE (movableSeen);
    // 54,54 is the centre of the 108-pixel square, so the knob must paint at least its middle.
    EXPECT_NE (image.getPixelAt (54, 54), transparent);
}

namespace
{
// Counts this element and all its descendants that carry a "d" attribute. For example, an svg root
// holding a group of two paths gives 2.
int countPathData (const juce::XmlElement& element)
{
    int count = element.hasAttribute ("d") ? 1 : 0;

    for (const auto* child : element.getChildIterator())
        count += countPathData (*child);

    return count;
}

juce::Image renderInto64x64 (const juce::Drawable& drawable)
{
    // The image starts cleared to transparent, and the drawable is fitted centred within the 64 by
    // 64 area.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    drawable.drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}
} // namespace

// Every SVG file of the carried themes passes the art checks, its path data included, and gives
// the drawable the framework makes of it unchecked: the same bounds and the same pixels.
TEST (CarriedTheme, EveryCarriedSvgDrawsAsTheFrameworkDrawsIt)
{
    ScratchFolder data;
    ASSERT_TRUE (FactoryContent::unpackArchive (FactoryContent::find (FactoryContent::themesArchive), data.get()));

    int files = 0, pathData = 0;

    // Walks the unpacked folder recursively and visits only files matching *.svg.
    for (const auto& entry : juce::RangedDirectoryIterator (data.get(), true, "*.svg", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getRelativePathFrom (data.get());
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << name;

        const auto checked = parseSvgFile (file);
        ASSERT_NE (checked, nullptr) << name;
        // The same parsed XML feeds both builders, so any difference comes from the checked path
        // alone.
        const auto unchecked = juce::Drawable::createFromSVG (*xml);
        EXPECT_EQ (checked->getDrawableBounds(), unchecked->getDrawableBounds()) << name;

        const auto image = renderInto64x64 (*checked), expected = renderInto64x64 (*unchecked);

        // ASSERT stops at the first differing pixel, so a broken file reports one position rather
        // than up to 4096.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << name << " " << x << "," << y;

        ++files;
        pathData += countPathData (*xml);
    }

    // These lower bounds keep an archive that unpacks few or no SVG files from passing an empty
    // loop.
    EXPECT_GT (files, 30);
    EXPECT_GT (pathData, 50);
}
