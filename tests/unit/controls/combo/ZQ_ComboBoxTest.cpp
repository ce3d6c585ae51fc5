/*
 * Exercises ZQ_ComboBox, a combo with decrement and increment step buttons on either side. step()
 * wraps round the selectable items and skips headings and separators. The fixture puts the box in
 * a panel and has helpers to fill the list and bind its selected id to WAV_MODE1 in customData, so
 * step-button clicks are checked through the writes they cause. Further tests cover the layout at
 * two widths, help text while hovering any part, one menu per right click, and theme menu results
 * on the shared theme node.
 */
#include "controls/combo/ZQ_ComboBox.h"

#include "unit/controls/ControlsFixture.h"

namespace
{
class ComboTest : public ControlsFixture
{
public:
    ComboTest()
    {
        window.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 1000, 600);
        panel.addAndMakeVisible (box);
        box.setBounds (100, 100, 100, 20);
        box.setHelpText ("The wave mode");
    }

    // An id of -1 adds a separator and -2 a section header carrying the text; any other pair adds
    // a plain item. Clearing without notification keeps a refill from writing the bound property.
    void fill (std::initializer_list<std::pair<const char*, int>> items)
    {
        auto& combo = box.getCombo();
        combo.clear (juce::dontSendNotification);
        for (const auto& [text, id] : items)
        {
            if (id == -1)
                combo.getRootMenu()->addSeparator();
            else if (id == -2)
                combo.getRootMenu()->addSectionHeader (text);
            else
                combo.addItem (text, id);
        }
    }

    // The property starts at 0, meaning no selection; once the selected-id Value refers to it,
    // each selection change writes WAV_MODE1.
    void bind()
    {
        customData.setProperty ("WAV_MODE1", 0, nullptr);
        box.getCombo().getSelectedIdAsValue().referTo (customData.getPropertyAsValue ("WAV_MODE1", nullptr));
    }

    // The step buttons' bounds are in box coordinates; getLocalArea converts them to the window
    // coordinates that click and inject use.
    juce::Point<int> incrementCentre() { return window.getLocalArea (&box, box.getIncrementButton().getBounds()).getCentre(); }
    juce::Point<int> decrementCentre() { return window.getLocalArea (&box, box.getDecrementButton().getBounds()).getCentre(); }

    juce::Component panel;
    juce::ValueTree customData { ids::CUSTOM_DATA };
    ZQ_ComboBox box { messageCarrier, receiveData, service, "WAV_MODE1" };
};
} // namespace

TEST_F (ComboTest, StepButtonsWrapAndSkipHeadingsAndSeparators)
{
    fill ({ { "Alpha", 1 }, { "Group", -2 }, { "Beta", 2 }, { "", -1 }, { "Gamma", 3 } });
    auto& combo = box.getCombo();
    struct Case
    {
        int selected, direction, expected;
    };
    // Ids 1, 2 and 3 are the only selectable items; the header and separator between them are
    // never chosen, and stepping past either end wraps round.
    const Case cases[] {
        { 2, 1, 3 },
        { 3, 1, 1 },
        { 1, -1, 3 },
        { 2, -1, 1 },
        { 0, 1, 1 }, // nothing selected: the first
        { 0, -1, 3 }, // or the last
    };
    for (const auto& c : cases)
    {
        combo.setSelectedId (c.selected, juce::dontSendNotification);
        box.step (c.direction);
        EXPECT_EQ (combo.getSelectedId(), c.expected) << c.selected << " " << c.direction;
    }

    // With an empty list, stepping either way leaves the selection at 0.
    fill ({});
    box.step (1);
    EXPECT_EQ (combo.getSelectedId(), 0);
    box.step (-1);
    EXPECT_EQ (combo.getSelectedId(), 0);
}

TEST_F (ComboTest, ClicksOnTheStepButtonsSelectAndTheCaptionFollowsInCapitals)
{
    showWindow();
    fill ({ { "Forward", 1 }, { "Ping pong", 2 } });
    bind();
    int writes = 0;
    // Counts every property change on customData, so the test can check there is one write per
    // real selection change.
    struct Counter : juce::ValueTree::Listener
    {
        int& n;
        explicit Counter (int& c)
            : n (c) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++n; }
    } counter (writes);
    customData.addListener (&counter);

    click (incrementCentre());
    EXPECT_EQ ((int) customData["WAV_MODE1"], 1);
    click (incrementCentre());
    EXPECT_EQ ((int) customData["WAV_MODE1"], 2);
    // The caption is updated later, so the message loop runs for 30 ms before it is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (box.getCombo().getCaption().getText(), "PING PONG");
    // A click on a step button does not leave it toggled on.
    EXPECT_FALSE (box.getIncrementButton().getToggleState());
    EXPECT_EQ (writes, 2);

    // A one-item list keeps its item; the property is not written again.
    fill ({ { "Only", 1 } });
    box.getCombo().setSelectedId (1);
    const auto before = writes;
    // With one item, stepping either way wraps back to it; the id does not change, so nothing is
    // written.
    click (incrementCentre());
    click (decrementCentre());
    EXPECT_EQ ((int) customData["WAV_MODE1"], 1);
    EXPECT_EQ (writes, before);

    // Dimmed: the step buttons do not step.
    fill ({ { "Forward", 1 }, { "Ping pong", 2 } });
    box.getCombo().setSelectedId (1);
    box.setEnabledLook (false);
    // The dimmed look draws the whole box at alpha 38 / 255.
    EXPECT_FLOAT_EQ (box.getAlpha(), 38.0f / 255.0f);
    click (incrementCentre());
    EXPECT_EQ (box.getCombo().getSelectedId(), 1);
    customData.removeListener (&counter);
}

