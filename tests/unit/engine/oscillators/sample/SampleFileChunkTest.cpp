// Sample files whose metadata chunks claim more bytes than the file holds, or more records
// than the chunk holds: the framework's readers would allocate the claimed size (up to 4 GB)
// before reading, or read the claimed number of records (up to 65,535) past the file's end, or
// step through an Apple loop's categories past the chunk's end. And files whose frames the
// framework's readers cannot step through: under a byte (a division by zero) or over their read
// buffer (a loop that never ends).
// Found by fuzzing (fuzz_sample_file); the file is refused like any unreadable one.
// The check walks the chunks as the readers walk them (SampleFileWalk): every chunk they read is
// looked at, and what they never read is not.

#include "unit/support/SampleOscillatorFixture.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/SafeXml.h"

#include <optional>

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

namespace
{
juce::MemoryBlock textBytes (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::MemoryBlock littleEndian (std::initializer_list<juce::uint32> values)
{
    juce::MemoryOutputStream out;
    for (auto v : values)
        writeLittle (out, v);
    return out.getMemoryBlock();
}

juce::MemoryBlock bigEndian (std::initializer_list<juce::uint32> values)
{
    juce::MemoryOutputStream out;
    for (auto v : values)
        writeBig (out, v);
    return out.getMemoryBlock();
}

// A chunk as it stands in a WAV file: its name, the length its header claims (the body's size
// unless given) and its body, with no pad byte added.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body = {}, std::optional<juce::uint32> claimed = {})
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    writeLittle (out, claimed.value_or ((juce::uint32) body.getSize()));
    out << body;
    return out.getMemoryBlock();
}

// The same in an AIFF file, its length big-endian.
juce::MemoryBlock bigChunk (const char* id, const juce::MemoryBlock& body = {}, std::optional<juce::uint32> claimed = {})
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    writeBig (out, claimed.value_or ((juce::uint32) body.getSize()));
    out << body;
    return out.getMemoryBlock();
}

juce::MemoryBlock joined (const std::vector<juce::MemoryBlock>& parts)
{
    juce::MemoryOutputStream out;
    for (const auto& p : parts)
        out << p;
    return out.getMemoryBlock();
}

// "RIFF", the length of the rest, "WAVE" and the chunks.
juce::MemoryBlock riffFile (const std::vector<juce::MemoryBlock>& chunks)
{
    const auto body = joined (chunks);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    writeLittle (out, (juce::uint32) (4 + body.getSize()));
    out.write ("WAVE", 4);
    out << body;
    return out.getMemoryBlock();
}

// "RF64", "WAVE", a ds64 chunk giving the RIFF length and the data length, then the chunks.
juce::MemoryBlock rf64File (const std::vector<juce::MemoryBlock>& chunks, juce::int64 dataLength)
{
    const auto body = joined (chunks);
    juce::MemoryOutputStream ds64;
    ds64.writeInt64 ((juce::int64) (4 + 36 + body.getSize()));
    ds64.writeInt64 (dataLength);
    ds64.writeInt64 (0);
    ds64.writeInt (0);

    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    writeLittle (out, 0xffffffffu);
    out.write ("WAVE", 4);
    out << chunk ("ds64", ds64.getMemoryBlock()) << body;
    return out.getMemoryBlock();
}

juce::MemoryBlock pcmFormat (int rate = 44100, juce::uint32 bytesPerSecond = 88200, int bits = 16)
{
    juce::MemoryOutputStream out;
    out.writeShort (1);
    out.writeShort (1);
    writeLittle (out, (juce::uint32) rate);
    writeLittle (out, bytesPerSecond);
    out.writeShort (2);
    out.writeShort ((short) bits);
    return chunk ("fmt ", out.getMemoryBlock());
}

juce::MemoryBlock pcmData (int frames)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) (i * 7 % 2000 - 1000));
    return chunk ("data", out.getMemoryBlock());
}

// A mono 16-bit WAV file of 100 frames with the given chunks after its audio.
juce::MemoryBlock wavWith (const std::vector<juce::MemoryBlock>& chunks)
{
    std::vector<juce::MemoryBlock> all { pcmFormat(), pcmData (100) };
    all.insert (all.end(), chunks.begin(), chunks.end());
    return riffFile (all);
}

