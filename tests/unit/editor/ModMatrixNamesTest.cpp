/*
 * Checks the names ModMatrixNames gives to modulation sources and destinations by index. It pins
 * sample spellings, the empty names inside the tables, and the empty result for indices outside
 * them. It then counts how many entries across each full table carry a name.
 */
#include "editor/ModMatrixNames.h"

#include <gtest/gtest.h>

TEST (ModMatrixNames, SourcesAndDestinationsAreNamedAsShown)
{
    const ModMatrixNames names;
    const std::pair<int, const char*> sources[] = { { 0, "VELOCITY" }, { 3, "PITCH BEND" }, { 5, "LFO 1" }, { 9, "FILTER ENV" }, { 13, "CONSTANT" }, { 14, "" }, { 27, "" }, { 28, "" }, { -1, "" } };
    for (const auto& [index, name] : sources)
        EXPECT_EQ (names.getSource (index), juce::String (name)) << index;

    // Index 35 sits empty between named neighbours, and the spacing inside names such as "DETUNE1"
    // and "DECI FREQ" must match exactly.
    const std::pair<int, const char*> destinations[] = { { 0, "CUT 1" }, { 10, "PITCH 1" }, { 16, "DETUNE1" }, { 17, "DETUNE2" }, { 18, "PW 1" }, { 22, "FREQ L3" }, { 24, "FREQ L1" }, { 30, "LEVEL L1" }, { 34, "DECI FREQ" }, { 35, "" }, { 36, "TRI 1" }, { 44, "FM LEV1" }, { 47, "FM FREQ2" }, { 48, "" }, { 71, "" }, { 72, "" } };
    for (const auto& [index, name] : destinations)
        EXPECT_EQ (names.getDestination (index), juce::String (name)) << index;

    int namedSources = 0, namedDestinations = 0;
    for (int i = 0; i < ModMatrixNames::numSources; ++i)
        namedSources += names.getSource (i).isNotEmpty() ? 1 : 0;
    for (int j = 0; j < ModMatrixNames::numDestinations; ++j)
        namedDestinations += names.getDestination (j).isNotEmpty() ? 1 : 0;
    EXPECT_EQ (namedSources, 14);
    EXPECT_EQ (namedDestinations, 47);
}
