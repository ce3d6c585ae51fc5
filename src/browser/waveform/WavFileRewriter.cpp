#include "browser/waveform/WavFileRewriter.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/Identifiers.h"
#include "processor/InterruptedSaves.h"
#include "processor/SafeFileWriter.h"
#include "wrappers/HiddenTemporaryFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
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

// The chunks of a plain RIFF WAVE stream, in order. False, with a reason, for anything else and
// for a chunk list that does not fill the stream exactly (a chunk past the end, stray bytes).
bool readChunks (juce::InputStream& in, std::vector<Chunk>& chunks, juce::String& reason)
{
    chunks.clear();
    const auto fileSize = in.getTotalLength();

    if (fileSize < 12 || ! in.setPosition (0) || ! readId (in).is ("RIFF"))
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
        // A missing pad byte after an odd-sized last chunk is tolerated (and kept missing).
        position = std::min (fileSize, chunk.bodyStart + chunk.size + (chunk.size & 1));
    }

    return true;
}

bool readChunks (const juce::File& file, std::vector<Chunk>& chunks, juce::String& reason)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        reason = "cannot be opened";
        return false;
    }

    return readChunks (in, chunks, reason);
}

int countChunks (const std::vector<Chunk>& chunks, const char* id)
{
    return (int) std::count_if (chunks.begin(), chunks.end(), [id] (const Chunk& c)
                                { return c.id.is (id); });
}

int findChunk (const std::vector<Chunk>& chunks, const char* id)
{
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].id.is (id))
            return (int) i;

    return -1;
}