// A "LIST" chunk of type "adtl" holding the given records, claiming `claimed` bytes if given.
juce::MemoryBlock cueList (const std::vector<juce::MemoryBlock>& records, std::optional<juce::uint32> claimed = {})
{
    return chunk ("LIST", joined ({ textBytes ("adtl"), joined (records) }), claimed);
}

// A cue label ("labl") or note: the cue's identifier, then its text (with its zero and pad
// byte), the record's length claiming `claimed` bytes if given.
juce::MemoryBlock cueText (const char* id, juce::uint32 cue, const juce::String& text, std::optional<juce::uint32> claimed = {})
{
    auto body = joined ({ littleEndian ({ cue }), textBytes (text), juce::MemoryBlock (1, true) });
    const auto length = claimed.value_or ((juce::uint32) body.getSize());
    if ((body.getSize() & 1) != 0)
        body.append ("", 1);
    return chunk (id, body, length);
}

// An AIFF file of 100 frames: "FORM", "AIFF" (or the given form type), the common and sound
// chunks, then the given ones.
juce::MemoryBlock formFile (const std::vector<juce::MemoryBlock>& chunks, const char* formType = "AIFF")
{
    juce::MemoryOutputStream common;
    common.writeShortBigEndian (1);
    writeBig (common, 100);
    common.writeShortBigEndian (16);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    common.write (rate44100, 10);

    juce::MemoryOutputStream sound;
    writeBig (sound, 0);
    writeBig (sound, 0);
    for (int i = 0; i < 100; ++i)
        sound.writeShortBigEndian ((short) (i * 50 - 2500));

    std::vector<juce::MemoryBlock> all { bigChunk ("COMM", common.getMemoryBlock()), bigChunk ("SSND", sound.getMemoryBlock()) };
    all.insert (all.end(), chunks.begin(), chunks.end());
    const auto body = joined (all);

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    writeBig (out, (juce::uint32) (4 + body.getSize()));
    out.write (formType, 4);
    out << body;
    return out.getMemoryBlock();
}

// An AIFF comment chunk ("COMT") of one note whose text claims `claimed` bytes and holds `text`.
juce::MemoryBlock comment (juce::uint16 claimed, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian (1);
    writeBig (out, 0);
    out.writeShortBigEndian (0);
    out.writeShortBigEndian ((short) claimed);
    out << textBytes (text);
    return bigChunk ("COMT", out.getMemoryBlock());
}

// An AIFF marker chunk ("MARK") of `count` markers with empty names, at frames 0 to 99.
juce::MemoryBlock aiffMarkers (int count)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) count);
    for (int i = 0; i < count; ++i)
    {
        out.writeShortBigEndian ((short) (i + 1));
        writeBig (out, (juce::uint32) (i % 100));
        out.writeShort (0); // an empty name and its pad byte
    }
    return bigChunk ("MARK", out.getMemoryBlock());
}

// An AIFF comment chunk ("COMT") of `count` empty notes.
juce::MemoryBlock aiffComments (int count)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) count);
    for (int i = 0; i < count; ++i)
    {
        writeBig (out, 0);
        out.writeShortBigEndian (0);
        out.writeShortBigEndian (0);
    }
    return bigChunk ("COMT", out.getMemoryBlock());
}

juce::MemoryBlock filler (int bytes, char c = 'x')
{
    juce::MemoryBlock b ((size_t) bytes);
    b.fillWith ((juce::uint8) c);
    return b;
}

struct LoadCase
{
    juce::String what;
    juce::MemoryBlock bytes;
    int loadedLength; // 0: refused, the sample before stays
    const char* extension = ".wav";
};
} // namespace

class SampleFileWalk : public SampleFileChunks
{
protected:
    // Loads each case after a good file of 3,000 frames, as a user's choice of file loads it.
    void expectLoads (const std::vector<LoadCase>& cases)
    {
        const auto good = write ("Good.wav", makeWav ({}, 3000));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what.toStdString());
            osc->loadSample (good, true);
            ASSERT_EQ (osc->getSampleLength(), 3000);
            const auto file = write ("Case" + juce::String (c.extension), c.bytes);
            osc->loadSample (file, true);

            if (c.loadedLength > 0)
            {
                EXPECT_EQ (osc->getSampleLength(), c.loadedLength);
                EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), file.getFullPathName());
            }
            else
            {
                EXPECT_EQ (osc->getSampleLength(), 3000);
                EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), good.getFullPathName());
            }
        }
    }
};

