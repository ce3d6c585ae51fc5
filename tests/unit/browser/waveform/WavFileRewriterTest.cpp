// Rewriting a user's WAV file: what the new file holds, what happens to the old one, and that
// every refusal leaves the old file byte for byte as it was.
#include "browser/waveform/WavFileRewriter.h"
#include "unit/browser/waveform/WavFixtures.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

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
        { "int32.wav", [] (const juce::File& f)
          { writeRaw (f, 1, 32, 100); },
          "unsupported sample format" },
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

    EXPECT_FALSE (home.trashFiles().exists());
    EXPECT_EQ (namesIn (folder).size(), 4);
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
