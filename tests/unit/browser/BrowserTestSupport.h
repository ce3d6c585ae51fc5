#pragma once

// Shared fixtures of the browser tests: a window on the (Xvfb) desktop that is also the drag
// container, mouse events injected through its peer as the system would send them, and a
// palette of 60 entries.
#include "processor/Identifiers.h"

#include <JuceHeader.h>
#include <functional>
#include <ostream>

namespace juce
{
inline void PrintTo (const File& file, std::ostream* os)
{
    *os << '"' << file.getFullPathName() << '"';
}
} // namespace juce

namespace browsertest
{
struct Window : juce::Component,
                juce::DragAndDropContainer
{
    // Away from the screen's centre, where Xvfb keeps its pointer: the window must not hear of
    // that real pointer between the events a test sends.
    Window()
    {
        setBounds (1000, 600, 1000, 700);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~Window() override { removeFromDesktop(); }
};

inline void pump (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline bool waitUntil (const std::function<bool()>& condition, int milliseconds = 3000)
{
    for (int waited = 0; waited < milliseconds; waited += 10)
    {
        if (condition())
            return true;
        pump (10);
    }
    return condition();
}

// One mouse event at a point of `target`, through the window's peer.
inline void mouse (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    const auto inPeer = peer->getComponent().getLocalPoint (&target, local).toFloat();
    static juce::int64 time = 1000;
    time += 400; // never a double-click by accident
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons, 0.0f, 0.0f, time);
    pump (5);
}

inline void press (juce::Component& c, juce::Point<int> p, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    mouse (c, p, button);
}

inline void release (juce::Component& c, juce::Point<int> p)
{
    mouse (c, p, juce::ModifierKeys());
}

inline void click (juce::Component& c, juce::Point<int> p, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    mouse (c, p, juce::ModifierKeys());
    press (c, p, button);
    release (c, p);
}

inline int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    waitUntil ([]
               { return openMenus() == 0; });
}

// Entry i holds the colour 0xff0000ii (so each entry is told apart by its blue).
inline juce::ValueTree makePalette()
{
    juce::ValueTree colours (ids::COLOURS);
    for (int i = 0; i < 60; ++i)
    {
        juce::ValueTree entry ("COLOUR" + juce::String (i));
        entry.setProperty (ids::COLOUR, juce::Colour (0xff000000u | (juce::uint32) i).toString(), nullptr);
        colours.appendChild (entry, nullptr);
    }
    return colours;
}
} // namespace browsertest
