#pragma once

#include <JuceHeader.h>

// The size a component is laid out against, as the framework's getParentWidth() and
// getParentHeight() give it: its parent's size, or, with no parent, the area of the screen it is
// on. The framework's own reads crash where there is no display (a plug-in's editor built in a
// process without an X display); these give an empty area there.
namespace ParentArea
{
// The user area of the display the component is on; empty when there is no display.
juce::Rectangle<int> monitorArea (const juce::Component& component);

int parentWidth (const juce::Component& component);
int parentHeight (const juce::Component& component);
} // namespace ParentArea
