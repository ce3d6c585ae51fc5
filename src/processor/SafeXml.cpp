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

bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;

    // Moves p past the next occurrence of the ASCII text; false when there is none.
    const auto skipPast = [&p] (const char* closing)
    {
        const int end = p.indexOf (juce::CharPointer_ASCII (closing));

        if (end < 0)
            return false;

        p += end + (int) std::strlen (closing);
        return true;
    };

    for (;;)
    {
        const int next = p.indexOf ((juce::juce_wchar) '<');

        if (next < 0)
            return false;

        p += next + 1;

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
        juce::juce_wchar quote = 0, previous = 0;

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

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // The framework's parser steps over a malformed UTF-8 sequence byte-count first and can run
    // past the terminating zero: only well-formed text is parsed.
    const auto* raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return {};

    if (hasInstructionInsideRoot (text) || nestsDeeperThan (text, maxNestingDepth))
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
