/*
 * Fills the source and destination name arrays once, at construction, and serves them by index.
 * Any index outside 0 to 27 for sources or 0 to 71 for destinations returns the empty member none.
 */
#include "editor/ModMatrixNames.h"

ModMatrixNames::ModMatrixNames()
{
    const char* sourceNames[] = { "VELOCITY", "KEY", "MOD WHEEL", "PITCH BEND", "AFTERTOUCH", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "FILTER ENV", "ENVELOPE 3", "ENVELOPE 4", "NOISE", "CONSTANT" };

    const char* destinationNames[] = { "CUT 1", "CUT 2", "RESO 1", "RESO 2", "VOL", "OSC MIX", "FIL MIX", "NOISE 1", "SAT", "BIT RED", "PITCH 1", "PITCH 2", "START 1", "START 2", "INDEX 1", "INDEX 2", "DETUNE1", "DETUNE2", "PW 1", "PW 2", "FMIX 1", "FMIX 2", "FREQ L3", "FREQ L4", "FREQ L1", "TIME E1", "TIME E2", "TIME EF", "TIME E3", "TIME E4", "LEVEL L1", "LEVEL L3", "LEVEL L4", "DECI AMT", "DECI FREQ", "", "TRI 1", "SAW 1", "SQU 1", "SUB 1", "TRI 2", "SAW 2", "SQU 2", "SUB 2", "FM LEV1", "FM LEV2", "FM FREQ1", "FM FREQ2" };

    // Only 14 sources and 48 destinations have names. These loops pad the rest with empty strings
    // so both arrays always hold numSources and numDestinations entries. For example, source 20
    // and destination 60 come back empty, and so does destination 35.
    for (int i = 0; i < numSources; ++i)
        sources.add (i < (int) std::size (sourceNames) ? sourceNames[i] : "");

    for (int j = 0; j < numDestinations; ++j)
        destinations.add (j < (int) std::size (destinationNames) ? destinationNames[j] : "");
}

const juce::String& ModMatrixNames::getSource (int index) const
{
    return juce::isPositiveAndBelow (index, numSources) ? sources.getReference (index) : none;
}

const juce::String& ModMatrixNames::getDestination (int index) const
{
    return juce::isPositiveAndBelow (index, numDestinations) ? destinations.getReference (index) : none;
}
