// The shortcut list and its rows: clicks, removal, drops, reordering, hover colours.
#include "browser/shortcuts/ZQ_FolderShortcuts.h"
#include "browser/files/ZQ_FileBrowserComp.h"
#include "processor/UserData.h"
#include "unit/browser/BrowserTestSupport.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
// Holds a settings tree with one sample group of three real folders and a theme holding the test
// palette. It also holds a message tree that the list writes navigation requests into; the fixture
// listens to that tree and records each request in navigations.
struct ShortcutsFixture : juce::ValueTree::Listener
{
    ShortcutsFixture()
    {
        juce::ValueTree shortcutsTree (ids::SHORTCUTS);
        juce::ValueTree samples (ids::SAMPLE);
        shortcutsTree.appendChild (samples, nullptr);
        settings.appendChild (shortcutsTree, nullptr);
        juce::ValueTree theme (ids::THEME);
        theme.appendChild (makePalette(), nullptr);
        settings.appendChild (theme, nullptr);

        for (auto* name : { "Factory Samples", "Drums", "Pads" })
        {
            home.folder().getChildFile (name).createDirectory();
            addShortcut (samples, home.folder().getChildFile (name).getFullPathName(), {});
        }

        // The navigation property starts at -1, and the listener skips -1, so only folder paths
        // written by the list are recorded.
        messages.setProperty (ids::SAMPLE_1, -1, nullptr);
        messages.addListener (this);
        list = std::make_unique<ZQ_FolderShortcuts> (settings, ids::SAMPLE, ids::SAMPLE_1, messages);
        window.addAndMakeVisible (*list);
        list->setBounds (0, 0, 200, 400); // rows 160 x 42 (0.06 x 700)
    }

    ~ShortcutsFixture() override { messages.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property == ids::SAMPLE_1 && tree[property].toString() != "-1")
            navigations.add (tree[property].toString());
    }

    juce::ValueTree group() { return settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::SAMPLE); }

    juce::StringArray names()
    {
        juce::StringArray result;
        for (const auto& shortcut : group())
            result.add (shortcut[ids::NAME].toString());
        return result;
    }

    // Gives the point at the vertical middle of the given row, x pixels from the left.
    juce::Point<int> inRow (int row, int x) { return { x, row * list->getRowHeight() + list->getRowHeight() / 2 }; }

    ScopedTestHome home;
    juce::ValueTree settings { ids::DATA };
    juce::ValueTree messages { ids::BROWSER_MESSAGE };
    juce::StringArray navigations;
    Window window;
    std::unique_ptr<ZQ_FolderShortcuts> list;
};
} // namespace

TEST (FolderShortcuts, captionClicksNavigateEveryTimeAndTheXFieldRemoves)
{
    ShortcutsFixture f;
    ASSERT_EQ (f.list->getNumRows(), 3);
    EXPECT_EQ (f.list->getRow (0)->getCaption().getText(), "FACTORY SAMPLES");
    const int width = f.list->getRow (1)->getWidth();
    ASSERT_EQ (width, 160);

    // The row is 160 wide and 0.9 × 160 = 144, so x = 10 and x = 143 hit the caption and navigate.
    // Clicking the same row twice records two navigations.
    click (*f.list, f.inRow (1, 10));
    click (*f.list, f.inRow (1, 143)); // the last pixel left of 0.9 x the width
    const auto drums = f.home.folder().getChildFile ("Drums").getFullPathName();
    EXPECT_EQ (f.navigations, juce::StringArray (drums, drums));
    EXPECT_EQ (f.names().size(), 3);

    click (*f.list, f.inRow (1, 144)); // exactly 0.9 x the width: the "X" field
    // The settings group loses Drums at once, while the rows still show three entries until the
    // deferred rebuild runs.
    EXPECT_EQ (f.names(), juce::StringArray ("Factory Samples", "Pads"));

    // The row that asked is rebuilt away on the next turn of the message loop, not inside its
    // own handler.
    f.list->flushRebuild();
    ASSERT_EQ (f.list->getNumRows(), 2);
    EXPECT_EQ (f.list->getRow (1)->getCaption().getText(), "PADS");
}

TEST (FolderShortcuts, removalRequestsAreCountedAndOutOfRangeRemovesNothing)
{
    ShortcutsFixture f;

    // "Remove Item" twice at the same position removes two shortcuts.
    f.list->getRow (0)->handleMenuResult (TableComponent::removeItem);
    f.list->flushRebuild();
    f.list->getRow (0)->handleMenuResult (TableComponent::removeItem);
    f.list->flushRebuild();
    EXPECT_EQ (f.names(), juce::StringArray ("Pads"));

    // Writing an index into the removal property requests a removal. With one shortcut left, 5, -7
    // and 1 are all out of range and remove nothing.
    for (int index : { 5, -7, 1 })
        f.messages.setProperty (f.list->getRemovalProperty(), index, nullptr);
    EXPECT_EQ (f.names(), juce::StringArray ("Pads"));

    // Index 0 is in range and removes the last shortcut; after the rebuild the list has no rows
    // and the group no children.
    f.messages.setProperty (f.list->getRemovalProperty(), 0, nullptr);
    f.list->flushRebuild();
    EXPECT_EQ (f.list->getNumRows(), 0);
    EXPECT_EQ (f.group().getNumChildren(), 0);
}

