/*
 * Checks a titled group panel: the geometry that the static frameFor computes from the group's
 * size and its parent's height, how the group paints its frame from palette entries, and how its
 * default and random buttons report the group's section number. Each group is built on the shared
 * test fixture, which supplies the data tree, the theme palette and a helper, and is keyed in that
 * data by the prefix string it is given. Painting is checked through rendered images, and clicks
 * through direct mouseUp calls on the buttons.
 */
#include "controls/panels/ZQ_Group.h"
#include "controls/button/ZQ_Button.h"
#include "controls/panels/ZQ_Background.h"
#include "unit/controls/ThemeArtFixture.h"

#include <gtest/gtest.h>

TEST (ZQ_Group, FrameGeometry)
{
    // A parent 800 px high, a 300 x 200 group.
    const auto f = ZQ_Group::frameFor (300, 200, 800);
    // The frame starts at the title height, 32. It is inset by one pixel at the sides and ends two
    // pixels short of the bottom: 1 + 298 = 299 of 300 wide, 32 + 166 = 198 of 200 high.
    EXPECT_EQ (f.titleHeight, 32);
    EXPECT_FLOAT_EQ (f.titleArea, 35.2f);
    EXPECT_EQ (f.frame, juce::Rectangle<float> (1.0f, 32.0f, 298.0f, 166.0f));
    EXPECT_FLOAT_EQ (f.cornerSize, 6.4f);
    EXPECT_FLOAT_EQ (f.borderThickness, 1.28f);
    EXPECT_FLOAT_EQ (f.fontHeight, 14.4f);
    // The title box is as tall as the title area cut to whole pixels: 35.2 becomes 35.
    EXPECT_EQ (f.titleBox, juce::Rectangle<int> (1, 0, 300, 35));
    // At 200 high there is room under the 35.2 title area; the loop below checks heights down to
    // 34, which has no room.
    EXPECT_TRUE (f.isDrawable());

    // No higher than its title: nothing to draw (not a frame of negative height).
    for (int h : { 2, 1, 34 })
        EXPECT_FALSE (ZQ_Group::frameFor (300, h, 800).isDrawable()) << h;
}

TEST (ZQ_Group, PaintsItsFrameInThePaletteColoursUnlessHidden)
{
    // Entry 42 is the colour sampled inside the frame; entry 43 is set alongside it but never
    // sampled.
    ThemeArtFixture f;
    setEntry (f.theme, 42, 0xff5d5e60);
    setEntry (f.theme, 43, 0xff303745);
    ZQ_Group group (f.receiveData, 0, f.helper, "WAVE_A_");
    group.setText ("WAVE A");
    juce::Component parent;
    // The parent is 800 high, the same parent height as in the geometry test, so the same 32-pixel
    // title height is expected below.
    parent.setSize (1000, 800);
    parent.addAndMakeVisible (group);
    group.setBounds (0, 0, 300, 200);

    auto image = paintToImage (group);
    EXPECT_EQ (image.getPixelAt (150, 100), juce::Colour (0xff5d5e60));
    EXPECT_EQ (image.getPixelAt (150, 20).getAlpha(), 0); // above the frame, beside the title
    EXPECT_EQ (group.getTitleHeight(), 32);

    // Too small for its title: nothing at all.
    group.setSize (300, 20);
    auto small = paintToImage (group);
    // Samples every 13th pixel across a group only 20 high, below its title area, so every sample
    // must be transparent.
    for (int x = 0; x < 300; x += 13)
        EXPECT_EQ (small.getPixelAt (x, 10).getAlpha(), 0);

    group.setSize (300, 200);
    // Hiding the frame removes the fill but leaves the buttons shown.
    group.hideFrame();
    auto hidden = paintToImage (group);
    EXPECT_EQ (hidden.getPixelAt (150, 100).getAlpha(), 0);
    EXPECT_TRUE (group.getDefaultButton().isVisible());

    // A palette change repaints with the new colour once it settles.
    ZQ_Group shown (f.receiveData, 1, f.helper, "LFO1_");
    parent.addAndMakeVisible (shown);
    shown.setBounds (0, 0, 300, 200);
    setEntry (f.theme, 42, 0xff102030);
    // The new colour reaches the group only after queued messages run, so the check follows the
    // pump rather than the palette write.
    pumpMessages();
    EXPECT_EQ (paintToImage (shown).getPixelAt (150, 100), juce::Colour (0xff102030));
}