// The framework's WAV reader reads every chunk of a kind it knows, whatever its length, and goes
// on at that chunk's end: a chunk of no length stops it only when it is of a kind it does not
// know. So a chunk claiming more than the file holds, behind a known one of no length, is read
// (and allocated at its claimed size) all the same.
TEST_F (SampleFileWalk, aChunkOfNoLengthDoesNotEndTheWalk)
{
    std::vector<LoadCase> cases;

    for (const char* known : { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
    {
        for (const char* liar : { "bext", "smpl", "inst", "INST", "cue " })
        {
            // A format chunk of no length has the reader take the next 16 bytes as its fields:
            // here a chunk of another name, so that they give no channels rather than thousands.
            std::vector<juce::MemoryBlock> chunks { chunk (known) };
            if (juce::String (known) == "fmt ")
                chunks.push_back (chunk ("JU\0\0", filler (4)));

            // The known chunk stands first, so that the file's own format and audio come after it.
            chunks.insert (chunks.end(), { pcmFormat(), pcmData (100), chunk (liar, littleEndian ({ 0, 0 }), 0x100000u) });
            cases.push_back ({ juce::String (known) + " of no length, then " + liar + " claiming 1 MB", riffFile (chunks), 0 });
        }
    }

    // As the framework's RF64 reader walks the same.
    cases.push_back ({ "RF64: acid of no length, then cue claiming 1 MB",
                       rf64File ({ pcmFormat(), pcmData (100), chunk ("acid"), chunk ("cue ", littleEndian ({ 0, 0 }), 0x100000u) }, 200), 0 });

    // 96 bytes: a format chunk of no length, then a cue chunk claiming 2 GB and 2^31 - 1 cues.
    // Read, it took the program past 8 GB of memory in three minutes.
    cases.push_back ({ "found: fmt of no length, then cue claiming 2 GB", fuzzFinding ("fmt-of-no-length-then-cue-claiming-2GB.wav"), 0 });

    expectLoads (cases);
}

// The cue labels, notes and regions of an "adtl" list, and an AIFF file's comments and
// categories, as the readers step through them.
TEST_F (SampleFileWalk, cueTextsAsTheReaderStepsThroughThem)
{
    // Labels of no length, each read on to the end of the file, the walk then going back.
    std::vector<juce::MemoryBlock> shortLabels, shortRegions;
    for (juce::uint32 i = 0; i < 2000; ++i)
    {
        shortLabels.push_back (chunk ("labl"));
        shortRegions.push_back (chunk ("ltxt", littleEndian ({ i, 0, 0, 0 })));
    }
    shortLabels.push_back (chunk ("JUNK", filler (20000)));
    shortRegions.push_back (chunk ("JUNK", filler (20000)));

    // Comments whose texts run 64 kB past their chunks, and categories of no length, each read
    // on to the end of the file.
    std::vector<juce::MemoryBlock> longComments, emptyCategories;
    for (int i = 0; i < 200; ++i)
    {
        longComments.push_back (comment (65535, "ab"));
        emptyCategories.push_back (bigChunk ("cate"));
    }
    longComments.push_back (bigChunk ("APPL", filler (65536)));
    emptyCategories.push_back (bigChunk ("APPL", filler (65536)));

    // Lists that end inside their one label's header: each label's text reads on past its list
    // to the end of the file, and the walk goes on at the list's end.
    std::vector<juce::MemoryBlock> overrunLists;
    for (int i = 0; i < 2000; ++i)
        overrunLists.push_back (cueList ({ chunk ("labl", {}, 0x100000u) }));
    overrunLists.push_back (chunk ("JUNK", filler (20000)));

    // Marker chunks of two markers: an empty text, with the pad byte after it (a text's length
    // byte and the text come to an even count), then a text of 254 bytes, 253 of them past the
    // chunk. Read without the pad byte, the second marker's text would be empty.
    juce::MemoryOutputStream markers;
    markers.writeShortBigEndian (2);
    markers.writeShortBigEndian (1);
    writeBig (markers, 0);
    markers.writeByte (0); // no text
    markers.writeByte (0); // the pad byte
    markers.writeShortBigEndian (2);
    writeBig (markers, 0);
    markers.writeByte ((char) 254);
    markers.writeByte ('x'); // the first of the 254

    std::vector<juce::MemoryBlock> overrunMarkers;
    for (int i = 0; i < 200; ++i)
        overrunMarkers.push_back (bigChunk ("MARK", markers.getMemoryBlock()));

    expectLoads ({
        { "a cue list reaching past the end of the file: the reader never ends",
          wavWith ({ cueList ({ cueText ("labl", 1, "one") }, 1000) }), 0 },
        { "found: a cue list reaching past the end of the file",
          fuzzFinding ("cue-list-reaching-past-the-end.wav"), 0 },
        { "2,000 labels of no length before 20 kB", wavWith ({ cueList (shortLabels) }), 0 },
        { "2,000 regions shorter than their fields before 20 kB", wavWith ({ cueList (shortRegions) }), 0 },
        { "a label length just above 2^31, which the reader's int overflows on",
          wavWith ({ cueList ({ cueText ("labl", 1, "one", 0x80000001u) }) }), 0 },
        { "200 comments reading 64 kB past their chunks", formFile (longComments), 0, ".aif" },
        { "200 categories of no length", formFile (emptyCategories), 0, ".aif" },
        { "2,000 lists whose one label reads on past the list to the end of the file", wavWith ({ joined (overrunLists) }), 0 },
        { "200 marker chunks whose second text runs 253 bytes past the chunk", formFile (overrunMarkers), 0, ".aif" },

        // Odd but cheap: read as before.
        { "labels, a note and a region as written",
          wavWith ({ cueList ({ cueText ("labl", 1, "one"), cueText ("note", 1, "a note"), cueText ("labl", 2, "two"),
                                chunk ("ltxt", joined ({ littleEndian ({ 1, 100, 0x20676e72, 0, 0 }), textBytes ("rgn"), juce::MemoryBlock (1, true) })) }) }),
          100 },
        { "one label of no length, read on to the end of the file once",
          wavWith ({ cueList ({ chunk ("labl"), cueText ("labl", 2, "two") }), chunk ("JUNK", filler (2000)) }), 100 },
        { "a comment's text running two bytes past its chunk", formFile ({ comment (5, "abcd"), bigChunk ("APPL", filler (4)) }), 100, ".aif" },
        { "a category chunk of no length, read on to the end of the file once",
          formFile ({ bigChunk ("cate"), bigChunk ("APPL", filler (300)) }), 100, ".aif" },
    });

    // The labels of the honest list reach the metadata as the reader read them.
    osc->loadSample (write ("Labels.wav", wavWith ({ cueList ({ cueText ("labl", 1, "one"), cueText ("labl", 2, "two") }) })), true);
    EXPECT_EQ (osc->getMetadata().getValue ("CueLabel1Text", {}), "two");
    EXPECT_EQ (osc->getMetadata().getValue ("NumCueLabels", {}), "2");
}

// Format chunks whose numbers break the reader's arithmetic, and XML texts its parser cannot get
// through.
TEST_F (SampleFileWalk, formatAndXmlChunksTheReaderCannotGetThrough)
{
    juce::String deep;
    for (int i = 0; i < 300; ++i)
        deep << "<a>";
    for (int i = 0; i < 300; ++i)
        deep << "</a>";

    const auto bwfXml = [] (const juce::String& inside)
    { return textBytes ("<?xml version=\"1.0\"?>\n<BWFXML><NOTE>" + inside + "</NOTE></BWFXML>"); };

    expectLoads ({
        { "over 64 bits a sample, a rate of -1 and the lowest int of bytes a second: the reader divides them",
          riffFile ({ pcmFormat (-1, 0x80000000u, 65), pcmData (100) }), 0 },
        // Over 64 bits a sample, the reader's frame is the bytes a second over the rate: here
        // 2^29 + 1 bytes, whose 8-fold wraps in 32 bits to a sample size of 8 bits. It reads no
        // frame at a time through its buffer and never ends.
        { "found: a frame of 512 MB from the bytes a second over the rate, its sample size wrapped to 8 bits",
          fuzzFinding ("wav-bits-over-64-frame-of-512MB.wav"), 0 },
        { "the same frame from a second format chunk after the data",
          riffFile ({ pcmFormat(), pcmData (100), pcmFormat (1, 0x20000001u, 65) }), 0 },
        { "RF64 data length at the top of 64 bits", rf64File ({ pcmFormat(), pcmData (100) }, std::numeric_limits<juce::int64>::max()), 0 },
        // The data's body starts at byte 80 (the header 12 bytes, ds64 36, the format 24, the data
        // chunk's header 8): an odd length of 2^63 - 81 reaches past the top with its pad byte.
        { "RF64 data length reaching past the top of 64 bits with its pad byte",
          rf64File ({ pcmFormat(), pcmData (100) }, std::numeric_limits<juce::int64>::max() - 80), 0 },
        { "axml with an instruction inside its root, followed by text: the parser never ends",
          wavWith ({ chunk ("axml", textBytes ("<a><?x?>text</a>")) }), 0 },
        { "iXML nested 300 deep", wavWith ({ chunk ("iXML", textBytes (deep)) }), 0 },
        { "iXML ending in the first byte of a two-byte character: the parser steps past its end",
          wavWith ({ chunk ("iXML", joined ({ textBytes ("<BWFXML>"), juce::MemoryBlock ("\xc3", 1) })) }), 0 },
        // The parser counts a malformed character as one byte where it looks for a '>' and as
        // many as its first byte announces where it steps to it, so it runs past the end.
        { "iXML in Latin-1", wavWith ({ chunk ("iXML", joined ({ textBytes ("<BWFXML><NOTE>caf"), juce::MemoryBlock ("\xe9", 1), textBytes (" au lait</NOTE></BWFXML>") })) }), 0 },
        { "found: iXML with a run of bytes 0xff", fuzzFinding ("ixml-of-malformed-utf8-the-parser-runs-past.wav"), 0 },

        // Read as before.
        { "iXML as a recorder writes it", wavWith ({ chunk ("iXML", bwfXml ("take 1")) }), 100 },
        { "iXML in UTF-8", wavWith ({ chunk ("iXML", bwfXml (juce::String::fromUTF8 ("caf\xc3\xa9 au lait"))) }), 100 },
        { "iXML padded with zero bytes", wavWith ({ chunk ("iXML", joined ({ bwfXml ("take 2"), juce::MemoryBlock (6, true) })) }), 100 },
        { "over 64 bits a sample, 2 bytes a frame from the bytes a second over the rate: read as 16 bits",
          riffFile ({ pcmFormat (44100, 88200, 65), pcmData (100) }), 100 },

        // Each XML chunk is parsed and adds its names to the framework's global pool: one of each
        // kind is taken.
        { "an iXML and an axml chunk", wavWith ({ chunk ("iXML", bwfXml ("take 1")), chunk ("axml", textBytes ("<ebucore:ebuCoreMain/>")) }), 100 },
        { "two iXML chunks", wavWith ({ chunk ("iXML", bwfXml ("take 1")), chunk ("iXML", bwfXml ("take 2")) }), 0 },
        { "two axml chunks", wavWith ({ chunk ("axml", textBytes ("<a/>")), chunk ("JUNK", filler (4)), chunk ("axml", textBytes ("<b/>")) }), 0 },
        { "two iXML chunks of new names (the corpus input)", fuzzFinding ("two-ixml-chunks.wav"), 0 },
    });
}

// A format of an Ogg Vorbis tag has the WAV reader hand the whole file to the Ogg Vorbis reader,
// whose stream may decode to far more audio than the file's size suggests: such a file is
// refused, whatever follows. The tags next to them are read as any other format.
TEST_F (SampleFileWalk, anOggVorbisFormatIsRefused)
{
    const auto fileOf = [] (juce::uint16 tag)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short) tag);
        out.writeShort (2);
        writeLittle (out, 44100);
        writeLittle (out, 44100 * 4);
        out.writeShort (4);
        out.writeShort (16);
        return riffFile ({ chunk ("fmt ", out.getMemoryBlock()), pcmData (100) });
    };

    for (const juce::uint16 tag : { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 })
        EXPECT_FALSE (SampleOscillatorHelpers::metadataChunksFitFile (write ("Ogg.wav", fileOf (tag)))) << std::hex << tag;

    for (const juce::uint16 tag : { 0x0001, 0x674e, 0x6752, 0x676e, 0x6772 })
        EXPECT_TRUE (SampleOscillatorHelpers::metadataChunksFitFile (write ("Other.wav", fileOf (tag)))) << std::hex << tag;

    expectLoads ({
        // 65,226 bytes of one-byte packets, each a block of 4,096 frames of silence: 119 million
        // stereo frames. Read, it took 3 s and 1.9 GB here; as the default preset's sample, the
        // program passed 3.6 GB and was still busy after 90 s.
        { "found: an Ogg Vorbis stream of one-byte packets in a WAV file", fuzzFinding ("ogg-vorbis-in-wav-of-one-byte-packets.wav"), 0 },
    });
}

