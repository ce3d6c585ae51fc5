#pragma once

#include <JuceHeader.h>

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "controls/common/MenuIds.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

/*  Theme art: the SVG drawings of one control family, read from the theme set folder
    (Themes/<set>/SVG/<family>/<art set>/<file>.svg), one record per art set, numbered in the
    order of the art sets' paths, with the maps between art set names and numbers.

    The folder is one users write to, so everything read here is treated as untrusted: files
    go through the safe XML reader, then through SvgArtCheck, which lets a document reach the
    framework's SVG parser only when what the parser will spend on it stays bounded, then
    through ArtDrawCheck, which keeps the drawable only when what drawing it costs stays bounded
    in every control that draws it (a knob's movable part and pointer as the knob turns them),
    and a file that fails leaves an empty slot. A theme's files are bounded together too: what
    the documents of one load spend (their bytes, their work and the typefaces their texts
    keep, SvgArtCheck::ThemeSpend), so a file that would take the theme past that leaves its
    slot empty as well, and so is what their drawings cost the editor at once: the slots a
    control draws together, and the families the editor shows together, and the glyph cache's
    slots the text of all the art kept holds.
    File and folder names match without regard to case, found by listing the folder; the
    folder search takes each real folder once, however many links lead to it, skips hidden
    folders and keeps at most maxArtSets art sets. Each folder is listed once, and the
    listings of a family stop after maxFolderEntries entries in all (hidden ones counted): a
    folder whose listing would pass it is no art set, and nothing below it is looked at. A missing family gives an empty table, and
    every lookup out of range gives no drawable instead of indexing past the end.
*/

enum class ArtFamily
{
    knobs,
    buttons,
    combos,
    background,
    modLabels,
    digitalKnob,
    logo
};

// Slots of a knob record, in file order.
enum KnobArtSlot
{
    knobMovable,
    knobBack,
    knobBackCentered,
    knobPointer,
    knobLabelBack
};

// Slots of a button record and of a matrix label record.
enum ButtonArtSlot
{
    buttonOff,
    buttonOn
};

enum LabelArtSlot
{
    labelBack,
    labelBackHover
};

// Parses the file as SVG when it is readable, no larger than SvgArtCheck::maxFileSize, passes
// the safe XML reader, has the root element "svg", passes SvgArtCheck and gives a drawable of a
// size that can be scaled to a control whose drawing ArtDrawCheck allows where it is drawn
// (by default over the whole editor); else nothing.
// With a theme, the file is one of its load: what it spends is added to the theme's, and it gives
// nothing when the theme has spent its bounds (SvgArtCheck::ThemeSpend).
std::unique_ptr<juce::Drawable> parseSvgFile (const juce::File& file, const ArtDrawCheck::Drawing& drawing = ArtDrawCheck::background, SvgArtCheck::ThemeSpend* theme = nullptr);

// The same for a document already in memory (its size counted in UTF-8 bytes).
std::unique_ptr<juce::Drawable> parseSvgText (const juce::String& text, const ArtDrawCheck::Drawing& drawing = ArtDrawCheck::background, SvgArtCheck::ThemeSpend* theme = nullptr);

// The child of `folder` whose name equals `name` ignoring case (the exact name preferred);
// a non-existent child of that exact name when none matches.
juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name);

// Reads folder/fileName (matched ignoring case) into the slot, replacing what it held; the
// slot becomes empty when the file is missing, unreadable or no usable SVG where it is drawn.
void appendSvgDrawable (const juce::File& folder, std::unique_ptr<juce::Drawable>& slot, const juce::String& fileName, const ArtDrawCheck::Drawing& drawing = ArtDrawCheck::background);

class ThemeArt
{
public:
    using Record = std::vector<std::unique_ptr<juce::Drawable>>;

    static constexpr int numFamilies = 7;

    // The art sets of a family: as many as the "Control Type" menu has item IDs for (101 to
    // 200; the colour menus' IDs follow). The folder walk looks at no more than
    // maxFoldersWalked folders to find them.
    static constexpr int maxArtSets = menuids::lastControlType - menuids::firstControlType + 1;
    static constexpr int maxFoldersWalked = 1024;

    // The entries the listings of one family's folders may hold together (listing a folder
    // costs about 13 us an entry; a family of a hundred full sets lists about 700; a set folder
    // of 200,000 files took 10.5 s, now no art set in 0.04 s).
    static constexpr int maxFolderEntries = 4096;
    static const juce::Array<ArtFamily>& getFamilies();

    // "Knobs", "Buttons", "Combos", "Background", "ModLabels", "DigitalKnob", "Logo".
    static juce::String getFolderName (ArtFamily family);

    // The family's files in record order (for example Knobs: "Movable.svg", "Back.svg",
    // "BackCentered.svg", "Pointer.svg", "LabelBack.svg").
    static const juce::StringArray& getFileNames (ArtFamily family);

    // Where the editor draws the art of a family's slot (see ArtDrawCheck::Drawing).
    static ArtDrawCheck::Drawing getDrawing (ArtFamily family, int slot);

    // The slots a control draws one of (a knob's back or its centred back, a button's art off
    // or on, a label's back or its hover back) share a number; the slots a control draws
    // together have numbers of their own (a knob's back, movable part, pointer and label back).
    static int getDrawnTogetherIndex (ArtFamily family, int slot);

