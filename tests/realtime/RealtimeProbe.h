#pragma once

// Watches what a thread does while it is inside a marked region: heap allocations and frees
// (malloc family and operator new/delete, replaced for the whole test binary), mutex locks,
// condition waits, sleeps and yields, and file opens. The replacements count only while the
// calling thread's region is set, so the rest of the program runs as usual.
//
// Each event is counted; the first `maxRecords` are kept with their call stack so a failing
// test can say where they came from.

#include <cstddef>
#include <string>
#include <vector>

namespace rtprobe
{
enum class Kind
{
    allocation,
    free,
    lock,
    wait,
    sleep,
    file
};

enum class Region
{
    none,
    render, // inside processBlock
    automation // host automation delivered on the audio thread, before processBlock
};

// False in the ThreadSanitizer build, where the sanitizer's own replacements of these functions
// stay in place and the probe counts nothing.
bool isActive() noexcept;

// Marks the calling thread's region (thread-local).
void setRegion (Region region) noexcept;

struct ScopedRegion
{
    explicit ScopedRegion (Region r) noexcept { setRegion (r); }
    ~ScopedRegion() { setRegion (Region::none); }
};

// The mutex that may be locked in the render region without being reported: the synthesiser's
// own lock (a juce::CriticalSection is one pthread mutex).
void allowMutex (const void* mutex) noexcept;

// Forgets every count and record.
void reset() noexcept;

// One place where events happened: for locks one per mutex, for other events one per call
// stack (the first 128 places are kept; later new ones are only counted).
struct Event
{
    Kind kind;
    Region region;
    std::size_t size; // bytes of the first allocation
    long times;
    std::vector<std::string> stack; // innermost function first, the probe's own frames left out
};

// The counts and places since the last reset. The stacks are symbolised here, off the watched
// thread.
long count (Kind kind, Region region) noexcept;
long allowedLockCount() noexcept;
std::vector<Event> events();

// Mutex locks in the watched regions that found the mutex taken and waited: how many, and the
// longest wait. Either those on the allowed mutex or those on any other.
struct LockWaits
{
    long count;
    long longestNs;
};
LockWaits lockWaits (bool onAllowedMutex) noexcept;
long eventsNotRecorded() noexcept;

const char* name (Kind kind) noexcept;
const char* name (Region region) noexcept;
} // namespace rtprobe
