/*
 * Checks three palette-driven panels by calling their paint and mouse handlers directly. The
 * highlighter shows a translucent white bar only while hovered. The info display paints palette
 * entries 45 and 46 for its back and text. The menu back bar paints the translucent entry 47. A
 * palette too short to hold those entries paints nothing.
 */
#include "controls/panels/ZQ_Highlighter.h"
#include "controls/panels/ZQ_InfoDisplay.h"
#include "controls/panels/ZQ_MenuBack.h"
#include "unit/controls/PaletteFixture.h"

#include <gtest/gtest.h>

TEST (ZQ_Highlighter, ShowsAFivePixelBarOnlyWhileHovered)
{
    juce::Component parent;
    parent.setSize (100, 100);
    // A 20 px strip and a 3 px strip, so the bar is both shorter than the strip and cut off by it.
    for (int height : { 20, 3 })
    {
        ZQ_Highlighter strip;
        parent.addAndMakeVisible (strip);
        strip.setBounds (0, 0, 40, height);
        EXPECT_EQ (strip.getAlpha(), 0.0f);

        // Three rounds of enter and exit: the alpha is set to 77/255 each time and does not build
        // up, and it returns to 0 after each exit.
        for (int i = 0; i < 3; ++i)
        {
            strip.mouseEnter (mouseEventFor (strip));
            EXPECT_FLOAT_EQ (strip.getAlpha(), 77.0f / 255.0f);
            strip.mouseExit (mouseEventFor (strip));
        }
        EXPECT_EQ (strip.getAlpha(), 0.0f);

        juce::Image image (juce::Image::ARGB, 40, height, true);
        juce::Graphics g (image);
        strip.paint (g);
        // The bar is min(height, 5) px tall. Its last row is opaque white, and the row below is
        // empty whenever the strip is taller than the bar.
        const int bar = juce::jmin (height, 5);
        EXPECT_EQ (image.getPixelAt (20, bar - 1), juce::Colour (0xffffffff)) << height;
        if (bar < height)
        {
            EXPECT_EQ (image.getPixelAt (20, bar).getAlpha(), 0) << height;
        }
        parent.removeChildComponent (&strip);
    }
}

TEST (ZQ_InfoDisplay, DrawsInTheInfoAndBarColoursOfThePalette)
{
    auto theme = makeTheme();
    setEntry (theme, 45, 0xff403939);
    setEntry (theme, 46, 0xfff5f5f5);
    setEntry (theme, 47, 0x757d7d7d);
    auto palette = theme.getChildWithName (ids::COLOURS);

    ZQ_InfoDisplay info (palette);
    info.setSize (300, 30);
    info.setText ("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII", juce::dontSendNotification);
    // The corner shows the back entry, and a row of I's through the middle gives more than 10
    // bright text pixels.
    auto image = paintToImage (info);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff403939));
    int textPixels = 0;
    for (int x = 0; x < 300; ++x)
        if (image.getPixelAt (x, 15).getBrightness() > 0.8f)
            ++textPixels;
    EXPECT_GT (textPixels, 10);

    ZQ_MenuBack bar (palette);
    bar.setSize (50, 10);
    juce::Image barImage (juce::Image::ARGB, 50, 10, true);
    {
        juce::Graphics g (barImage);
        bar.paint (g);
    }
    // Translucent: compared after the image's premultiplied rounding.
    const auto barPixel = barImage.getPixelAt (25, 5);
    // 0x75 alpha survives, while the red channel may be off by one after premultiplication.
    EXPECT_EQ (barPixel.getAlpha(), 0x75);
    EXPECT_NEAR (barPixel.getRed(), 0x7d, 1);

    // A palette too short for the entries leaves everything transparent.
    auto shortTheme = makeTheme (45);
    ZQ_InfoDisplay shortInfo (shortTheme.getChildWithName (ids::COLOURS));
    shortInfo.setSize (100, 30);
    shortInfo.setText ("TEXT", juce::dontSendNotification);
    auto blank = paintToImage (shortInfo);
    // The middle row is sampled every seventh pixel, and all samples are fully transparent.
    for (int x = 0; x < 100; x += 7)
        EXPECT_EQ (blank.getPixelAt (x, 15).getAlpha(), 0);
}
