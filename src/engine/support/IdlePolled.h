#pragma once

#include <JuceHeader.h>

// A message-thread object whose timer sleeps while it has nothing to do. Work that comes on
// the message thread restarts that timer at once; work that comes on another thread (the audio
// thread, a host's own thread) may not start a timer, so it only raises a flag or arms a
// countdown, and poll sees it: the shared voice state's permanent 33 ms timer calls poll on
// every tick (GlobalVoice::addPolled). poll runs on the message thread.
class IdlePolled
{
public:
    virtual ~IdlePolled() = default;
    virtual void poll() = 0;
};

// Tells without a lock whether the calling thread is the message thread, so that a callback
// that can run on any thread knows whether it may start a timer. The framework's own check
// takes a lock, which the audio thread may not; the message thread's id is taken once here.
class MessageThreadCheck
{
public:
    MessageThreadCheck()
    {
        if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
            thread = messageManager->getCurrentMessageThread();
    }

    bool isMessageThread() const noexcept { return thread != nullptr && juce::Thread::getCurrentThreadId() == thread; }

private:
    juce::Thread::ThreadID thread = nullptr;
};
