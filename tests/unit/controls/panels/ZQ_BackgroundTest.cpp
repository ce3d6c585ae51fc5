/*
 * Checks the background panel. It covers the options menu as built, the counters its requests
 * raise on receiveData, and the help tick that reads the settings tree. It also covers how its art
 * follows the BACKGROUND theme section and palette entry 40, and when its right-click menu opens
 * and closes. Each test builds its own ThemeArtFixture for the receive, settings and theme trees,
 * the helper and the look-and-feel. Requests only count properties up on receiveData and leave the
 * actual work to whatever listens there.
 */
#include "controls/panels/ZQ_Background.h"
#include "unit/controls/ThemeArtFixture.h"

#include <gtest/gtest.h>

TEST (ZQ_Background, OptionsMenuItemsAsBuilt)
{
    ThemeArtFixture f;
    ZQ_Background background (f.receiveData, f.helper, "BACKGROUND", f.settings);
    // Sub-menu items come back flattened as "Sub-menu/Item". Section headers carry id 0 and are
    // marked as headers.
    const auto entries = flattenMenu (background.createOptionsMenu());

    struct Expected
    {
        const char* text;
        int id;
    };
    for (auto e : { Expected { "OPTIONS", 0 }, Expected { "Open Manual", 3 }, Expected { "Help Enabled", 6 }, Expected { "BACKGROUND THEME", 0 }, Expected { "Background Type/Standard", 101 }, Expected { "Background Type/Striped", 102 }, Expected { "PRESET", 0 }, Expected { "Save Default Preset", 4 }, Expected { "Load Default Preset", 5 }, Expected { "THEME (DEV ONLY)", 0 }, Expected { "Save Default Theme", 1 }, Expected { "Load Default Theme", 2 } })
    {
        const auto* entry = findEntry (entries, e.text);
        ASSERT_NE (entry, nullptr) << e.text;
        EXPECT_EQ (entry->id, e.id) << e.text;
        EXPECT_EQ (entry->header, e.id == 0) << e.text;
    }
    EXPECT_EQ (entries.front().text, "OPTIONS");
    // Help starts out ticked and the Standard art set is the ticked one.
    EXPECT_TRUE (findEntry (entries, "Help Enabled")->ticked);
    EXPECT_TRUE (findEntry (entries, "Background Type/Standard")->ticked);
    EXPECT_FALSE (findEntry (entries, "Background Type/Striped")->ticked);
}

TEST (ZQ_Background, EachRequestCountsItsCounterUpOnReceiveData)
{
    ThemeArtFixture f;
    f.receiveData.setProperty ("SAVE_DEFAULT", 3, nullptr);
    ZQ_Background background (f.receiveData, f.helper, "BACKGROUND", f.settings);
    ChangeCounter changes (f.receiveData);

    struct Case
    {
        int id;
        const char* counter;
    };
    for (auto c : { Case { 3, "OPEN_MANUAL" }, Case { 6, "HELP_ENABLE" }, Case { 4, "SAVE_DEFAULT" }, Case { 5, "LOAD_DEFAULT" }, Case { 1, "SAVE_DEFAULT_THEME" }, Case { 2, "LOAD_DEFAULT_THEME" } })
    {
        // Each id raises its own counter by one per request, and each raise sends a change
        // notification. A missing counter starts from 0, so OPEN_MANUAL ends at 2, and
        // SAVE_DEFAULT, preset to 3, ends at 5.
        const int before = (int) f.receiveData[c.counter];
        background.handleMenuResult (c.id);
        background.handleMenuResult (c.id);
        EXPECT_EQ ((int) f.receiveData[c.counter], before + 2) << c.counter;
        EXPECT_EQ (changes[c.counter], 2) << c.counter;
    }
    // A missing counter is written as 1, one holding 3 as 4 (then 5).
    EXPECT_EQ ((int) f.receiveData["OPEN_MANUAL"], 2);
    EXPECT_EQ ((int) f.receiveData["SAVE_DEFAULT"], 5);

    // Dismissed, unknown and out-of-range results do nothing.
    for (int ignored : { 0, 7, 100, 103, 201 })
        background.handleMenuResult (ignored);
    // The art set name and the counters are still as before.
    EXPECT_EQ (f.section (ids::BACKGROUND)[ids::ctrlId].toString(), "Standard");
    EXPECT_EQ ((int) f.receiveData["OPEN_MANUAL"], 2);
}

