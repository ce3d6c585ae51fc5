#include "wrappers/FreedesktopTrash.h"
#include "wrappers/FileSystemCalls.h"
#include "wrappers/HiddenTemporaryFile.h"
#include "wrappers/ReplacementSteps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A trash folder and, for one at the top of a file system other than the home folder's, that
// file system's top folder: the records in it name files relative to it.
struct Trash
{
    juce::File folder;
    juce::File topdir;
};

bool makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    if (! makeFolder (folder.getParentDirectory()))
        return false;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool nameIsTaken (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool deviceOf (const juce::File& file, dev_t& device)
{
    struct stat info;

    if (FileSystemCalls::current.stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    device = info.st_dev;
    return true;
}

// The folder with every link in its path resolved; the folder itself when it cannot be.
juce::File realFolder (const juce::File& folder)
{
    if (char* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr))
    {
        const juce::File resolved (juce::String::fromUTF8 (real));
        std::free (real);
        return resolved;
    }

    return folder;
}

// The top folder of the file system the file is on: the highest folder above it on the same
// device.
juce::File topFolderOf (const juce::File& file, dev_t device)
{
    auto folder = realFolder (file.getParentDirectory());

    for (;;)
    {
        const auto up = folder.getParentDirectory();
        dev_t upDevice;

        if (up == folder || ! deviceOf (up, upDevice) || upDevice != device)
            return folder;

        folder = up;
    }
}

// A folder of this user's own, not a link; made (mode 0700) first when `make` is set.
bool isOwnFolder (const juce::File& folder, bool make)
{
    if (make)
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);

    struct stat info;
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
}

// The trash of the file system the file's name is on (its folder's: a link's own, not its
// target's); no folder when there is none that can be used.
Trash trashFor (const juce::File& file, bool make)
{
    dev_t device, homeDevice;

    if (! deviceOf (file.getParentDirectory(), device))
        return {};

    const auto home = FreedesktopTrash::getTrashFolder();
    auto existing = home;

    while (! existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    if (deviceOf (existing, homeDevice) && homeDevice == device)
        return { home, {} };

    const auto topdir = topFolderOf (file, device);
    const auto uid = juce::String ((juce::int64) ::getuid());
    const auto shared = topdir.getChildFile (".Trash");
    struct stat info;

    if (::lstat (shared.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
    {
        const auto mine = shared.getChildFile (uid);

        if (isOwnFolder (mine, make))
            return { mine, topdir };
    }

    const auto own = topdir.getChildFile (".Trash-" + uid);

    if (isOwnFolder (own, make))
        return { own, topdir };

    return {};
}

juce::String deletionDate()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[32] = {};
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}

// Writes the file's restore record into the trash and gives back the record and the free name
// in the trash's "files" folder it stands for. The record is created exclusively first: it
// reserves the name, so two programs trashing files of the same name never take the same slot.
bool writeRecord (const Trash& trash, const juce::File& file, juce::File& record, juce::File& slot)
{
    const auto filesFolder = trash.folder.getChildFile ("files");
    const auto infoFolder = trash.folder.getChildFile ("info");

    if (! makeFolder (filesFolder) || ! makeFolder (infoFolder))
        return false;

    const auto path = trash.topdir == juce::File()
                          ? file.getFullPathName()
                          : realFolder (file.getParentDirectory()).getChildFile (file.getFileName()).getRelativePathFrom (trash.topdir);
    const auto text = "[Trash Info]\nPath=" + FreedesktopTrash::escapePath (path) + "\nDeletionDate=" + deletionDate() + "\n";

    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const auto name = attempt == 1 ? file.getFileName() : file.getFileName() + "." + juce::String (attempt);
        record = infoFolder.getChildFile (name + ".trashinfo");
        slot = filesFolder.getChildFile (name);

        const int fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }

        if (nameIsTaken (slot))
        {
            ::close (fd);
            ::unlink (record.getFullPathName().toRawUTF8());
            continue;
        }

        const bool written = writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());

        if (::close (fd) == 0 && written)
            return true;

        ::unlink (record.getFullPathName().toRawUTF8());
        return false;
    }

    return false;
}

// A second name in the trash: a hard link, else a checked copy named in one rename.
juce::File keepIn (const Trash& trash, const juce::File& file)
{
    juce::File record, slot;

    if (trash.folder == juce::File() || ! writeRecord (trash, file, record, slot))
        return {};

    if (ReplacementSteps::reached (ReplacementSteps::Step::trashRecordWritten))
    {
        if (FileSystemCalls::current.link (file.getFullPathName().toRawUTF8(), slot.getFullPathName().toRawUTF8()) == 0)
            return slot;

        const auto copy = HiddenTemporaryFile::createCopy (file, slot);

        if (copy != juce::File())
        {
            if (ReplacementSteps::reached (ReplacementSteps::Step::copyWritten)
                && ::rename (copy.getFullPathName().toRawUTF8(), slot.getFullPathName().toRawUTF8()) == 0)
                return slot;

            copy.deleteFile();
        }
    }

    ::unlink (record.getFullPathName().toRawUTF8());
    return {};
}

} // namespace

juce::File FreedesktopTrash::getTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::File FreedesktopTrash::getTrashFolderFor (const juce::File& file, bool make)
{
    return trashFor (file, make).folder;
}

juce::String FreedesktopTrash::escapePath (const juce::String& path)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    juce::String result;

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                          || std::strchr ("-_.!~*'()/", (int) c) != nullptr;

        if (keep)
        {
            result << (char) c;
        }
        else
        {
            result << '%' << hexDigits[c >> 4] << hexDigits[c & 15];
        }
    }

    return result;
}

bool FreedesktopTrash::moveToTrash (const juce::File& file)
{
    if (file == juce::File() || ! isRegularFile (file))
        return false;

    const auto trash = trashFor (file, true);
    juce::File record, slot;

    if (trash.folder == juce::File() || ! writeRecord (trash, file, record, slot))
        return false;

    if (::rename (file.getFullPathName().toRawUTF8(), slot.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (record.getFullPathName().toRawUTF8());
    return false;
}

juce::File FreedesktopTrash::keepInTrash (const juce::File& file)
{
    if (file == juce::File() || ! isRegularFile (file))
        return {};

    // Where the file's own file system has no usable trash, a copy goes to the home trash.
    const auto own = trashFor (file, true);
    const auto home = getTrashFolder();
    const auto kept = keepIn (own, file);

    return kept != juce::File() || own.folder == home ? kept : keepIn ({ home, {} }, file);
}

void FreedesktopTrash::removeFromTrash (const juce::File& trashed)
{
    if (trashed == juce::File())
        return;

    ::unlink (trashed.getFullPathName().toRawUTF8());
    ::unlink (trashed.getParentDirectory().getSiblingFile ("info").getChildFile (trashed.getFileName() + ".trashinfo").getFullPathName().toRawUTF8());
}

void FreedesktopTrash::cleanUp (const juce::File& trashFolder)
{
    const auto filesFolder = trashFolder.getChildFile ("files");
    const auto infoFolder = trashFolder.getChildFile ("info");

    // Only what has been left alone for a minute: another program may be trashing a file now.
    for (const auto& record : infoFolder.findChildFiles (juce::File::findFiles, false, "*.trashinfo", juce::File::FollowSymlinks::no))
        if (! nameIsTaken (filesFolder.getChildFile (record.getFileNameWithoutExtension())) && HiddenTemporaryFile::isStale (record))
            record.deleteFile();
}
