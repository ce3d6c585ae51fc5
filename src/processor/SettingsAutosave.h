#pragma once

#include <JuceHeader.h>

#include "engine/support/IdlePolled.h"
#include "engine/support/MessageThreadCheck.h"

#include <atomic>
#include <functional>

/*  Writes the settings soon after the settings tree changes, so what the user changes in the
    window (the sample-embedding and help switches, folder shortcuts, the theme, the window
    size) reaches the settings file without waiting for the program to close.

    Every change of the tree or anything in it restarts a short countdown; the write comes when
    the countdown runs out, so a burst of changes (a window being resized, a colour dragged)
    makes one write after it settles, and no change makes no write.

    Threads: the write runs on the message thread, from this object's timer. The tree listener
    runs on whichever thread changes the tree: on the message thread it restarts the countdown
    at once; on another thread it only raises a flag, which poll (called by the shared voice
    state's 33 ms timer, see IdlePolled) turns into a countdown. Construct, destroy and cancel on
    the message thread (or a thread holding its lock).
*/
class SettingsAutosave : private juce::ValueTree::Listener,
                         private juce::Timer,
                         public IdlePolled
{
public:
    // How long after the last change the settings are written.
    static constexpr int delayMs = 500;

    SettingsAutosave (juce::ValueTree settings, std::function<void()> write);
    ~SettingsAutosave() override;

    // Asks for a write as a change of the tree does, for what the tree does not show (the same
    // theme loaded again).
    void writeSoon();

    // The settings were just written: a pending write is dropped.
    void cancel();

    // True while a change waits to be written.
    bool isPending() const;

    void poll() override;

private:
    void changed();
    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed(); }

    juce::ValueTree settings;
    std::function<void()> write;
    MessageThreadCheck messageThread;
    std::atomic<bool> changedElsewhere { false };

    JUCE_DECLARE_NON_COPYABLE (SettingsAutosave)
};
