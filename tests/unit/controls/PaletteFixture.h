#pragma once

#include "processor/Identifiers.h"
#include <JuceHeader.h>

// A THEME tree whose COLOURS holds `count` entries (named after their index, as the factory
// files do), entry i coloured 0xff000000 + i * 0x010203 unless set otherwise.
inline juce::ValueTree makeTheme (int count = 60)
{
    juce::ValueTree theme (ids::THEME);
    for (auto section : { ids::KNOB, ids::KNOB_DIGITAL, ids::BUTTON, ids::COMBO, ids::BACKGROUND, ids::MOD_LABELS, ids::WAVEFORM, ids::LOGO })
        theme.appendChild (juce::ValueTree (section), nullptr);

    juce::ValueTree colours (ids::COLOURS);
    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree entry ("C" + juce::String (i));
        entry.setProperty (ids::COLOUR, juce::Colour (0xff000000u + (juce::uint32) i * 0x010203u).toString(), nullptr);
        entry.setProperty (ids::name, juce::String (i), nullptr);
        colours.appendChild (entry, nullptr);
    }
    theme.appendChild (colours, nullptr);
    return theme;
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
