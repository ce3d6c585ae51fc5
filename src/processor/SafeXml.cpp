#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

namespace SafeXml
{
namespace
{
// Bytes are walked one by one: every character the scan looks for is ASCII, and in well-formed
// UTF-8 no byte of a multi-byte sequence is, so the scan stops where the parser stops, character
// by character. A non-ASCII character is let through only inside texts, values, comments, CDATA
// sections and instructions: the parser's tests for white space and name characters depend on
// the locale beyond ASCII, and the structure must not.
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The ASCII characters the parser takes into a name.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-';
}

bool isHexDigit (char c) noexcept
{
    return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0;
}

bool startsWith (const char* p, const char* prefix) noexcept
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// A character a reference may name: one a string can hold. The framework's writer gives every
// character past ASCII and every control character as a reference, so all of them are taken;
// zero ends a string, and a surrogate or a number past U+10FFFF is no character (the parser
// would put malformed UTF-8 into the value).
bool isCharacter (juce::uint32 c) noexcept
{
    return c >= 1 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

// The names of a parsed document go into the framework's global name pool, a sorted array, each
// new one moving all the names after it; names no longer used leave it only when it is collected,
// which the framework does at most every 30 seconds. Collected before each document, the pool
// holds only the names in use, so a document costs what its own names do, however many documents
// came just before it. (The pool locks itself; no document is read on the audio thread.)
void collectNamePool()
{
    juce::StringPool::getGlobalPool().garbageCollect();
}

class Scanner
{
public:
    // Where a document type declaration that only names the document's type stands in the text:
    // parse() blanks it out, so that the parser never reads one.
    struct NamedType
    {
        size_t start = 0, end = 0;
    };

    Scanner (const char* text, bool takeNamedType) noexcept
        : begin (text), p (text), namedTypeTaken (takeNamedType) {}

    NamedType getNamedType() const noexcept { return namedType; }

    bool mayBeParsed()
    {
        // A byte-order mark kept in the text (a WAV chunk's text is made without looking for
        // one): the parser may take it for white space or stop at it, so what follows is
        // checked as a document either way.
        if (startsWith (p, "\xef\xbb\xbf"))
            p += 3;

        for (;;)
        {
            skipSpace();

            // Anything else ends the parser's reading, unless its white space test steps over
            // it: beyond XML's four characters that test takes the vertical tab, the form feed
            // and, depending on the locale, characters past ASCII.
            if (*p != '<')
                return (*p & 0x80) == 0 && *p != '\v' && *p != '\f';

            // Instructions and comments; one left open ends the text for the parser too.
            if (p[1] == '?')
            {
                if (! skipPast (2, "?>"))
                    return true;
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (4, "-->"))
                    return true;
            }
            else if (startsWith (p, "<!DOCTYPE") && namedTypeTaken)
            {
                if (! documentTypeNamingOnly())
                    return false;
            }
            else
            {
                // The root (the parser reads nothing after its end), or a document type
                // declaration or something else the parser would take without bound.
                return isNameChar (p[1]) && element();
            }
        }
    }

private:
    const char* const begin;
    const char* p;
    const bool namedTypeTaken;
    NamedType namedType;
    int depth = 0; // elements open around the one being read
    int nodes = 0;
    juce::int64 indentation = 0;
    juce::int64 valueCopyBytes = 0;
    std::unordered_set<std::string_view> names;

    void skipSpace() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    // Past the first `closing` at least `skip` bytes on; false when there is none.
    bool skipPast (size_t skip, const char* closing) noexcept
    {
        const auto* end = std::strstr (p + skip, closing);

        if (end == nullptr)
            return false;

        p = end + std::strlen (closing);
        return true;
    }

    // At "<!DOCTYPE": one that names the root's type and at most an external definition (as SVG
    // editors write it), with no declarations of its own, once. The parser would only keep its
    // text for entities, and it never gets to see it.
    bool documentTypeNamingOnly()
    {
        if (namedType.end != 0)
            return false;

        const auto start = (size_t) (p - begin);
        p += 9;
        std::string_view typeName;

        if (! isSpace (*p))
            return false;

        skipSpace();

        if (! name (typeName))
            return false;

        const bool spaced = isSpace (*p);
        skipSpace();
        int literals = 0;

        if (spaced && (startsWith (p, "SYSTEM") || startsWith (p, "PUBLIC")))
        {
            literals = *p == 'S' ? 1 : 2;
            p += 6;
        }

        for (int i = 0; i < literals; ++i)
        {
            if (! isSpace (*p))
                return false;

            skipSpace();

            if (! literal())
                return false;
        }

        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        namedType = { start, (size_t) (p - begin) };
        return true;
    }

    // A quoted identifier or address: no markup in it.
    bool literal() noexcept
    {
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote; ++p)
            if (*p == 0 || *p == '<' || *p == '>' || *p == '[' || *p == ']')
                return false;

        ++p;
        return true;
    }