// The reader makes six metadata texts of each cue point and sample loop a chunk holds (up to
// the count it states), two to eight of each cue label, note and region, and the program keeps
// them with the sample; cue points become slices. Each is taken up to its bound.
TEST_F (SampleFileWalk, cuePointsLoopsAndCueTextsUpToTheirBounds)
{
    using SampleOscillatorHelpers::maxCuePoints;
    using SampleOscillatorHelpers::maxCueTexts;
    using SampleOscillatorHelpers::maxSampleLoops;

    const auto cues = [] (juce::uint32 stated, int present)
    { return chunk ("cue ", joined ({ littleEndian ({ stated }), juce::MemoryBlock ((size_t) present * 24, true) })); };

    const auto loops = [] (juce::uint32 stated, int present)
    {
        juce::MemoryBlock header (36, true);
        static_cast<juce::uint32*> (header.getData())[7] = juce::ByteOrder::swapIfBigEndian (stated);
        return chunk ("smpl", joined ({ header, juce::MemoryBlock ((size_t) present * 24, true) }));
    };

    // Labels, notes and regions in turn, in two lists.
    const auto texts = [] (int count)
    {
        std::vector<juce::MemoryBlock> first, second;
        for (int i = 0; i < count; ++i)
        {
            auto& list = i < count / 2 ? first : second;
            const auto cue = (juce::uint32) i / 3;
            list.push_back (i % 3 == 0 ? cueText ("labl", cue, "label") : i % 3 == 1 ? cueText ("note", cue, "note")
                                                                               : chunk ("ltxt", joined ({ littleEndian ({ cue, 10, 0x20676e72, 0, 0 }), textBytes ("rgn"), juce::MemoryBlock (1, true) })));
        }
        return joined ({ cueList (first), cueList (second) });
    };

    const auto max = [] (int bound) { return (juce::uint32) bound; };

    expectLoads ({
        { "cue points at the bound", wavWith ({ cues (max (maxCuePoints), maxCuePoints) }), 100 },
        { "a count of two billion cue points, the bound present", wavWith ({ cues (2000000000u, maxCuePoints) }), 100 },
        { "a negative count, more than the bound present", wavWith ({ cues (0x80000000u, maxCuePoints + 1) }), 100 },
        { "a cue point more than the bound", wavWith ({ cues (max (maxCuePoints + 1), maxCuePoints + 1) }), 0 },
        { "1,025 cue points (the corpus input)", fuzzFinding ("cue-points-1025.wav"), 0 },
        { "sample loops at the bound", wavWith ({ loops (max (maxSampleLoops), maxSampleLoops) }), 100 },
        { "a sample loop more than the bound", wavWith ({ loops (max (maxSampleLoops + 1), maxSampleLoops + 1) }), 0 },
        { "cue texts at the bound", wavWith ({ texts (maxCueTexts) }), 100 },
        { "a cue text more than the bound, counted over both lists", wavWith ({ texts (maxCueTexts + 1) }), 0 },
        // The reader reads every chunk of a kind: counts are summed over the file's chunks.
        { "cue points at the bound in two chunks", wavWith ({ cues (512, 512), cues (512, 512) }), 100 },
        { "a cue point more than the bound in two chunks", wavWith ({ cues (513, 513), cues (512, 512) }), 0 },
        { "sample loops at the bound in two chunks", wavWith ({ loops (512, 512), loops (512, 512) }), 100 },
        { "a sample loop more than the bound in two chunks", wavWith ({ loops (512, 512), loops (513, 513) }), 0 },
        // A negative count gives none, as the reader counts up to it: it takes nothing off the sum.
        { "a count of -1, then a cue point more than the bound", wavWith ({ cues (0xffffffffu, 0), cues (max (maxCuePoints + 1), maxCuePoints + 1) }), 0 },
        { "a count of -1, then a sample loop more than the bound", wavWith ({ loops (0xffffffffu, 0), loops (max (maxSampleLoops + 1), maxSampleLoops + 1) }), 0 },
    });
}