    // What the editor repaints at once, by the drawing work ArtDrawCheck counts in all the
    // controls that show the art, within the bound of two files: an art set costs its slots
    // drawn together (of those drawn instead of each other the dearest), a family its dearest
    // art set, and the families of a theme load, all shown at once, together. A file that would
    // take the theme past that leaves its slot empty, in the order the files load. (Release
    // standalone, CPU of a resize beyond its idle: a theme of every slot at 90 % of one file's
    // bound 1.5-2.5 s before, 0.14-0.44 s within one file's bound, as one knob back at 90 %
    // takes, 0.3-0.6 s. Real art leaves room for two: over 300 icon and clip-art files, the
    // estimate of one as the background is 10 M at the median, 140 M at the 90th percentile,
    // as a knob's back 10 M and 167 M, and a theme of such art in every slot comes near one
    // file's bound; the factory theme spends 0.21 G.)
    static constexpr juce::int64 maxDrawingWork = 2 * ArtDrawCheck::maxWork;

    // What a drawable holds in memory, estimated from its tree: each drawable a fixed part, the
    // floats of each shape's path and of the outline its stroke keeps, and the stops of its
    // fill's and stroke's gradients (about 25 bytes a stop measured). (Over 1,097 real
    // files, what the parser's drawables hold is 0.31-0.75 of it for those over 100 kB; an
    // icon of 769 drawables with gradients holds 1.31 MB, estimated 1.64 MB.)
    static juce::int64 estimateMemory (const juce::Drawable& drawable);
    static constexpr juce::int64 bytesPerDrawable = 2048, bytesPerPathFloat = 8, bytesPerGradientStop = 32;

    // The memory the drawables a theme load keeps may hold together; a file that would take the
    // theme past it leaves its slot empty, in the order the files load. (The factory theme
    // keeps 1 MB by the estimate, real art at the 97th percentile in every slot 2.9 MB; one
    // 128 kB icon in 100 button and background sets kept 282 MB before, now 53 MB.)
    static constexpr juce::int64 maxArtMemory = 64 * 1024 * 1024;

    explicit ThemeArt (ArtFamily family);

    // Replaces the tables with the art sets below svgFolder/<family folder>: every folder at any
    // depth is an art set, numbered in the order of its full path compared character by
    // character in upper case (a prefix first). A name shared by two folders keeps the first
    // number.
    void load (const juce::File& svgFolder);

    // The same as one family of a theme load: what its files spend is added to the theme's.
    void load (const juce::File& svgFolder, SvgArtCheck::ThemeSpend& theme);

    // The same in two steps: this numbers every art set and reads the sets named in setsFirst
    // (in path order); loadRest then reads the others (in path order). A theme load reads first
    // the sets its controls show, in every family, so that the art the editor draws is what the
    // theme's bounds keep first.
    void load (const juce::File& svgFolder, SvgArtCheck::ThemeSpend& theme, const std::set<juce::String>& setsFirst);
    void loadRest (SvgArtCheck::ThemeSpend& theme);

    // The folders below the family folder that could be art sets, in path order: every folder
    // at any depth but hidden ones, each real folder once however many links lead to it, at
    // most maxFoldersWalked of them, within maxFolderEntries entries listed.
    static std::vector<juce::File> findArtFolders (const juce::File& familyFolder);

    // A folder found by the walk, with the files and folders it holds (hidden ones left out).
    struct ArtFolder
    {
        juce::File folder;
        juce::Array<juce::File> entries;
    };

    static std::vector<ArtFolder> listArtFolders (const juce::File& familyFolder);

    // Counts every load of any ThemeArt in the process: a load frees the drawables it held, so
    // whoever keys things by a drawable's address starts afresh when this moves.
    static std::uint32_t getLoadCount() noexcept { return loadCount.load(); }

    ArtFamily getFamily() const noexcept { return family; }
    int getNumArtSets() const noexcept { return (int) table.size(); }
    int getNumSlots() const noexcept { return getFileNames (family).size(); }

    // The art set's drawable in that slot; null when the set or the slot does not exist or the
    // slot is empty.
    const juce::Drawable* getDrawable (int artSet, int slot) const;

    // Why a slot of the last load is empty: the file is missing or refused alone where it is
    // drawn (`file`), or it would take the theme past one of its bounds, the first it passes:
    // its reading and checking work (SvgArtCheck::maxThemeWork), the drawing work of the art
    // shown together (maxDrawingWork), the glyph cache's slots (ArtDrawCheck::maxCachedGlyphs)
    // or the memory kept (maxArtMemory). `kept` for a slot holding art, `none` out of range.
    enum class Emptied
    {
        none,
        kept,
        file,
        themeWork,
        drawingWork,
        glyphSlots,
        memory
    };

    Emptied getEmptied (int artSet, int slot) const;

    // "kept", "file", "theme work", "drawing work", "glyph slots", "memory" ("" for none).
    static juce::String getEmptiedName (Emptied why);

    // The art set number of a name; a name that is not in the name map is added to it with
    // number 0 (so it selects the first art set). The number may still name no art set when
    // the family has none.
    int resolveArtSet (const juce::String& name);

    // The name of an art set number; empty when there is none.
    juce::String getArtSetName (int artSet) const;

    const std::map<juce::String, int>& getNameMap() const noexcept { return nameMap; }
    const std::map<int, juce::String>& getNumberMap() const noexcept { return numberMap; }

private:
    ArtFamily family = ArtFamily::knobs;
    std::vector<Record> table;
    std::vector<std::vector<Emptied>> emptied;

    // The sets not read yet by a load in two steps, and the drawing work of the family's
    // dearest set read so far (in the theme's drawing work).
    std::vector<std::pair<int, ArtFolder>> unread;
    juce::int64 familyWork = 0;

    void loadSet (int number, const ArtFolder& listed, SvgArtCheck::ThemeSpend& theme);
    std::map<juce::String, int> nameMap;
    std::map<int, juce::String> numberMap;
    static inline std::atomic<std::uint32_t> loadCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (ThemeArt)
};
