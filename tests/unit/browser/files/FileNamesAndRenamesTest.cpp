// Typed file names and renames that never write over a file.
#include "browser/files/FileRenamer.h"
#include "browser/files/TypedFileName.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

TEST (TypedFileName, savesOnlyInsideTheFolderWithTheKindsExtension)
{
    // Presets sits under the test's home folder so every expected result can be compared against
    // one known parent.
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile ("Presets");
    folder.createDirectory();

    struct Case
    {
        const char* typed;
        // Each case pairs typed text with the file expected back; a default juce::File means the
        // name was refused.
        const char* saved; // name inside the folder; nullptr: refused
    };
    // Expected outcomes: surrounding spaces are trimmed, text after the last dot is replaced by
    // the kind's extension ("Bass 1.5" becomes "Bass 1.quarnel"), characters illegal in file names
    // are dropped, and names that are empty, start with a dot, hold a path separator or tilde, or
    // have nothing left after dropping are refused.
    const Case cases[] = {
        { "Pad", "Pad.quarnel" },
        { "  Pad  ", "Pad.quarnel" },
        { "Pad.xml", "Pad.quarnel" },
        { "Bass 1.5", "Bass 1.quarnel" },
        { "Lead?*<>|\"", "Lead.quarnel" },
        { "x.", "x.quarnel" },
        { "", nullptr },
        { "   ", nullptr },
        { ".", nullptr },
        { "..", nullptr },
        { ".hidden", nullptr },
        { ".quarnel", nullptr },
        { "../../x", nullptr },
        { "/tmp/x", nullptr },
        { "~/x", nullptr },
        { "~root", nullptr },
        { "a\\b", nullptr },
        { "sub/x", nullptr },
        { "?*", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto file = TypedFileName::fileToSave (folder, c.typed, ".quarnel");

        if (c.saved == nullptr)
        {
            EXPECT_EQ (file, juce::File()) << c.typed;
        }
        else
        {
            EXPECT_EQ (file, folder.getChildFile (c.saved)) << c.typed;
            // The parent check matters because getChildFile resolves ".." and absolute paths, so a
            // wrong name could still compare equal elsewhere.
            EXPECT_EQ (file.getParentDirectory(), folder) << c.typed;
        }
    }

    // The theme extension comes without its dot.
    EXPECT_EQ (TypedFileName::fileToSave (folder, "Dark", "qnTheme"), folder.getChildFile ("Dark.qnTheme"));
    // Without a folder there is nowhere to save, so every name is refused.
    EXPECT_EQ (TypedFileName::fileToSave (juce::File(), "Dark", "qnTheme"), juce::File());
}

TEST (TypedFileName, renameKeepsTheTypedTextAndAddsTheExtension)
{
    // The old file never has to exist; only its folder is used to build the new path.
    const juce::File old ("/data/Presets/Old.quarnel");

    EXPECT_EQ (TypedFileName::renamedFile (old, "Lead", ".quarnel"), juce::File ("/data/Presets/Lead.quarnel"));
    // Unlike saving, a rename keeps ".xml" as typed and appends the extension after it.
    EXPECT_EQ (TypedFileName::renamedFile (old, "Lead.xml", ".quarnel"), juce::File ("/data/Presets/Lead.xml.quarnel"));
    EXPECT_EQ (TypedFileName::renamedFile (old, "Dark", "qnTheme"), juce::File ("/data/Presets/Dark.qnTheme"));

    // An empty field would make a hidden ".quarnel" the list never shows again.
    for (const auto* refused : { "", " ", "../x", ".x", "~x" })
        EXPECT_EQ (TypedFileName::renamedFile (old, refused, ".quarnel"), juce::File()) << refused;
}

TEST (FileRenamer, renamesAFileButNeverOverAnotherOrAFolder)
{
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile ("P");
    const auto old = folder.getChildFile ("Old.quarnel");
    const auto taken = folder.getChildFile ("Taken.quarnel");
    const auto sub = folder.getChildFile ("Sub");
    // Set-up uses ASSERT so a failed file creation stops the test instead of making the rename
    // checks meaningless.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (old.replaceWithText ("old"));
    ASSERT_TRUE (taken.replaceWithText ("taken"));
    ASSERT_TRUE (sub.createDirectory());

    // An occupied target is refused, and both files keep their own contents.
    EXPECT_FALSE (FileRenamer::renameWithoutReplacing (old, taken));
    EXPECT_EQ (old.loadFileAsString(), "old");
    EXPECT_EQ (taken.loadFileAsString(), "taken");

    // Folders are refused as either source or target, as are a missing source and a file renamed
    // onto itself.
    EXPECT_FALSE (FileRenamer::renameWithoutReplacing (old, sub));
    EXPECT_FALSE (FileRenamer::renameWithoutReplacing (sub, folder.getChildFile ("Sub2")));
    EXPECT_TRUE (sub.isDirectory());
    EXPECT_FALSE (FileRenamer::renameWithoutReplacing (folder.getChildFile ("missing"), folder.getChildFile ("m2")));
    EXPECT_FALSE (FileRenamer::renameWithoutReplacing (old, old));

    const auto lead = folder.getChildFile ("Lead.quarnel");
    // Only a free target succeeds, and the contents move with the name.
    ASSERT_TRUE (FileRenamer::renameWithoutReplacing (old, lead));
    EXPECT_FALSE (old.exists());
    EXPECT_EQ (lead.loadFileAsString(), "old");
}
