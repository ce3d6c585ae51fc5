#pragma once

#include <JuceHeader.h>

// Defaults of the shared trees that are not host parameters: CUSTOM_DATA (saved with presets
// and the host state), OPTIONS and RECEIVE_DATA (run-time only). All of it runs on the thread
// that constructs the processor, before anything listens to the trees.

// Sets the property to `text` when its current value reads as empty text (a missing property
// reads so); otherwise leaves it alone. No undo manager.
void setPropertyIfEmpty (juce::ValueTree& tree, const juce::Identifier& property, const juce::String& text);

// The same test; sets an int value.
void setIntPropertyIfEmpty (juce::ValueTree& tree, const juce::Identifier& property, int number);

// Fills the processor's trees with their defaults:
// - customData: made a new CUSTOM_DATA tree when it has none; every property given its default
//   when empty (existing values stay), WAVE_REFRESH set to 100 whatever it held. The sample
//   paths default to the two factory sample files, absolute and relative to dataFolder;
//   LAST_USED_PATH1/2 to documentsFolder.
// - options: always replaced by a fresh OPTIONS tree (PRESETS_PATH and THEMES_PATH from the
//   two folders) with its two stacking trees STACK_TREE1 and STACK_TREE2.
// - slices1, idxSlices1, slices2, idxSlices2: handles on the SLICES1, IDX_SLICES1, SLICES2 and
//   IDX_SLICES2 children of customData, each added first when missing.
void createDefaultCustomData (juce::ValueTree& customData,
                              juce::ValueTree& options,
                              juce::ValueTree& slices1,
                              juce::ValueTree& idxSlices1,
                              juce::ValueTree& slices2,
                              juce::ValueTree& idxSlices2,
                              const juce::File& dataFolder,
                              const juce::File& presetsFolder,
                              const juce::File& themesFolder,
                              const juce::File& defaultSampleFile1,
                              const juce::File& defaultSampleFile2,
                              const juce::String& documentsFolder);

// A new RECEIVE_DATA request tree with its initial properties, in their order.
juce::ValueTree createReceiveData();
