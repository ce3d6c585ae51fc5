#pragma once

#include <JuceHeader.h>

/*  The settings file ("Settings.xml" in the data folder), shared by every instance on the
    machine: several processors in one host process, and the program and plug-ins in several
    processes. Each instance reads it when it starts and writes its settings tree back at fixed
    moments and soon after each change (SettingsAutosave).

    A write never undoes what another instance wrote: holding the settings lock (a mutex for the
    instances of this process and an advisory lock on the hidden file ".Settings.xml.lock"
    beside it for other processes), the instance reads the file again and applies to it only
    what it changed itself since it last read or wrote the file (see merge). The result is
    written through SafeFileWriter; the tree in memory is not changed.

    A file that exists but does not parse is never written over: it is first renamed to
    "Settings.damaged.xml" (numbered when that is taken) beside it, and the caller hears of it
    through takeDamagedCopy. When the name is a symbolic link, the file it names is renamed so
    beside itself and the link stays. The next write makes that file anew, with the damaged
    file's owner, group and permissions.

    Message thread, or a thread holding its lock.
*/
class SettingsFile
{
public:
    explicit SettingsFile (const juce::File& file);

    // The settings tree the file holds (its root element, whatever its name), or an invalid tree
    // when the file is missing or damaged. What was read is the base of the next write.
    juce::ValueTree read();

    // Writes the settings: the file as it is now, with this instance's changes applied. Ok when
    // the file holds them; on a failure the file is left as it was.
    juce::Result write (const juce::ValueTree& settings);

    // The theme shown was chosen just now (a theme file loaded): the next write puts this
    // instance's whole theme in the file, even when it equals what this instance last read or
    // wrote, so the file holds the theme just loaded, not one another instance wrote meanwhile.
    void chooseTheme();

    // Where a damaged file was kept by the last read or write; empty when there was none.
    // Cleared by taking it.
    juce::File takeDamagedCopy();

    // What `theirs` becomes when the changes from `base` to `mine` are applied to it.
    // Properties: those `mine` set or changed since `base` take its value, those it removed are
    // removed; every other property keeps `theirs`' value.
    // Folder shortcuts (SHORTCUT entries) are matched by content, whatever the lengths of the
    // lists: those `mine` added are appended after the last shortcut of the list, those it
    // removed are removed, and when `mine` moved shortcuts, the ones it holds take its order
    // in the places they hold.
    // Children of every other type pair by position: the k-th child of a type with the k-th of
    // that type (the learn table's entry k is controller k). When `mine` has as many children
    // of a type as `base`, the pairs merge in the same way; when it added or removed children
    // of a type, they are added or removed as shortcuts are; a single child `mine` created where
    // `theirs` already has one (created by another instance) is left as `theirs` has it.
    // The theme (the root's THEME child) and each learn table entry are merged whole: when
    // `mine` changed anything in one, `theirs`' becomes a copy of `mine`'s; otherwise it stays
    // as `theirs` has it. When `mineChoseTheme` is set, `mine`'s theme is taken whole in any case.
    static juce::ValueTree merge (const juce::ValueTree& base, const juce::ValueTree& mine, const juce::ValueTree& theirs, bool mineChoseTheme = false);

    // The name a damaged settings file is kept under.
    static juce::File damagedCopyFor (const juce::File& file);

private:
    class Lock;

    // The file's tree; a damaged file is moved aside first (false when that failed).
    bool readUnderLock (juce::ValueTree& tree);

    juce::File file;
    juce::ValueTree base; // the settings as this instance last read or wrote them
    juce::File damagedCopy;
    bool themeChosen = false; // the next write takes this instance's whole theme
    juce::File keptAside; // the damaged file, until a write has made the file anew

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
