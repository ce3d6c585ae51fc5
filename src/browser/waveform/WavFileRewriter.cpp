#include "browser/waveform/WavFileRewriter.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/Identifiers.h"
#include "processor/SafeFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// A four-byte chunk or form name, kept as the raw bytes it is in the file.
struct FourCC
{
    std::array<char, 4> bytes {};

    bool is (const char* name) const noexcept { return std::memcmp (bytes.data(), name, 4) == 0; }
    bool operator== (const FourCC& other) const noexcept { return bytes == other.bytes; }
};

struct Chunk
{
    FourCC id;
    FourCC listType; // the first four body bytes of a "LIST" chunk
    juce::int64 bodyStart = 0;
    juce::int64 size = 0;
};

FourCC readId (juce::InputStream& in)
{
    FourCC id;

    if (in.read (id.bytes.data(), 4) != 4)
        id.bytes.fill (0);

    return id;
}

// The chunks of a plain RIFF WAVE file, in file order. False, with a reason, for anything else
// and for a chunk list that does not fill the file exactly (a chunk past the end, stray bytes).
bool readChunks (const juce::File& file, std::vector<Chunk>& chunks, juce::String& reason)
{
    chunks.clear();
    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        reason = "cannot be opened";
        return false;
    }

    const auto fileSize = in.getTotalLength();

    if (fileSize < 12 || ! readId (in).is ("RIFF"))
    {
        reason = "is no plain WAV file";
        return false;
    }

    in.readInt();

    if (! readId (in).is ("WAVE"))
    {
        reason = "is no plain WAV file";
        return false;
    }

    juce::int64 position = 12;

    while (position < fileSize)
    {
        if (fileSize - position < 8)
        {
            reason = "has stray bytes at its end";
            return false;
        }

        in.setPosition (position);
        Chunk chunk;
        chunk.id = readId (in);
        chunk.size = (juce::int64) (juce::uint32) in.readInt();
        chunk.bodyStart = position + 8;

        if (chunk.bodyStart + chunk.size > fileSize)
        {
            reason = "is damaged (a chunk runs past its end)";
            return false;
        }

        if (chunk.id.is ("LIST") && chunk.size >= 4)
            chunk.listType = readId (in);

        chunks.push_back (chunk);
        // A missing pad byte after an odd-sized last chunk is tolerated.
        position = std::min (fileSize, chunk.bodyStart + chunk.size + (chunk.size & 1));
    }

    return true;
}

// Chunks the framework's writer makes again from the metadata (or that only describe the
// layout it writes itself). Every other chunk is copied over as it is.
bool isWrittenByFramework (const Chunk& chunk)
{
    static const char* const regenerated[] = { "fmt ", "data", "fact", "JUNK", "junk", "PAD ", "pad ", "ds64", "bext", "iXML", "axml", "smpl", "inst", "INST", "cue ", "acid", "Trkn" };

    if (chunk.id.is ("LIST"))
        return chunk.listType.is ("INFO") || chunk.listType.is ("info") || chunk.listType.is ("adtl");

    return std::any_of (std::begin (regenerated), std::end (regenerated), [&chunk] (const char* name)
                        { return chunk.id.is (name); });
}

const Chunk* findChunk (const std::vector<Chunk>& chunks, const char* id)
{
    for (const auto& c : chunks)
        if (c.id.is (id))
            return &c;

    return nullptr;
}

bool sameBytes (juce::InputStream& a, juce::int64 aStart, juce::InputStream& b, juce::int64 bStart, juce::int64 count)
{
    if (! a.setPosition (aStart) || ! b.setPosition (bStart))
        return false;

    constexpr int blockSize = 65536;
    juce::HeapBlock<char> blockA (blockSize), blockB (blockSize);

    while (count > 0)
    {
        const int n = (int) std::min<juce::int64> (count, blockSize);

        if (a.read (blockA.get(), n) != n || b.read (blockB.get(), n) != n || std::memcmp (blockA.get(), blockB.get(), (size_t) n) != 0)
            return false;

        count -= n;
    }

    return true;
}

// The sample formats the framework's WAV writer writes back exactly as they were read.
bool isSupportedFormat (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;

    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24;
}

