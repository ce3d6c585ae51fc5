// The framework's X11 declarations (its window system, Xlib's functions as it loads them, its
// display lock) come in only on request, before its GUI header is first read, and Xlib's macros
// then clash with names of the other modules: this file reads that one module's header alone and
// is compiled on its own, without the precompiled header (CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "wrappers/QueuedXEvents.h"

QueuedXEvents::QueuedXEvents()
{
    startTimer (pollMs);
}

QueuedXEvents::~QueuedXEvents()
{
    stopTimer();
}

bool QueuedXEvents::dispatchWaitingEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    int connection = -1;

    {
        // QueuedAlready: only what Xlib holds, nothing is read from the socket here.
        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (x11->xEventsQueued (display, QueuedAlready) <= 0)
            return false;

        connection = x11->xConnectionNumber (display);
    }

    // The handler the framework registered for the connection: it takes every queued event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

void QueuedXEvents::timerCallback()
{
    dispatchWaitingEvents();
}
