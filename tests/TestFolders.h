#pragma once

#include <JuceHeader.h>

#include <cstdlib>

// A new, empty folder under the system's temporary folder that no other test process can
// claim at the same time (ctest runs the cases of one binary as parallel processes).
inline juce::File makeUniqueTestFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (const char* made = mkdtemp (pattern.data()))
        return juce::File (made);

    return {};
}