TEST (ZQ_Background, HelpTickFollowsTheSettingsSwitch)
{
    ThemeArtFixture f;
    ZQ_Background background (f.receiveData, f.helper, "BACKGROUND", f.settings);
    // Stands in for the processor, which flips the switch on every HELP_ENABLE request.
    struct Flipper : juce::ValueTree::Listener
    {
        // Shares the fixture's settings tree, so the flip is what the menu's tick reads.
        juce::ValueTree settings;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
        {
            if (p == ids::HELP_ENABLE)
                settings.setProperty (ids::HELP_ENABLE, (bool) settings[ids::HELP_ENABLE] ? 0 : 1, nullptr);
        }
    } flipper;
    flipper.settings = f.settings;
    f.receiveData.addListener (&flipper);

    // The help switch starts on, so the first request flips it off and the second back on.
    for (bool expected : { false, true })
    {
        background.handleMenuResult (ZQ_Background::helpEnabled);
        EXPECT_EQ (findEntry (flattenMenu (background.createOptionsMenu()), "Help Enabled")->ticked, expected);
    }
    // Removed because the flipper is destroyed before the fixture's receiveData, which would
    // otherwise keep a listener that no longer exists.
    f.receiveData.removeListener (&flipper);
}

TEST (ZQ_Background, BackgroundTypeAndPaletteColourReachThePaintedArt)
{
    ThemeArtFixture f;
    setEntry (f.theme, 40, 0xff6b757a);
    ZQ_Background background (f.receiveData, f.helper, "BACKGROUND", f.settings);
    background.setSize (300, 200);

    EXPECT_EQ (f.section (ids::BACKGROUND)[ids::ctrlId].toString(), "Standard");
    EXPECT_EQ (f.section (ids::BACKGROUND)[ids::FONT_ID].toString(), "CarlitoRegular.ttf");
    auto image = paintToImage (background);
    // Entry 40 fills the panel from corner to corner.
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff6b757a));
    EXPECT_EQ (image.getPixelAt (298, 198), juce::Colour (0xff6b757a));

    const auto standardArt = background.getBackArt();
    // Id 102 selects the second art set, so the section stores "Striped" and the back art pointer
    // changes.
    background.handleMenuResult (102);
    EXPECT_EQ (f.section (ids::BACKGROUND)[ids::ctrlId].toString(), "Striped");
    EXPECT_NE (background.getBackArt(), standardArt);

    // Entry 40 changes: the art follows once the burst has settled; other entries do not count.
    setEntry (f.theme, 40, 0xff102030);
    setEntry (f.theme, 40, 0xff203040);
    setEntry (f.theme, 12, 0xff000000);
    // Two writes to entry 40 and one to entry 12 are pumped together, and only the last entry-40
    // colour is painted.
    pumpMessages();
    image = paintToImage (background);
    EXPECT_EQ (image.getPixelAt (150, 100), juce::Colour (0xff203040));

    // An unknown art set name draws the first set.
    f.section (ids::BACKGROUND).setProperty (ids::ctrlId, "Missing", nullptr);
    // An unknown name falls back to the first set, and the menu ticks Standard.
    background.updateLook();
    EXPECT_NE (background.getBackArt(), nullptr);
    EXPECT_TRUE (findEntry (flattenMenu (background.createOptionsMenu()), "Background Type/Standard")->ticked);
}

TEST (ZQ_Background, OnlyARightReleaseOpensTheMenuAndItSurvivesItsOwner)
{
    // A menu an earlier test in this process left open would count as this one's, and its
    // closing as this one's closing.
    ASSERT_TRUE (pumpUntil ([]
                            { return ! juce::PopupMenu::dismissAllActiveMenus(); }));

    ThemeArtFixture f;
    auto background = std::make_unique<ZQ_Background> (f.receiveData, f.helper, "BACKGROUND", f.settings);
    background->setLookAndFeel (f.lookAndFeel.get());
    background->setSize (300, 200);
    juce::Component window;
    window.setSize (300, 200);
    window.addAndMakeVisible (*background);
    // The window has to be on the desktop for the menu's own window to show up in the desktop
    // count.
    window.addToDesktop (0);
    window.setVisible (true);

    // Menus are windows of their own on the desktop.
    const int windows = juce::Desktop::getInstance().getNumComponents();
    auto menuOpen = [windows]
    { return juce::Desktop::getInstance().getNumComponents() > windows; };

    // A right press followed by a plain release does not open the menu, even after pumping.
    background->mouseDown (rightClickOn (*background));
    background->mouseUp (mouseEventFor (*background));
    pumpMessages (50);
    EXPECT_FALSE (menuOpen());

    // The right-button release is what opens it.
    background->mouseUp (rightClickOn (*background));
    EXPECT_TRUE (pumpUntil (menuOpen));

    // The owner goes while its menu is open: the menu closes with it and no result reaches it.
    background.reset();
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! menuOpen(); }));
}
