#pragma once

#include "processor/Identifiers.h"

// Reading the theme palette (the COLOURS node): entry i's COLOUR as hexadecimal ARGB text.
struct PaletteColours
{
    // Transparent black for an index that names no entry.
    static juce::Colour get (const juce::ValueTree& palette, int index)
    {
        const auto entry = palette.getChild (index);
        return entry.isValid() ? juce::Colour (entry.getProperty (ids::COLOUR).toString().getHexValue32()) : juce::Colour();
    }
};