bool readBody (juce::InputStream& in, const Chunk& chunk, juce::MemoryBlock& body)
{
    body.reset();
    return in.setPosition (chunk.bodyStart) && in.readIntoMemoryBlock (body, (ssize_t) chunk.size) == (size_t) chunk.size;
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

// The sampler chunk ("smpl"): a 36-byte header, then 24 bytes per loop, then the sampler's
// own data; every field a little-endian 32-bit number.
namespace smpl
{
constexpr size_t headerSize = 36, loopSize = 24;
constexpr size_t samplePeriod = 8, unityNote = 12, pitchFraction = 16, numLoops = 28;
constexpr size_t loopIdentifier = 0, loopType = 4, loopStart = 8, loopEnd = 12;
} // namespace smpl

juce::uint32 getField (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

void setField (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData()) + offset;

    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (value >> (8 * i));
}

// A metadata text as the sampler chunk stores it (negative numbers wrap, as the framework's
// reader and writer do).
juce::uint32 fieldValue (const juce::StringPairArray& metadata, const juce::String& key, const char* fallback)
{
    return (juce::uint32) metadata.getValue (key, fallback).getLargeIntValue();
}

// What a rewrite changes in the old file: new bodies for some of its chunks (by index) and,
// when it had none, a sampler chunk added at its end. Everything else is copied byte for byte.
struct ChunkChanges
{
    std::map<size_t, juce::MemoryBlock> bodies;
    juce::MemoryBlock addedSampler;
};

// Works out which fields of the sampler chunk (and of an instrument chunk's root note) the
// edit changed and patches only those. Keys the edit may set without a field being written:
// "MetaDataSource" (what the framework's writer needs), and "NumSampleLoops", "SamplerData"
// and "Loop0Identifier", which here describe the chunk as it stays: its other loops, its
// sampler data and its loop identifiers (cue and label chunks refer to a loop by it) are kept.
// A loop is added only to a chunk without one; a sampler chunk only to a file without one.
bool planMetadataChanges (juce::InputStream& in,
                          const std::vector<Chunk>& chunks,
                          const juce::StringPairArray& before,
                          const juce::StringPairArray& after,
                          double sampleRate,
                          ChunkChanges& changes,
                          juce::String& reason)
{
    struct Field
    {
        const juce::String& key;
        size_t offset;
        const char* fallback;
    };

    const Field headerFields[] = { { ids::wavmeta::MidiUnityNote, smpl::unityNote, "60" },
                                   { ids::wavmeta::MidiPitchFraction, smpl::pitchFraction, "0" } };
    const Field loopFields[] = { { ids::wavmeta::Loop0Type, smpl::loopType, "0" },
                                 { ids::wavmeta::Loop0Start, smpl::loopStart, "0" },
                                 { ids::wavmeta::Loop0End, smpl::loopEnd, "0" } };
    const juce::StringArray describingKeys { ids::wavmeta::MetaDataSource, ids::wavmeta::NumSampleLoops, ids::wavmeta::SamplerData, ids::wavmeta::Loop0Identifier };

    // Keys compare without regard to case, as the metadata sets do; a map keeps this linear
    // in the number of keys (a file may hold thousands of cue points).
    const auto byKey = [] (const juce::StringPairArray& metadata)
    {
        std::map<juce::String, juce::String> map;

        for (int i = 0; i < metadata.size(); ++i)
            map[metadata.getAllKeys()[i].toLowerCase()] = metadata.getAllValues()[i];

        return map;
    };

    const auto beforeValues = byKey (before), afterValues = byKey (after);

    for (const auto& entry : beforeValues)
    {
        if (afterValues.count (entry.first) == 0)
        {
            reason = "the edit would remove a value";
            return false;
        }
    }

    const auto changed = [&beforeValues, &afterValues] (const juce::String& key)
    {
        const auto now = afterValues.find (key.toLowerCase());
        const auto was = beforeValues.find (key.toLowerCase());
        return now != afterValues.end() && (was == beforeValues.end() || was->second != now->second);
    };

    bool headerChanged = false, loopChanged = false;

    for (const auto& key : after.getAllKeys())
    {
        if (! changed (key) || describingKeys.contains (key))
            continue;

        const auto isKey = [&key] (const Field& f)
        { return f.key == key; };

        if (std::any_of (std::begin (headerFields), std::end (headerFields), isKey))
            headerChanged = true;
        else if (std::any_of (std::begin (loopFields), std::end (loopFields), isKey))
            loopChanged = true;
        else
        {
            reason = key + " cannot be written";
            return false;
        }
    }

    if (! headerChanged && ! loopChanged)
        return true;

    if (countChunks (chunks, "smpl") > 1)
    {
        reason = "the file has more than one sampler chunk";
        return false;
    }

    const int samplerIndex = findChunk (chunks, "smpl");
    juce::MemoryBlock sampler;

    if (samplerIndex >= 0)
    {
        const auto& chunk = chunks[(size_t) samplerIndex];

        if (chunk.size < (juce::int64) smpl::headerSize || ! readBody (in, chunk, sampler)
            || (juce::int64) smpl::headerSize + (juce::int64) smpl::loopSize * getField (sampler, smpl::numLoops) > chunk.size)
        {
            reason = "the file has a damaged sampler chunk";
            return false;
        }
    }
    else
    {
        sampler.setSize (smpl::headerSize, true);
        setField (sampler, smpl::samplePeriod, sampleRate > 0.0 ? (juce::uint32) std::lround (1.0e9 / sampleRate) : 0u);

        for (const auto& f : headerFields)
            setField (sampler, f.offset, fieldValue (after, f.key, f.fallback));
    }

    for (const auto& f : headerFields)
        if (changed (f.key))
            setField (sampler, f.offset, fieldValue (after, f.key, f.fallback));

    if (loopChanged)
    {
        if (getField (sampler, smpl::numLoops) == 0)
        {
            const char zeros[smpl::loopSize] = {};
            sampler.insert (zeros, smpl::loopSize, smpl::headerSize);
            setField (sampler, smpl::numLoops, 1);
            setField (sampler, smpl::headerSize + smpl::loopIdentifier, fieldValue (after, ids::wavmeta::Loop0Identifier, "0"));

            for (const auto& f : loopFields)
                setField (sampler, smpl::headerSize + f.offset, fieldValue (after, f.key, f.fallback));
        }
        else
        {
            for (const auto& f : loopFields)
                if (changed (f.key))
                    setField (sampler, smpl::headerSize + f.offset, fieldValue (after, f.key, f.fallback));
        }
    }

    if (samplerIndex >= 0)
        changes.bodies[(size_t) samplerIndex] = sampler;
    else
        changes.addedSampler = sampler;

    // The framework's reader also takes the root note from an instrument chunk, so a root note
    // written there too keeps the two in step.
    if (changed (ids::wavmeta::MidiUnityNote))
    {
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            if ((chunks[i].id.is ("inst") || chunks[i].id.is ("INST")) && chunks[i].size >= 1)
            {
                juce::MemoryBlock inst;

                if (! readBody (in, chunks[i], inst))
                {
                    reason = "the file cannot be read";
                    return false;
                }

                inst[0] = (char) (juce::int8) after.getValue (ids::wavmeta::MidiUnityNote, {}).getIntValue();
                changes.bodies[i] = inst;
            }
        }
    }

    return true;
}

