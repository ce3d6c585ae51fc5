#pragma once

#include "processor/Identifiers.h"
#include "unit/controls/ThemeFixtures.h"
#include <JuceHeader.h>

#include <functional>

// A THEME tree with empty sections whose COLOURS holds `count` entries (entry i named "E<i>"
// and coloured 0xff000000 + i).
inline juce::ValueTree makeTheme (int count = 60)
{
    return themefixtures::makeTheme (count);
}

inline void setEntry (juce::ValueTree theme, int index, juce::uint32 argb)
{
    theme.getChildWithName (ids::COLOURS).getChild (index).setProperty (ids::COLOUR, juce::Colour (argb).toString(), nullptr);
}

// Paints the component (and its children) into an image of its size.
inline juce::Image paintToImage (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Runs the message loop until the condition holds or the time is up; the result is the condition.
inline bool pumpUntil (std::function<bool()> condition, int maxMs = 3000)
{
    for (int waited = 0; ! condition() && waited < maxMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

inline void pumpMessages (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A mouse event on the component at `position`, with the given modifiers and click count.
inline juce::MouseEvent mouseEventFor (juce::Component& c, juce::ModifierKeys modifiers = {}, int clicks = 1, juce::Point<float> position = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, clicks, false);
}

inline juce::MouseEvent rightClickOn (juce::Component& c)
{
    return mouseEventFor (c, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
}
