#pragma once

#include <JuceHeader.h>

#include <sys/stat.h>

// The user's trash as desktops on Linux keep it: a "files" folder holding the trashed files and
// an "info" folder holding one ".trashinfo" record per file (original path and deletion time),
// so a file manager can restore it. Both folders are created when missing.
//
// A file goes to the trash of its own file system: the home trash when the file is on the same
// file system, else the trash at the top of the file's file system (a removable drive's):
// "$topdir/.Trash/$uid" when "$topdir/.Trash" is a sticky folder (not a link), else
// "$topdir/.Trash-$uid", made when missing (mode 0700). The record of a file in such a trash
// names it relative to $topdir. Only regular files are trashed: a name that resolves to a folder
// (or to nothing) is left alone.
class FreedesktopTrash
{
public:
    // $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path, else ~/.local/share/Trash.
    static juce::File getTrashFolder();

    // The trash the file would go to (see above), made when `make` is set; empty when there is
    // none that can be used.
    static juce::File getTrashFolderFor (const juce::File& file, bool make);

    // Moves the file into its trash with its restore record. True only when the file has left
    // its place and the record is written. The file is renamed, never copied.
    static bool moveToTrash (const juce::File& file);

    // Gives the file a second name in its trash, with its restore record, while the file stays
    // where it is: a hard link, or, where the file system has none, a copy that is checked byte
    // for byte before it is named. Gives back the name in the trash; empty when no trash holds
    // the file's bytes.
    static juce::File keepInTrash (const juce::File& file);

    // Takes a name that keepInTrash gave back out of the trash again, with its record.
    static void removeFromTrash (const juce::File& trashed);

    // Removes what an operation cut short left in the trash: records whose file is missing, each
    // when it has not changed for a minute (another program may be trashing a file right now).
    // Files are never removed: a hidden copy that no record names is already in the trash, where
    // the user sees it and empties it.
    static void cleanUp (const juce::File& trashFolder);

    // The "Path=" value of a restore record: the path with every byte outside the unreserved
    // set and '/' written as %XX.
    static juce::String escapePath (const juce::String& path);
};
