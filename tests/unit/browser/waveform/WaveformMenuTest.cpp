// The waveform menu: its items per wave mode (inspected without showing it), the metadata it
// writes into the user's WAV files, and sending a sample to the other oscillator.
#include "unit/browser/waveform/WavFixtures.h"
#include "unit/browser/waveform/WaveDisplayFixture.h"

#include <cmath>
#include <limits>
#include <map>

using namespace wavedisplayfixture;

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool ticked;
};

// Every item of the menu and its sub-menus with an ID, depth first.
void collect (const juce::PopupMenu& menu, std::vector<Item>& items)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collect (*item.subMenu, items);
        else if (item.itemID != 0)
            items.push_back ({ item.itemID, item.text, item.isTicked });
    }
}

// The top level as text: items and sub-menus by their text, headers in brackets, "-" for lines.
juce::StringArray topLevel (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? "-" : item.isSectionHeader ? "[" + item.text + "]"
                                                                 : item.text);
    }
    return lines;
}

const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

std::vector<int> idsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    collect (menu, items);
    std::vector<int> result;
    for (const auto& i : items)
        result.push_back (i.id);
    return result;
}

// A short looped sample with a pitch fraction (0xffffff80) that loading leaves aside.
oscfixture::WavSpec withIgnoredPitchFraction()
{
    oscfixture::WavSpec spec;
    spec.frames = oscfixture::ramp (3000);
    spec.withSmpl = true;
    spec.pitchFraction = 0xffffff80u;
    spec.loops = { { 1000, 2000 } };
    return spec;
}
} // namespace

TEST_F (WaveDisplayTest, menuItemsPerWaveMode)
{
    customData.setProperty (ids::ROOT_NOTE1, 60, nullptr);

    for (int mode = 1; mode <= 9; ++mode)
    {
        SCOPED_TRACE (mode);
        customData.setProperty (ids::WAV_MODE1, mode, nullptr);
        const auto menu = view->buildPopupMenu();

        EXPECT_EQ (topLevel (menu).joinIntoString ("|"),
                   "Send WAV to Osc B|[META]|Current Root Note|Save Meta to WAV|Show in Explorer/Finder|[THEME]|-|"
                   "Back Colour|wave Colour|Loop Colour|Head Colour|Start Colour|Border Colour|-|Copy to All");

        const auto* save = subMenu (menu, "Save Meta to WAV");
        ASSERT_NE (save, nullptr);
        const auto expected = mode <= 2 ? std::vector<int> { 1, 2, 9, 10, 11 } : std::vector<int> { 1, 2 };
        EXPECT_EQ (idsOf (*save), expected);
        EXPECT_EQ (topLevel (*save)[0], "[WARNING DESTRUCTIVE!]");
    }

    std::vector<Item> items;
    collect (view->buildPopupMenu(), items);
    int rootItems = 0, backItems = 0;

    for (const auto& i : items)
    {
        if (i.id >= 1000)
        {
            ++rootItems;
            EXPECT_EQ (i.ticked, i.id == 1060);
        }
        if (i.id > 200 && i.id < 300)
        {
            ++backItems;
            EXPECT_EQ (i.ticked, i.id == 217); // back holds palette entry 16
        }
        if (i.id == 1069)
        {
            EXPECT_EQ (i.text, "69   -  A");
        }
    }

    EXPECT_EQ (rootItems, 128);
    EXPECT_EQ (backItems, 28);

    auto second = makeView (ids2, "WAVEFORM_2", ids::ROOT_NOTE2, std::make_shared<juce::AudioBuffer<float>>(), customData.getChildWithName (ids::SLICES2), customData.getChildWithName (ids::IDX_SLICES2));
    EXPECT_EQ (topLevel (second->buildPopupMenu())[0], "Send WAV to Osc A");
}

