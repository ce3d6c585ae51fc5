// Rewriting a user's WAV file: what the new file holds, what happens to the old one, and that
// every refusal leaves the old file byte for byte as it was.
#include "browser/waveform/WavFileRewriter.h"
#include "browser/waveform/ZQ_WaveDisplay.h"
#include "unit/browser/waveform/WavFixtures.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace wavfixture;

namespace
{
void setRootAndLoop (juce::StringPairArray& m, const juce::AudioFormatReader&)
{
    m.set ("MetaDataSource", "WAV");
    m.set ("NumSampleLoops", "1");
    m.set ("MidiUnityNote", "60");
    m.set ("MidiPitchFraction", "0");
    m.set ("Loop0Start", "250");
    m.set ("Loop0End", "625");
}

juce::MemoryBlock blockOf (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

// The root-note and the root-and-loop writers' edits, as the waveform view makes them.
void setRoot (juce::StringPairArray& m, const juce::AudioFormatReader&)
{
    m.set ("MidiUnityNote", "72");
    m.set ("MidiPitchFraction", "128");
}

void setRootAndFirstLoop (juce::StringPairArray& m, const juce::AudioFormatReader& r)
{
    ZQ_WaveDisplay::makeLoopMetadata (m);
    setRoot (m, r);
    m.set ("Loop0Start", "250");
    m.set ("Loop0End", "625");
}

void putLE (juce::MemoryBlock& b, size_t offset, juce::uint32 value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        b[offset + (size_t) i] = (char) (value >> (8 * i));
}

juce::MemoryBlock numbers (std::initializer_list<juce::uint32> values)
{
    juce::MemoryBlock b (values.size() * 4, true);
    size_t offset = 0;
    for (auto v : values)
        putLE (b, (offset++) * 4, v);
    return b;
}

juce::MemoryBlock operator+ (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

// A RIFF WAVE file of the given chunks (id, body), each odd body followed by a pad byte.
juce::MemoryBlock riff (const std::vector<std::pair<const char*, juce::MemoryBlock>>& chunks)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (0);
    out.write ("WAVE", 4);
    for (const auto& [id, body] : chunks)
    {
        out.write (id, 4);
        out.writeInt ((int) body.getSize());
        out << body;
        if ((body.getSize() & 1) != 0)
            out.writeByte (0);
    }
    auto bytes = out.getMemoryBlock();
    putLE (bytes, 4, (juce::uint32) bytes.getSize() - 8);
    return bytes;
}

juce::MemoryBlock fmtChunk()
{
    juce::MemoryBlock b (16, true);
    putLE (b, 0, 1, 2);
    putLE (b, 2, 1, 2);
    putLE (b, 4, 44100);
    putLE (b, 8, 88200);
    putLE (b, 12, 2, 2);
    putLE (b, 14, 16, 2);
    return b;
}

juce::MemoryBlock dataChunk (int frames)
{
    juce::MemoryBlock b ((size_t) frames * 2, true);
    for (size_t i = 0; i < b.getSize(); ++i)
        b[i] = (char) (i * 13 + 1);
    return b;
}

// The sampler chunk of the rich file: root 64, two loops (identifiers 11 and 12, the first a
// ping-pong loop), four bytes of sampler data.
juce::MemoryBlock samplerChunk (int loops = 2)
{
    auto b = numbers ({ 0x01000047, 5, 22676, 64, 0, 0, 0, (juce::uint32) loops, 4 });
    if (loops > 0)
        b = b + numbers ({ 11, 1, 100, 400, 0, 0 });
    if (loops > 1)
        b = b + numbers ({ 12, 0, 500, 900, 0, 3 });
    return b + blockOf ("QRN!");
}

// Offsets in the rich file's sampler chunk body.
constexpr size_t unityNote = 12, pitchFraction = 16, loop0Start = 36 + 8, loop0End = 36 + 12;

// A file as other programs write them: bext version 2 (UMID, loudness) with coding history,
// LIST INFO with a key the framework does not know, the sampler chunk above, two cue points,
// the audio, and an odd-sized chunk of an unknown kind with its pad byte.
juce::MemoryBlock richWav()
{
    juce::MemoryBlock bext (602, true);
    bext.copyFrom ("kick drum", 0, 9);
    bext.copyFrom ("Elsewhere", 256, 9);
    bext.copyFrom ("2024-05-0612:30:00", 320, 18);
    putLE (bext, 346, 2, 2); // version
    for (size_t i = 0; i < 64; ++i)
        bext[348 + i] = (char) (0xA0 + i); // UMID
    const int loudness[] = { -2300, 550, -120, -1800, -2010 };
    for (size_t i = 0; i < 5; ++i)
        putLE (bext, 412 + 2 * i, (juce::uint32) loudness[i], 2);
    bext = bext + blockOf ("A=PCM,F=44100,W=16,M=mono\r\n");

    const auto info = blockOf ("INFO") + blockOf ("INAM") + numbers ({ 5 }) + juce::MemoryBlock ("kick\0\0", 6)
                      + blockOf ("IQRN") + numbers ({ 8 }) + juce::MemoryBlock ("own key\0", 8);
    const auto cue = numbers ({ 2, 11, 100 }) + blockOf ("data") + numbers ({ 0, 0, 100, 12, 500 }) + blockOf ("data") + numbers ({ 0, 0, 500 });

    return riff ({ { "fmt ", fmtChunk() }, { "bext", bext }, { "LIST", info }, { "smpl", samplerChunk() }, { "cue ", cue }, { "data", dataChunk (1000) }, { "zqX1", blockOf ("odd!!") } });
}

juce::MemoryBlock patched (juce::MemoryBlock bytes, size_t base, std::initializer_list<std::pair<size_t, juce::uint32>> fields)
{
    for (const auto& [offset, value] : fields)
        putLE (bytes, base + offset, value);
    return bytes;
}

size_t find (const juce::MemoryBlock& haystack, const char* id)
{
    const auto* h = static_cast<const char*> (haystack.getData());
    return (size_t) (std::search (h, h + haystack.getSize(), id, id + 4) - h);
}

struct RewriterTest : ::testing::Test
{
    ScopedTestHome home;
    juce::File folder = home.folder().getChildFile ("Samples");

    void SetUp() override { folder.createDirectory(); }

    void expectRootAndLoop (const juce::File& file) const
    {
        const auto m = metadataOf (file);
        EXPECT_EQ (m["MidiUnityNote"], "60");
        EXPECT_EQ (m["Loop0Start"], "250");
        EXPECT_EQ (m["Loop0End"], "625");
    }

    // The old file, byte for byte, in the trash.
    void expectTrashed (const juce::File& file, const juce::MemoryBlock& before) const
    {
        const auto trashed = home.trashFiles().getChildFile (file.getFileName());
        EXPECT_TRUE (trashed.existsAsFile());
        EXPECT_TRUE (bytesOf (trashed) == before);
        EXPECT_TRUE (home.trashInfo().getChildFile (file.getFileName() + ".trashinfo").existsAsFile());
    }
};
} // namespace

TEST_F (RewriterTest, metadataRewriteKeepsAudioAndEveryOtherChunkAcrossFormats)
{
    struct Case
    {
        const char* name;
        int bits, channels;
        bool bext, foreignChunk;
    };

    const Case cases[] = {
        { "plain.wav", 16, 1, false, false },
        { "bext.wav", 16, 2, true, false },
        { "foreign.wav", 16, 1, false, true },
        { "deep.wav", 24, 2, false, true },
        { "float.wav", 32, 1, true, true },
        { "byte.wav", 8, 1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        Spec spec;
        spec.bits = c.bits;
        spec.channels = c.channels;
        if (c.bext)
            spec.metadata = juce::WavAudioFormat::createBWAVMetadata ("kick drum", "Quarnel tests", "ref", juce::Time (2020, 1, 2, 3, 4), 0, {});
        write (file, spec);
        if (c.foreignChunk)
            appendChunk (file, "ziNk", blockOf ("keep me, odd!")); // odd size: padded
        const auto before = bytesOf (file);
        const auto beforeReader = open (file);
        ASSERT_NE (beforeReader, nullptr);

        const auto result = WavFileRewriter::rewriteMetadata (file, setRootAndLoop);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        expectRootAndLoop (file);
        auto after = open (file);
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->bitsPerSample, beforeReader->bitsPerSample);
        EXPECT_EQ (after->usesFloatingPointData, beforeReader->usesFloatingPointData);
        EXPECT_EQ (after->lengthInSamples, beforeReader->lengthInSamples);
        EXPECT_EQ (after->numChannels, beforeReader->numChannels);

        // Same samples, read back bit for bit.
        juce::AudioBuffer<float> a ((int) after->numChannels, 1000), b ((int) after->numChannels, 1000);
        beforeReader->read (&b, 0, 1000, 0, true, true);
        after->read (&a, 0, 1000, 0, true, true);
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 1000 * sizeof (float)), 0);

