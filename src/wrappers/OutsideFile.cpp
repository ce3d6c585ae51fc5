/*
 * Checks and reads outside files with POSIX calls, so a special file can neither stall nor flood a
 * read. Both checks stat the path with its links followed. read opens without blocking, takes the
 * type and size from the opened descriptor and fills a buffer of that size; readText decodes
 * read's bytes.
 */
#include "OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideFile
{
namespace
{
// Owns a descriptor and closes it on every return path; a negative handle is left alone.
class Descriptor
{
public:
    explicit Descriptor (int handle) : fd (handle) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int fd;
};
} // namespace

bool isRegularWithData (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG (info.st_mode) && info.st_size > 0;
}

bool isSpecial (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode);
}

std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File())
        return {};

    // Without blocking: a pipe with no writer opens at once, and is then refused below.
    const Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};

    // Type and size come from the opened descriptor, so a name swapped after the open changes
    // nothing.
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0
        || (juce::int64) info.st_size > maxBytes)
        return {};

    juce::MemoryBlock bytes ((size_t) info.st_size);
    size_t done = 0;

    while (done < bytes.getSize())
    {
        const auto got = ::read (in.fd, static_cast<char*> (bytes.getData()) + done, bytes.getSize() - done);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return {};

        // A file that shrinks ends the read early and setSize keeps only the bytes read; one that
        // grows is read only up to its first size.
        if (got == 0)
            break;

        done += (size_t) got;
    }

    bytes.setSize (done);
    return bytes;
}

std::optional<juce::String> readText (const juce::File& file, juce::int64 maxBytes)
{
    const auto bytes = read (file, maxBytes);

    if (! bytes.has_value())
        return {};

    juce::MemoryInputStream in (*bytes, false);
    return in.readEntireStreamAsString();
}
} // namespace OutsideFile
