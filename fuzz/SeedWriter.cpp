// Writes the fuzz targets' seed corpora: small files of every kind Quarnel reads, made with
// the framework's own writers (so they carry the metadata chunks it reads back) or byte by
// byte. Usage: fuzz_seed_writer <folder>; each target's seeds go into <folder>/<target>.

#include <JuceHeader.h>

#include <iostream>

namespace
{
juce::AudioBuffer<float> ramp (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, 0.8f * (float) ((i * (ch + 1)) % 97) / 97.0f - 0.4f);

    return audio;
}

void writeAudio (juce::AudioFormat& format, const juce::File& file, int channels, int frames, double rate, int bits, const juce::StringPairArray& metadata)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, metadata, 0));

    if (writer == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return;
    }

    const auto audio = ramp (channels, frames);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, const char*>> list)
{
    juce::StringPairArray result;

    for (auto& [key, value] : list)
        result.set (key, value);

    return result;
}

void writeSampleSeeds (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    writeAudio (wav, folder.getChildFile ("plain16.wav"), 1, 300, 44100.0, 16, {});
    writeAudio (wav, folder.getChildFile ("stereo8.wav"), 2, 200, 22050.0, 8, {});
    writeAudio (wav, folder.getChildFile ("float32.wav"), 1, 150, 48000.0, 32, {});
    writeAudio (wav, folder.getChildFile ("loop24.wav"), 2, 3000, 48000.0, 24,
                pairs ({ { "MidiUnityNote", "48" }, { "MidiPitchFraction", "1073741824" }, { "NumSampleLoops", "1" },
                         { "Loop0Type", "0" }, { "Loop0Start", "500" }, { "Loop0End", "2500" }, { "Loop0Identifier", "0" } }));
    writeAudio (wav, folder.getChildFile ("cues.wav"), 1, 2400, 44100.0, 16,
                pairs ({ { "NumCuePoints", "4" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "600" },
                         { "Cue2Identifier", "3" }, { "Cue2Offset", "1200" }, { "Cue3Identifier", "4" }, { "Cue3Offset", "1800" } }));
    writeAudio (aiff, folder.getChildFile ("plain.aif"), 2, 300, 44100.0, 16, {});
    writeAudio (aiff, folder.getChildFile ("loop.aif"), 1, 2500, 44100.0, 16,
                pairs ({ { "MidiUnityNote", "62" }, { "NumCuePoints", "2" }, { "CueLabel0Text", "a" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "100" },
                         { "Cue1Identifier", "2" }, { "Cue1Offset", "2000" }, { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" },
                         { "NumSampleLoops", "1" } }));
}

// An 832-byte slice record: count and starts big-endian at their offsets.
void writeSliceRecord (const juce::File& file, juce::uint32 count, const std::vector<juce::uint32>& starts)
{
    juce::MemoryBlock block (832, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    auto put = [b] (int offset, juce::uint32 v)
    {
        b[offset] = (juce::uint8) (v >> 24);
        b[offset + 1] = (juce::uint8) (v >> 16);
        b[offset + 2] = (juce::uint8) (v >> 8);
        b[offset + 3] = (juce::uint8) v;
    };

    for (size_t i = 0; i < starts.size() && i < 64; ++i)
        put (58 + 12 * (int) i, starts[i]);

    put (826, count);
    file.replaceWithData (block.getData(), block.getSize());
}

void writeSliceSeeds (const juce::File& folder)
{
    writeSliceRecord (folder.getChildFile ("none.ot"), 0, {});
    writeSliceRecord (folder.getChildFile ("three.ot"), 3, { 0, 1000, 2500 });

    std::vector<juce::uint32> many;
    for (juce::uint32 i = 0; i < 64; ++i)
        many.push_back (i * 78);
    writeSliceRecord (folder.getChildFile ("sixtyfour.ot"), 64, many);
    writeSliceRecord (folder.getChildFile ("outside.ot"), 5, { 4000, 6000, 0x7fffffff, 0x80000000u, 12 });
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seed_writer <folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI init;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    auto folderFor = [&root] (const char* target)
    {
        auto f = root.getChildFile (target);
        f.createDirectory();
        return f;
    };

    writeSampleSeeds (folderFor ("fuzz_sample_file"));
    writeSliceSeeds (folderFor ("fuzz_slice_file"));
    return 0;
}
