/*
 * Looks up files carried in the program's binary data by their original file name, and installs
 * them into a folder either one at a time or by unpacking a carried zip archive. Both ways end in
 * place(), which leaves an existing file alone when existing is keep or when holdsExactly accepts
 * it. Otherwise place() creates the parent folder, hands the bytes to SafeFileWriter::replaceFile,
 * and counts the replacement if the file was already there. carriedDefaultTheme() reads one entry
 * straight from the themes archive and writes nothing.
 */
#include "processor/FactoryContent.h"
#include "processor/Identifiers.h"
#include "processor/SafeFileWriter.h"

#include <QuarnelBinaryData.h>

FactoryContent::Resource FactoryContent::find (const juce::String& fileName)
{
    for (int i = 0; i < QuarnelBinaryData::namedResourceListSize; ++i)
    {
        const auto* name = QuarnelBinaryData::namedResourceList[i];

        if (fileName != QuarnelBinaryData::getNamedResourceOriginalFilename (name))
            continue;

        int size = 0;
        const auto* data = QuarnelBinaryData::getNamedResource (name, size);
        // A null pointer or a size of zero or less gives size 0, so isPresent() reports the
        // resource as absent.
        return { data, data != nullptr && size > 0 ? (size_t) size : 0 };
    }

    return {};
}

namespace
{
// One carried file put in place under the install's rules for an existing file.
bool place (const juce::File& target, const void* data, size_t size, FactoryContent::Existing existing, int* replaced)
{
    const bool there = target.exists();

    // With keep, an existing file stays even if its bytes differ.
    if (there && (existing == FactoryContent::Existing::keep || SafeFileWriter::holdsExactly (target, data, size)))
        return true;

    // Known to differ: replaced without reading it again.
    if (! target.getParentDirectory().createDirectory()
        || SafeFileWriter::replaceFile (target, data, size, SafeFileWriter::OldVersion::toTrash).failed())
        return false;

    // Only files that existed before are counted; newly created ones are not.
    if (there && replaced != nullptr)
        ++*replaced;

    return true;
}
} // namespace

bool FactoryContent::unpackArchive (const Resource& archive, const juce::File& folder, Existing existing, int* replaced)
{
    if (! archive.isPresent())
        return false;

    // The stream borrows the carried bytes without copying them (false), and the zip deletes the
    // stream when it is destroyed (true).
    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        // Backslashes become '/', so the checks below and getChildFile see one kind of separator.
        const auto name = entry->filename.replaceCharacter ('\\', '/');

        if (name.isEmpty() || name.startsWith ("__MACOSX/") || name == "__MACOSX")
            continue;

        const auto target = folder.getChildFile (name);

        // Skips names that would resolve outside the folder, such as "../x".
        if (! target.isAChildOf (folder))
            continue;

        if (name.endsWithChar ('/'))
        {
            if (! target.createDirectory())
                return false;
            continue;
        }

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;

        if (in == nullptr)
            return false;

        in->readIntoMemoryBlock (bytes);

        // A short read fails the whole unpack rather than writing a truncated file.
        if ((juce::int64) bytes.getSize() != entry->uncompressedSize)
            return false;

        if (! place (target, bytes.getData(), bytes.getSize(), existing, replaced))
            return false;
    }

    return true;
}

bool FactoryContent::writeResource (const Resource& resource, const juce::File& file, Existing existing, int* replaced)
{
    return resource.isPresent() && place (file, resource.data, resource.size, existing, replaced);
}

juce::String FactoryContent::defaultThemePath()
{
    return "Themes/" + ids::DEFAULT_THEME_NAME + "." + ids::THEME_EXTENSION;
}

juce::String FactoryContent::defaultThemeArtPath()
{
    return "Themes/" + ids::DEFAULT_SET_NAME + "/SVG";
}

juce::String FactoryContent::carriedDefaultTheme()
{
    const auto archive = find (themesArchive);

    if (! archive.isPresent())
        return {};

    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
    // The lookup uses the '/' path from defaultThemePath().
    const int index = zip.getIndexOfFileName (defaultThemePath());

    if (index < 0)
        return {};

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    return in != nullptr ? in->readEntireStreamAsString() : juce::String();
}
