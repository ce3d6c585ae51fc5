// The file list: its menu, what it trashes and reveals, its drags and its colours.
#include "browser/files/ZQ_FileBrowserComp.h"
#include "unit/browser/BrowserTestSupport.h"
#include "unit/support/RecordingLauncher.h"
#include "unit/support/ScopedTestHome.h"
#include "wrappers/DocumentOpener.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
// The same name b.wav sits in the root and in both subfolders, so a test can move to another
// folder and find a file whose name matches the earlier pick.
struct FileListFixture
{
    FileListFixture()
    {
        for (auto* name : { "a.wav", "b.wav", "c.wav", "Sub/b.wav", "Other/b.wav" })
            folder.getChildFile (name).create();

        list = std::make_unique<ZQ_FileBrowserComp> (141, folder, &filter, nullptr, palette);
        window.addAndMakeVisible (*list);
        list->setBounds (0, 0, 600, 500);
        // Folders are listed before files, giving Other, Sub, a, b, c.
        waitForRows (5); // Other, Sub, a, b, c
    }

    // Until the shown folder is scanned and the list has taken the last change.
    void waitForRows (int count)
    {
        const auto& contents = list->getDisplayComponent()->directoryContentsList;
        // The root, loading state and row count are checked together, so a finished scan of the
        // previous root that happens to have the same count does not count as ready.
        EXPECT_TRUE (waitUntil ([&]
                                { return contents.getDirectory() == list->getRoot() && ! contents.isStillLoading() && rows() == count; }))
            << rows();
        pump (50);
    }

    // The display component is taken to be a ListBox; any other kind would make this a null
    // dereference.
    juce::ListBox& listBox() { return *dynamic_cast<juce::ListBox*> (list->getDisplayComponent()); }
    int rows() { return listBox().getModel()->getNumRows(); }

    // The row for a file is found by selecting rows in turn and reading the highlighted file;
    // selection is cleared afterwards, and -1 means no row shows the file.
    int rowOf (const juce::File& file)
    {
        int found = -1;
        for (int i = 0; i < rows() && found < 0; ++i)
        {
            listBox().selectRow (i);
            if (list->getHighlightedFile() == file)
                found = i;
        }
        listBox().deselectAllRows();
        return found;
    }

    juce::Point<int> rowCentre (const juce::File& file)
    {
        const auto row = rowOf (file);
        EXPECT_GE (row, 0) << file.getFullPathName();
        // Row positions are in list box coordinates, so they are converted to the list's own,
        // which press and click expect.
        return list->getLocalPoint (&listBox(), listBox().getRowPosition (row, true).getCentre());
    }

    ScopedTestHome home;
    juce::File folder { home.folder().getChildFile ("Samples") };
    juce::WildcardFileFilter filter { "*.wav", "*", "Wave Files" };
    juce::ValueTree palette { makePalette() };
    Window window;
    std::unique_ptr<ZQ_FileBrowserComp> list;
};
} // namespace

