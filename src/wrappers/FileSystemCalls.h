#pragma once

#include <sys/stat.h>
#include <sys/types.h>

/*  The system calls whose answers differ from one kind of file system to another: a file's
    status (its device, its mode), hard links, and giving a file a mode, an owner and a group
    (a FAT drive or a share mounted through FUSE may refuse these). Everything that replaces a
    user file makes them through `current`, so a test can stand in for a drive of another kind.
    The defaults are the system's.
*/
struct FileSystemCalls
{
    int (*stat) (const char* path, struct stat* info);
    int (*link) (const char* existing, const char* newName);
    int (*chmod) (const char* path, mode_t mode);
    int (*chown) (const char* path, uid_t owner, gid_t group);

    // The system's own calls.
    static FileSystemCalls system();

    static FileSystemCalls current;
};
