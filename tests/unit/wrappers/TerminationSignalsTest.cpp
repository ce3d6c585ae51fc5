// SIGTERM and SIGINT lead the standalone program to its normal quit: the handler only raises a
// flag, the quit comes on the message thread, and the earlier handlers come back afterwards.
#include "wrappers/TerminationSignals.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using SignalHandler = void (*) (int);
using SignalAction = struct sigaction;

SignalHandler signalHandlerOf (int signal)
{
    SignalAction action {};
    sigaction (signal, nullptr, &action);
    return action.sa_handler;
}
} // namespace

TEST (TerminationSignals, eachSignalQuitsOnceOnTheMessageThreadAndTheOldHandlersReturn)
{
    const auto terminateBefore = signalHandlerOf (SIGTERM);
    const auto interruptBefore = signalHandlerOf (SIGINT);

    for (const int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        int quits = 0;
        bool onMessageThread = true;
        {
            TerminationSignals signals ([&]
                                        {
                                            ++quits;
                                            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread(); });
            ASSERT_EQ (std::raise (signal), 0); // the test goes on: the handler only noted it
            EXPECT_EQ (quits, 0);

            for (int waited = 0; quits == 0 && waited < 5000; waited += 20)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (3 * TerminationSignals::pollMs);
        }
        EXPECT_EQ (quits, 1);
        EXPECT_TRUE (onMessageThread);
        EXPECT_EQ (signalHandlerOf (SIGTERM), terminateBefore);
        EXPECT_EQ (signalHandlerOf (SIGINT), interruptBefore);
    }
}

// A processor that is not the standalone program's (a plug-in, these tests) leaves the signals
// to its host.
TEST (TerminationSignals, aProcessorOutsideTheStandaloneProgramTakesNoSignal)
{
    ScopedTestHome home;
    const auto terminateBefore = signalHandlerOf (SIGTERM);
    const auto interruptBefore = signalHandlerOf (SIGINT);
    QuarnelAudioProcessor p;
    EXPECT_EQ (signalHandlerOf (SIGTERM), terminateBefore);
    EXPECT_EQ (signalHandlerOf (SIGINT), interruptBefore);
}
