#include "controls/button/ZQ_Button.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/ControlRequests.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "processor/Identifiers.h"

namespace
{
int kindOf (const juce::String& name)
{
    if (name == "increment" || name == "decrement")
        return 1;
    if (name == "default")
        return 2;
    if (name == "random")
        return 3;
    return 0;
}
} // namespace

ZQ_Button::ZQ_Button (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree, std::shared_ptr<ThemeHelper> themeService, const juce::String& buttonName)
    : juce::TextButton (juce::String())
    , messageCarrier (messageCarrierTree)
    , receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (buttonName)
    , caption (std::make_unique<ZQ_Text>())
    , kind (kindOf (buttonName))
{
    // Clicks follow the release rules below; Return on a focused button would bypass them.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (*caption);

    // Found or created, then seeded ("Lock", ctrlId "Standard Large", colour roles 9 to 12); a
    // ctrlId "0" copied from a section group's node becomes "Standard Large".
    themeNode = themeaccess::controlNode (*theme, ids::BUTTON, buttonName);

    addAndMakeVisible (art);
    updateLook (false);
}

ZQ_Button::~ZQ_Button() { stopTimer(); }

void ZQ_Button::updateLook (bool hover)
{
    auto& service = *theme;
    const bool on = getToggleState();
    art.drawing = service.getThemedArt (ArtFamily::buttons, themeNode, on ? buttonOn : buttonOff, on ? ids::colourButtonOn : ids::colourButtonOff, hover);
    caption->colour = service.getColourFor (themeNode, on ? ids::colourButtonTextOn : ids::colourButtonTextOff);
    art.setVisible (true);
    resized();
    repaint();
}

void ZQ_Button::setCaption (const juce::String& newCaption) { caption->setText (newCaption); }

themeaccess::ControlLook ZQ_Button::themeLook() const
{
    return { ArtFamily::buttons, ids::BUTTON, themeNode, name.toString(), 2, { ids::colourButtonOff, ids::colourButtonOn, ids::colourButtonTextOff, ids::colourButtonTextOn } };
}

juce::PopupMenu ZQ_Button::buildPopupMenu()
{
    juce::PopupMenu menu;
    requests::addMidiItems (menu, true);
    themeaccess::addThemeItems (menu, *theme, themeLook(), { "Off Colour", "On Colour", "Text Colour Off", "Text Colour On" }, "Button");
    return menu;
}

void ZQ_Button::showPopupMenu() { showControlMenu (*this, buildPopupMenu()); }

void ZQ_Button::handleMenuResult (int result)
{
    if (! requests::applyMidiResult (receiveData, name.toString(), result, true))
    {
        const auto done = themeaccess::applyThemeResult (*theme, themeLook(), result);
        if (done == themeaccess::ThemeResult::lookChanged || result == menuids::pasteLook)
            updateLook (false);
    }

    // Buttons sharing a node by kind (the combo boxes' step buttons, the groups' default and
    // random buttons) are redrawn by the editor on these counters, even for a dismissed menu.
    // They go on the theme service's tree, which the editor watches, whatever tree the button
    // writes its help texts to.
    static const juce::Identifier* const repaintCounters[] { nullptr, &ids::REPAINT_INC, &ids::REPAINT_DEF, &ids::REPAINT_RAND };
    if (kind > 0)
        requests::countUp (theme->getMessageCarrier(), *repaintCounters[kind]);
}

void ZQ_Button::mouseEnter (const juce::MouseEvent&)
{
    requests::setMessage (messageCarrier, getHelpText());
    updateLook (true);
}

void ZQ_Button::mouseExit (const juce::MouseEvent&)
{
    requests::setMessage (messageCarrier, {});
    updateLook (false);
}

void ZQ_Button::mouseDown (const juce::MouseEvent&) {}

void ZQ_Button::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        showPopupMenu();
        return;
    }

    // The framework delivers presses to disabled components too.
    if (! isEnabled())
        return;

    if (getRadioGroupId() >= 1)
    {
        setToggleState (true, juce::sendNotification);
    }
    else if (! momentary)
    {
        setToggleState (! getToggleState(), juce::sendNotification);
    }
    else
    {
        setToggleState (true, juce::sendNotification);
        updateLook (false);
        tickCount = 0;
        if (! isTimerRunning())
            startTimer (flashTickMs);
    }
}

void ZQ_Button::paint (juce::Graphics&) {}

void ZQ_Button::resized()
{
    const auto w = getWidth(), h = getHeight();
    art.setBounds (0, 0, w, h);
    caption->setBounds (0, (int) ((float) h * 0.05f), w, h - 2);
    caption->toFront (false);
}

void ZQ_Button::timerCallback()
{
    const auto ticks = tickCount++;
    if (ticks > tickLimit)
    {
        stopTimer();
        setToggleState (false, juce::dontSendNotification);
        updateLook (false);
    }
}

void ZQ_Button::buttonStateChanged() { updateLook (false); }