// The audio in the sample format the reader reports, as the body of a "data" chunk.
bool encodeAudio (const juce::AudioBuffer<float>& audio, const juce::AudioFormatReader& reader, juce::MemoryBlock& data)
{
    juce::MemoryBlock wavFile;

    {
        juce::WavAudioFormat wav;
        auto out = std::make_unique<juce::MemoryOutputStream> (wavFile, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), reader.sampleRate, juce::AudioChannelSet::canonicalChannelSet (audio.getNumChannels()), (int) reader.bitsPerSample, {}, 0));

        if (writer == nullptr)
            return false;

        out.release(); // now the writer's

        if (! writer->writeFromFloatArrays (audio.getArrayOfReadPointers(), audio.getNumChannels(), audio.getNumSamples()))
            return false;
    }

    juce::MemoryInputStream in (wavFile, false);
    std::vector<Chunk> chunks;
    juce::String reason;

    if (! readChunks (in, chunks, reason) || findChunk (chunks, "data") < 0)
        return false;

    return readBody (in, chunks[(size_t) findChunk (chunks, "data")], data);
}

// Writes the old file with the changes as the new file: every byte outside the changed chunk
// bodies is copied as it is, and the RIFF size grows by what the new file grew.
bool writeChangedCopy (const juce::File& oldFile, const std::vector<Chunk>& chunks, const ChunkChanges& changes, const juce::File& newFile)
{
    juce::FileInputStream in (oldFile);
    std::unique_ptr<juce::FileOutputStream> out (newFile.createOutputStream());

    if (! in.openedOk() || out == nullptr || ! out->openedOk() || ! out->setPosition (0) || out->truncate().failed())
        return false;

    const auto oldSize = in.getTotalLength();
    const auto copy = [&in, &out] (juce::int64 from, juce::int64 count)
    { return count <= 0 || (in.setPosition (from) && out->writeFromInputStream (in, count) == count); };

    if (! copy (0, 12))
        return false;

    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const auto& chunk = chunks[i];
        const auto next = i + 1 < chunks.size() ? chunks[i + 1].bodyStart - 8 : oldSize;
        const auto changed = changes.bodies.find (i);

        if (changed == changes.bodies.end())
        {
            if (! copy (chunk.bodyStart - 8, next - (chunk.bodyStart - 8)))
                return false;

            continue;
        }

        const auto& body = changed->second;

        if (! out->write (chunk.id.bytes.data(), 4) || ! out->writeInt ((int) (juce::uint32) body.getSize())
            || ! out->write (body.getData(), body.getSize()) || ! copy (chunk.bodyStart + chunk.size, next - (chunk.bodyStart + chunk.size)))
            return false;
    }

    if (! changes.addedSampler.isEmpty())
    {
        if ((out->getPosition() & 1) != 0 && ! out->writeByte (0))
            return false;

        if (! out->write ("smpl", 4) || ! out->writeInt ((int) changes.addedSampler.getSize())
            || ! out->write (changes.addedSampler.getData(), changes.addedSampler.getSize()))
            return false;
    }

    in.setPosition (4);
    const auto riffSize = (juce::int64) (juce::uint32) in.readInt() + out->getPosition() - oldSize;

    if (riffSize < 0 || riffSize > (juce::int64) 0xffffffffu)
        return false;

    out->flush();

    if (! out->setPosition (4) || ! out->writeInt ((int) (juce::uint32) riffSize))
        return false;

    out->flush();
    return out->getStatus().wasOk();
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

