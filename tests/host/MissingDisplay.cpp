#include "MissingDisplay.h"

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

MissingDisplay::MissingDisplay()
{
    for (int n = 97; n > 0 && socket < 0; --n)
    {
        // A server that listens on the socket file alone would still answer.
        const std::string path = "/tmp/.X11-unix/X" + std::to_string (n);
        struct stat found {};
        if (::stat (path.c_str(), &found) == 0)
            continue;

        const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return;

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Abstract: a leading zero byte, then the name without a terminator.
        std::memcpy (address.sun_path + 1, path.data(), path.size());
        const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());

        if (::bind (s, reinterpret_cast<const sockaddr*> (&address), length) == 0)
        {
            socket = s;
            number = n;
        }
        else
        {
            ::close (s);
        }
    }
}

MissingDisplay::~MissingDisplay()
{
    if (socket >= 0)
        ::close (socket);
}

std::string MissingDisplay::name() const { return ":" + std::to_string (number); }