// Copies the old file's chunks that the framework does not write onto the end of the new file
// and corrects the RIFF size.
bool appendForeignChunks (const juce::File& oldFile, const std::vector<Chunk>& oldChunks, const juce::File& newFile)
{
    juce::FileInputStream in (oldFile);
    juce::FileOutputStream out (newFile); // appends

    if (! in.openedOk() || ! out.openedOk())
        return false;

    if ((out.getPosition() & 1) != 0)
        out.writeByte (0);

    for (const auto& chunk : oldChunks)
    {
        if (isWrittenByFramework (chunk))
            continue;

        in.setPosition (chunk.bodyStart);
        out.write (chunk.id.bytes.data(), 4);
        out.writeInt ((int) (juce::uint32) chunk.size);

        if (out.writeFromInputStream (in, chunk.size) != chunk.size)
            return false;

        if ((chunk.size & 1) != 0)
            out.writeByte (0);
    }

    const auto total = out.getPosition();

    if (total - 8 > (juce::int64) 0xffffffffu)
        return false;

    out.flush();

    if (! out.setPosition (4))
        return false;

    out.writeInt ((int) (juce::uint32) (total - 8));
    out.flush();
    return out.getStatus().wasOk();
}

bool foreignChunksKept (const juce::File& oldFile, const std::vector<Chunk>& oldChunks, const juce::File& newFile, const std::vector<Chunk>& newChunks)
{
    juce::FileInputStream a (oldFile), b (newFile);
    size_t next = 0;

    for (const auto& chunk : oldChunks)
    {
        if (isWrittenByFramework (chunk))
            continue;

        bool found = false;

        for (; next < newChunks.size() && ! found; ++next)
            found = newChunks[next].id == chunk.id && newChunks[next].size == chunk.size
                    && sameBytes (a, chunk.bodyStart, b, newChunks[next].bodyStart, chunk.size);

        if (! found)
            return false;
    }

    return true;
}

bool audioMatches (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& audio)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    const float tolerance = reader.usesFloatingPointData ? 0.0f : 1.01f / (float) (1 << (reader.bitsPerSample - 1));

    juce::AudioBuffer<float> block (channels, 8192);

    for (int start = 0; start < length; start += block.getNumSamples())
    {
        const int n = std::min (block.getNumSamples(), length - start);

        if (! reader.read (&block, 0, n, start, true, true))
            return false;

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                // The writer clips to the sample format's range.
                const float expected = juce::jlimit (-1.0f, 1.0f, audio.getSample (ch, start + i));

                if (! (std::abs (block.getSample (ch, i) - expected) <= tolerance))
                    return false;
            }
    }

    return true;
}

juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// Checks the new file against what was meant to be written.
juce::Result verify (const juce::File& oldFile,
                     const std::vector<Chunk>& oldChunks,
                     const juce::AudioFormatReader& oldReader,
                     const juce::File& newFile,
                     const juce::StringPairArray& metadata,
                     const juce::AudioBuffer<float>* audio)
{
    std::vector<Chunk> newChunks;
    juce::String reason;

    if (! readChunks (newFile, newChunks, reason))
        return fail ("the new file " + reason);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (newFile.createInputStream().release(), true));

    if (reader == nullptr)
        return fail ("the new file cannot be read");

    const auto expectedLength = audio != nullptr ? (juce::int64) audio->getNumSamples() : oldReader.lengthInSamples;
    const auto expectedChannels = audio != nullptr ? (unsigned int) audio->getNumChannels() : oldReader.numChannels;

    if (reader->numChannels != expectedChannels || reader->lengthInSamples != expectedLength
        || reader->sampleRate != oldReader.sampleRate || reader->bitsPerSample != oldReader.bitsPerSample
        || reader->usesFloatingPointData != oldReader.usesFloatingPointData)
        return fail ("the new file has the wrong audio format or length");

    for (const auto& key : WavFileRewriter::checkedKeys())
    {
        if (! metadata.containsKey (key))
            continue;

        const auto& back = reader->metadataValues;

        if (! back.containsKey (key)
            || (juce::uint32) back.getValue (key, {}).getLargeIntValue() != (juce::uint32) metadata.getValue (key, {}).getIntValue())
            return fail ("the new file does not hold the new " + key);
    }

    if (! foreignChunksKept (oldFile, oldChunks, newFile, newChunks))
        return fail ("the new file lost chunks of the old one");

    if (audio != nullptr)
    {
        if (! audioMatches (*reader, *audio))
            return fail ("the new file's audio differs from what was written");
    }
    else
    {
        const auto* oldData = findChunk (oldChunks, "data");
        const auto* newData = findChunk (newChunks, "data");
        juce::FileInputStream a (oldFile), b (newFile);

        if (oldData == nullptr || newData == nullptr || oldData->size != newData->size
            || ! sameBytes (a, oldData->bodyStart, b, newData->bodyStart, oldData->size))
            return fail ("the new file's audio differs from the old one's");
    }

    return juce::Result::ok();
}