TEST_F (WaveDisplayTest, rootNoteAndLoopMetadataValues)
{
    struct Case
    {
        juce::var root;
        float fineTune;
        const char *unity, *fraction;
    };

    // A negative fine tune is stored as 0: the file keeps the fraction unsigned.
    const Case cases[] = { { 60, 0.5f, "60", "128" }, { 60, -0.25f, "60", "0" }, { "200", 1.0f, "127", "256" }, { -3, 0.0f, "0", "0" } };

    for (const auto& c : cases)
    {
        customData.setProperty (ids::ROOT_NOTE1, c.root, nullptr);
        setParam ("FINE_TUNE1", c.fineTune);
        juce::StringPairArray m;
        m.set ("MidiUnityNote", "12");
        view->setRootNoteMetadata (m);
        EXPECT_EQ (m["MidiUnityNote"], c.unity);
        EXPECT_EQ (m["MidiPitchFraction"], c.fraction);
        EXPECT_EQ (m.size(), 2);
    }

    loadQuietSample (1000);
    setParam ("LOOP_START1", 0.25f);
    setParam ("LOOP_LENGTH1", 0.5f);
    customData.setProperty (ids::WAV_MODE1, 1, nullptr);
    // The parameter's step grid stores 0.5 as 0.49999997: the end (624.99998) rounds to 625.
    EXPECT_EQ (view->computeLoopPoints (-1), juce::Range<juce::int64> (250, 625));
    customData.setProperty (ids::WAV_MODE1, 2, nullptr);
    EXPECT_EQ (view->computeLoopPoints (-1), juce::Range<juce::int64> (0, 1000));
    EXPECT_EQ (view->computeLoopPoints (777), juce::Range<juce::int64> (0, 777));
}

class WaveWriterTest : public WaveDisplayTest
{
protected:
    void SetUp() override
    {
        WaveDisplayTest::SetUp();
        samples = folder.getChildFile ("Samples");
        samples.createDirectory();
        current = samples.getChildFile ("a.wav");
        wavfixture::Spec spec;
        spec.metadata.set ("MidiUnityNote", "48");
        wavfixture::write (current, spec);
        view->followOscillator (osc);
        osc->loadSample (current, true);
        ASSERT_EQ (osc->getSampleLength(), 1000);

        customData.setProperty (ids::ROOT_NOTE1, 60, nullptr);
        customData.setProperty (ids::WAV_MODE1, 1, nullptr);
        setParam ("LOOP_START1", 0.25f);
        setParam ("LOOP_LENGTH1", 0.5f);
        setParam ("FINE_TUNE1", 0.5f);
    }

    juce::String message() const { return messageCarrier[ids::MESSAGE].toString(); }

    juce::File samples, current;
};

TEST_F (WaveWriterTest, rootAndLoopReachTheFileAndTheOldOneTheTrash)
{
    const auto before = wavfixture::bytesOf (current);
    view->handleMenuResult (ZQ_WaveDisplay::rootLoopToFile);

    EXPECT_EQ (message(), "1 of 1 written");
    const auto m = wavfixture::metadataOf (current);
    EXPECT_EQ (m["MidiUnityNote"], "60");
    EXPECT_EQ (m["MidiPitchFraction"], "128");
    EXPECT_EQ (m["Loop0Start"], "250");
    EXPECT_EQ (m["Loop0End"], "625"); // 0.5 on the parameter's grid is 0.49999997: rounded
    EXPECT_EQ (m["Loop0Type"], "0"); // the file had no loop: a forward one is added
    EXPECT_TRUE (wavfixture::bytesOf (home.trashFiles().getChildFile ("a.wav")) == before);

    // Wave mode 2: the loop is the whole sample.
    customData.setProperty (ids::WAV_MODE1, 2, nullptr);
    view->handleMenuResult (ZQ_WaveDisplay::rootLoopToFile);
    EXPECT_EQ (wavfixture::metadataOf (current)["Loop0End"], "1000");
}

