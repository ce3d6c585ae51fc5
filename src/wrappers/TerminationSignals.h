#pragma once

#include <JuceHeader.h>

#include <csignal>
#include <functional>

/*  Lets the standalone program end through its normal quit when it is asked to stop by a
    signal: SIGTERM (a logout, a shutdown, `kill`) and SIGINT (Ctrl+C in a terminal). Without
    it SIGTERM ends the program at once, and the framework's own SIGINT handling quits without
    what the window's close button does first (keeping the program's state).

    The handlers only raise a flag (async-signal-safe); a message-thread timer sees it and asks
    the application to quit as the system does at a logout (JUCEApplicationBase's
    systemRequestedQuit), so the processor's destructor runs and writes the settings. The
    earlier handlers are put back when this object goes.

    Only for the standalone program: a plug-in never takes its host's signals. One at a time.
    Message thread.
*/
class TerminationSignals : private juce::Timer
{
public:
    // `quit` is what a signal leads to; by default the application's requested quit.
    explicit TerminationSignals (std::function<void()> quit = {});
    ~TerminationSignals() override;

    // How often the flag is looked at.
    static constexpr int pollMs = 100;

private:
    void timerCallback() override;

    using SignalAction = struct sigaction;

    std::function<void()> quit;
    SignalAction previousTerminate {}, previousInterrupt {};

    JUCE_DECLARE_NON_COPYABLE (TerminationSignals)
};
