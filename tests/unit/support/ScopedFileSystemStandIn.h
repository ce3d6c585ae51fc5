#pragma once

// Stands in for a drive of another kind while it lives: everything under `drive` is on a device
// of its own (its top folder being `drive`), and, when asked, that file system has no hard links
// and stores no permissions, owner or group (as a FAT drive mounted through FUSE: every file
// shows one mode, and chmod and chown fail). It may also stand in for a user who is not root,
// who cannot give a file away but may give it a group. Also stops file replacements at a chosen
// step (ReplacementSteps).
#include "wrappers/FileSystemCalls.h"
#include "wrappers/FreedesktopTrash.h"
#include "wrappers/ReplacementSteps.h"

#include <JuceHeader.h>

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The file's own status (a link's, not its target's); all zero when it does not exist.
inline struct stat lstatOf (const juce::File& file)
{
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

// The folder as the system resolves it (the stand-in compares resolved paths).
inline juce::File realFolderOf (const juce::File& folder)
{
    char* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
    const juce::File resolved (juce::String::fromUTF8 (real));
    std::free (real);
    return resolved;
}

// Makes a leftover an hour old, so the start's clean-up takes it for one no save is working on.
inline void backDate (const juce::File& file)
{
    file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
}

// The same for every file in the folder and below it.
inline void backDateAll (const juce::File& folder)
{
    for (const auto& item : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        backDate (item);
}

// The mode, owner and group a file shows on the drive a test stands in for.
inline struct stat shownStatOf (const juce::File& file)
{
    struct stat info {};
    FileSystemCalls::current.stat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

// A group other than the process's own that a test may give its files: as root any group,
// else one the user is a member of. -1 when there is none.
inline gid_t otherGroupForTests()
{
    if (::geteuid() == 0)
        return ::getegid() == 100 ? 101 : 100;

    const int count = ::getgroups (0, nullptr);
    std::vector<gid_t> groups ((size_t) juce::jmax (0, count));

    if (count > 0 && ::getgroups (count, groups.data()) == count)
        for (const auto group : groups)
            if (group != ::getegid())
                return group;

    return (gid_t) -1;
}

class ScopedFileSystemStandIn
{
public:
    struct Options
    {
        juce::File drive;          // another device's top folder; none when empty
        bool hardLinks = true;     // false: every hard link fails as on a FAT drive
        int changeError = 0;       // chmod and chown on the drive fail with this error; 0: they work
        mode_t shownMode = 0;      // the permissions every file on the drive shows; 0: its own
        bool givesOwner = true;    // false: anywhere, chown fails with EPERM where it would change
                                   // the file's owner (owner and group together too); the group
                                   // alone is given
    };

    explicit ScopedFileSystemStandIn (const Options& options)
    {
        state() = options;
        FileSystemCalls::current = { &fakeStat, &fakeLink, &fakeChmod, &fakeChown };
    }

    ~ScopedFileSystemStandIn()
    {
        FileSystemCalls::current = FileSystemCalls::system();
        state() = {};
    }

private:
    static Options& state()
    {
        static Options options;
        return options;
    }

    static bool onDrive (const char* path)
    {
        const auto& drive = state().drive;
        const auto p = juce::String::fromUTF8 (path);
        return drive != juce::File() && (p == drive.getFullPathName() || p.startsWith (drive.getFullPathName() + "/"));
    }

    static int fakeStat (const char* path, struct stat* info)
    {
        const int result = ::stat (path, info);
        if (result == 0 && onDrive (path))
        {
            info->st_dev = (dev_t) 0x7e57;
            if (state().shownMode != 0)
                info->st_mode = (info->st_mode & S_IFMT) | state().shownMode;
        }
        return result;
    }

    static bool refusesChange (const char* path)
    {
        if (state().changeError == 0 || ! onDrive (path))
            return false;
        errno = state().changeError;
        return true;
    }

    static int fakeChmod (const char* path, mode_t mode)
    {
        return refusesChange (path) ? -1 : ::chmod (path, mode);
    }

    static int fakeChown (const char* path, uid_t owner, gid_t group)
    {
        if (refusesChange (path))
            return -1;

        struct stat info;

        if (! state().givesOwner && owner != (uid_t) -1 && ::stat (path, &info) == 0 && info.st_uid != owner)
        {
            errno = EPERM;
            return -1;
        }

        return ::chown (path, owner, group);
    }

    static int fakeLink (const char* existing, const char* newName)
    {
        if (! state().hardLinks)
        {
            errno = EPERM;
            return -1;
        }
        return ::link (existing, newName);
    }

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSystemStandIn)
};

// Sets the replacement step hook while it lives.
class ScopedReplacementHook
{
public:
    explicit ScopedReplacementHook (ReplacementSteps::Hook hook) { ReplacementSteps::hook = hook; }
    ~ScopedReplacementHook() { ReplacementSteps::hook = nullptr; }

    JUCE_DECLARE_NON_COPYABLE (ScopedReplacementHook)
};
