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
