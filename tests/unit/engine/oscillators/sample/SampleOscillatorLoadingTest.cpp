// Loading sample files into the oscillator: metadata, companion slice files, folder list and
// the embedded-audio exchange, including files and documents made to mislead.

#include "unit/support/SampleOscillatorFixture.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"

#include "engine/oscillators/sample/SliceFileRecord.h"

#include <cmath>
#include <cstring>

using namespace oscfixture;

namespace
{
using SampleOscillatorLoading = OscillatorTest;

// Builds a one-channel WAV description whose frames come from ramp with the given peak, using
// WavSpec's remaining defaults, so tests only set the headers and chunks they exercise.
WavSpec monoWav (int frames, float peak = 0.5f)
{
    WavSpec spec;
    spec.frames = ramp (frames, peak);
    return spec;
}
} // namespace

// Checks that a stereo file is read at its own rate and written into the oscillator's buffers and
// the custom data tree.
TEST_F (SampleOscillatorLoading, fileIsReadScaledToPeakAndPathsWritten)
{
    const auto file = folder.getChildFile ("Tone.wav");
    WavSpec spec;
    spec.channels = 2;
    spec.rate = 48000;
    // Frames are interleaved, so each pass adds one left and one right value; the single -0.5 at
    // frame 1234 is the loudest value in the file.
    for (int i = 0; i < 3000; ++i)
    {
        spec.frames.push_back (i == 1234 ? -0.5f : 0.25f);
        spec.frames.push_back (0.1f);
    }
    writeWav (file, spec);
    // Taken just before the load so the final check proves that this load caused a refresh.
    const int refreshBefore = refreshCount();

    // The second argument asks for the file's metadata to be applied, as the restore test below
    // shows by passing false.
    osc->loadSample (file, true);

    const auto& audio = osc->getLoadedAudio();
    ASSERT_EQ (audio.getNumChannels(), 2);
    ASSERT_EQ (audio.getNumSamples(), 3000);
    // The peak of 0.5 is raised to 0.9, a gain of 1.8, which also fixes the next two values: 0.25
    // x 1.8 = 0.45 and 0.1 x 1.8 = 0.18.
    EXPECT_NEAR (audio.getMagnitude (0, 0, 3000), 0.9f, 1.0e-6f);
    EXPECT_NEAR (audio.getSample (0, 0), 0.45f, 1.0e-3f);
    EXPECT_NEAR (audio.getSample (1, 0), 0.18f, 1.0e-3f);
    EXPECT_EQ (osc->getSampleLength(), 3000);
    EXPECT_EQ (osc->getFileSampleRate(), 48000);
    EXPECT_EQ (osc->getChannelCount(), 2);
    // The play buffer shared with the fixture is filled with the same length as the loaded audio.
    EXPECT_EQ (playBuffer->getNumSamples(), 3000);

    EXPECT_EQ ((double) customData[ids::FILE_SAMPLERATE1], 48000.0);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), file.getFullPathName());
    // The relative path is measured from the fixture's data folder, and the last used path is the
    // file's folder rather than the file.
    EXPECT_EQ (customData[ids::SAMPLE_PATH_RELATIVE1].toString(), file.getRelativePathFrom (dataFolder));
    EXPECT_EQ (customData[ids::LAST_USED_PATH1].toString(), folder.getFullPathName());
    EXPECT_EQ ((int) customData[ids::ROOT_NOTE1], 60); // no smpl chunk
    EXPECT_GT (refreshCount(), refreshBefore);
}

// All-zero audio has no peak, and the scaling must leave it at zero rather than amplify it.
TEST_F (SampleOscillatorLoading, silentFileStaysSilent)
{
    const auto file = folder.getChildFile ("Silence.wav");
    WavSpec spec;
    spec.frames.assign (4000, 0.0f);
    writeWav (file, spec);

    osc->loadSample (file, true);

    ASSERT_EQ (osc->getLoadedAudio().getNumSamples(), 4000);
    EXPECT_EQ (osc->getLoadedAudio().getMagnitude (0, 0, 4000), 0.0f);
}

TEST_F (SampleOscillatorLoading, aiffFileLoadsWithItsRootNote)
{
    const auto file = folder.getChildFile ("Pad.aif");
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", "48");
    // MidiUnityNote is the metadata key the AIFF writer turns into the file's root note, here 48
    // instead of the default 60.
    writeAiff (file, ramp (3000, 0.25f), 22050, metadata);

    osc->loadSample (file, true);

    EXPECT_EQ (osc->getSampleLength(), 3000);
    EXPECT_EQ (osc->getFileSampleRate(), 22050);
    EXPECT_NEAR (osc->getLoadedAudio().getMagnitude (0, 0, 3000), 0.9f, 1.0e-6f);
    EXPECT_EQ ((int) customData[ids::ROOT_NOTE1], 48);
    EXPECT_EQ (osc->getRootNote(), 48);
    // Index -1 means the loaded file has no place in the folder list.
    EXPECT_EQ (osc->getCurrentIndex(), -1); // not a WAV file, so not in the folder list
}

