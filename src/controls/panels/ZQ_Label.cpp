/*
 * Drives one matrix row or column caption. The constructor reads the row or column number from the
 * name, finds the label's theme node and builds the look, and updateLook fetches the back art, the
 * hover art and the text colour for that node. While alive, the label listens on MESSAGE_CARRIER:
 * a modInput or modOutput value equal to its index shows its hover art, and a double-click writes
 * a reset ID and then bumps a counter. A right-click opens the theme menu, and a result that
 * changes the look rebuilds it through updateLook.
 */
#include "controls/panels/ZQ_Label.h"

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace
{
// The decimal number at the start of the text; 0 when it starts with no digit.
int leadingNumber (const juce::String& text)
{
    // "12_x" gives 12 and "x" gives 0.
    int value = 0;
    for (auto c : text)
    {
        // Reading stops once the value passes 100000000, so value * 10 + digit stays at most
        // 1000000009, inside int range.
        if (! juce::CharacterFunctions::isDigit (c) || value > 100000000)
            break;
        value = value * 10 + (int) (c - '0');
    }
    return value;
}
} // namespace

ZQ_Label::ZQ_Label (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree, std::shared_ptr<ThemeHelper> themeService, const juce::String& labelName, bool labelIsRow, int labelIndex)
    : messageCarrier (messageCarrierTree)
    , receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (labelName)
    , isRow (labelIsRow)
    , index (labelIndex)
{
    caption.justification = juce::Justification::centred;
    hoverHolder.setInterceptsMouseClicks (false, false);

    // "modInput_3" gives row 3 and "modOutput_7" gives column 7. Any other name leaves both at -1,
    // and a double-click then does nothing.
    if (name.substring (0, 8) == "modInput")
        row = leadingNumber (name.substring (9));
    else if (name.substring (0, 9) == "modOutput")
        column = leadingNumber (name.substring (10));

    // Found or created as a copy of the section's first node, then seeded ("Lock" "0", ctrlId
    // "Standard", back "13", backHover "14", text "15").
    auto themeTree = theme->getThemeTree();
    node = ThemeTree::getControlNode (themeTree, ids::MOD_LABELS, name);

    // The hover holder is added before the caption, and updateLook also keeps it behind the
    // caption, so the text is never covered by the hover art.
    addChildComponent (hoverHolder);
    updateLook();
    addAndMakeVisible (caption);

    // The listener must be removed in the destructor, because the tree outlives the label.
    messageCarrier.addListener (this);
}

ZQ_Label::~ZQ_Label()
{
    messageCarrier.removeListener (this);
}

void ZQ_Label::setText (const juce::String& text)
{
    caption.setText (text);
}

void ZQ_Label::updateLook()
{
    // Shared art: the back is painted by the label over its whole area, the hover art by its
    // holder; neither is a child of its own.
    backArt = theme->getThemedArt (ArtFamily::modLabels, node, labelBack, ids::back, false);
    // The hover art sits in the holder, so showing or hiding the highlight needs only setVisible
    // and no repaint of the back.
    hoverHolder.drawing = theme->getThemedArt (ArtFamily::modLabels, node, labelBackHover, ids::backHover, false);
    caption.colour = theme->getColourFor (node, ids::text);

    // The current highlight is restored here, so a look change while the mouse is over the row or
    // column keeps the hover art shown.
    hoverHolder.setVisible (highlighted);
    hoverHolder.toBack();
    caption.toFront (false);
    hoverHolder.repaint();
    caption.repaint();
    repaint();
}

void ZQ_Label::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // A row label reacts only to modInput and a column label only to modOutput.
    if (property != (isRow ? ids::modInput : ids::modOutput))
        return;

    // Only a label whose highlight changes does any work: a hover move touches two labels of a
    // kind, not all of them.
    const bool shouldHighlight = (int) messageCarrier[property] == index;
    if (shouldHighlight == highlighted)
        return;

    // If the value is 4, the label with index 4 lights up and the label that was lit goes dark.
    highlighted = shouldHighlight;
    hoverHolder.setVisible (highlighted);
}

void ZQ_Label::mouseDoubleClick (const juce::MouseEvent&)
{
    // A disabled label neither resets nor opens its menu.
    if (! isEnabled())
        return;

    // The ID first: the editor reads it when the counter changes.
    if (column >= 0)
    {
        // A column takes precedence: a label with both numbers set resets its column only.
        messageCarrier.setProperty (ids::RESET_MATRIX_COL_ID, column, nullptr);
        messageCarrier.setProperty (ids::RESET_MATRIX_COL_TRIG, StoredNumber::nextCount (messageCarrier[ids::RESET_MATRIX_COL_TRIG]), nullptr);
    }
    else if (row >= 0)
    {
        messageCarrier.setProperty (ids::RESET_MATRIX_ROW_ID, row, nullptr);
        messageCarrier.setProperty (ids::RESET_MATRIX_ROW_TRIG, StoredNumber::nextCount (messageCarrier[ids::RESET_MATRIX_ROW_TRIG]), nullptr);
    }
}

void ZQ_Label::mouseDown (const juce::MouseEvent& event)
{
    // The menu opens on the press, not on the release.
    if (isEnabled() && event.mods.isRightButtonDown())
        showPopupMenu();
}

void ZQ_Label::resized()
{
    hoverHolder.setBounds (getLocalBounds());
    caption.setBounds (getLocalBounds());
    // The caption is raised again after resizing, so it stays above the hover holder.
    caption.toFront (false);
}

void ZQ_Label::paint (juce::Graphics& g)
{
    // The back art is stretched over the whole label; with no art or an empty area, nothing is
    // drawn.
    if (backArt != nullptr && ! getLocalBounds().isEmpty())
        backArt->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::PopupMenu ZQ_Label::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("THEME");
    menu.addSeparator();
    // The colour submenus are told their first IDs, so each colour choice comes back as first ID +
    // 1 + palette index and is told apart by range.
    menu.addSubMenu ("Control Type", themeaccess::controlTypeMenu (*theme, ArtFamily::modLabels, node));

    menu.addSubMenu ("Back Colour", themeaccess::colourMenu (*theme, backColours, node, ids::back));
    menu.addSubMenu ("Hover Colour", themeaccess::colourMenu (*theme, hoverColours, node, ids::backHover));
    menu.addSubMenu ("Text Colour", themeaccess::colourMenu (*theme, textColours, node, ids::text));

    menu.addSeparator();
    menu.addItem (menuids::copyLook, "Copy Label");
    menu.addItem (menuids::pasteLook, "Paste Label");
    menu.addItem (menuids::copyToAllUnlocked, "Copy to All Unlocked Labels");
    const bool locked = ThemeTree::isLocked (node);
    // The lock item carries a tick while the node is locked, and its text names the opposite
    // action.
    menu.addItem (menuids::toggleLock, locked ? "Unlock This Combo" : "Lock This Combo", true, locked);
    menu.addItem (menuids::unlockAll, "Unlock All");
    return menu;
}

void ZQ_Label::showPopupMenu()
{
    showControlMenu (*this, buildPopupMenu());
}

void ZQ_Label::handleMenuResult (int result)
{
    const themeaccess::ControlLook look { ArtFamily::modLabels, ids::MOD_LABELS, node, name, controlKind, { ids::back, ids::backHover, ids::text } };
    // The look is rebuilt only when the result changed it, so copy or lock items alone cause no
    // repaint.
    if (themeaccess::applyThemeResult (*theme, look, result) == themeaccess::ThemeResult::lookChanged)
        updateLook();
}
