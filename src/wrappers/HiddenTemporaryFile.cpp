/*
 * Makes, copies, checks and recognises hidden files for a target in the target's folder. create
 * reserves a fresh name with an exclusive open. createCopy fills such a file through framework
 * streams, compares it with sameContent, then applies takeOwnerAndMode, and deletes it if any step
 * fails. Owner, group and mode calls go through FileSystemCalls::current, and the two name tests
 * share isTemporaryTag.
 */
#include "wrappers/HiddenTemporaryFile.h"
#include "wrappers/FileSystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace
{
// "<hex digits>", possibly numbered by the framework when the first name was taken ("_2", "2").
bool isTemporaryTag (const juce::String& tag)
{
    // Splits at the first underscore: "3fa9_2" gives hex "3fa9" and number "2"; with no underscore
    // the whole tag is hex and the number is empty.
    const auto hex = tag.upToFirstOccurrenceOf ("_", false, false);
    const auto number = tag.fromFirstOccurrenceOf ("_", false, false);

    // Hex must be lowercase and at most 12 digits; a trailing underscore with no number is
    // refused, so "ab_" fails while "ab" and "ab_2" pass.
    return hex.isNotEmpty() && hex.length() <= 12 && hex.containsOnly ("0123456789abcdef")
           && number.containsOnly ("0123456789") && (number.isNotEmpty() || ! tag.containsChar ('_'));
}
} // namespace

juce::File HiddenTemporaryFile::create (const juce::File& target, mode_t mode)
{
    const auto folder = target.getParentDirectory();
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    // Seeded anew for each file (no per-thread state in the plug-in module); a name already
    // taken is only tried again under another.
    juce::Random random;
    random.setSeedRandomly();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto file = folder.getChildFile (prefix + juce::String::toHexString (random.nextInt()) + target.getFileExtension());
        // O_EXCL makes the open fail with EEXIST rather than reuse an existing file; the umask
        // still trims the mode.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

        if (fd >= 0)
        {
            ::close (fd);
            return file;
        }

        // Any error other than a taken name ends the tries at once; otherwise up to 100 random
        // names are tried.
        if (errno != EEXIST)
            break;
    }

    return {};
}

juce::File HiddenTemporaryFile::createCopy (const juce::File& source, const juce::File& target)
{
    struct stat info;

    if (::stat (source.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    // 0600 keeps the copy private until takeOwnerAndMode gives it the source's mode.
    const auto copy = create (target, 0600);

    if (copy == juce::File())
        return {};

    bool written = false;
    {
        // The streams live in this block, so both files are closed before the copy is compared and
        // given its owner.
        juce::FileInputStream in (source);
        juce::FileOutputStream out (copy);

        if (in.openedOk() && out.openedOk())
        {
            written = out.writeFromInputStream (in, -1) == source.getSize();
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written && sameContent (source, copy) && takeOwnerAndMode (copy, source))
        return copy;

    copy.deleteFile();
    return {};
}

bool HiddenTemporaryFile::takeOwnerAndMode (const juce::File& file, const juce::File& model)
{
    const auto& calls = FileSystemCalls::current;
    const auto path = file.getFullPathName();
    struct stat wanted, now;

    if (calls.stat (model.getFullPathName().toRawUTF8(), &wanted) != 0 || calls.stat (path.toRawUTF8(), &now) != 0)
        return false;

    // An id of -1 tells chown to leave that id unchanged, so only ids that differ from the model's
    // are passed.
    const auto keepOwner = (uid_t) -1;
    const auto keepGroup = (gid_t) -1;
    const auto owner = now.st_uid != wanted.st_uid ? wanted.st_uid : keepOwner;
    const auto group = now.st_gid != wanted.st_gid ? wanted.st_gid : keepGroup;

    // Not being given the owner or group is no reason to fail.
    if ((owner != keepOwner || group != keepGroup) && calls.chown (path.toRawUTF8(), owner, group) != 0
        && owner != keepOwner && group != keepGroup)
        calls.chown (path.toRawUTF8(), keepOwner, group);

    const auto mode = (mode_t) (wanted.st_mode & 07777);

    if (calls.chmod (path.toRawUTF8(), mode) == 0)
        return true;

    // Any other error is a real refusal; these three mean the file system takes no mode.
    if (errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
        return false;

    // The shown mode may lack bits but add none: shown 0644 against wanted 0600 fails on 0044,
    // while shown 0600 against wanted 0644 passes.
    return calls.stat (path.toRawUTF8(), &now) == 0 && (now.st_mode & 07777 & ~mode) == 0;
}

bool HiddenTemporaryFile::sameContent (const juce::File& a, const juce::File& b)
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
        // Reads go in 64 KiB blocks: a 100000-byte file takes one block of 65536 bytes and one of
        // 34464.
        const int n = (int) std::min<juce::int64> (left, blockSize);

        if (inA.read (blockA.get(), n) != n || inB.read (blockB.get(), n) != n || std::memcmp (blockA.get(), blockB.get(), (size_t) n) != 0)
            return false;

        left -= n;
    }

    return true;
}

bool HiddenTemporaryFile::isStale (const juce::File& file)
{
    struct stat info;
    // Age is counted in whole seconds since the last change; lstat means a link never counts as
    // stale.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
           && juce::Time::currentTimeMillis() / 1000 - (juce::int64) info.st_mtime >= 60;
}

bool HiddenTemporaryFile::isTemporaryName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.'))
        return false;

    const auto body = fileName.substring (1);
    const int dot = body.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? body.substring (0, dot) : body;
    // The leading dot and the last extension are removed first: ".song_temp3fa9.wav" gives the
    // stem "song_temp3fa9" and the tag "3fa9".
    const int tag = stem.lastIndexOf ("_temp");

    return tag >= 0 && isTemporaryTag (stem.substring (tag + 5));
}

bool HiddenTemporaryFile::isTemporaryNameFor (const juce::String& fileName, const juce::String& targetName)
{
    const juce::File target ("/" + targetName);
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto suffix = target.getFileExtension();

    return fileName.length() > prefix.length() + suffix.length() && fileName.startsWith (prefix) && fileName.endsWith (suffix)
           && isTemporaryTag (fileName.substring (prefix.length(), fileName.length() - suffix.length()));
}
