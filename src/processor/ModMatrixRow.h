#pragma once

#include <JuceHeader.h>
#include <array>

// One source row of the modulation matrix table: 72 destinations. The parameter layout fills
// the cells; GlobalVoice keeps a copy of the whole table and holds the amounts in `values`.
struct ModMatrixCell
{
    juce::String id; // "MATRIX_<source>_<destination>"
    int source = 0;
    int destination = 0;
};

struct ModMatrixRow
{
    static constexpr int numDestinations = 72;

    std::array<double, numDestinations> values {}; // the amounts
    std::array<double, numDestinations> secondValues {};
    std::array<ModMatrixCell, numDestinations> cells;
    std::array<bool, numDestinations> flags {};
};

constexpr int numModSources = 28;
constexpr int numModDestinations = ModMatrixRow::numDestinations;
