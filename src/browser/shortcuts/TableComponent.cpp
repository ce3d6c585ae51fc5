/*
 * Draws and drives one shortcut row made of a `BrowserBack`, a caption and a `DeleteButton`. Their
 * colours come from palette entries 48 to 51 by hover state, and they are laid out by the same 0.9
 * width split that `isOnCaption` uses. Clicks write requests into the browser's message tree.
 * `mouseMove` and `mouseDrag` write this row's index into the hovered and dragged ints shared with
 * the list, which reorders from them. A retired row ignores mouse and menu input.
 */
#include "browser/shortcuts/TableComponent.h"
#include "browser/shortcuts/ShortcutGroup.h"
#include "controls/ThemeTree.h"
#include "controls/common/ControlMenu.h"
#include "processor/Identifiers.h"
#include "wrappers/DocumentOpener.h"

namespace
{
constexpr int backEntry = 48, textEntry = 49, hoverBackEntry = 50, hoverTextEntry = 51;
} // namespace

TableComponent::TableComponent (juce::ValueTree shortcutNode, std::shared_ptr<int> hoveredRowIndex, std::shared_ptr<int> draggedRowIndex, int index, juce::ValueTree paletteTree, const juce::Identifier& navigation, const juce::Identifier& removal, juce::ValueTree messages, std::shared_ptr<DocumentOpener> documentOpener)
    : shortcut (std::move (shortcutNode)), hoveredIndex (std::move (hoveredRowIndex)), draggedIndex (std::move (draggedRowIndex)), rowIndex (index), palette (std::move (paletteTree)), navigationProperty (navigation), removalProperty (removal), browserMessage (std::move (messages)), opener (std::move (documentOpener))
{
    addAndMakeVisible (back);
    addAndMakeVisible (deleteField);
    // The component's name is its index, e.g. "3" for the fourth row.
    setName (juce::String (rowIndex));
    caption.justification = juce::Justification::centredLeft;
    caption.setText (shortcut.getProperty (ids::NAME).toString());
    addAndMakeVisible (caption);
    updateColours();
}

TableComponent::~TableComponent() = default;

juce::Colour TableComponent::getPaletteColour (int index) const
{
    return ThemeTree::getPaletteColour (palette, index, {});
}

void TableComponent::updateColours()
{
    // The "X" field takes the same colour pair, so the whole row changes together on hover.
    const auto backColour = getPaletteColour (hovered ? hoverBackEntry : backEntry);
    const auto textColour = getPaletteColour (hovered ? hoverTextEntry : textEntry);

    back.colour = backColour;
    back.repaint();
    caption.colour = textColour;
    caption.repaint();
    deleteField.backColour = backColour;
    deleteField.textColour = textColour;
    deleteField.repaint();
}

juce::PopupMenu TableComponent::buildPopupMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (removeItem, ids::browser::Remove_Item);
    menu.addItem (openInFileBrowser, ids::browser::Open_in_File_Browser);
    return menu;
}

void TableComponent::showPopupMenu()
{
    showControlMenu (*this, buildPopupMenu());
}

void TableComponent::handleMenuResult (int result)
{
    // A row rebuilt away before the choice arrived ignores it: its index may name another
    // shortcut by now.
    if (retired)
        return;

    if (result == removeItem)
    {
        requestRemoval();
    }
    else if (result == openInFileBrowser)
    {
        // `folderOf` gives `File()` for a relative or foreign path, and then nothing is revealed.
        const auto folder = ShortcutGroup::folderOf (shortcut);

        if (opener != nullptr && folder != juce::File())
            opener->reveal (folder);
    }
}

void TableComponent::requestNavigation()
{
    // Writing "-1" first makes the second write a change even when the same shortcut is clicked
    // twice, since a ValueTree notifies only on changed values.
    browserMessage.setProperty (navigationProperty, "-1", nullptr);
    browserMessage.setProperty (navigationProperty, shortcut.getProperty (ids::PATH).toString(), nullptr);
}

void TableComponent::requestRemoval()
{
    // The same reset as for navigation; the list ignores the -1 write and removes on the index.
    browserMessage.setProperty (removalProperty, -1, nullptr);
    browserMessage.setProperty (removalProperty, rowIndex, nullptr);
}

void TableComponent::mouseMove (const juce::MouseEvent&)
{
    // Shared by every row and the list: the last row the pointer moved over becomes the target of
    // a reorder.
    if (! retired)
        *hoveredIndex = rowIndex;
}

void TableComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    updateColours();
    resized();
}

void TableComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    updateColours();
    resized();
}

// Empty: the row acts on release and on drag only.
void TableComponent::mouseDown (const juce::MouseEvent&)
{
}

void TableComponent::mouseDrag (const juce::MouseEvent&)
{
    if (! takesMouse())
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        if (! container->isDragAndDropActive())
        {
            // Recorded only when this row starts the drag; the list reads it when the move runs.
            container->startDragging (ids::browser::Item, this);
            *draggedIndex = rowIndex;
        }
    }
}

void TableComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! takesMouse())
        return;

    // Right release opens the menu; a left release in the caption part navigates, elsewhere
    // removes. Width 200: x 179 navigates, x 180 removes.
    if (e.mods.isRightButtonDown())
        showPopupMenu();
    else if (isOnCaption (e.x))
        requestNavigation();
    else
        requestRemoval();
}

bool TableComponent::isOnCaption (int x) const
{
    return x * 10 < getWidth() * 9; // exact: x < 0.9 x width
}

void TableComponent::paint (juce::Graphics&)
{
}

void TableComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Width 200, height 30 gives a = 180, back (2,2,176,26), caption (4,4,172,22) and "X" field
    // (182,2,16,26). `jmax` keeps sizes of tiny rows at zero instead of negative.
    const int a = juce::jmin (w, (int) (w * 0.9));

    back.setBounds (2, 2, juce::jmax (0, a - 4), juce::jmax (0, h - 4));
    caption.setBounds (4, 4, juce::jmax (0, a - 8), juce::jmax (0, h - 8));
    deleteField.setBounds (a + 2, 2, juce::jmax (0, w - (a + 4)), juce::jmax (0, h - 4));
}
