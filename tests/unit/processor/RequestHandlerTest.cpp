// The requests the editor's controls post on RECEIVE_DATA, OPTIONS and CUSTOM_DATA.
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Posts a request the way a control does, by raising a counter by one rather than writing a fixed
// value. Each post is then a real property change that the tree's listeners see, even when the
// path or value it goes with is unchanged. A property not yet set reads as 0, so the first post
// writes 1.
void countUp (juce::ValueTree tree, const juce::Identifier& id)
{
    tree.setProperty (id, (int) tree.getProperty (id) + 1, nullptr);
}

// Reads a parameter back in its own units by converting the host's 0..1 value, so checks compare
// with the plain numbers given to setPlain. The id must name an existing parameter, because the
// pointer is used without a check.
float plainValue (QuarnelAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameters()->getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Converts a plain value to 0..1 and sets it with host notification, so the processor sees the
// change as it would see an edit from the host.
void setPlain (QuarnelAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameters()->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The child index in the MIDI_LEARN table is the controller number, and CTRL_ID names the control
// bound to it. An unbound entry reads "-1" in the checks below.
juce::String learnt (QuarnelAudioProcessor& p, int controller)
{
    return p.getSettings().getChildWithName (ids::MIDI_LEARN).getChild (controller).getProperty (ids::CTRL_ID).toString();
}

// Writes a binding straight into the table without a learn request, so the set-up of a forget test
// does not itself go through the request path.
void bind (QuarnelAudioProcessor& p, int controller, const juce::String& id)
{
    p.getSettings().getChildWithName (ids::MIDI_LEARN).getChild (controller).setProperty (ids::CTRL_ID, id, nullptr);
}

// Gives the settings a THEME with one KNOB of size 1. Theme checks change that size and expect a
// load to bring back 1.
void addTheme (juce::ValueTree settings)
{
    juce::ValueTree theme (ids::THEME);
    theme.appendChild (juce::ValueTree (ids::KNOB).setProperty ("size", 1, nullptr), nullptr);
    settings.appendChild (theme, nullptr);
}

// Each test gets a fresh processor. Members are built in declaration order, so home exists before
// p is made and outlives it, and the four tree handles are only taken once p exists.
struct RequestFixture : ::testing::Test
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    juce::ValueTree requests { p.getReceiveData() };
    juce::ValueTree options { p.getOptions() };
    juce::ValueTree custom { p.getCustomData() };
    juce::ValueTree settings { p.getSettings() };
};
} // namespace

TEST_F (RequestFixture, fileRequestsSaveAndLoadPresetsAndThemes)
{
    const auto preset = p.getPresetsFolder().getChildFile ("Posted.quarnel");
    setPlain (p, "FIL_CUTOFF1", 0.4f);
    requests.setProperty (ids::SAVE_PRESET, preset.getFullPathName(), nullptr);
    // The path is set first, so that the request the counter posts finds it.
    countUp (requests, ids::SAVE_PRESET_TRIG);
    ASSERT_TRUE (preset.existsAsFile());

    setPlain (p, "FIL_CUTOFF1", 0.8f);
    requests.setProperty (ids::LOAD_PRESET, preset.getFullPathName(), nullptr);
    countUp (requests, ids::LOAD_PRESET_TRIG);
    EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.4f, 1.0e-4f);

    // The same target again is still a request: the counter changes.
    setPlain (p, "FIL_CUTOFF1", 0.8f);
    // Only the counter moved and the path is unchanged, yet the load runs again: 0.8 goes back to
    // the saved 0.4.
    countUp (requests, ids::LOAD_PRESET_TRIG);
    EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.4f, 1.0e-4f);

    addTheme (settings);
    const auto theme = home.folder().getChildFile ("Posted.qnTheme");
    requests.setProperty (ids::SAVE_THEME, theme.getFullPathName(), nullptr);
    countUp (requests, ids::SAVE_THEME_TRIG);
    ASSERT_TRUE (theme.existsAsFile());

    settings.getChildWithName (ids::THEME).getChild (0).setProperty ("size", 7, nullptr);
    // The theme refresh counter is read before the load, so the check can expect exactly one step
    // from it.
    const int refreshTheme = (int) options.getProperty (ids::REFRESH_THEME);
    requests.setProperty (ids::LOAD_THEME, theme.getFullPathName(), nullptr);
    countUp (requests, ids::LOAD_THEME_TRIG);
    EXPECT_EQ (settings.getChildWithName (ids::THEME).getChild (0).getProperty ("size").toString(), juce::String ("1"));
    EXPECT_EQ ((int) options.getProperty (ids::REFRESH_THEME), refreshTheme + 1);

    // An empty or relative target writes nothing.
    const int refresh = (int) custom.getProperty (ids::REFRESH_BROWSER);
    // Counts every file under the presets folder at any depth, so the check shows that neither
    // refused save added one anywhere.
    const auto presetsBefore = p.getPresetsFolder().findChildFiles (juce::File::findFiles, true).size();
    requests.setProperty (ids::SAVE_PRESET, juce::String(), nullptr);
    countUp (requests, ids::SAVE_PRESET_TRIG);
    requests.setProperty (ids::SAVE_PRESET, "relative.quarnel", nullptr);
    countUp (requests, ids::SAVE_PRESET_TRIG);
    EXPECT_EQ (p.getPresetsFolder().findChildFiles (juce::File::findFiles, true).size(), presetsBefore);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative.quarnel").exists());
    // Each refused save still raised REFRESH_BROWSER once, which makes two in all.
    EXPECT_EQ ((int) custom.getProperty (ids::REFRESH_BROWSER), refresh + 2);
}

