#pragma once

#include "wrappers/FreedesktopTrash.h"

#include <JuceHeader.h>
#include <cstdlib>

// Points HOME at a fresh, empty folder for as long as it lives, so each test sees a machine on
// which Quarnel never ran (no data folder, no settings, no trash). The folder is deleted after.
class ScopedTestHome
{
public:
    ScopedTestHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})), home (juce::File (previous).getChildFile ("case").getNonexistentSibling (false))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTestHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    const juce::File& folder() const noexcept { return home; }
    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File dataFolder() const { return documents().getChildFile ("Fernhollow/Quarnel"); }
    juce::File trashFiles() const { return home.getChildFile (".local/share/Trash/files"); }
    juce::File trashInfo() const { return home.getChildFile (".local/share/Trash/info"); }

    // The file in the home trash whose restore record names the original's place; none when
    // no record does.
    juce::File trashedAs (const juce::File& original) const
    {
        const auto path = "\nPath=" + FreedesktopTrash::escapePath (original.getFullPathName()) + "\n";

        for (const auto& record : trashInfo().findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
            if (record.loadFileAsString().contains (path))
                return trashFiles().getChildFile (record.getFileNameWithoutExtension());

        return {};
    }

private:
    juce::String previous;
    juce::File home;

    JUCE_DECLARE_NON_COPYABLE (ScopedTestHome)
};
