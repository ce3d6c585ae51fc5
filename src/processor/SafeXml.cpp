#include "processor/SafeXml.h"

#include <cstring>

namespace SafeXml
{
bool hasInstructionInsideRoot (const juce::String& text)
{
    auto p = text.getCharPointer();

    // Skip what may stand before the root: white space, the declaration and other
    // instructions, comments and a document type.
    for (;;)
    {
        p = p.findEndOfWhitespace();

        if (*p != '<')
            break;

        const char* closing = nullptr;
        int skip = 0;

        if (p[1] == '?')
        {
            closing = "?>";
            skip = 2;
        }
        else if (p[1] == '!' && p[2] == '-' && p[3] == '-')
        {
            closing = "-->";
            skip = 4;
        }
        else if (p[1] == '!')
        {
            closing = ">";
            skip = 2;
        }
        else
        {
            break;
        }

        p += skip;
        const int end = p.indexOf (juce::CharPointer_ASCII (closing));

        if (end < 0)
            return false; // no root at all: the parser gives up by itself

        p += end + (int) std::strlen (closing);
    }

    return p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // The framework's parser steps over a malformed UTF-8 sequence byte-count first and can run
    // past the terminating zero: only well-formed text is parsed.
    const auto* raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return {};

    if (hasInstructionInsideRoot (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parse (file.loadFileAsString());
}

std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, stringLength)));
}
} // namespace SafeXml
