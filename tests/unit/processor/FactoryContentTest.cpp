// The factory content the build makes and carries: presets that name every parameter in the
// framework's text form, samples with the metadata their wave modes rely on, and the unpacking.
#include "processor/FactoryContent.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/UserData.h"
#include "unit/support/CarriedArchive.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
// Goes through the juce::AudioProcessor base to get the parameter list, in the order each preset's
// parameter children are checked against below.
juce::Array<juce::AudioProcessorParameter*> hostParameters (QuarnelAudioProcessor& p)
{
    return static_cast<juce::AudioProcessor&> (p).getParameters();
}

// The zero and empty defaults are what readWav returns when the bytes are not a readable WAV, so
// such an entry then fails the frames > 0 check.
struct WavInfo
{
    juce::int64 frames = 0;
    double sampleRate = 0.0;
    juce::StringPairArray metadata;
};

WavInfo readWav (const juce::MemoryBlock& bytes)
{
    juce::WavAudioFormat wav;
    // The stream reads the block in place without copying it, so the bytes must outlive the
    // reader; passing true lets the format delete the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    if (reader == nullptr)
        return {};
    return { reader->lengthInSamples, reader->sampleRate, reader->metadataValues };
}

// Reads four bytes as a big-endian number with no bounds check; the caller asserts the block's
// size first (832 bytes, so the last read at 826 ends at 830).
juce::uint32 bigEndianAt (const juce::MemoryBlock& bytes, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (static_cast<const char*> (bytes.getData()) + offset);
}
} // namespace

TEST (FactoryContent, presetsNameEveryParameterInTheFrameworksTextForm)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto params = hostParameters (p);
    const auto samples = carriedArchiveEntries (FactoryContent::samplesArchive);

    // The default preset is carried apart from the presets archive, so it is added under its own
    // name to get the same checks.
    auto documents = carriedArchiveEntries (FactoryContent::presetsArchive);
    const auto defaultPreset = FactoryContent::find (FactoryContent::defaultPreset);
    documents["defaultPreset.quarnel"] = juce::MemoryBlock (defaultPreset.data, defaultPreset.size);
    EXPECT_GE (documents.size(), 6u);

    for (const auto& [name, bytes] : documents)
    {
        SCOPED_TRACE (name);
        const auto text = bytes.toString();
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);

        // Writing the parsed tree back must give the stored text exactly, so every preset must
        // already be in the framework's own XML output form.
        juce::MemoryOutputStream rewritten;
        xml->writeTo (rewritten);
        EXPECT_EQ (rewritten.toString(), text);

        EXPECT_EQ (xml->getTagName(), juce::String ("Parameters"));
        const auto* custom = xml->getChildElement (0);
        ASSERT_NE (custom, nullptr);
        EXPECT_EQ (custom->getTagName(), juce::String ("CUSTOM_DATA"));
        // Each relative sample path must name exactly one entry of the carried samples archive.
        for (const auto* key : { "SAMPLE_PATH_RELATIVE1", "SAMPLE_PATH_RELATIVE2" })
            EXPECT_EQ (samples.count (custom->getStringAttribute (key)), 1u) << key;
        EXPECT_EQ (custom->getStringAttribute ("SAMPLE_PATH_RELATIVE1"), "Samples/" + custom->getStringAttribute ("SAMPLE_PATH1"));

        // Child 0 is CUSTOM_DATA, and child 1 + i holds the host's parameter i, so one extra or
        // missing parameter shifts every id below.
        ASSERT_EQ (xml->getNumChildElements(), 1 + params.size());
        for (int i = 0; i < params.size(); ++i)
        {
            const auto* param = xml->getChildElement (1 + i);
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
            ASSERT_EQ (param->getStringAttribute ("id"), ranged->getParameterID());
            // Values are stored as plain values, not normalised ones, so they are checked against
            // the range's own start and end.
            const auto value = (float) param->getDoubleAttribute ("value");
            EXPECT_GE (value, ranged->getNormalisableRange().start) << ranged->getParameterID();
            EXPECT_LE (value, ranged->getNormalisableRange().end) << ranged->getParameterID();

            // The default preset gives every parameter its layout default, but for the loop
            // of its sample, set as loading that file sets it.
            const juce::StringArray fromTheSample { "ENABLE_LOOP1", "ENABLE_XFADE1", "LOOP_START1", "LOOP_LENGTH1" };
            if (name == "defaultPreset.quarnel" && ! fromTheSample.contains (ranged->getParameterID()))
            {
                // getDefaultValue is normalised; convertFrom0to1 turns it back into the plain
                // value the preset stores.
                EXPECT_NEAR (value, ranged->convertFrom0to1 (ranged->getDefaultValue()), 1.0e-4f) << ranged->getParameterID();
            }
        }
    }
}

