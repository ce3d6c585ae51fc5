// The look-and-feel painted into images headless: popup menu items and sizes, combo text,
// labels, file rows, knobs, the art it loads, and two instances in one process.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "unit/controls/ThemeFixtures.h"

using namespace themefixtures;

namespace
{
// Bundles a scratch themes folder, a theme and the look-and-feel built from both. Members
// initialise in declaration order, so scratch and theme exist before lookAndFeel's constructor
// receives them.
struct Laf
{
    // paletteSize goes to makeTheme; the default of 60 gives the full palette the other tests
    // index into, such as entry 54 for selected file rows.
    explicit Laf (int paletteSize = 60)
        : theme (makeTheme (paletteSize)), lookAndFeel (theme, scratch.get()) {}

    ScratchFolder scratch;
    juce::ValueTree theme;
    ZQ_LookAndFeel lookAndFeel;
};

// Returns a w by h ARGB image filled with one colour, so a test can tell painted pixels from
// untouched ones by comparing against that colour.
juce::Image blank (int w, int h, juce::Colour colour = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // The temporary Graphics is destroyed at the end of this statement, so the fill is complete
    // before the image is returned.
    juce::Graphics (image).fillAll (colour);
    return image;
}

// The columns (within rows y0..y1) whose pixels differ from the background.
juce::Range<int> inkedColumns (const juce::Image& image, juce::Colour background, int y0, int y1)
{
    // -1 marks that no inked column has been found yet.
    int first = -1, last = -1;

    // Scans column by column; the break leaves only the row loop once a column is known to be
    // inked, so each column is counted once. Example: ink only in columns 3 and 7 gives first 3,
    // last 7 and the range [3, 8).
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = y0; y < y1; ++y)
            if (image.getPixelAt (x, y) != background)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }

    // The range end is exclusive, hence last + 1; an image with no differing pixel in rows y0..y1
    // gives the empty default range starting at 0.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

} // namespace

// Each case is the separator flag, the standard item height, then the expected width and height.
// Every separator is expected 50 wide and every text item 200 wide, however long its text; text
// items stay 22 high for standard heights of 17 and 80.
TEST (ZQ_LookAndFeel, PopupMenuItemSizes)
{
    Laf l;
    const std::tuple<bool, int, int, int> cases[] = {
        { true, 17, 50, 0 }, // 8 / 10 truncated
        { true, 0, 50, 10 },
        { true, 1, 50, 10 },
        { true, 40, 50, 2 },
        { false, 17, 200, 22 },
        { false, 80, 200, 22 },
    };

    for (const auto& [separator, standard, w, h] : cases)
    {
        // Presetting both outputs to -1 makes a case fail if the method leaves either unset.
        int width = -1, height = -1;
        l.lookAndFeel.getIdealPopupMenuItemSize ("a rather long item text that would be wider", separator, standard, width, height);
        EXPECT_EQ (width, w) << separator << " " << standard;
        EXPECT_EQ (height, h) << separator << " " << standard;
    }
}

TEST (ZQ_LookAndFeel, SeparatorIsTwoLinesAtTheMiddle)
{
    Laf l;
    // A black background shows the two translucent lines as blends, so each expected pixel is
    // black overlaid with that line's colour.
    auto image = blank (60, 20, juce::Colours::black);
    {
        juce::Graphics g (image);
        l.lookAndFeel.drawPopupMenuItem (g, { 0, 0, 60, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }

    // Height 20: 9 rows off the top, then the dark line and the light line, 5 pixels in.
    EXPECT_EQ (image.getPixelAt (30, 8), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (30, 9), juce::Colours::black.overlaidWith (juce::Colour (0x33000000)));
    EXPECT_EQ (image.getPixelAt (30, 10), juce::Colours::black.overlaidWith (juce::Colour (0x66ffffff)));
    EXPECT_EQ (image.getPixelAt (30, 11), juce::Colours::black);
    // Column 4 lies left of where the lines start, so it stays black even on the line rows.
    EXPECT_EQ (image.getPixelAt (4, 10), juce::Colours::black);
}

// The 33-pixel swatch drawable must be scaled into a square drawn against the right edge. A tick,
// when present, must put ink somewhere in the first 1 + square columns.
TEST (ZQ_LookAndFeel, MenuItemShowsTheSwatchAtTheRightAndTheTickAtTheLeft)
{
    Laf l;
    l.lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    const auto swatchColour = juce::Colour (0xff00ff00);
    juce::DrawableRectangle swatch;
    swatch.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 33, 33)));
    swatch.setFill (swatchColour);

    const juce::Rectangle<int> area (0, 0, 200, 22);
    // square mirrors the expected swatch side: 20 * 5 / 4 = 25, capped by jmin at 198.
    const auto square = juce::jmin (198, 20 * 5 / 4); // 25 pixels each side

    for (const bool ticked : { false, true })
    {
        auto image = blank (200, 22);
        {
            juce::Graphics g (image);
            l.lookAndFeel.drawPopupMenuItem (g, area, false, true, false, ticked, false, "", {}, &swatch, nullptr);
        }

        // 199 - 25 / 2 = 187 is the middle column of a 25-wide square ending at column 199; row 11
        // is the middle of the 22-high row.
        EXPECT_EQ (image.getPixelAt (199 - square / 2, 11), swatchColour);
        // An exclusive end of at most 199 means nothing is drawn in the last column, 199.
        EXPECT_LE (inkedColumns (image, juce::Colours::white, 0, 22).getEnd(), 199);
        // Unticked, the leftmost ink lies at column 26 or later, which is only the swatch; ticked,
        // something is drawn to its left.
        EXPECT_EQ (inkedColumns (image, juce::Colours::white, 0, 22).getStart() < 1 + square, ticked) << ticked;
    }
}

