// Outside files that are not regular files, or are but say they are empty while never ending,
// through each load a user reaches: each is refused at once, as a damaged file of its kind is,
// and left where it is.
#include "controls/ThemeArt.h"
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"
#include "wrappers/OutsideFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A named pipe with no writer (opening it to read blocks until one comes), a link to a device
// that never ends, and a link to a proc file: regular, of size 0, yielding far more.
struct Special
{
    const char* what;
    const char* linkTarget; // nullptr: a named pipe
};

const Special specials[] = {
    { "a named pipe", nullptr },
    { "a link to /dev/zero", "/dev/zero" },
    { "a link to /proc/self/pagemap", "/proc/self/pagemap" },
};

// Creates the special file at the given path: a named pipe that only its owner may read or write
// when there is no link target, otherwise a symbolic link to the target. It returns true only when
// that system call succeeds. Any earlier file at the path is deleted first, because both mkfifo
// and symlink fail when the path already exists.
bool make (const Special& special, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto* path = file.getFullPathName().toRawUTF8();
    return special.linkTarget == nullptr ? ::mkfifo (path, 0600) == 0 : ::symlink (special.linkTarget, path) == 0;
}

// Still the pipe or the link it was made as.
bool isUntouched (const Special& special, const juce::File& file)
{
    struct stat info {};

    // lstat, not stat, so the link itself is examined rather than the device or proc file it
    // points at; a path that no longer exists counts as touched.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    if (special.linkTarget == nullptr)
        return S_ISFIFO (info.st_mode);

    // A link counts as untouched only while it still points at the same target, so swapping it for
    // a link to somewhere else fails the check.
    return S_ISLNK (info.st_mode) && file.getLinkedTarget() == juce::File (special.linkTarget);
}

// Writes a silent mono 16-bit WAV of the given frame count at 44.1 kHz and returns the file, or an
// invalid File when no writer could be made.
juce::File writeWav (const juce::File& file, int frames)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto out = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));

    if (writer == nullptr)
        return {};

    // Once created, the writer owns the stream, so the unique_ptr gives it up; the writer finishes
    // and closes the file when it is destroyed at the function's end.
    out.release();
    juce::AudioBuffer<float> audio (1, frames);
    // A new AudioBuffer's samples are undefined; clearing makes the fixture silence.
    audio.clear();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

// Serialises the theme child of the settings tree, so comparing the text before and after a load
// catches any change to its properties or children.
juce::String themeText (const QuarnelAudioProcessor& p)
{
    return p.getSettings().getChildWithName (ids::THEME).toXmlString();
}
} // namespace

TEST (OutsideFile, specialSettingsFileGivesTheDefaultsAndStays)
{
    for (const auto& special : specials)
    {
        SCOPED_TRACE (special.what);
        ScopedTestHome home;
        {
            // One processor is made and destroyed before the special file exists, so the second
            // one meets the file as one left from an earlier run.
            QuarnelAudioProcessor first;
        }

        const auto file = home.dataFolder().getChildFile ("Settings.xml");
        ASSERT_TRUE (make (special, file));
        {
            QuarnelAudioProcessor p;
            // 1200 is the width the processor falls back on when its settings file is refused.
            EXPECT_EQ (p.getSettings().getProperty (ids::GLOBAL_WIDTH).toString(), "1200");
        }

        // Neither renamed, kept aside nor replaced.
        EXPECT_TRUE (isUntouched (special, file));
        // The special file is refused without being kept aside, so the damaged-copy name stays
        // unused.
        EXPECT_FALSE (home.dataFolder().getChildFile ("Settings.damaged.xml").exists());
    }
}

TEST (OutsideFile, specialPresetOrThemeFileLoadsNothing)
{
    ScopedTestHome home;
    // One processor serves every case; each case reuses the same preset and theme paths, since
    // make deletes whatever was there.
    QuarnelAudioProcessor p;

    for (const auto& special : specials)
    {
        SCOPED_TRACE (special.what);
        const auto preset = p.getPresetsFolder().getChildFile ("Special.quarnel");
        ASSERT_TRUE (make (special, preset));
        // The preset loader reports failure by returning false, but the theme loader's result is
        // not checked, so its effect is judged by the theme tree's text.
        EXPECT_FALSE (p.loadPresetFile (preset));
        EXPECT_TRUE (isUntouched (special, preset));

        const auto theme = p.getThemesFolder().getChildFile ("Special." + ids::THEME_EXTENSION);
        ASSERT_TRUE (make (special, theme));
        const auto before = themeText (p);
        p.loadThemeFile (theme);
        EXPECT_EQ (themeText (p), before);
        EXPECT_TRUE (isUntouched (special, theme));
    }
}

