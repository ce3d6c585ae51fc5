#include "controls/button/ZQ_Button.h"

#include "unit/controls/ControlsFixture.h"

namespace
{
class ButtonTest : public ControlsFixture
{
public:
    std::unique_ptr<ZQ_Button> makeButton (const juce::String& name, juce::Rectangle<int> bounds = { 100, 100, 60, 30 })
    {
        auto button = std::make_unique<ZQ_Button> (messageCarrier, receiveData, service, name);
        window.addAndMakeVisible (*button);
        button->setBounds (bounds);
        button->setClickingTogglesState (true);
        button->onClick = [this, b = button.get()]
        { clicks.add (b); };
        return button;
    }

    std::shared_ptr<const juce::Drawable> art (ZQ_Button& button, bool on, bool hover)
    {
        return service->getThemedArt (ArtFamily::buttons, button.getThemeNode(), on ? buttonOn : buttonOff, on ? ids::colourButtonOn : ids::colourButtonOff, hover);
    }

    juce::Array<ZQ_Button*> clicks;
};
} // namespace

TEST_F (ButtonTest, ToggleButtonTogglesOnEachReleaseWithItsArtAndCaptionColour)
{
    showWindow();
    auto button = makeButton ("ENABLE_LOOP1");
    const auto centre = button->getBounds().getCentre();
    EXPECT_EQ (button->getArt().drawing, art (*button, false, false));
    EXPECT_EQ (button->getCaption().colour, paletteColour (11));

    inject (centre, {});
    EXPECT_EQ (button->getArt().drawing, art (*button, false, true)); // lightened while hovered

    click (centre);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_EQ (clicks.size(), 1);
    EXPECT_EQ (button->getArt().drawing, art (*button, true, false)); // unlit right after the click
    EXPECT_EQ (button->getCaption().colour, paletteColour (12));

    click (centre);
    EXPECT_FALSE (button->getToggleState());
    EXPECT_EQ (clicks.size(), 2);
    EXPECT_EQ (button->getArt().drawing, art (*button, false, false));

    // A change made without notification (a bound value the creator sets) is drawn too.
    button->setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button->getArt().drawing, art (*button, true, false));
}

