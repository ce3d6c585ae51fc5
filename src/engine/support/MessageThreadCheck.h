#pragma once

#include <JuceHeader.h>

// Tells without a lock whether the calling thread is the message thread, so that a callback
// that can run on any thread knows whether it may do message-thread work (start a timer, call
// a component). The framework's own check takes a lock, which the audio thread may not; the
// message thread's id is taken once here, when the check is made.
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
