#pragma once

#include <JuceHeader.h>

#include <sys/types.h>

/*  The hidden files a new version of a user file is written into before one rename puts it under
    the file's name (and a copy for the trash or a ".bak" before it is named): in the folder the
    name is in, ".<name without extension>_temp<hex digits><extension>", as the framework's
    TemporaryFile names a hidden one (a file left by an earlier version of the program has the
    same form). Only names of exactly this form are taken for leftovers of an interrupted save.
*/
class HiddenTemporaryFile
{
public:
    // Makes a new, empty file of this form for `target` in the target's folder, with the given
    // mode less the process's umask, never over an existing one. Empty when none can be made.
    static juce::File create (const juce::File& target, mode_t mode);

    // Makes such a file for `target` holding a copy of `source`, read back and compared byte for
    // byte, with the source's owner, group and permissions (see takeOwnerAndMode). Empty (and
    // nothing left) when that fails.
    static juce::File createCopy (const juce::File& source, const juce::File& target);

    // Gives a file this program made (a new version, a copy) the owner, group and permissions of
    // `model`. Owner and group first, where the system allows it (a file it does not allow to be
    // given away keeps the owner, and takes the group if it can); a change of owner may clear
    // set-id bits, so the mode comes after. Where the file system cannot take a mode (ENOSYS,
    // EOPNOTSUPP, EPERM) the file keeps the one it shows, as long as that has no permission bit
    // `model`'s lacks. False when the file cannot be given the mode within those bounds.
    static bool takeOwnerAndMode (const juce::File& file, const juce::File& model);

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);

    // True when the name has this form for some file name.
    static bool isTemporaryName (const juce::String& fileName);

    // True when the name has this form for the given file name.
    static bool isTemporaryNameFor (const juce::String& fileName, const juce::String& targetName);

    // True for a regular file (not a link) untouched for a minute: no replacement at work, in
    // this program or another, still holds it, so a leftover of one may be removed.
    static bool isStale (const juce::File& file);
};