TEST (FolderShortcuts, droppedFoldersAndFilesAreAddedInOrderOnce)
{
    ShortcutsFixture f;
    const auto a = f.home.folder().getChildFile ("A"), b = f.home.folder().getChildFile ("B");
    b.getChildFile ("x.wav").create();
    a.createDirectory();

    EXPECT_TRUE (f.list->isInterestedInFileDrag (juce::StringArray (a.getFullPathName())));
    // A drag is refused when any path in it is relative or no longer exists.
    EXPECT_FALSE (f.list->isInterestedInFileDrag (juce::StringArray ("relative", f.home.folder().getChildFile ("gone").getFullPathName())));

    // A, then x.wav, which gives its folder B, then A again, which is skipped as a duplicate: A
    // and B are appended in drop order.
    f.list->filesDropped (juce::StringArray (a.getFullPathName(), b.getChildFile ("x.wav").getFullPathName(), a.getFullPathName()), 0, 0);
    f.list->flushRebuild();
    EXPECT_EQ (f.names(), juce::StringArray ("Factory Samples", "Drums", "Pads", "A", "B"));
    EXPECT_EQ (f.list->getNumRows(), 5);

    // The file list's highlighted item: a folder itself, a file by its folder.
    juce::WildcardFileFilter filter ("*.wav", "*", "");
    // A file list showing .wav files is re-rooted at C. The test waits until the directory scan
    // has finished and messages have been pumped, so that row 0 exists to select.
    ZQ_FileBrowserComp fileList (141, f.home.folder(), &filter, nullptr, {});
    const auto c = f.home.folder().getChildFile ("C");
    c.getChildFile ("y.wav").create();
    fileList.setRoot (c);
    ASSERT_TRUE (waitUntil ([&]
                            { return fileList.getDisplayComponent()->directoryContentsList.getNumFiles() == 1 && ! fileList.getDisplayComponent()->directoryContentsList.isStillLoading(); }));
    pump (50);
    dynamic_cast<juce::ListBox*> (fileList.getDisplayComponent())->selectRow (0);
    ASSERT_EQ (fileList.getHighlightedFile(), c.getChildFile ("y.wav"));

    // A drag from a file list adds the folder of its highlighted file, so y.wav adds C. A drag
    // whose source is the shortcut list itself adds nothing.
    f.list->itemDropped ({ "File", &fileList, {} });
    f.list->itemDropped ({ "File", f.list.get(), {} }); // not from a file list: ignored
    EXPECT_EQ (f.names()[5], "C");
    EXPECT_EQ (f.names().size(), 6);
}

TEST (FolderShortcuts, aRowDraggedOntoAnotherMovesThere)
{
    ShortcutsFixture f;
    // Four shortcuts now: Factory Samples, Drums, Pads, Home.
    f.list->addShortcut (f.home.folder().getFullPathName(), "Home");
    f.list->flushRebuild();

    // Drag row 0 and let go over the list; the pointer then rests on row 2.
    press (*f.list, f.inRow (0, 20));
    mouse (*f.list, f.inRow (1, 30), juce::ModifierKeys::leftButtonModifier);
    mouse (*f.list, f.inRow (2, 30), juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (f.window.isDragAndDropActive());
    release (*f.list, f.inRow (2, 30));
    mouse (*f.list, f.inRow (2, 40), {});
    EXPECT_TRUE (waitUntil ([&]
                            { return f.names()[0] == "Drums"; },
                            1000));
    EXPECT_EQ (f.names(), juce::StringArray ("Drums", "Pads", "Factory Samples", "Home"));

    // A drop while the pointer still names the dragged row moves nothing.
    f.list->flushRebuild();
    // Press, drag and release all stay inside row 3. Pumping for 200 ms gives any deferred move
    // time to happen before the order is checked.
    press (*f.list, f.inRow (3, 20));
    mouse (*f.list, f.inRow (3, 40), juce::ModifierKeys::leftButtonModifier);
    release (*f.list, f.inRow (3, 40));
    pump (200);
    EXPECT_EQ (f.names(), juce::StringArray ("Drums", "Pads", "Factory Samples", "Home"));
}

TEST (FolderShortcuts, hoverColoursFollowThePointerAndOneMenuPerRightClick)
{
    ShortcutsFixture f;
    // The pointer moves from row 1 to row 2, so only row 2 should report itself hovered.
    mouse (*f.list, f.inRow (1, 20), {});
    mouse (*f.list, f.inRow (2, 20), {});

    auto* row1 = f.list->getRow (1);
    auto* row2 = f.list->getRow (2);
    EXPECT_FALSE (row1->isHovered());
    EXPECT_TRUE (row2->isHovered());
    // Hovered and unhovered rows take their colours from different palette entries, so a hover
    // change shows in the back, caption and delete-field colours.
    EXPECT_EQ (row1->getBack().colour, juce::Colour (0xff000030)); // entry 48
    EXPECT_EQ (row1->getCaption().colour, juce::Colour (0xff000031));
    EXPECT_EQ (row2->getBack().colour, juce::Colour (0xff000032)); // entry 50
    EXPECT_EQ (row2->getDeleteField().textColour, juce::Colour (0xff000033));

    // A right click opens exactly one menu, and closing it without choosing an item removes
    // nothing.
    click (*f.list, f.inRow (2, 20), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openMenus(), 1);
    closeMenus();
    EXPECT_EQ (f.names().size(), 3);
}
