#pragma once

#include <JuceHeader.h>

// Writes files without losing what stood there: an existing file is first moved to the user's
// trash or, when that is impossible (no usable trash, another file system), copied to a backup
// beside it; a file that could be secured neither way is not written over, and neither is a
// folder. Every write goes through a temporary file and a rename, so a failed write leaves the
// path as it was. Callers report a false result. Message thread.
class SafeFileWriter
{
public:
    // True when nothing stands at the path, or the regular file there has been trashed or
    // backed up.
    static bool secureExistingFile (const juce::File& file);

    // The backup copy's name: "<name>.bak" beside the file, numbered when that is taken.
    static juce::File backupFileFor (const juce::File& file);

    // Secures the old file, then writes the element in the framework's default XML text form.
    static bool writeXml (const juce::XmlElement& xml, const juce::File& file);

    // Makes the file hold exactly these bytes. A file that already holds them is left untouched;
    // a differing one is secured first. Missing parent folders are created.
    static bool replaceContent (const juce::File& file, const void* data, size_t size);

    // Writes through a temporary file beside the target, then renames it into place.
    static bool writeAtomically (const juce::File& file, const void* data, size_t size);
};