// The loading table: what a file's length and metadata do to the wave mode and loop settings.
TEST_F (SampleOscillatorLoading, lengthAndMetadataChooseTheMode)
{
    // One row of the table: the file to write, the auto-mode switch, and the mode, slice count and
    // loop parameters expected afterwards.
    struct Case
    {
        const char* name;
        int frames;
        std::vector<Loop> loops;
        std::vector<juce::uint32> cues;
        bool autoMode;
        int expectedMode; // the mode before loading is 7
        int expectedSlices; // children of SLICES1
        float loopStart, loopLength; // expected parameter values
        bool loopOn, xfadeOn;
    };

    // 2048 frames is the longest file taken as a single cycle; one frame more leaves mode 7 in
    // place. With loop points 1000 to 3000 in 5000 frames the start is 1000 / 5000 = 0.2 and the
    // length 0.5 = 2000 / (5000 - 1000), measured against what follows the start; an end of 90000
    // is held at 5000, so its length is (5000 - 1000) / 4000 = 1.0. Cases with no usable loop
    // expect the same 0.3 and 0.8 as the too-long file.
    const Case cases[] = {
        { "single cycle", 2048, {}, {}, true, ZQ_SampleOscillator::cycle, 0, 0.0f, 1.0f, true, false },
        { "just too long", 2049, {}, {}, true, 7, 0, 0.3f, 0.8f, true, true },
        { "loop points", 5000, { { 1000, 3000 } }, {}, true, ZQ_SampleOscillator::poly, 0, 0.2f, 0.5f, true, false },
        { "loop, no auto", 5000, { { 1000, 3000 } }, {}, false, 7, 0, 0.2f, 0.5f, true, false },
        { "inverted loop", 5000, { { 3000, 1000 } }, {}, true, ZQ_SampleOscillator::poly, 0, 0.3f, 0.8f, true, true },
        { "two cues read the loop", 5000, { { 1000, 3000 } }, { 0, 2000 }, true, ZQ_SampleOscillator::poly, 0, 0.2f, 0.5f, true, false },
        { "three cues slice", 5000, { { 1000, 3000 } }, { 0, 1500, 3500 }, true, ZQ_SampleOscillator::chainMap, 4, 0.3f, 0.8f, false, false },
        { "short file with cues", 2000, {}, { 0, 500, 1000 }, true, ZQ_SampleOscillator::cycle, 4, 0.0f, 1.0f, true, false },
        { "loop end past the end", 5000, { { 1000, 90000 } }, {}, true, ZQ_SampleOscillator::poly, 0, 0.2f, 1.0f, true, false },
    };

    // Counts cases so that each writes a new file name and no load reads a file an earlier case
    // wrote.
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the layout's defaults.
        for (auto* p : host.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
        setParam ("AUTO_MODE1", c.autoMode ? 1.0f : 0.0f);
        // A mode of 7 matches none of the modes the table expects, so a case that leaves the mode
        // alone shows up as 7.
        customData.setProperty (ids::WAV_MODE1, 7, nullptr);

        WavSpec spec = monoWav (c.frames);
        // Loops travel in the smpl chunk and cue offsets in the cue chunk, and each chunk is
        // written only when the case has entries for it.
        spec.withSmpl = ! c.loops.empty();
        spec.loops = c.loops;
        spec.withCue = ! c.cues.empty();
        spec.claimedCues = (juce::uint32) c.cues.size();
        spec.cueOffsets = c.cues;
        const auto file = folder.getChildFile ("case" + juce::String (n++) + ".wav");
        writeWav (file, spec);

        osc->loadSample (file, true);

        EXPECT_EQ (waveMode(), c.expectedMode);
        // Cue slices include a closing entry at the sample's end, so three cues give 4 children.
        EXPECT_EQ (slices.getNumChildren(), c.expectedSlices);
        EXPECT_NEAR (param ("LOOP_START1"), c.loopStart, 1.0e-4f);
        EXPECT_NEAR (param ("LOOP_LENGTH1"), c.loopLength, 1.0e-4f);
        EXPECT_EQ (param ("ENABLE_LOOP1") != 0.0f, c.loopOn);
        EXPECT_EQ (param ("ENABLE_XFADE1") != 0.0f, c.xfadeOn);
    }
}

