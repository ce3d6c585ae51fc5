/*
 * Steps every registered client's tick from one 2 ms timer and stops the timer when no tick could
 * matter. Each callback reads the fan-out serial and the block counter, then ticks the clients
 * under the client lock. It stops only when no client is busy, no block has come for
 * audioGraceTicks ticks, and the serial stayed unchanged during the tick. While the timer is
 * stopped, poll compares the saved serial and block count with the current ones and wakes the
 * timer on a difference.
 */
#include "engine/voice/VoiceTicker.h"

#include "engine/voice/VoiceParameterFanOut.h"

#include <algorithm>

VoiceTicker::VoiceTicker (const VoiceParameterFanOut& followedParameters)
    : fanOut (followedParameters), seenSerial (followedParameters.getSerial())
{
}

VoiceTicker::~VoiceTicker()
{
    stopTimer();
}

void VoiceTicker::add (Client& client)
{
    {
        const juce::ScopedLock sl (clientLock);
        clients.push_back (&client);
    }

    wake();
}

void VoiceTicker::remove (Client& client)
{
    const juce::ScopedLock sl (clientLock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
}

void VoiceTicker::wake()
{
    if (! isTimerRunning())
        startTimer (tickMs);
}

void VoiceTicker::poll()
{
    if (isTimerRunning())
        return;

    if (fanOut.getSerial() != seenSerial || blocks.load (std::memory_order_relaxed) != seenBlocks)
        wake();
}

void VoiceTicker::timerCallback()
{
    // Read before the clients take their changes: a change after this is seen next tick.
    const auto serial = fanOut.getSerial();
    const auto blockCount = blocks.load (std::memory_order_relaxed);
    bool busy = false;

    {
        const juce::ScopedLock sl (clientLock);

        for (auto* client : clients)
            busy = client->tick() || busy;
    }

    if (blockCount != seenBlocks)
    {
        seenBlocks = blockCount;
        ticksSinceBlock = 0;
    }
    else if (ticksSinceBlock < audioGraceTicks)
    {
        ++ticksSinceBlock;
    }

    seenSerial = serial;

    // The second serial read catches a change made while the clients were ticking, which keeps the
    // timer running for one more tick.
    if (! busy && ticksSinceBlock >= audioGraceTicks && fanOut.getSerial() == serial)
        stopTimer();
}
