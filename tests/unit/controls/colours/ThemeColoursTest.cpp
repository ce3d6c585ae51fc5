/*
 * Exercises the theme colour editor. ThemeColours shows one swatch and caption per palette entry
 * and starts with entry 0 selected. Colour selector edits go into the selected entry's COLOUR text
 * in the theme's COLOURS child, where controls such as ZQ_InfoDisplay read them. The tests cover
 * fixed palette names, short or missing palettes, swatch painting, layout across sizes and caption
 * hit-testing; ThemeWindow is checked for its placement beside an owner and for keeping the edit
 * and its look-and-feel across close and reopen. pumpMessages follows each click or selector
 * change so asynchronous updates land before the checks.
 */
#include "controls/colours/ThemeColours.h"
#include "controls/colours/ThemeWindow.h"
#include "controls/panels/ZQ_InfoDisplay.h"
#include "unit/controls/PaletteFixture.h"

#include <gtest/gtest.h>

namespace
{
// For an index past the end, getChild gives an invalid tree whose properties read as empty.
juce::ValueTree entryOf (juce::ValueTree theme, int i) { return theme.getChildWithName (ids::COLOURS).getChild (i); }

juce::Colour colourOfEntry (juce::ValueTree theme, int i)
{
    // The colour is stored as hex ARGB text; getHexValue32 reads the seven-digit "a112233" as
    // 0x0a112233 as well, so short texts round-trip.
    return juce::Colour ((juce::uint32) entryOf (theme, i)[ids::COLOUR].toString().getHexValue32());
}
} // namespace

TEST (ThemeColours, SelectsEntryZeroAtStartAndASwatchClickMovesTheSelection)
{
    auto theme = makeTheme();
    ThemeColours editor (theme);
    editor.setSize (550, 888);

    EXPECT_TRUE (editor.getSwatch (0).getToggleState());
    EXPECT_EQ (editor.getEditedEntry(), 0);
    EXPECT_EQ (editor.getColourSelector().getCurrentColour(), colourOfEntry (theme, 0));

    // The click alone moves the selection; pumpMessages lets the selector and swatch states follow
    // before the checks.
    editor.getSwatch (5).triggerClick();
    pumpMessages();
    EXPECT_FALSE (editor.getSwatch (0).getToggleState());
    EXPECT_TRUE (editor.getSwatch (5).getToggleState());
    EXPECT_EQ (editor.getEditedEntry(), 5);
    EXPECT_EQ (editor.getColourSelector().getCurrentColour(), colourOfEntry (theme, 5));
    // Selecting alone writes nothing new.
    EXPECT_EQ (colourOfEntry (theme, 0), juce::Colour (0xff000000));
}

TEST (ThemeColours, WritesTheFixedPaletteNamesOverHandEditedOnes)
{
    auto theme = makeTheme();
    // A hand-edited name on entry 41 must be replaced with the fixed name when the editor is
    // built.
    entryOf (theme, 41).setProperty (ids::name, "my logo", nullptr);
    ThemeColours editor (theme);

    // Entries 34 to 39 are named only by their index; the layout test expects them to have no
    // swatch on screen.
    const std::pair<int, const char*> expected[] = { { 0, "KN OUTER" }, { 6, "KN2 TEXT" }, { 21, "WAV BORD" }, { 33, "GEN 12" }, { 34, "34" }, { 39, "39" }, { 41, "LOGO" }, { 47, "BAR COLOUR" }, { 59, "PU HEADER" } };
    for (auto [index, text] : expected)
    {
        EXPECT_EQ (entryOf (theme, index)[ids::name].toString(), text) << index;
        // The caption shows the entry name in capitals.
        EXPECT_EQ (editor.getSwatchCaption (index).getText(), juce::String (text).toUpperCase()) << index;
    }
    // Group caption 9 has a heading while group 7 is left empty.
    EXPECT_EQ (editor.getGroupCaption (9).getText(), "MAIN / GROUP");
    EXPECT_EQ (editor.getGroupCaption (7).getText(), "");
}

TEST (ThemeColours, AnEditReachesThePaletteTheSwatchAndAControlThatReadsIt)
{
    auto theme = makeTheme();
    ThemeColours editor (theme);
    editor.setSize (550, 888);

    juce::Component window;
    window.setSize (400, 100);
    // The info display reads the same COLOURS tree the editor writes, so an edit must reach it
    // without any other link.
    ZQ_InfoDisplay info (theme.getChildWithName (ids::COLOURS));
    window.addAndMakeVisible (info);
    info.setBounds (0, 0, 400, 30);

    // Entry 45 is the info bar's back; an alpha below 0x10 gives a seven-digit text.
    editor.getSwatch (45).triggerClick();
    pumpMessages();
    editor.getColourSelector().setCurrentColour (juce::Colour (0x0a112233));
    pumpMessages();

    EXPECT_EQ (entryOf (theme, 45)[ids::COLOUR].toString(), "a112233");
    EXPECT_EQ (editor.getSwatch (45).getColour(), juce::Colour (0x0a112233));
    // Neighbouring entry 44 keeps the colour the fixture gave it, so only the selected entry is
    // written.
    EXPECT_EQ (entryOf (theme, 44)[ids::COLOUR].toString(), juce::Colour (0xff00002cu).toString());

    editor.getColourSelector().setCurrentColour (juce::Colour (0xff20c040));
    pumpMessages();
    EXPECT_EQ (entryOf (theme, 45)[ids::COLOUR].toString(), "ff20c040");
    auto image = paintToImage (info);
    // After the edit the info bar's corner pixel shows the new back colour, read live from the
    // palette.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff20c040));
}