// Loading a file and writing its root, and its root and loop, back with nothing edited leaves it
// byte for byte as it was, also where the loop parameters' step of 0.00001 cannot hold the loop
// exactly (long files, loops shorter than the length parameter's minimum), where the pitch
// fraction is in the format's own unit or one loading leaves aside, and where the loop is no
// plain forward loop. Twice, as a user would load and write again.
TEST_F (WaveWriterTest, unchangedRootAndLoopWriteLeavesTheFileAsItWas)
{
    struct Case
    {
        int frames;
        oscfixture::Loop loop;
        juce::uint32 pitchFraction;
    };

    oscfixture::Loop pingPong { 1000, 20000 };
    pingPong.type = 1;
    pingPong.playCount = 3;
    pingPong.identifier = 7;
    pingPong.fraction = 0x80000000u;

    const Case cases[] = {
        { 100000, { 1000, 20000 }, 0 }, // was written back as 999 to 19999, then 998
        { 3000, { 1000, 2000 }, 64 },
        { 3000, { 0, 3000 }, 0 }, // the whole file
        { 3000, { 0, 1 }, 0 }, // one sample at the very start
        { 3000, { 2999, 3000 }, 128 }, // one sample at the very end
        { 2049, { 1234, 1235 }, 0 },
        { 99999, { 33333, 66667 }, 0xc0000000u },
        { 1000000, { 1000, 20000 }, 0 },
        { 1000000, { 123457, 876543 }, 0x40000000u },
        { 1000000, { 0, 1000000 }, 0 },
        { 1000000, { 0, 1 }, 0 },
        { 1000000, { 500000, 500001 }, 0 },
        { 1000000, { 999999, 1000000 }, 0 },
        { 100000, pingPong, 0 }, // was written back as a forward loop
        { 3000, { 1000, 2000 }, 0xffffff80u }, // -128 written as signed: was written back as 0
        { 3000, { 1000, 2000 }, 0xffffff00u },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + ": " + juce::String (c.loop.start) + " to " + juce::String (c.loop.end) + ", type " + juce::String (c.loop.type) + ", fraction " + juce::String (c.pitchFraction));
        oscfixture::WavSpec spec;
        spec.frames = oscfixture::ramp (c.frames);
        spec.withSmpl = true;
        spec.pitchFraction = c.pitchFraction;
        spec.loops = { c.loop };
        const auto file = samples.getChildFile ("loop" + juce::String (n++) + ".wav");
        oscfixture::writeWav (file, spec);
        const auto before = wavfixture::bytesOf (file);
        setParam ("FINE_TUNE1", 0.0f);

        for (int pass = 0; pass < 2; ++pass)
        {
            osc->loadSample (file, true);
            ASSERT_EQ (waveMode(), ZQ_SampleOscillator::poly);

            for (const auto item : { ZQ_WaveDisplay::rootToFile, ZQ_WaveDisplay::rootLoopToFile })
            {
                view->handleMenuResult (item);
                EXPECT_EQ (message(), "1 of 1 written");
                const auto m = wavfixture::metadataOf (file);
                EXPECT_TRUE (wavfixture::bytesOf (file) == before) << item << ": " << m["Loop0Start"] << " to " << m["Loop0End"] << ", type " << m["Loop0Type"] << ", fraction " << m["MidiPitchFraction"];
            }
        }
    }

    // Edited, the loop and the fine tune are written from the parameters, the loop rounded
    // (0.02 on the parameter's grid gives 1999.99996); the loop's own type, identifier,
    // fraction and play count stay.
    oscfixture::WavSpec spec;
    spec.frames = oscfixture::ramp (100000);
    spec.withSmpl = true;
    spec.loops = { pingPong };
    const auto first = samples.getChildFile ("edited.wav");
    oscfixture::writeWav (first, spec);
    osc->loadSample (first, true);
    setParam ("LOOP_START1", 0.02f);
    setParam ("LOOP_LENGTH1", 0.5f);
    setParam ("FINE_TUNE1", 0.5f);
    view->handleMenuResult (ZQ_WaveDisplay::rootLoopToFile);
    const auto m = wavfixture::metadataOf (first);
    EXPECT_EQ (m["Loop0Start"], "2000");
    EXPECT_EQ (m["Loop0End"], "51000");
    EXPECT_EQ (m["MidiPitchFraction"], "128");
    EXPECT_EQ (m["Loop0Type"], "1");
    EXPECT_EQ (m["Loop0PlayCount"], "3");
    EXPECT_EQ (m["Loop0Identifier"], "7");
    EXPECT_EQ (m["Loop0Fraction"], juce::String (0x80000000u));
    EXPECT_EQ (m["NumSampleLoops"], "1");
}

// A pitch fraction that loading leaves aside gives way to the fine tune once it was tuned
// after the load, also back to 0; tuned only before the load, it is written as today.
TEST_F (WaveWriterTest, anIgnoredPitchFractionGivesWayToTuning)
{
    struct Case
    {
        float beforeLoad, afterLoad; // NaN: not tuned after the load
        const char* fraction;
    };

    const auto untouched = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.0f, 0.5f, "128" },
        { 0.5f, 0.0f, "0" },
        { 0.5f, untouched, "128" },
        { -0.5f, untouched, "0" },
        { 0.0f, untouched, "4294967168" },
    };

    const auto spec = withIgnoredPitchFraction();
    const auto file = samples.getChildFile ("tuned.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.beforeLoad) + " then " + juce::String (c.afterLoad));
        oscfixture::writeWav (file, spec);
        setParam ("FINE_TUNE1", c.beforeLoad);
        osc->loadSample (file, true);

        if (! std::isnan (c.afterLoad))
            setParam ("FINE_TUNE1", c.afterLoad);

        view->handleMenuResult (ZQ_WaveDisplay::rootToFile);
        EXPECT_EQ (message(), "1 of 1 written");
        EXPECT_EQ (wavfixture::metadataOf (file)["MidiPitchFraction"], c.fraction);
    }
}