    bool countNode() noexcept
    {
        return ++nodes <= maxNodes;
    }

    bool name (std::string_view& result)
    {
        const auto* start = p;

        while (isNameChar (*p))
            ++p;

        result = std::string_view (start, (size_t) (p - start));

        if (result.empty() || (*p & 0x80) != 0)
            return false;

        names.insert (result);
        return (int) names.size() <= maxDistinctNames;
    }

    // At '&': one of the predefined entities or a numeric character reference.
    bool reference() noexcept
    {
        for (const auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (p, entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        if (p[1] != '#')
            return false;

        const bool hex = p[2] == 'x';
        p += hex ? 3 : 2;
        juce::uint32 code = 0;
        int digits = 0;

        for (; hex ? isHexDigit (*p) : (*p >= '0' && *p <= '9'); ++p)
        {
            if (++digits > (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);
        }

        if (digits == 0 || *p != ';' || ! isCharacter (code))
            return false;

        ++p;
        return true;
    }

    // At the opening quote.
    bool attributeValue()
    {
        const auto quote = *p++;
        const auto* start = p;

        for (;;)
        {
            const auto c = *p;

            if (c == quote)
            {
                ++p;
                return true;
            }

            if (c == 0)
                return false;

            if (c == '&')
            {
                valueCopyBytes += p - start;

                if (valueCopyBytes > maxValueCopyBytes || ! reference())
                    return false;

                continue;
            }

            ++p;
        }
    }

    // At '<' before a name.
    bool element()
    {
        ++p;
        std::string_view tag;

        if (! name (tag) || ! countNode())
            return false;

        for (int attributes = 0;; ++attributes)
        {
            skipSpace();
            const bool empty = p[0] == '/' && p[1] == '>';

            if (empty || *p == '>')
            {
                // The writer's indentation: the start and end tags' lines, and a line for each
                // attribute after the first, as it wraps them, aligned after the name.
                indentation += 4 * depth + juce::jmax (0, attributes - 1) * (2 * depth + (juce::int64) tag.size() + 1);

                if (indentation > maxIndentation)
                    return false;

                p += empty ? 2 : 1;

                if (empty)
                    return true;

                if (++depth > maxNestingDepth || ! content (tag))
                    return false;

                --depth;
                return true;
            }

            std::string_view attribute;

            if (attributes >= maxAttributesPerElement || ! name (attribute) || ! countNode())
                return false;

            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();

            if ((*p != '"' && *p != '\'') || ! attributeValue())
                return false;
        }
    }

    // After the start tag's '>': text, references, comments, CDATA sections and elements, up to
    // the end tag that names this element. The parser makes a node of each text between them
    // that is not white space alone, and of each CDATA section.
    bool content (std::string_view tag)
    {
        bool inText = false;

        for (int children = 0;;)
        {
            const auto c = *p;

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;

                inText = true;
                continue;
            }

            if (c != '<')
            {
                inText = inText || ! isSpace (c);
                ++p;
                continue;
            }

            if (startsWith (p, "<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;

                continue;
            }

            if (inText && ! countNode())
                return false;

            inText = false;

            if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast (9, "]]>") || ! countNode())
                    return false;
            }
            else if (p[1] == '/')
            {
                p += 2;

                if (std::strncmp (p, tag.data(), tag.size()) != 0)
                    return false;

                p += tag.size();
                skipSpace();

                if (*p != '>')
                    return false;

                ++p;
                return true;
            }
            else if (isNameChar (p[1]))
            {
                if (++children > maxChildrenPerElement || ! element())
                    return false;
            }
            else
            {
                return false; // an instruction, a declaration, "< name"
            }
        }
    }
};
} // namespace

bool mayBeParsed (const juce::String& text)
{
    // The framework's parser steps over a malformed UTF-8 sequence byte-count first and can run
    // past the terminating zero: only well-formed text is parsed.
    const auto* raw = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return false;

    if (! Scanner (raw, false).mayBeParsed())
        return false;

    collectNamePool();
    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto length = std::strlen (raw);

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) length))
        return {};

    Scanner scanner (raw, true);

    if (! scanner.mayBeParsed())
        return {};

    collectNamePool();
    const auto namedType = scanner.getNamedType();

    if (namedType.end == 0)
        return juce::parseXML (text);

    std::string blanked (raw, length);
    std::fill (blanked.begin() + (std::ptrdiff_t) namedType.start, blanked.begin() + (std::ptrdiff_t) namedType.end, ' ');
    return juce::parseXML (juce::String::fromUTF8 (blanked.data(), (int) blanked.size()));
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
{
    // At most what a string holds: a pipe, a device or a file that says it is empty but is not
    // gives no text, and so no document.
    const auto text = OutsideFile::readText (file, std::numeric_limits<int>::max());

    if (! text.has_value())
        return {};

    return parse (*text);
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
