#pragma once

#include <JuceHeader.h>

// Makes the calling thread the only one running message-thread code while it lives.
//
// A Linux VST3 host calls state and set-up functions on its own UI thread, while the framework
// runs its own message thread (timers, async calls) inside the plug-in until the host attaches
// its run loop, usually when the editor opens. Taken on such a foreign thread, this holds the
// framework's message-manager lock, so no timer callback or tree work of ours runs alongside.
// On the message thread itself it does nothing. Never take it on the audio thread: it waits.
class ScopedMessageThreadLock
{
public:
    ScopedMessageThreadLock()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            if (! mm->currentThreadHasLockedMessageManager())
                lock = std::make_unique<juce::MessageManagerLock>();
    }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadLock)
};