TEST_F (ComboTest, LayoutTable)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> decrement, increment, combo;
    };
    // At width 100 the 13-wide step buttons sit at 2 and 85 with the combo between, 17 to 83. At
    // width 10 the decrement keeps 6 pixels and the increment and combo are left zero wide at
    // column 8.
    const Case cases[] {
        { 100, { 2, 0, 13, 20 }, { 85, 0, 13, 20 }, { 17, 0, 66, 20 } },
        { 10, { 2, 0, 6, 20 }, { 8, 0, 0, 20 }, { 8, 0, 0, 20 } },
    };
    for (const auto& c : cases)
    {
        box.setSize (c.width, 20);
        EXPECT_EQ (box.getDecrementButton().getBounds(), c.decrement) << c.width;
        EXPECT_EQ (box.getIncrementButton().getBounds(), c.increment) << c.width;
        EXPECT_EQ (box.getCombo().getBounds(), c.combo) << c.width;
    }

    box.setSize (100, 20);
    box.hideStepButtons();
    // With the step buttons hidden the combo spans columns 2 to 98.
    EXPECT_EQ (box.getCombo().getBounds(), juce::Rectangle<int> (2, 0, 96, 20));
}

TEST_F (ComboTest, HelpTextWhileOverAnyPartAndOneMenuPerRightPress)
{
    showWindow();
    // Starting outside the box clears any help message before the parts are hovered.
    inject ({ 5, 5 }, {});
    for (auto point : { window.getLocalArea (&box, box.getCombo().getBounds()).getCentre(), incrementCentre(), decrementCentre() })
    {
        inject (point, {});
        EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "The wave mode");
    }
    inject ({ 5, 5 }, {});
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "");

    auto before = desktopComponents();
    click (window.getLocalArea (&box, box.getCombo().getBounds()).getCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (desktopComponents(), before + 1);
    // The open menu is dismissed and the loop run, so it is gone before the next desktop count.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // On a step button only the button's own menu opens.
    before = desktopComponents();
    click (incrementCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (desktopComponents(), before + 1);
}

TEST_F (ComboTest, ThemeMenu)
{
    const auto menu = box.buildPopupMenu();
    EXPECT_EQ (describe (menu),
               "#THEME|-|>Control Type|>Back Colour|>Text Colour|-|7 Copy Combo|8 Paste Combo|"
               "4 Copy to All Unlocked Combos|5 Lock This Combo|6 Unlock All");
    EXPECT_EQ (describe (*subMenuNamed (menu, "Control Type")), "101 Plain Large|102 Standard*");

    auto node = box.getThemeNode();
    // A locked node ticks the item as Unlock This Combo; result 5 unlocks it and leaves the back
    // art as it was.
    node.setProperty (ids::Lock, "1", nullptr);
    EXPECT_TRUE (describe (box.buildPopupMenu()).contains ("5 Unlock This Combo*"));
    const auto drawing = box.getCombo().getBack().drawing;
    box.handleMenuResult (5);
    EXPECT_EQ ((int) node[ids::Lock], 0);
    EXPECT_EQ (box.getCombo().getBack().drawing, drawing);

    // 301 plus a palette index sets the text colour entry, 5 here, and the caption takes that
    // palette colour.
    box.handleMenuResult (301 + 5);
    EXPECT_EQ ((int) node[ids::comboText], 5);
    EXPECT_EQ (box.getCombo().getCaption().colour, paletteColour (5));

    // Result 101 picks the first control type, Plain Large, and the back art is reloaded for it.
    box.handleMenuResult (101);
    EXPECT_EQ (node[ids::ctrlId].toString(), "Plain Large");
    EXPECT_EQ (box.getCombo().getBack().drawing, service->getThemedArt (ArtFamily::combos, node, 0, ids::comboBack, false));
    EXPECT_NE (box.getCombo().getBack().drawing, drawing);

    // Both step buttons share the node "increment".
    EXPECT_EQ (box.getIncrementButton().getThemeNode(), box.getDecrementButton().getThemeNode());
    EXPECT_EQ (box.getIncrementButton().getThemeNode().getType().toString(), "increment");
}