// Checks that three cue points become slices and that the load switches to chain settings over
// values set beforehand.
TEST_F (SampleOscillatorLoading, cuePointsBecomeSlicesWithChainSettings)
{
    WavSpec spec = monoWav (8000);
    spec.withCue = true;
    spec.claimedCues = 3;
    spec.cueOffsets = { 0, 2000, 6000 };
    const auto file = folder.getChildFile ("Loop.wav");
    writeWav (file, spec);
    // Unison and edge fade are set to values other than their load results, so the checks below
    // prove the load wrote them.
    setParam ("UNI_AMT1", 5.0f);
    setParam ("FADE_EDGES1", 0.5f);

    osc->loadSample (file, true);

    // The cue offsets 0, 2000 and 6000 are followed by the sample's length, 8000, as the closing
    // slice.
    EXPECT_EQ (sliceValues (slices), (std::vector<int> { 0, 2000, 6000, 8000 }));
    // The percentage is the start over the length, 2000 / 8000 = 0.25, and the closing slice's is
    // 8000 / 8000 = 1.0.
    EXPECT_DOUBLE_EQ ((double) slices.getChild (1)[ids::PERCENTAGE], 0.25);
    EXPECT_DOUBLE_EQ ((double) slices.getChild (3)[ids::PERCENTAGE], 1.0);
    EXPECT_EQ ((int) slices[ids::SLICE_TOTAL], 0); // not written on the cue path
    EXPECT_EQ (waveMode(), ZQ_SampleOscillator::chainMap);
    // Chain mode is checked in two places, the tree's FADE_MODE1 and the parameter of the same
    // name, and the two must agree.
    EXPECT_EQ ((int) customData[ids::FADE_MODE1], 1);
    EXPECT_EQ (param ("ENABLE_LOOP1"), 0.0f);
    EXPECT_NEAR (param ("FADE_DECAY1"), 1.0f, 1.0e-6f);
    EXPECT_EQ (param ("FADE_MODE1"), 1.0f);
    EXPECT_EQ (param ("FADE_EDGES1"), 0.0f);
    EXPECT_EQ (param ("UNI_AMT1"), 1.0f);
    // The unison amount set to 5 above falls to 1, and the oscillator's own voice count follows
    // the parameter.
    EXPECT_EQ (osc->getUnisonCount(), 1);
}

// Checks how the smpl chunk's unity note and pitch fraction become the root note and the
// FINE_TUNE1 parameter.
TEST_F (SampleOscillatorLoading, unityNoteAndPitchFraction)
{
    struct Case
    {
        juce::uint32 unity, fraction;
        int expectedRoot;
        float expectedFineTune; // the fine tune is 0.3 before loading
    };

    // Fractions up to 256 are read as fine tune x 256, so 64 gives 0.25. Larger ones are read as a
    // share of 2^32, so 0x40000000 gives 0.25 and 257 gives almost 0. Notes above 127, such as
    // 200, are held at 127.
    const Case cases[] = {
        { 72, 0, 72, 0.3f }, // no fraction leaves the fine tune alone
        { 0xffffffffu, 0, 127, 0.3f }, // a giant root note is clamped
        { 200, 0, 127, 0.3f },
        // This program's own unit: fine tune x 256.
        { 60, 64, 60, 0.25f },
        { 60, 128, 60, 0.5f },
        { 60, 256, 60, 1.0f },
        // Everything else in the format's unit, 2^32 per semitone.
        { 60, 257, 60, 0.0f },
        { 60, 0x40000000u, 60, 0.25f },
        { 60, 0x7fffffffu, 60, 0.5f },
        { 60, 0x80000000u, 60, 0.5f },
        { 60, 0xc0000000u, 60, 0.75f },
        { 60, 0xfffffeffu, 60, 1.0f },
        // A small negative fraction written as a signed number (-128, -64, -256) leaves it.
        { 60, 0xffffff80u, 60, 0.3f },
        { 60, 0xffffffc0u, 60, 0.3f },
        { 60, 0xffffff00u, 60, 0.3f },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        // The fine tune is reset to 0.3 before each case, so a case that leaves it alone expects
        // 0.3.
        setParam ("FINE_TUNE1", 0.3f);
        WavSpec spec = monoWav (4000);
        spec.withSmpl = true;
        spec.unityNote = c.unity;
        spec.pitchFraction = c.fraction;
        const auto file = folder.getChildFile ("note" + juce::String (n++) + ".wav");
        writeWav (file, spec);

        osc->loadSample (file, true);

        EXPECT_EQ ((int) customData[ids::ROOT_NOTE1], c.expectedRoot) << c.unity;
        EXPECT_EQ (osc->getRootNote(), c.expectedRoot);
        // The fraction is printed in hex on failure because the cases are written in hex.
        EXPECT_NEAR (param ("FINE_TUNE1"), c.expectedFineTune, 1.0e-4f) << juce::String::toHexString ((juce::int64) c.fraction);
    }
}

