/*
 * Fetches display-component art: resolves the art set the node selects, takes the drawable for a
 * slot and recolours it with a palette entry. sectionNode gets or creates a THEME section and
 * seeds its defaults each time it is called.
 */
#include "controls/panels/PanelArt.h"

#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"

namespace panelart
{
std::shared_ptr<const juce::Drawable> artInPaletteColour (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node, int slot, int paletteEntry)
{
    const auto lookAndFeel = theme.getLookAndFeel();
    // With no look-and-feel there is no art source, so callers get null and draw nothing.
    if (lookAndFeel == nullptr)
        return {};

    const int artSet = theme.resolveArtSet (family, node);
    return theme.getRecolouredArt (lookAndFeel->getArt (family).getDrawable (artSet, slot), paletteEntry, false);
}

juce::ValueTree sectionNode (ThemeHelper& theme, const juce::Identifier& section)
{
    auto themeTree = theme.getThemeTree();
    auto node = themeTree.getOrCreateChildWithName (section, nullptr);
    ThemeTree::seedDefaults (node, section);
    return node;
}
} // namespace panelart