// An AIFF file's markers are cue points and labels (each a slice kept in every saved state), its
// comments cue notes: each is taken up to its bound, summed over the file's chunks, as the
// reader reads every "MARK" and "COMT" chunk.
TEST_F (SampleFileWalk, aiffMarkersAndCommentsUpToTheirBounds)
{
    using SampleOscillatorHelpers::maxAiffComments;
    using SampleOscillatorHelpers::maxCuePoints;

    const auto cases = std::vector<LoadCase> {
        { "markers at the bound", formFile ({ aiffMarkers (maxCuePoints) }), 100, ".aif" },
        { "a marker more than the bound", formFile ({ aiffMarkers (maxCuePoints + 1) }), 0, ".aif" },
        { "markers at the bound in two chunks", formFile ({ aiffMarkers (512), aiffMarkers (512) }), 100, ".aif" },
        { "a marker more than the bound in two chunks", formFile ({ aiffMarkers (512), aiffMarkers (513) }), 0, ".aif" },
        { "comments at the bound", formFile ({ aiffComments (maxAiffComments) }), 100, ".aif" },
        { "a comment more than the bound", formFile ({ aiffComments (maxAiffComments + 1) }), 0, ".aif" },
        { "comments at the bound in two chunks", formFile ({ aiffComments (512), aiffComments (512) }), 100, ".aif" },
        { "a comment more than the bound in two chunks", formFile ({ aiffComments (513), aiffComments (512) }), 0, ".aif" },
        // Each is counted on its own.
        { "markers and comments, each at its bound", formFile ({ aiffMarkers (maxCuePoints), aiffComments (maxAiffComments) }), 100, ".aif" },
    };

    expectLoads (cases);
}

