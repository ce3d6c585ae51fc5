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
    theme.addColourMenuItems (menu, firstId, firstId + 1 + (int) node[role]);
    return menu;
}

bool chooseControlType (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId)
{
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return false;

    const auto set = menuId - menuids::firstControlType;
    const auto& art = lookAndFeel->getArt (family);
    if (set < 0 || set >= art.getNumArtSets())
        return false;

    node.setProperty (ids::ctrlId, art.getArtSetName (set), nullptr);
    return true;
}

ThemeResult applyThemeResult (ThemeHelper& theme, const ControlLook& look, int result)
{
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

    const auto role = menuids::colourBlockOf (result) - 2;
    if (role >= 0 && role < (int) look.colourRoles.size())
    {
        auto node = look.node;
        node.setProperty (look.colourRoles[(size_t) role], menuids::paletteIndexOf (result), nullptr);
        return ThemeResult::lookChanged;
    }

    return ThemeResult::notTheme;
}
} // namespace themeaccess
