#pragma once

#include <JuceHeader.h>

// Opens a document with the desktop's default viewer, or shows a file's folder in the desktop's
// file manager: xdg-open started with an argument list, so no shell ever reads the path. Only an
// existing ".pdf" file that lies inside the given folder (after symbolic links are resolved) is
// opened. Message thread.
class DocumentOpener
{
public:
    // `launcher` is the program given the document's path as its only argument.
    explicit DocumentOpener (juce::String launcher = "xdg-open");
    ~DocumentOpener();

    static bool isOpenable (const juce::File& document, const juce::File& folder);

    // Starts the launcher; false when the document is not openable or the start failed.
    bool open (const juce::File& document, const juce::File& folder);

    // Shows an existing item in the file manager: a folder itself, a file by its folder. False
    // when nothing exists there or the start failed.
    bool reveal (const juce::File& item);

private:
    bool launch (const juce::File& target);

    // Collects the exit status of launchers that have finished, so none stays a zombie.
    void reapFinished();

    juce::String launcher;
    juce::OwnedArray<juce::ChildProcess> launched;

    JUCE_DECLARE_NON_COPYABLE (DocumentOpener)
};
