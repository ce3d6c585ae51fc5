#pragma once

#include <JuceHeader.h>

// One group of folder shortcuts as the settings tree stores it: the child of SHORTCUTS whose type
// is the group, holding one SHORTCUT (PATH, NAME) per row, in row order. Changes go straight into
// the settings tree (no undo manager), so they are saved with the settings file. With no group of
// that type in the settings nothing is listed and nothing is added. Message thread.
class ShortcutGroup
{
public:
    ShortcutGroup (const juce::ValueTree& settings, const juce::Identifier& group);

    const juce::ValueTree& getTree() const noexcept { return tree; }
    int size() const;

    // Appends a shortcut unless one of the group has exactly this PATH text (letter case
    // counts). An empty name becomes the text after the path's last '/' or '\'. True when added.
    bool add (const juce::String& path, const juce::String& name);

    // A folder or file dropped on the list: a folder (or a path with nothing there) is added
    // itself, an existing file by its folder. Only absolute paths are taken. True when added.
    bool addDropped (const juce::String& path);

    // Removes shortcut `index`; an index that names no shortcut removes nothing.
    bool remove (int index);

    // Moves shortcut `from` to position `to`; nothing when either is out of range or they equal.
    bool move (int from, int to);

    // The folder a shortcut names, built only from an absolute PATH (stored paths may be
    // relative or come from another system); File() otherwise.
    static juce::File folderOf (const juce::ValueTree& shortcut);

private:
    juce::ValueTree tree;
};
