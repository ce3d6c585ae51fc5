// The platform layer under every file Quarnel replaces: the freedesktop trash, the hidden
// temporary files, the backup rule of SafeFileWriter, and the manual opener.
#include "processor/SafeFileWriter.h"
#include "unit/support/RecordingLauncher.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"
#include "wrappers/DocumentOpener.h"
#include "wrappers/FreedesktopTrash.h"
#include "wrappers/HiddenTemporaryFile.h"

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads the restore record kept for a slot in files/; its name is the slot plus .trashinfo, and an
// empty string comes back when there is none.
juce::String infoRecordFor (const ScopedTestHome& home, const juce::String& slot)
{
    return home.trashInfo().getChildFile (slot + ".trashinfo").loadFileAsString();
}
} // namespace

// The home trash folders are absent before the first move, so moveToTrash is expected to create
// them, move the file under its own name and write a three-line record with the absolute path
// percent-escaped (space as %20, the percent sign as %25).
TEST (Trash, movesARegularFileWithARestoreRecordAndMakesTheFolders)
{
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile ("My Presets");
    folder.createDirectory();

    const auto first = folder.getChildFile ("Lead 100%.quarnel");
    ASSERT_TRUE (first.replaceWithText ("first"));
    ASSERT_FALSE (home.trashFiles().exists());

    ASSERT_TRUE (FreedesktopTrash::moveToTrash (first));
    EXPECT_FALSE (first.exists());
    EXPECT_EQ (home.trashFiles().getChildFile ("Lead 100%.quarnel").loadFileAsString(), "first");

    const auto record = infoRecordFor (home, "Lead 100%.quarnel");
    const auto lines = juce::StringArray::fromLines (record.trim());
    ASSERT_EQ (lines.size(), 3) << record;
    EXPECT_EQ (lines[0], "[Trash Info]");
    EXPECT_EQ (lines[1], "Path=" + home.folder().getFullPathName() + "/My%20Presets/Lead%20100%25.quarnel");
    EXPECT_TRUE (lines[2].matchesWildcard ("DeletionDate=\?\?\?\?-\?\?-\?\?T\?\?:\?\?:\?\?", false)) << lines[2];

    // A second file of the same name takes its own slot; the first stays restorable.
    ASSERT_TRUE (first.replaceWithText ("second"));
    ASSERT_TRUE (FreedesktopTrash::moveToTrash (first));
    EXPECT_EQ (home.trashFiles().getChildFile ("Lead 100%.quarnel").loadFileAsString(), "first");
    // The second slot is the name with .2 appended after the extension, and its record is named
    // after that slot.
    EXPECT_EQ (home.trashFiles().getChildFile ("Lead 100%.quarnel.2").loadFileAsString(), "second");
    EXPECT_TRUE (infoRecordFor (home, "Lead 100%.quarnel.2").contains ("Path="));
}

