#pragma once

#include "browser/shortcuts/BrowserBack.h"
#include "browser/shortcuts/DeleteButton.h"
#include "controls/text/ZQ_Text.h"

#include <JuceHeader.h>
#include <memory>

class DocumentOpener;

// One row of the folder shortcut list: the shortcut's caption on a coloured back with an "X"
// field at its right end. It never changes the shortcut tree: a click on the caption asks the
// browser to show the folder, the "X" field or the menu asks the list to remove the shortcut
// (both through the browser's message tree), and a drag records the row's index for the list to
// reorder. Message thread.
class TableComponent : public juce::Component,
                       public juce::DragAndDropContainer
{
public:
    enum MenuItem
    {
        removeItem = 1,
        openInFileBrowser = 2
    };

    TableComponent (juce::ValueTree shortcut, std::shared_ptr<int> hoveredRowIndex, std::shared_ptr<int> draggedRowIndex, int rowIndex, juce::ValueTree palette, const juce::Identifier& navigationProperty, const juce::Identifier& removalProperty, juce::ValueTree browserMessage, std::shared_ptr<DocumentOpener> opener = nullptr);
    ~TableComponent() override;

    juce::Colour getPaletteColour (int index) const;
    void updateColours();

    juce::PopupMenu buildPopupMenu() const;
    void showPopupMenu();
    void handleMenuResult (int result);

    // From now on the row ignores the mouse: the list is rebuilding and the row's index may
    // already name another shortcut.
    void retire() noexcept { retired = true; }

    int getRowIndex() const noexcept { return rowIndex; }
    bool isHovered() const noexcept { return hovered; }
    const ZQ_Text& getCaption() const noexcept { return caption; }
    const BrowserBack& getBack() const noexcept { return back; }
    const DeleteButton& getDeleteField() const noexcept { return deleteField; }

    // The caption part: strictly left of 0.9 x the width; the rest is the "X" field.
    bool isOnCaption (int x) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool takesMouse() const { return isEnabled() && ! retired; }
    void requestNavigation();
    void requestRemoval();

    ZQ_Text caption;
    bool hovered = false;
    bool retired = false;
    juce::ValueTree shortcut;
    std::shared_ptr<int> hoveredIndex, draggedIndex;
    int rowIndex;
    juce::ValueTree palette;
    juce::Identifier navigationProperty, removalProperty;
    juce::ValueTree browserMessage;
    std::shared_ptr<DocumentOpener> opener;
    BrowserBack back;
    DeleteButton deleteField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableComponent)
};
