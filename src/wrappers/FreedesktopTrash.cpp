#include "wrappers/FreedesktopTrash.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
} // namespace

juce::File FreedesktopTrash::getTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String FreedesktopTrash::escapePath (const juce::String& absolutePath)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    juce::String result;

    for (auto* p = absolutePath.toRawUTF8(); *p != 0; ++p)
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

    const auto trash = getTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    if (! makeFolder (filesFolder) || ! makeFolder (infoFolder))
        return false;

    const auto record = "[Trash Info]\nPath=" + escapePath (file.getFullPathName())
                        + "\nDeletionDate=" + deletionDate() + "\n";

    // The record is created exclusively first: it reserves the name, so two programs trashing
    // files of the same name never take the same slot.
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const auto name = attempt == 1 ? file.getFileName() : file.getFileName() + "." + juce::String (attempt);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
        const auto target = filesFolder.getChildFile (name);

        const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }

        if (nameIsTaken (target))
        {
            ::close (fd);
            ::unlink (infoFile.getFullPathName().toRawUTF8());
            continue;
        }

        const bool written = writeAll (fd, record.toRawUTF8(), record.getNumBytesAsUTF8());
        const bool closed = ::close (fd) == 0;

        if (written && closed && ::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        ::unlink (infoFile.getFullPathName().toRawUTF8());
        return false;
    }

    return false;
}
