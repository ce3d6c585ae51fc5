#pragma once

// WAV files made by the tests: through the framework's writer (any format it writes, with
// metadata such as a bext chunk), with extra chunks spliced in, or with a "fmt " chunk of our own
// for formats the framework does not write.

#include <JuceHeader.h>

#include <algorithm>
#include <vector>

namespace wavfixture
{
struct Spec
{
    int channels = 1;
    int frames = 1000;
    int bits = 16;
    double rate = 44100.0;
    juce::StringPairArray metadata;
};

// A short ramp per channel, different per channel, peak 0.5.
inline juce::AudioBuffer<float> testAudio (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, 0.5f * (float) ((i * (ch + 3)) % 200 - 100) / 100.0f);

    return audio;
}

inline void write (const juce::File& file, const Spec& spec)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), spec.rate, (unsigned int) spec.channels, spec.bits, spec.metadata, 0));
    jassert (writer != nullptr);
    const auto audio = testAudio (spec.channels, spec.frames);
    writer->writeFromAudioSampleBuffer (audio, 0, spec.frames);
}

// Appends a chunk to a RIFF file and corrects its size.
inline void appendChunk (const juce::File& file, const char* id, const juce::MemoryBlock& body)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::MemoryOutputStream out (bytes, true);
    out.write (id, 4);
    out.writeInt ((int) body.getSize());
    out.write (body.getData(), body.getSize());
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
    out.flush();
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    const auto riffSize = (juce::uint32) (bytes.getSize() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (juce::uint8) (riffSize >> (8 * i));
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

// A PCM file with the given bits per sample and format tag, written without the framework.
inline void writeRaw (const juce::File& file, int formatTag, int bits, int frames)
{
    const int bytesPerSample = bits / 8;
    juce::MemoryOutputStream fmt;
    fmt.writeShort ((short) formatTag);
    fmt.writeShort (1);
    fmt.writeInt (44100);
    fmt.writeInt (44100 * bytesPerSample);
    fmt.writeShort ((short) bytesPerSample);
    fmt.writeShort ((short) bits);

    juce::MemoryBlock data ((size_t) (frames * bytesPerSample), true);
    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 7);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 8 + fmt.getDataSize() + 8 + data.getSize()));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt ((int) fmt.getDataSize());
    out << fmt.getMemoryBlock();
    out.write ("data", 4);
    out.writeInt ((int) data.getSize());
    out << data;
    file.replaceWithData (out.getData(), out.getDataSize());
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

inline juce::StringPairArray metadataOf (const juce::File& file)
{
    auto reader = open (file);
    return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
}

// The files in a folder, hidden ones included.
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
inline bool contains (const juce::MemoryBlock& haystack, const juce::MemoryBlock& needle)
{
    const auto* h = static_cast<const char*> (haystack.getData());
    const auto* n = static_cast<const char*> (needle.getData());
    return std::search (h, h + haystack.getSize(), n, n + needle.getSize()) != h + haystack.getSize();
}
} // namespace wavfixture
