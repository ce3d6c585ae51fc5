/*
 * Implements SafeFileWriter's replacement of a user file. replaceFile follows links to the real
 * target, writes the bytes to a hidden temporary file beside it, and reads that file back to check
 * it. It then hands the file to moveIntoPlace, which keeps the old version (trash, or a ".bak"
 * copy) before one rename puts the new file under the name. writeXml and replaceContent both end
 * in replaceFile. ReplacementSteps::reached must return true at each named step before the next
 * step runs.
 */
#include "processor/SafeFileWriter.h"
#include "wrappers/FreedesktopTrash.h"
#include "wrappers/HiddenTemporaryFile.h"
#include "wrappers/ReplacementSteps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Step = ReplacementSteps::Step;

juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

bool renameOver (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

// The path as the system resolves it ("..", links in it); empty when it does not exist.
juce::String realPath (const juce::String& path)
{
    juce::String resolved;

    // realpath with a null buffer allocates the result with malloc, so it is released with
    // std::free; a failed call leaves the result empty.
    if (char* real = ::realpath (path.toRawUTF8(), nullptr))
    {
        resolved = juce::String::fromUTF8 (real);
        std::free (real);
    }

    return resolved;
}

// A checked copy of the file as its one "<name>.bak", which replaces an earlier one in a single
// rename: for when the old version can go to no trash.
bool backUp (const juce::File& file)
{
    // The backup name is followed through links too, so a ".bak" that is a link replaces the file
    // it names; a looping chain or a folder there refuses the backup.
    const auto backup = SafeFileWriter::resolveLinks (SafeFileWriter::backupFileFor (file));

    if (backup == juce::File() || backup.isDirectory())
        return false;

    const auto copy = HiddenTemporaryFile::createCopy (file, backup);

    if (copy == juce::File())
        return false;

    // The copy is renamed over the old ".bak" only after the copy step is reached, so any earlier
    // backup is replaced in a single step.
    if (ReplacementSteps::reached (Step::copyWritten) && renameOver (copy, backup))
        return true;

    // Removes the unfinished copy so no hidden file is left beside the backup.
    copy.deleteFile();
    return false;
}
} // namespace

juce::File SafeFileWriter::resolveLinks (const juce::File& file)
{
    auto current = file;

    // The hop cap stands in for loop detection: a -> b -> a runs 40 hops and returns empty, as a
    // circle.
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info;

        // A missing name ends the chain too, so a dangling link yields the name it points at, to
        // be created.
        if (::lstat (current.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        char text[PATH_MAX];
        // readlink does not terminate the text; a length that fills the whole buffer may be
        // truncated, so it is refused.
        const auto length = ::readlink (current.getFullPathName().toRawUTF8(), text, sizeof (text));

        if (length <= 0 || (size_t) length >= sizeof (text))
            return {};

        auto path = juce::String::fromUTF8 (text, (int) length);

        if (! path.startsWithChar ('/'))
        {
            // A relative link text is read against the link's own folder, resolved where it
            // exists.
            const auto folder = current.getParentDirectory().getFullPathName();
            const auto realFolder = realPath (folder);
            path = (realFolder.isEmpty() ? folder : realFolder) + "/" + path;
        }

        // The folder as the system finds it (".." after a link differs from the text's), when
        // it exists; a link into a missing folder is taken as it reads.
        const int slash = path.lastIndexOfChar ('/');
        const auto name = path.substring (slash + 1);
        // For "/name" the slash sits at index 0, so the folder is the root itself.
        const auto folder = realPath (slash == 0 ? juce::String ("/") : path.substring (0, slash));

        current = folder.isEmpty() || name.isEmpty() || name == "." || name == ".." ? juce::File (path)
                                                                                   : juce::File (folder).getChildFile (name);
    }

    return {};
}

juce::File SafeFileWriter::createTemporaryFileFor (const juce::File& target)
{
    struct stat info;
    const bool exists = ::stat (target.getFullPathName().toRawUTF8(), &info) == 0;
    return HiddenTemporaryFile::create (target, exists ? 0600 : 0666);
}

juce::File SafeFileWriter::backupFileFor (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak");
}

bool SafeFileWriter::holdsExactly (const juce::File& file, const void* data, size_t size)
{
    // Comparing sizes first avoids loading a file that cannot match.
    if (! file.existsAsFile() || (juce::uint64) file.getSize() != (juce::uint64) size)
        return false;

    juce::MemoryBlock existing;
    // With size 0 the memcmp is skipped, so `data` need not point anywhere.
    return file.loadFileAsData (existing) && existing.getSize() == size
           && (size == 0 || std::memcmp (existing.getData(), data, size) == 0);
}

bool SafeFileWriter::sameContent (const juce::File& a, const juce::File& b)
{
    return HiddenTemporaryFile::sameContent (a, b);
}

juce::Result SafeFileWriter::moveIntoPlace (const juce::File& newFile, const juce::File& file, OldVersion oldVersion)
{
    if (file == juce::File() || ! newFile.existsAsFile())
        return fail ("there is no new file to move into place");

    const auto target = resolveLinks (file);

    if (target == juce::File())
        return fail ("the link leads round in a circle");

    // Debug builds stop here; release builds return the failure below.
    jassert (newFile.getParentDirectory() == target.getParentDirectory());

    if (newFile.getParentDirectory() != target.getParentDirectory())
        return fail ("the new file is not beside the file it replaces");

    struct stat info;

    // Any lstat error other than "no such file" is a failure, not an empty slot.
    if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0)
    {
        // Nothing stands there: the new file simply takes the name (a link naming it stays).
        if (errno != ENOENT || ! renameOver (newFile, target))
            return fail ("the new file could not be moved into place");

        ReplacementSteps::reached (Step::newVersionInPlace); // only a crash can stop it here
        return juce::Result::ok();
    }

    // Devices, pipes, sockets and folders are never replaced.
    if (! S_ISREG (info.st_mode))
        return fail ("something other than a file stands there");

    // The owner and mode are set before the rename, so the name never shows the temporary file's
    // 0600.
    if (! HiddenTemporaryFile::takeOwnerAndMode (newFile, target))
        return fail ("the new file cannot be given the old one's permissions");

    // The old version gets its second name while its own still holds it.
    juce::File trashed;

    if (oldVersion == OldVersion::toTrash)
    {
        // With OldVersion::replace neither trash nor backup is tried and `trashed` stays empty.
        trashed = FreedesktopTrash::keepInTrash (target);

        if (trashed == juce::File() && ! backUp (target))
            return fail ("the old file could be neither trashed nor backed up");
    }

    // A ".bak" already written by backUp stays in place here.
    if (! ReplacementSteps::reached (Step::oldVersionKept) || ! renameOver (newFile, target))
    {
        // The old version is still in place: its second name in the trash is taken back.
        FreedesktopTrash::removeFromTrash (trashed);
        return fail ("the new file could not be moved into place");
    }

    ReplacementSteps::reached (Step::newVersionInPlace); // only a crash can stop it here
    return juce::Result::ok();
}

