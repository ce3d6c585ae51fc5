// The start's clean-up of what interrupted saves left stays out of hidden folders: a drive's trash
// at the top of Presets or Themes and a user's ".git" keep every name and byte.
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace
{
// Every file and folder below `folder` (hidden ones included, links not followed) by its path
// relative to it, with its bytes.
std::map<juce::String, juce::String> contentsBelow (const juce::File& folder)
{
    std::map<juce::String, juce::String> contents;
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        contents[item.getRelativePathFrom (folder)] = item.isDirectory() ? "<folder>" : item.loadFileAsString();
    return contents;
}

void plant (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

// A file in a drive's trash with its restore record, as a file manager or an earlier save left it.
void plantTrashed (const juce::File& trash, const juce::String& name)
{
    plant (trash.getChildFile ("files").getChildFile (name), "trashed " + name);
    plant (trash.getChildFile ("info").getChildFile (name + ".trashinfo"),
           "[Trash Info]\nPath=" + FreedesktopTrash::escapePath (name) + "\nDeletionDate=2026-03-01T10:00:00\n");
}
} // namespace

TEST (InterruptedSaves, aStartLeavesHiddenFoldersAsTheyAreAndStillTrashesLeftoversBesideThem)
{
    ScopedTestHome home;
    juce::File presets, themes;
    {
        QuarnelAudioProcessor first;
        presets = realFolderOf (first.getPresetsFolder());
        themes = first.getThemesFolder();
    }
    const auto trashName = ".Trash-" + juce::String ((juce::int64) ::getuid());

    // Presets is the top of a drive, whose trash is in it; Themes holds folders of the same names.
    for (const auto& folder : { presets, themes })
    {
        plantTrashed (folder.getChildFile (trashName), ".Cycle Square_temp3c4d5e6f.quarnel");
        plantTrashed (folder.getChildFile (trashName), ".Lofi Osc Reed.quarnel.keep");
        plantTrashed (folder.getChildFile (trashName), ".Dark_temp3a4b5c6d.qnTheme");
        plantTrashed (folder.getChildFile (trashName), ".Dark.qnTheme.keep");
        plantTrashed (folder.getChildFile (trashName), "Old Lead.quarnel");
        plant (folder.getChildFile (".git/HEAD"), "ref: refs/heads/main\n");
        plant (folder.getChildFile (".git/.Bass.quarnel.keep"), "a user's own");
        plant (folder.getChildFile (".git/.Lead_temp1a2b3c4d.quarnel"), "a user's own");
        plant (folder.getChildFile (".git/Set/.Dark.qnTheme.keep"), "a user's own");
    }
    plant (themes.getChildFile ("Default Set/.git/.Warm_temp99aa.qnTheme"), "a user's own");

    // A hidden link is not followed to the file it names either.
    const auto elsewhere = home.folder().getChildFile ("Synced");
    plant (elsewhere.getChildFile ("Shared.quarnel"), "shared");
    plant (elsewhere.getChildFile (".Shared_temp5e6f.quarnel"), "beside a hidden link's file");
    ASSERT_TRUE (elsewhere.getChildFile ("Shared.quarnel").createSymbolicLink (presets.getChildFile (".Shared.quarnel"), true));

    const auto leftover = presets.getChildFile (".Poly Warm Saw_temp5e2a91c0.quarnel");
    plant (leftover, "left by a save");
    backDateAll (home.folder());

    const auto presetsBefore = contentsBelow (presets), themesBefore = contentsBelow (themes), elsewhereBefore = contentsBelow (elsewhere);
    {
        ScopedFileSystemStandIn drive ({ presets });
        QuarnelAudioProcessor next;
    }

    // The leftover went to the drive's trash beside the files there; nothing else changed.
    auto presetsAfter = contentsBelow (presets);
    const auto trashedAs = trashName + "/files/" + leftover.getFileName();
    const auto record = trashName + "/info/" + leftover.getFileName() + ".trashinfo";
    EXPECT_EQ (presetsAfter[trashedAs], "left by a save");
    EXPECT_TRUE (presetsAfter[record].contains ("\nPath=.Poly%20Warm%20Saw_temp5e2a91c0.quarnel\n")) << presetsAfter[record];
    presetsAfter.erase (trashedAs);
    presetsAfter.erase (record);
    presetsAfter[leftover.getFileName()] = "left by a save";
    EXPECT_EQ (presetsAfter, presetsBefore);
    EXPECT_EQ (contentsBelow (themes), themesBefore);
    EXPECT_EQ (contentsBelow (elsewhere), elsewhereBefore);
}
