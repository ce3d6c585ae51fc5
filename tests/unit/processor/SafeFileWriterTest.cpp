// Every writer of user files replaces a file the one safe way: when the disk fills up part-way
// through the new version, the failure is reported and the old file stays in its folder byte for
// byte, with nothing left beside it and nothing in the trash. A link is followed to the file it
// names; a save stopped at any step, by an error or a crash, leaves the old or the new version
// whole under the name, and the next start clears what it left.
#include "browser/waveform/WavFileRewriter.h"
#include "controls/ThemeTree.h"
#include "processor/FactoryContent.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeFileWriter.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"
#include "unit/browser/waveform/WavFixtures.h"
#include "unit/processor/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The last MESSAGE the processor reported, taken once.
struct MessageLog : juce::ValueTree::Listener
{
    // The latest MESSAGE text, kept until take() empties it.
    juce::String last;

    // Only MESSAGE changes are kept; every other property of the options tree is ignored.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property == ids::MESSAGE)
            last = tree.getProperty (property).toString();
    }

    // Hands over the last report and clears it, so each save's check sees only what that save
    // reported, and an empty string when it reported nothing.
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
    // Uses stat, which follows a link, and is true when the owner's execute bit is set.
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

// Relative paths of everything below the folder, at any depth, sorted with case counted, so two
// listings compare equal whatever order the search returned.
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
    // The theme case edits the THEME child of the settings, which this set-up gives the processor.
    ThemeTree::setUp (settings, p.getThemesFolder().getChildFile ("Default Theme.qnTheme"));
    MessageLog log;
    auto options = p.getOptions();
    // Failures are reported as MESSAGE on the options tree, so the log listens there.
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
    // The first saves, made with room to spare, report nothing.
    ASSERT_EQ (log.take(), juce::String());

    // Raised by each save before it writes, so every new version differs from the last. The first
    // preset save sets the cutoff to 0.1, the theme save then sets MARK to 2, and so on.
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
    // One expected report per case, in the same order. The WAV case has none, so only the presence
    // of its error text is checked.
    const juce::StringArray reports { "Could not save Mine.quarnel!", "Could not save Mine.qnTheme!", "Could not save defaultPreset.quarnel!", "Could not save Settings.xml!", "" };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        const auto folder = c.file.getParentDirectory();
        const auto before = bytesOf (c.file);
        const auto entries = namesIn (folder);
        const auto trashed = namesIn (home.trashFiles());
        // The old file is larger than the 1024-byte limit, so the new version cannot be written in
        // full and the save stops part way.
        ASSERT_GT (before.getSize(), 1024u);

        juce::String report;
        {
            // The limit holds only inside this block, so the second save below runs without it.
            ScopedFileSizeLimit fullDisk (1024);
            ASSERT_TRUE (fullDisk.isActive());
            report = c.save();
        }

        EXPECT_TRUE (report.isNotEmpty());
        if (reports[(int) i].isNotEmpty())
        {
            EXPECT_EQ (report, reports[(int) i]);
        }
        // Byte for byte the old file, no leftover beside it in its folder, and nothing new in the
        // trash.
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
    // The execute bit is a mode the new version must keep, which isExecutable checks after each
    // replace.
    ASSERT_TRUE (file.setExecutePermission (true));

    // The size argument is the text's byte count: 6 for "second", 5 for "third".
    ASSERT_TRUE (SafeFileWriter::replaceFile (file, "second", 6, SafeFileWriter::OldVersion::replace).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_TRUE (isExecutable (file));
    // With OldVersion::replace the old content is dropped, and no trash folder is even made.
    EXPECT_FALSE (home.trashFiles().exists());

    ASSERT_TRUE (SafeFileWriter::replaceFile (file, "third", 5, SafeFileWriter::OldVersion::toTrash).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "third");
    EXPECT_EQ (home.trashFiles().getChildFile ("Lead.quarnel").loadFileAsString(), "second");
    // The full listing shows the trashed file and its .trashinfo record, with nothing else created
    // beside the file or in the trash.
    EXPECT_EQ (namesIn (home.folder()).joinIntoString (","), juce::String (".local,.local/share,.local/share/Trash,.local/share/Trash/files,.local/share/Trash/files/Lead.quarnel,.local/share/Trash/info,.local/share/Trash/info/Lead.quarnel.trashinfo,Lead.quarnel"));
}

namespace
{
// Every file in the folder and below it that holds exactly these bytes.
int copiesIn (const juce::File& folder, const juce::MemoryBlock& bytes)
{
    // Counts files by content, not by name, so a trashed version is found under whatever name the
    // trash gave it.
    int copies = 0;
    for (const auto& item : folder.findChildFiles (juce::File::findFiles, true))
        copies += bytesOf (item) == bytes ? 1 : 0;
    return copies;
}

// The hidden names in the folder, at any depth.
juce::StringArray hiddenNamesIn (const juce::File& folder)
{
    // A name is hidden when it starts with a dot, or when a deeper part of its path does:
    // "Bass/.x" counts, "Bass/x" does not.
    juce::StringArray hidden;
    for (const auto& name : namesIn (folder))
        if (name.startsWithChar ('.') || name.contains ("/."))
            hidden.add (name);
    return hidden;
}

// True when every restore record in the trash has its file.
bool trashIsWhole (const juce::File& trash)
{
    // The record's name without its last extension is the trashed file's name, so
    // info/Lead.quarnel.trashinfo needs files/Lead.quarnel. A trash with no info folder has no
    // records and counts as whole.
    for (const auto& record : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false))
        if (! trash.getChildFile ("files").getChildFile (record.getFileNameWithoutExtension()).exists())
            return false;

