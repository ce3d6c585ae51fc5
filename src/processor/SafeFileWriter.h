#pragma once

#include <JuceHeader.h>

/*  The one way Quarnel replaces a file that belongs to the user (presets, themes, the default
    preset and theme, the settings file, factory content, WAV files and their backups).

    A name that is a symbolic link (or a chain of them) is followed: the file it names is
    replaced and the link stays a link. The new version is written in that file's folder under a
    hidden temporary name (HiddenTemporaryFile), flushed to disk, closed and read back. Only when
    it holds exactly what was meant is the old version dealt with, while its name still holds
    it: the trash of its file system gets a second name for it (a hard link, or a checked copy
    where links are impossible; see FreedesktopTrash), or, when no trash can be used, it is
    copied to its one checked "<name>.bak" beside it, which replaces an earlier one; or nothing
    is kept where asked. Then one rename() puts the new file under the name, so the name is never
    missing, not even after a crash. The new file gets the old one's owner and group where the
    system allows it, and its permissions, or, on a file system that takes no permissions, the
    ones it gives where they are no wider (HiddenTemporaryFile::takeOwnerAndMode); a file that
    did not exist gets 0666 less the umask.

    Any failure leaves the old file byte for byte where it was, removes the temporary file and
    returns a failed result with a short reason; success means the new bytes are in place.
    A folder is never written over. A crash can leave a hidden temporary file or a trash record
    without its file; InterruptedSaves clears them at the next start. Message thread (or a
    thread holding its lock).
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

    // Makes the file hold exactly these bytes. Its folder (the folder of the file a link names)
    // must exist. When the file does not exist and `madeLike` names a file (the one it was before
    // it was moved aside), the new file takes that file's owner, group and permissions.
    static juce::Result replaceFile (const juce::File& file, const void* data, size_t size, OldVersion oldVersion, const juce::File& madeLike = {});

    // The element in the framework's default XML text form, through replaceFile.
    static juce::Result writeXml (const juce::XmlElement& xml, const juce::File& file, OldVersion oldVersion = OldVersion::toTrash, const juce::File& madeLike = {});

    // Makes the file hold exactly these bytes, the old version going to the trash. A file that
    // already holds them is left untouched. Missing parent folders are created.
    static bool replaceContent (const juce::File& file, const void* data, size_t size);

    // The file a save under this name replaces: the name itself, or, for a symbolic link, the
    // file at the end of its chain (which may not exist yet). Empty when the chain loops.
    static juce::File resolveLinks (const juce::File& file);

    // A new, empty hidden temporary file beside `target` (already resolved) for its new version:
    // mode 0600 when the target exists (the old file's own mode is given at the last step), else
    // 0666 less the umask. Empty when none can be made.
    static juce::File createTemporaryFileFor (const juce::File& target);

    // The last step of every replacement: `newFile`, written and verified beside the file the
    // name resolves to, takes its place; an existing old version is first secured as asked. On a
    // failure the old file stays where it was and `newFile` is left for the caller to remove.
    static juce::Result moveIntoPlace (const juce::File& newFile, const juce::File& file, OldVersion oldVersion);

    // The backup copy's name: "<name>.bak" beside the file, the only one kept for it.
    static juce::File backupFileFor (const juce::File& file);

    // True when the file holds exactly these bytes.
    static bool holdsExactly (const juce::File& file, const void* data, size_t size);

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);
};