// Every marker becomes a slice, and the slices go into every saved state and preset: whatever
// count of markers loads, the slices read back through the safe XML reader, so the state restores.
TEST_F (SampleFileWalk, theSlicesOfLoadedMarkersReadBack)
{
    for (const int count : { SampleOscillatorHelpers::maxCuePoints, SampleOscillatorHelpers::maxCuePoints + 1, SafeXml::maxChildrenPerElement + 16 })
    {
        SCOPED_TRACE (count);
        const auto file = write ("Markers.aif", formFile ({ aiffMarkers (count) }));
        osc->loadSample (file, true);

        if (customData[ids::SAMPLE_PATH1].toString() != file.getFullPathName())
            continue;

        const auto xml = slices.createXml();
        ASSERT_NE (xml, nullptr);
        const auto back = SafeXml::parse (xml->toString());
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->getNumChildElements(), slices.getNumChildren());
    }
}

// Where the reader stops, the walk stops: what follows is never read. Where the reader goes on,
// so does the walk.
TEST_F (SampleFileWalk, theWalkStopsWhereTheReaderStops)
{
    const auto lyingMarkers = bigChunk ("MARK", juce::MemoryBlock (2, true), 0x00100000u);

    expectLoads ({
        { "a chunk of unknown kind and no length, then cue claiming 1 MB", wavWith ({ chunk ("JUNK"), chunk ("cue ", {}, 0x100000u) }), 100 },
        { "a cue chunk's header cut short at the end of the file", wavWith ({ juce::MemoryBlock ("cue \x10\x00", 6) }), 100 },
        { "an AIFF version the reader does not take, then a lying marker chunk",
          formFile ({ bigChunk ("FVER", littleEndian ({ 1 })), lyingMarkers }), 100, ".aif" },
        { "AIFF version, common and sound chunks, then one of unknown kind and a lying marker chunk",
          formFile ({ bigChunk ("FVER", littleEndian ({ 0 })), bigChunk ("APPL", filler (4)), lyingMarkers }), 100, ".aif" },

        // The reader goes on.
        { "the AIFC version, then a lying marker chunk",
          formFile ({ bigChunk ("FVER", bigEndian ({ 0xa2805140u })), lyingMarkers }, "AIFC"), 0, ".aif" },
        { "no version: common and sound chunks, then one of unknown kind and a lying marker chunk",
          formFile ({ bigChunk ("APPL", filler (4)), lyingMarkers }), 0, ".aif" },
        { "AIFF version, common and sound chunks, then a beat chunk (basc) and a lying marker chunk",
          formFile ({ bigChunk ("FVER", littleEndian ({ 0 })), bigChunk ("basc", juce::MemoryBlock (84, true)), lyingMarkers }), 0, ".aif" },
    });
}

