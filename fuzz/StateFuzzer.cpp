// The plug-in state a host hands back (setStateInformation): the framework's binary block
// around the state document, with its CUSTOM_DATA tree, parameters, slice lists and embedded
// audio. Restored into the running processor, played, then saved again.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    fuzzsupport::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    p.setStateInformation (data, (int) size);
    fuzzsupport::renderNotes (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    fuzzsupport::pumpMessages();
    return 0;
}
