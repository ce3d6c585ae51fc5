/*
 * Joins a theme's value tree and palette to the look and feel's art. A control's art set is found
 * by its ctrlId, its drawable is copied, and the copy's pure red is replaced with the control's
 * palette colour. Recoloured copies are cached by art address, palette index and lightening until
 * any ThemeArt load frees the drawables they were copied from. It also builds palette swatches
 * from a template SVG for colour menus, and copies control looks between children of a theme
 * section, counting up REFRESH_THEME after a copy.
 */
#include "controls/ThemeHelper.h"

#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/Identifiers.h"

namespace
{
// The replaceable colour: art and the swatch template paint in exactly this red what is to follow
// the palette.
const juce::Colour pureRed (0xffff0000);

// The swatch used when the template file is missing or unusable: a square of replaceable red.
std::shared_ptr<juce::Drawable> makePlainSwatchTemplate()
{
    auto square = std::make_shared<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 33.0f, 33.0f);
    square->setPath (path);
    square->setFill (pureRed);
    return square;
}

// Overwrites each property of `from` on `to`; properties only `to` has stay as they are, and no
// undo manager records the change.
void setEveryProperty (const juce::ValueTree& from, juce::ValueTree to)
{
    for (int i = 0; i < from.getNumProperties(); ++i)
    {
        const auto name = from.getPropertyName (i);
        to.setProperty (name, from[name], nullptr);
    }
}
} // namespace

ThemeHelper::ThemeHelper (juce::ValueTree themeTree, std::shared_ptr<ZQ_LookAndFeel> laf, juce::ValueTree receiveDataTree, juce::ValueTree messageCarrierTree)
    : ThemeHelper (themeTree, laf, receiveDataTree, messageCarrierTree, ThemeTree::getDefaultThemesFolder())
{
}

ThemeHelper::ThemeHelper (juce::ValueTree themeTree, std::shared_ptr<ZQ_LookAndFeel> laf, juce::ValueTree receiveDataTree, juce::ValueTree messageCarrierTree, const juce::File& folder)
    : theme (themeTree), palette (ThemeTree::getPalette (themeTree)), lookAndFeel (std::move (laf)), receiveData (receiveDataTree), messageCarrier (messageCarrierTree), themesFolder (folder)
{
    buildColourSwatches();
}

juce::Colour ThemeHelper::getPaletteColour (int index) const
{
    return ThemeTree::getPaletteColour (palette, index, juce::Colour (0x00000000));
}

juce::Colour ThemeHelper::getColourFor (const juce::ValueTree& node, const juce::Identifier& key) const
{
    return getPaletteColour (getPaletteIndex (node, key));
}

int ThemeHelper::getPaletteIndex (const juce::ValueTree& node, const juce::Identifier& key) const
{
    return ThemeTree::getPaletteIndex (palette, node, key);
}

// Moves each channel toward white, keeping 0.71428573 of its distance from 255, and keeps alpha: a
// channel of 0 becomes 255 - 182.14 = 72.86, truncated to 72, while 255 stays 255.
juce::Colour ThemeHelper::lighten (juce::Colour colour)
{
    const auto toWhite = [] (juce::uint8 c)
    { return (juce::uint8) (255.0f - (float) (255 - c) * 0.71428573f); };
    return juce::Colour (toWhite (colour.getRed()), toWhite (colour.getGreen()), toWhite (colour.getBlue()), colour.getAlpha());
}

void ThemeHelper::recolourDrawable (juce::Drawable& drawable, const juce::ValueTree& node, juce::Colour colourToReplace, const juce::Identifier& key, bool lightenColour) const
{
    const auto colour = getColourFor (node, key);
    drawable.replaceColour (colourToReplace, lightenColour ? lighten (colour) : colour);
}