TEST_F (ButtonTest, ReleaseRulesTable)
{
    showWindow();
    auto panelA = makeButton ("A_panel", { 100, 100, 60, 30 });
    auto panelB = makeButton ("B_panel", { 200, 100, 60, 30 });
    panelA->setRadioGroupId (1);
    panelB->setRadioGroupId (1);
    panelA->setToggleState (true, juce::dontSendNotification);

    click (panelA->getBounds().getCentre()); // on already: nothing, no click
    EXPECT_TRUE (panelA->getToggleState());
    EXPECT_TRUE (clicks.isEmpty());

    click (panelB->getBounds().getCentre()); // the sibling takes over
    EXPECT_TRUE (panelB->getToggleState());
    EXPECT_FALSE (panelA->getToggleState());
    EXPECT_EQ (panelA->getArt().drawing, art (*panelA, false, false));
    EXPECT_EQ (clicks.getLast(), panelB.get()); // the framework reports the one turned off too

    // A press on the button and a release outside it still act.
    clicks.clear();
    auto toggle = makeButton ("ENABLE_LOOP1", { 300, 100, 60, 30 });
    inject (toggle->getBounds().getCentre(), {});
    inject (toggle->getBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    inject ({ 900, 500 }, juce::ModifierKeys::leftButtonModifier);
    inject ({ 900, 500 }, {});
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (clicks.size(), 1);

    // Disabled: a release does nothing.
    toggle->setEnabled (false);
    click (toggle->getBounds().getCentre());
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (clicks.size(), 1);

    // Clicks follow the release rules only: no keyboard focus for Return to click through.
    EXPECT_FALSE (toggle->getWantsKeyboardFocus());
}

TEST_F (ButtonTest, MomentaryButtonLightsForSevenTicksAndTurnsOffSilently)
{
    showWindow();
    auto button = makeButton ("SAVE_DEFAULT");
    button->momentary = true;
    const auto centre = button->getBounds().getCentre();

    click (centre);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (button->isTimerRunning());
    EXPECT_EQ (clicks.size(), 1);

    // The ticks are driven here instead of by the clock: six keep it lit, the seventh ends it.
    for (int tick = 0; tick < 3; ++tick)
        button->timerCallback();
    click (centre); // a second release while lit: no second click, the count starts again
    EXPECT_EQ (clicks.size(), 1);
    for (int tick = 0; tick < 6; ++tick)
        button->timerCallback();
    EXPECT_TRUE (button->getToggleState());
    button->timerCallback();
    EXPECT_FALSE (button->getToggleState());
    EXPECT_FALSE (button->isTimerRunning());
    EXPECT_EQ (clicks.size(), 1);
    EXPECT_EQ (button->getArt().drawing, art (*button, false, false));
}

TEST_F (ButtonTest, MenuItemsAndLearnRequests)
{
    showWindow();
    auto button = makeButton ("ENABLE_LOOP1");
    const auto menu = button->buildPopupMenu();
    EXPECT_EQ (describe (menu),
               "2 Midi Learn|3 Midi Forget|9 Midi Forget ALL|#THEME|-|>Control Type|>Off Colour|>On Colour|"
               ">Text Colour Off|>Text Colour On|-|7 Copy Button|8 Paste Button|4 Copy to All Unlocked Buttons|"
               "5 Lock This Button|6 Unlock All");
    EXPECT_EQ (describe (*subMenuNamed (menu, "Control Type")), "101 Standard Large*|102 Standard Small");
    EXPECT_TRUE (linesOf (*subMenuNamed (menu, "On Colour"))[10].ticked);

    // A right release opens one menu and does not toggle.
    const auto before = desktopComponents();
    click (button->getBounds().getCentre(), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (desktopComponents(), before + 1);
    EXPECT_FALSE (button->getToggleState());

    button->handleMenuResult (2);
    EXPECT_EQ (receiveData[ids::LAST_KNOB_IDX].toString(), "ENABLE_LOOP1");
    EXPECT_EQ ((int) receiveData[ids::MIDI_LEARN_TRIG], 1);

    button->handleMenuResult (102);
    EXPECT_EQ (button->getThemeNode()[ids::ctrlId].toString(), "Standard Small");
    EXPECT_EQ (button->getArt().drawing, art (*button, false, false));
}

TEST_F (ButtonTest, MenuResultsAskForTheSharedNodesToBeRedrawnByKind)
{
    struct Case
    {
        const char* name;
        int result;
        const juce::Identifier* counter;
    };
    const Case cases[] {
        { "increment", 301 + 3, &ids::REPAINT_INC },
        { "default", 0, &ids::REPAINT_DEF },
        { "random", 0, &ids::REPAINT_RAND },
        { "ENABLE_LOOP1", 301 + 3, nullptr },
    };
    for (const auto& c : cases)
    {
        messageCarrier.removeAllProperties (nullptr);
        ZQ_Button button (messageCarrier, receiveData, service, c.name);
        button.handleMenuResult (c.result);
        for (auto* counter : { &ids::REPAINT_INC, &ids::REPAINT_DEF, &ids::REPAINT_RAND })
            EXPECT_EQ ((int) messageCarrier[*counter], counter == c.counter ? 1 : 0) << c.name << " " << counter->toString();
        if (c.result == 304)
        {
            EXPECT_TRUE (button.getThemeNode()[ids::colourButtonOn].isInt());
            EXPECT_EQ ((int) button.getThemeNode()[ids::colourButtonOn], 3);
        }
    }

    // A section group's buttons write their help texts to another tree; the counter still goes
    // on the theme service's tree, which the editor watches.
    messageCarrier.removeAllProperties (nullptr);
    juce::ValueTree groupTree { ids::RECEIVE_DATA };
    ZQ_Button groupButton (groupTree, groupTree, service, "default");
    groupButton.handleMenuResult (0);
    EXPECT_EQ ((int) messageCarrier[ids::REPAINT_DEF], 1);
    EXPECT_FALSE (groupTree.hasProperty (ids::REPAINT_DEF));
}
