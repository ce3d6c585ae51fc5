#pragma once

#include <JuceHeader.h>

/*  The one way Quarnel replaces a file that belongs to the user (presets, themes, the default
    preset and theme, the settings file, factory content, WAV files and their backups).

    The new version is written beside the file, under a hidden temporary name in the same
    folder, flushed to disk, closed and read back. Only when it holds exactly what was meant is
    the old version dealt with: moved to the user's trash (or, when there is no usable trash,
    copied to a verified "<name>.bak" beside it), or simply replaced where no old version is
    kept. Then the new file is renamed into its place, keeping the old file's permissions.

    Any failure leaves the old file byte for byte where it was, removes the temporary file and
    returns a failed result with a short reason; success means the new bytes are in place.
    A folder is never written over. Message thread (or a thread holding its lock).
*/
class SafeFileWriter
{
public:
    // What happens to the version being replaced.
    enum class OldVersion
    {
        toTrash, // the user can get it back from the trash (or the ".bak" copy)
        replace  // it is simply replaced (the settings file)
    };

    // Makes the file hold exactly these bytes. Its folder must exist.
    static juce::Result replaceFile (const juce::File& file, const void* data, size_t size, OldVersion oldVersion);

    // The element in the framework's default XML text form, through replaceFile.
    static juce::Result writeXml (const juce::XmlElement& xml, const juce::File& file, OldVersion oldVersion = OldVersion::toTrash);

    // Makes the file hold exactly these bytes, the old version going to the trash. A file that
    // already holds them is left untouched. Missing parent folders are created.
    static bool replaceContent (const juce::File& file, const void* data, size_t size);

    // The last step of every replacement: `newFile`, written and verified beside `file` in the
    // same folder, takes its place; an existing old version is first secured as asked. On a
    // failure the old file stays (or is put back) where it was and `newFile` is left for the
    // caller to remove.
    static juce::Result moveIntoPlace (const juce::File& newFile, const juce::File& file, OldVersion oldVersion);

    // The backup copy's name: "<name>.bak" beside the file, numbered when that is taken.
    static juce::File backupFileFor (const juce::File& file);

    // True when the file holds exactly these bytes.
    static bool holdsExactly (const juce::File& file, const void* data, size_t size);

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);
};