// Passing false loads the audio and records the path, but ignores the file's root note, fine tune
// and loop, and keeps existing slices and mode.
TEST_F (SampleOscillatorLoading, restoreLoadLeavesMetadataAlone)
{
    WavSpec spec = monoWav (5000);
    spec.withSmpl = true;
    spec.unityNote = 40;
    spec.pitchFraction = 64;
    spec.loops = { { 1000, 3000 } };
    const auto file = folder.getChildFile ("Restored.wav");
    writeWav (file, spec);

    // Two slices placed by hand stand for a restored session; a metadata load would replace them.
    slices.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, 0, nullptr), nullptr);
    slices.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, 5000, nullptr), nullptr);
    customData.setProperty (ids::WAV_MODE1, 3, nullptr);

    osc->loadSample (file, false);

    EXPECT_EQ (osc->getSampleLength(), 5000);
    // The smpl chunk says 40, 64 and loop start 1000, but the root stays 60, the fine tune stays 0
    // and the loop start keeps its earlier value.
    EXPECT_EQ ((int) customData[ids::ROOT_NOTE1], 60);
    EXPECT_EQ (param ("FINE_TUNE1"), 0.0f);
    EXPECT_NEAR (param ("LOOP_START1"), 0.3f, 1.0e-6f);
    EXPECT_EQ (slices.getNumChildren(), 2);
    EXPECT_EQ (waveMode(), 3);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), file.getFullPathName());
}

// Each bad input must leave the earlier sample, buffers, path and refresh count exactly as they
// were.
TEST_F (SampleOscillatorLoading, unreadableOrEmptyFilesChangeNothing)
{
    const auto good = folder.getChildFile ("Good.wav");
    writeWav (good, monoWav (3000));
    osc->loadSample (good, true);
    const int refresh = refreshCount();

    const auto text = folder.getChildFile ("Notes.wav");
    // A file with a .wav name but text inside checks that the name alone does not make a file
    // load.
    text.replaceWithText ("not audio at all");
    WavSpec emptySpec;
    const auto empty = folder.getChildFile ("Empty.wav");
    writeWav (empty, emptySpec);

    // The list covers a non-audio file, a WAV with no frames, a path that does not exist, and a
    // folder.
    for (const auto& bad : { text, empty, folder.getChildFile ("Missing.wav"), folder })
    {
        osc->loadSample (bad, true);
        EXPECT_EQ (osc->getSampleLength(), 3000);
        EXPECT_EQ (osc->getLoadedAudio().getNumSamples(), 3000);
        EXPECT_EQ (playBuffer->getNumSamples(), 3000);
        EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), good.getFullPathName());
        EXPECT_EQ (refreshCount(), refresh);
    }
}

//==============================================================================
TEST (SliceFileRecord, readsCountAndStartsBigEndian)
{
    // A temporary file keeps this plain test out of the fixture's sample folder.
    const auto file = juce::File::createTempFile (".ot");
    // Three slices at 0, 1000 and 2500; writeOt's last argument is a filler byte that is checked
    // below at both ends of the record.
    writeOt (file, 3, { 0, 1000, 2500 }, 900, 0x5a);

    SliceFileRecord record;
    // The record is filled with 0xff first, so the checks show that the read replaced its
    // contents.
    record.bytes.fill (0xff);
    readOtFile (file, record);

    EXPECT_EQ (record.getSliceCount(), 3);
    EXPECT_EQ (record.getSliceStart (0), 0);
    EXPECT_EQ (record.getSliceStart (1), 1000);
    EXPECT_EQ (record.getSliceStart (2), 2500);
    // Index 64 is past the table's 64 entries, and an index outside the table reads 0.
    EXPECT_EQ (record.getSliceStart (64), 0);
    // The record holds the first 832 bytes of the file, so the filler byte appears at indexes 0
    // and 831.
    EXPECT_EQ (record.bytes[0], 0x5a); // the record is the file's first 832 bytes
    EXPECT_EQ (record.bytes[831], 0x5a);

    // Counts that cannot be used: limited to the table, negative as none; short files give none.
    writeOt (file, 1000, {});
    // A count of 1000 is held at the table's 64 entries.
    readOtFile (file, record);
    EXPECT_EQ (record.getSliceCount(), 64);
    // 0xffffffff is a negative count when read as signed, and it gives no slices.
    writeOt (file, 0xffffffffu, {});
    readOtFile (file, record);
    EXPECT_EQ (record.getSliceCount(), 0);
    // The file is one byte short of a full record, so its count and starts read as zero.
    writeOt (file, 3, { 0, 1, 2 }, 831);
    readOtFile (file, record);
    EXPECT_EQ (record.getSliceCount(), 0);
    EXPECT_EQ (record.getSliceStart (1), 0);
    // A path that does not exist also leaves a record with no slices.
    readOtFile (juce::File ("/nonexistent/x.ot"), record);
    EXPECT_EQ (record.getSliceCount(), 0);
    file.deleteFile();
}

