#include "processor/SafeFileWriter.h"
#include "wrappers/FreedesktopTrash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool renameOver (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

// A verified copy of the file beside it, for when it cannot go to the trash.
bool backUp (const juce::File& file)
{
    const auto backup = SafeFileWriter::backupFileFor (file);

    if (file.copyFileTo (backup) && SafeFileWriter::sameContent (file, backup))
        return true;

    backup.deleteFile();
    return false;
}
} // namespace

juce::File SafeFileWriter::backupFileFor (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak").getNonexistentSibling (false);
}

bool SafeFileWriter::holdsExactly (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || (juce::uint64) file.getSize() != (juce::uint64) size)
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing.getSize() == size
           && (size == 0 || std::memcmp (existing.getData(), data, size) == 0);
}

bool SafeFileWriter::sameContent (const juce::File& a, const juce::File& b)
{
    if (! a.existsAsFile() || ! b.existsAsFile() || a.getSize() != b.getSize())
        return false;

    juce::FileInputStream inA (a), inB (b);

    if (! inA.openedOk() || ! inB.openedOk())
        return false;

    constexpr int blockSize = 65536;
    juce::HeapBlock<char> blockA (blockSize), blockB (blockSize);

    for (auto left = a.getSize(); left > 0;)
    {
        const int n = (int) std::min<juce::int64> (left, blockSize);

        if (inA.read (blockA.get(), n) != n || inB.read (blockB.get(), n) != n || std::memcmp (blockA.get(), blockB.get(), (size_t) n) != 0)
            return false;

        left -= n;
    }

    return true;
}

juce::Result SafeFileWriter::moveIntoPlace (const juce::File& newFile, const juce::File& file, OldVersion oldVersion)
{
    jassert (newFile.getParentDirectory() == file.getParentDirectory());

    if (file == juce::File() || ! newFile.existsAsFile())
        return fail ("there is no new file to move into place");

    const auto path = file.getFullPathName();
    struct stat info;

    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        // Nothing stands there (any more): the new file simply takes the name.
        return renameOver (newFile, file) ? juce::Result::ok() : fail ("the new file could not be moved into place");
    }

    if (! isRegularFile (file))
        return fail ("something other than a file stands there");

    ::chmod (newFile.getFullPathName().toRawUTF8(), info.st_mode & 07777);

    if (oldVersion == OldVersion::replace)
        return renameOver (newFile, file) ? juce::Result::ok() : fail ("the new file could not be moved into place");

    // A second name for the old file, so it can be put back if the last rename fails after
    // the old file has gone to the trash.
    const auto keep = file.getSiblingFile ("." + file.getFileName() + ".keep").getNonexistentSibling (false);
    const bool linked = ::link (path.toRawUTF8(), keep.getFullPathName().toRawUTF8()) == 0;

    if (FreedesktopTrash::moveToTrash (file))
    {
        if (renameOver (newFile, file))
        {
            if (linked)
                ::unlink (keep.getFullPathName().toRawUTF8());

            return juce::Result::ok();
        }

        if (linked && renameOver (keep, file))
            return fail ("the new file could not be moved into place");

        return fail ("the new file could not be moved into place (the old one is in the trash)");
    }

    if (linked)
        ::unlink (keep.getFullPathName().toRawUTF8());

    if (! backUp (file))
        return fail ("the old file could be neither trashed nor backed up");

    return renameOver (newFile, file) ? juce::Result::ok() : fail ("the new file could not be moved into place");
}

juce::Result SafeFileWriter::replaceFile (const juce::File& file, const void* data, size_t size, OldVersion oldVersion)
{
    if (file == juce::File())
        return fail ("no file");

    if (file.isDirectory())
        return fail ("a folder stands there");

    if (! file.getParentDirectory().isDirectory())
        return fail ("its folder does not exist");

    juce::TemporaryFile aside (file, juce::TemporaryFile::useHiddenFile); // removed again when it goes

    {
        juce::FileOutputStream out (aside.getFile());

        if (! out.openedOk())
            return fail ("no new file can be written beside it");

        const bool written = size == 0 || out.write (data, size);
        out.flush(); // to the disk, not only to the system's cache

        if (! written || out.getStatus().failed())
            return fail ("the new file could not be written");
    }

    if (! holdsExactly (aside.getFile(), data, size))
        return fail ("the new file does not read back as written");

    return moveIntoPlace (aside.getFile(), file, oldVersion);
}

juce::Result SafeFileWriter::writeXml (const juce::XmlElement& xml, const juce::File& file, OldVersion oldVersion)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text);
    return replaceFile (file, text.getData(), text.getDataSize(), oldVersion);
}

bool SafeFileWriter::replaceContent (const juce::File& file, const void* data, size_t size)
{
    if (holdsExactly (file, data, size))
        return true;

    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    return replaceFile (file, data, size, OldVersion::toTrash).wasOk();
}
