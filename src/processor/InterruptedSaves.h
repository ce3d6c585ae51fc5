#pragma once

#include <JuceHeader.h>

/*  What a save cut short (a crash, a kill, a power cut) can leave beside the user's files, cleared
    at the program's start before anything there is read.

    In the data folder and its Manual folder, and in its Presets and Themes folders with their
    sub-folders (links to folders are not followed; the Samples folder and other sample folders,
    which can be large and are the user's to arrange, are not searched):
    - hidden temporary files of a replacement (HiddenTemporaryFile) are removed; for a name that
      is a link to a file elsewhere, those of the file it names, beside it;
    - a hidden ".<name>.keep" file (an earlier version of the program kept the old version under
      it while replacing a file) is put back under its name when that name is missing, else
      removed, as the old version is then in place or in the trash.
    Then the trash these files go to (and the home trash) loses restore records whose file is
    missing and hidden temporary copies no record names.

    A leftover changed less than a minute ago is left alone: another instance of the program may
    be saving right now.
*/
class InterruptedSaves
{
public:
    static void cleanUp (const juce::File& dataFolder);

    // One folder as above, with its sub-folders when `recursive` is set.
    static void cleanUpFolder (const juce::File& folder, bool recursive);
};