TEST_F (RequestFixture, defaultPresetAndDefaultThemeRequests)
{
    setPlain (p, "OSC_MIX", 0.15f);
    // A default save and load take no path, only the counter. 0.15 is saved, 0.9 is set, and the
    // load must give 0.15 back.
    countUp (requests, ids::SAVE_DEFAULT);
    setPlain (p, "OSC_MIX", 0.9f);
    countUp (requests, ids::LOAD_DEFAULT);
    EXPECT_NEAR (plainValue (p, "OSC_MIX"), 0.15f, 1.0e-4f);

    // The themes folder is made first, because the default theme is written into it as "Default
    // Theme.qnTheme".
    p.getThemesFolder().createDirectory();
    addTheme (settings);
    countUp (requests, ids::SAVE_DEFAULT_THEME);
    const auto defaultTheme = p.getThemesFolder().getChildFile ("Default Theme.qnTheme");
    ASSERT_TRUE (defaultTheme.existsAsFile());

    settings.getChildWithName (ids::THEME).getChild (0).setProperty ("size", 5, nullptr);
    countUp (requests, ids::LOAD_DEFAULT_THEME);
    EXPECT_EQ (settings.getChildWithName (ids::THEME).getChild (0).getProperty ("size").toString(), juce::String ("1"));
}

TEST_F (RequestFixture, valueRequestsActOnlyOnAChange)
{
    // A control id posted here is copied into the options tree.
    requests.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    EXPECT_EQ (options.getProperty (ids::LAST_KNOB_IDX).toString(), juce::String ("FIL_CUTOFF1"));

    // Posting the same control again is no change.
    options.setProperty (ids::LAST_KNOB_IDX, "elsewhere", nullptr);
    // The request tree still holds FIL_CUTOFF1, so setting it again is no property change, and
    // options keep the value written just above.
    requests.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    EXPECT_EQ (options.getProperty (ids::LAST_KNOB_IDX).toString(), juce::String ("elsewhere"));

    // Learning copies the control and arms.
    countUp (requests, ids::MIDI_LEARN_TRIG);
    // The learn counter copies the id still held in the request tree, even though options had been
    // set to another value.
    EXPECT_EQ (options.getProperty (ids::LAST_KNOB_IDX).toString(), juce::String ("FIL_CUTOFF1"));
    EXPECT_EQ ((int) options.getProperty (ids::MIDI_LEARN_ENABLE), 1);
}

