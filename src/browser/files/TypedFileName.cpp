/*
 * Turns text typed into a filename field into a file directly inside one folder. `clean` legalizes
 * the text. `fileToSave` swaps its extension for the given one, and `renamedFile` appends the
 * extension to the whole name. Both build the file through `childOf`, which refuses any result
 * that lands elsewhere or under another name.
 */
#include "browser/files/TypedFileName.h"

namespace
{
juce::String withDot (const juce::String& extension)
{
    // An empty extension stays empty; "quarnel" and ".quarnel" both give ".quarnel".
    return extension.isEmpty() || extension.startsWithChar ('.') ? extension : "." + extension;
}

// The name joined to the folder's path as text: the framework's child-file rules would read a
// leading '~' or a separator in it.
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty())
        return {};

    const juce::File child (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    return child.getParentDirectory() == folder && child.getFileName() == name ? child : juce::File();
}
} // namespace

juce::String TypedFileName::clean (const juce::String& typed)
{
    const auto trimmed = typed.trim();

    // Refused before legalizing, so a separator cannot be turned silently into a different name.
    if (trimmed.containsAnyOf ("/\\"))
        return {};

    const auto name = juce::File::createLegalFileName (trimmed).trim();

    if (name.isEmpty() || name.startsWithChar ('.') || name.startsWithChar ('~'))
        return {};

    return name;
}

juce::File TypedFileName::fileToSave (const juce::File& folder, const juce::String& typed, const juce::String& extension)
{
    auto stem = clean (typed);
    const int lastDot = stem.lastIndexOfChar ('.');

    // `clean` never returns a name starting with '.', so `lastDot` is at least 1 here and the stem
    // keeps a character.
    if (lastDot >= 0)
        stem = stem.substring (0, lastDot);

    if (stem.isEmpty())
        return {};

    return childOf (folder, stem + withDot (extension));
}

juce::File TypedFileName::renamedFile (const juce::File& file, const juce::String& typed, const juce::String& extension)
{
    const auto name = clean (typed);

    if (name.isEmpty() || file == juce::File())
        return {};

    // The whole cleaned name stays: "Take.2" with "quarnel" gives "Take.2.quarnel".
    return childOf (file.getParentDirectory(), name + withDot (extension));
}