TEST (OutsideFile, specialArtFileLeavesItsSlotEmpty)
{
    const auto names = ThemeArt::getFileNames (ArtFamily::knobs);
    // Two names at least: the first slot gets the special file, and a later one stays a real SVG
    // to show the rest of the set still loads.
    ASSERT_GE (names.size(), 2);

    for (const auto& special : specials)
    {
        SCOPED_TRACE (special.what);
        const juce::TemporaryFile scratch;
        // Only the temporary path is used, as a root folder for the art, and its whole tree is
        // deleted at the end of each pass.
        const auto set = scratch.getFile().getChildFile ("SVG/Knobs/Mine");

        for (const auto& name : names)
            ASSERT_TRUE (set.getChildFile (name).create().wasOk()
                         && set.getChildFile (name).replaceWithText (R"(<svg viewBox="0 0 10 10"><rect width="10" height="10" fill="red"/></svg>)"));

        ASSERT_TRUE (make (special, set.getChildFile (names[0])));

        ThemeArt knobs (ArtFamily::knobs);
        knobs.load (scratch.getFile().getChildFile ("SVG"));
        // The set still counts as one, with its first drawable empty and the second loaded: the
        // special file costs only its own slot.
        ASSERT_EQ (knobs.getNumArtSets(), 1);
        EXPECT_EQ (knobs.getDrawable (0, 0), nullptr);
        EXPECT_NE (knobs.getDrawable (0, 1), nullptr);
        EXPECT_TRUE (isUntouched (special, set.getChildFile (names[0])));
        scratch.getFile().deleteRecursively();
    }
}

TEST (OutsideFile, specialSampleIsRefusedAndTheSampleKept)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto fixture = writeWav (p.getSamplesFolder().getChildFile ("Mine/fixture.wav"), 1200);
    ASSERT_TRUE (fixture.existsAsFile());

    for (const auto& special : specials)
    {
        for (const auto* name : { "Special.wav", "Special.aif" })
        {
            SCOPED_TRACE (juce::String (special.what) + " as " + name);
            // Each pass first points the first oscillator back at the fixture and checks its 1200
            // frames, so a later 1200 shows the old sample kept rather than a fresh load.
            p.getReceiveData().setProperty (ids::SAMPLE_PATH1, fixture.getFullPathName(), nullptr);
            ASSERT_EQ (p.getOscillator (0)->createAudioData().samples, 1200);

            const auto file = p.getSamplesFolder().getChildFile ("Mine").getChildFile (name);
            ASSERT_TRUE (make (special, file));
            p.getReceiveData().setProperty (ids::SAMPLE_PATH1, file.getFullPathName(), nullptr);

            EXPECT_EQ (p.getOscillator (0)->createAudioData().samples, 1200);
            // The custom data's path must stay on the fixture; the special path set in the receive
            // data is never taken up.
            EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), fixture.getFullPathName());
            EXPECT_TRUE (isUntouched (special, file));
            // Removed so the samples folder holds only the fixture between passes.
            file.deleteFile();
        }
    }
}

// A preset's text in each encoding the framework's file reader takes: UTF-8 with or without its
// byte-order mark, UTF-16 of either byte order after its mark.
TEST (OutsideFile, textIsReadInEachEncodingTheFrameworkReads)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto file = p.getPresetsFolder().getChildFile ("Encoded.quarnel");
    const auto text = juce::String::fromUTF8 ("<?xml version=\"1.0\"?>\n<!-- Kl\xc3\xa4nge \xe9\x9f\xb3 \xf0\x9f\x8e\xb9 -->\n"
                                              "<Parameters><CUSTOM_DATA FX_ORDER=\"3\"/></Parameters>");

    const auto utf16 = [&text] (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        // writeShort writes little-endian, so 0xfeff lands as the bytes FF FE, the little-endian
        // mark, and 0xfffe as FE FF; each code unit gets the same swap when big-endian.
        out.writeShort (bigEndian ? (short) 0xfffe : (short) 0xfeff);

        for (auto unit = text.toUTF16(); ! unit.isEmpty();)
        {
            const auto u = (juce::uint16) *unit.getAddress();
            ++unit;
            out.writeShort ((short) (bigEndian ? juce::ByteOrder::swap (u) : u));
        }

        return out.getMemoryBlock();
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } encodings[] = {
        { "UTF-8", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "UTF-8 after its mark", [&text] { juce::MemoryBlock b ("\xef\xbb\xbf", 3); b.append (text.toRawUTF8(), text.getNumBytesAsUTF8()); return b; }() },
        { "UTF-16, little-endian", utf16 (false) },
        { "UTF-16, big-endian", utf16 (true) },
    };

    for (const auto& encoding : encodings)
    {
        SCOPED_TRACE (encoding.what);
        ASSERT_TRUE (file.replaceWithData (encoding.bytes.getData(), encoding.bytes.getSize()));
        // readText, bounded at 1 MiB, must decode each encoding to the same string as the
        // framework's loadFileAsString.
        EXPECT_EQ (OutsideFile::readText (file, 1 << 20), file.loadFileAsString());

        // FX_ORDER is set to 2 before each load, so reading 3 afterwards shows this pass's preset
        // was parsed, not a value left from the pass before.
        p.getCustomData().setProperty (ids::FX_ORDER, 2, nullptr);
        EXPECT_TRUE (p.loadPresetFile (file));
        EXPECT_EQ ((int) p.getCustomData()[ids::FX_ORDER], 3);
    }
}