// Checks the new file against what was meant to be written: the old file's chunks in the old
// order, each byte for byte the same or the changed body, the sampler values read back as set,
// and the same audio format and length (and, for new audio, that audio).
juce::Result verify (const juce::File& oldFile,
                     const std::vector<Chunk>& oldChunks,
                     const juce::AudioFormatReader& oldReader,
                     const juce::File& newFile,
                     const ChunkChanges& changes,
                     const juce::StringPairArray& metadata,
                     const juce::AudioBuffer<float>* audio)
{
    std::vector<Chunk> newChunks;
    juce::String reason;

    if (! readChunks (newFile, newChunks, reason))
        return fail ("the new file " + reason);

    const bool added = ! changes.addedSampler.isEmpty();

    if (newChunks.size() != oldChunks.size() + (added ? 1 : 0))
        return fail ("the new file lost chunks of the old one");

    {
        juce::FileInputStream a (oldFile), b (newFile);

        const auto sameAs = [&b] (const juce::MemoryBlock& body, const Chunk& chunk)
        {
            juce::MemoryInputStream expected (body, false);
            return chunk.size == (juce::int64) body.getSize() && sameBytes (expected, 0, b, chunk.bodyStart, chunk.size);
        };

        for (size_t i = 0; i < oldChunks.size(); ++i)
        {
            const auto& before = oldChunks[i];
            const auto& after = newChunks[i];
            const auto changed = changes.bodies.find (i);

            const bool same = before.id == after.id
                              && (changed != changes.bodies.end() ? sameAs (changed->second, after)
                                                                   : after.size == before.size && sameBytes (a, before.bodyStart, b, after.bodyStart, before.size));

            if (! same)
                return fail ("the new file lost chunks of the old one");
        }

        if (added && ! (newChunks.back().id.is ("smpl") && sameAs (changes.addedSampler, newChunks.back())))
            return fail ("the new file does not hold the new sampler chunk");
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (newFile.createInputStream().release(), true));

    if (reader == nullptr)
        return fail ("the new file cannot be read");

    if (reader->numChannels != oldReader.numChannels || reader->lengthInSamples != oldReader.lengthInSamples
        || reader->sampleRate != oldReader.sampleRate || reader->bitsPerSample != oldReader.bitsPerSample
        || reader->usesFloatingPointData != oldReader.usesFloatingPointData)
        return fail ("the new file has the wrong audio format or length");

    for (const auto& key : WavFileRewriter::checkedKeys())
    {
        if (! metadata.containsKey (key))
            continue;

        const auto& back = reader->metadataValues;

        if (! back.containsKey (key)
            || (juce::uint32) back.getValue (key, {}).getLargeIntValue() != (juce::uint32) metadata.getValue (key, {}).getLargeIntValue())
            return fail ("the new file does not hold the new " + key);
    }

    if (audio != nullptr && ! audioMatches (*reader, *audio))
        return fail ("the new file's audio differs from what was written");

    return juce::Result::ok();
}