    return true;
}

// Sets the cutoff as a 0..1 value with host notification, as a user edit would.
void setCutoff (QuarnelAudioProcessor& p, float value)
{
    p.getParameters()->getParameter ("FIL_CUTOFF1")->setValueNotifyingHost (value);
}

juce::MemoryBlock presetBytes (QuarnelAudioProcessor& p)
{
    // The state XML as UTF-8 text, used below as the bytes that a completed save is expected to
    // leave in the preset file.
    const auto text = p.createStateXml()->toString();
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

TEST (SafeFileWriter, aSaveOverALinkReplacesTheFileItNamesAndKeepsTheLinkAndItsPermissions)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto settings = p.getSettings();
    ThemeTree::setUp (settings, p.getThemesFolder().getChildFile ("Default Theme.qnTheme"));
    const auto elsewhere = home.folder().getChildFile ("Synced");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto samples = home.folder().getChildFile ("My Samples");
    ASSERT_TRUE (samples.createDirectory());
    const auto links = home.folder().getChildFile ("Links");
    ASSERT_TRUE (links.createDirectory());

    int edit = 0;
    struct Case
    {
        const char* what;
        juce::File name;
        juce::File target;
        bool relative;                 // the link's text is relative to its folder
        juce::File via;                // the link names this link, which names the file; none when empty
        bool viaRelative;              // that link's text is relative to its own folder
        bool trashed;                  // the old version goes to the trash
        std::function<void()> save;
    };
    // Raises edit before each save, so every save writes a different cutoff.
    const auto savePreset = [&] (const char* name)
    {
        setCutoff (p, (float) ++edit / 10.0f);
        p.savePresetFile (p.getPresetsFolder().getChildFile (name));
    };
    const Case cases[] = {
        { "preset", p.getPresetsFolder().getChildFile ("Mine.quarnel"), elsewhere.getChildFile ("Mine.quarnel"), false, {}, false, true, [&]
          { savePreset ("Mine.quarnel"); } },
        { "preset through a relative link in a third folder", p.getPresetsFolder().getChildFile ("Chain.quarnel"), elsewhere.getChildFile ("Chain.quarnel"),
          true, links.getChildFile ("link to Chain.quarnel"), true, true, [&]
          { savePreset ("Chain.quarnel"); } },
        { "theme", p.getThemesFolder().getChildFile ("Mine.qnTheme"), elsewhere.getChildFile ("Mine.qnTheme"), true, {}, false, true, [&]
          {
              settings.getChildWithName (ids::THEME).setProperty ("MARK", ++edit, nullptr);
              p.saveThemeFile (p.getThemesFolder().getChildFile ("Mine.qnTheme"));
          } },
        { "settings", p.getSettingsFile(), elsewhere.getChildFile (".quarnel-settings.xml"), false, elsewhere.getChildFile ("link to .quarnel-settings.xml"), false, false, [&]
          {
              settings.setProperty (ids::GLOBAL_WIDTH, 1300 + ++edit, nullptr);
              p.saveSettings();
          } },
        { "WAV metadata", samples.getChildFile ("Kick.wav"), elsewhere.getChildFile ("Kick.wav"), true, elsewhere.getChildFile ("link to Kick.wav"), false, true, [&]
          {
              const auto note = juce::String (40 + ++edit);
              ASSERT_TRUE (WavFileRewriter::rewriteMetadata (samples.getChildFile ("Kick.wav"), [note] (juce::StringPairArray& metadata, const juce::AudioFormatReader&)
                                                             { metadata.set (ids::wavmeta::MidiUnityNote, note); })
                               .wasOk());
          } },
    };

    wavfixture::Spec spec;
    wavfixture::write (samples.getChildFile ("Kick.wav"), spec);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // An earlier save, moved elsewhere and linked to from where the program keeps it.
        if (! c.name.existsAsFile())
            c.save();
        // The earlier save is moved to the other folder and given mode 0640, so the check after
        // the save can see that this mode was kept.
        ASSERT_TRUE (c.name.moveFileTo (c.target));
        ASSERT_EQ (::chmod (c.target.getFullPathName().toRawUTF8(), 0640), 0);
        // With a via link the name points at it and it points at the target, making a chain of two
        // links; without one the name points straight at the target.
        const auto linked = c.via != juce::File() ? c.via : c.target;
        // A relative link text is taken from the folder of the link that holds it, so via's text
        // is relative to via's own folder.
        const auto viaText = c.viaRelative ? c.target.getRelativePathFrom (c.via.getParentDirectory()) : c.target.getFullPathName();
        if (c.via != juce::File())
        {
            ASSERT_EQ (::symlink (viaText.toRawUTF8(), c.via.getFullPathName().toRawUTF8()), 0);
        }
        // The name's link text, relative to the name's folder or absolute as the case asks; the
        // check after the save expects this text unchanged.
        const auto text = c.relative ? linked.getRelativePathFrom (c.name.getParentDirectory()) : linked.getFullPathName();
        ASSERT_EQ (::symlink (text.toRawUTF8(), c.name.getFullPathName().toRawUTF8()), 0);

        // Listings of all three folders and a trash count are taken before the save, so any file
        // left behind or any extra trashed copy would show.
        const auto before = bytesOf (c.target);
        const auto entries = namesIn (c.name.getParentDirectory());
        const auto entriesElsewhere = namesIn (elsewhere);
        const auto entriesOfLinks = namesIn (links);
        const int trashed = copiesIn (home.trashFiles(), before);

        c.save();

        // The save went through the links: both stay links with the same text, and only the file
        // at the end of the chain changed.
        EXPECT_TRUE (c.name.isSymbolicLink());
        EXPECT_EQ (c.name.getNativeLinkedTarget(), text);
        if (c.via != juce::File())
        {
            EXPECT_TRUE (c.via.isSymbolicLink());
            EXPECT_EQ (c.via.getNativeLinkedTarget(), viaText);
        }
        EXPECT_NE (bytesOf (c.target), before);
        EXPECT_GT (c.target.getSize(), 0);
        // The mode set before the save is kept on the new file.
        EXPECT_EQ (lstatOf (c.target).st_mode & 07777, 0640u);
        // One more copy of the old bytes is in the trash only for the cases that trash it; the
        // settings case adds none.
        EXPECT_EQ (copiesIn (home.trashFiles(), before), trashed + (c.trashed ? 1 : 0));
        EXPECT_EQ (namesIn (c.name.getParentDirectory()), entries);
        EXPECT_EQ (namesIn (elsewhere), entriesElsewhere);
        EXPECT_EQ (namesIn (links), entriesOfLinks);
    }
}