TEST (ZQ_LookAndFeel, ComboTextPositionAndLabelFontFollowTheirSizes)
{
    Laf l;
    juce::ComboBox box;
    box.setSize (200, 40);
    juce::Label label;
    l.lookAndFeel.positionComboBoxText (box, label);
    // A 200 by 40 box insets the label by 10 on each side and 5 above and below: 200 - 20 = 180
    // wide, 40 - 10 = 30 high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 5, 180, 30));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 2.0f);

    juce::Label plain;
    plain.setBorderSize ({});
    plain.setSize (100, 20);
    plain.setText ("LABEL", juce::dontSendNotification);
    // drawLabel replaces this 7-point font: afterwards the 20-pixel label reads a font height of
    // 18.
    plain.setFont (juce::Font (7.0f));
    plain.setColour (juce::Label::outlineColourId, juce::Colours::red);
    auto image = blank (100, 20);
    {
        juce::Graphics g (image);
        l.lookAndFeel.drawLabel (g, plain);
    }
    EXPECT_FLOAT_EQ (plain.getFont().getHeight(), 18.0f);
    // With no border, the red outline lies on the label's own edge, so column 0 and the bottom row
    // 19 are frame pixels.
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::red); // the frame
    EXPECT_EQ (image.getPixelAt (50, 19), juce::Colours::red);
}

TEST (ZQ_LookAndFeel, FileRowsDrawTheNameInTheirPartOfTheRow)
{
    Laf l;
    // The thread is never started; the list over an empty contents list is only passed along as
    // the row's owner.
    juce::TimeSliceThread thread ("unused");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    l.lookAndFeel.setWindowHeight (2000); // 26-pixel text
    const auto background = juce::Colours::white;
    // 200 W's is far wider than any row, so text ending before the limit shows it was kept to its
    // part of the row.
    const auto longName = juce::String::repeatedString ("W", 200);

    // Each case gives the rightmost column the name may reach: a file's name stops at 32 + 388 =
    // 420, a folder's may use the whole 568 pixels after column 32, up to 600.
    const std::tuple<const char*, bool, int> cases[] = {
        { "file", false, 32 + 388 },
        { "folder", true, 32 + 568 },
    };

    for (const auto& [what, isDirectory, end] : cases)
    {
        auto image = blank (600, 40, background);
        juce::Image noIcon;
        {
            juce::Graphics g (image);
            l.lookAndFeel.drawFileBrowserRow (g, 600, 40, {}, longName, &noIcon, {}, {}, isDirectory, false, 0, list);
        }

        // Clipping to columns 32..599 makes inkedColumns return columns relative to 32, which the
        // checks add back.
        const auto text = inkedColumns (image.getClippedImage ({ 32, 0, 568, 40 }), background, 0, 40);
        EXPECT_GE (text.getStart(), 0) << what;
        EXPECT_LE (32 + text.getEnd(), end) << what;
        // The name must also come within 30 pixels of its limit, so it fills its part of the row
        // rather than stopping short.
        EXPECT_GE (32 + text.getEnd(), end - 30) << what;
    }

    // Selected rows fill with palette 54.
    auto image = blank (600, 40, background);
    juce::Image noIcon;
    {
        juce::Graphics g (image);
        l.lookAndFeel.drawFileBrowserRow (g, 600, 40, {}, "a", &noIcon, {}, {}, false, true, 0, list);
    }
    // The bottom-right corner is far from the short name "a", so it shows the selection fill
    // alone.
    EXPECT_EQ (image.getPixelAt (599, 39).getARGB(), 0xff000036u);
}

