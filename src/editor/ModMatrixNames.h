#pragma once

#include <JuceHeader.h>

// The names shown for the modulation matrix: 28 sources (rows) and 72 destinations
// (columns). Unnamed entries are empty; their labels show nothing.
class ModMatrixNames
{
public:
    static constexpr int numSources = 28;
    static constexpr int numDestinations = 72;

    ModMatrixNames();

    const juce::String& getSource (int index) const;
    const juce::String& getDestination (int index) const;

private:
    juce::StringArray sources, destinations;
    juce::String none;
};
