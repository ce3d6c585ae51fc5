/*
 * Builds the theme part of a control's popup menu and turns the chosen ID back into a change on
 * the control's node or a call on the theme service. addThemeItems and applyThemeResult must agree
 * on the ID layout from MenuIds: art sets from 101, colour roles in blocks of 100 from 200, and
 * the fixed command IDs. Art set lists come from the look-and-feel the theme service holds; with
 * none, the type menu is empty and no type can be chosen.
 */
#include "controls/common/ThemeAccess.h"

#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "controls/common/ControlRequests.h"
#include "controls/common/MenuIds.h"
#include "processor/Identifiers.h"

namespace themeaccess
{
juce::ValueTree controlNode (ThemeHelper& theme, const juce::Identifier& section, const juce::String& name)
{
    auto tree = theme.getThemeTree();
    return ThemeTree::getControlNode (tree, section, name);
}

juce::PopupMenu controlTypeMenu (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node)
{
    juce::PopupMenu menu;
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return menu;

    const auto current = theme.resolveArtSet (family, node);
    const auto& art = lookAndFeel->getArt (family);
    for (int i = 0; i < art.getNumArtSets(); ++i)
        menu.addItem (menuids::firstControlType + i, art.getArtSetName (i), true, i == current);
    return menu;
}

juce::PopupMenu colourMenu (ThemeHelper& theme, int firstId, const juce::ValueTree& node, const juce::Identifier& role)
{
    juce::PopupMenu menu;
    // With firstId 300 and palette index 3, the item ticked is ID 304.
    theme.addColourMenuItems (menu, firstId, firstId + 1 + theme.getPaletteIndex (node, role));
    return menu;
}

bool chooseControlType (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId)
{
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return false;

    const auto set = menuId - menuids::firstControlType;
    const auto& art = lookAndFeel->getArt (family);
    // A result from 101 to 200 that lies past the last set is refused, so the caller reports it as
    // not a theme item.
    if (set < 0 || set >= art.getNumArtSets())
        return false;

    node.setProperty (ids::ctrlId, art.getArtSetName (set), nullptr);
    return true;
}

void addThemeItems (juce::PopupMenu& menu, ThemeHelper& theme, const ControlLook& look, const juce::StringArray& colourMenuNames, const juce::String& word, ClipboardOrder order)
{
    menu.addSectionHeader ("THEME");
    menu.addSeparator();
    menu.addSubMenu ("Control Type", controlTypeMenu (theme, look.family, look.node));
    for (size_t i = 0; i < look.colourRoles.size(); ++i)
        menu.addSubMenu (colourMenuNames[(int) i], colourMenu (theme, 200 + 100 * (int) i, look.node, look.colourRoles[i]));
    menu.addSeparator();

    const auto worded = [&word] (const juce::String& text, const juce::String& ending)
    { return word.isEmpty() ? text : text + " " + word + ending; };

    if (order == ClipboardOrder::copyToAllFirst)
        menu.addItem (menuids::copyToAllUnlocked, worded ("Copy to All Unlocked", "s"));
    menu.addItem (menuids::copyLook, worded ("Copy", {}));
    menu.addItem (menuids::pasteLook, worded ("Paste", {}));
    if (order == ClipboardOrder::copyFirst)
        menu.addItem (menuids::copyToAllUnlocked, worded ("Copy to All Unlocked", "s"));

    const bool locked = ThemeTree::isLocked (look.node);
    const juce::String lock = locked ? "Unlock" : "Lock";
    menu.addItem (menuids::toggleLock, word.isEmpty() ? lock : lock + " This " + word, true, locked);
    menu.addItem (menuids::unlockAll, "Unlock All");
}

ThemeResult applyThemeResult (ThemeHelper& theme, const ControlLook& look, int result)
{
    // The fixed command IDs are checked first; none of them fall in the type or colour ranges.
    switch (result)
    {
        case menuids::copyToAllUnlocked:
            theme.copyToAllUnlocked (look.section, look.node);
            return ThemeResult::command;
        case menuids::toggleLock:
            requests::toggleLock (look.node);
            return ThemeResult::command;
        case menuids::unlockAll:
            theme.unlockAll (look.section);
            return ThemeResult::command;
        case menuids::copyLook:
            theme.copyControlLook (look.section, look.name, look.kind);
            return ThemeResult::command;
        case menuids::pasteLook:
            theme.pasteControlLook (look.section, look.name, look.kind);
            return ThemeResult::command;
        default:
            break;
    }

    if (result >= menuids::firstControlType && result <= menuids::lastControlType)
        return chooseControlType (theme, look.family, look.node, result) ? ThemeResult::lookChanged : ThemeResult::notTheme;

    // For 304: it falls in block 3, which gives role 1 (the second colour role) and palette index
    // 3. IDs outside 201 to 1000 give block 0 and so role -2, which is rejected.
    const auto role = menuids::colourBlockOf (result) - 2;
    if (role >= 0 && role < (int) look.colourRoles.size())
    {
        // A ValueTree copy refers to the same node, so setting the property here changes the
        // control's own node.
        auto node = look.node;
        node.setProperty (look.colourRoles[(size_t) role], menuids::paletteIndexOf (result), nullptr);
        return ThemeResult::lookChanged;
    }

    return ThemeResult::notTheme;
}
} // namespace themeaccess
