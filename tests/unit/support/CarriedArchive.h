/*
 * Reads the archive FactoryContent finds under the given name straight from memory and maps each
 * file entry's name to its bytes; entries whose names end in a slash are folders and are skipped.
 */
#pragma once

#include "processor/FactoryContent.h"

#include <map>

// Every file entry of a carried archive, by its name in the archive.
inline std::map<juce::String, juce::MemoryBlock> carriedArchiveEntries (const char* name)
{
    std::map<juce::String, juce::MemoryBlock> entries;
    const auto archive = FactoryContent::find (name);
    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (zip.getEntry (i)->filename.endsWithChar ('/'))
            continue;
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        in->readIntoMemoryBlock (entries[zip.getEntry (i)->filename]);
    }
    return entries;
}
