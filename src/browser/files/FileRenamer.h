#pragma once

#include <JuceHeader.h>

// Gives a user's file a new name without ever writing over another file: the framework's move
// deletes a file that stands at the new name first, this never does. Message thread.
class FileRenamer
{
public:
    // Renames the regular file `from` to `to`. False, with both names as they were, when `from`
    // is no regular file, when anything stands at `to`, or when the system refuses.
    static bool renameWithoutReplacing (const juce::File& from, const juce::File& to);
};
