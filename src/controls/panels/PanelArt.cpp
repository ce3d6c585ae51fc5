#include "controls/panels/PanelArt.h"

#include "controls/ZQ_LookAndFeel.h"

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
} // namespace panelart
