// Folder shortcuts as the settings tree stores them.
#include "browser/shortcuts/ShortcutGroup.h"
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
// Builds a settings tree whose shortcuts node holds two empty groups, sample and preset, and no
// theme group. A change to one group can then be checked against the other, which should stay
// empty, and a group that is absent can be asked for.
juce::ValueTree settingsWithGroups()
{
    juce::ValueTree settings (ids::DATA);
    juce::ValueTree shortcuts (ids::SHORTCUTS);
    shortcuts.appendChild (juce::ValueTree (ids::SAMPLE), nullptr);
    shortcuts.appendChild (juce::ValueTree (ids::PRESET), nullptr);
    settings.appendChild (shortcuts, nullptr);
    return settings;
}

// Reads one property from every shortcut in the group's tree, in tree order, so comparing the
// arrays checks both the contents and their order.
juce::StringArray column (const ShortcutGroup& group, const juce::Identifier& property)
{
    juce::StringArray values;
    for (const auto& shortcut : group.getTree())
        values.add (shortcut.getProperty (property).toString());
    return values;
}
} // namespace

TEST (ShortcutGroup, addsDroppedFoldersAndFilesOnceEach)
{
    ScopedTestHome home;
    const auto drums = home.folder().getChildFile ("Drums");
    const auto pads = home.folder().getChildFile ("Pads");
    pads.getChildFile ("Warm.wav").create();
    drums.createDirectory();

    auto settings = settingsWithGroups();
    ShortcutGroup group (settings, ids::SAMPLE);

    // addDropped keeps a folder as it is and takes a file by its folder. Warm.wav adds Pads, so
    // dropping Pads itself afterwards is a duplicate and returns false.
    EXPECT_TRUE (group.addDropped (drums.getFullPathName()));
    EXPECT_TRUE (group.addDropped (pads.getChildFile ("Warm.wav").getFullPathName())); // its folder
    EXPECT_FALSE (group.addDropped (pads.getFullPathName())); // already there
    EXPECT_FALSE (group.addDropped (drums.getFullPathName()));
    // Duplicates are found by exact path text, so the upper-case spelling becomes a third
    // shortcut, named "DRUMS" after its last path component.
    EXPECT_TRUE (group.addDropped (drums.getFullPathName().toUpperCase())); // other text, other shortcut
    // A relative path, a Windows-style path (not absolute here) and an empty string are all
    // refused.
    EXPECT_FALSE (group.addDropped ("Relative/Folder"));
    EXPECT_FALSE (group.addDropped ("C:\\Users\\me\\Music"));
    EXPECT_FALSE (group.addDropped ({}));

    juce::StringArray expectedPaths;
    expectedPaths.addArray ({ drums.getFullPathName(), pads.getFullPathName(), drums.getFullPathName().toUpperCase() });
    EXPECT_EQ (column (group, ids::PATH), expectedPaths);
    EXPECT_EQ (column (group, ids::NAME), juce::StringArray ({ "Drums", "Pads", "DRUMS" }));

    // Only the group asked for changes; a settings tree without it takes nothing.
    EXPECT_EQ (settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET).getNumChildren(), 0);
    // A group identifier the settings tree lacks gives a group that takes nothing: add returns
    // false and size stays 0.
    ShortcutGroup missing (settings, ids::THEME);
    EXPECT_FALSE (missing.add (drums.getFullPathName(), "Drums"));
    EXPECT_EQ (missing.size(), 0);
}

TEST (ShortcutGroup, movesAndRemovesByIndexWithinRange)
{
    auto settings = settingsWithGroups();
    ShortcutGroup group (settings, ids::SAMPLE);
    // With no name given, each shortcut is named after its path's last component: a, b, c, d.
    for (const auto* path : { "/a", "/b", "/c", "/d" })
        group.add (path, {});

    // Trace: taking "a" out of a,b,c,d leaves b,c,d, and inserting it at index 2 gives b,c,a,d.
    EXPECT_TRUE (group.move (0, 2));
    EXPECT_EQ (column (group, ids::NAME), juce::StringArray ({ "b", "c", "a", "d" }));

    // With four shortcuts, both indexes must lie in 0..3, and a move onto the same index reports
    // false.
    for (const auto& bad : { std::pair (-1, 0), std::pair (0, 4), std::pair (4, 0), std::pair (1, 1) })
        EXPECT_FALSE (group.move (bad.first, bad.second));

    EXPECT_FALSE (group.remove (4));
    EXPECT_FALSE (group.remove (-1));
    // remove(3) drops "d" and remove(0) drops "b", which leaves c,a.
    EXPECT_TRUE (group.remove (3));
    EXPECT_TRUE (group.remove (0));
    EXPECT_EQ (column (group, ids::NAME), juce::StringArray ({ "c", "a" }));
}

TEST (ShortcutGroup, foldersAreBuiltOnlyFromAbsolutePaths)
{
    const auto shortcut = [] (const char* path)
    {
        juce::ValueTree s (ids::SHORTCUT);
        s.setProperty (ids::PATH, path, nullptr);
        return s;
    };

    // folderOf gives a File only for an absolute path; a relative, a Windows-style or an empty
    // path gives a default File.
    EXPECT_EQ (ShortcutGroup::folderOf (shortcut ("/home/me/Samples")), juce::File ("/home/me/Samples"));
    EXPECT_EQ (ShortcutGroup::folderOf (shortcut ("Samples")), juce::File());
    EXPECT_EQ (ShortcutGroup::folderOf (shortcut ("C:\\Users\\me")), juce::File());
    EXPECT_EQ (ShortcutGroup::folderOf (shortcut ("")), juce::File());
}

TEST (ShortcutGroup, changesAreStoredInTheSettingsFileAndReadBack)
{
    ScopedTestHome home;
    const auto mine = home.folder().getChildFile ("My Samples");
    mine.createDirectory();
    juce::StringArray before;

    {
        QuarnelAudioProcessor processor;
        ShortcutGroup group (processor.getSettings(), ids::SAMPLE);
        // A fresh processor's sample group already holds more than one shortcut. The new folder is
        // added last, moved to index 0, and the shortcut then at index 1 is removed before the
        // paths are recorded and saved.
        ASSERT_GT (group.size(), 1);
        ASSERT_TRUE (group.addDropped (mine.getFullPathName()));
        ASSERT_TRUE (group.move (group.size() - 1, 0));
        ASSERT_TRUE (group.remove (1));
        before = column (group, ids::PATH);
        processor.saveSettings();
    }

    EXPECT_TRUE (home.dataFolder().getChildFile ("Settings.xml").loadFileAsString().contains ("My Samples"));

    // A second processor reads Settings.xml back and must show the same paths in the same order,
    // with the added folder first under its folder name.
    QuarnelAudioProcessor reopened;
    ShortcutGroup group (reopened.getSettings(), ids::SAMPLE);
    EXPECT_EQ (column (group, ids::PATH), before);
    EXPECT_EQ (group.getTree().getChild (0).getProperty (ids::NAME).toString(), juce::String ("My Samples"));
}
