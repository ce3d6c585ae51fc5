#include "processor/InterruptedSaves.h"
#include "processor/SafeFileWriter.h"
#include "wrappers/FreedesktopTrash.h"
#include "wrappers/HiddenTemporaryFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace
{
// The name ".<name>.keep" was kept for, numbered ".<name>2.keep" (or "_2") when taken; empty
// for any other name. The names replaced never end in a digit (".quarnel", ".xml", ...).
juce::String nameKeptBy (const juce::String& keepName)
{
    if (! keepName.startsWithChar ('.') || ! keepName.endsWith (".keep") || keepName.length() <= 6)
        return {};

    auto name = keepName.substring (1, keepName.length() - 5);

    if (juce::CharacterFunctions::isDigit (name.getLastCharacter()))
    {
        name = name.trimCharactersAtEnd ("0123456789");

        if (name.endsWithChar ('_'))
            name = name.dropLastCharacters (1);
    }

    return name;
}

// True when the name is one of the files the program replaces in that folder.
bool isReplacedThere (const juce::String& name, const juce::StringArray& replacedNames)
{
    if (name.isEmpty() || name.startsWithChar ('.'))
        return false;

    for (const auto& pattern : replacedNames)
        if (name.matchesWildcard (pattern, true))
            return true;

    return false;
}

void restoreOrTrashKeep (const juce::File& keep, const juce::String& name)
{
    struct stat info;
    const auto original = keep.getSiblingFile (name);

    if (::lstat (original.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOENT)
        std::rename (keep.getFullPathName().toRawUTF8(), original.getFullPathName().toRawUTF8());
    else
        FreedesktopTrash::moveToTrash (keep);
}

// The temporary files of a replacement of the file a link in our folders names, beside it; those
// in the link's own folder are found by the folder's own clean-up.
void cleanUpBesideLinkedFile (const juce::File& link)
{
    const auto target = SafeFileWriter::resolveLinks (link);

    if (target != juce::File() && target.getParentDirectory() != link.getParentDirectory())
        InterruptedSaves::clearLeftoversOf (target);
}
} // namespace

void InterruptedSaves::cleanUpFolder (const juce::File& folder, bool recursive, const juce::StringArray& replacedNames)
{
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        struct stat info;

        if (::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
            continue;

        const auto name = item.getFileName();

        // A hidden folder or link (a drive's trash, a ".git") is not ours to clean or follow.
        if (name.startsWithChar ('.') && (S_ISDIR (info.st_mode) || S_ISLNK (info.st_mode)))
            continue;

        if (S_ISDIR (info.st_mode))
        {
            if (recursive)
                cleanUpFolder (item, true, replacedNames);
        }
        else if (S_ISLNK (info.st_mode))
        {
            cleanUpBesideLinkedFile (item);
        }
        else if (HiddenTemporaryFile::isTemporaryName (name))
        {
            if (HiddenTemporaryFile::isStale (item))
                FreedesktopTrash::moveToTrash (item);
        }
        else if (const auto kept = nameKeptBy (name); isReplacedThere (kept, replacedNames))
        {
            // Only a plain file was ever kept so: a pipe or device of that name is left alone.
            if (S_ISREG (info.st_mode) && HiddenTemporaryFile::isStale (item))
                restoreOrTrashKeep (item, kept);
        }
    }
}

void InterruptedSaves::clearLeftoversOf (const juce::File& file)
{
    const auto target = SafeFileWriter::resolveLinks (file);

    if (target == juce::File())
        return;

    for (const auto& item : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*", juce::File::FollowSymlinks::no))
        if (HiddenTemporaryFile::isTemporaryNameFor (item.getFileName(), target.getFileName()) && HiddenTemporaryFile::isStale (item))
            FreedesktopTrash::moveToTrash (item);
}

void InterruptedSaves::cleanUp (const juce::File& dataFolder)
{
    // With the files the program replaces in each: the settings, the default preset, the
    // manual, presets, and themes with their sets' art.
    cleanUpFolder (dataFolder, false, { "Settings.xml", "defaultPreset.quarnel" });
    cleanUpFolder (dataFolder.getChildFile ("Manual"), false, { "Quarnel Manual.pdf" });
    cleanUpFolder (dataFolder.getChildFile ("Presets"), true, { "*.quarnel" });
    cleanUpFolder (dataFolder.getChildFile ("Themes"), true, { "*.qnTheme", "*.svg" });

    const auto home = FreedesktopTrash::getTrashFolder();
    const auto own = FreedesktopTrash::getTrashFolderFor (dataFolder.getChildFile ("Settings.xml"), false);

    FreedesktopTrash::cleanUp (home);

    if (own != juce::File() && own != home)
        FreedesktopTrash::cleanUp (own);
}
