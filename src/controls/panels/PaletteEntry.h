#pragma once

#include "processor/Identifiers.h"
#include <JuceHeader.h>

// Palette entry `index` of a COLOURS tree: its COLOUR text read as hexadecimal ARGB (the hex
// digits of the text); transparent black when the entry or the property is missing.
inline juce::Colour paletteEntryColour (const juce::ValueTree& palette, int index)
{
    const auto entry = palette.getChild (index);
    return juce::Colour ((juce::uint32) entry.getProperty (ids::COLOUR).toString().getHexValue32());
}