// A verified copy of the file at the target path; an earlier file there goes to the trash.
bool writeVerifiedCopy (const juce::File& file, const juce::File& target)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    return file.copyFileTo (temp.getFile()) && WavFileRewriter::sameContent (file, temp.getFile())
           && SafeFileWriter::moveIntoPlace (temp.getFile(), target, SafeFileWriter::OldVersion::toTrash).wasOk()
           && WavFileRewriter::sameContent (file, target);
}

juce::Result rewrite (const juce::File& file,
                      const juce::AudioBuffer<float>* audio,
                      const WavFileRewriter::AudioCheck& check,
                      const WavFileRewriter::MetadataEdit& edit,
                      const juce::File& backupFolder)
{
    if (file == juce::File() || ! file.existsAsFile())
        return fail ("no such file");

    if (! SampleOscillatorHelpers::metadataChunksFitFile (file))
        return fail ("the file is damaged");

    std::vector<Chunk> chunks;
    juce::String reason;

    if (! readChunks (file, chunks, reason))
        return fail ("the file " + reason);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return fail ("the file cannot be read as WAV");

    if (! isSupportedFormat (*reader))
        return fail ("unsupported sample format");

    if (audio != nullptr && check != nullptr && ! check (*reader, reason))
        return fail (reason);

    auto metadata = reader->metadataValues;

    if (edit != nullptr)
        edit (metadata, *reader);

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        std::unique_ptr<juce::FileOutputStream> out (temp.getFile().createOutputStream());

        if (out == nullptr || ! out->openedOk())
            return fail ("no new file can be written beside it");

        const auto layout = audio != nullptr ? juce::AudioChannelSet::canonicalChannelSet (audio->getNumChannels())
                                             : reader->getChannelLayout();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), reader->sampleRate, layout, (int) reader->bitsPerSample, metadata, 0));

        if (writer == nullptr)
            return fail ("the WAV writer refuses this format");

        auto* stream = out.release(); // now the writer's
        bool ok = audio != nullptr ? writer->writeFromFloatArrays (audio->getArrayOfReadPointers(), audio->getNumChannels(), audio->getNumSamples())
                                   : writer->writeFromAudioReader (*reader, 0, -1);
        ok = ok && writer->flush() && stream->getStatus().wasOk();
        writer.reset();

        if (! ok)
            return fail ("the new file could not be written");
    }

    if (! appendForeignChunks (file, chunks, temp.getFile()))
        return fail ("the file's other chunks could not be copied");

    const auto verified = verify (file, chunks, *reader, temp.getFile(), metadata, audio);

    if (verified.failed())
        return verified;

    reader.reset();

    if (audio != nullptr)
    {
        if (! backupFolder.createDirectory() || ! writeVerifiedCopy (file, backupFolder.getChildFile (file.getFileName())))
            return fail ("the backup copy could not be written");
    }

    return SafeFileWriter::moveIntoPlace (temp.getFile(), file, SafeFileWriter::OldVersion::toTrash);
}
} // namespace

const juce::StringArray& WavFileRewriter::checkedKeys()
{
    static const juce::StringArray keys { ids::wavmeta::MidiUnityNote, ids::wavmeta::MidiPitchFraction, ids::wavmeta::NumSampleLoops, ids::wavmeta::Loop0Start, ids::wavmeta::Loop0End, ids::wavmeta::Loop0Type };
    return keys;
}

bool WavFileRewriter::sameContent (const juce::File& a, const juce::File& b)
{
    if (! a.existsAsFile() || ! b.existsAsFile() || a.getSize() != b.getSize())
        return false;

    juce::FileInputStream inA (a), inB (b);
    return inA.openedOk() && inB.openedOk() && sameBytes (inA, 0, inB, 0, a.getSize());
}

juce::Result WavFileRewriter::rewriteMetadata (const juce::File& file, const MetadataEdit& edit)
{
    return rewrite (file, nullptr, nullptr, edit, {});
}

juce::Result WavFileRewriter::rewriteAudio (const juce::File& file,
                                            const juce::AudioBuffer<float>& audio,
                                            const AudioCheck& check,
                                            const MetadataEdit& edit,
                                            const juce::File& backupFolder)
{
    if (audio.getNumChannels() < 1 || audio.getNumSamples() < 1)
        return fail ("there is no audio to write");

    return rewrite (file, &audio, check, edit, backupFolder);
}