        if (c.bext)
        {
            EXPECT_EQ (after->metadataValues[juce::WavAudioFormat::bwavDescription], "kick drum");
        }

        if (c.foreignChunk)
        {
            EXPECT_TRUE (contains (bytesOf (file), juce::MemoryBlock ("ziNk\x0d\0\0\0keep me, odd!", 21)));
        }

        expectTrashed (file, before);
    }

    // Nothing but the rewritten files is left in the folder (no temporary or keep files).
    EXPECT_EQ (namesIn (folder).joinIntoString (" "), "bext.wav byte.wav deep.wav float.wav foreign.wav plain.wav");
}

TEST_F (RewriterTest, refusalsLeaveTheFileByteIdentical)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        const char* reason;
    };

    const Case cases[] = {
        { "two-samplers.wav", [] (const juce::File& f)
          {
              const auto b = riff ({ { "fmt ", fmtChunk() }, { "smpl", samplerChunk() }, { "data", dataChunk (100) }, { "smpl", samplerChunk() } });
              f.replaceWithData (b.getData(), b.getSize());
          },
          "the file has more than one sampler chunk" },
        { "short-sampler.wav", [] (const juce::File& f)
          {
              auto sampler = samplerChunk (1);
              putLE (sampler, 28, 3); // three loops claimed, one there
              const auto b = riff ({ { "fmt ", fmtChunk() }, { "data", dataChunk (100) }, { "smpl", sampler } });
              f.replaceWithData (b.getData(), b.getSize());
          },
          "the file has a damaged sampler chunk" },
        { "double.wav", [] (const juce::File& f)
          { writeRaw (f, 3, 64, 100); },
          "the file cannot be read as WAV" },
        { "truncated.wav", [] (const juce::File& f)
          {
              write (f, {});
              appendChunk (f, "ziNk", blockOf ("12345678"));
              juce::MemoryBlock b = bytesOf (f);
              f.replaceWithData (b.getData(), b.getSize() - 3); // the last chunk runs past the end
          },
          "the file is damaged (a chunk runs past its end)" },
        { "text.wav", [] (const juce::File& f)
          { f.replaceWithText ("no audio here"); },
          "the file is no plain WAV file" },
        // The framework's XML parser never leaves an instruction inside the root followed by
        // text: the file is refused before it is read.
        { "endless-xml.wav", [] (const juce::File& f)
          {
              write (f, {});
              appendChunk (f, "axml", blockOf ("<a><?x?>text</a>"));
          },
          "the file is damaged" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        c.make (file);
        const auto before = bytesOf (file);

        const auto result = WavFileRewriter::rewriteMetadata (file, setRootAndLoop);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.reason);
        EXPECT_TRUE (bytesOf (file) == before);
    }

    // An edit of a value the rewriter cannot write is refused too.
    const auto file = folder.getChildFile ("rich.wav");
    const auto rich = richWav();
    file.replaceWithData (rich.getData(), rich.getSize());
    const auto result = WavFileRewriter::rewriteMetadata (file, [] (juce::StringPairArray& m, const juce::AudioFormatReader& r)
                                                          {
                                                              setRoot (m, r);
                                                              m.set (juce::WavAudioFormat::bwavDescription, "snare"); });
    EXPECT_EQ (result.getErrorMessage(), juce::String (juce::WavAudioFormat::bwavDescription) + " cannot be written");
    EXPECT_TRUE (bytesOf (file) == rich);

    EXPECT_FALSE (home.trashFiles().exists());
    EXPECT_EQ (namesIn (folder).size(), 7);
    EXPECT_TRUE (WavFileRewriter::rewriteMetadata (folder.getChildFile ("missing.wav"), setRootAndLoop).failed());
}

