#pragma once

#include <JuceHeader.h>

// The user's trash as desktops on Linux keep it: a "files" folder holding the trashed files and
// an "info" folder holding one ".trashinfo" record per file (original path and deletion time),
// so a file manager can restore it. Both folders are created when missing.
//
// Only regular files are trashed: a name that resolves to a folder (or to nothing) is left alone.
// A file is moved by renaming, never copied, so a file on another file system than the trash is
// not trashed and the caller keeps its own copy instead.
class FreedesktopTrash
{
public:
    // $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path, else ~/.local/share/Trash.
    static juce::File getTrashFolder();

    // Moves the file into the trash with its restore record. True only when the file has left
    // its place and the record is written.
    static bool moveToTrash (const juce::File& file);

    // The "Path=" value of a restore record: the absolute path with every byte outside the
    // unreserved set and '/' written as %XX.
    static juce::String escapePath (const juce::String& absolutePath);
};
