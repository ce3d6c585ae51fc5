// The slice companion file (".ot") beside a WAV file: read on its own, then loaded with its
// WAV file into WAVE A (which turns the slices into the slice list and the CHAIN MAP mode) and
// played across the keyboard.

#include "FuzzSupport.h"

#include "engine/oscillators/sample/SliceFileRecord.h"

namespace
{
// A short mono WAV file (16-bit, 48 kHz) of a ramp, written once.
void writeCompanionWav (const juce::File& file, int frames)
{
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> audio (1, frames);

    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float) (i % 400) / 400.0f - 0.25f);

    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

constexpr int wavFrames = 5000;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    fuzzsupport::processor();
    writeCompanionWav (fuzzsupport::scratchFolder().getChildFile ("loop.wav"), wavFrames);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    const auto folder = fuzzsupport::scratchFolder();
    const auto companion = fuzzsupport::writeFile (folder.getChildFile ("loop.ot"), data, size);

    SliceFileRecord record;
    readOtFile (companion, record);

    const int count = record.getSliceCount();

    if (count < 0 || count > SliceFileRecord::maxSlices)
        __builtin_trap();

    for (int i = -1; i <= SliceFileRecord::maxSlices; ++i)
        (void) record.getSliceStart (i);

    // Chosen by its companion's name, as the browser or a drop would hand it over.
    auto oscillator = p.getOscillator (0);
    oscillator->loadSample (companion, true);
    fuzzsupport::renderNotes (p);
    fuzzsupport::pumpMessages();
    return 0;
}
