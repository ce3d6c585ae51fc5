#pragma once

#include <JuceHeader.h>

#include "controls/ThemeArt.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class ZQ_LookAndFeel;

/*  The editor's theme service, shared (std::shared_ptr) by every themable control. Offers:
    - colours: `getPaletteColour` (transparent for an index with no entry), `getColourFor`
      (the palette entry a node's colour role names);
    - art: `getRecolouredArt` / `getThemedArt` hand out ONE shared drawable per (art, palette
      entry, lighten flag), recoloured from pure red (art without pure red: one per art, and
      the copies past maxRecolouredMemory: the art in its own colours); controls draw it
      (Drawable::drawWithin) instead of owning a copy, and never change it. A palette change is picked up at the next
      request: the cached drawable is rebuilt when its entry's colour moved. `recolourDrawable`
      recolours a drawable a caller owns;
    - menus: `addColourMenuItems` (palette entries 0-27 with swatches, the current one ticked)
      and `addRootNoteMenuItems`;
    - look commands: copy / paste a control's look, copy to all unlocked nodes of a section,
      unlock all. Bulk changes count REFRESH_THEME up on the MESSAGE_CARRIER tree.
    Message thread only.
*/
class ThemeHelper
{
public:
    static constexpr int numPaletteEntries = 60;
    static constexpr int numMenuColours = 28;

    // The swatch template is copied for every palette entry each time a colour menu is built,
    // and again for each of the menu's items (a waveform view's menu builds six of them: 528
    // copies, 228 held while it is open). A template whose drawables hold more than this
    // (ThemeArt::estimateMemory) gives way to the plain square: the copies a menu holds stay
    // within 60 MB by the estimate. (A 190 kB template of 4,990 groups, checked only as art,
    // made a waveform view's menu take 32 s and 957 MB.)
    static constexpr juce::int64 maxSwatchTemplateMemory = 256 * 1024;

    ThemeHelper (juce::ValueTree theme, std::shared_ptr<ZQ_LookAndFeel> lookAndFeel, juce::ValueTree receiveData, juce::ValueTree messageCarrier);

    // The swatch template is read from themesFolder/"thumbTemplate.svg" (a plain red square is
    // used when it is missing or unusable).
    ThemeHelper (juce::ValueTree theme, std::shared_ptr<ZQ_LookAndFeel> lookAndFeel, juce::ValueTree receiveData, juce::ValueTree messageCarrier, const juce::File& themesFolder);

    // "C", "C#", ... "B": the name of note number n is noteNames[n % 12].
    const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Colours ---------------------------------------------------------------------------------
    juce::Colour getPaletteColour (int index) const;
    juce::Colour getColourFor (const juce::ValueTree& node, const juce::Identifier& key) const;

    // The palette entry a node's colour role names (ThemeTree::getPaletteIndex).
    int getPaletteIndex (const juce::ValueTree& node, const juce::Identifier& key) const;

    // Each of red, green and blue moved 2/7 of the way to 255 (single precision, truncated);
    // alpha kept.
    static juce::Colour lighten (juce::Colour colour);

    // Replaces colourToReplace in the drawable with the colour the node's key names (lightened
    // when asked).
    void recolourDrawable (juce::Drawable& drawable, const juce::ValueTree& node, juce::Colour colourToReplace, const juce::Identifier& key, bool lightenColour) const;

    // Art --------------------------------------------------------------------------------------
    // The recoloured copies kept hold at most this much memory together (ThemeArt's estimate);
    // past it, a request gets the art in its own colours. (A 128 kB icon asked for in every
    // entry, lightened and not, made 120 copies, 146 MB, in 0.7-0.9 s.)
    static constexpr juce::int64 maxRecolouredMemory = 32 * 1024 * 1024;