// Checks that a companion slice file gives the slices and that choosing the companion loads the
// WAV that shares its name.
TEST_F (SampleOscillatorLoading, companionFileGivesSlicesAndLoadsTheWav)
{
    // Names differ in case as they may on a case-insensitive system.
    const auto wav = folder.getChildFile ("Break.WAV");
    writeWav (wav, monoWav (5000));
    const auto ot = folder.getChildFile ("Break.ot");
    writeOt (ot, 3, { 0, 1000, 2500 });

    osc->loadSample (ot, true); // choosing the companion loads the WAV of that name

    EXPECT_EQ (osc->getSampleLength(), 5000);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), wav.getFullPathName());
    EXPECT_EQ (sliceValues (slices), (std::vector<int> { 0, 1000, 2500, 5000 }));
    // Companion slices get start / length as a float percentage, 1000 / 5000 = 0.2, unlike the
    // double used on the cue path.
    EXPECT_DOUBLE_EQ ((double) slices.getChild (1)[ids::PERCENTAGE], (double) 0.2f);
    // On this path the closing entry has no percentage, while the cue path gives its closing slice
    // 1.0.
    EXPECT_FALSE (slices.getChild (3).hasProperty (ids::PERCENTAGE));
    // SLICE_TOTAL counts the companion's slices without the closing entry: 3 here and 64 at most.
    EXPECT_EQ ((int) slices[ids::SLICE_TOTAL], 3);
    EXPECT_EQ (waveMode(), ZQ_SampleOscillator::chainMap);
}

// Checks that malformed or extreme companion files give slice starts only within the 5000-frame
// sample and never more than 64 slices.
TEST_F (SampleOscillatorLoading, hostileCompanionFilesStayInsideTheSample)
{
    const auto wav = folder.getChildFile ("Hit.wav");
    writeWav (wav, monoWav (5000));
    const auto ot = folder.getChildFile ("HIT.OT");

    struct Case
    {
        juce::uint32 count;
        std::vector<juce::uint32> starts;
        int size;
        std::vector<int> expected;
    };

    // Each row gives the count written in the header, the starts, the file size in bytes, and the
    // slice values expected. An empty expected list stands for the capped case, which is checked
    // by its sizes.
    const Case cases[] = {
        { 0, {}, 832, { 5000 } }, // no slices: the closing entry only
        { 3, { 0, 1000, 2500 }, 700, { 5000 } }, // short file: no slices
        { 0xffffffffu, { 1, 2 }, 832, { 5000 } }, // negative count
        { 2, { 0x80000000u, 99999999 }, 832, { 0, 5000, 5000 } }, // starts clamped to the sample
        { 5000, std::vector<juce::uint32> (64, 7), 832, {} }, // count limited to the table
    };

    for (const auto& c : cases)
    {
        // The companion is rewritten before each load, and the WAV is what is chosen, so the
        // companion is found through the WAV's name.
        writeOt (ot, c.count, c.starts, c.size);
        osc->loadSample (wav, true);

        if (c.expected.empty())
        {
            // A count of 5000 is held at 64 slices, plus the closing entry, for 65 children.
            EXPECT_EQ (slices.getNumChildren(), 65);
            EXPECT_EQ ((int) slices[ids::SLICE_TOTAL], 64);
        }
        else
        {
            EXPECT_EQ (sliceValues (slices), c.expected) << c.count;
        }

        // Even when a row gives no slices, loading a sample that has a companion selects chain
        // mode.
        EXPECT_EQ (waveMode(), ZQ_SampleOscillator::chainMap);
    }

    // An AIFF file with a companion but no WAV of that name loads nothing.
    const auto aif = folder.getChildFile ("Lone.aif");
    // No Lone.wav exists, so the load finds nothing to read and the path still names Hit.wav from
    // the rows above.
    writeAiff (aif, ramp (3000), 44100, {});
    writeOt (folder.getChildFile ("Lone.ot"), 1, { 0 });
    osc->loadSample (aif, true);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), wav.getFullPathName());
}

