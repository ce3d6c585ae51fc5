/*
 * Edits one group node of the settings' SHORTCUTS child in place. Each change is checked first and
 * returns false without touching the tree when refused.
 */
#include "browser/shortcuts/ShortcutGroup.h"
#include "processor/Identifiers.h"
#include "processor/UserData.h"

// A missing SHORTCUTS or group leaves `tree` invalid: `size` is 0 and `add` refuses.
ShortcutGroup::ShortcutGroup (const juce::ValueTree& settings, const juce::Identifier& group)
    : tree (settings.getChildWithName (ids::SHORTCUTS).getChildWithName (group))
{
}

int ShortcutGroup::size() const
{
    return tree.getNumChildren();
}

bool ShortcutGroup::add (const juce::String& path, const juce::String& name)
{
    if (! tree.isValid())
        return false;

    for (const auto& shortcut : tree)
        if (shortcut.getProperty (ids::PATH).toString() == path)
            return false;

    addShortcut (tree, path, name);
    return true;
}

bool ShortcutGroup::addDropped (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File item (path);
    // Dropping /home/u/a.wav adds /home/u; a second file of that folder adds nothing, since `add`
    // refuses the same PATH.
    return add (item.existsAsFile() ? item.getParentDirectory().getFullPathName() : path, {});
}

bool ShortcutGroup::remove (int index)
{
    if (! juce::isPositiveAndBelow (index, size()))
        return false;

    tree.removeChild (index, nullptr);
    return true;
}

bool ShortcutGroup::move (int from, int to)
{
    if (! juce::isPositiveAndBelow (from, size()) || ! juce::isPositiveAndBelow (to, size()) || from == to)
        return false;

    // For rows A, B, C, `move(0, 2)` gives B, C, A.
    tree.moveChild (from, to, nullptr);
    return true;
}

juce::File ShortcutGroup::folderOf (const juce::ValueTree& shortcut)
{
    const auto path = shortcut.getProperty (ids::PATH).toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