// Only the fine tune gives the ignored fraction away: another knob of the oscillator (a start, a
// crossfade that rebuilds the buffer, a detune, a semitone) or the other oscillator's fine tune
// turned after the load leaves the unedited root writes byte for byte.
TEST_F (WaveWriterTest, anIgnoredPitchFractionOutlivesOtherKnobs)
{
    struct Knob
    {
        const char* id;
        float value;
    };
    const Knob knobs[] = {
        { "SAMPLE_START1", 0.3f }, { "LOOP_XFADE1", 0.2f }, { "UNI_DETUNE1", 0.8f }, { "SEMITONE1", 7.0f }, { "FINE_TUNE2", 0.5f },
    };

    const auto spec = withIgnoredPitchFraction();
    const auto file = samples.getChildFile ("kept.wav");
    setParam ("FINE_TUNE1", 0.0f);

    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.id);
        oscfixture::writeWav (file, spec);
        const auto before = wavfixture::bytesOf (file);
        osc->loadSample (file, true);
        ASSERT_TRUE (osc->isFineTuneAsLoaded());
        setParam (knob.id, knob.value);
        osc->rebuildPlayBuffer();

        for (const auto item : { ZQ_WaveDisplay::rootToFile, ZQ_WaveDisplay::rootLoopToFile })
        {
            view->handleMenuResult (item);
            EXPECT_EQ (message(), "1 of 1 written");
            EXPECT_TRUE (wavfixture::bytesOf (file) == before) << item << ": fraction " << wavfixture::metadataOf (file)["MidiPitchFraction"];
        }
    }
}

TEST_F (WaveWriterTest, aNegativeFineTuneDoesNotReloadAsItsTop)
{
    setParam ("FINE_TUNE1", -0.25f);
    view->handleMenuResult (ZQ_WaveDisplay::rootToFile);
    EXPECT_EQ (message(), "1 of 1 written");
    EXPECT_EQ (wavfixture::metadataOf (current)["MidiPitchFraction"], "0");

    setParam ("FINE_TUNE1", 0.0f);
    osc->loadSample (current, true);
    EXPECT_EQ (param ("FINE_TUNE1"), 0.0f);
    EXPECT_EQ ((int) customData[ids::ROOT_NOTE1], 60);
}

TEST_F (WaveWriterTest, folderWritersTouchOnlyExactWavFiles)
{
    const auto upper = samples.getChildFile ("b.WAV");
    const auto aiff = samples.getChildFile ("c.aif");
    wavfixture::write (upper, {});
    oscfixture::writeAiff (aiff, oscfixture::ramp (500), 44100, {});
    const auto upperBefore = wavfixture::bytesOf (upper), aiffBefore = wavfixture::bytesOf (aiff);

    for (int id : { (int) ZQ_WaveDisplay::rootToFolder, (int) ZQ_WaveDisplay::rootLoopToFolder })
    {
        view->handleMenuResult (id);
        EXPECT_EQ (message(), "1 of 1 written");
        EXPECT_EQ (wavfixture::metadataOf (current)["MidiUnityNote"], "60");
        EXPECT_TRUE (wavfixture::bytesOf (upper) == upperBefore);
        EXPECT_TRUE (wavfixture::bytesOf (aiff) == aiffBefore);
    }

    EXPECT_EQ (wavfixture::metadataOf (current)["Loop0End"], "625");

    // A file that cannot be rewritten is counted and named, and stays as it was.
    const auto broken = samples.getChildFile ("d.wav");
    broken.replaceWithText ("no audio here");
    const auto brokenBefore = wavfixture::bytesOf (broken);
    view->handleMenuResult (ZQ_WaveDisplay::rootToFolder);
    EXPECT_EQ (message(), "1 of 2 written: d.wav: the file is no plain WAV file");
    EXPECT_TRUE (wavfixture::bytesOf (broken) == brokenBefore);

    // The single-file items want exactly ".wav".
    customData.setProperty (ids::SAMPLE_PATH1, upper.getFullPathName(), nullptr);
    for (int id : { (int) ZQ_WaveDisplay::rootToFile, (int) ZQ_WaveDisplay::rootLoopToFile, (int) ZQ_WaveDisplay::crossfadeToFile })
    {
        view->handleMenuResult (id);
        EXPECT_TRUE (message().startsWith ("0 of 1 written")) << message();
        EXPECT_TRUE (wavfixture::bytesOf (upper) == upperBefore);
    }
}