TEST (ZQ_Group, ButtonsPostTheSectionNumber)
{
    ThemeArtFixture f;
    std::vector<std::unique_ptr<ZQ_Group>> groups;
    for (int i = 0; i < 6; ++i)
        groups.push_back (std::make_unique<ZQ_Group> (f.receiveData, i, f.helper, "G" + juce::String (i) + "_"));

    auto& third = *groups[2];
    // Child 1 is the default button and child 2 the random button, in that order.
    EXPECT_EQ (third.getChildComponent (1), &third.getDefaultButton());
    EXPECT_EQ (third.getChildComponent (2), &third.getRandomButton());
    EXPECT_EQ (third.getDefaultButton().getCaption().getText(), "D");
    EXPECT_EQ (third.getRandomButton().getCaption().getText(), "R");
    EXPECT_EQ (third.getDefaultButton().getHelpText(), "Set this section to default settings");
    EXPECT_EQ (third.getRandomButton().getHelpText(), "Randomize this section");

    // Counts change notifications per property of the data tree from this point on, so writes made
    // during construction are not counted.
    ChangeCounter changes (f.receiveData);
    auto click = [] (ZQ_Button& b)
    { b.mouseUp (mouseEventFor (b)); };

    // Two clicks on the same group write 2 twice. The value is 2, but the tree notifies only when
    // a value changes, so only one change is counted.
    click (third.getRandomButton());
    click (third.getRandomButton());
    EXPECT_EQ ((int) f.receiveData[ids::RANDOM_TRIGGER], 2);
    EXPECT_EQ (changes["RANDOM_TRIGGER"], 1); // set, not counted

    // Another section writes its own number, 5. This differs from 2, so it counts as the second
    // change.
    click (groups[5]->getRandomButton());
    EXPECT_EQ (changes["RANDOM_TRIGGER"], 2);
    EXPECT_EQ ((int) f.receiveData[ids::RANDOM_TRIGGER], 5);

    // Hidden frame: the buttons still work.
    groups[4]->hideFrame();
    click (groups[4]->getDefaultButton());
    EXPECT_EQ ((int) f.receiveData[ids::DEFAULT_TRIGGER], 4);
    EXPECT_EQ (changes["DEFAULT_TRIGGER"], 1);

    // The group's node in BUTTON, created empty and seeded.
    const auto node = f.section (ids::BUTTON).getChildWithName ("G2_");
    EXPECT_EQ (node[ids::groupBack].toString(), "0");
    EXPECT_EQ (node[ids::Lock].toString(), "0");
    EXPECT_EQ (node[ids::ctrlId].toString(), "0");
    EXPECT_EQ (node.getNumProperties(), 3);
}

TEST (ZQ_Group, FreeAreaLetsClicksThroughToTheBackground)
{
    ThemeArtFixture f;
    juce::Component window;
    window.setSize (800, 600);
    window.setVisible (true);
    ZQ_Background background (f.receiveData, f.helper, "BACKGROUND", f.settings);
    window.addAndMakeVisible (background);
    background.setBounds (window.getLocalBounds());
    ZQ_Group group (f.receiveData, 0, f.helper, "REVERB_");
    window.addAndMakeVisible (group);
    group.setBounds (100, 100, 300, 200);
    // Button bounds are relative to the group. Window point (115, 145) is group-local (15, 45),
    // inside the button, while (250, 200) is inside the group but away from the button.
    group.getDefaultButton().setBounds (10, 40, 30, 20);

    // A hit on the group's empty area goes to the background behind it, not to the group.
    EXPECT_EQ (window.getComponentAt (250, 200), &background);
    EXPECT_EQ (window.getComponentAt (115, 145), &group.getDefaultButton());
}
