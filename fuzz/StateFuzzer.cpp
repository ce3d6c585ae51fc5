// The plug-in state a host hands back (setStateInformation): the framework's binary block
// around the state document, with its CUSTOM_DATA tree, parameters, slice lists and embedded
// audio. Restored into the running processor, played, then saved again.

#include "FuzzSupport.h"

#include <utility>

namespace
{
// Hears whether an input replaced the running state. One that did not (not a state document)
// leaves the processor as the last restored input left it, already played and saved, so only
// the restore's own work is done for it.
struct StateReplacements final : juce::ValueTree::Listener
{
    void valueTreeRedirected (juce::ValueTree&) override { replaced = true; }

    bool replaced = false;
};

StateReplacements& stateReplacements()
{
    static StateReplacements listener;
    return listener;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    fuzzsupport::processor().getParameters()->state.addListener (&stateReplacements());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    p.setStateInformation (data, (int) size);

    if (std::exchange (stateReplacements().replaced, false))
    {
        fuzzsupport::renderNotes (p);

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
    }

    fuzzsupport::pumpMessages();
    return 0;
}
