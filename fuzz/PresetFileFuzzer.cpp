// Preset files (".quarnel"): the state document as XML text, loaded as the browser or the
// default-preset request loads one, then played. A file that does not load leaves the last
// loaded preset in place, already played, so it is not played again.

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
    const auto file = fuzzsupport::writeFile (fuzzsupport::scratchFolder().getChildFile ("fuzz.quarnel"), data, size);

    if (p.loadPresetFile (file))
        fuzzsupport::renderNotes (p);

    fuzzsupport::pumpMessages();
    return 0;
}
