// Sample files whose metadata chunks claim more bytes than the file holds, or more records
// than the chunk holds: the framework's readers would allocate the claimed size (up to 4 GB)
// before reading, or read the claimed number of records (up to 65,535) past the file's end, or
// step through an Apple loop's categories past the chunk's end. And files whose frames the
// framework's readers cannot step through: under a byte (a division by zero) or over their read
// buffer (a loop that never ends).
// Found by fuzzing (fuzz_sample_file); the file is refused like any unreadable one.

#include "unit/support/SampleOscillatorFixture.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"

using namespace oscfixture;

namespace
{
struct Chunk
{
    const char* id;
    juce::uint32 claimed; // the length the header claims
    int bytes; // the bytes actually present
};

void writeLittle (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }
void writeBig (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeIntBigEndian ((int) v); }

// A 16-bit WAV file (mono unless channels says otherwise): fmt, a data chunk of `frames` frames, then the given chunks. The RIFF
// length covers the whole file unless riffLength is given.
juce::MemoryBlock makeWav (const std::vector<Chunk>& chunks, int frames, juce::int64 riffLength = -1, int channels = 1)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    writeLittle (body, 16);
    body.writeShort (1);
    body.writeShort ((short) channels);
    writeLittle (body, 44100);
    writeLittle (body, 88200);
    body.writeShort (2);
    body.writeShort (16);

    juce::MemoryOutputStream data;
    data.write ("data", 4);
    writeLittle (data, (juce::uint32) frames * 2);
    for (int i = 0; i < frames; ++i)
        data.writeShort ((short) (i * 7 % 2000 - 1000));

    juce::MemoryOutputStream tail;
    for (const auto& c : chunks)
    {
        tail.write (c.id, 4);
        writeLittle (tail, c.claimed);
        for (int i = 0; i < c.bytes; ++i)
            tail.writeByte (0);
    }

    // The extra chunks follow the data chunk, so the last may claim past the end of the file.
    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    const auto total = body.getDataSize() + data.getDataSize() + tail.getDataSize();
    writeLittle (file, (juce::uint32) (riffLength >= 0 ? riffLength : (juce::int64) total));
    file << body.getMemoryBlock() << data.getMemoryBlock() << tail.getMemoryBlock();
    return file.getMemoryBlock();
}

