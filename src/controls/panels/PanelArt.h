#pragma once

#include "controls/ThemeArt.h"
#include "controls/ThemeHelper.h"
#include <JuceHeader.h>

// The art of the window's display components (background, logo), which take their colour from
// a fixed palette entry rather than from a colour role of their node.
namespace panelart
{
// The shared art of slot `slot` of the art set the node's ctrlId selects, pure red replaced by
// palette entry paletteEntry. Null when the family holds no such art.
std::shared_ptr<const juce::Drawable> artInPaletteColour (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int slot, int paletteEntry);

// A display component's node: its section of the THEME tree itself, created on first use and
// seeded with the section's defaults.
juce::ValueTree sectionNode (ThemeHelper& theme, const juce::Identifier& section);
} // namespace panelart