std::shared_ptr<const juce::Drawable> ThemeHelper::getRecolouredArt (const juce::Drawable* art, int paletteIndex, bool lightenColour)
{
    if (art == nullptr)
        return {};

    // Both maps are keyed by drawable addresses, which a load frees and may reuse, so they are
    // cleared before any lookup once the process-wide load count has moved.
    if (artCacheLoadCount != ThemeArt::getLoadCount())
    {
        artCache.clear();
        plainArt.clear();
        artCacheMemory = 0;
        artCacheLoadCount = ThemeArt::getLoadCount();
    }

    // replaceColour of red with red changes nothing but reports whether the art holds any red, so
    // each art is checked once and its plain copy is kept for every later call.
    auto& plain = plainArt[art];

    if (plain.drawable == nullptr)
    {
        std::shared_ptr<juce::Drawable> copy (art->createCopy());
        plain.hasRed = copy->replaceColour (pureRed, pureRed);
        plain.drawable = std::move (copy);
    }

    // Nothing to recolour: every entry draws the same.
    if (! plain.hasRed)
        return plain.drawable;

    const auto plainColour = getPaletteColour (paletteIndex);
    const auto colour = lightenColour ? lighten (plainColour) : plainColour;
    const auto key = std::make_tuple (art, paletteIndex, lightenColour);
    const auto found = artCache.find (key);

    // The key holds the palette index, not the colour, so an edited palette entry finds its entry
    // with the old colour and gets a fresh copy below.
    if (found != artCache.end() && found->second.colour == colour)
        return found->second.drawable;

    // The entry's colour moved: its old copy makes way for the new one.
    if (found != artCache.end())
    {
        artCacheMemory -= found->second.memory;
        artCache.erase (found);
    }

    const auto memory = ThemeArt::estimateMemory (*art);

    // Past maxRecolouredMemory the plain copy is returned, still in its red; plain copies are not
    // counted in artCacheMemory.
    if (artCacheMemory + memory > maxRecolouredMemory)
        return plain.drawable;

    std::shared_ptr<juce::Drawable> copy (art->createCopy());
    copy->replaceColour (pureRed, colour);
    artCacheMemory += memory;
    artCache[key] = { colour, copy, memory };
    return copy;
}

int ThemeHelper::resolveArtSet (ArtFamily family, const juce::ValueTree& node)
{
    if (lookAndFeel == nullptr)
        return 0;

    auto& art = lookAndFeel->getArt (family);
    // An unknown name is added to the art's name map as number 0, and a family with no art sets
    // falls back to 0 too, where getDrawable gives null.
    const auto number = art.resolveArtSet (node[ids::ctrlId].toString());
    return number >= 0 && number < art.getNumArtSets() ? number : 0;
}

std::shared_ptr<const juce::Drawable> ThemeHelper::getThemedArt (ArtFamily family, const juce::ValueTree& node, int slot, const juce::Identifier& key, bool lightenColour)
{
    if (lookAndFeel == nullptr)
        return {};

    const auto artSet = resolveArtSet (family, node);
    return getRecolouredArt (lookAndFeel->getArt (family).getDrawable (artSet, slot), getPaletteIndex (node, key), lightenColour);
}

void ThemeHelper::addColourMenuItems (juce::PopupMenu& menu, int firstId, int currentId)
{
    // Rebuilt first so the swatches show palette edits made since the last build.
    buildColourSwatches();

    for (int i = 0; i < numMenuColours; ++i)
    {
        juce::PopupMenu::Item item (palette.getChild (i)[ids::name].toString());
        // IDs start at firstId + 1, so firstId itself names no colour; the item equal to currentId
        // is ticked.
        item.itemID = firstId + 1 + i;
        item.isEnabled = true;
        item.isTicked = item.itemID == currentId;

        if (const auto* swatch = getSwatch (i))
            item.image = swatch->createCopy();

        menu.addItem (std::move (item));
    }
}

