/*
 * Signals only raise a flag that a message-thread timer polls every pollMs, and the quit action
 * then runs outside the handler.
 */
#include "wrappers/TerminationSignals.h"

namespace
{
// Shared by the handler and the timer; sig_atomic_t keeps the handler's write whole.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int)
{
    stopRequested = 1;
}

// The default action: the running application's system quit, or the static quit when no instance
// exists.
void quitApplication()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
    else
        juce::JUCEApplicationBase::quit();
}
} // namespace

TerminationSignals::TerminationSignals (std::function<void()> quitAction)
    : quit (quitAction ? std::move (quitAction) : std::function<void()> (quitApplication))
{
    // Cleared so that a signal caught before this object existed does not quit at once.
    stopRequested = 0;

    SignalAction action {};
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);
    // Calls the signal interrupts go on: only the flag tells of it.
    action.sa_flags = SA_RESTART;

    sigaction (SIGTERM, &action, &previousTerminate);
    sigaction (SIGINT, &action, &previousInterrupt);

    startTimer (pollMs);
}

TerminationSignals::~TerminationSignals()
{
    stopTimer();
    sigaction (SIGTERM, &previousTerminate, nullptr);
    sigaction (SIGINT, &previousInterrupt, nullptr);
}

void TerminationSignals::timerCallback()
{
    if (stopRequested == 0)
        return;

    // Cleared before quitting, so a signal arriving during quit() is seen at a later tick.
    stopRequested = 0;
    quit();
}
