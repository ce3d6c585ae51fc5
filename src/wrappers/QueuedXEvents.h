#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Hands the X events that are already read to the framework's X event handler.

    The framework runs that handler only when the X connection's socket has data. Other X calls
    on the message thread (after a repaint, the look for the server's note that it is done with
    the picture; any call that waits for a reply) read every event that has come in into Xlib's
    queue and take out only what they look for. The socket is then empty, and a mouse click
    read that way waits in the queue until the next X event arrives, the next mouse move say: a
    click on a still pointer does nothing.

    So Xlib's queue is looked at on each vertical blank of the window: the framework's own timer
    of the window's peer, which runs for every window and drives its repaints (the look follows
    the window to a new peer). The next blank comes within a frame of any X call, the window's
    painting included, and no timer of ours wakes the program while the window is idle. When
    events wait, one posted message runs the handler: not inside the blank's callback, since an
    event may replace or delete the peer that is calling.

    One for each editor, on the editor (which outlives it); Xlib's queue is the program's, so it
    serves the editor's popup menus and other windows too. Message thread.
*/
class QueuedXEvents : private juce::AsyncUpdater
{
public:
    explicit QueuedXEvents (juce::Component& window);

private:
    // True when events wait in Xlib's queue; reads nothing from the socket.
    static bool eventsWaiting();

    // Runs the handler when events wait in Xlib's queue.
    static void dispatchWaitingEvents();

    void handleAsyncUpdate() override;

    juce::VBlankAttachment vBlank;

    JUCE_DECLARE_NON_COPYABLE (QueuedXEvents)
};
