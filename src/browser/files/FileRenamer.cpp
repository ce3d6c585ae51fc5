#include "browser/files/FileRenamer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

bool FileRenamer::renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File() || from == to || ! isRegularFile (from))
        return false;

    const auto source = from.getFullPathName().toRawUTF8();
    const auto target = to.getFullPathName().toRawUTF8();

    // The kernel checks and renames in one step, so a file that appears at the new name
    // meanwhile is not lost either.
    if (::renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // File systems without that rename: a second link fails when the name is taken.
    if (::link (source, target) != 0)
        return false;

    if (::unlink (source) == 0)
        return true;

    ::unlink (target);
    return false;
}
