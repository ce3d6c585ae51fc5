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

juce::PopupMenu ZQ_Button::buildPopupMenu()
{
    auto& service = *theme;
    juce::PopupMenu menu;
    menu.addItem (menuids::midiLearn, "Midi Learn");
    menu.addItem (menuids::midiForget, "Midi Forget");
    menu.addItem (menuids::midiForgetAll, "Midi Forget ALL");
    menu.addSectionHeader ("THEME");
    menu.addSeparator();
    menu.addSubMenu ("Control Type", themeaccess::controlTypeMenu (service, ArtFamily::buttons, themeNode));
    menu.addSubMenu ("Off Colour", themeaccess::colourMenu (service, 200, themeNode, ids::colourButtonOff));
    menu.addSubMenu ("On Colour", themeaccess::colourMenu (service, 300, themeNode, ids::colourButtonOn));
    menu.addSubMenu ("Text Colour Off", themeaccess::colourMenu (service, 400, themeNode, ids::colourButtonTextOff));
    menu.addSubMenu ("Text Colour On", themeaccess::colourMenu (service, 500, themeNode, ids::colourButtonTextOn));
    menu.addSeparator();
    menu.addItem (menuids::copyLook, "Copy Button");
    menu.addItem (menuids::pasteLook, "Paste Button");
    menu.addItem (menuids::copyToAllUnlocked, "Copy to All Unlocked Buttons");
    const bool locked = themeNode[ids::Lock];
    menu.addItem (menuids::toggleLock, locked ? "Unlock This Button" : "Lock This Button", true, locked);
    menu.addItem (menuids::unlockAll, "Unlock All");
    return menu;
}

void ZQ_Button::showPopupMenu() { showControlMenu (*this, buildPopupMenu()); }

void ZQ_Button::handleMenuResult (int result)
{
    if (! requests::applyMidiResult (receiveData, name.toString(), result, true))
    {
        const themeaccess::ControlLook look { ArtFamily::buttons, ids::BUTTON, themeNode, name.toString(), 2, { ids::colourButtonOff, ids::colourButtonOn, ids::colourButtonTextOff, ids::colourButtonTextOn } };
        const auto done = themeaccess::applyThemeResult (*theme, look, result);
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
