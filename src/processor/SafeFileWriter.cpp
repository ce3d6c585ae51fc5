#include "processor/SafeFileWriter.h"
#include "wrappers/FreedesktopTrash.h"

namespace
{
bool holdsExactly (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || (juce::uint64) file.getSize() != (juce::uint64) size)
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing.getSize() == size
           && (size == 0 || std::memcmp (existing.getData(), data, size) == 0);
}
} // namespace

juce::File SafeFileWriter::backupFileFor (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak").getNonexistentSibling (false);
}

bool SafeFileWriter::secureExistingFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    if (! file.exists())
        return true;

    if (! file.existsAsFile())
        return false; // a folder or something that is no regular file

    if (FreedesktopTrash::moveToTrash (file))
        return true;

    return file.copyFileTo (backupFileFor (file));
}

bool SafeFileWriter::writeAtomically (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

bool SafeFileWriter::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    if (! secureExistingFile (file))
        return false;

    juce::MemoryOutputStream text;
    xml.writeTo (text);
    return writeAtomically (file, text.getData(), text.getDataSize());
}

bool SafeFileWriter::replaceContent (const juce::File& file, const void* data, size_t size)
{
    if (holdsExactly (file, data, size))
        return true;

    if (! secureExistingFile (file))
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    return writeAtomically (file, data, size);
}
