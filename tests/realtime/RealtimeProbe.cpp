/*
 * Replaces the C library's allocation, lock, condition-wait, sleep, yield and file-open functions,
 * and every form of operator new and delete, with versions that record the call and then forward
 * to glibc. Only a thread that has marked itself as inside a watched region through setRegion is
 * recorded; every other thread, and any call made from inside the probe itself, passes straight
 * through. Each event is counted per kind and region, and each distinct place (one per mutex for
 * locks, one per call stack otherwise) is kept in a fixed table with the first event's stack, so
 * recording never allocates. A test calls reset, sets the region on the thread under test, and
 * after joining that thread reads count, lockWaits and events, which names the stacks through
 * addr2line.
 */
#include "RealtimeProbe.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <map>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

extern "C"
{
    // glibc's own allocator entry points. The replacements forward to these rather than to malloc
    // and friends, which would reach the replacements again.
    void* __libc_malloc (size_t);
    void __libc_free (void*);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace rtprobe
{
namespace
{
    // Sites beyond 128 are not stored but counted in lostEvents; a stack keeps at most 24 frames.
    constexpr int maxSites = 128;
    constexpr int maxFrames = 24;
    // Counts are indexed kind * numRegions + region: a kind with value 2 in a region with value 1
    // lands at 2 * 3 + 1 = 7.
    constexpr int numKinds = 6;
    constexpr int numRegions = 3;

    // One place where events happen: a lock is one site per mutex, any other event one site
    // per call stack. Written only by the watched thread (one thread at a time), read by the
    // test after it has joined that thread.
    struct Site
    {
        // kind, region and object, plus the stack for non-lock events, identify a site; size and
        // frames describe only the first event there.
        Kind kind;
        Region region;
        const void* object; // the mutex, for locks
        std::size_t size; // the first allocation's size
        // The number of events that matched this site, the first included.
        long times;
        int numFrames;
        std::array<void*, maxFrames> frames; // the first event's call stack
    };

    // A fixed table, so that recording an event never allocates.
    std::array<Site, maxSites> sites;
    // Published only after a new site's fields are filled in.
    std::atomic<int> numSites { 0 };
    std::atomic<long> lostEvents { 0 };
    std::array<std::atomic<long>, numKinds * numRegions> counts {};
    // Locks taken on the allowed mutex in a watched region are counted here and never become
    // sites.
    std::atomic<long> allowedLocks { 0 };
    std::atomic<const void*> allowedMutex { nullptr };

    // Locks that had to wait, index 0 for the allowed mutex, 1 for any other.
    std::array<std::atomic<long>, 2> lockWaitCounts {};
    std::array<std::atomic<long>, 2> longestLockWaitNs {};

    // Initial-exec TLS in the executable: reading it allocates nothing.
    thread_local Region currentRegion = Region::none;
    // Set while note runs. backtrace or anything else inside the probe that allocates or locks
    // reaches the replacements again, and this flag lets those calls through unrecorded.
    thread_local bool insideProbe = false;

    void note (Kind kind, std::size_t size, const void* object) noexcept
    {
        const auto region = currentRegion;

        if (region == Region::none || insideProbe)
            return;

        insideProbe = true;
        // The count rises even when the site table is full and the event is lost.
        counts[(size_t) kind * numRegions + (size_t) region].fetch_add (1);

        std::array<void*, maxFrames> frames;
        // A lock's site is identified by its mutex alone, so its stack is taken only when a new
        // site is made below.
        const int numFrames = object != nullptr ? 0 : backtrace (frames.data(), maxFrames);
        const int n = numSites.load();
        bool found = false;

        for (int i = 0; i < n && ! found; ++i)
        {
            auto& site = sites[(size_t) i];

            // Non-lock events match only on an identical stack, frame for frame, so one call from
            // two different callers makes two sites.
            if (site.kind == kind && site.region == region && site.object == object
                && (object != nullptr || (site.numFrames == numFrames && std::equal (frames.begin(), frames.begin() + numFrames, site.frames.begin()))))
            {
                ++site.times;
                found = true;
            }
        }

        if (! found)
        {
            if (n < maxSites)
            {
                auto& site = sites[(size_t) n];
                site.kind = kind;
                site.region = region;
                site.object = object;
                site.size = size;
                site.times = 1;
                // The first lock on a given mutex takes its stack here.
                site.numFrames = object != nullptr ? backtrace (site.frames.data(), maxFrames) : numFrames;

                if (object == nullptr)
                    std::copy (frames.begin(), frames.begin() + numFrames, site.frames.begin());

                // Storing the count last keeps a reader of numSites from seeing a site whose
                // fields are not yet written.
                numSites = n + 1;
            }
            else
            {
                lostEvents.fetch_add (1);
            }
        }

        insideProbe = false;
    }

    template <typename Function>
    Function next (const char* symbol) noexcept
    {
        // RTLD_NEXT looks up the next definition after this object in search order, which is the C
        // library's, not the replacement in this file.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, symbol));
    }

    using MutexLock = int (*) (pthread_mutex_t*);
    using MutexTimedLock = int (*) (pthread_mutex_t*, const struct timespec*);
    using RwLock = int (*) (pthread_rwlock_t*);
    using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    using NanoSleep = int (*) (const struct timespec*, struct timespec*);
    using ClockNanoSleep = int (*) (clockid_t, int, const struct timespec*, struct timespec*);
    using USleep = int (*) (useconds_t);
    using Yield = int (*)();
    using Open = int (*) (const char*, int, ...);
    using OpenAt = int (*) (int, const char*, int, ...);
    using FOpen = FILE* (*) (const char*, const char*);

    struct RealFunctions
    {
        MutexLock mutexLock = next<MutexLock> ("pthread_mutex_lock");
        MutexTimedLock mutexTimedLock = next<MutexTimedLock> ("pthread_mutex_timedlock");
        RwLock rwRead = next<RwLock> ("pthread_rwlock_rdlock");
        RwLock rwWrite = next<RwLock> ("pthread_rwlock_wrlock");
        // glibc exports more than one version of the condition functions; dlvsym asks for
        // GLIBC_2.3.2 explicitly rather than taking whichever plain dlsym would return.
        CondWait condWait = reinterpret_cast<CondWait> (dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
        CondTimedWait condTimedWait = reinterpret_cast<CondTimedWait> (dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
        NanoSleep nanoSleep = next<NanoSleep> ("nanosleep");
        ClockNanoSleep clockNanoSleep = next<ClockNanoSleep> ("clock_nanosleep");
        USleep uSleep = next<USleep> ("usleep");
        Yield yield = next<Yield> ("sched_yield");
        Open open = next<Open> ("open");
        Open open64 = next<Open> ("open64");
        OpenAt openAt = next<OpenAt> ("openat");
        FOpen fOpen = next<FOpen> ("fopen");
        FOpen fOpen64 = next<FOpen> ("fopen64");
    };

    // Resolved before main (and at the first call, whichever comes first).
    const RealFunctions& real() noexcept
    {
        // A function-local static is initialised exactly once, even when the first calls come from
        // several threads.
        static const RealFunctions functions;
        return functions;
    }

    // A global whose constructor runs during static initialisation, before main and before any
    // thread marks a region.
    struct Warmer
    {
        Warmer()
        {
            real();
            // The first backtrace loads the unwinder (which allocates): do it now, unwatched.
            void* frames[4];
            backtrace (frames, 4);
        }
    } warmer;

    // Frames of the probe, the allocator, pthread and the framework's lock wrappers. events()
    // drops these from the top of each stack, so a stack starts at the code that caused the event.
    bool isProbeFrame (const std::string& symbol)
    {
        return symbol.find ("rtprobe::") != std::string::npos || symbol.rfind ("operator new", 0) == 0
               || symbol.rfind ("operator delete", 0) == 0 || symbol == "malloc" || symbol == "free" || symbol == "calloc"
               || symbol == "realloc" || symbol.rfind ("pthread_", 0) == 0 || symbol.rfind ("posix_memalign", 0) == 0
               || symbol.rfind ("aligned_alloc", 0) == 0 || symbol == "memalign" || symbol.rfind ("juce::CriticalSection::enter", 0) == 0
               || symbol.rfind ("juce::GenericScopedLock", 0) == 0;
    }

    // Function names (inlined ones included) for return addresses, through one addr2line run
    // per module: the plug-in's code is linked in with hidden symbols, which dladdr cannot name.
    std::map<const void*, std::vector<std::string>> symbolise (const std::vector<const void*>& addresses)
    {
        std::map<const void*, std::vector<std::string>> names;
        std::map<std::string, std::vector<std::pair<const void*, std::uintptr_t>>> byModule;

        for (auto* address : addresses)
        {
            Dl_info info {};

            // The address is turned into an offset in its module, one byte back: 0x7f0000001235 in
            // a module loaded at 0x7f0000000000 is looked up as 0x1234.
            if (dladdr (address, &info) != 0 && info.dli_fname != nullptr)
                // Return addresses point after the call: look up the byte before.
                byModule[info.dli_fname].push_back ({ address, (std::uintptr_t) address - (std::uintptr_t) info.dli_fbase - 1 });

            char text[32];
            std::snprintf (text, sizeof (text), "%p", address);
            // The hex address is each address's name until addr2line gives a better one, and stays
            // so when it gives none.
            names[address] = { text };
        }

        for (const auto& [module, list] : byModule)
        {
            // -a prints each address before its names, -f prints function names, -C demangles them
            // and -i adds one entry per inlined level.
            std::string command = "addr2line -a -f -C -i -e '" + module + "'";

            for (const auto& entry : list)
            {
                char text[32];
                std::snprintf (text, sizeof (text), " 0x%zx", (size_t) entry.second);
                command += text;
            }

            command += " 2>/dev/null";

            if (FILE* pipe = popen (command.c_str(), "r"))
            {
                // For each address: the address line, then function and file:line per inlined level.
                char line[1024];
                int index = -1;
                int lineInGroup = 0;

                while (std::fgets (line, sizeof (line), pipe) != nullptr)
                {
                    std::string text (line);
                    text.erase (text.find_last_not_of ("\n") + 1);

                    // A line starting with 0x opens the next address's group and clears its
                    // default hex name; the index never passes the end of the list.
                    if (text.rfind ("0x", 0) == 0 && index + 1 < (int) list.size())
                    {
                        ++index;
                        lineInGroup = 0;
                        names[list[(size_t) index].first].clear();
                        continue;
                    }

                    // Within a group lines alternate function and file:line, and only the even
                    // ones are kept: f1, file1, f2, file2 gives f1 then f2.
                    if (index >= 0 && lineInGroup++ % 2 == 0)
                        names[list[(size_t) index].first].push_back (text);
                }

                pclose (pipe);
            }
        }

        return names;
    }
} // namespace

// True in every build that links this file, which is what makes the probe's replacements take
// effect.
bool isActive() noexcept { return true; }
void setRegion (Region region) noexcept { currentRegion = region; }
void allowMutex (const void* mutex) noexcept { allowedMutex = mutex; }

// The site table is not wiped: setting numSites to 0 lets new sites overwrite old ones.
// allowedMutex and each thread's region are left as they are.
void reset() noexcept
{
    for (auto& c : counts)
        c = 0;

    allowedLocks = 0;
    for (auto* counters : { &lockWaitCounts, &longestLockWaitNs })
        for (auto& c : *counters)
            c = 0;
    lostEvents = 0;
    numSites = 0;
}

long count (Kind kind, Region region) noexcept
{
    return counts[(size_t) kind * numRegions + (size_t) region].load();
}

long allowedLockCount() noexcept { return allowedLocks.load(); }

// Frame 0 of each stored stack lies inside note itself, so it is skipped both when collecting
// addresses and when building stacks.
std::vector<Event> events()
{
    std::vector<Event> result;
    const int n = numSites.load();
    std::vector<const void*> addresses;

    for (int i = 0; i < n; ++i)
        for (int f = 1; f < sites[(size_t) i].numFrames; ++f)
            addresses.push_back (sites[(size_t) i].frames[(size_t) f]);

    const auto names = symbolise (addresses);

    for (int i = 0; i < n; ++i)
    {
        const auto& site = sites[(size_t) i];
        std::vector<std::string> stack;

        for (int f = 1; f < site.numFrames; ++f)
            for (const auto& symbol : names.at (site.frames[(size_t) f]))
                if (! stack.empty() || ! isProbeFrame (symbol))
                    stack.push_back (symbol);

        result.push_back ({ site.kind, site.region, site.size, site.times, std::move (stack) });
    }

    return result;
}

long eventsNotRecorded() noexcept { return lostEvents.load(); }

const char* name (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::allocation:
            return "allocation";
        case Kind::free:
            return "free";
        case Kind::lock:
            return "lock";
        case Kind::wait:
            return "wait";
        case Kind::sleep:
            return "sleep or yield";
        case Kind::file:
            return "file open";
    }

    return "?";
}

const char* name (Region region) noexcept
{
    switch (region)
    {
        case Region::none:
            return "none";
        case Region::render:
            return "processBlock";
        case Region::automation:
            return "automation";
    }

    return "?";
}

// Called by the lock replacements below.
void noteLock (const void* mutex) noexcept
{
    // A lock on the allowed mutex is only counted; any other lock becomes a site keyed on its
    // mutex.
    if (currentRegion == Region::none || insideProbe)
        return;

    if (mutex == allowedMutex.load())
    {
        allowedLocks.fetch_add (1);
        return;
    }

    note (Kind::lock, 0, mutex);
}

void noteEvent (Kind kind, std::size_t size) noexcept { note (kind, size, nullptr); }

// Locks the mutex; in a watched region a lock that is not free at once is timed.
int lockTimed (pthread_mutex_t* m) noexcept
{
    if (currentRegion == Region::none || insideProbe)
        return real().mutexLock (m);

    // pthread_mutex_trylock is not replaced, so a free mutex is taken here at once with no timing
    // and no recursion.
    if (pthread_mutex_trylock (m) == 0)
        return 0;

    timespec before {}, after {};
    clock_gettime (CLOCK_MONOTONIC, &before);
    const int result = real().mutexLock (m);
    clock_gettime (CLOCK_MONOTONIC, &after);

    // before {1 s, 900000000 ns} and after {2 s, 100000000 ns} give 1000000000 - 800000000 =
    // 200000000 ns.
    const long ns = (after.tv_sec - before.tv_sec) * 1000000000L + (after.tv_nsec - before.tv_nsec);
    const size_t which = m == allowedMutex.load() ? 0 : 1;
    lockWaitCounts[which].fetch_add (1);

    long longest = longestLockWaitNs[which].load();
    // On failure compare_exchange_weak reloads `longest`; the loop ends once the stored maximum is
    // at least ns.
    while (ns > longest && ! longestLockWaitNs[which].compare_exchange_weak (longest, ns))
    {
    }

    return result;
}

LockWaits lockWaits (bool onAllowedMutex) noexcept
{
    const size_t which = onAllowedMutex ? 0 : 1;
    return { lockWaitCounts[which].load(), longestLockWaitNs[which].load() };
}
} // namespace rtprobe

//==============================================================================
// The replacements. Each notes the event and forwards to the C library.
extern "C"
{
    void* malloc (size_t size)
    {
        rtprobe::noteEvent (rtprobe::Kind::allocation, size);
        return __libc_malloc (size);
    }

    void free (void* p)
    {
        // free of a null pointer does nothing and is not counted.
        if (p != nullptr)
            rtprobe::noteEvent (rtprobe::Kind::free, 0);

        __libc_free (p);
    }

    void* calloc (size_t n, size_t size)
    {
        // The recorded size is the product n * size; the C library receives both values
        // separately.
        rtprobe::noteEvent (rtprobe::Kind::allocation, n * size);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        rtprobe::noteEvent (rtprobe::Kind::allocation, size);
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        rtprobe::noteEvent (rtprobe::Kind::allocation, size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        rtprobe::noteEvent (rtprobe::Kind::allocation, size);
        // Served by memalign, so its memory goes back through the same free as any other.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        rtprobe::noteEvent (rtprobe::Kind::allocation, size);
        void* p = __libc_memalign (alignment, size);

        // On failure *result is left untouched and ENOMEM is returned.
        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // The lock is noted before it is taken, so a lock that blocks is still recorded.
        rtprobe::noteLock (m);
        return rtprobe::lockTimed (m);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
    {
        rtprobe::noteLock (m);
        return rtprobe::real().mutexTimedLock (m, t);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        rtprobe::noteLock (l);
        return rtprobe::real().rwRead (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        rtprobe::noteLock (l);
        return rtprobe::real().rwWrite (l);
    }

    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        rtprobe::noteEvent (rtprobe::Kind::wait, 0);
        return rtprobe::real().condWait (c, m);
    }

    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        rtprobe::noteEvent (rtprobe::Kind::wait, 0);
        return rtprobe::real().condTimedWait (c, m, t);
    }

    int nanosleep (const struct timespec* t, struct timespec* left)
    {
        rtprobe::noteEvent (rtprobe::Kind::sleep, 0);
        return rtprobe::real().nanoSleep (t, left);
    }

    int clock_nanosleep (clockid_t clock, int flags, const struct timespec* t, struct timespec* left)
    {
        rtprobe::noteEvent (rtprobe::Kind::sleep, 0);
        return rtprobe::real().clockNanoSleep (clock, flags, t, left);
    }

    int usleep (useconds_t us)
    {
        rtprobe::noteEvent (rtprobe::Kind::sleep, 0);
        return rtprobe::real().uSleep (us);
    }

    int sched_yield()
    {
        rtprobe::noteEvent (rtprobe::Kind::sleep, 0);
        return rtprobe::real().yield();
    }

    int open (const char* path, int flags, ...)
    {
        rtprobe::noteEvent (rtprobe::Kind::file, 0);
        va_list args;
        va_start (args, flags);
        // A mode argument is passed only with O_CREAT or O_TMPFILE, so it is read from the
        // variable arguments only then.
        const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, int) : 0;
        va_end (args);
        return rtprobe::real().open (path, flags, mode);
    }

    int open64 (const char* path, int flags, ...)
    {
        rtprobe::noteEvent (rtprobe::Kind::file, 0);
        va_list args;
        va_start (args, flags);
        const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, int) : 0;
        va_end (args);
        return rtprobe::real().open64 (path, flags, mode);
    }

    int openat (int dir, const char* path, int flags, ...)
    {
        rtprobe::noteEvent (rtprobe::Kind::file, 0);
        va_list args;
        va_start (args, flags);
        const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, int) : 0;
        va_end (args);
        return rtprobe::real().openAt (dir, path, flags, mode);
    }

    FILE* fopen (const char* path, const char* mode)
    {
        rtprobe::noteEvent (rtprobe::Kind::file, 0);
        return rtprobe::real().fOpen (path, mode);
    }

    FILE* fopen64 (const char* path, const char* mode)
    {
        rtprobe::noteEvent (rtprobe::Kind::file, 0);
        return rtprobe::real().fOpen64 (path, mode);
    }
}

//==============================================================================
// operator new and delete, every form, through the counted malloc and free.
namespace
{
// Calls the replacement malloc above, so every operator new is counted. Size 0 becomes 1 so that
// each new returns a distinct non-null pointer.
void* allocateOrThrow (std::size_t size)
{
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    void* p = nullptr;

    // posix_memalign needs an alignment that is at least the size of a pointer; smaller requested
    // alignments are raised to it.
    if (posix_memalign (&p, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form goes to free, which also takes aligned memory; the size and alignment
// arguments are not needed.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