// A verified copy of the file at the target path (the file it names, for a link); an earlier
// file there goes to the trash.
bool writeVerifiedCopy (const juce::File& file, const juce::File& target)
{
    const auto resolved = SafeFileWriter::resolveLinks (target);
    const auto copy = resolved == juce::File() || resolved.isDirectory() ? juce::File() : HiddenTemporaryFile::createCopy (file, resolved);

    if (copy == juce::File())
        return false;

    juce::TemporaryFile temp (resolved, copy);

    return SafeFileWriter::moveIntoPlace (copy, resolved, SafeFileWriter::OldVersion::toTrash).wasOk()
           && WavFileRewriter::sameContent (file, resolved);
}

juce::Result rewrite (const juce::File& file,
                      const juce::AudioBuffer<float>* audio,
                      const WavFileRewriter::Check& check,
                      const WavFileRewriter::MetadataEdit& edit,
                      const juce::File& backupFolder)
{
    if (file == juce::File() || ! file.existsAsFile())
        return fail ("no such file");

    // What an earlier rewrite cut short left beside the file.
    InterruptedSaves::clearLeftoversOf (file);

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

    if (audio != nullptr && ! isSupportedFormat (*reader))
        return fail ("unsupported sample format");

    if (check != nullptr && ! check (*reader, reason))
        return fail (reason);

    auto metadata = reader->metadataValues;

    if (edit != nullptr)
        edit (metadata, *reader);

    ChunkChanges changes;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || ! planMetadataChanges (in, chunks, reader->metadataValues, metadata, reader->sampleRate, changes, reason))
            return fail (reason.isEmpty() ? juce::String ("the file cannot be read") : reason);
    }

    if (audio != nullptr)
    {
        const int dataIndex = findChunk (chunks, "data");
        juce::MemoryBlock data;

        if (countChunks (chunks, "data") != 1 || audio->getNumChannels() != (int) reader->numChannels
            || audio->getNumSamples() != reader->lengthInSamples || ! encodeAudio (*audio, *reader, data)
            || (juce::int64) data.getSize() != chunks[(size_t) dataIndex].size)
            return fail ("the audio does not fit the file's format");

        changes.bodies[(size_t) dataIndex] = data;
    }
    else if (changes.bodies.empty() && changes.addedSampler.isEmpty())
    {
        return juce::Result::ok(); // the file already holds these values
    }

    // Written beside the file a link names, which is the file replaced.
    const auto target = SafeFileWriter::resolveLinks (file);
    const auto aside = target == juce::File() ? juce::File() : SafeFileWriter::createTemporaryFileFor (target);

    if (aside == juce::File())
        return fail ("no new file can be written beside it");

    juce::TemporaryFile temp (target, aside);

    if (! writeChangedCopy (file, chunks, changes, temp.getFile()))
        return fail ("the new file could not be written");

    const auto verified = verify (file, chunks, *reader, temp.getFile(), changes, metadata, audio);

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
    static const juce::StringArray keys { ids::wavmeta::MidiUnityNote, ids::wavmeta::MidiPitchFraction, ids::wavmeta::Loop0Start, ids::wavmeta::Loop0End, ids::wavmeta::Loop0Type };
    return keys;
}

bool WavFileRewriter::sameContent (const juce::File& a, const juce::File& b)
{
    if (! a.existsAsFile() || ! b.existsAsFile() || a.getSize() != b.getSize())
        return false;

    juce::FileInputStream inA (a), inB (b);
    return inA.openedOk() && inB.openedOk() && sameBytes (inA, 0, inB, 0, a.getSize());
}

juce::Result WavFileRewriter::rewriteMetadata (const juce::File& file, const MetadataEdit& edit, const Check& check)
{
    return rewrite (file, nullptr, check, edit, {});
}

juce::Result WavFileRewriter::rewriteAudio (const juce::File& file,
                                            const juce::AudioBuffer<float>& audio,
                                            const Check& check,
                                            const MetadataEdit& edit,
                                            const juce::File& backupFolder)
{
    if (audio.getNumChannels() < 1 || audio.getNumSamples() < 1)
        return fail ("there is no audio to write");

    return rewrite (file, &audio, check, edit, backupFolder);
}