TEST (FactoryContent, samplesCarryTheMetadataTheirModesUse)
{
    const auto samples = carriedArchiveEntries (FactoryContent::samplesArchive);
    size_t total = 0;

    for (const auto& [name, bytes] : samples)
    {
        // The size total counts every entry, WAV or not, before the 3 MiB check at the end.
        total += bytes.getSize();
        if (! name.endsWith (".wav"))
            continue;

        SCOPED_TRACE (name);
        const auto info = readWav (bytes);
        ASSERT_GT (info.frames, 0);
        EXPECT_EQ (info.sampleRate, 44100.0);

        if (name.startsWith ("Samples/Tones/"))
        {
            // The root note and loop points come from the WAV's metadata; the loop must start
            // after frame 0 and end before the last frame.
            const int root = info.metadata["MidiUnityNote"].getIntValue();
            const auto start = info.metadata["Loop0Start"].getLargeIntValue();
            const auto end = info.metadata["Loop0End"].getLargeIntValue();
            EXPECT_TRUE (root == 36 || root == 45 || root == 48 || root == 60) << root;
            EXPECT_GT (start, 0);
            EXPECT_LT (start, end);
            EXPECT_LT (end, info.frames);
            EXPECT_GT (info.frames, 2048);
        }
        else if (name.startsWith ("Samples/Single Cycle/"))
        {
            EXPECT_EQ (info.frames, 2048); // short enough to load as one cycle
        }
        else if (name.startsWith ("Samples/Wave Scan/"))
        {
            EXPECT_EQ (info.frames, 32 * 2048);
        }
    }

    EXPECT_LT (total, (size_t) 3 * 1024 * 1024);

    // The cues sit at even eighths, using integer division: with 96000 frames, cue 3 is at 3 *
    // 96000 / 8 = 36000.
    const auto cues = readWav (samples.at ("Samples/Loops/Beat Cues 120.wav"));
    ASSERT_EQ (cues.metadata["NumCuePoints"], juce::String ("8"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (cues.metadata["Cue" + juce::String (i) + "Offset"].getLargeIntValue(), i * cues.frames / 8);

    const auto& slices = samples.at ("Samples/Loops/Beat Slices 120.ot");
    const auto sliced = readWav (samples.at ("Samples/Loops/Beat Slices 120.wav"));
    // The size is asserted before the reads, which go up to offset 58 + 12 * 15 = 238 and to 826.
    // The number at 826 must be 16, and each number from 58 on, 12 bytes apart, must be i
    // sixteenths of the paired WAV's frames.
    ASSERT_EQ (slices.getSize(), 832u);
    ASSERT_EQ (bigEndianAt (slices, 826), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ ((juce::int64) bigEndianAt (slices, 58 + 12 * i), (juce::int64) i * sliced.frames / 16);

    // The trees' two default samples are among them.
    EXPECT_EQ (samples.count (juce::String ("Samples/") + factorySamples::defaultSample1), 1u);
    EXPECT_EQ (samples.count (juce::String ("Samples/") + factorySamples::defaultSample2), 1u);
}

TEST (FactoryContent, unpackingSkipsForeignEntriesAndStopsAtTheFirstFailure)
{
    ScopedTestHome home;
    const auto target = home.folder().getChildFile ("data");
    target.createDirectory();

    juce::ZipFile::Builder builder;
    auto add = [&] (const juce::String& path, const juce::String& text)
    {
        // Each entry's stream keeps its own copy of the text, so the temporary string may go once
        // addEntry returns.
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, path, juce::Time::getCurrentTime());
    };
    // The entries are in this order so that a.txt is written, the __MACOSX and ../ entries are
    // skipped, blocked/b.txt fails, and z.txt comes after the failure.
    add ("Top/a.txt", "a");
    add ("__MACOSX/Top/._a.txt", "resource fork");
    add ("../escape.txt", "outside");
    add ("Top/blocked/b.txt", "b");
    add ("Top/z.txt", "z");

    juce::MemoryOutputStream zipped;
    ASSERT_TRUE (builder.writeToStream (zipped, nullptr));

    // A file where an entry needs a folder: the unpacking stops there.
    target.getChildFile ("Top").createDirectory();
    ASSERT_TRUE (target.getChildFile ("Top/blocked").replaceWithText ("in the way"));

    // A false result still leaves the entries written before the failure in place, while nothing
    // after it is written.
    EXPECT_FALSE (FactoryContent::unpackArchive ({ zipped.getData(), zipped.getDataSize() }, target));
    EXPECT_EQ (target.getChildFile ("Top/a.txt").loadFileAsString(), "a");
    EXPECT_FALSE (target.getChildFile ("__MACOSX").exists());
    EXPECT_FALSE (home.folder().getChildFile ("escape.txt").exists());
    EXPECT_EQ (target.getChildFile ("Top/blocked").loadFileAsString(), "in the way");
    EXPECT_FALSE (target.getChildFile ("Top/z.txt").exists());

    // Empty data fails to unpack, and an unknown name finds nothing.
    EXPECT_FALSE (FactoryContent::unpackArchive ({}, target));
    EXPECT_FALSE (FactoryContent::find ("no such file.zip").isPresent());
}
