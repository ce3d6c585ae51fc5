/*
 * Gives the size a component lays out against: its parent's size if it has a parent, otherwise the
 * user area of the display under its screen bounds, or an empty rectangle when no display is
 * found.
 */
#include "controls/common/ParentArea.h"

namespace ParentArea
{
juce::Rectangle<int> monitorArea (const juce::Component& component)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds()))
        return display->userArea;
    return {};
}

int parentWidth (const juce::Component& component)
{
    if (const auto* parent = component.getParentComponent())
        return parent->getWidth();
    return monitorArea (component).getWidth();
}

int parentHeight (const juce::Component& component)
{
    if (const auto* parent = component.getParentComponent())
        return parent->getHeight();
    return monitorArea (component).getHeight();
}
} // namespace ParentArea