    // The shared copy of `art` with pure red replaced by palette entry paletteIndex (lightened
    // when asked); art without pure red is one copy shared by every entry; null for null art.
    std::shared_ptr<const juce::Drawable> getRecolouredArt (const juce::Drawable* art, int paletteIndex, bool lightenColour);

    // The art set the node's ctrlId names in the family (unknown names select art set 0),
    // its drawable in `slot`, recoloured with the palette entry the node's colour role `key`
    // names. Null when the family, art set or slot holds no art.
    std::shared_ptr<const juce::Drawable> getThemedArt (ArtFamily family, const juce::ValueTree& node, int slot, const juce::Identifier& key, bool lightenColour);

    // The art set number the node's ctrlId selects in the family (0 for an unknown name or a
    // number past the family's art sets).
    int resolveArtSet (ArtFamily family, const juce::ValueTree& node);

    // Menus ------------------------------------------------------------------------------------
    // Rebuilds the swatches, then adds items firstId + 1 + i for palette entries i = 0 to 27:
    // the entry's name, its swatch as icon, ticked when the id equals currentId.
    void addColourMenuItems (juce::PopupMenu& menu, int firstId, int currentId);

    // Items 1000 + i for notes i = 0 to 127 ("60   -  C"), a separator before every twelfth,
    // the one equal to currentId ticked.
    void addRootNoteMenuItems (juce::PopupMenu& menu, int currentId) const;

    // Look commands ----------------------------------------------------------------------------
    void copyControlLook (const juce::Identifier& section, const juce::String& controlName, int kind);
    void pasteControlLook (const juce::Identifier& section, const juce::String& controlName, int kind);
    void copyControlProperties (const juce::Identifier& section, const juce::String& from, const juce::String& to);
    void copyToAllUnlocked (const juce::Identifier& section, const juce::ValueTree& source);
    void unlockAll (const juce::Identifier& section);

    // Swatches ---------------------------------------------------------------------------------
    // The template is read once; the 60 swatches are rebuilt from the current palette.
    void buildColourSwatches();
    void buildColourSwatch (int index);
    const juce::Drawable* getSwatch (int index) const;

    // Access -------------------------------------------------------------------------------------
    std::shared_ptr<ZQ_LookAndFeel> getLookAndFeel() const { return lookAndFeel; }
    juce::ValueTree getThemeTree() const { return theme; }
    juce::ValueTree getPalette() const { return palette; }
    // The tree the editor watches for the service's refresh requests (REFRESH_THEME, REPAINT_*).
    juce::ValueTree getMessageCarrier() const { return messageCarrier; }
    juce::ValueTree getSection (const juce::Identifier& section) const;
    const juce::File& getThemesFolder() const noexcept { return themesFolder; }

private:
    juce::ValueTree theme;
    juce::ValueTree palette;
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    juce::ValueTree receiveData;
    juce::ValueTree messageCarrier;
    std::vector<std::shared_ptr<juce::Drawable>> swatches;
    std::shared_ptr<juce::Drawable> swatchTemplate;
    bool templateRead = false;
    juce::Identifier clipboardSection;
    juce::String clipboardControl;
    int clipboardKind = 0;
    juce::File themesFolder;

    struct CachedArt
    {
        juce::Colour colour;
        std::shared_ptr<const juce::Drawable> drawable;
        juce::int64 memory = 0;
    };

    // The art's own colours, one copy of it shared by every request, and whether it holds pure
    // red to recolour.
    struct PlainArt
    {
        std::shared_ptr<const juce::Drawable> drawable;
        bool hasRed = false;
    };

    // Keyed by the art's address, so it is emptied whenever art has been loaded since it was
    // filled (a load frees the old drawables, and a new one can take a freed address).
    std::map<std::tuple<const juce::Drawable*, int, bool>, CachedArt> artCache;
    std::map<const juce::Drawable*, PlainArt> plainArt;
    juce::int64 artCacheMemory = 0;
    std::uint32_t artCacheLoadCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeHelper)
};
