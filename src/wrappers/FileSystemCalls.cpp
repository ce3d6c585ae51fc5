/*
 * Fills both the shared table and a fresh one with the system's calls.
 */
#include "wrappers/FileSystemCalls.h"

#include <unistd.h>

FileSystemCalls FileSystemCalls::current { ::stat, ::link, ::chmod, ::chown };

FileSystemCalls FileSystemCalls::system()
{
    return { ::stat, ::link, ::chmod, ::chown };
}