void ThemeHelper::addRootNoteMenuItems (juce::PopupMenu& menu, int currentId) const
{
    // The 128 MIDI notes, IDs 1000 to 1127, with a separator before each octave of 12, the first
    // included.
    for (int i = 0; i < 128; ++i)
    {
        if (i % 12 == 0)
            menu.addSeparator();

        const auto id = 1000 + i;
        menu.addItem (id, juce::String (i) + "   -  " + noteNames[i % 12], true, id == currentId);
    }
}

void ThemeHelper::copyControlLook (const juce::Identifier& section, const juce::String& controlName, int kind)
{
    // Only names are kept: the properties are read from the source control when pasted, so a paste
    // copies its values as they are then.
    clipboardSection = section;
    clipboardControl = controlName;
    clipboardKind = kind;
}

void ThemeHelper::pasteControlLook (const juce::Identifier& section, const juce::String& controlName, int kind)
{
    // A look pastes only into the same section and onto the same kind of control it was copied
    // from.
    if (section == clipboardSection && clipboardControl.isNotEmpty() && kind == clipboardKind)
        copyControlProperties (section, clipboardControl, controlName);
}

void ThemeHelper::copyControlProperties (const juce::Identifier& section, const juce::String& from, const juce::String& to)
{
    const auto sectionNode = getSection (section);

    if (sectionNode.isValid() && from.isNotEmpty() && to.isNotEmpty())
    {
        const auto source = sectionNode.getChildWithName (from);
        const auto target = sectionNode.getChildWithName (to);

        if (source.isValid() && target.isValid())
            setEveryProperty (source, target);
    }

    // The refresh is counted even when nothing was copied.
    ThemeTree::countUp (messageCarrier, ids::REFRESH_THEME);
}

void ThemeHelper::copyToAllUnlocked (const juce::Identifier& section, const juce::ValueTree& source)
{
    // The source is one of the children and may be written on the way: read it from a copy.
    const auto values = source.createCopy();

    // Locked children keep their values; an unlocked source gets its own values back.
    for (auto child : getSection (section))
        if (! ThemeTree::isLocked (child))
            setEveryProperty (values, child);

    ThemeTree::countUp (messageCarrier, ids::REFRESH_THEME);
}

void ThemeHelper::unlockAll (const juce::Identifier& section)
{
    // No refresh is counted here, unlike the copies above.
    for (auto child : getSection (section))
        child.setProperty (ids::Lock, 0, nullptr);
}

void ThemeHelper::buildColourSwatches()
{
    // The template is read from the themes folder once per helper, and is replaced by the red
    // square when missing, refused or estimated above maxSwatchTemplateMemory.
    if (! templateRead)
    {
        templateRead = true;
        swatchTemplate = parseSvgFile (findChildIgnoringCase (themesFolder, "thumbTemplate.svg"));

        if (swatchTemplate == nullptr || ThemeArt::estimateMemory (*swatchTemplate) > maxSwatchTemplateMemory)
            swatchTemplate = makePlainSwatchTemplate();
    }

    swatches.resize (numPaletteEntries);

    for (int i = 0; i < numPaletteEntries; ++i)
        buildColourSwatch (i);
}

void ThemeHelper::buildColourSwatch (int index)
{
    // Out-of-range indices and a missing template leave the swatches as they are.
    if (index < 0 || index >= (int) swatches.size() || swatchTemplate == nullptr)
        return;

    std::shared_ptr<juce::Drawable> swatch (swatchTemplate->createCopy());
    swatch->replaceColour (pureRed, getPaletteColour (index));
    swatches[(size_t) index] = std::move (swatch);
}

const juce::Drawable* ThemeHelper::getSwatch (int index) const
{
    return index >= 0 && index < (int) swatches.size() ? swatches[(size_t) index].get() : nullptr;
}

juce::ValueTree ThemeHelper::getSection (const juce::Identifier& section) const
{
    return ThemeTree::getSection (theme, section);
}
