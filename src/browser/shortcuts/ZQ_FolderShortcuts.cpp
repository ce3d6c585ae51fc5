/*
 * Shows one shortcut group as a column of `TableComponent` rows kept in step with the settings. It
 * listens to the palette, the group tree and the browser's message tree. Any group change retires
 * every row and rebuilds all of them on the next async update. A removal written by a row into the
 * message tree is applied to the group, whose listener then queues that rebuild. Drops add
 * shortcuts through `ShortcutGroup`, and a dropped row moves from the dragged to the hovered index
 * a few timer ticks later.
 */
#include "browser/shortcuts/ZQ_FolderShortcuts.h"
#include "browser/files/ZQ_FileBrowserComp.h"
#include "controls/common/ParentArea.h"
#include "processor/Identifiers.h"
#include "wrappers/DocumentOpener.h"

// The removal property's name is built from the navigation property's, so lists with different
// navigation properties sharing one message tree use different removal properties.
ZQ_FolderShortcuts::ZQ_FolderShortcuts (juce::ValueTree settings, const juce::Identifier& groupType, const juce::Identifier& navigation, juce::ValueTree messages)
    : group (settings, groupType), groupTree (group.getTree()), shortcutGroup (groupType), navigationProperty (navigation), palette (settings.getChildWithName (ids::THEME).getChildWithName (ids::COLOURS)), browserMessage (std::move (messages)), hoveredIndex (std::make_shared<int> (-1)), draggedIndex (std::make_shared<int> (-1)), removalProperty (ids::browser::Remove + navigation.toString()), opener (std::make_shared<DocumentOpener>())
{
    setName (ids::browser::SHORTCUTS);
    rebuildRows();
    palette.addListener (this);
    groupTree.addListener (this);
    browserMessage.addListener (this);
}

ZQ_FolderShortcuts::~ZQ_FolderShortcuts()
{
    // Listeners go first so no change reaches a list being destroyed; the timer and a queued
    // rebuild are cancelled so neither fires afterwards.
    palette.removeListener (this);
    groupTree.removeListener (this);
    browserMessage.removeListener (this);
    stopTimer();
    cancelPendingUpdate();
    rows.clear();
}

void ZQ_FolderShortcuts::addShortcut (const juce::String& path, const juce::String& name)
{
    group.add (path, name);
    // Rows are retired and rebuilt even when `add` refused the path; repeated triggers before the
    // update run one rebuild.
    rebuildRowsAsync();
}

void ZQ_FolderShortcuts::rebuildRows()
{
    // Any rebuild queued earlier is dropped, as this one reads the tree as it is now; old rows
    // leave as children when destroyed.
    cancelPendingUpdate();
    rows.clear();

    for (int i = 0; i < groupTree.getNumChildren(); ++i)
    {
        // Each row gets its index `i` and shares `hoveredIndex`, `draggedIndex` and `opener` with
        // every other row.
        auto row = std::make_shared<TableComponent> (groupTree.getChild (i), hoveredIndex, draggedIndex, i, palette, navigationProperty, removalProperty, browserMessage, opener);
        rows.push_back (row);
        addAndMakeVisible (*row);
    }

    resized();
}

void ZQ_FolderShortcuts::rebuildRowsAsync()
{
    // Old rows ignore input until the rebuild, since their indices may no longer match the tree.
    for (auto& row : rows)
        row->retire();

    triggerAsyncUpdate();
}

void ZQ_FolderShortcuts::flushRebuild()
{
    // Runs a queued rebuild now; nothing when none is pending.
    handleUpdateNowIfNeeded();
}

void ZQ_FolderShortcuts::handleAsyncUpdate()
{
    rebuildRows();
}

void ZQ_FolderShortcuts::refreshShortcutColours()
{
    for (auto& row : rows)
        row->updateColours();
}

TableComponent* ZQ_FolderShortcuts::getRow (int index) const
{
    return juce::isPositiveAndBelow (index, getNumRows()) ? rows[(size_t) index].get() : nullptr;
}

void ZQ_FolderShortcuts::setDocumentOpener (std::shared_ptr<DocumentOpener> newOpener)
{
    opener = std::move (newOpener);
    rebuildRowsAsync();
}

int ZQ_FolderShortcuts::computeRowHeight() const
{
    // Not placed yet: the screen's height, none without a display; the rows are laid out again
    // once the list is placed.
    return rowHeightFor (ParentArea::parentHeight (*this));
}

void ZQ_FolderShortcuts::mouseUp (const juce::MouseEvent&)
{
}

void ZQ_FolderShortcuts::resized()
{
    rowHeight = computeRowHeight();

    // Rows stack from the top and take 80% of the width: width 250, `rowHeight` 20 places row 2 at
    // (0,40,200,20).
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, (int) i * rowHeight, (int) (0.8 * getWidth()), rowHeight);
}

void ZQ_FolderShortcuts::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == browserMessage)
    {
        if (property == removalProperty)
        {
            const int index = (int) tree.getProperty (property);

            // -1 is the reset each row writes before its index, so only the index write removes.
            if (index != -1)
                group.remove (index); // the group's listener rebuilds the rows
        }

        return;
    }

    // A COLOUR change only lays the rows out again; any other property change in the palette or
    // group rebuilds them.
    if (property == ids::COLOUR)
        resized();
    else
        rebuildRowsAsync();
}

void ZQ_FolderShortcuts::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    rebuildRowsAsync();
}

void ZQ_FolderShortcuts::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    rebuildRowsAsync();
}

void ZQ_FolderShortcuts::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    rebuildRowsAsync();
}

bool ZQ_FolderShortcuts::isInterestedInFileDrag (const juce::StringArray& files)
{
    // True when at least one path is absolute and exists; each path is judged again by
    // `addDropped` on drop.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && juce::File (path).exists())
            return true;

    return false;
}

void ZQ_FolderShortcuts::filesDropped (const juce::StringArray& files, int, int)
{
    // Refused or duplicate paths add nothing; the others are added in order.
    for (const auto& path : files)
        group.addDropped (path);
}

bool ZQ_FolderShortcuts::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // File comes from a file browser's list, Item from a shortcut row's drag.
    return description == ids::browser::File || description == ids::browser::Item;
}

void ZQ_FolderShortcuts::itemDropped (const SourceDetails& details)
{
    const auto description = details.description.toString();

    if (description == ids::browser::File)
    {
        if (auto* fileList = dynamic_cast<ZQ_FileBrowserComp*> (details.sourceComponent.get()))
        {
            // The file is the source list's highlighted row at drop time.
            const auto item = fileList->getHighlightedFile();

            if (item != juce::File())
                group.addDropped (item.getFullPathName());
        }
    }
    else if (description == ids::browser::Item)
    {
        // With the counter at 0, ticks one and two only count, and the third tick performs the
        // move, about three `moveTickMs` after the drop.
        tickCounter = 0;
        startTimer (moveTickMs);
    }
}

void ZQ_FolderShortcuts::timerCallback()
{
    if (tickCounter++ < 2)
        return;

    stopTimer();
    // `move` refuses -1, out-of-range or equal indices, so a drag that never hovered another row
    // changes nothing.
    group.move (*draggedIndex, *hoveredIndex);
}
