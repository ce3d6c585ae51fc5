#include "controls/panels/PanelArt.h"

#include "controls/ZQ_LookAndFeel.h"
#include "processor/Identifiers.h"

namespace panelart
{
std::shared_ptr<const juce::Drawable> artInPaletteColour (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int slot, int paletteEntry)
{
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return {};

    const int artSet = theme.resolveArtSet (family, node);
    return theme.getRecolouredArt (lookAndFeel->getArt (family).getDrawable (artSet, slot), paletteEntry, false);
}

juce::PopupMenu artSetMenu (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int firstId)
{
    juce::PopupMenu menu;
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return menu;

    const auto& art = lookAndFeel->getArt (family);
    const int current = theme.resolveArtSet (family, node);
    for (int i = 0; i < art.getNumArtSets(); ++i)
        menu.addItem (firstId + i, art.getArtSetName (i), true, i == current);
    return menu;
}

bool chooseArtSet (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId, int firstId)
{
    const auto lookAndFeel = theme.getLookAndFeel();
    if (lookAndFeel == nullptr)
        return false;

    const auto setName = lookAndFeel->getArt (family).getArtSetName (menuId - firstId);
    if (setName.isEmpty())
        return false;

    node.setProperty (ids::ctrlId, setName, nullptr);
    return true;
}

void showMenuFor (juce::Component& owner, juce::PopupMenu menu, std::function<void (int)> onResult)
{
    // Shown without a parent component, a menu would take the process default look.
    menu.setLookAndFeel (&owner.getLookAndFeel());
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (owner),
                        [safeOwner, onResult = std::move (onResult)] (int result)
                        {
                            if (safeOwner != nullptr && onResult != nullptr)
                                onResult (result);
                        });
}
} // namespace panelart