TEST (SafeFileWriter, aLinkToAFileNotThereYetMakesItWhereItsFolderExists)
{
    ScopedTestHome home;
    // A mask of 002 makes a file created with 0666 come out 0664, which differs from 0644.
    const auto previousMask = ::umask (002); // so the framework's own 0644 would show
    const auto config = home.folder().getChildFile (".config/quarnel");
    ASSERT_TRUE (config.createDirectory());

    // The first start with the settings file a link to a file kept in another folder.
    ASSERT_TRUE (home.dataFolder().createDirectory());
    const auto settingsTarget = config.getChildFile ("Settings.xml");
    // Makes dataFolder/Settings.xml a link to config/Settings.xml, which does not exist yet.
    ASSERT_TRUE (settingsTarget.createSymbolicLink (home.dataFolder().getChildFile ("Settings.xml"), true));
    {
        // A processor made and destroyed, as a first start that saves its settings once.
        QuarnelAudioProcessor p;
        p.saveSettings();
    }
    EXPECT_TRUE (home.dataFolder().getChildFile ("Settings.xml").isSymbolicLink());
    EXPECT_TRUE (settingsTarget.loadFileAsString().contains ("GLOBAL_WIDTH"));
    // The link was followed and the target made in its existing folder, with mode 0666 less the
    // mask, 0664.
    EXPECT_EQ (lstatOf (settingsTarget).st_mode & 07777, 0664u);

    juce::XmlElement xml ("Parameters");
    const auto folder = home.folder().getChildFile ("links");
    ASSERT_TRUE (folder.createDirectory());
    const auto a = folder.getChildFile ("a.quarnel");
    const auto b = folder.getChildFile ("b.quarnel");
    const auto intoMissingFolder = folder.getChildFile ("c.quarnel");
    // a and b name each other, a loop with no file at its end, and c names a file in a folder that
    // does not exist.
    ASSERT_EQ (::symlink ("b.quarnel", a.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("a.quarnel", b.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("missing/c.quarnel", intoMissingFolder.getFullPathName().toRawUTF8()), 0);

    // A new file without a link gets the same mode.
    ASSERT_TRUE (SafeFileWriter::writeXml (xml, home.folder().getChildFile ("New.quarnel")).wasOk());
    EXPECT_EQ (lstatOf (home.folder().getChildFile ("New.quarnel")).st_mode & 07777, 0664u);

    // Both writes fail without touching the links, without making the missing folder, and without
    // leaving any file in the folder.
    EXPECT_TRUE (SafeFileWriter::writeXml (xml, a).failed());
    EXPECT_TRUE (SafeFileWriter::writeXml (xml, intoMissingFolder).failed());
    EXPECT_EQ (a.getNativeLinkedTarget(), "b.quarnel");
    EXPECT_EQ (b.getNativeLinkedTarget(), "a.quarnel");
    EXPECT_EQ (intoMissingFolder.getNativeLinkedTarget(), "missing/c.quarnel");
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
    EXPECT_EQ (namesIn (folder).joinIntoString (","), "a.quarnel,b.quarnel,c.quarnel");

    ::umask (previousMask);
}

TEST (SafeFileWriter, aFileOfTheSameSizeWithOtherBytesIsReplaced)
{
    ScopedTestHome home;
    const auto target = home.folder().getChildFile ("factory.bin");
    const juce::MemoryBlock carried ("factory bytes!", 14);

    // One byte is changed at the first, a middle and the last of the 14 positions.
    for (const size_t changed : { (size_t) 0, (size_t) 7, (size_t) 13 })
    {
        SCOPED_TRACE (changed);
        auto edited = carried;
        // XOR with 0x20 flips one bit, so the size stays the same but the bytes differ: for
        // example 'f' (0x66) becomes 'F' (0x46).
        edited[changed] = (char) (edited[changed] ^ 0x20);
        ASSERT_TRUE (target.replaceWithData (edited.getData(), edited.getSize()));

        // The check compares bytes, so a file of the same size with other bytes is not a match.
        EXPECT_FALSE (SafeFileWriter::holdsExactly (target, carried.getData(), carried.getSize()));
        ASSERT_TRUE (SafeFileWriter::replaceContent (target, carried.getData(), carried.getSize()));
        EXPECT_EQ (bytesOf (target), carried);
        // Each round's edited copy differs from the others, so exactly one copy of each ends up in
        // the trash.
        EXPECT_EQ (copiesIn (home.trashFiles(), edited), 1);
    }

    // The carried default preset, one byte of the user's copy changed.
    const auto resource = FactoryContent::find (FactoryContent::defaultPreset);
    ASSERT_TRUE (resource.isPresent());
    juce::MemoryBlock mine (resource.data, resource.size);
    // One bit of the middle byte is flipped, so the user's copy has the same size as the carried
    // preset but different bytes.
    mine[mine.getSize() / 2] = (char) (mine[mine.getSize() / 2] ^ 1);
    const auto preset = home.folder().getChildFile ("defaultPreset.quarnel");
    ASSERT_TRUE (preset.replaceWithData (mine.getData(), mine.getSize()));

    ASSERT_TRUE (FactoryContent::writeResource (resource, preset));
    EXPECT_EQ (bytesOf (preset), juce::MemoryBlock (resource.data, resource.size));
    // The user's changed copy is not lost: exactly one copy of it is in the trash.
    EXPECT_EQ (copiesIn (home.trashFiles(), mine), 1);
}

namespace
{
// The step number at which the hooks stop a save. -1 matches no step, and the test resets it to -1
// at its end.
int stopAt = -1;

// Returns false only at the chosen step, so the save stops there as if that step had failed, and
// passes every other step.
bool failAtStep (ReplacementSteps::Step step) { return (int) step != stopAt; }

// Exits the process at once at the chosen step, with no destructors run and nothing flushed, as a
// crash would.
bool crashAtStep (ReplacementSteps::Step step)
{
    if ((int) step == stopAt)
        ::_exit (0);
    return true;
}
} // namespace

TEST (SafeFileWriter, aSaveStoppedAtAnyStepLeavesTheOldOrNewFileAndTheNextStartClearsWhatItLeft)
{
    using Step = ReplacementSteps::Step;
    // The steps of a replacement, listed in the order a save reaches them.
    const std::pair<Step, const char*> steps[] = {
        { Step::newVersionWritten, "new version written" },
        { Step::trashRecordWritten, "trash record written" },
        { Step::copyWritten, "copy written" },
        { Step::oldVersionKept, "old version kept" },
        { Step::newVersionInPlace, "new version in place" },
    };
    struct Kind
    {
        const char* what;
        bool hardLinks;
        bool trash;
    };
    const Kind kinds[] = {
        { "trash, hard link", true, true },
        { "trash, no hard links", false, true },
        { "no trash", true, false },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        ScopedTestHome home;
        QuarnelAudioProcessor p;
        ScopedFileSystemStandIn standIn ({ {}, kind.hardLinks });
        const auto trash = FreedesktopTrash::getTrashFolder();
        const auto presets = p.getPresetsFolder();
        const auto preset = presets.getChildFile ("Poly Warm Saw.quarnel");
        const auto backup = presets.getChildFile ("Poly Warm Saw.quarnel.bak");
        float value = 0.1f;

        for (const auto& [step, stepName] : steps)
        {
            for (const bool crash : { false, true })
            {
                SCOPED_TRACE (juce::String (stepName) + (crash ? ", crash" : ", failure"));

                // The old version, and nothing in the trash or beside it.
                setCutoff (p, value += 0.05f);
                // The trash is emptied before and after the old save, so a version that save
                // trashed is not counted afterwards.
                trash.deleteRecursively();
                backup.deleteFile();
                p.savePresetFile (preset);
                trash.deleteRecursively();
                if (! kind.trash)
                {
                    // A plain file where the trash folder would be, so no trash can be made.
                    ASSERT_TRUE (trash.replaceWithText ("not a folder"));
                }
                const auto oldBytes = bytesOf (preset);
                const auto entries = namesIn (presets);
                setCutoff (p, value += 0.05f);
                // The bytes that a completed save of the new cutoff would leave in the file.
                const auto newBytes = presetBytes (p);
                ASSERT_NE (oldBytes, newBytes);
                stopAt = (int) step;

                if (crash)
                {
                    // The crash happens in a forked child, so this process keeps running and can
                    // look at what the child left.
                    const pid_t child = ::fork();
                    ASSERT_GE (child, 0);
                    if (child == 0)
                    {
                        ReplacementSteps::hook = &crashAtStep;
                        // The child installs the crashing hook and saves; it reaches the _exit
                        // after this call only when the save never hit the chosen step.
                        p.savePresetFile (preset);
                        ::_exit (0);
                    }
                    int status = 0;
                    ASSERT_EQ (::waitpid (child, &status, 0), child);
                    // Both ways out are _exit(0), so the child must have exited normally either
                    // way.
                    ASSERT_TRUE (WIFEXITED (status));

                    const auto left = bytesOf (preset);
                    EXPECT_TRUE (left == oldBytes || left == newBytes);
                    // Stopped just after the new version was written, the name must still hold the
                    // old bytes.
                    if (step == Step::newVersionWritten)
                    {
                        EXPECT_EQ (left, oldBytes);
                    }
                    if (left == oldBytes) // stopped before its rename: the new version lies beside it
                    {
                        EXPECT_FALSE (hiddenNamesIn (presets).isEmpty());
                    }

                    // The next start, when nothing is at work any more.
                    backDateAll (presets);
                    if (kind.trash)
                        backDateAll (trash);
                    // A processor made after a crash stands for the next start, which must leave
                    // the preset's bytes as the crash left them.
                    QuarnelAudioProcessor next;
                    EXPECT_EQ (bytesOf (preset), left);
                }
                else
                {
                    // The hook is installed only for this save and removed at the end of the
                    // block.
                    ScopedReplacementHook hook (&failAtStep);
                    p.savePresetFile (preset);
                }

                const auto now = bytesOf (preset);
                EXPECT_TRUE (now == oldBytes || now == newBytes);
                // The next start moves what a crash left beside it to the trash; without a
                // trash it stays.
                const auto leftBeside = hiddenNamesIn (presets);
                // Leftovers beside the file remain only after a crash, with no trash, that left
                // the old version under the name. Example: crash, no trash, old bytes gives false
                // || false || false, so something must be left.
                EXPECT_EQ (leftBeside.isEmpty(), kind.trash || ! crash || now == newBytes);
                if (kind.trash)
                {
                    EXPECT_TRUE (trashIsWhole (trash));
                }
                // The old version is kept once: in the trash, or where the trash failed, as the
                // backup.
                if (now == newBytes)
                {
                    // After a completed save the old version is kept exactly once: either in the
                    // trash or as the .bak backup.
                    EXPECT_EQ (copiesIn (trash, oldBytes) + (bytesOf (backup) == oldBytes ? 1 : 0), 1);
                }
                if (now == oldBytes && ! crash)
                {
                    EXPECT_TRUE (! kind.trash || namesIn (trash.getChildFile ("files")).isEmpty());
                }
                // With a trash, a backup shows up only for a stop at the trash record step.
                if (kind.trash && step != Step::trashRecordWritten)
                {
                    EXPECT_FALSE (backup.exists());
                }
                // The folder holds what it held before, plus any backup and any leftovers seen
                // above, and nothing more.
                auto expected = entries;
                if (backup.exists())
                    expected.add (backup.getFileName());
                expected.addArray (leftBeside);
                expected.sort (false);
                EXPECT_EQ (namesIn (presets), expected);

                // The next round starts without them.
                for (const auto& name : leftBeside)
                    presets.getChildFile (name).deleteFile();
            }
        }
    }

    stopAt = -1;
}

TEST (InterruptedSaves, aNewStartPutsAKeptOldFileBackAndTrashesOnlyLeftoversOfSaves)
{
    ScopedTestHome home;
    juce::MemoryBlock mine, myDefault;
    juce::File presets, data;
    {
        // The first processor is made and destroyed in this block, and its saves give the bytes
        // the next start must keep.
        QuarnelAudioProcessor first;
        setCutoff (first, 0.42f);
        first.getSettings().setProperty (ids::GLOBAL_WIDTH, 1333, nullptr);
        presets = first.getPresetsFolder();
        data = first.getDataFolder();
        first.savePresetFile (presets.getChildFile ("Poly Warm Saw.quarnel"));
        first.saveDefaultPreset();
        first.savePresetFile (presets.getChildFile ("Lead.quarnel"));
        mine = bytesOf (presets.getChildFile ("Poly Warm Saw.quarnel"));
        myDefault = bytesOf (first.getDefaultPresetFile());
    }
    const auto lead = bytesOf (presets.getChildFile ("Lead.quarnel"));
    const auto mySettings = data.getChildFile ("Settings.xml").loadFileAsString();
    ASSERT_TRUE (mySettings.contains ("1333"));
    const auto elsewhere = home.folder().getChildFile ("Synced");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Shared.quarnel").replaceWithText ("shared"));
    // Shared.quarnel in the presets folder is a link to a file in another folder.
    ASSERT_TRUE (elsewhere.getChildFile ("Shared.quarnel").createSymbolicLink (presets.getChildFile ("Shared.quarnel"), true));

    // What the earlier two-rename save left when it was killed between its renames.
    ASSERT_TRUE (presets.getChildFile ("Poly Warm Saw.quarnel").moveFileTo (presets.getChildFile (".Poly Warm Saw.quarnel.keep")));
    ASSERT_TRUE (data.getChildFile ("defaultPreset.quarnel").moveFileTo (data.getChildFile (".defaultPreset.quarnel.keep")));
    ASSERT_TRUE (data.getChildFile ("Settings.xml").moveFileTo (data.getChildFile (".Settings.xml.keep")));
    const auto artSet = data.getChildFile ("Themes/Default Set/SVG/Background/Striped");
    ASSERT_TRUE (artSet.getChildFile ("Back.svg").moveFileTo (artSet.getChildFile (".Back.svg.keep")));
    // Given an older time, as files nothing is still working on.
    backDate (presets.getChildFile (".Poly Warm Saw.quarnel.keep"));
    backDate (data.getChildFile (".defaultPreset.quarnel.keep"));

    // Nothing is deleted: a file of a leftover's form may be the user's own.
    enum Fate
    {
        stays,
        trashed,  // in the trash, its record naming where it was
        restored, // a ".<name>.keep" put back under its name
        removed   // only a restore record without its file
    };
    struct Item
    {
        juce::File file;
        Fate fate;
        bool fresh = false; // changed just now: a save of another instance may be at work
        juce::String text {}; // what it holds, when not "left <its name>"
    };
    // Each item has the fate the next start must give it. The trashed, restored and stays cases
    // differ only in the form of the name, its folder, whether the plain name exists, and whether
    // the file is fresh.
    const Item items[] = {
        { presets.getChildFile (".Poly Warm Saw_temp5e2a91c0.quarnel"), trashed },
        // A kept preset, theme, theme art or settings file (its extension in any case), old or
        // fresh, its name there or missing.
        { presets.getChildFile (".Lead.quarnel.keep"), trashed },   // its name holds a version
        { presets.getChildFile (".Shared.quarnel.keep"), trashed }, // its name is a link
        { presets.getChildFile (".Bass.quarnel.keep"), restored },
        { data.getChildFile ("Themes").getChildFile ("Set/Themes/.Dark.qnTheme.keep"), restored },
        { artSet.getChildFile (".Back.svg.keep"), restored },
        { data.getChildFile (".Settings.xml.keep"), restored, false, mySettings },
        { presets.getChildFile (".Lead.QUARNEL.keep"), restored }, // Lead.quarnel is another name
        { presets.getChildFile ("Organ.QUARNEL"), stays },
        { presets.getChildFile (".Organ.QUARNEL.keep"), trashed },
        { presets.getChildFile (".Lead.quarnel2.keep"), stays, true },
        { presets.getChildFile (".Pad.quarnel.keep"), stays, true },
        // The same for a user's own, a name the program does not replace there.
        { presets.getChildFile ("notes"), stays },
        { presets.getChildFile (".notes.keep"), stays },
        { presets.getChildFile (".mine.keep"), stays },
        { presets.getChildFile ("todo"), stays, true },
        { presets.getChildFile (".todo.keep"), stays, true },
        { presets.getChildFile (".ideas.keep"), stays, true },
        { presets.getChildFile ("..x.quarnel.keep"), stays }, // kept for a hidden name
        { data.getChildFile (".Lead.quarnel.keep"), stays },
        { presets.getChildFile (".ideas_tempcafe.quarnel"), trashed },
        { presets.getChildFile ("Bass/.Bass_temp1_2.quarnel"), trashed },
        { data.getChildFile (".Settings_tempa1.xml"), trashed },
        { data.getChildFile ("Themes").getChildFile ("Set/.Dark_temp3.qnTheme"), trashed },
        { elsewhere.getChildFile (".Shared_temp44.quarnel"), trashed }, // beside the file a link names
        { presets.getChildFile (".Lead_temp9.quarnel"), stays, true },
        { elsewhere.getChildFile (".Other_temp45.quarnel"), stays },
        { data.getChildFile ("Samples/.Kick_temp12.wav"), stays }, // sample folders are not searched
        { presets.getChildFile (".my notes.txt"), stays },
        { presets.getChildFile ("Lead_temp12.quarnel"), stays },
        { presets.getChildFile (".Lead_tempzz.quarnel"), stays },
        { home.trashInfo().getChildFile ("Gone.quarnel.trashinfo"), removed },
    };
    // Content written to each item, so a restored or trashed file can be recognised afterwards.
    const auto textOf = [] (const Item& item)
    { return item.text.isNotEmpty() ? item.text : "left " + item.file.getFileName(); };

    for (const auto& item : items)
    {
        // Each item is created with its folder, and given an older time unless it is marked fresh.
        ASSERT_TRUE (item.file.getParentDirectory().createDirectory());
        ASSERT_TRUE (item.file.replaceWithText (textOf (item)));
        if (! item.fresh)
            backDate (item.file);
    }

    // The next start has to put the kept old files back and leave the other presets and the link
    // as they were.
    QuarnelAudioProcessor next;
    EXPECT_EQ (bytesOf (presets.getChildFile ("Poly Warm Saw.quarnel")), mine);
    EXPECT_EQ (bytesOf (next.getDefaultPresetFile()), myDefault);
    EXPECT_FALSE (presets.getChildFile (".Poly Warm Saw.quarnel.keep").exists());
    EXPECT_FALSE (data.getChildFile (".defaultPreset.quarnel.keep").exists());
    EXPECT_EQ (bytesOf (presets.getChildFile ("Lead.quarnel")), lead);
    EXPECT_TRUE (presets.getChildFile ("Shared.quarnel").isSymbolicLink());
    EXPECT_EQ (elsewhere.getChildFile ("Shared.quarnel").loadFileAsString(), "shared");

    for (const auto& item : items)
    {
        SCOPED_TRACE (item.file.getFullPathName());
        // Only items that stay are still at their old path; trashed, restored and removed ones are
        // gone from it.
        EXPECT_EQ (item.file.exists(), item.fate == stays);
        if (item.fate == restored)
        {
            // Strips the leading dot and the 5 characters of ".keep": ".Bass.quarnel.keep" becomes
            // "Bass.quarnel".
            const auto name = item.file.getFileName().substring (1).dropLastCharacters (5);
            EXPECT_EQ (item.file.getSiblingFile (name).loadFileAsString(), textOf (item));
        }
        if (item.fate != removed)
        {
            // A trashed item is found in the trash with its content; for the other fates nothing
            // is there under its name.
            EXPECT_EQ (home.trashedAs (item.file).loadFileAsString(), item.fate == trashed ? textOf (item) : juce::String());
        }
    }
}

TEST (SafeFileWriter, savesOnADriveWithoutHardLinksKeepOldVersionsInThatDrivesTrashElseOneBackup)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto drive = realFolderOf (home.folder()).getChildFile ("usb");
    const auto folder = drive.getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto preset = folder.getChildFile ("Poly Warm Saw.quarnel");
    ScopedFileSystemStandIn standIn ({ drive, false });
    // The trash kept on that drive, named after the user id.
    const auto driveTrash = drive.getChildFile (".Trash-" + juce::String ((juce::int64) ::getuid()));

    std::vector<juce::MemoryBlock> versions;
    // The first of three saves makes the file and each later save replaces it, so versions 0 and 1
    // end up in the drive's trash.
    for (int i = 0; i < 3; ++i)
    {
        setCutoff (p, 0.2f + 0.1f * (float) i);
        p.savePresetFile (preset);
        versions.push_back (bytesOf (preset));
    }

    EXPECT_EQ (namesIn (folder).joinIntoString (","), "Poly Warm Saw.quarnel");
    EXPECT_EQ (copiesIn (driveTrash.getChildFile ("files"), versions[0]), 1);
    EXPECT_EQ (copiesIn (driveTrash.getChildFile ("files"), versions[1]), 1);
    // The restore record gives the path relative to the drive, with spaces written as %20.
    EXPECT_TRUE (driveTrash.getChildFile ("info/Poly Warm Saw.quarnel.trashinfo").loadFileAsString().contains ("\nPath=Presets/Poly%20Warm%20Saw.quarnel\n"));
    EXPECT_EQ (copiesIn (home.trashFiles(), versions[0]), 0);

    // No trash there and none at home: one backup, replaced by each save.
    driveTrash.deleteRecursively();
    // Plain files where both trashes would be, so neither can be made.
    ASSERT_TRUE (driveTrash.replaceWithText ("in the way"));
    home.folder().getChildFile (".local/share").createDirectory();
    ASSERT_TRUE (home.folder().getChildFile (".local/share/Trash").replaceWithText ("in the way"));

    // Each save keeps the version it replaces as the one .bak: the save of version 3 puts version
    // 2 there, and the save of version 4 replaces it with version 3.
    for (int i = 3; i < 5; ++i)
    {
        setCutoff (p, 0.2f + 0.1f * (float) i);
        p.savePresetFile (preset);
        versions.push_back (bytesOf (preset));
    }

    EXPECT_EQ (namesIn (folder).joinIntoString (","), "Poly Warm Saw.quarnel,Poly Warm Saw.quarnel.bak");
    EXPECT_EQ (bytesOf (folder.getChildFile ("Poly Warm Saw.quarnel.bak")), versions[3]);
    EXPECT_EQ (bytesOf (preset), versions[4]);
}

TEST (SafeFileWriter, savesOnADriveThatTakesNoPermissionsGoOnWithTheModeItGivesButNeverAWiderOne)
{
    struct Drive
    {
        const char* what;
        int error;            // what chmod and chown fail with there
        bool hardLinks;
        mode_t shownMode;     // every file there shows it; 0: files show their own
        mode_t oldMode;       // given to each old file before it is saved over; 0: as it was made
        bool saves;
    };
    // Each drive gives a chmod and chown error, whether it has hard links, the mode it shows, and
    // the mode the old file has. Only the last, where the new file would have wider permissions,
    // must refuse to save.
    const Drive drives[] = {
        { "FAT through FUSE: ENOSYS, no hard links, every file 0755", ENOSYS, false, 0755, 0, true },
        { "EPERM, no hard links, every file 0644", EPERM, false, 0644, 0, true },
        { "EOPNOTSUPP, hard links, every file 0755", EOPNOTSUPP, true, 0755, 0, true },
        { "EPERM, own modes, old 0644: the new file keeps 0600", EPERM, true, 0, 0644, true },
        { "EPERM, own modes, old 0444: the new file would be wider", EPERM, false, 0, 0444, false },
    };

    for (const auto& d : drives)
    {
        SCOPED_TRACE (d.what);
        ScopedTestHome home;
        QuarnelAudioProcessor p;
        auto settings = p.getSettings();
        ThemeTree::setUp (settings, p.getThemesFolder().getChildFile ("Default Theme.qnTheme"));
        MessageLog log;
        auto options = p.getOptions();
        options.addListener (&log);

        const auto drive = realFolderOf (home.documents());
        const auto driveTrash = drive.getChildFile (".Trash-" + juce::String ((juce::int64) ::getuid()));
        const auto preset = p.getPresetsFolder().getChildFile ("Mine.quarnel");
        const auto theme = p.getThemesFolder().getChildFile ("Mine.qnTheme");
        int edit = 0;

        struct Case
        {
            juce::File file;
            bool trashed;
            std::function<juce::String()> save;
        };
        const Case cases[] = {
            { preset, true, [&]
              {
                  setCutoff (p, (float) ++edit / 10.0f);
                  p.savePresetFile (preset);
                  return log.take(); } },
            { theme, true, [&]
              {
                  settings.getChildWithName (ids::THEME).setProperty ("MARK", ++edit, nullptr);
                  p.saveThemeFile (theme);
                  return log.take(); } },
            { p.getSettingsFile(), false, [&]
              {
                  settings.setProperty (ids::GLOBAL_WIDTH, 1200 + ++edit, nullptr);
                  p.saveSettings();
                  return log.take(); } },
        };

        ScopedFileSystemStandIn standIn ({ drive, d.hardLinks, d.error, d.shownMode });

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.file.getFileName());
            // The first save makes the file the second one replaces.
            ASSERT_EQ (c.save(), juce::String()); // a new file, or one the drive already shows
            if (d.oldMode != 0)
            {
                ASSERT_EQ (::chmod (c.file.getFullPathName().toRawUTF8(), d.oldMode), 0);
            }
            const auto before = bytesOf (c.file);
            const auto oldMode = shownStatOf (c.file).st_mode & 07777;
            const auto entries = namesIn (c.file.getParentDirectory());
            const int kept = copiesIn (driveTrash, before);

            const auto report = c.save();

            EXPECT_EQ (namesIn (c.file.getParentDirectory()), entries);
            // No permission bit outside the old mode may appear. Old 0644 and new 0600 gives 0600
            // & ~0644 = 0, while old 0444 would give 0200, so that save is refused.
            EXPECT_EQ (shownStatOf (c.file).st_mode & 07777 & ~oldMode, 0u);
            // The home trash is never used; old versions go to the trash on the drive.
            EXPECT_EQ (copiesIn (home.trashFiles(), before), 0);

            if (d.saves)
            {
                EXPECT_EQ (report, juce::String());
                EXPECT_NE (bytesOf (c.file), before);
                // Presets and themes put one more old copy into the drive's trash; settings put
                // none.
                EXPECT_EQ (copiesIn (driveTrash, before), kept + (c.trashed ? 1 : 0));
                EXPECT_TRUE (trashIsWhole (driveTrash));
            }
            else
            {
                EXPECT_EQ (report, "Could not save " + c.file.getFileName() + "!");
                EXPECT_EQ (bytesOf (c.file), before);
                EXPECT_EQ (copiesIn (driveTrash, before), kept);
            }
        }

        options.removeListener (&log);
    }
}