TEST (Trash, leavesFoldersAndMissingNamesAlone)
{
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile ("Presets");
    folder.getChildFile ("inside.quarnel").create();
    const auto linkToFolder = home.folder().getChildFile ("link.quarnel");
    ASSERT_TRUE (folder.createSymbolicLink (linkToFolder, true));

    EXPECT_FALSE (FreedesktopTrash::moveToTrash (folder));
    EXPECT_FALSE (FreedesktopTrash::moveToTrash (linkToFolder));
    EXPECT_FALSE (FreedesktopTrash::moveToTrash (home.folder().getChildFile ("missing.quarnel")));
    EXPECT_FALSE (FreedesktopTrash::moveToTrash (juce::File()));

    EXPECT_TRUE (folder.getChildFile ("inside.quarnel").existsAsFile());
    EXPECT_TRUE (linkToFolder.isSymbolicLink());
    EXPECT_EQ (home.trashFiles().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (home.trashInfo().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Trash, keepsASecondNameWhileTheFileStays)
{
    ScopedTestHome home;
    const auto file = home.folder().getChildFile ("Lead.quarnel");

    for (const bool hardLinks : { true, false })
    {
        SCOPED_TRACE (hardLinks ? "hard link" : "copy");
        ScopedFileSystemStandIn standIn ({ {}, hardLinks });
        ASSERT_TRUE (file.replaceWithText (hardLinks ? "linked" : "copied"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

        // Unlike moveToTrash, keepInTrash leaves the file in place and returns the second name;
        // the test treats an empty File as failure.
        const auto kept = FreedesktopTrash::keepInTrash (file);
        ASSERT_NE (kept, juce::File());
        EXPECT_EQ (kept.getParentDirectory(), home.trashFiles());
        EXPECT_EQ (file.loadFileAsString(), hardLinks ? "linked" : "copied");
        EXPECT_EQ (kept.loadFileAsString(), file.loadFileAsString());
        // The same inode means the kept name is a hard link; a copy gets its own inode but must
        // still carry the 0640 bits set above.
        EXPECT_EQ (lstatOf (kept).st_ino == lstatOf (file).st_ino, hardLinks);
        EXPECT_EQ (lstatOf (kept).st_mode & 07777, 0640u);
        EXPECT_TRUE (infoRecordFor (home, kept.getFileName()).contains ("Path=" + home.folder().getFullPathName() + "/Lead.quarnel\n"));
    }

    // Nothing but the two kept versions and their records.
    EXPECT_EQ (home.trashFiles().findChildFiles (juce::File::findFiles, false).size(), 2);
    EXPECT_EQ (home.trashInfo().findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST (Trash, aFileOnAnotherDriveGoesToTheTrashAtTheTopOfThatDrive)
{
    ScopedTestHome home;
    // Resolved because ScopedFileSystemStandIn decides what is on the drive by comparing path
    // text, which only works when both sides name the folder the same way.
    const auto drive = realFolderOf (home.folder()).getChildFile ("usb");
    const auto uid = juce::String ((juce::int64) ::getuid());

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        juce::String trash;    // relative to the drive; empty: the home trash (a copy)
        bool moves;            // moveToTrash succeeds
    };
    // Expected placement per starting layout: no trash yet makes .Trash-uid; a sticky
    // world-writable .Trash gives a per-user folder inside it; a non-sticky .Trash is passed over
    // for .Trash-uid; a .Trash-uid that is a symbolic link is refused, leaving a copy in the home
    // trash and no move.
    const Case cases[] = {
        { "nothing there yet", [] {}, ".Trash-" + uid, true },
        { "a shared sticky .Trash", [&] { drive.getChildFile (".Trash").createDirectory(); ::chmod (drive.getChildFile (".Trash").getFullPathName().toRawUTF8(), 01777); },
          ".Trash/" + uid, true },
        { "a .Trash that is not sticky", [&] { drive.getChildFile (".Trash").createDirectory(); ::chmod (drive.getChildFile (".Trash").getFullPathName().toRawUTF8(), 0777); },
          ".Trash-" + uid, true },
        { "a .Trash-uid that is a link", [&] { home.folder().getChildFile ("elsewhere").createDirectory(); home.folder().getChildFile ("elsewhere").createSymbolicLink (drive.getChildFile (".Trash-" + uid), true); },
          {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty drive and no home trash, so folders an earlier case made
        // cannot satisfy a later one.
        drive.deleteRecursively();
        home.folder().getChildFile (".local").deleteRecursively();
        const auto folder = drive.getChildFile ("My Presets");
        ASSERT_TRUE (folder.createDirectory());
        c.prepare();
        ScopedFileSystemStandIn standIn ({ drive, false });

        const auto file = folder.getChildFile ("Lead 1.quarnel");
        ASSERT_TRUE (file.replaceWithText ("old"));
        const auto kept = FreedesktopTrash::keepInTrash (file);
        ASSERT_NE (kept, juce::File());
        EXPECT_EQ (kept.loadFileAsString(), "old");

        // An empty trash entry means the fallback: the record in the home trash then holds the
        // absolute escaped path, not one relative to the drive.
        if (c.trash.isEmpty())
        {
            EXPECT_EQ (kept.getParentDirectory(), home.trashFiles());
            EXPECT_TRUE (infoRecordFor (home, "Lead 1.quarnel").contains ("Path=" + folder.getFullPathName().replace (" ", "%20") + "/Lead%201.quarnel\n"));
        }
        else
        {
            const auto trash = drive.getChildFile (c.trash);
            EXPECT_EQ (kept, trash.getChildFile ("files/Lead 1.quarnel"));
            EXPECT_EQ (lstatOf (trash).st_mode & 0777, 0700u);
            // Only the text before DeletionDate is compared, since the date changes from run to
            // run; the path here is relative to the drive's top folder, and the drive trash folder
            // must be 0700.
            EXPECT_EQ (trash.getChildFile ("info/Lead 1.quarnel.trashinfo").loadFileAsString().upToFirstOccurrenceOf ("DeletionDate", false, false),
                       "[Trash Info]\nPath=My%20Presets/Lead%201.quarnel\n");
            EXPECT_FALSE (home.trashFiles().exists());
        }

        // moveToTrash is expected to succeed exactly where a trash on the drive was usable; in the
        // link case the file stays where it is.
        EXPECT_EQ (FreedesktopTrash::moveToTrash (file), c.moves);
        EXPECT_EQ (file.exists(), ! c.moves);
    }
}

TEST (Trash, cleanUpRemovesOnlyRecordsAnInterruptedOperationLeftWithoutTheirFile)
{
    ScopedTestHome home;
    const auto files = home.trashFiles();
    const auto info = home.trashInfo();
    files.createDirectory();
    info.createDirectory();

    struct Entry
    {
        juce::String file;   // in files/; empty: none
        juce::String record; // in info/; empty: none
        bool old;
        bool stays;
    };
    // Each item holds a bare record header, and old items are back-dated an hour. Expected: a
    // record whose file is missing goes only when old, while trashed files, hidden temporary
    // copies, records that still have their file and unrelated files stay whatever their age.
    const Entry entries[] = {
        { "Lead.quarnel", "Lead.quarnel.trashinfo", true, true },              // a trashed file
        { {}, "Gone.quarnel.trashinfo", true, false },                           // a record without file
        { {}, "Busy.quarnel.trashinfo", false, true },                           // ... being written now
        { ".Pad_temp1f2e3d.quarnel", {}, true, true },                           // a copy never named: in the trash already
        { ".Bass_temp77.quarnel", {}, false, true },                             // ... being copied now
        { ".Keys_temp12.quarnel", ".Keys_temp12.quarnel.trashinfo", true, true }, // a trashed file of that name
        { "notes.txt", {}, true, true },                                         // not ours to judge
    };

    // Record names go to info/ and every other name to files/, so one loop can create and later
    // check both halves of an entry.
    const auto itemFor = [&] (const juce::String& name)
    { return name.endsWith (".trashinfo") ? info.getChildFile (name) : files.getChildFile (name); };

    for (const auto& e : entries)
    {
        for (const auto& name : { e.file, e.record })
        {
            if (name.isEmpty())
                continue;
            ASSERT_TRUE (itemFor (name).replaceWithText ("[Trash Info]\n"));
            if (e.old)
                backDate (itemFor (name));
        }
    }

    FreedesktopTrash::cleanUp (FreedesktopTrash::getTrashFolder());

    for (const auto& e : entries)
    {
        for (const auto& name : { e.file, e.record })
        {
            if (name.isNotEmpty())
            {
                EXPECT_EQ (itemFor (name).exists(), e.stays) << name;
            }
        }
    }
}

TEST (HiddenTemporaryFile, namesOnlyItsOwnFiles)
{
    ScopedTestHome home;
    const auto target = home.folder().getChildFile ("Poly Warm Saw.quarnel");
    const auto made = HiddenTemporaryFile::create (target, 0600);
    ASSERT_TRUE (made.existsAsFile());
    EXPECT_EQ (made.getParentDirectory(), home.folder());
    EXPECT_TRUE (HiddenTemporaryFile::isTemporaryName (made.getFileName())) << made.getFileName();
    // isTemporaryNameFor ties a temporary name to one target: a different extension or a shorter
    // stem must not match, and the made file must keep the 0600 mode passed in.
    EXPECT_TRUE (HiddenTemporaryFile::isTemporaryNameFor (made.getFileName(), target.getFileName()));
    EXPECT_FALSE (HiddenTemporaryFile::isTemporaryNameFor (made.getFileName(), "Poly Warm Saw.qnTheme"));
    EXPECT_FALSE (HiddenTemporaryFile::isTemporaryNameFor (made.getFileName(), "Warm Saw.quarnel"));
    EXPECT_EQ (lstatOf (made).st_mode & 0777, 0600u);

    struct Case
    {
        const char* name;
        bool ours;
    };
    // Accepted: a leading dot, the stem (dots allowed), _temp, one or more hex digits (lowercase
    // in every case shown), an optional _n suffix and an optional extension. Rejected: no leading
    // dot, non-hex or missing digits, a trailing underscore, a further extension and an uppercase
    // TEMP.
    const Case cases[] = {
        { ".Poly Warm Saw_temp1a2b3c4d.quarnel", true },
        { ".Settings_tempffffffff.xml", true },
        { ".Settings_temp9.xml", true },
        { ".Lead_temp1a2b_2.quarnel", true }, // numbered by the framework when taken
        { ".a.b_temp12.c", true },
        { ".Noext_temp0", true },
        { "Poly_temp12.quarnel", false }, // not hidden
        { ".Poly_tempzz.quarnel", false },
        { ".Poly_temp.quarnel", false },
        { ".Poly_temp12_.quarnel", false },
        { ".Poly_temp12.quarnel.keep", false },
        { ".notes.txt", false },
        { ".Poly_TEMP12.quarnel", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HiddenTemporaryFile::isTemporaryName (c.name), c.ours) << c.name;
}

TEST (Trash, escapesPathsForTheRestoreRecord)
{
    struct Case
    {
        const char* path;
        const char* escaped;
    };
    // Letters, digits, slash, - _ . and the marks ( ' ) ~ ! * stay as they are; space, %, &, # and
    // ? become %XX, and each byte of a multibyte UTF-8 character is escaped on its own in
    // uppercase hex.
    const Case cases[] = {
        { "/home/a/plain-name_1.wav", "/home/a/plain-name_1.wav" },
        { "/home/a/two words.wav", "/home/a/two%20words.wav" },
        { "/x/100%&#?.quarnel", "/x/100%25%26%23%3F.quarnel" },
        { "/x/(it's)~!*.wav", "/x/(it's)~!*.wav" },
        { "/x/\xc3\xa9t\xc3\xa9.wav", "/x/%C3%A9t%C3%A9.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FreedesktopTrash::escapePath (juce::String::fromUTF8 (c.path)), juce::String (c.escaped)) << c.path;
}

// With no usable trash, writeXml is expected to keep the replaced content as name.bak beside the
// target instead.
TEST (SafeFileWriter, keepsABackupWhenThereIsNoUsableTrash)
{
    ScopedTestHome home;
    // A file where the trash folder belongs: no trash can be made, even for root.
    home.folder().getChildFile (".local/share").createDirectory();
    ASSERT_TRUE (home.folder().getChildFile (".local/share/Trash").replaceWithText ("not a folder"));

    const auto target = home.folder().getChildFile ("Bass.quarnel");
    ASSERT_TRUE (target.replaceWithText ("old"));

    juce::XmlElement xml ("Parameters");
    ASSERT_TRUE (SafeFileWriter::writeXml (xml, target).wasOk());
    EXPECT_TRUE (target.loadFileAsString().contains ("<Parameters/>"));
    EXPECT_EQ (home.folder().getChildFile ("Bass.quarnel.bak").loadFileAsString(), "old");

    // The next save replaces the backup with the version it replaces: one backup per file.
    juce::XmlElement next ("Parameters");
    next.setAttribute ("n", 2);
    ASSERT_TRUE (SafeFileWriter::writeXml (next, target).wasOk());
    EXPECT_TRUE (target.loadFileAsString().contains ("n=\"2\""));
    EXPECT_TRUE (home.folder().getChildFile ("Bass.quarnel.bak").loadFileAsString().contains ("<Parameters/>"));
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false, "*.bak").size(), 1);
    // The pattern .* matches hidden names, so this checks that neither save leaves a hidden
    // temporary file behind.
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0); // no hidden leftovers
}

TEST (SafeFileWriter, neverWritesOverAFolderOrIntoAMissingFolder)
{
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile ("Folder.quarnel");
    folder.getChildFile ("keep.txt").create();
    juce::XmlElement xml ("Parameters");

    // A folder named like a preset must make the write fail and keep its contents; writing into a
    // missing folder must fail without creating it, as must an empty File.
    EXPECT_TRUE (SafeFileWriter::writeXml (xml, folder).failed());
    EXPECT_TRUE (folder.getChildFile ("keep.txt").existsAsFile());

    const auto inMissingFolder = home.folder().getChildFile ("missing/Lead.quarnel");
    EXPECT_TRUE (SafeFileWriter::writeXml (xml, inMissingFolder).failed());
    EXPECT_FALSE (inMissingFolder.getParentDirectory().exists());
    EXPECT_TRUE (SafeFileWriter::writeXml (xml, juce::File()).failed());
}

TEST (SafeFileWriter, replaceContentLeavesIdenticalFilesUntouched)
{
    ScopedTestHome home;
    const auto target = home.folder().getChildFile ("deep/er/file.bin");
    const char bytes[] = "factory bytes";

    // replaceContent creates the missing deep/er folders; sizeof counts the string's terminating
    // zero, so that byte is part of the content.
    ASSERT_TRUE (SafeFileWriter::replaceContent (target, bytes, sizeof (bytes)));
    // An old modification time, so the next call can be shown not to rewrite the file.
    ASSERT_TRUE (target.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    // Identical bytes: the file keeps its old time and nothing goes to the trash, so the trash
    // folder is not even created.
    ASSERT_TRUE (SafeFileWriter::replaceContent (target, bytes, sizeof (bytes)));
    EXPECT_EQ (target.getLastModificationTime().getYear(), 2001);
    EXPECT_FALSE (home.trashFiles().exists());

    const char other[] = "user edit";
    ASSERT_TRUE (target.replaceWithData (other, sizeof (other)));
    // Different bytes on disk: the user's version is expected in the home trash under the file's
    // name before the factory bytes replace it.
    ASSERT_TRUE (SafeFileWriter::replaceContent (target, bytes, sizeof (bytes)));
    juce::MemoryBlock trashed;
    ASSERT_TRUE (home.trashFiles().getChildFile ("file.bin").loadFileAsData (trashed));
    EXPECT_EQ (trashed, juce::MemoryBlock (other, sizeof (other)));
}

TEST (DocumentOpener, opensOnlyAnExistingPdfInsideTheFolder)
{
    ScopedTestHome home;
    const auto data = home.folder().getChildFile ("data");
    const auto manual = data.getChildFile ("Manual/Quarnel Manual.pdf");
    manual.create();
    data.getChildFile ("notes.txt").create();
    data.getChildFile ("folder.pdf").createDirectory();
    const auto outside = home.folder().getChildFile ("outside.pdf");
    outside.create();
    const auto escapingLink = data.getChildFile ("escape.pdf");
    ASSERT_TRUE (outside.createSymbolicLink (escapingLink, true));

    struct Case
    {
        juce::File file;
        bool openable;
    };
    // Only an existing regular .pdf inside the folder counts; a path with .. that resolves back
    // inside is accepted, while a folder ending in .pdf, a missing file, a file outside and a link
    // inside pointing outside are refused.
    const Case cases[] = {
        { manual, true },
        { data.getChildFile ("Manual/../Manual/Quarnel Manual.pdf"), true },
        { data.getChildFile ("notes.txt"), false },
        { data.getChildFile ("folder.pdf"), false },
        { data.getChildFile ("missing.pdf"), false },
        { outside, false },
        { escapingLink, false },
        { juce::File(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DocumentOpener::isOpenable (c.file, data), c.openable) << c.file.getFullPathName();
}

TEST (DocumentOpener, passesThePathAsOneArgumentWithoutAShell)
{
    ScopedTestHome home;
    const auto data = home.folder().getChildFile ("data");
    // A name a shell would act on.
    const auto manual = data.getChildFile ("Man $(touch pwned) `x`; \"q\".pdf");
    manual.create();

    const auto record = home.folder().getChildFile ("arguments.txt");
    // The launcher script records the arguments it receives instead of opening anything, so the
    // test sees exactly what the opener passed.
    DocumentOpener opener (makeRecordingLauncher (home.folder(), record).getFullPathName());
    ASSERT_TRUE (opener.open (manual, data));

    // One line holding the whole path means it arrived as a single argument; no created file in
    // the data folder or working folder means no shell acted on the name.
    EXPECT_EQ (waitForRecord (record), manual.getFullPathName() + "\n");
    EXPECT_FALSE (data.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (opener.open (data.getChildFile ("missing.pdf"), data));
}

TEST (DocumentOpener, revealsAFolderOrAFilesFolderWithoutAShell)
{
    ScopedTestHome home;
    const auto pack = home.folder().getChildFile ("Pack $(touch PWNED) `y`; \"q\"");
    const auto sample = pack.getChildFile ("Kick.wav");
    sample.create();
    const auto record = home.folder().getChildFile ("arguments.txt");
    DocumentOpener opener (makeRecordingLauncher (home.folder(), record).getFullPathName());

    // A folder is revealed as itself and a file as its folder, so both passes expect the pack
    // folder's path.
    for (const auto& item : { pack, sample })
    {
        // Deleting the record first makes waitForRecord wait for this pass's output rather than
        // read the previous one.
        record.deleteFile();
        ASSERT_TRUE (opener.reveal (item));
        EXPECT_EQ (waitForRecord (record), pack.getFullPathName() + "\n");
    }

    EXPECT_FALSE (pack.getChildFile ("PWNED").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("PWNED").exists());
    EXPECT_FALSE (opener.reveal (pack.getChildFile ("missing.wav")));
    EXPECT_FALSE (opener.reveal (juce::File()));
}
