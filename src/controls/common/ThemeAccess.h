#pragma once

#include "controls/ThemeArt.h"

#include <JuceHeader.h>

class ThemeHelper;

// The theme commands the controls' popup menus share, over the theme service.
namespace themeaccess
{
// The control's node in its section of the THEME tree, created on first use and seeded.
juce::ValueTree controlNode (ThemeHelper& theme, const juce::Identifier& section, const juce::String& name);

// The "Control Type" submenu: one item per art set of the family (ID 101 + number, text its
// name, in number order), the current one ticked.
juce::PopupMenu controlTypeMenu (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node);

// A colour submenu for a role whose items are firstId + 1 + palette index, the current one ticked.
juce::PopupMenu colourMenu (ThemeHelper& theme, int firstId, const juce::ValueTree& node, const juce::Identifier& role);

// Writes the name of art set (menuId - 101) into the node's ctrlId; false when no set has it.
bool chooseControlType (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId);
} // namespace themeaccess
