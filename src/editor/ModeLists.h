#pragma once

#include <JuceHeader.h>

#include <utility>
#include <vector>

// The item lists of the mode combos. Each entry is (text, id); id -2 is a section heading
// (skipped when its text is empty), id -1 a separator, any other id a selectable item whose id
// is the value stored in the combo's CUSTOM_DATA property.
struct ModeLists
{
    using Item = std::pair<juce::String, int>;
    using List = std::vector<Item>;

    static constexpr int heading = -2;
    static constexpr int separator = -1;

    ModeLists();

    List waveMode, fadeMode, filterType, filterRouting, voiceFxOrder, interpolation, fxOrder, unisonMode, lfoShape, modulatorType, oscModuleMode, oscModuleModulation, polyphony;
};
