// Settings changed in the window reach the settings file soon after, without closing: one write
// after a burst of changes settles, on the message thread, and none without a change.
#include "processor/SettingsAutosave.h"
#include "browser/shortcuts/ShortcutGroup.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"
#include "unit/support/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::ValueTree settingsOnDisk (const QuarnelAudioProcessor& p)
{
    const auto xml = juce::parseXML (p.getSettingsFile());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Counts the writes and checks each runs on the message thread.
struct WriteCounter
{
    int count = 0;
    bool offMessageThread = false;

    std::function<void()> write()
    {
        return [this]
        {
            ++count;
            offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        };
    }
};
} // namespace

TEST (SettingsAutosave, aBurstOfChangesMakesOneWriteAndNoChangeNone)
{
    juce::ValueTree settings ("DATA");
    settings.appendChild (juce::ValueTree ("THEME"), nullptr);
    WriteCounter writes;
    SettingsAutosave autosave (settings, writes.write());

    // Setting a value a property already has is no change.
    settings.setProperty ("GLOBAL_WIDTH", 1200, nullptr);
    autosave.cancel();
    settings.setProperty ("GLOBAL_WIDTH", 1200, nullptr);
    EXPECT_FALSE (autosave.isPending());

    // A window resized step by step, with a change deep in the tree among the steps.
    for (int width = 1201; width <= 1260; ++width)
        settings.setProperty ("GLOBAL_WIDTH", width, nullptr);
    settings.getChild (0).setProperty ("colour", "ff000000", nullptr);
    EXPECT_TRUE (autosave.isPending());

    ASSERT_TRUE (synthtest::pumpUntil ([&]
                                       { return writes.count > 0; }));
    pumpMessages (2 * SettingsAutosave::delayMs);
    EXPECT_EQ (writes.count, 1);
    EXPECT_FALSE (writes.offMessageThread);
    EXPECT_FALSE (autosave.isPending());

    // Children added, moved and removed are changes too; a write made meanwhile drops the wait.
    for (const auto& change : std::vector<std::function<void()>> { [&]
                                                                   { settings.appendChild (juce::ValueTree ("SHORTCUTS"), nullptr); },
                                                                   [&]
                                                                   { settings.moveChild (0, 1, nullptr); },
                                                                   [&]
                                                                   { settings.removeChild (1, nullptr); } })
    {
        change();
        EXPECT_TRUE (autosave.isPending());
    }
    autosave.cancel();
    EXPECT_FALSE (autosave.isPending());
    pumpMessages (2 * SettingsAutosave::delayMs);
    EXPECT_EQ (writes.count, 1);
}

TEST (SettingsAutosave, aChangeOnAnotherThreadIsWrittenAfterThePollOnTheMessageThread)
{
    juce::ValueTree settings ("DATA");
    WriteCounter writes;
    SettingsAutosave autosave (settings, writes.write());

    std::thread other ([&]
                       { settings.setProperty ("HELP_ENABLE", 0, nullptr); });
    other.join();

    // Only a flag until the poll: the other thread starts no timer.
    pumpMessages (2 * SettingsAutosave::delayMs);
    EXPECT_EQ (writes.count, 0);
    EXPECT_TRUE (autosave.isPending());

    autosave.poll();
    ASSERT_TRUE (synthtest::pumpUntil ([&]
                                       { return writes.count > 0; }));
    EXPECT_EQ (writes.count, 1);
    EXPECT_FALSE (writes.offMessageThread);
}

// What the window changes reaches the file while the instance stays open, through the processor's
// own timers (its shared voice state's poll among them).
TEST (SettingsAutosave, settingsChangedInTheWindowReachTheFileWithoutClosing)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto settings = p.getSettings();
    const auto folder = home.folder().getFullPathName();
    ASSERT_FALSE (p.isSettingsWritePending());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<bool (const juce::ValueTree& stored)> written;
    };
    const Case cases[] = {
        { "SAVE SAMPLE switched on", [&]
          { settings.setProperty (ids::GLOBAL_SAMPLE_TO_CHUNK, true, nullptr); },
          [] (const juce::ValueTree& stored)
          { return (bool) stored.getProperty (ids::GLOBAL_SAMPLE_TO_CHUNK); } },
        { "help switched off", [&]
          { p.getReceiveData().setProperty (ids::HELP_ENABLE, 1, nullptr); },
          [] (const juce::ValueTree& stored)
          { return stored.getProperty (ids::HELP_ENABLE).toString() == "0"; } },
        { "a preset folder shortcut added", [&]
          { ShortcutGroup (settings, ids::PRESET).add (folder, "Mine"); },
          [&] (const juce::ValueTree& stored)
          { return stored.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET).getChildWithProperty (ids::PATH, folder).isValid(); } },
        { "another theme chosen", [&]
          { settings.setProperty (ids::THEME_NAME, "Night", nullptr); },
          [] (const juce::ValueTree& stored)
          { return stored.getProperty (ids::THEME_NAME).toString() == "Night"; } },
        { "a controller learnt on another thread, the regular poll running", [&]
          {
              std::thread other ([&]
                                 { settings.getChildWithName (ids::MIDI_LEARN).getChild (3).setProperty (ids::CTRL_ID, "MASTER_VOL", nullptr); });
              other.join();
          },
          [] (const juce::ValueTree& stored)
          { return stored.getChildWithName (ids::MIDI_LEARN).getChild (3).getProperty (ids::CTRL_ID).toString() == "MASTER_VOL"; } },
        { "the shortcut removed again", [&]
          { ShortcutGroup (settings, ids::PRESET).remove (0); },
          [] (const juce::ValueTree& stored)
          { return stored.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET).getNumChildren() == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_TRUE (p.isSettingsWritePending());
        EXPECT_FALSE (c.written (settingsOnDisk (p)));
        EXPECT_TRUE (synthtest::pumpUntil ([&]
                                           { return c.written (settingsOnDisk (p)); }));
    }
}
