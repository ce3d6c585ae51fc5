/*
 * Gives the documents folder and its path, where an empty path stands for a folder the system does
 * not name.
 */
#include "wrappers/UserFolders.h"

juce::File UserFolders::getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String UserFolders::getDocumentsPath()
{
    const auto folder = getDocumentsFolder();
    return folder == juce::File() ? juce::String() : folder.getFullPathName();
}
