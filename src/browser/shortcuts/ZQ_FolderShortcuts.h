#pragma once

#include "browser/shortcuts/ShortcutGroup.h"
#include "browser/shortcuts/TableComponent.h"

#include <JuceHeader.h>
#include <memory>
#include <vector>

class DocumentOpener;

// The folder shortcuts beside a sample browser's file list: one row per SHORTCUT of its group in
// the settings tree. Folders and files dropped from the desktop or dragged from the file list
// ("File") are added (a file by its folder), a row dragged onto another ("Item") moves there,
// and a row asks for its removal through the browser's message tree. Rows are rebuilt
// asynchronously after every change, because a change can come from inside a row's own mouse
// handler; until then the old rows ignore the mouse. Message thread.
class ZQ_FolderShortcuts : public juce::Component,
                           public juce::ValueTree::Listener,
                           public juce::FileDragAndDropTarget,
                           public juce::DragAndDropTarget,
                           public juce::Timer,
                           private juce::AsyncUpdater
{
public:
    ZQ_FolderShortcuts (juce::ValueTree settings, const juce::Identifier& shortcutGroup, const juce::Identifier& navigationProperty, juce::ValueTree browserMessage);
    ~ZQ_FolderShortcuts() override;

    // Adds a shortcut unless its path text is listed already; an empty name becomes the
    // path's last part.
    void addShortcut (const juce::String& path, const juce::String& name);

    // Drops every row and makes one per shortcut, now.
    void rebuildRows();
    // Retires the rows and rebuilds them on the message loop's next turn.
    void rebuildRowsAsync();
    // Performs a pending asynchronous rebuild at once.
    void flushRebuild();
    void refreshShortcutColours();

    int getNumRows() const noexcept { return (int) rows.size(); }
    TableComponent* getRow (int index) const;
    const juce::Identifier& getRemovalProperty() const noexcept { return removalProperty; }
    int getRowHeight() const noexcept { return rowHeight; }
    ShortcutGroup& getGroup() noexcept { return group; }

    // Reveals of the rows' menus go through this opener (xdg-open by default).
    void setDocumentOpener (std::shared_ptr<DocumentOpener> newOpener);

    // The row height for a list whose parent is `parentHeight` pixels high.
    static int rowHeightFor (int parentHeight) { return (int) (0.06 * parentHeight); }
    int computeRowHeight() const;

    static constexpr int moveTickMs = 30;

    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void timerCallback() override;

private:
    void handleAsyncUpdate() override;

    int tickCounter = 0;
    std::vector<std::shared_ptr<TableComponent>> rows;
    ShortcutGroup group;
    juce::ValueTree groupTree;
    juce::Identifier shortcutGroup, navigationProperty;
    juce::ValueTree palette;
    juce::ValueTree browserMessage;
    std::shared_ptr<int> hoveredIndex, draggedIndex;
    juce::Identifier removalProperty;
    int rowHeight = 20;
    std::shared_ptr<DocumentOpener> opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_FolderShortcuts)
};
