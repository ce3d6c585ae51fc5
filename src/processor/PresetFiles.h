#pragma once

#include <JuceHeader.h>

// For each property that `target` has, in target's order: when `source` has a property of that
// name, target takes its value (listeners hear of it when it differs). Properties only `source`
// has are not added. No undo manager.
void copyMatchingProperties (const juce::ValueTree& source, juce::ValueTree target);
