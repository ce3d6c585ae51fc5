// The probe's interface without its replacements, for the ThreadSanitizer build of the
// real-time test: the sanitizer intercepts the same functions itself.

#include "../RealtimeProbe.h"

namespace rtprobe
{
bool isActive() noexcept { return false; }
void setRegion (Region) noexcept {}
void allowMutex (const void*) noexcept {}
void reset() noexcept {}
long count (Kind, Region) noexcept { return 0; }
long allowedLockCount() noexcept { return 0; }
std::vector<Event> events() { return {}; }
LockWaits lockWaits (bool) noexcept { return { 0, 0 }; }
long eventsNotRecorded() noexcept { return 0; }
const char* name (Kind) noexcept { return "?"; }
const char* name (Region) noexcept { return "?"; }
} // namespace rtprobe
