#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process can grow past `bytes`: a write that would is cut
// short and then fails (SIGXFSZ is ignored meanwhile, so the process is not killed). A write
// that fails part-way, as on a full disk or over a quota, for root as for any user. The
// previous limit and signal handling are restored when it goes.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes; // the soft limit only, so it can be raised again
        active = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const noexcept { return active; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
    bool active = false;

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;
};
