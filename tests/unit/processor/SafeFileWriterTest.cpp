// Every writer of user files replaces a file the one safe way: when the disk fills up part-way
// through the new version, the failure is reported and the old file stays in its folder byte for
// byte, with nothing left beside it and nothing in the trash.
#include "browser/waveform/WavFileRewriter.h"
#include "controls/ThemeTree.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeFileWriter.h"
#include "unit/support/ScopedTestHome.h"
#include "unit/browser/waveform/WavFixtures.h"
#include "unit/processor/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
// The last MESSAGE the processor reported, taken once.
struct MessageLog : juce::ValueTree::Listener
{
    juce::String last;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property == ids::MESSAGE)
            last = tree.getProperty (property).toString();
    }

    juce::String take() { return std::exchange (last, juce::String()); }
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Everything in the folder, hidden files included.
bool isExecutable (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (item.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}
} // namespace

TEST (SafeFileWriter, aWriteThatFailsPartWayLeavesEveryUserFileAsItWas)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto settings = p.getSettings();
    ThemeTree::setUp (settings, p.getThemesFolder().getChildFile ("Default Theme.qnTheme"));
    MessageLog log;
    auto options = p.getOptions();
    options.addListener (&log);

    // The old files: an earlier save of each.
    const auto preset = p.getPresetsFolder().getChildFile ("Mine.quarnel");
    const auto theme = p.getThemesFolder().getChildFile ("Mine.qnTheme");
    const auto wav = home.folder().getChildFile ("My Samples/Kick.wav");
    wav.getParentDirectory().createDirectory();
    wavfixture::Spec spec;
    spec.frames = 4000;
    wavfixture::write (wav, spec);
    p.savePresetFile (preset);
    p.saveThemeFile (theme);
    p.saveSettings();
    ASSERT_EQ (log.take(), juce::String());

    int edit = 0;
    // Each save first changes what it writes, so the new version differs from the old one.
    struct Case
    {
        const char* what;
        juce::File file;
        std::function<juce::String()> save; // the failure it reports; empty when it reports none
    };
    const Case cases[] = {
        { "preset", preset, [&]
          {
              p.getParameters()->getParameter ("FIL_CUTOFF1")->setValueNotifyingHost ((float) ++edit / 10.0f);
              p.savePresetFile (preset);
              return log.take(); } },
        { "theme", theme, [&]
          {
              settings.getChildWithName (ids::THEME).setProperty ("MARK", ++edit, nullptr);
              p.saveThemeFile (theme);
              return log.take(); } },
        { "default preset", p.getDefaultPresetFile(), [&]
          {
              p.getParameters()->getParameter ("FIL_CUTOFF1")->setValueNotifyingHost ((float) ++edit / 10.0f);
              p.saveDefaultPreset();
              return log.take(); } },
        { "settings", p.getSettingsFile(), [&]
          {
              settings.setProperty (ids::GLOBAL_WIDTH, 1200 + ++edit, nullptr);
              p.saveSettings();
              return log.take(); } },
        { "WAV metadata", wav, [&]
          {
              const auto note = juce::String (40 + ++edit);
              return WavFileRewriter::rewriteMetadata (wav, [note] (juce::StringPairArray& metadata, const juce::AudioFormatReader&)
                                                       { metadata.set (ids::wavmeta::MidiUnityNote, note); })
                  .getErrorMessage(); } },
    };
    const juce::StringArray reports { "Could not save Mine.quarnel!", "Could not save Mine.qnTheme!", "Could not save defaultPreset.quarnel!", "Could not save Settings.xml!", "" };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        const auto folder = c.file.getParentDirectory();
        const auto before = bytesOf (c.file);
        const auto entries = namesIn (folder);
        const auto trashed = namesIn (home.trashFiles());
        ASSERT_GT (before.getSize(), 1024u);

        juce::String report;
        {
            ScopedFileSizeLimit fullDisk (1024);
            ASSERT_TRUE (fullDisk.isActive());
            report = c.save();
        }

        EXPECT_TRUE (report.isNotEmpty());
        if (reports[(int) i].isNotEmpty())
        {
            EXPECT_EQ (report, reports[(int) i]);
        }
        EXPECT_EQ (bytesOf (c.file), before);
        EXPECT_EQ (namesIn (folder), entries);
        EXPECT_EQ (namesIn (home.trashFiles()), trashed);

        // With room again the same save is made: the full disk was what stopped it.
        EXPECT_EQ (c.save(), juce::String());
        EXPECT_NE (bytesOf (c.file), before);
    }

    options.removeListener (&log);
}

TEST (SafeFileWriter, theOldVersionGoesToTheTrashOnlyWhenAskedAndKeepsItsPermissions)
{
    ScopedTestHome home;
    const auto file = home.folder().getChildFile ("Lead.quarnel");
    ASSERT_TRUE (file.replaceWithText ("first"));
    ASSERT_TRUE (file.setExecutePermission (true));

    ASSERT_TRUE (SafeFileWriter::replaceFile (file, "second", 6, SafeFileWriter::OldVersion::replace).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_TRUE (isExecutable (file));
    EXPECT_FALSE (home.trashFiles().exists());

    ASSERT_TRUE (SafeFileWriter::replaceFile (file, "third", 5, SafeFileWriter::OldVersion::toTrash).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "third");
    EXPECT_EQ (home.trashFiles().getChildFile ("Lead.quarnel").loadFileAsString(), "second");
    EXPECT_EQ (namesIn (home.folder()).joinIntoString (","), juce::String (".local,.local/share,.local/share/Trash,.local/share/Trash/files,.local/share/Trash/files/Lead.quarnel,.local/share/Trash/info,.local/share/Trash/info/Lead.quarnel.trashinfo,Lead.quarnel"));
}
