#pragma once

#include <JuceHeader.h>

// Appends a SHORTCUT entry (PATH, NAME) to a folder shortcut list of the settings tree. An empty
// name becomes the path's last component (after its last '/' or '\'), or the whole path when it
// has no separator.
void addShortcut (juce::ValueTree list, const juce::String& path, const juce::String& name);

// The names of the two factory samples the default trees name, inside the Samples folder.
namespace factorySamples
{
inline const char* const defaultSample1 = "Tones/Warm Saw C3.wav";
inline const char* const defaultSample2 = "Single Cycle/Sine.wav";
} // namespace factorySamples