// The readers step through a file's chunks, the items of its information lists and the records
// of its cue lists one at a time, a few system calls each: all of them together are taken up to
// maxSteps. An information list is walked as the reader walks it: past an item of a type it keeps
// no text of, it goes on just after the item's length; an item of no length ends the list.
TEST_F (SampleFileWalk, recordsTheReadersStepThroughUpToTheirBound)
{
    using SampleOscillatorHelpers::maxSteps;

    const auto tiny = [] (int count)
    {
        std::vector<juce::MemoryBlock> chunks;
        for (int i = 0; i < count; ++i)
            chunks.push_back (chunk ("zzzz", juce::MemoryBlock ("a", 2)));
        return chunks;
    };

    // Items of a type the reader keeps no text of: 8 bytes a step.
    const auto info = [] (int count, const juce::MemoryBlock& before = {})
    {
        juce::MemoryOutputStream items;
        items << textBytes ("INFO") << before;
        for (int i = 0; i < count; ++i)
            items << textBytes ("ZZZZ") << littleEndian ({ 1 });
        return chunk ("LIST", items.getMemoryBlock());
    };

    const auto cueRecords = [] (int count)
    {
        std::vector<juce::MemoryBlock> records;
        for (int i = 0; i < count; ++i)
            records.push_back (chunk ("zzzz", juce::MemoryBlock ("a", 2)));
        return cueList (records);
    };

    const auto emptyAiffChunks = [] (int count)
    {
        std::vector<juce::MemoryBlock> chunks;
        for (int i = 0; i < count; ++i)
            chunks.push_back (bigChunk ("APPL"));
        return chunks;
    };

    const auto aiffBefore = [] (const std::vector<juce::MemoryBlock>& chunks)
    {
        // The empty chunks before the common and sound chunks, where the reader cannot stop.
        const auto file = formFile ({});
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        writeBig (out, (juce::uint32) (file.getSize() - 8 + joined (chunks).getSize()));
        out.write ("AIFF", 4);
        out << joined (chunks);
        out.write (static_cast<const char*> (file.getData()) + 12, file.getSize() - 12);
        return out.getMemoryBlock();
    };

    // An item the reader keeps (a name), then one of no length, after which it reads nothing
    // more of the list.
    const auto nameThenNothing = joined ({ textBytes ("INAM"), littleEndian ({ 8 }), textBytes ("a sample"), textBytes ("ZZZZ"), littleEndian ({ 0 }) });

    // The format and data chunks are steps too, and so is each list chunk.
    expectLoads ({
        { "chunks at the bound", wavWith (tiny (maxSteps - 2)), 100 },
        { "a chunk more", wavWith (tiny (maxSteps - 1)), 0 },
        { "information items at the bound", wavWith ({ info (maxSteps - 3) }), 100 },
        { "an item more", wavWith ({ info (maxSteps - 2) }), 0 },
        { "a kept item, then one of no length: the rest is not read", wavWith ({ info (maxSteps, nameThenNothing) }), 100 },
        { "cue list records of other kinds at the bound", wavWith ({ cueRecords (maxSteps - 3) }), 100 },
        { "a record more", wavWith ({ cueRecords (maxSteps - 2) }), 0 },
        { "steps of every kind at the bound together", wavWith ({ info (1000), cueRecords (1000), joined (tiny (maxSteps - 2004)) }), 100 },
        { "a step more", wavWith ({ info (1000), cueRecords (1000), joined (tiny (maxSteps - 2003)) }), 0 },
        { "empty AIFF chunks before the common chunk at the bound", aiffBefore (emptyAiffChunks (maxSteps - 2)), 100, ".aif" },
        { "an empty chunk more", aiffBefore (emptyAiffChunks (maxSteps - 1)), 0, ".aif" },
    });

    // The kept item's text reaches the metadata as the reader read it.
    osc->loadSample (write ("Named.wav", wavWith ({ info (3, nameThenNothing) })), true);
    EXPECT_EQ (osc->getMetadata().getValue (juce::WavAudioFormat::riffInfoTitle, {}), "a sample");
}
