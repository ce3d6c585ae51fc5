#pragma once

#include <JuceHeader.h>

// The user's folders as the desktop names them ($XDG_DOCUMENTS_DIR from user-dirs.dirs when
// that folder exists, else ~/Documents). Nothing is created here.
class UserFolders
{
public:
    static juce::File getDocumentsFolder();

    // The documents folder's full path, or the empty text when the system names none.
    static juce::String getDocumentsPath();
};