// An AIFF file of 100 frames followed by the given chunk, whose body starts with `count`
// (big-endian, as marker and comment chunks give their number of records), or is `chunkBody`.
juce::MemoryBlock makeAiff (const char* id, juce::uint32 claimed, int bytes, juce::uint16 count = 0, const juce::MemoryBlock* chunkBody = nullptr)
{
    juce::MemoryOutputStream body;
    body.write ("AIFF", 4);
    body.write ("COMM", 4);
    writeBig (body, 18);
    body.writeShortBigEndian (1);
    writeBig (body, 100);
    body.writeShortBigEndian (16);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    body.write (rate44100, 10);
    body.write ("SSND", 4);
    writeBig (body, 8 + 200);
    writeBig (body, 0);
    writeBig (body, 0);
    for (int i = 0; i < 100; ++i)
        body.writeShortBigEndian ((short) (i * 50 - 2500));
    body.write (id, 4);
    writeBig (body, claimed);
    if (chunkBody != nullptr)
        body << *chunkBody;
    else
        for (int i = 0; i < bytes; ++i)
            body.writeByte (i == 0 ? (char) (count >> 8) : i == 1 ? (char) count : 0);

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    writeBig (file, (juce::uint32) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

// An AIFF file of `frames` frames of the given size. With the sound chunk first, the frame count
// comes from the common chunk alone: the reader checks it against the sound chunk's length only
// when the common chunk comes first.
juce::MemoryBlock makeAiffFrames (int channels, int bits, int frames, bool soundFirst)
{
    juce::MemoryOutputStream common;
    common.write ("COMM", 4);
    writeBig (common, 18);
    common.writeShortBigEndian ((short) channels);
    writeBig (common, (juce::uint32) frames);
    common.writeShortBigEndian ((short) bits);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    common.write (rate44100, 10);

    const int soundBytes = std::max (frames, frames * channels * bits / 8);
    juce::MemoryOutputStream sound;
    sound.write ("SSND", 4);
    writeBig (sound, (juce::uint32) (8 + soundBytes));
    writeBig (sound, 0);
    writeBig (sound, 0);
    for (int i = 0; i < soundBytes; ++i)
        sound.writeByte ((char) (i * 37));

    juce::MemoryOutputStream body;
    body.write ("AIFF", 4);
    if (soundFirst)
        body << sound.getMemoryBlock() << common.getMemoryBlock();
    else
        body << common.getMemoryBlock() << sound.getMemoryBlock();

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    writeBig (file, (juce::uint32) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

// A sample file the fuzz target found, kept as a regression input.
juce::MemoryBlock fuzzFinding (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_sample_file").getChildFile (name).loadFileAsData (bytes);
    EXPECT_GT (bytes.getSize(), 0u) << name;
    return bytes;
}

// An AIFF file with an Apple loop's categories: four bytes the reader skips, then `size` bytes,
// zero but for the texts at their offsets.
juce::MemoryBlock makeAiffCategories (int size, std::initializer_list<std::pair<int, const char*>> texts)
{
    juce::MemoryBlock chunkBody ((size_t) (4 + size), true);
    for (const auto& [offset, text] : texts)
        chunkBody.copyFrom (text, 4 + offset, std::strlen (text));
    return makeAiff ("cate", (juce::uint32) chunkBody.getSize(), 0, 0, &chunkBody);
}
} // namespace

class SampleFileChunks : public OscillatorTest
{
protected:
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }
};

TEST_F (SampleFileChunks, metadataChunksMustFitTheFile)
{
    using SampleOscillatorHelpers::metadataChunksFitFile;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool fits;
    };

    const Case cases[] = {
        { "plain", makeWav ({}, 100), true },
        { "honest cue", makeWav ({ { "cue ", 4, 4 } }, 100), true },
        { "cue claiming 3.7 GB", makeWav ({ { "cue ", 0xdfcd0064u, 4 } }, 100), false },
        { "smpl claiming 2 GB", makeWav ({ { "smpl", 0x80000000u, 36 } }, 100), false },
        { "bext one byte short", makeWav ({ { "bext", 11, 10 } }, 100), false },
        { "inst", makeWav ({ { "inst", 0xffffffffu, 7 } }, 100), false },
        { "INST", makeWav ({ { "INST", 1000, 7 } }, 100), false },
        { "other chunk may lie", makeWav ({ { "LIST", 0xfffffff0u, 4 } }, 100), true },
        { "beyond the RIFF length", makeWav ({ { "cue ", 0xdfcd0064u, 4 } }, 100, 4 + 24 + 8 + 200), true },
        { "128 channels", makeWav ({}, 100, -1, 128), true },
        { "129 channels", makeWav ({}, 100, -1, 129), false },
        { "65535 channels", makeWav ({}, 100, -1, 65535), false },
        { "AIFF plain", makeAiff ("COMT", 2, 2), true },
        { "AIFF INST claiming 4 GB", makeAiff ("INST", 0xffffffffu, 20), false },
        { "AIFF honest INST", makeAiff ("INST", 20, 20), true },
        { "AIFF honest MARK", makeAiff ("MARK", 18, 18, 2), true },
        { "AIFF MARK past the end", makeAiff ("MARK", 0x0061fd68u, 20, 2), false },
        { "AIFF MARK of 64879 markers in 20 bytes", makeAiff ("MARK", 20, 20, 64879), false },
        { "AIFF MARK one marker too many", makeAiff ("MARK", 18, 18, 3), false },
        // Records of 8 bytes each after the count's own 2 bytes: 8 x the count is 2 short.
        { "AIFF MARK of 2 markers in 16 bytes", makeAiff ("MARK", 16, 16, 2), false },
        { "AIFF MARK of 1 marker in 8 bytes", makeAiff ("MARK", 8, 8, 1), false },
        { "AIFF COMT of 2 notes in 16 bytes", makeAiff ("COMT", 16, 16, 2), false },
        { "AIFF COMT of 2 notes in 18 bytes", makeAiff ("COMT", 18, 18, 2), true },
        { "AIFF COMT of 65535 notes in 2 bytes", makeAiff ("COMT", 2, 2, 65535), false },
        { "AIFF empty MARK", makeAiff ("MARK", 0, 0), false },
        { "AIFF two categories", makeAiffCategories (100, { { 0, "Loops" }, { 50, "Drums" } }), true },
        { "AIFF category tag two bytes short of the end", makeAiffCategories (52, { { 0, "Loops" }, { 50, "Ab" } }), false },
        { "AIFF category tag one byte short of the end", makeAiffCategories (51, { { 0, "Loops" }, { 50, "A" } }), false },
        { "AIFF lower case two bytes short of the end", makeAiffCategories (52, { { 0, "Loops" }, { 50, "ab" } }), true },
        { "AIFF categories found by fuzzing", fuzzFinding ("category-tag-at-the-end.aif"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (metadataChunksFitFile (write ("case.wav", c.bytes)), c.fits) << c.what;

    EXPECT_TRUE (metadataChunksFitFile (folder.getChildFile ("missing.wav")));
}

TEST_F (SampleFileChunks, fileWithALyingChunkIsRefused)
{
    const auto good = write ("Good.wav", makeWav ({ { "cue ", 4, 4 } }, 3000));
    osc->loadSample (good, true);
    ASSERT_EQ (osc->getSampleLength(), 3000);
    const int refresh = refreshCount();

    // Fuzz finding: a 519-byte AIFF file whose marker chunk claims 64,879 markers.
    const auto markers = juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_sample_file/markers-97.aif");
    ASSERT_TRUE (markers.existsAsFile());

    for (const auto& bad : { write ("Cue.wav", makeWav ({ { "cue ", 0xdfcd0064u, 4 } }, 500)),
                             write ("Inst.aif", makeAiff ("INST", 0xffffffffu, 20)),
                             write ("Notes.aif", makeAiff ("COMT", 16, 16, 2)),
                             markers })
    {
        osc->loadSample (bad, true);
        EXPECT_EQ (osc->getSampleLength(), 3000);
        EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), good.getFullPathName());
        EXPECT_EQ (refreshCount(), refresh);
    }

    // The same files with honest chunks load.
    osc->loadSample (write ("Honest.aif", makeAiff ("INST", 20, 20)), true);
    EXPECT_EQ (osc->getSampleLength(), 100);

    for (const auto* id : { "MARK", "COMT" })
    {
        osc->loadSample (good, true);
        osc->loadSample (write ("Exact.aif", makeAiff (id, 18, 18, 2)), true);
        EXPECT_EQ (osc->getSampleLength(), 100) << id;
    }
}

TEST_F (SampleFileChunks, framesOfFewBitsOrManyChannels)
{
    const auto good = write ("Good.wav", makeWav ({}, 3000));
    osc->loadSample (good, true);
    ASSERT_EQ (osc->getSampleLength(), 3000);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int loadedLength; // 0: refused, the good file stays
    };

    const Case cases[] = {
        // 818 bytes; the second common chunk says 2 channels of 1 bit.
        { "found by fuzzing: frames of no byte", fuzzFinding ("one-bit-frames.aif"), 0 },
        // 5,284 bytes claiming 812,592 frames of 24,688 channels of 1 bit: one frame fits the
        // file. Counted as frames of no byte, the file gave 5,284 frames, over a gigabyte.
        { "found by fuzzing: 24,688 channels of 1 bit", fuzzFinding ("many-one-bit-channels.aif"), 1 },
        { "2 channels of 1 bit", makeAiffFrames (2, 1, 100, true), 0 },
        { "1 channel of 7 bits", makeAiffFrames (1, 7, 100, true), 0 },
        { "241 channels of 24 bits: 723 bytes a frame", makeAiffFrames (241, 24, 2, false), 2 },
        { "2000 channels of 24 bits: 6000 bytes a frame", makeAiffFrames (2000, 24, 2, false), 0 },
        { "channels and bits of -1, read as 2^32 - 1 each", makeAiffFrames (-1, -1, 100, true), 0 },
        { "8 channels of 1 bit: one byte a frame", makeAiffFrames (8, 1, 100, true), 100 },
        { "stereo 16 bits", makeAiffFrames (2, 16, 100, true), 100 },
    };

    for (const auto& c : cases)
    {
        osc->loadSample (good, true);
        osc->loadSample (write ("Case.aif", c.bytes), true);
        EXPECT_EQ (osc->getSampleLength(), c.loadedLength > 0 ? c.loadedLength : 3000) << c.what;
    }
}
