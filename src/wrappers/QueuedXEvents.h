#pragma once

#include <juce_events/juce_events.h>

/*  Hands the X events that are already read to the framework's X event handler.

    The framework runs that handler only when the X connection's socket has data. Other X calls
    on the message thread (after a repaint, the look for the server's note that it is done with
    the picture; any call that waits for a reply) read every event that has come in into Xlib's
    queue and take out only what they look for. The socket is then empty, and a mouse click
    read that way waits in the queue until the next X event arrives, the next mouse move say: a
    click on a still pointer does nothing. A timer looks at that queue and runs the handler
    when events wait in it.

    One timer for the whole program, however many editors share it (through a
    juce::SharedResourcePointer). Message thread.
*/
class QueuedXEvents : private juce::Timer
{
public:
    QueuedXEvents();
    ~QueuedXEvents() override;

    // Runs the handler when events wait in Xlib's queue; true when it did.
    static bool dispatchWaitingEvents();

    // How often the queue is looked at.
    static constexpr int pollMs = 20;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QueuedXEvents)
};
