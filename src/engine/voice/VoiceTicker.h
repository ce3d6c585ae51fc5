#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <vector>

class VoiceParameterFanOut;

/*  The voices' 2 ms timer: one timer steps every voice's tick in turn, instead of a timer per
    voice, and it sleeps while no tick could do anything. A tick keeps its meaning: ticks come
    every 2 ms while it runs, and a voice's counters count them exactly as before.

    It runs while
    - a voice has work for coming ticks (a slice refresh counter at or below its mark, a
      sample change to hand on: Client::tick says so);
    - a parameter the voices follow changed since the last tick (the fan-out's serial);
    - the audio thread rendered a block in the last half second: while blocks come, host
      automation and learnt controllers can change parameters on the audio thread, which may
      not start a timer, so the ticks go on as if every voice had its own timer.
    It starts again at once when a voice is added, when a voice asks for it (a sample change,
    on the message thread) or when a followed parameter changes on the message thread (the
    fan-out calls wake). A change on another thread while it sleeps and no block comes (a
    host's own thread) is seen by poll, which the shared voice state's permanently running
    33 ms timer calls.

    Threads: add, remove and wake on the message thread (or a thread that constructs or
    destroys voices while holding the message-manager lock); tick calls and poll on the
    message thread; blockRendered on the audio thread (one relaxed increment). The client list
    is guarded by a lock that the audio thread never takes.
*/
class VoiceTicker : private juce::Timer
{
public:
    static constexpr int tickMs = 2;
    static constexpr int audioGraceTicks = 250; // 500 ms without a block: the audio has stopped

    class Client
    {
    public:
        virtual ~Client() = default;

        // One 2 ms tick (message thread). True while the client has work for coming ticks.
        virtual bool tick() = 0;
    };

    explicit VoiceTicker (const VoiceParameterFanOut& followedParameters);
    ~VoiceTicker() override;

    void add (Client& client);
    void remove (Client& client);

    // Starts the ticks (the first 2 ms from now) unless they run already.
    void wake();

    // Audio thread: a block has been rendered.
    void blockRendered() noexcept { blocks.fetch_add (1, std::memory_order_relaxed); }

    // Any thread: the blocks rendered so far (wrapping); a change says the audio runs.
    std::uint32_t getBlockCount() const noexcept { return blocks.load (std::memory_order_relaxed); }

    // Message thread, from a slower permanent timer: wakes the ticks when a followed parameter
    // changed or a block came while they slept.
    void poll();

    bool isTicking() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;

    const VoiceParameterFanOut& fanOut;
    juce::CriticalSection clientLock;
    std::vector<Client*> clients;
    std::uint32_t seenSerial = 0; // message thread
    std::atomic<std::uint32_t> blocks { 0 };
    std::uint32_t seenBlocks = 0; // message thread
    int ticksSinceBlock = audioGraceTicks; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceTicker)
};
