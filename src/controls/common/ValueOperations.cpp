/*
 * Builds the "Quick Values" submenu and turns a chosen item ID into a new control value. apply is
 * a pure function: it maps the fixed operation IDs and the quick-value IDs to a number, or to
 * nothing. A caller builds the menu with the same quick-value list it later passes to apply, so
 * each quick-value ID lands on the right entry. setValueAsGesture then writes the value into a
 * slider.
 */
#include "controls/common/ValueOperations.h"

#include <cmath>

namespace valueops
{
juce::PopupMenu buildQuickValuesMenu (const std::vector<int>& quickValues)
{
    juce::PopupMenu menu;
    menu.addItem (fiftyPercent, "50%");
    menu.addItem (multiplyByTwo, "multiply by 2");
    menu.addItem (halfValue, "half value");
    menu.addItem (plusTenPercent, "+ 10%");
    menu.addItem (minusTenPercent, "- 10%");
    menu.addItem (roundValue, "Round");

    // The separator appears only when there are quick values, so an empty list leaves just the six
    // operations.
    if (! quickValues.empty())
        menu.addSeparator();

    // Item IDs run 5100, 5101, … in list order, which is the index arithmetic apply reverses.
    for (size_t i = 0; i < quickValues.size(); ++i)
        menu.addItem (firstQuickValue + (int) i, juce::String (quickValues[i]));

    return menu;
}

namespace
{
    // The value passes through float before it is limited, so results carry single precision, e.g.
    // 1.4 becomes 1.0.
    double clampToUnit (double x)
    {
        const auto single = (float) x;
        return (double) juce::jlimit (0.0f, 1.0f, single);
    }
} // namespace

std::optional<double> apply (int menuId, double current, double defaultValue, const std::vector<int>& quickValues)
{
    // The single-precision tenth, as the menu has always added it.
    constexpr double tenth = (double) 0.1f;

    switch (menuId)
    {
        case setToDefault:
            return defaultValue;
        case multiplyByTwo:
            return clampToUnit (current + current);
        case halfValue:
            return clampToUnit (current * 0.5);
        case plusTenPercent:
            return clampToUnit (current + tenth);
        case minusTenPercent:
            return clampToUnit (current - tenth);
        case fiftyPercent:
            return 0.5;
        case roundValue:
            // Truncates toward zero to hundredths through float: 0.567 → 56.7 → 56 → about 0.56.
            return (double) (float) ((double) (float) (int) std::trunc (current * 100.0) * 0.01);
        default:
            break;
    }

    // ID 5102 gives index 2: with three values it returns the third; with two it returns nothing.
    const auto index = menuId - firstQuickValue;
    if (index >= 0 && index < (int) quickValues.size())
        return (double) quickValues[(size_t) index];

    return std::nullopt;
}

void setValueAsGesture (juce::Slider& slider, double newValue)
{
    // The scoped notification brackets the write with drag start and end, so listeners see one
    // gesture.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (newValue, juce::sendNotificationSync);
}
} // namespace valueops
