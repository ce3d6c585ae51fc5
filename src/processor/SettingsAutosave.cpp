/*
 * Debounces settings writes: changes on the message thread restart the timer, changes elsewhere
 * set an atomic flag that poll turns into a timer start, and the timer's callback writes once.
 */
#include "processor/SettingsAutosave.h"

SettingsAutosave::SettingsAutosave (juce::ValueTree settingsTree, std::function<void()> writeSettings)
    : settings (std::move (settingsTree)), write (std::move (writeSettings))
{
    settings.addListener (this);
}

SettingsAutosave::~SettingsAutosave()
{
    settings.removeListener (this);
    stopTimer();
}

void SettingsAutosave::cancel()
{
    changedElsewhere.store (false);
    stopTimer();
}

void SettingsAutosave::writeSoon()
{
    changed();
}

bool SettingsAutosave::isPending() const
{
    return isTimerRunning() || changedElsewhere.load();
}

void SettingsAutosave::changed()
{
    if (messageThread.isMessageThread())
        startTimer (delayMs);
    else
        changedElsewhere.store (true);
}

void SettingsAutosave::poll()
{
    // exchange reads and clears the flag in one step, so a change flagged after it waits for the
    // next poll.
    if (changedElsewhere.exchange (false))
        startTimer (delayMs);
}

void SettingsAutosave::timerCallback()
{
    // Stopped first, so each settled burst of changes makes one write.
    stopTimer();
    write();
}