TEST (FileList, eachRightPressOpensOneMenuOnTheRowItHighlights)
{
    FileListFixture f;
    const auto a = f.folder.getChildFile ("a.wav");

    // A right press highlights the row under it as well as opening exactly one menu.
    press (*f.list, f.rowCentre (a), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openMenus(), 1);
    EXPECT_EQ (f.list->getHighlightedFile(), a);
    release (*f.list, f.rowCentre (a));
    closeMenus();

    // A child that is no row, and the frame the list draws itself.
    for (const auto& point : { juce::Point<int> (20, 10), juce::Point<int> (2, 200) })
    {
        press (*f.list, point, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (openMenus(), 1) << point.toString();
        release (*f.list, point);
        closeMenus();
    }

    // A left click opens no menu.
    click (*f.list, f.rowCentre (a));
    EXPECT_EQ (openMenus(), 0);

    juce::StringArray items;
    // The menu is built directly, so its item IDs and texts are checked without showing it.
    const auto menu = f.list->buildPopupMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"), "1 Delete File|2 Show in Explorer/Finder");
}

TEST (FileList, deleteTrashesOnlyTheHighlightedRegularFile)
{
    FileListFixture f;
    const auto other = f.folder.getChildFile ("Other");

    // b.wav is picked here; then the list moves to a folder with its own b.wav. The framework's
    // filename box still says b.wav there, but no row of that folder is highlighted.
    click (*f.list, f.rowCentre (f.folder.getChildFile ("b.wav")));
    f.list->setRoot (other);
    f.waitForRows (1);
    // The filename box still yields Other/b.wav while no row is highlighted, which is the case
    // delete must ignore.
    ASSERT_EQ (f.list->getSelectedFile (0), other.getChildFile ("b.wav"));
    ASSERT_EQ (f.list->getHighlightedFile(), juce::File());

    // Delete acts only on the highlighted file, so with none it refuses and neither b.wav is
    // touched.
    EXPECT_FALSE (f.list->handleMenuResult (ZQ_FileBrowserComp::deleteFile));
    EXPECT_TRUE (other.getChildFile ("b.wav").existsAsFile());
    EXPECT_TRUE (f.folder.getChildFile ("b.wav").existsAsFile());
    f.waitForRows (1);

    // A highlighted folder is never deleted.
    f.list->setRoot (f.folder);
    f.waitForRows (5);
    f.listBox().selectRow (f.rowOf (f.folder.getChildFile ("Sub")));
    EXPECT_FALSE (f.list->handleMenuResult (ZQ_FileBrowserComp::deleteFile));
    EXPECT_TRUE (f.folder.getChildFile ("Sub/b.wav").existsAsFile());
    f.waitForRows (5); // every delete rescans

    // The highlighted file goes to the trash, restorable, and leaves the list.
    f.listBox().selectRow (f.rowOf (f.folder.getChildFile ("c.wav")));
    EXPECT_TRUE (f.list->handleMenuResult (ZQ_FileBrowserComp::deleteFile));
    EXPECT_FALSE (f.folder.getChildFile ("c.wav").exists());
    // The trashed file and its .trashinfo record of the original path follow the freedesktop trash
    // layout, which is what lets it be restored.
    EXPECT_TRUE (f.home.trashFiles().getChildFile ("c.wav").existsAsFile());
    EXPECT_TRUE (f.home.trashInfo().getChildFile ("c.wav.trashinfo").loadFileAsString().contains ("/Samples/c.wav"));
    f.waitForRows (4);

    EXPECT_FALSE (f.list->handleMenuResult (0)); // dismissed
    // The disk now holds Other, Sub, a.wav and b.wav, so a dismissed menu deleted nothing.
    EXPECT_EQ (f.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
}

TEST (FileList, showInFileManagerRevealsTheHighlightedItem)
{
    FileListFixture f;
    const auto record = f.home.folder().getChildFile ("arguments.txt");
    // The launcher writes the arguments it receives to the record file, so each case can read the
    // path the list asked to reveal.
    f.list->setDocumentOpener (std::make_shared<DocumentOpener> (makeRecordingLauncher (f.home.folder(), record).getFullPathName()));

    struct Case
    {
        juce::File highlighted;
        juce::File shown;
    };
    const Case cases[] = {
        { f.folder.getChildFile ("a.wav"), f.folder },
        { f.folder.getChildFile ("Sub"), f.folder.getChildFile ("Sub") },
        { juce::File(), f.folder }, // nothing highlighted: the folder shown
    };

    for (const auto& c : cases)
    {
        // The record from the previous case is removed so waiting cannot read a stale path.
        record.deleteFile();
        if (c.highlighted == juce::File())
            f.listBox().deselectAllRows();
        else
            f.listBox().selectRow (f.rowOf (c.highlighted));

        EXPECT_TRUE (f.list->handleMenuResult (ZQ_FileBrowserComp::showInFileManager));
        // A highlighted file reveals its folder, while a highlighted folder reveals itself.
        EXPECT_EQ (waitForRecord (record), c.shown.getFullPathName() + "\n");
    }
}

TEST (FileList, dragsTheHighlightedRowOnlyAfterAFewPixels)
{
    FileListFixture f;
    const auto start = f.rowCentre (f.folder.getChildFile ("a.wav"));

    press (*f.list, start);
    // A move of a couple of pixels stays a press, while a move of about twelve starts a drag.
    mouse (*f.list, start.translated (2, 1), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (f.window.isDragAndDropActive());
    mouse (*f.list, start.translated (12, 4), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (f.window.isDragAndDropActive());
    EXPECT_EQ (f.window.getCurrentDragDescription().toString(), "File");
    release (*f.list, start.translated (12, 4));
    // The drag must end before the next press, or the path-box check would see the first drag
    // still active.
    EXPECT_TRUE (waitUntil ([&]
                            { return ! f.window.isDragAndDropActive(); }));

    // Dragging from the path box drags nothing.
    press (*f.list, { 20, 10 });
    mouse (*f.list, { 60, 30 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (f.window.isDragAndDropActive());
    release (*f.list, { 60, 30 });
    closeMenus();
}

TEST (FileList, coloursComeFromThePaletteAndStayOnTheList)
{
    FileListFixture f;
    // The default thumb colour is kept to show that palette colours are set on the list and do not
    // leak into the shared default look and feel.
    const auto defaultThumb = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ScrollBar::thumbColourId);

    f.palette.getChild (52).setProperty (ids::COLOUR, "ff112233", nullptr);
    f.palette.getChild (53).setProperty (ids::COLOUR, "ffabcdef", nullptr);
    // Palette edits take effect only when refreshColours runs.
    f.list->refreshColours();

    EXPECT_EQ (f.listBox().getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xffabcdef));
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ScrollBar::thumbColourId), defaultThumb);
    // The same palette entry that colours the scrollbar thumb also colours the path box text.
    EXPECT_EQ (f.list->findColour (juce::FileBrowserComponent::currentPathBoxTextColourId), juce::Colour (0xffabcdef));

    // The frame around the rows is drawn in entry 52.
    const auto image = f.list->createComponentSnapshot (f.list->getLocalBounds());
    const auto rows = f.listBox().getBounds();
    // Two pixels left of the list box falls on the frame the list draws around its rows.
    EXPECT_EQ (image.getPixelAt (rows.getX() - 2, rows.getCentreY()), juce::Colour (0xff112233));
}