TEST (ThemeColours, AShortPaletteIsHandled)
{
    // A ten-entry palette while the editor still builds its full set of swatches.
    auto theme = makeTheme (10);
    ThemeColours editor (theme);
    editor.setSize (550, 888);

    EXPECT_EQ (entryOf (theme, 9)[ids::name].toString(), "BU OFF");
    // Swatch 20 has no entry behind it, so its colour is the default, transparent juce::Colour().
    EXPECT_EQ (editor.getSwatch (20).getColour(), juce::Colour());

    editor.getSwatch (20).triggerClick();
    pumpMessages();
    EXPECT_EQ (editor.getEditedEntry(), 20);
    EXPECT_EQ (editor.getColourSelector().getCurrentColour(), juce::Colour());

    editor.getColourSelector().setCurrentColour (juce::Colour (0xff123456));
    pumpMessages();
    // An edit to a swatch with no entry adds no child: the palette stays at 10 entries.
    EXPECT_EQ (theme.getChildWithName (ids::COLOURS).getNumChildren(), 10);

    // No palette at all: nothing is written anywhere.
    juce::ValueTree bare (ids::THEME);
    ThemeColours empty (bare);
    empty.getColourSelector().setCurrentColour (juce::Colour (0xff654321));
    pumpMessages();
    // With no COLOURS child the edit goes nowhere and the bare theme stays childless.
    EXPECT_EQ (bare.getNumChildren(), 0);
}

TEST (ThemeColours, SwatchPaintsItsColourAndASelectionBar)
{
    auto theme = makeTheme();
    setEntry (theme, 3, 0xff3050a0);
    // A swatch built directly on entry 3, given its type name and index.
    ZQ_ButtonC swatch (entryOf (theme, 3), entryOf (theme, 3).getType().toString(), 3);
    swatch.setSize (20, 40); // s = 8: colour area 32 high, selection bar 5 high

    auto off = paintToImage (swatch);
    EXPECT_EQ (off.getPixelAt (10, 31), juce::Colour (0xff3050a0));
    // Row 32 is the first below the colour area; unselected, it stays transparent.
    EXPECT_EQ (off.getPixelAt (10, 32).getAlpha(), 0);

    swatch.setToggleState (true, juce::dontSendNotification);
    auto on = paintToImage (swatch);
    // Rows 32 to 34 are a transparent gap; the red selection bar fills rows 35 to 39.
    EXPECT_EQ (on.getPixelAt (10, 34).getAlpha(), 0);
    EXPECT_EQ (on.getPixelAt (10, 35), juce::Colour (0xffff0000));
    EXPECT_EQ (on.getPixelAt (10, 39), juce::Colour (0xffff0000));

    setEntry (theme, 3, 0xff00ff00);
    // The swatch reads its entry each time, so a later write shows up without re-creating it.
    EXPECT_EQ (swatch.getColour(), juce::Colour (0xff00ff00));
}

TEST (ThemeColours, LayoutKeepsEveryShownRowVisible)
{
    auto theme = makeTheme();
    ThemeColours editor (theme);

    struct Case
    {
        int w, h, picker;
    };
    // The picker keeps 400 px from a height of 978 on and shrinks below it.
    for (auto c : { Case { 550, 978, 400 }, Case { 550, 1400, 400 }, Case { 800, 888, 356 }, Case { 550, 600, 229 } })
    {
        editor.setSize (c.w, c.h);
        EXPECT_EQ (editor.getColourSelector().getHeight(), c.picker) << c.h;

        for (int i = 0; i < ThemeColours::numEntries; ++i)
        {
            const auto b = editor.getSwatch (i).getBounds();
            // Entries 34 to 39 are not shown and so have empty bounds.
            if (i >= 34 && i <= 39)
            {
                EXPECT_TRUE (b.isEmpty()) << i;
                continue;
            }
            EXPECT_GT (b.getHeight(), 0) << c.h << " entry " << i;
            // Every shown swatch must end at least 8 pixels above the editor's bottom edge.
            EXPECT_LE (b.getBottom(), c.h - 8) << c.h << " entry " << i;
        }
    }

    // Slot 91, swatch 81, gap 10 at a width of 550; captions 2 px less high than their swatch.
    editor.setSize (550, 1000);
    EXPECT_EQ (editor.getSwatch (0).getWidth(), 81);
    // The 91-pixel step is the 81-pixel swatch plus the 10-pixel gap.
    EXPECT_EQ (editor.getSwatch (1).getX() - editor.getSwatch (0).getX(), 91);
    EXPECT_EQ (editor.getSwatchCaption (0).getHeight(), editor.getSwatch (0).getHeight() - 2);
    // COMBO BOX starts after three slots.
    EXPECT_EQ (editor.getSwatch (7).getX(), 8 + 3 * 91);
    EXPECT_EQ (editor.getSwatch (7).getY(), editor.getSwatch (5).getY());
}

