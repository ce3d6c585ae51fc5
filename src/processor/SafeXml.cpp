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
        const auto* end = std::strstr (p.getAddress(), closing);

        if (end == nullptr)
            return false; // no root at all: the parser gives up by itself

        p = juce::CharPointer_UTF8 (end + std::strlen (closing));
    }

    // Byte searches: the markers are ASCII, and no byte of a multi-byte UTF-8 sequence is.
    return std::strstr (p.getAddress(), "<?") != nullptr;
}

bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    // Read byte by byte: every character looked for is ASCII, and no byte of a multi-byte UTF-8
    // sequence is.
    const char* p = text.toRawUTF8();
    int depth = 0;

    // Moves p past the next occurrence of the ASCII text; false when there is none.
    const auto skipPast = [&p] (const char* closing)
    {
        const auto* end = std::strstr (p, closing);

        if (end == nullptr)
            return false;

        p = end + std::strlen (closing);
        return true;
    };

    for (;;)
    {
        const auto* next = std::strchr (p, '<');

        if (next == nullptr)
            return false;

        p = next + 1;

        if (*p == '/')
        {
            --depth;
            continue;
        }

        if (*p == '?')
        {
            if (! skipPast ("?>"))
                return false;
            continue;
        }

        if (*p == '!')
        {
            if (p[1] == '-' && p[2] == '-' ? ! skipPast ("-->") : p[1] == '[' ? ! skipPast ("]]>")
                                                                              : ! skipPast (">"))
                return false;
            continue;
        }

        // An element's start tag: to its end, quoted attribute values skipped; "/>" closes it.
        char quote = 0, previous = 0;

        for (;; ++p)
        {
            const auto c = *p;

            if (c == 0)
                return false;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }

            previous = c;
        }

        if (previous != '/' && ++depth > maxDepth)
            return true;
    }
}

bool mayReadPastTheEnd (const juce::String& text)
{
    // Byte by byte: hexadecimal digits and the markers are ASCII.
    const char* start = text.toRawUTF8();

    if (std::strstr (start, "&<") != nullptr)
        return true;

    const char* p = start + std::strlen (start);
    int digits = 0;

    while (p > start && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[-1]) >= 0)
    {
        --p;
        ++digits;
    }

    // A reference of more digits stops at its ninth, before the end.
    return digits <= 8 && p - start >= 3 && p[-3] == '&' && p[-2] == '#' && (p[-1] == 'x' || p[-1] == 'X');
}

bool mayBeParsed (const juce::String& text)
{
    // The framework's parser steps over a malformed UTF-8 sequence byte-count first and can run
    // past the terminating zero: only well-formed text is parsed.
    const auto* raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return false;

    return ! hasInstructionInsideRoot (text) && ! nestsDeeperThan (text, maxNestingDepth) && ! mayReadPastTheEnd (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (! mayBeParsed (text))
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
