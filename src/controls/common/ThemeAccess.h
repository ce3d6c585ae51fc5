#pragma once

#include "controls/ThemeArt.h"

#include <JuceHeader.h>

#include <vector>

class ThemeHelper;

// The theme commands the controls' popup menus share, over the theme service.
namespace themeaccess
{
// The control's node in its section of the THEME tree, created on first use and seeded.
juce::ValueTree controlNode (ThemeHelper& theme, const juce::Identifier& section, const juce::String& name);

// The "Control Type" submenu: one item per art set of the family (ID 101 + number, text its
// name, in number order), the current one ticked.
juce::PopupMenu controlTypeMenu (ThemeHelper& theme, ArtFamily family, const juce::ValueTree& node);

// A colour submenu for a role whose items are firstId + 1 + palette index, the current one ticked.
juce::PopupMenu colourMenu (ThemeHelper& theme, int firstId, const juce::ValueTree& node, const juce::Identifier& role);

// Writes the name of art set (menuId - 101) into the node's ctrlId; false when no set has it.
bool chooseControlType (ThemeHelper& theme, ArtFamily family, juce::ValueTree node, int menuId);

// What a control's theme menu items are about: its family, section, node, name and look kind
// (the clipboard refuses pastes between kinds), and its colour roles in menu order (the first
// takes IDs 201 to 300, the next 301 to 400, ...).
struct ControlLook
{
    ArtFamily family;
    juce::Identifier section;
    juce::ValueTree node;
    juce::String name;
    int kind;
    std::vector<juce::Identifier> colourRoles;
};

enum class ThemeResult
{
    notTheme, // not a theme item (or a dismissed menu)
    command, // copy, paste, copy to all unlocked, lock toggle, unlock all: the look stays
    lookChanged // an art set or colour was chosen: the control re-applies its look
};

// Performs a theme item of a control's menu.
ThemeResult applyThemeResult (ThemeHelper& theme, const ControlLook& look, int result);

// Where a control's menu puts "Copy to All Unlocked": after "Copy" and "Paste", or before them.
enum class ClipboardOrder
{
    copyFirst,
    copyToAllFirst
};

// The theme part of a control's menu: the "THEME" header, the "Control Type" submenu and one
// colour submenu per colour role of the look (named by colourMenuNames, in the same order),
// then the clipboard and lock items worded for the control: "Knob" gives "Copy Knob", "Copy to
// All Unlocked Knobs" and "Lock This Knob"; no word gives "Copy", "Copy to All Unlocked" and
// "Lock". applyThemeResult performs what is chosen.
void addThemeItems (juce::PopupMenu& menu, ThemeHelper& theme, const ControlLook& look, const juce::StringArray& colourMenuNames, const juce::String& word, ClipboardOrder order = ClipboardOrder::copyFirst);
} // namespace themeaccess