// The folder writers take the files the sample browser shows: a Mac's metadata file beside the
// sample and another instance's rewrite in progress are hidden, left as they are and not counted.
TEST_F (WaveWriterTest, folderWritersLeaveHiddenWavFilesAlone)
{
    const auto appleDouble = samples.getChildFile ("._a.wav");
    const auto inProgress = samples.getChildFile (".a_temp1234abcd.wav");
    appleDouble.replaceWithData ("\0\x05\x16\x07\0\x02\0\0Mac OS X        ", 24);
    wavfixture::write (inProgress, {});
    const auto appleDoubleBefore = wavfixture::bytesOf (appleDouble), inProgressBefore = wavfixture::bytesOf (inProgress);
    const auto namesBefore = wavfixture::namesIn (samples);

    for (int id : { (int) ZQ_WaveDisplay::rootToFolder, (int) ZQ_WaveDisplay::rootLoopToFolder })
    {
        SCOPED_TRACE (id);
        view->handleMenuResult (id);
        EXPECT_EQ (message(), "1 of 1 written");
        EXPECT_EQ (wavfixture::metadataOf (current)["MidiUnityNote"], "60");
        EXPECT_TRUE (wavfixture::bytesOf (appleDouble) == appleDoubleBefore);
        EXPECT_TRUE (wavfixture::bytesOf (inProgress) == inProgressBefore);
        EXPECT_EQ (wavfixture::namesIn (samples).joinIntoString (" | "), namesBefore.joinIntoString (" | "));
    }
}

