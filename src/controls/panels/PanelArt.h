#pragma once

#include "controls/ThemeArt.h"
#include "controls/ThemeHelper.h"
#include <JuceHeader.h>

// What the window's display components (background, logo, matrix labels) share of the theme
// service: the art set a node names, its art in a slot recoloured from a fixed palette entry,
// the "... Type" submenu of the family's art sets, and the choice made in it.
namespace panelart
{
// The shared art of slot `slot` of the art set the node's ctrlId selects, pure red replaced by
// palette entry paletteEntry. Null when the family holds no such art.
std::shared_ptr<const juce::Drawable> artInPaletteColour (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int slot, int paletteEntry);

// Items firstId + i with the names of the family's art sets in number order; the set the node
// selects is ticked.
juce::PopupMenu artSetMenu (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int firstId);

// Writes the name of art set (menuId - firstId) as the node's ctrlId; false when there is no
// such set.
bool chooseArtSet (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId, int firstId);

// Shows the menu at the mouse position with the component's look-and-feel; the result reaches
// `onResult` only while the component still exists.
void showMenuFor (juce::Component& owner, juce::PopupMenu menu, std::function<void (int)> onResult);
} // namespace panelart