TEST_F (RewriterTest, withoutATrashTheOldFileIsKeptAsVerifiedBackup)
{
    // A plain file where the trash folder would go: nothing can be trashed.
    home.folder().getChildFile (".local/share").createDirectory();
    ASSERT_TRUE (home.folder().getChildFile (".local/share/Trash").replaceWithText ("in the way"));

    const auto file = folder.getChildFile ("a.wav");
    write (file, {});
    const auto before = bytesOf (file);

    ASSERT_TRUE (WavFileRewriter::rewriteMetadata (file, setRootAndLoop).wasOk());

    expectRootAndLoop (file);
    EXPECT_TRUE (bytesOf (folder.getChildFile ("a.wav.bak")) == before);
}

TEST_F (RewriterTest, audioRewriteBacksUpFirstAndRefusesWhatTheCheckRejects)
{
    const auto file = folder.getChildFile ("loop.wav");
    const auto backups = folder.getChildFile ("_preXfade");
    write (file, {});
    const auto original = bytesOf (file);
    auto audio = testAudio (1, 1000);
    audio.applyGain (0.5f);

    const auto accept = [] (juce::AudioFormatReader&, juce::String&)
    { return true; };
    const auto reject = [] (juce::AudioFormatReader&, juce::String& reason)
    {
        reason = "not this file's audio";
        return false;
    };

    // A sample format the framework's writer does not reproduce is refused for new audio.
    const auto deep = folder.getChildFile ("int32.wav");
    writeRaw (deep, 1, 32, 1000);
    const auto deepBefore = bytesOf (deep);
    EXPECT_EQ (WavFileRewriter::rewriteAudio (deep, audio, accept, setRootAndLoop, backups).getErrorMessage(), "unsupported sample format");
    EXPECT_TRUE (bytesOf (deep) == deepBefore);
    deep.deleteFile();

    // Refused: nothing written, no backup made, file untouched.
    const auto refused = WavFileRewriter::rewriteAudio (file, audio, reject, setRootAndLoop, backups);
    EXPECT_EQ (refused.getErrorMessage(), "not this file's audio");
    EXPECT_TRUE (bytesOf (file) == original);
    EXPECT_FALSE (backups.exists());

    ASSERT_TRUE (WavFileRewriter::rewriteAudio (file, audio, accept, setRootAndLoop, backups).wasOk());
    expectRootAndLoop (file);
    EXPECT_TRUE (bytesOf (backups.getChildFile ("loop.wav")) == original);
    expectTrashed (file, original);

    auto reader = open (file);
    juce::AudioBuffer<float> back (1, 1000);
    reader->read (&back, 0, 1000, 0, true, true);
    for (int i = 0; i < 1000; i += 37)
        EXPECT_NEAR (back.getSample (0, i), audio.getSample (0, i), 1.0f / 32768.0f);

    // A second write: the backup becomes the first result; the earlier backup goes to the trash.
    const auto firstResult = bytesOf (file);
    audio.applyGain (0.5f);
    ASSERT_TRUE (WavFileRewriter::rewriteAudio (file, audio, accept, setRootAndLoop, backups).wasOk());
    EXPECT_TRUE (bytesOf (backups.getChildFile ("loop.wav")) == firstResult);
    EXPECT_EQ (namesIn (backups).joinIntoString (" "), "loop.wav");

    int trashedCopiesOfOriginal = 0;
    for (const auto& f : home.trashFiles().findChildFiles (juce::File::findFiles, false))
        trashedCopiesOfOriginal += bytesOf (f) == original ? 1 : 0;
    EXPECT_EQ (trashedCopiesOfOriginal, 2); // the first write's old file and the replaced backup
}