TEST (SafeFileWriter, aReplacedFileAndItsKeptOldVersionKeepTheOwnerGroupAndMode)
{
    // A value of -1 means there is no other group, and the test is skipped.
    const auto group = otherGroupForTests();
    if (group == (gid_t) -1)
        GTEST_SKIP() << "no group other than the user's own to give a file";
    // Only root may give a file to another user.
    const auto owner = ::geteuid() == 0 ? (uid_t) 1000 : ::geteuid();

    struct Case
    {
        const char* what;
        bool onDrive;    // on a drive of its own without hard links: the trash gets a copy
        bool noTrash;    // no trash can be made: the old version is copied to ".bak"
        bool givesOwner; // false: a user of the old file's group who may not give it away
    };
    const Case cases[] = {
        { "home trash, hard link", false, false, true },
        { "drive's trash, a copy", true, false, true },
        { "backup copy", false, true, true },
        { "owner refused: drive's trash, a copy", true, false, false },
        { "owner refused: backup copy", false, true, false },
    };
    // A change of owner or group clears set-id bits (the system does so for root too).
    const mode_t modes[] = { 0640, 02750, 04640 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTestHome home;
        QuarnelAudioProcessor p;
        const auto drive = realFolderOf (home.documents());
        // The drive cases replace on a drive without hard links; the others replace at home with
        // hard links. givesOwner says whether giving the file to its owner succeeds.
        ScopedFileSystemStandIn standIn ({ c.onDrive ? drive : juce::File(), ! c.onDrive, 0, 0, c.givesOwner });
        if (c.noTrash)
        {
            ASSERT_TRUE (home.folder().getChildFile (".local/share").createDirectory());
            ASSERT_TRUE (home.folder().getChildFile (".local/share/Trash").replaceWithText ("in the way"));
        }
        const auto trash = c.onDrive ? drive.getChildFile (".Trash-" + juce::String ((juce::int64) ::getuid())) : home.folder().getChildFile (".local/share/Trash");

        for (const auto mode : modes)
        {
            // The mode in octal gives each file its own name, such as "Shared 2750.quarnel".
            const auto name = juce::String::formatted ("Shared %o.quarnel", (unsigned) mode);
            SCOPED_TRACE (name);
            const auto preset = p.getPresetsFolder().getChildFile (name);
            setCutoff (p, 0.3f);
            p.savePresetFile (preset);
            // chown comes before chmod, because a change of owner clears the set-id bits that
            // chmod then sets again.
            ASSERT_EQ (::chown (preset.getFullPathName().toRawUTF8(), owner, group), 0);
            ASSERT_EQ (::chmod (preset.getFullPathName().toRawUTF8(), mode), 0);
            const auto before = bytesOf (preset);

            setCutoff (p, 0.6f);
            p.savePresetFile (preset);
            ASSERT_NE (bytesOf (preset), before);

            // The old version is the .bak beside the file when there is no trash, and otherwise
            // the file under its name in the trash's files folder.
            const auto kept = c.noTrash ? preset.getSiblingFile (name + ".bak") : trash.getChildFile ("files/" + name);
            ASSERT_EQ (bytesOf (kept), before);

            for (const auto& file : { preset, kept })
            {
                SCOPED_TRACE (file.getFullPathName());
                const auto info = lstatOf (file);
                // When giving the file away is refused, both files belong to the running user, but
                // the group and mode are still kept.
                EXPECT_EQ (info.st_uid, c.givesOwner ? owner : ::geteuid());
                EXPECT_EQ (info.st_gid, group);
                EXPECT_EQ (info.st_mode & 07777, mode);
            }
        }
    }
}
