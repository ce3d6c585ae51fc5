#pragma once

#include <JuceHeader.h>

#include "processor/SharedTrees.h" // setPropertyIfEmpty, the one seeding rule of every control

/*  The THEME tree: its nine sections, the per-control nodes inside them and the 60-entry
    palette COLOURS. Offers:
    - the section types in their stored order and `ensureSections`;
    - `getControlNode` / `getGroupNode`: a control's node, created on first use (a new control
      node starts as a copy of the section's first node) and seeded with its section's defaults;
    - palette reading: `parseColour` (the hexadecimal digits of a COLOUR text) and `getPalette`;
    - `setUp`: makes THEME ready before an editor builds its controls, filling an empty palette
      from the default theme file, or from the carried default theme when that file is unusable.
    Message thread only: every write notifies the tree's listeners synchronously.
*/
class ThemeTree
{
public:
    // KNOB, KNOB_DIGITAL, BUTTON, COMBO, BACKGROUND, MOD_LABELS, WAVEFORM, LOGO, COLOURS.
    static const juce::Array<juce::Identifier>& getSectionTypes();

    // Appends each missing section as an empty child, in the order above. Existing sections,
    // wherever they stand, are kept.
    static void ensureSections (juce::ValueTree& theme);

    // The first child of that type; invalid when there is none.
    static juce::ValueTree getSection (const juce::ValueTree& theme, const juce::Identifier& section);

    // THEME's COLOURS child (invalid when missing).
    static juce::ValueTree getPalette (const juce::ValueTree& theme);

    // The node of a knob, digital field, button, combo box, matrix label or waveform view: the
    // section's child whose type is the control's name. When missing it is created as a copy of
    // the section's first child's properties (none when the section is empty) and appended.
    // Then the section's defaults are seeded ("Lock", ctrlId, the colour roles); a button node
    // whose ctrlId is "0" (copied from a section group's node) gets "Standard Large".
    // The section itself is appended first when missing.
    static juce::ValueTree getControlNode (juce::ValueTree& theme, const juce::Identifier& section, const juce::String& controlName);

    // A section group's node in BUTTON: created empty (no copy), seeded groupBack "0", "Lock"
    // "0", ctrlId "0".
    static juce::ValueTree getGroupNode (juce::ValueTree& theme, const juce::String& groupName);

    // Seeds the section's defaults on a node with setPropertyIfEmpty. BACKGROUND and LOGO are
    // seeded on their section nodes (ctrlId "Standard"; BACKGROUND also FONT_ID).
    static void seedDefaults (juce::ValueTree& node, const juce::Identifier& section);

    // A COLOUR text read as ARGB: its hexadecimal digits in order (the last eight count);
    // a text with none reads as 0x00000000.
    static juce::Colour parseColour (const juce::String& text);

    // COLOUR of the palette entry, or `fallback` when the index names no entry.
    static juce::Colour getPaletteColour (const juce::ValueTree& palette, int index, juce::Colour fallback);

    // The palette entry a node's colour role names, as a theme file stored it: an entry of the
    // palette, or 0 for a role that is missing, no number, or outside the palette.
    static int getPaletteIndex (const juce::ValueTree& palette, const juce::ValueTree& node, const juce::Identifier& role);

    // Whether a node is locked: its "Lock" a number whose whole part is not 0, or "true" or
    // "yes", as the framework reads a text as a bool (without its int reading, which overflows
    // on a stored "-2147483648").
    static bool isLocked (const juce::ValueTree& node);

    // The themes folder: Documents/Fernhollow/Quarnel/Themes.
    static juce::File getDefaultThemesFolder();

    // True for a document usable as a theme: root THEME and a COLOURS child with entries.
    static bool isUsableTheme (const juce::XmlElement* document);

    // Makes the settings tree's THEME child ready for an editor and returns it: THEME is added
    // when missing and its sections ensured. When the palette then has no entry, THEME's
    // content is replaced by the theme file's (read through the safe XML reader) when it is a
    // usable theme, else by the carried default theme; the sections are then ensured again. When
    // neither is usable THEME keeps its sections and empty palette.
    static juce::ValueTree setUp (juce::ValueTree& settings, const juce::File& defaultThemeFile);

    // The named property counted up by one (a request counter: every write notifies).
    static void countUp (juce::ValueTree& tree, const juce::Identifier& counter);
};
