/*
 * Adds palette colours, a right-click menu and drags of the highlighted row to the framework's
 * file browser. Each child gets this component as a mouse listener, so presses and drags inside
 * the list reach `mouseDown` and `mouseDrag`. `lookAndFeelChanged` attaches the listener again,
 * and the destructor detaches it. A right-click shows the menu built by `buildPopupMenu`, whose
 * choice is carried out by `handleMenuResult`. A drag starts on an enclosing container with the
 * File description, and the receiver asks this component for its highlighted file.
 */
#include "browser/files/ZQ_FileBrowserComp.h"
#include "controls/ThemeTree.h"
#include "controls/common/ControlMenu.h"
#include "processor/Identifiers.h"
#include "wrappers/DocumentOpener.h"
#include "wrappers/FreedesktopTrash.h"

namespace
{
// Palette indices of the background (path box, frame) and text (path box text, arrow, scroll
// thumbs).
constexpr int fileBack = 52;
constexpr int fileText = 53;
} // namespace

ZQ_FileBrowserComp::ZQ_FileBrowserComp (int browserFlags, const juce::File& initialFileOrDirectory, const juce::FileFilter* filter, juce::FilePreviewComponent* preview, juce::ValueTree paletteTree)
    : juce::FileBrowserComponent (browserFlags, initialFileOrDirectory, filter, preview), palette (std::move (paletteTree)), opener (std::make_shared<DocumentOpener>())
{
    setName (ids::browser::Browser);
    listenToChildren();
    refreshColours();
}

ZQ_FileBrowserComp::~ZQ_FileBrowserComp()
{
    // Removes the listeners added by `listenToChildren`, so no child keeps pointing at this
    // component once it is gone.
    for (auto* child : getChildren())
        child->removeMouseListener (this);
}

juce::Colour ZQ_FileBrowserComp::getPaletteColour (int index) const
{
    // The `{}` default is `juce::Colour()`, transparent black, returned when the palette has no
    // such entry.
    return ThemeTree::getPaletteColour (palette, index, {});
}

void ZQ_FileBrowserComp::refreshColours()
{
    setColour (currentPathBoxBackgroundColourId, getPaletteColour (fileBack));
    setColour (currentPathBoxTextColourId, getPaletteColour (fileText));
    setColour (currentPathBoxArrowColourId, getPaletteColour (fileText));

    // Colours of this list's own scroll bars: nothing shared, no look-and-feel, changes.
    if (auto* list = dynamic_cast<juce::ListBox*> (getDisplayComponent()))
    {
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, getPaletteColour (fileText));
        list->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, getPaletteColour (fileText));
    }

    // The framework hands the path-box colours to its box here.
    lookAndFeelChanged();
}

void ZQ_FileBrowserComp::rescan()
{
    refresh();
}

juce::PopupMenu ZQ_FileBrowserComp::buildPopupMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (deleteFile, ids::browser::Delete_File);
    menu.addItem (showInFileManager, ids::browser::Show_in_Explorer);
    return menu;
}

void ZQ_FileBrowserComp::showPopupMenu()
{
    showControlMenu (*this, buildPopupMenu());
}

bool ZQ_FileBrowserComp::handleMenuResult (int result)
{
    // The highlighted row, never the filename box; compared with `File()` below for the case of no
    // row.
    const auto item = getHighlightedFile();

    if (result == deleteFile)
    {
        // Only a regular file goes, and only into the restorable trash.
        const bool trashed = item != juce::File() && item.existsAsFile() && FreedesktopTrash::moveToTrash (item);
        // Rescans even when trashing failed, so the list matches what is on disk.
        rescan();
        return trashed;
    }

    if (result == showInFileManager)
        return opener != nullptr && opener->reveal (item != juce::File() ? item : getRoot());

    return false;
}

void ZQ_FileBrowserComp::setDocumentOpener (std::shared_ptr<DocumentOpener> newOpener)
{
    opener = std::move (newOpener);
}

void ZQ_FileBrowserComp::mouseDown (const juce::MouseEvent& e)
{
    // Only right presses are handled here; others are left to the list's own handling.
    if (isEnabled() && e.mods.isRightButtonDown())
        showPopupMenu();
}

void ZQ_FileBrowserComp::mouseDrag (const juce::MouseEvent& e)
{
    // Only a drag that starts on a row and has travelled at least `dragThreshold` (5) pixels
    // counts; scroll bars and the path box never start one.
    if (! isEnabled() || ! isOnFileRow (e) || e.getDistanceFromDragStart() < dragThreshold)
        return;

    const auto item = getHighlightedFile();

    // An entry deleted since the last scan is not dragged.
    if (item == juce::File() || ! item.exists())
        return;

    // No new drag is started while the container already runs one.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (! container->isDragAndDropActive())
            container->startDragging (ids::browser::File, this);
}

void ZQ_FileBrowserComp::paint (juce::Graphics& g)
{
    if (auto* list = dynamic_cast<juce::Component*> (getDisplayComponent()))
    {
        // The frame is the list's bounds grown by 4 pixels on each side, so a list at
        // (10,40,200,300) gets (6,36,208,308). It is filled with the background and outlined by 1
        // pixel in its half-transparent contrasting colour.
        const auto frame = list->getBounds().expanded (4);
        const auto back = getPaletteColour (fileBack);
        g.setColour (back);
        g.fillRect (frame);
        g.setColour (back.contrasting (1.0f).withAlpha ((juce::uint8) 0x80));
        g.drawRect (frame, 1);
    }
}

void ZQ_FileBrowserComp::lookAndFeelChanged()
{
    juce::FileBrowserComponent::lookAndFeelChanged();
    listenToChildren(); // the framework makes a new go-up button here
}

void ZQ_FileBrowserComp::listenToChildren()
{
    for (auto* child : getChildren())
        child->addMouseListener (this, true);
}

bool ZQ_FileBrowserComp::isOnFileRow (const juce::MouseEvent& e) const
{
    // Rows live inside the list's viewport; its scroll bars do not.
    auto* list = dynamic_cast<juce::ListBox*> (getDisplayComponent());
    auto* rows = list != nullptr && list->getViewport() != nullptr ? list->getViewport()->getViewedComponent() : nullptr;
    // `isParentOf` counts any depth of nesting, so components inside a row count as on the row.
    return rows != nullptr && e.eventComponent != nullptr && rows->isParentOf (e.eventComponent);
}