// The folder-wide root and loop write gives every file the current sample's loop (a.wav, 1000
// frames) where it fits, its end at most the file's length: a file it would run past is left
// byte for byte as it was, counted, and the first one named.
TEST_F (WaveWriterTest, folderLoopWriteLeavesTheFilesTheLoopDoesNotFit)
{
    struct Case
    {
        int waveMode;
        float loopStart;
        juce::String message;
        juce::String loopWritten; // start and end in the files written
        juce::StringArray leftAlone;
    };

    const std::pair<const char*, int> files[] = { { "a.wav", 1000 }, { "b.wav", 625 }, { "c.wav", 624 }, { "d.wav", 4000 } };
    const Case cases[] = {
        { 1, 0.25f, "3 of 4 written: c.wav: the loop runs past the file's end", "250 625", { "c.wav" } },
        { 2, 0.25f, "2 of 4 written: b.wav: the loop runs past the file's end", "0 1000", { "b.wav", "c.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        std::map<juce::String, juce::MemoryBlock> before;

        for (const auto& [name, frames] : files)
        {
            wavfixture::Spec spec;
            spec.frames = frames;
            spec.metadata.set ("MidiUnityNote", "48");
            wavfixture::write (samples.getChildFile (name), spec);
            before[name] = wavfixture::bytesOf (samples.getChildFile (name));
        }

        customData.setProperty (ids::WAV_MODE1, c.waveMode, nullptr);
        setParam ("LOOP_START1", c.loopStart);
        view->handleMenuResult (ZQ_WaveDisplay::rootLoopToFolder);
        EXPECT_EQ (message(), c.message);

        for (const auto& [name, frames] : files)
        {
            SCOPED_TRACE (name);
            const auto file = samples.getChildFile (name);

            if (c.leftAlone.contains (name))
            {
                EXPECT_TRUE (wavfixture::bytesOf (file) == before[name]);
            }
            else
            {
                const auto m = wavfixture::metadataOf (file);
                EXPECT_EQ (m["MidiUnityNote"], "60");
                EXPECT_EQ (m["Loop0Start"] + " " + m["Loop0End"], c.loopWritten);
                const auto reader = wavfixture::open (file);
                EXPECT_EQ (reader != nullptr ? reader->lengthInSamples : -1, frames);
            }
        }
    }
}

TEST_F (WaveWriterTest, crossfadeWritesThePreparedAudioAfterAVerifiedBackup)
{
    const auto original = wavfixture::bytesOf (current);
    setParam ("ENABLE_REVERSE1", 1.0f);
    setParam ("ENABLE_XFADE1", 1.0f);
    setParam ("LOOP_XFADE1", 0.5f);
    osc->rebuildPlayBuffer();

    view->handleMenuResult (ZQ_WaveDisplay::crossfadeToFile);
    ASSERT_EQ (message(), "1 of 1 written");
    EXPECT_TRUE (wavfixture::bytesOf (samples.getChildFile ("_preXfade/a.wav")) == original);
    EXPECT_EQ (wavfixture::metadataOf (current)["Loop0Start"], "250");

    // The file now holds the buffer: normalised to 0.9, reversed, crossfaded.
    auto reader = wavfixture::open (current);
    juce::AudioBuffer<float> written (1, 1000);
    reader->read (&written, 0, 1000, 0, true, true);
    EXPECT_NEAR (written.getMagnitude (0, 0, 1000), 0.9f, 1.0e-3f);
    for (int i = 0; i < 1000; i += 13)
        EXPECT_NEAR (written.getSample (0, i), playBuffer->getSample (0, i), 1.0f / 32767.0f) << i;
    reader.reset();

    // The oscillator still shows the old audio, which is no longer this file's: refused.
    const auto firstResult = wavfixture::bytesOf (current);
    view->handleMenuResult (ZQ_WaveDisplay::crossfadeToFile);
    EXPECT_EQ (message(), "0 of 1 written: the sample shown is not this file's audio");
    EXPECT_TRUE (wavfixture::bytesOf (current) == firstResult);

    // Reloaded, the second write replaces the backup with the first result.
    osc->loadSample (current, false);
    osc->rebuildPlayBuffer();
    view->handleMenuResult (ZQ_WaveDisplay::crossfadeToFile);
    EXPECT_EQ (message(), "1 of 1 written");
    EXPECT_TRUE (wavfixture::bytesOf (samples.getChildFile ("_preXfade/a.wav")) == firstResult);
}

TEST_F (WaveWriterTest, crossfadeRefusesAudioThatIsNotTheFiles)
{
    const auto original = wavfixture::bytesOf (current);

    // Embedded audio from a preset: the same length with other samples, then another length.
    for (int length : { 1000, 999 })
    {
        loadFrames (oscfixture::ramp (length, 0.7f));
        customData.setProperty (ids::SAMPLE_PATH1, current.getFullPathName(), nullptr);

        view->handleMenuResult (ZQ_WaveDisplay::crossfadeToFile);
        EXPECT_EQ (message(), "0 of 1 written: the sample shown is not this file's audio");
        EXPECT_TRUE (wavfixture::bytesOf (current) == original);
        EXPECT_FALSE (samples.getChildFile ("_preXfade").exists());
    }
}

TEST_F (WaveDisplayTest, sendCopiesTheSampleAndItsSettingsToTheOtherOscillator)
{
    auto second = makeView (ids2, "WAVEFORM_2", ids::ROOT_NOTE2, std::make_shared<juce::AudioBuffer<float>>(), customData.getChildWithName (ids::SLICES2), customData.getChildWithName (ids::IDX_SLICES2));

    customData.setProperty (ids::SAMPLE_PATH2, "/samples/pad.wav", nullptr);
    customData.setProperty (ids::WAV_MODE2, 5, nullptr);
    customData.setProperty (ids::FADE_MODE2, "3", nullptr);
    setParam ("LOOP_START2", 0.4f);
    setParam ("LOOP_LENGTH2", 0.3f);
    setParam ("ENABLE_REVERSE2", 1.0f);
    setParam ("SLICE_SCALE2", 0.5f);
    setParam ("PULSE_WIDTH2", 0.6f);
    setParam ("SAMPLE_START2", 0.7f);
    setParam ("SAMPLE_START1", 0.1f);

    second->handleMenuResult (ZQ_WaveDisplay::sendToOther);

    EXPECT_EQ (requests[ids::SAMPLE_PATH1].toString(), "/samples/pad.wav");
    EXPECT_EQ ((int) customData[ids::WAV_MODE1], 5);
    EXPECT_EQ (customData[ids::FADE_MODE1].toString(), "3");
    EXPECT_NEAR (param ("LOOP_START1"), 0.4f, 1.0e-4f);
    EXPECT_NEAR (param ("LOOP_LENGTH1"), 0.3f, 1.0e-4f);
    EXPECT_EQ (param ("ENABLE_REVERSE1"), 1.0f);
    EXPECT_NEAR (param ("SLICE_SCALE1"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (param ("PULSE_WIDTH1"), 0.6f, 1.0e-4f);
    EXPECT_NEAR (param ("SAMPLE_START1"), 0.1f, 1.0e-4f); // the target's start stays
}
