// Without an X display: a host that loads the plug-in builds its editor and destroys it again
// (the framework's hosting does so to learn whether there is one), and the standalone program
// says that it found no display and ends. Each runs as a program of its own, started with
// DISPLAY naming a display that no server answers to.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "LoadedPlugin.h"
#include "MissingDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct Ended
{
    bool inTime = false;
    int status = 0;
    std::string errorOutput;

    std::string how() const
    {
        if (! inTime)
            return "still running after 60 s";
        if (WIFSIGNALED (status))
            return "ended by signal " + std::to_string (WTERMSIG (status));
        return "exit status " + std::to_string (WEXITSTATUS (status));
    }

    bool exitedWith (int code) const { return inTime && WIFEXITED (status) && WEXITSTATUS (status) == code; }
};

// Runs a program with DISPLAY set to `display` and everything else as this program has it, and
// reads what it writes to stderr. It is killed when it has not ended in 60 s.
Ended runWithDisplay (const std::vector<std::string>& arguments, const std::string& display)
{
    Ended ended;

    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v)
        if (juce::String (*v).upToFirstOccurrenceOf ("=", false, false) != "DISPLAY")
            variables.emplace_back (*v);
    variables.push_back ("DISPLAY=" + display);

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::vector<std::string> args (arguments);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    int errors[2];
    if (::pipe (errors) != 0)
        return ended;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, errors[0]);
    posix_spawn_file_actions_addclose (&actions, errors[1]);

    pid_t pid = -1;
    const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    ::close (errors[1]);

    if (! started)
    {
        ::close (errors[0]);
        ended.errorOutput = "could not be started";
        return ended;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    const auto left = [&]
    { return (int) juce::jmax ((juce::int64) 0, (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter()); };

    // Its stderr until the program closes it, by ending.
    for (pollfd ready { errors[0], POLLIN, 0 }; ::poll (&ready, 1, left()) > 0;)
    {
        char buffer[512];
        const auto n = ::read (errors[0], buffer, sizeof (buffer));
        if (n <= 0 && ! (n < 0 && errno == EINTR))
            break;
        if (n > 0)
            ended.errorOutput.append (buffer, (size_t) n);
    }
    ::close (errors[0]);

    while (! ended.inTime && left() > 0)
    {
        ended.inTime = ::waitpid (pid, &ended.status, WNOHANG) == pid;
        if (! ended.inTime)
            juce::Thread::sleep (20);
    }

    if (! ended.inTime)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
    return ended;
}

constexpr const char* buildEditorFlag = "--build-editor";
} // namespace

// This program run again with --build-editor (main in HostTest.cpp): as a host does, it loads the
// plug-in, asks whether it has an editor, builds the editor and destroys it.
int buildAndDestroyTheEditor()
{
    hosted::LoadedPlugin plugin;
    if (plugin.instance == nullptr)
    {
        std::fprintf (stderr, "not loaded: %s\n", plugin.error.toRawUTF8());
        return 2;
    }

    if (! plugin.instance->hasEditor())
    {
        std::fprintf (stderr, "no editor reported\n");
        return 3;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::fprintf (stderr, "no editor built\n");
        return 4;
    }

    editor.reset();
    plugin.instance.reset();
    return 0;
}

bool isBuildEditorRun (int argc, char** argv) { return argc == 2 && juce::String (argv[1]) == buildEditorFlag; }

TEST (NoDisplay, aHostBuildsThePluginsEditorAndDestroysIt)
{
    const MissingDisplay display;
    ASSERT_TRUE (display.isHeld());

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto ended = runWithDisplay ({ self, buildEditorFlag }, display.name());
    EXPECT_TRUE (ended.exitedWith (0)) << ended.how() << "\n" << ended.errorOutput;
}

TEST (NoDisplay, theStandaloneProgramSaysItFoundNoneAndEnds)
{
    const MissingDisplay display;
    ASSERT_TRUE (display.isHeld());

    const auto ended = runWithDisplay ({ QUARNEL_STANDALONE_BINARY }, display.name());
    EXPECT_TRUE (ended.exitedWith (1)) << ended.how() << "\n" << ended.errorOutput;
    const auto message = "Quarnel: cannot open display \"" + display.name() + "\"\n";
    EXPECT_NE (ended.errorOutput.find (message), std::string::npos) << ended.errorOutput;
}
