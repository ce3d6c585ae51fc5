#include "engine/voice/VoiceTicker.h"
#include "engine/voice/VoiceParameterFanOut.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Notes the time of every tick; has work for as many ticks as it is given.
struct CountingClient : VoiceTicker::Client
{
    bool tick() override
    {
        times.push_back (juce::Time::getMillisecondCounterHiRes());
        return --workLeft > 0;
    }

    std::vector<double> times;
    int workLeft = 0;
};

// Pumps until the ticker has gone to sleep (at most three seconds).
bool waitUntilAsleep (const VoiceTicker& ticker)
{
    for (int i = 0; i < 300 && ticker.isTicking(); ++i)
        pump (10);
    return ! ticker.isTicking();
}

struct TickerRig
{
    TickerRig() { ticker.add (client); }
    ~TickerRig() { ticker.remove (client); }

    bool settles() { return waitUntilAsleep (ticker); }

    ParameterLayoutHost host;
    VoiceParameterFanOut fanOut { host.parameters, { ids::UNI_AMT1, ids::WAVESCAN_SIZE1 } };
    VoiceTicker ticker { fanOut };
    CountingClient client;
};
} // namespace

// The ticks come every 2 ms while a client has work and stop when nothing is left; a client
// counts them as it counted its own timer's.
TEST (VoiceTicker, ticksWhileAClientHasWorkThenSleeps)
{
    TickerRig rig;
    rig.fanOut.setMessageThreadCallback ([&rig]
                                         { rig.ticker.wake(); });
    EXPECT_TRUE (rig.ticker.isTicking()); // a new client starts the ticks
    ASSERT_TRUE (rig.settles());
    EXPECT_EQ (rig.client.times.size(), 1u);

    rig.client.times.clear();
    rig.client.workLeft = 5;
    rig.ticker.wake();
    ASSERT_TRUE (rig.settles());
    ASSERT_EQ (rig.client.times.size(), 5u);
    // One tick per timer period, not all the work in one go. A timer delivered late is called
    // again at once to catch up, so two ticks may come close together; the next then waits its
    // period again, so five ticks span at least two periods of a millisecond or more.
    EXPECT_GE (rig.client.times.back() - rig.client.times.front(), 1.0);

    // Asleep, nothing ticks.
    rig.client.times.clear();
    pump (50);
    EXPECT_TRUE (rig.client.times.empty());
}

// What wakes it: a followed parameter changed on the message thread at once; one changed on
// another thread, or a rendered block, at the next poll; while blocks come it keeps ticking.
TEST (VoiceTicker, wakesForChangesAndKeepsTickingWhileBlocksCome)
{
    TickerRig rig;
    rig.fanOut.setMessageThreadCallback ([&rig]
                                         { rig.ticker.wake(); });
    ASSERT_TRUE (rig.settles());

    rig.host.set (ids::UNI_AMT1, 3.0f);
    EXPECT_TRUE (rig.ticker.isTicking());
    ASSERT_TRUE (rig.settles());

    std::thread ([&rig]
                 { rig.host.set (ids::WAVESCAN_SIZE1, 0.25f); })
        .join();
    EXPECT_FALSE (rig.ticker.isTicking());
    rig.ticker.poll();
    EXPECT_TRUE (rig.ticker.isTicking());
    ASSERT_TRUE (rig.settles());

    rig.ticker.poll(); // nothing new: stays asleep
    EXPECT_FALSE (rig.ticker.isTicking());

    std::thread ([&rig]
                 { rig.ticker.blockRendered(); })
        .join();
    rig.ticker.poll();
    EXPECT_TRUE (rig.ticker.isTicking());
    pump (200); // within the half second after the last block
    EXPECT_TRUE (rig.ticker.isTicking());
    ASSERT_TRUE (rig.settles());
}

// Several voices: on every tick each voice is ticked, those with work and those without, and the
// ticks go on until the last voice's work is done, wherever that voice sits among the others.
TEST (VoiceTicker, ticksEveryClientOnEveryTickWhileAnyHasWork)
{
    struct SharedLogClient : VoiceTicker::Client
    {
        SharedLogClient (std::vector<int>& sharedLog, int clientNumber)
            : log (sharedLog), number (clientNumber) {}

        bool tick() override
        {
            log.push_back (number);
            return --workLeft > 0;
        }

        std::vector<int>& log;
        int number;
        int workLeft = 0;
    };

    // Ticks of work per client, in the order they were added.
    const std::vector<int> cases[] = {
        { 0, 5, 0, 0 },
        { 5, 0, 0, 0 },
        { 0, 0, 0, 5 },
        { 2, 5, 3, 0 },
        { 4, 1, 4, 0 },
    };

    for (const auto& work : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (work));
        ParameterLayoutHost host;
        VoiceParameterFanOut fanOut { host.parameters, { ids::UNI_AMT1 } };
        VoiceTicker ticker { fanOut };
        std::vector<int> log;
        std::vector<std::unique_ptr<SharedLogClient>> clients;

        for (size_t i = 0; i < work.size(); ++i)
        {
            clients.push_back (std::make_unique<SharedLogClient> (log, (int) i));
            ticker.add (*clients.back());
        }

        ASSERT_TRUE (waitUntilAsleep (ticker));

        log.clear();
        for (size_t i = 0; i < work.size(); ++i)
            clients[i]->workLeft = work[i];
        ticker.wake();
        ASSERT_TRUE (waitUntilAsleep (ticker));

        // One round per tick, each holding every client once; as many rounds as the most work.
        const auto rounds = (size_t) *std::max_element (work.begin(), work.end());
        ASSERT_EQ (log.size(), rounds * work.size());
        for (size_t round = 0; round < rounds; ++round)
        {
            std::vector<int> ticked (log.begin() + (long) (round * work.size()), log.begin() + (long) ((round + 1) * work.size()));
            std::sort (ticked.begin(), ticked.end());
            for (size_t i = 0; i < work.size(); ++i)
                EXPECT_EQ (ticked[i], (int) i) << "round " << round;
        }

        for (auto& client : clients)
            ticker.remove (*client);
    }
}
