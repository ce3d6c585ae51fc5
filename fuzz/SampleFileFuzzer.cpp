// Sample files: WAV and AIFF audio with their root-note, loop and cue metadata, loaded into
// WAVE A as the program loads a chosen or dropped file, then played across the keyboard.
// An input that starts with "FORM" is an AIFF file, one that starts with "fLaC" or "OggS" a
// FLAC or Ogg Vorbis file (as a preset or a host's state may name one), any other a WAV file.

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

    const auto startsWith = [&] (const char* magic) { return size >= 4 && std::memcmp (data, magic, 4) == 0; };
    const auto name = startsWith ("FORM") ? "sample.aif" : startsWith ("fLaC") ? "sample.flac" : startsWith ("OggS") ? "sample.ogg" : "sample.wav";

    for (const auto* other : { "sample.aif", "sample.flac", "sample.ogg", "sample.wav" })
        folder.getChildFile (other).deleteFile();

    const auto file = folder.getChildFile (name);
    fuzzsupport::writeFile (file, data, size);

    // The load ends by rebuilding the play buffer from the new audio and its metadata.
    p.getOscillator (0)->loadSample (file, true);

    fuzzsupport::renderNotes (p);
    fuzzsupport::pumpMessages();
    return 0;
}
