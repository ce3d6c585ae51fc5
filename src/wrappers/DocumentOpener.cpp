/*
 * Opens PDF documents and reveals files by starting a launcher program as a child process, given
 * the target path as its one argument. A document opens only if it is an existing .pdf file whose
 * resolved path lies inside the resolved folder. Each started process is kept in a list, and each
 * public call first drops the processes that have finished.
 */
#include "wrappers/DocumentOpener.h"

#include <climits>
#include <cstdlib>

namespace
{
// The path with every symbolic link and "." or ".." resolved; empty when it does not exist.
juce::String resolvedPath (const juce::File& file)
{
    char buffer[PATH_MAX] = {};
    // realpath returns null when the path or one of its links cannot be resolved.
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return juce::String::fromUTF8 (buffer);
}
} // namespace

DocumentOpener::DocumentOpener (juce::String launcherProgram)
    : launcher (std::move (launcherProgram))
{
}

// Launchers still running are let go: they end on their own.
DocumentOpener::~DocumentOpener()
{
    reapFinished();
}

bool DocumentOpener::isOpenable (const juce::File& document, const juce::File& folder)
{
    if (document == juce::File() || folder == juce::File())
        return false;

    if (! document.existsAsFile() || ! document.hasFileExtension (".pdf"))
        return false;

    const auto documentPath = resolvedPath (document);
    const auto folderPath = resolvedPath (folder);

    if (documentPath.isEmpty() || folderPath.isEmpty())
        return false;

    // Comparing resolved paths means a symbolic link that leads outside the folder is refused.
    return juce::File (documentPath).isAChildOf (juce::File (folderPath));
}

bool DocumentOpener::open (const juce::File& document, const juce::File& folder)
{
    reapFinished();

    if (! isOpenable (document, folder))
        return false;

    return launch (document);
}

bool DocumentOpener::reveal (const juce::File& item)
{
    reapFinished();

    if (item == juce::File() || ! item.exists())
        return false;

    // A file reveals its parent folder; a folder is passed as it is.
    return launch (item.isDirectory() ? item : item.getParentDirectory());
}

bool DocumentOpener::launch (const juce::File& target)
{
    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (juce::StringArray { launcher, target.getFullPathName() }, 0))
        return false;

    launched.add (process.release());
    return true;
}

void DocumentOpener::reapFinished()
{
    // Walks backwards so removing entry i leaves the entries still to check in place.
    for (int i = launched.size(); --i >= 0;)
        if (! launched.getUnchecked (i)->isRunning())
            launched.remove (i);
}