TEST_F (RewriterTest, rootNoteAndLoopWritesChangeNothingButTheirFields)
{
    const auto file = folder.getChildFile ("rich.wav");
    const auto original = richWav();
    ASSERT_TRUE (file.replaceWithData (original.getData(), original.getSize()));
    ASSERT_NE (open (file), nullptr);
    const auto sampler = find (original, "smpl") + 8;

    // The root note: only the sampler chunk's root note and pitch fraction change.
    auto result = WavFileRewriter::rewriteMetadata (file, setRoot);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto afterRoot = patched (original, sampler, { { unityNote, 72 }, { pitchFraction, 128 } });
    EXPECT_TRUE (bytesOf (file) == afterRoot);
    expectTrashed (file, original);

    // The loop: the first loop's start and end change; its type (ping-pong), its identifier, the
    // second loop, the loop count and the sampler data stay.
    result = WavFileRewriter::rewriteMetadata (file, setRootAndFirstLoop);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (bytesOf (file) == patched (afterRoot, sampler, { { loop0Start, 250 }, { loop0End, 625 } }));

    const auto m = metadataOf (file);
    EXPECT_EQ (m["Loop0Type"], "1");
    EXPECT_EQ (m["Loop0Start"], "250");
    EXPECT_EQ (m["Loop1Start"], "500");
    EXPECT_EQ (m["NumSampleLoops"], "2");

    // The same values again: nothing to write, the file stays as it is.
    const auto before = bytesOf (file);
    ASSERT_TRUE (WavFileRewriter::rewriteMetadata (file, setRootAndFirstLoop).wasOk());
    EXPECT_TRUE (bytesOf (file) == before);
    EXPECT_EQ (namesIn (folder).joinIntoString (" "), "rich.wav");
}

