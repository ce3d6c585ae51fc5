// Test entry point: one JUCE GUI initialiser for the whole binary, a virtual X display of its
// own, and a private temporary HOME so the data folder is made inside it, never in a real
// Documents folder.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// JUCE installs its lenient X error handler only inside a JUCEApplication; tests that make
// a window under Xvfb would otherwise exit on the first BadAtom.
int ignoreXErrors (void*, void*) { return 0; }

void installXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (&ignoreXErrors);
    }
}

// A virtual X display of the program's own, when one can be started: test programs run side by
// side, and on one shared display a window of one program takes the keyboard focus from
// another's (whose open popup menu the framework then closes), and the server resets whenever
// its last client leaves. Without a display to start from (no DISPLAY) or without Xvfb, the
// program keeps what it was given.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        int fds[2];
        if (pipe (fds) != 0)
            return;

        const pid_t parent = getpid();
        server = fork();

        if (server == 0)
        {
            // The server goes with this program, however it ends.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (1);

            close (fds[0]);
            const int null = open ("/dev/null", O_WRONLY);
            dup2 (null, STDOUT_FILENO);
            dup2 (null, STDERR_FILENO);
            const std::string fd = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", (char*) nullptr);
            _exit (127);
        }

        close (fds[1]);

        if (server < 0)
        {
            close (fds[0]);
            return;
        }

        // Xvfb writes the number of the display it took once it accepts clients.
        std::string number;
        pollfd ready { fds[0], POLLIN, 0 };

        while (poll (&ready, 1, 10000) > 0)
        {
            char c = 0;
            if (read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }

        close (fds[0]);

        if (number.empty())
        {
            stop();
            return;
        }

        setenv ("DISPLAY", (":" + number).c_str(), 1);
    }

    ~PrivateDisplay() { stop(); }

private:
    // Xvfb takes SIGTERM as a flag that its main loop reads just before it sleeps until a client
    // or a timer wakes it. A signal that lands between that check and the sleep is seen only at
    // the next wake-up, and after the program's own connection has closed that is the screen
    // saver's timer, ten minutes on: the signal is sent again until the server has ended, and
    // a server that still has not ended after some seconds is killed.
    void stop()
    {
        if (server <= 0)
            return;

        for (int attempt = 0; attempt < 100 && ! hasEnded(); ++attempt)
        {
            kill (server, SIGTERM);

            for (int i = 0; i < 10 && ! hasEnded(); ++i)
                usleep (10000);
        }

        if (! hasEnded())
        {
            kill (server, SIGKILL);
            waitpid (server, nullptr, 0);
        }

        server = -1;
    }

    bool hasEnded() const
    {
        const pid_t result = waitpid (server, nullptr, WNOHANG);
        return result == server || (result < 0 && errno != EINTR);
    }

    pid_t server = -1;
};

bool onlyListsTests (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--gtest_list_tests") == 0)
            return true;

    return false;
}

void usePrivateHome()
{
    char pattern[] = "/tmp/quarnel-test-home-XXXXXX";
    if (const char* made = mkdtemp (pattern))
        setenv ("HOME", made, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}
} // namespace

int main (int argc, char** argv)
{
    std::unique_ptr<PrivateDisplay> display;
    if (! onlyListsTests (argc, argv))
        display = std::make_unique<PrivateDisplay>();

    usePrivateHome();
    installXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).deleteRecursively();
    return result;
}