// Checks that headers claiming far more cues, data or frames than the file holds are bounded by
// what the file really contains.
TEST_F (SampleOscillatorLoading, hostileWavHeadersAreBounded)
{
    // A cue chunk claiming two billion cues with three present: three slices, at once.
    WavSpec cues = monoWav (6000);
    cues.withCue = true;
    cues.claimedCues = 2000000000u;
    // The cue chunk holds only three entries although it claims two billion; the offset 0xfffffff0
    // is held at the end, 6000, and the closing entry adds another 6000.
    cues.cueOffsets = { 0, 3000, 0xfffffff0u };
    const auto cueFile = folder.getChildFile ("Cues.wav");
    writeWav (cueFile, cues);
    osc->loadSample (cueFile, true);
    EXPECT_EQ (sliceValues (slices), (std::vector<int> { 0, 3000, 6000, 6000 }));

    // A data chunk claiming far more than the file holds: only what is there is read.
    WavSpec liar = monoWav (3000);
    // The data chunk claims almost 2 GB while the file holds about 3000 frames.
    liar.claimedDataBytes = 0x7ffffff0;
    const auto liarFile = folder.getChildFile ("Liar.wav");
    writeWav (liarFile, liar);
    osc->loadSample (liarFile, true);
    // (the bound is the file's size, headers included)
    EXPECT_GE (osc->getSampleLength(), 3000);
    EXPECT_LE (osc->getSampleLength(), 3100);
    EXPECT_EQ (osc->getLoadedAudio().getNumSamples(), osc->getSampleLength());

    // The same with a sample size the framework works out as 2 bits (from a byte rate of two
    // bytes per frame over 8 channels): at most a frame per byte of the file.
    {
        // The WAV is built by hand because its fmt fields are values WavSpec does not produce.
        juce::MemoryOutputStream fmt, body;
        fmt.writeShort (1);
        fmt.writeShort (8);
        fmt.writeInt (44100);
        // The byte rate of 88200 over 44100 frames a second and 8 channels works out to 2 bits per
        // sample.
        fmt.writeInt (88200);
        fmt.writeShort (2);
        fmt.writeShort (8976);
        writeChunk (body, "fmt ", fmt.getMemoryBlock());
        // The data chunk carries 100 zero bytes but claims 0xfffcabfc.
        writeChunk (body, "data", juce::MemoryBlock (100, true), 0xfffcabfcu);

        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        // The RIFF size counts the WAVE tag plus the chunks.
        wav.writeInt ((int) body.getDataSize() + 4);
        wav.write ("WAVE", 4);
        wav << body.getMemoryBlock();

        const auto tiny = folder.getChildFile ("Tiny.wav");
        tiny.replaceWithData (wav.getData(), wav.getDataSize());
        osc->loadSample (tiny, true);
        // The bound is loose on purpose: no more frames than the file has bytes.
        EXPECT_LE ((juce::int64) osc->getLoadedAudio().getNumSamples(), tiny.getSize());
    }

    // A one-frame sample loads (and is a single cycle).
    const auto one = folder.getChildFile ("One.wav");
    // One frame is far below the 2048-frame single-cycle limit, and its one value is still raised
    // to the 0.9 peak.
    writeWav (one, monoWav (1));
    osc->loadSample (one, true);
    EXPECT_EQ (osc->getSampleLength(), 1);
    EXPECT_EQ (waveMode(), ZQ_SampleOscillator::cycle);
    EXPECT_NEAR (playBuffer->getSample (0, 0), 0.9f, 1.0e-6f);
}

//==============================================================================
// The folder list holds the WAV files the sample browser shows, hidden ones left out.
TEST_F (SampleOscillatorLoading, folderListWalksWavFilesInOrder)
{
    // The set mixes upper and lower case WAV names with files that must be left out: an AIFF, a
    // text file, a name starting with "._" and a hidden temporary copy.
    for (auto name : { "c.Wav", "a.wav", "B.WAV", "d.aif", "notes.txt", "._a.wav", ".a_temp1234abcd.wav" })
        writeWav (folder.getChildFile (name), monoWav (3000));
    // A folder whose name ends in .wav must not be listed, and the file inside it must not be
    // listed either.
    folder.getChildFile ("sub.wav").createDirectory();
    writeWav (folder.getChildFile ("sub.wav").getChildFile ("e.wav"), monoWav (3000));

    osc->loadSample (folder.getChildFile ("a.wav"), true);

    const auto& list = osc->getFolderList();
    // Only the three visible WAV files remain, sorted without regard to case: a, B, c.
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].getFileName(), "a.wav");
    EXPECT_EQ (list[1].getFileName(), "B.WAV");
    EXPECT_EQ (list[2].getFileName(), "c.Wav");
    EXPECT_EQ (osc->getCurrentIndex(), 0);

    // Stepping past either end of the list does nothing rather than wrapping around.
    osc->loadAdjacentSample (false); // previous on the first: nothing
    EXPECT_EQ (osc->getCurrentIndex(), 0);
    osc->loadAdjacentSample (true);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), list[1].getFullPathName());
    osc->loadAdjacentSample (true);
    EXPECT_EQ (osc->getCurrentIndex(), 2);
    osc->loadAdjacentSample (true); // next on the last: nothing
    EXPECT_EQ (osc->getCurrentIndex(), 2);
    EXPECT_EQ (customData[ids::SAMPLE_PATH1].toString(), list[2].getFullPathName());

    // The list is kept while loads stay in the folder: a new file is seen only after a rescan.
    writeWav (folder.getChildFile ("0.wav"), monoWav (3000));
    osc->loadAdjacentSample (false);
    EXPECT_EQ (osc->getFolderList().size(), 3);

    // The random pick comes from the same list, so the loaded path must be one of its files.
    osc->loadRandomSample();
    EXPECT_TRUE (osc->getFolderList().contains (juce::File (customData[ids::SAMPLE_PATH1].toString())));
}