TEST (ZQ_LookAndFeel, KnobArtTurnsAboutItsCentre)
{
    Laf l;
    // The pointer is a blue bar at the top centre of the art; drawing must rotate it about the
    // image centre, (54, 54).
    const auto pointer = parseSvgText (svgDocument ("<rect x=\"45\" y=\"0\" width=\"10\" height=\"30\" fill=\"#0000FF\"/>"));
    ASSERT_NE (pointer, nullptr);

    ArtSlider slider;
    slider.setName ("KNOB");
    slider.pointerArt = std::shared_ptr<const juce::Drawable> (pointer->createCopy());

    const auto paintAt = [&] (float position)
    {
        auto image = blank (108, 108);
        juce::Graphics g (image);
        // The start angle 0 and end angle pi map position 0.5 to pi / 2, a quarter turn clockwise.
        l.lookAndFeel.drawRotarySlider (g, 0, 0, 108, 108, position, 0.0f, juce::MathConstants<float>::pi, slider);
        return image;
    };

    const auto blue = juce::Colour (0xff0000ff);
    const auto up = paintAt (0.0f); // angle 0: pointer at the top
    const auto side = paintAt (0.5f); // a quarter turn clockwise: pointer at the right
    // (54, 15) and (93, 54) are both 39 pixels from the centre, so a quarter turn carries the
    // first onto the second.
    EXPECT_EQ (up.getPixelAt (54, 15), blue);
    EXPECT_NE (up.getPixelAt (93, 54), blue);
    EXPECT_EQ (side.getPixelAt (93, 54), blue);
    EXPECT_NE (side.getPixelAt (54, 15), blue);

    slider.setName ({}); // an unnamed slider draws nothing
    const auto none = paintAt (0.0f);
    EXPECT_EQ (none.getPixelAt (54, 15), juce::Colours::white);
}

TEST (ZQ_LookAndFeel, LoadsTheArtOfTheDefaultSetOfItsThemesFolder)
{
    // An empty scratch folder gives no art set in any family.
    Laf empty;
    for (auto family : ThemeArt::getFamilies())
        EXPECT_EQ (empty.lookAndFeel.getArt (family).getNumArtSets(), 0);

    // Folder and file names in another case are found.
    ScratchFolder themes;
    // The art set is named after the folder under the family folder, Kefa here.
    writeFile (themes / "default set/svg/logo/Kefa/logo.svg", redSquare);
    const auto theme = makeTheme (60);
    ZQ_LookAndFeel lookAndFeel (theme, themes.get());

    const auto& logos = lookAndFeel.getArt (ArtFamily::logo);
    ASSERT_EQ (logos.getNumArtSets(), 1);
    EXPECT_EQ (logos.getArtSetName (0), "Kefa");
    EXPECT_NE (logos.getDrawable (0, 0), nullptr);
}

TEST (ZQ_LookAndFeel, TwoInstancesInOneProcessStayApart)
{
    auto themeA = makeTheme (60);
    auto themeB = makeTheme (60);
    // Only themeB's entry 52 is overridden, so the path-box background each label reads shows
    // which theme its look-and-feel uses.
    ThemeTree::getPalette (themeB).getChild (52).setProperty (ids::COLOUR, "ff112233", nullptr);

    auto a = std::make_unique<ZQ_LookAndFeel> (themeA);
    auto b = std::make_unique<ZQ_LookAndFeel> (themeB);
    // Creating instances must not make either of them the process default.
    auto& processDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (&processDefault, a.get());
    EXPECT_NE (&processDefault, b.get());

    juce::Component editorA, editorB;
    juce::Label labelA, labelB;
    editorA.addAndMakeVisible (labelA);
    editorB.addAndMakeVisible (labelB);
    editorA.setLookAndFeel (a.get());
    editorB.setLookAndFeel (b.get());

    EXPECT_EQ (&labelA.getLookAndFeel(), a.get());
    EXPECT_EQ (&labelB.getLookAndFeel(), b.get());
    // labelA reads themeA's entry 52 as the fixture set it; labelB reads the overridden ff112233.
    EXPECT_EQ (labelA.findColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId).getARGB(), 0xff000034u);
    EXPECT_EQ (labelB.findColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId).getARGB(), 0xff112233u);

    // The standalone's instance becomes the default and gives it back when it goes.
    b->makeProcessDefault();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), b.get());
    EXPECT_EQ (&labelA.getLookAndFeel(), a.get());
    // editorB lets go of b before b is destroyed, so no component is left holding it.
    editorB.setLookAndFeel (nullptr);
    b.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
    // After the default instance is destroyed, the process default is a look-and-feel other than
    // ZQ_LookAndFeel, not a dangling pointer.
    EXPECT_EQ (dynamic_cast<ZQ_LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (&labelA.getLookAndFeel(), a.get());
    // editorA lets go of a before a is destroyed at the end of the test.
    editorA.setLookAndFeel (nullptr);
}