TEST_F (RewriterTest, aMissingSamplerChunkOrLoopIsAddedAndEveryOtherByteKept)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool loop;
    };

    auto noPad = riff ({ { "fmt ", fmtChunk() }, { "data", dataChunk (100) }, { "zqX1", blockOf ("odd!!") } });
    noPad.setSize (noPad.getSize() - 1); // the last chunk's pad byte is missing
    putLE (noPad, 4, (juce::uint32) noPad.getSize() - 8);
    juce::MemoryBlock int32;
    {
        const auto f = folder.getChildFile ("raw.tmp");
        writeRaw (f, 1, 32, 100);
        int32 = bytesOf (f);
        f.deleteFile();
    }

    const Case cases[] = {
        { "no-sampler.wav", riff ({ { "fmt ", fmtChunk() }, { "data", dataChunk (100) } }), true },
        { "no-pad.wav", noPad, false },
        { "int32.wav", int32, false },
        { "no-loop.wav", riff ({ { "fmt ", fmtChunk() }, { "smpl", samplerChunk (0) }, { "data", dataChunk (100) } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());

        const auto result = WavFileRewriter::rewriteMetadata (file, c.loop ? setRootAndFirstLoop : setRoot);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto after = bytesOf (file);
        const auto m = metadataOf (file);
        EXPECT_EQ (m["MidiUnityNote"], "72");
        EXPECT_EQ (m["MidiPitchFraction"], "128");
        EXPECT_EQ (m["NumSampleLoops"], c.loop ? "1" : "0");
        EXPECT_EQ (m["Loop0Start"], c.loop ? "250" : "");
        EXPECT_EQ (m["Loop0End"], c.loop ? "625" : "");

        const auto at = find (c.bytes, "smpl");
        if (at == c.bytes.getSize())
        {
            // The old bytes (but the RIFF size), a pad byte where one was missing, the new chunk.
            auto expectedStart = c.bytes;
            if ((expectedStart.getSize() & 1) != 0)
                expectedStart.append ("", 1);
            putLE (expectedStart, 4, (juce::uint32) after.getSize() - 8);
            EXPECT_TRUE (juce::MemoryBlock (after.getData(), expectedStart.getSize()) == expectedStart);
            EXPECT_EQ (find (after, "smpl"), expectedStart.getSize());
            EXPECT_EQ (after.getSize(), expectedStart.getSize() + 8 + 36 + (c.loop ? 24 : 0));
        }
        else
        {
            // The loop goes in before the sampler data; every other byte stays.
            const auto body = at + 8;
            auto expected = c.bytes;
            expected.insert (numbers ({ 0, 0, 250, 625, 0, 0 }).getData(), 24, body + 36);
            expected = patched (expected, 0, { { 4, (juce::uint32) expected.getSize() - 8 }, { at + 4, 36 + 24 + 4 } });
            expected = patched (expected, body, { { unityNote, 72 }, { pitchFraction, 128 }, { 28, 1 } });
            EXPECT_TRUE (after == expected);
            EXPECT_EQ (m["SamplerData"], "4");
        }
    }

    // The framework also reads the root note from an instrument chunk (after the sampler
    // chunk here): its root note byte is written too, and nothing else of it.
    const auto file = folder.getChildFile ("inst.wav");
    const auto bytes = riff ({ { "fmt ", fmtChunk() }, { "smpl", samplerChunk (0) }, { "data", dataChunk (100) }, { "inst", juce::MemoryBlock ("\x30\x02\x00\x10\x7f\x01\x7f", 7) } });
    file.replaceWithData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (WavFileRewriter::rewriteMetadata (file, setRoot).wasOk());
    auto expected = patched (bytes, find (bytes, "smpl") + 8, { { unityNote, 72 }, { pitchFraction, 128 } });
    expected[find (bytes, "inst") + 8] = 72;
    EXPECT_TRUE (bytesOf (file) == expected);
    EXPECT_EQ (metadataOf (file)["MidiUnityNote"], "72");
}

TEST_F (RewriterTest, anAudioWriteThroughALinkChangesTheFileItNamesTrashesItsLeftoversAndBacksUpBesideTheLink)
{
    // The sample lives in a library folder; the folder the user works in links to it.
    const auto library = home.folder().getChildFile ("Library");
    ASSERT_TRUE (library.createDirectory());
    const auto target = library.getChildFile ("loop.wav");
    write (target, {});
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    const auto original = bytesOf (target);
    const auto link = folder.getChildFile ("loop.wav");
    ASSERT_EQ (::symlink ("../Library/loop.wav", link.getFullPathName().toRawUTF8()), 0);
    const auto leftover = library.getChildFile (".loop_temp9a.wav"); // of a rewrite killed long ago
    ASSERT_TRUE (leftover.replaceWithText ("cut short"));
    backDate (leftover);
    const auto backups = folder.getChildFile ("_preXfade");
    auto audio = testAudio (1, 1000);
    audio.applyGain (0.5f);

    const auto accept = [] (juce::AudioFormatReader&, juce::String&)
    { return true; };
    ASSERT_TRUE (WavFileRewriter::rewriteAudio (link, audio, accept, setRootAndLoop, backups).wasOk());

    EXPECT_EQ (link.getNativeLinkedTarget(), "../Library/loop.wav");
    expectRootAndLoop (target);
    struct stat info;
    ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_FALSE (backups.getChildFile ("loop.wav").isSymbolicLink());
    EXPECT_TRUE (bytesOf (backups.getChildFile ("loop.wav")) == original);
    expectTrashed (target, original);
    EXPECT_EQ (namesIn (folder).joinIntoString (" "), "_preXfade loop.wav");
    EXPECT_EQ (namesIn (backups).joinIntoString (" "), "loop.wav");
    EXPECT_EQ (namesIn (library).joinIntoString (" "), "loop.wav");
    EXPECT_EQ (home.trashedAs (leftover).loadFileAsString(), "cut short");
}
