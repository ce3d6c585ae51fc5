#pragma once

// Stands in for a drive of another kind while it lives: everything under `drive` is on a device
// of its own (its top folder being `drive`), and, when asked, that file system has no hard links
// (as a FAT drive). Also stops file replacements at a chosen step (ReplacementSteps).
#include "wrappers/FreedesktopTrash.h"
#include "wrappers/ReplacementSteps.h"

#include <JuceHeader.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

class ScopedFileSystemStandIn
{
public:
    struct Options
    {
        juce::File drive;          // another device's top folder; none when empty
        bool hardLinks = true;     // false: every hard link fails as on a FAT drive
    };

    explicit ScopedFileSystemStandIn (const Options& options)
    {
        state() = options;
        FreedesktopTrash::fileSystemCalls = { &fakeStat, &fakeLink };
    }

    ~ScopedFileSystemStandIn()
    {
        FreedesktopTrash::fileSystemCalls = { ::stat, ::link };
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
            info->st_dev = (dev_t) 0x7e57;
        return result;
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
