#include "wrappers/StandaloneSettings.h"

#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"
#include "processor/SettingsFile.h"
#include "wrappers/OutsideFile.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace StandaloneSettings
{
bool mayBeRead (const juce::File& file)
{
    if (! file.exists() || file.isDirectory())
        return true;

    const auto bytes = OutsideFile::read (file, std::numeric_limits<int>::max());

    if (! bytes.has_value())
        return false;

    // The binary form, which the framework reads as a count of values and that many texts
    // (compressed, without bound on what they expand to): the program writes XML.
    if (bytes->getSize() >= 4 && (std::memcmp (bytes->getData(), "PROP", 4) == 0 || std::memcmp (bytes->getData(), "CPRP", 4) == 0))
        return false;

    // As the framework reads a file's text (UTF-8, or UTF-16 after its byte-order mark).
    const auto text = juce::String::createStringFromData (bytes->getData(), (int) bytes->getSize());

    if (! SafeXml::mayBeParsed (text, SafeXml::Use::writtenBack))
        return false;

    const auto document = juce::parseXML (text);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return false;

    int values = 0;

    for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
    {
        if (++values > maxValues)
            return false;

        if (value->getStringAttribute ("name").isEmpty())
            continue;

        const auto* element = value->getFirstChildElement();
        const auto held = element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : value->getStringAttribute ("val");

        if (! SafeXml::mayBeParsed (held, SafeXml::Use::writtenBack))
            return false;
    }

    return true;
}

bool keepAsideIfUnreadable (const juce::File& file)
{
    if (mayBeRead (file))
        return true;

    // A pipe or a device is neither read nor renamed.
    if (OutsideFile::isSpecial (file))
        return false;

    const auto damaged = SafeFileWriter::resolveLinks (file);

    if (damaged == juce::File())
        return false;

    const auto copy = SettingsFile::damagedCopyFor (damaged);
    return std::rename (damaged.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0;
}
} // namespace StandaloneSettings
