// The built standalone program asked to stop by a signal, as a logout (SIGTERM) or a terminal's
// Ctrl+C (SIGINT) asks it: it ends through its normal quit, exits with status 0 and writes its
// settings as it goes.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "XDisplay.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The program started with HOME pointed at `home`; -1 when it could not be started.
pid_t startStandalone (const juce::File& home)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v)
        if (juce::String (*v).upToFirstOccurrenceOf ("=", false, false) != "HOME")
            variables.emplace_back (*v);
    variables.push_back ("HOME=" + home.getFullPathName().toStdString());

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::string program (QUARNEL_STANDALONE_BINARY);
    char* argv[] = { program.data(), nullptr };
    pid_t pid = -1;
    return posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// The program's wait status once it has ended; it is killed when it has not ended in 30 s.
int waitForEnd (pid_t pid, bool& ended)
{
    int status = 0;
    ended = XDisplay::waitFor ([&]
                               { return ::waitpid (pid, &status, WNOHANG) == pid; },
                               30000,
                               []
                               { juce::Thread::sleep (50); });
    if (! ended)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
    }
    return status;
}
} // namespace

TEST (StandaloneProgram, aStopSignalEndsItThroughItsNormalQuitAndItsSettingsAreWritten)
{
    XDisplay x;
    ASSERT_TRUE (x.isOpen());

    for (const int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile ("stop-signal").getNonexistentSibling (false);
        ASSERT_TRUE (home.createDirectory());
        const auto settings = home.getChildFile ("Documents/Fernhollow/Quarnel/Settings.xml");

        const pid_t pid = startStandalone (home);
        ASSERT_GT (pid, 0);
        // Started: the window shows the instrument, and the settings file, once written, has not
        // changed for longer than a pending write waits (half a second after a change).
        juce::Time lastWrite;
        juce::uint32 stillSince = juce::Time::getMillisecondCounter();
        const bool shown = XDisplay::waitFor ([&]
                                              {
                                                  if (settings.getLastModificationTime() != lastWrite)
                                                  {
                                                      lastWrite = settings.getLastModificationTime();
                                                      stillSince = juce::Time::getMillisecondCounter();
                                                  }
                                                  const auto window = x.findWindow ("Quarnel");
                                                  return window != 0 && settings.existsAsFile()
                                                         && juce::Time::getMillisecondCounter() - stillSince > 1500
                                                         && shareOfDetail (x.grab (x.screenBounds (window))) > 0.2; },
                                              30000,
                                              []
                                              { juce::Thread::sleep (100); });
        if (! shown)
            ::kill (pid, SIGKILL);
        ASSERT_TRUE (shown) << "no window titled Quarnel appeared";

        // Taken away while the program runs with nothing changing: only its quit writes it again.
        // Nothing to wait for here: a second in which it must not come back.
        ASSERT_TRUE (settings.deleteFile());
        juce::Thread::sleep (1000);
        ASSERT_FALSE (settings.exists()) << "written while nothing changed";

        ASSERT_EQ (::kill (pid, signal), 0);
        bool ended = false;
        const int status = waitForEnd (pid, ended);
        EXPECT_TRUE (ended);
        EXPECT_TRUE (WIFEXITED (status)) << (WIFSIGNALED (status) ? "ended by signal " + std::to_string (WTERMSIG (status)) : std::string());
        EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);

        const auto written = juce::parseXML (settings);
        ASSERT_NE (written, nullptr) << "no settings written at the end";
        ASSERT_NE (written->getChildByName ("MIDI_LEARN"), nullptr);
        EXPECT_EQ (written->getChildByName ("MIDI_LEARN")->getNumChildElements(), 128);

        home.deleteRecursively();
    }
}