// A rewrite of a sample killed part-way leaves a full hidden copy beside it, where no start's
// clean-up looks: its next load moves a copy untouched for a minute to the trash (beside the file
// a link names, for a link) and leaves one a rewrite may be writing right now.
TEST_F (SampleOscillatorLoading, aLoadTrashesTheStaleCopiesAnInterruptedRewriteLeftBesideTheSample)
{
    // ScopedTestHome provides a trash for the test, read below through trashedAs.
    ScopedTestHome home;
    const auto tones = folder.getChildFile ("Samples/Tones");
    const auto links = folder.getChildFile ("Links");
    ASSERT_TRUE (tones.createDirectory() && links.createDirectory());
    writeWav (tones.getChildFile ("Warm Saw C3.wav"), monoWav (3000));
    writeWav (tones.getChildFile ("Bright.wav"), monoWav (3000));
    // The link in Links points at the real Bright.wav in Tones, so loading through the link must
    // clean up beside the target.
    ASSERT_TRUE (tones.getChildFile ("Bright.wav").createSymbolicLink (links.getChildFile ("Bright.wav"), true));

    struct Leftover
    {
        juce::File file;
        bool stale;
        bool trashed;
    };
    // Each entry gives the leftover copy, whether it is dated back past the one-minute mark, and
    // whether the loads must move it to the trash. A recent copy of the same sample is kept, as
    // are stale copies of other samples and copies beside the link.
    const Leftover leftovers[] = {
        { tones.getChildFile (".Warm Saw C3_tempb10f6a58.wav"), true, true },
        { tones.getChildFile (".Warm Saw C3_temp1c.wav"), false, false },
        { tones.getChildFile (".Bright_temp5.wav"), true, true },  // beside the file the link names
        { links.getChildFile (".Bright_temp6.wav"), true, false }, // beside the link: not its rewrite's
        { tones.getChildFile (".Other_temp7.wav"), true, false },  // another sample's
    };
    for (const auto& l : leftovers)
    {
        ASSERT_TRUE (l.file.replaceWithText ("copy " + l.file.getFileName()));
        // Only stale entries are dated back; the others keep their current time and count as a
        // rewrite still in progress.
        if (l.stale)
            backDate (l.file);
    }

    // Both loads run first, so each leftover's fate reflects the clean-up of whichever sample it
    // belongs to.
    osc->loadSample (tones.getChildFile ("Warm Saw C3.wav"), true);
    osc->loadSample (links.getChildFile ("Bright.wav"), true);
    EXPECT_EQ (osc->getSampleLength(), 3000);

    for (const auto& l : leftovers)
    {
        SCOPED_TRACE (l.file.getFileName());
        EXPECT_EQ (l.file.exists(), ! l.trashed);
        // A trashed copy must arrive in the trash unchanged, and a kept copy must leave nothing
        // there.
        EXPECT_EQ (home.trashedAs (l.file).loadFileAsString(), l.trashed ? "copy " + l.file.getFileName() : juce::String());
    }
}

// With one file in the folder there is no other file to move to, so neither a random nor an
// adjacent load may refresh anything.
TEST_F (SampleOscillatorLoading, randomAndAdjacentNeedTwoFiles)
{
    const auto only = folder.getChildFile ("only.wav");
    writeWav (only, monoWav (3000));
    osc->loadSample (only, true);
    const int refresh = refreshCount();

    osc->loadRandomSample();
    osc->loadAdjacentSample (true);
    osc->loadAdjacentSample (false);

    EXPECT_EQ (refreshCount(), refresh);
}

