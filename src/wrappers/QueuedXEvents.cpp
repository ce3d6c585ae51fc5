// The framework's X11 declarations (its window system, Xlib's functions as it loads them, its
// display lock) come in only on request, before its GUI header is first read, and Xlib's macros
// then clash with names of the other modules: this file reads that one module's header alone and
// is compiled on its own, without the precompiled header (CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "wrappers/QueuedXEvents.h"

namespace
{
// The program's connection, or none before the window system is up.
::Display* openDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

QueuedXEvents::QueuedXEvents (juce::Component& window)
    : vBlank (&window, [this]
              {
                  if (eventsWaiting())
                      triggerAsyncUpdate();
              })
{
}

bool QueuedXEvents::eventsWaiting()
{
    auto* display = openDisplay();

    if (display == nullptr)
        return false;

    // QueuedAlready: only what Xlib holds, nothing is read from the socket here.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void QueuedXEvents::dispatchWaitingEvents()
{
    // The handler the framework registered for the connection: it takes every queued event.
    if (eventsWaiting())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (openDisplay()));
}

void QueuedXEvents::handleAsyncUpdate()
{
    dispatchWaitingEvents();
}
