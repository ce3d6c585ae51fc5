/*
 * Tests the logo panel: its static layout of art above a version text and a web text, its two text
 * captions and their colour, and its theme menu that switches between logo art sets. The logo's
 * theme node lives in the LOGO section of the fixture's data, and palette entry 41 colours both
 * the art and the texts.
 */
#include "controls/panels/ZQ_Logo.h"
#include "unit/controls/ThemeArtFixture.h"

#include <gtest/gtest.h>

TEST (ZQ_Logo, LayoutAtTheExampleSizes)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> art, web, version;
    };
    // At 200 by 100 the art takes the top 70 pixels, and the texts share a row from y 72 to the
    // bottom: the version 30 wide on the left, the web text on the rest. At height 57 the art is
    // 39 high (57 × 0.7 = 39.9, cut down) and the text row starts two pixels lower, at 41. At
    // height 2 the texts have zero height.
    for (auto c : { Case { 200, 100, { 0, 0, 200, 70 }, { 30, 72, 170, 28 }, { 0, 72, 30, 28 } },
                    Case { 200, 57, { 0, 0, 200, 39 }, { 30, 41, 170, 16 }, { 0, 41, 30, 16 } },
                    Case { 200, 2, { 0, 0, 200, 1 }, { 30, 2, 170, 0 }, { 0, 2, 30, 0 } } })
    {
        const auto layout = ZQ_Logo::layoutFor (c.w, c.h);
        EXPECT_EQ (layout.art, c.art) << c.h;
        EXPECT_EQ (layout.web, c.web) << c.h;
        EXPECT_EQ (layout.version, c.version) << c.h;
    }
}

TEST (ZQ_Logo, TextsKeepTheirCaseAndTheVersionLineFits)
{
    ThemeArtFixture f;
    setEntry (f.theme, 41, 0xffe5e5e5);
    ZQ_Logo logo (f.receiveData, f.helper, "LOGO");
    EXPECT_EQ (logo.getVersionText().getText(), "BETA v0.6");
    EXPECT_TRUE (logo.getWebText().getText().endsWith (".example"));
    EXPECT_EQ (logo.getVersionText().colour, juce::Colour (0xffe5e5e5));
    EXPECT_EQ (logo.getWebText().colour, juce::Colour (0xffe5e5e5));

    // In windows of several widths, the logo as wide as the layout makes it (26 %).
    for (int windowWidth : { 800, 1000, 1600 })
    {
        juce::Component window;
        // Each window is a local component, so the logo is removed from it at the end of each
        // pass, before that window is destroyed.
        window.setSize (windowWidth, (int) (windowWidth * 0.6));
        window.addAndMakeVisible (logo);
        logo.setBounds (0, 0, (int) (windowWidth * 0.26), (int) (windowWidth * 0.06));

        // Fitted on one line: squeezed at most to the framework's default minimum (0.7), never
        // cut short.
        const auto version = logo.getVersionText().getBounds();
        // The version text may be squeezed across, but its box must be at least its natural width
        // times the minimum scale factor, so it never has to be cut short.
        EXPECT_GE ((float) version.getWidth(), (float) logo.getVersionTextWidth() * juce::Font::getDefaultMinimumHorizontalScaleFactor()) << windowWidth;
        EXPECT_GT (version.getHeight(), (int) logo.getVersionText().getFontHeight()) << windowWidth;
        // The web text starts where the version ends and runs to the logo's right edge, so the two
        // fill the row with no gap.
        EXPECT_EQ (logo.getWebText().getX(), version.getRight()) << windowWidth;
        EXPECT_EQ (logo.getWebText().getRight(), logo.getWidth()) << windowWidth;
        window.removeChildComponent (&logo);
    }
}

TEST (ZQ_Logo, ArtSetsOfferedAndChosen)
{
    ThemeArtFixture f;
    setEntry (f.theme, 41, 0xffe5e5e5);
    ZQ_Logo logo (f.receiveData, f.helper, "LOGO");
    logo.setSize (200, 100);
    const auto logoNode = f.section (ids::LOGO);
    EXPECT_EQ (logoNode[ids::ctrlId].toString(), "Standard");

    auto entries = flattenMenu (logo.buildPopupMenu());
    EXPECT_EQ (entries.front().text, "LOGO THEME");
    EXPECT_TRUE (entries.front().header);
    // Kefa is 101 and Standard 102; the logo is seeded as Standard, so that item starts ticked.
    EXPECT_EQ (findEntry (entries, "Logo Type/Kefa")->id, 101);
    EXPECT_EQ (findEntry (entries, "Logo Type/Standard")->id, 102);
    EXPECT_TRUE (findEntry (entries, "Logo Type/Standard")->ticked);

    logo.handleMenuResult (101);
    EXPECT_EQ (logoNode[ids::ctrlId].toString(), "Kefa");
    EXPECT_TRUE (findEntry (flattenMenu (logo.buildPopupMenu()), "Logo Type/Kefa")->ticked);
    // 0, 103 and 201 lie outside the logo type items and leave Kefa selected.
    for (int ignored : { 0, 103, 201 })
        logo.handleMenuResult (ignored);
    EXPECT_EQ (logoNode[ids::ctrlId].toString(), "Kefa");

    // The art fills the upper 70 %, in the LOGO colour, and follows that entry.
    auto image = paintToImage (logo);
    EXPECT_EQ (image.getPixelAt (100, 35), juce::Colour (0xffe5e5e5));
    // y 71 lies between the art's bottom at 70 and the texts' top at 72 in the 200 by 100 layout,
    // so it stays transparent.
    EXPECT_EQ (image.getPixelAt (100, 71).getAlpha(), 0);
    setEntry (f.theme, 41, 0xff406080);
    // The colour change applies only after pending messages run; then both the art and the version
    // text use the new entry 41.
    pumpMessages();
    EXPECT_EQ (paintToImage (logo).getPixelAt (100, 35), juce::Colour (0xff406080));
    EXPECT_EQ (logo.getVersionText().colour, juce::Colour (0xff406080));
}