//==============================================================================
TEST_F (SampleOscillatorLoading, embeddedAudioRoundTripIsBitExact)
{
    // Before anything is loaded there is no audio to export, so the chunk is marked invalid.
    EXPECT_FALSE (osc->createAudioData().valid);

    WavSpec spec;
    spec.channels = 2;
    spec.rate = 32000;
    for (int i = 0; i < 2500; ++i)
    {
        spec.frames.push_back (std::sin ((float) i * 0.01f) * 0.7f);
        spec.frames.push_back ((float) (i % 17) / 40.0f);
    }
    const auto file = folder.getChildFile ("Stereo.wav");
    writeWav (file, spec);
    osc->loadSample (file, true);

    const auto chunk = osc->createAudioData();
    ASSERT_TRUE (chunk.valid);
    EXPECT_EQ (chunk.channels, 2);
    EXPECT_EQ (chunk.samples, 2500);
    EXPECT_EQ (chunk.sampleRate, 32000);
    // The data is raw 32-bit floats: 2 channels x 2500 frames x 4 bytes = 20000 bytes.
    EXPECT_EQ (chunk.data.getSize(), (size_t) 2 * 2500 * 4);

    AudioDataChunk restored;
    // JUCE's base64 form of a MemoryBlock puts the byte count, then a dot, before the encoded
    // data; the refusal cases below break that layout.
    restored.text = chunk.data.toBase64Encoding();
    restored.channels = chunk.channels;
    restored.samples = chunk.samples;
    restored.sampleRate = chunk.sampleRate;

    auto otherBuffer = std::make_shared<juce::AudioBuffer<float>>();
    // A second oscillator with its own buffer shows that restoring needs nothing from the first
    // one.
    auto other = makeOscillator (otherBuffer);
    ASSERT_TRUE (other->loadFromAudioData (restored));

    const auto& a = osc->getLoadedAudio();
    const auto& b = other->getLoadedAudio();
    ASSERT_EQ (b.getNumChannels(), 2);
    ASSERT_EQ (b.getNumSamples(), 2500);
    // Comparing bytes rather than values with a tolerance proves the round trip is exact.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 2500 * sizeof (float)), 0);
    EXPECT_EQ (other->getFileSampleRate(), 32000);
    EXPECT_EQ (other->getSampleLength(), 2500);
    EXPECT_EQ (otherBuffer->getNumSamples(), 2500);
}

TEST_F (SampleOscillatorLoading, unusableEmbeddedAudioIsRefused)
{
    // The 100-frame sample is the state every refused chunk must leave untouched.
    loadFrames (ramp (100));
    const auto before = osc->createAudioData();

    // Builds a chunk marked valid, so each refusal comes from checking its fields or its text, not
    // from the flag.
    auto chunkFor = [] (int channels, int samples, int rate, juce::String text)
    {
        AudioDataChunk c;
        c.channels = channels;
        c.samples = samples;
        c.sampleRate = rate;
        c.text = text;
        c.valid = true;
        return c;
    };

    // 32 zero bytes are eight floats, exactly one channel of eight frames.
    juce::MemoryBlock eightFloats (32, true);
    const auto goodText = eightFloats.toBase64Encoding();

    // The sizes are refused when zero, negative or too large, and the text when its byte count
    // does not match the channels and frames, cannot match its data, has no dot, or is empty.
    const AudioDataChunk cases[] = {
        chunkFor (0, 8, 44100, goodText),
        chunkFor (-1, 8, 44100, goodText),
        chunkFor (1, 0, 44100, goodText),
        chunkFor (1, 8, 0, goodText),
        chunkFor (1, 8, 5000000, goodText),
        chunkFor (1000, 8, 44100, goodText),
        chunkFor (1, 2000000000, 44100, goodText), // more frames than the data holds
        chunkFor (2, 8, 44100, goodText), // two channels of eight need 64 bytes
        chunkFor (1, 8, 44100, "2000000000.AAAA"), // byte count the text cannot carry
        chunkFor (1, 8, 44100, "-5.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
        chunkFor (1, 8, 44100, "no dot here"),
        chunkFor (1, 8, 44100, ""),
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (osc->loadFromAudioData (c)) << c.channels << " " << c.samples << " " << c.text;
        EXPECT_EQ (osc->getSampleLength(), 100);
    }

    // The same text with matching sizes loads, so each refusal above came from the one field
    // changed.
    EXPECT_TRUE (osc->loadFromAudioData (chunkFor (1, 8, 44100, goodText)));
    EXPECT_EQ (osc->getSampleLength(), 8);
    juce::ignoreUnused (before);
}