juce::Result SafeFileWriter::replaceFile (const juce::File& file, const void* data, size_t size, OldVersion oldVersion, const juce::File& madeLike)
{
    if (file == juce::File())
        return fail ("no file");

    const auto target = resolveLinks (file);

    if (target == juce::File())
        return fail ("the link leads round in a circle");

    if (target.isDirectory())
        return fail ("a folder stands there");

    if (! target.getParentDirectory().isDirectory())
        return fail ("its folder does not exist");

    const auto newFile = createTemporaryFileFor (target);

    if (newFile == juce::File())
        return fail ("no new file can be written beside it");

    // The wrapper deletes newFile when it goes out of scope; after a successful rename nothing is
    // left at that name to delete.
    juce::TemporaryFile aside (target, newFile); // removed again when it goes

    {
        juce::FileOutputStream out (newFile);

        if (! out.openedOk())
            return fail ("no new file can be written beside it");

        // An empty write is skipped, so `data` may be null when size is 0.
        const bool written = size == 0 || out.write (data, size);
        out.flush(); // to the disk, not only to the system's cache

        if (! written || out.getStatus().failed())
            return fail ("the new file could not be written");
    }

    // The stream has been closed at the end of its scope, so the file is read back as stored.
    if (! holdsExactly (newFile, data, size))
        return fail ("the new file does not read back as written");

    if (! ReplacementSteps::reached (Step::newVersionWritten))
        return fail ("the new file could not be written");

    struct stat info;

    // madeLike applies only when nothing stands at the target; otherwise moveIntoPlace copies the
    // old file's owner and mode.
    if (madeLike.existsAsFile() && ::lstat (target.getFullPathName().toRawUTF8(), &info) != 0
        && ! HiddenTemporaryFile::takeOwnerAndMode (newFile, madeLike))
        return fail ("the new file cannot be given the permissions of the file it stands for");

    return moveIntoPlace (newFile, target, oldVersion);
}

juce::Result SafeFileWriter::writeXml (const juce::XmlElement& xml, const juce::File& file, OldVersion oldVersion, const juce::File& madeLike)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text);
    return replaceFile (file, text.getData(), text.getDataSize(), oldVersion, madeLike);
}

bool SafeFileWriter::replaceContent (const juce::File& file, const void* data, size_t size)
{
    // An unchanged file is left alone, so saving the same bytes puts nothing in the trash.
    if (holdsExactly (file, data, size))
        return true;

    // createDirectory also succeeds when the folder already exists.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    return replaceFile (file, data, size, OldVersion::toTrash).wasOk();
}
