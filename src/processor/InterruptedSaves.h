#pragma once

#include <JuceHeader.h>

/*  What a save cut short (a crash, a kill, a power cut) can leave beside the user's files, cleared
    at the program's start before anything there is read.

    In the data folder and its Manual folder, and in its Presets and Themes folders with their
    sub-folders (links to folders are not followed, and hidden folders and links, such as a
    drive's trash or a ".git" folder, are not entered; the Samples folder and other sample
    folders, which can be large and are the user's to arrange, are not searched: a sample's
    leftovers are cleared when it is loaded or written, see clearLeftoversOf):
    - hidden temporary files of a replacement (HiddenTemporaryFile) go to the trash; for a name
      that is a link to a file elsewhere, those of the file it names, beside it;
    - a hidden ".<name>.keep" file (an earlier version of the program kept the old version under
      it while replacing a file), where the name is one of the files the program replaces in
      that folder (the settings file and the default preset, the manual, presets, themes and
      their art), is put back under its name when that name is missing, else it goes to the
      trash, as the old version is then in place or in the trash already. Any other is left.
    Such a file cannot be told from one of the user's own with a name of that form, so nothing is
    deleted: each goes to the trash of its own drive (FreedesktopTrash::moveToTrash), the same
    trash a save uses, with a record of where it was, and one that cannot be trashed stays. Then
    the trash these files go to (and the home trash) loses restore records whose file is missing.

    A leftover changed less than a minute ago is left alone: another instance of the program may
    be saving right now.
*/
class InterruptedSaves
{
public:
    static void cleanUp (const juce::File& dataFolder);

    // One folder as above, with its sub-folders when `recursive` is set; `replacedNames` are the
    // wildcards (case ignored) of the files the program replaces there.
    static void cleanUpFolder (const juce::File& folder, bool recursive, const juce::StringArray& replacedNames);

    // The leftovers of an interrupted replacement of this one file (for a link, of the file it
    // names, beside that file): its stale hidden temporary files go to the trash as above.
    // Message thread (or a thread that loads or writes the file); never the audio thread.
    static void clearLeftoversOf (const juce::File& file);
};