TEST (ThemeColours, CaptionsLetClicksThroughBeforeTheyArePainted)
{
    auto theme = makeTheme();
    ThemeColours editor (theme);
    editor.setSize (550, 888);
    editor.setVisible (true);

    const auto centre = editor.getSwatch (12).getBounds().getCentre();
    // The caption painted over swatch 12 must not take the hit test; the centre point resolves to
    // the swatch itself.
    EXPECT_EQ (editor.getComponentAt (centre), &editor.getSwatch (12));

    // A light swatch gets a dark caption and the other way round, also after an edit.
    setEntry (theme, 12, 0xfff0f0f0);
    // After each edit the caption colour flips to contrast with the swatch's brightness.
    EXPECT_EQ (editor.getSwatchCaption (12).colour.getPerceivedBrightness() < 0.5f, true);
    setEntry (theme, 12, 0xff101010);
    EXPECT_EQ (editor.getSwatchCaption (12).colour.getPerceivedBrightness() > 0.5f, true);
}

TEST (ThemeWindow, PlacedBesideItsOwnerAndKeptOnTheDisplay)
{
    const juce::Rectangle<int> display (0, 0, 1920, 1080);
    struct Case
    {
        juce::Rectangle<int> owner, expected;
    };
    for (auto c : {
             // Right side: 900 + 550 = 1450 fits in 1920. Left: 1800 + 550 does not fit, so x =
             // 1000 - 550 = 450. Neither side fits, so it goes to 1920 - 550 = 1370 with its
             // height cut to 1080 at y 0. An off-screen owner is pulled to 0, 0.
             Case { { 100, 50, 800, 600 }, { 900, 50, 550, 600 } }, // room on the right
             Case { { 1000, 50, 800, 600 }, { 450, 50, 550, 600 } }, // left of the owner
             Case { { 200, 50, 1700, 1200 }, { 1370, 0, 550, 1080 } }, // neither: on the display, as tall as it
             Case { { -400, -100, 300, 500 }, { 0, 0, 550, 500 } } // owner partly off screen
         })
        EXPECT_EQ (ThemeWindow::placeBeside (c.owner, display), c.expected) << c.owner.toString();

    // An empty display rectangle applies no limit, so the window goes straight to the owner's
    // right edge, 1800.
    EXPECT_EQ (ThemeWindow::placeBeside ({ 1000, 50, 800, 600 }, {}), juce::Rectangle<int> (1800, 50, 550, 600));
}

TEST (ThemeWindow, ClosingAndReopeningKeepsTheEditAndTheEditorsLook)
{
    auto theme = makeTheme();
    auto lookAndFeel = std::make_shared<juce::LookAndFeel_V4>();
    ThemeColours editor (theme);

    juce::Component owner;
    owner.setBounds (100, 50, 800, 600);
    owner.addToDesktop (0);
    owner.setVisible (true);

    auto window = std::make_unique<ThemeWindow> ("THEME COLOURS", lookAndFeel);
    window->showBeside (owner, editor);
    // The window takes the name THEME EDITOR whatever title is passed in.
    EXPECT_EQ (window->getName(), "THEME EDITOR");
    EXPECT_EQ (&editor, window->getContentComponent());
    // Placed at the owner's right edge and as high as the owner, 600.
    EXPECT_EQ (window->getScreenPosition().x, owner.getScreenBounds().getRight());
    EXPECT_EQ (window->getHeight(), 600);
    EXPECT_EQ (&editor.getLookAndFeel(), lookAndFeel.get());

    editor.getSwatch (42).triggerClick();
    pumpMessages();
    editor.getColourSelector().setCurrentColour (juce::Colour (0x80a0b0c0));
    pumpMessages();

    window->closeButtonPressed();
    EXPECT_FALSE (window->isOnDesktop());
    // Closing takes the window off the desktop and detaches the editor, which the test owns and
    // shows again below.
    EXPECT_EQ (editor.getParentComponent(), nullptr);

    window = std::make_unique<ThemeWindow> ("THEME COLOURS", lookAndFeel);
    window->showBeside (owner, editor);
    // Selection and colour survive because they live in the editor and the theme, not in the
    // window.
    EXPECT_EQ (editor.getEditedEntry(), 42);
    EXPECT_TRUE (editor.getSwatch (42).getToggleState());
    EXPECT_EQ (editor.getColourSelector().getCurrentColour(), juce::Colour (0x80a0b0c0));
    EXPECT_EQ (entryOf (theme, 42)[ids::COLOUR].toString(), "80a0b0c0");

    // The window keeps its look-and-feel alive when the owner lets go of it.
    std::weak_ptr<juce::LookAndFeel> weak = lookAndFeel;
    lookAndFeel.reset();
    EXPECT_FALSE (weak.expired());
    window.reset();
    EXPECT_TRUE (weak.expired());
}