TEST_F (RequestFixture, forgettingOneControlAndForgettingAll)
{
    bind (p, 3, "FIL_CUTOFF1");
    bind (p, 7, "FIL_CUTOFF1");
    bind (p, 9, "OSC_MIX");
    // Settings saves are counted before the forget, so the check after it shows that forgetting
    // one control asks for no save.
    const int saves = (int) options.getProperty (ids::SAVE_SETTINGS);

    requests.setProperty (ids::MIDI_LEARN_CLEAR1, "FIL_CUTOFF1", nullptr);
    EXPECT_EQ (learnt (p, 3), juce::String ("-1"));
    EXPECT_EQ (learnt (p, 7), juce::String ("-1"));
    EXPECT_EQ (learnt (p, 9), juce::String ("OSC_MIX"));
    EXPECT_EQ ((int) options.getProperty (ids::SAVE_SETTINGS), saves);

    // Learnt again, then forgotten again: the repeated forget still reaches the table.
    bind (p, 4, "FIL_CUTOFF1");
    requests.setProperty (ids::MIDI_LEARN_CLEAR1, "FIL_CUTOFF1", nullptr);
    EXPECT_EQ (learnt (p, 4), juce::String ("-1"));

    // Forgetting all resets every entry and writes the settings file.
    const auto file = p.getSettingsFile();
    // The file is deleted first, so its existence afterwards proves that this request wrote it.
    ASSERT_TRUE (file.deleteFile());
    countUp (requests, ids::MIDI_LEARN_CLEAR);
    // The check walks controller numbers 0 to 127, the whole MIDI controller range, expecting each
    // to be unbound.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (learnt (p, i), juce::String ("-1")) << i;
    EXPECT_EQ ((int) options.getProperty (ids::SAVE_SETTINGS), saves + 1);
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (RequestFixture, helpSwitchTogglesAndIgnoresThePostedValue)
{
    // The switch starts on, which the two toggles below rely on.
    ASSERT_EQ (settings.getProperty (ids::HELP_ENABLE).toString(), juce::String ("1"));
    requests.setProperty (ids::HELP_ENABLE, 1, nullptr);
    EXPECT_EQ ((int) settings.getProperty (ids::HELP_ENABLE), 0);
    // The value posted does not matter, only that it changed: posting 1 turned the switch from 1
    // to 0, and posting 2 turns it back to 1.
    requests.setProperty (ids::HELP_ENABLE, 2, nullptr);
    EXPECT_EQ ((int) settings.getProperty (ids::HELP_ENABLE), 1);
}

TEST_F (RequestFixture, ignoredRequestsLeaveEverythingAlone)
{
    // Deep copies taken before the posts, so each tree can be compared in full afterwards.
    const auto before = std::make_tuple (custom.createCopy(), options.createCopy(), settings.createCopy());
    const auto files = p.getDataFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    // Counters that act elsewhere, and a name no handler knows: posted on this tree, none of them
    // may change a tree or a file.
    requests.setProperty (ids::DEFAULT_TRIGGER, 3, nullptr);
    requests.setProperty (ids::RANDOM_TRIGGER, 5, nullptr);
    requests.setProperty ("SOMETHING_ELSE", 1, nullptr);

    EXPECT_TRUE (custom.isEquivalentTo (std::get<0> (before)));
    EXPECT_TRUE (options.isEquivalentTo (std::get<1> (before)));
    EXPECT_TRUE (settings.isEquivalentTo (std::get<2> (before)));
    EXPECT_EQ (p.getDataFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), files);
}

TEST_F (RequestFixture, voiceCountAndSettingsWrites)
{
    // The processor starts with 8 voices. The voice count is posted as text, and 500 is held at
    // 64.
    ASSERT_EQ (p.getSynth()->getNumVoices(), 8);
    custom.setProperty (ids::POLY_TOTAL, "4", nullptr);
    EXPECT_EQ (p.getSynth()->getNumVoices(), 4);
    custom.setProperty (ids::POLY_TOTAL, "500", nullptr);
    EXPECT_EQ (p.getSynth()->getNumVoices(), 64);

    const auto file = p.getSettingsFile();
    struct Case
    {
        const char* tree;
        juce::ValueTree target;
        bool writes;
    };
    // The same SAVE_SETTINGS counter writes the settings file when raised on OPTIONS or
    // CUSTOM_DATA, but not on RECEIVE_DATA.
    const Case cases[] = { { "OPTIONS", options, true }, { "CUSTOM_DATA", custom, true }, { "RECEIVE_DATA", requests, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tree);
        // Deleting the file before each post lets existsAsFile show whether that one post wrote
        // it.
        ASSERT_TRUE (file.deleteFile());
        countUp (c.target, ids::SAVE_SETTINGS);
        EXPECT_EQ (file.existsAsFile(), c.writes);
    }
}

TEST_F (RequestFixture, openingTheManualStartsTheLauncherWithItsPath)
{
    const auto record = home.folder().getChildFile ("opened.txt");
    const auto launcher = home.folder().getChildFile ("launcher");
    ASSERT_TRUE (launcher.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record.getFullPathName() + "\"\n", false, false, "\n"));
    // Mode 0700 lets the script be run.
    ASSERT_EQ (::chmod (launcher.getFullPathName().toRawUTF8(), 0700), 0);
    p.setDocumentLauncher (launcher.getFullPathName());

    // The first run installed the carried manual: the launcher gets its path.
    ASSERT_TRUE (p.getManualFile().existsAsFile());
    countUp (requests, ids::OPEN_MANUAL);

    // The launcher runs on its own, so the check waits up to 500 × 10 ms = 5 s for the record to
    // appear, then 100 ms more for its write to finish.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    juce::Thread::sleep (100);
    EXPECT_EQ (record.loadFileAsString(), p.getManualFile().getFullPathName() + "\n");

    // A manual the user removed: nothing starts.
    ASSERT_TRUE (p.getManualFile().deleteFile());
    countUp (requests, ids::OPEN_MANUAL);
    // With the manual gone, after a wait the record must still hold the single line from the first
    // open.
    juce::Thread::sleep (300);
    EXPECT_EQ (record.loadFileAsString(), p.getManualFile().getFullPathName() + "\n");
}
