// Sample files: WAV and AIFF audio with their root-note, loop and cue metadata, loaded into
// WAVE A as the program loads a chosen or dropped file, then played across the keyboard.
// An input that starts with "FORM" is an AIFF file, any other a WAV file.

#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    fuzzsupport::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    const auto folder = fuzzsupport::scratchFolder();

    const bool aiff = size >= 4 && std::memcmp (data, "FORM", 4) == 0;
    const auto file = folder.getChildFile (aiff ? "sample.aif" : "sample.wav");
    folder.getChildFile (aiff ? "sample.wav" : "sample.aif").deleteFile();
    fuzzsupport::writeFile (file, data, size);

    // The load ends by rebuilding the play buffer from the new audio and its metadata.
    p.getOscillator (0)->loadSample (file, true);

    fuzzsupport::renderNotes (p);
    fuzzsupport::pumpMessages();
    return 0;
}
