#pragma once

#include <JuceHeader.h>

#include <optional>
#include <vector>

// The value operations of the knob's and the digital field's popup menus: their item IDs, the
// "Quick Values" submenu and the arithmetic, kept apart from the controls so that the menu and
// the results can be checked without a window.
namespace valueops
{
enum MenuId
{
    setToDefault = 1,
    multiplyByTwo = 5000,
    halfValue = 5001,
    plusTenPercent = 5002,
    minusTenPercent = 5003,
    fiftyPercent = 5004,
    roundValue = 5005,
    firstQuickValue = 5100
};

// The submenu of value operations; with quick values a separator and one item per value
// (ID firstQuickValue + index) follow.
juce::PopupMenu buildQuickValuesMenu (const std::vector<int>& quickValues);

// The new value for a menu result, or nothing when the ID is no value operation (or names a
// quick value past the end of the list). `current` is the control's value, `defaultValue` its
// double-click return value. The four arithmetic operations clamp to 0 to 1 whatever the
// control's range; the control's own range limits the rest.
std::optional<double> apply (int menuId, double current, double defaultValue, const std::vector<int>& quickValues);

// Sets a slider's value as one change gesture with synchronous notification, so an attached
// parameter is written inside the gesture and a host records it as automation.
void setValueAsGesture (juce::Slider& slider, double newValue);
} // namespace valueops
