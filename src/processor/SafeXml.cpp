#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The characters the framework's writer puts into an attribute value as they are: every other
// one (a quote, '&', '<', '>', a line end, a tab, a control character, a character past ASCII)
// it writes as a reference.
bool writtenAsItIs (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);
}

// The bytes of the UTF-8 character that starts with this byte (the text is well-formed).
int characterBytes (char c) noexcept
{
    const auto b = (unsigned char) c;
    return b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
}

// The framework's value tree reads an attribute whose name starts with "base64:" as a binary
// block (MemoryBlock::fromBase64Encoding): it makes and zeroes a block of the size written before
// the first '.', read as an int, then decodes six bits from each character from '+' to 'z'
// after it into the block, and the tree copies it. A size of a few digits asks for gigabytes,
// whatever follows (a minus sign for exabytes, which ends the program), so the value of such an
// attribute passes only as the program's writer writes it: no '.' at all (the tree keeps it as
// text), or the size in digits and a '.', the size one the characters after it fill, and no
// reference anywhere (one could write any size).
bool isBlockName (std::string_view name) noexcept
{
    return name.substr (0, 7) == "base64:";
}

bool isFillableBlock (std::string_view value) noexcept
{
    return value.find ('&') == std::string_view::npos && (value.find ('.') == std::string_view::npos || isWrittenBlock (value));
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

// An entity of a document type declaration: the bytes of its value, which the parser would
// append to a value or text at each reference, and the text written in place of a reference
// (a quote, which could end a value, and a carriage return, which the parser reads as a line
// end in content, written as references), written only where a reference is written out.
struct Entity
{
    std::string_view value;
    int bytes = 0;
    juce::int64 written = 0;

    explicit Entity (std::string_view valueInText) : value (valueInText), bytes ((int) valueInText.size()), written ((juce::int64) valueInText.size())
    {
        for (const auto c : value)
            written += c == '"' || c == '\'' ? 5 : c == '\r' ? 4 : 0;
    }

    void writeTo (std::string& text) const
    {
        for (const auto c : value)
        {
            if (c == '"')
                text += "&quot;";
            else if (c == '\'')
                text += "&apos;";
            else if (c == '\r')
                text += "&#13;";
            else
                text += c;
        }
    }
};

class Scanner
{
public:
    // A reference to an entity the document type declaration gives, in the text, and what is
    // written in its place.
    struct Substitution
    {
        size_t start = 0, end = 0;
        const Entity* entity = nullptr;
    };

    Scanner (const char* text, bool takeDocumentType, Use use, Allowance& spending) noexcept
        : begin (text), p (text), documentTypeTaken (takeDocumentType), writtenBack (use == Use::writtenBack), allowance (spending)
    {
        // What the references may write out: a document costs no more than one about twice its
        // size.
        if (takeDocumentType)
            expansionLimit = std::min (maxEntityExpansionBytes, entityExpansionAllowance + (juce::int64) std::strlen (text));
    }

    // Where the document type declaration stands in the text (an empty range when there is
    // none), and the references to its entities, in the order they come.
    std::pair<size_t, size_t> getDocumentType() const noexcept { return documentType; }
    const std::vector<Substitution>& getSubstitutions() const noexcept { return substitutions; }

    // The different element and attribute names read so far.
    int getDistinctNames() const noexcept { return (int) names.size(); }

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
            else if (startsWith (p, "<!DOCTYPE") && documentTypeTaken)
            {
                if (! documentTypeDeclaration())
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
    const bool documentTypeTaken;
    const bool writtenBack;
    std::pair<size_t, size_t> documentType;
    std::map<std::string_view, Entity> entities;
    std::vector<Substitution> substitutions;
    juce::int64 expandedBytes = 0, expansionLimit = 0;
    int depth = 0; // elements open around the one being read
    int nodes = 0;
    juce::int64 indentation = 0;
    Allowance& allowance;
    std::unordered_set<std::string_view> names;
    juce::int64 textBytes = 0; // of the content read so far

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

    // At "<!DOCTYPE", once: the root's type, at most an external definition (as SVG editors
    // write it) and at most an internal subset of plain declarations (see internalSubset).
    bool documentTypeDeclaration()
    {
        if (documentType.second != 0)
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

            if (! literal (false))
                return false;
        }

        skipSpace();

        if (*p == '[')
        {
            if (! internalSubset())
                return false;

            skipSpace();
        }

        if (*p != '>')
            return false;

        ++p;
        documentType = { start, (size_t) (p - begin) };
        return true;
    }

    // After "<!DOCTYPE name" and its definition, at '[': declarations of entities whose values
    // are plain text, and attribute list declarations (which the parser ignores), up to ']'.
    // With the declaration in the text, the parser would find its end by counting '<' and '>',
    // split its subset into tokens at each white space character (keeping double-quoted strings
    // whole), and take an entity's value from the token after the first token of its name that
    // follows a token "<!ENTITY". So a declaration stands apart from the next by white space, an
    // entity's name and value each follow a single white space character, and no literal holds
    // what would end a token, a string or the declaration elsewhere than XML does.
    bool internalSubset()
    {
        for (++p;;)
        {
            skipSpace();

            if (*p == ']')
            {
                ++p;
                return true;
            }

            if (startsWith (p, "<!ENTITY"))
            {
                p += 8;

                if (! entityDeclaration())
                    return false;
            }
            else if (startsWith (p, "<!ATTLIST"))
            {
                p += 9;

                if (! attributeListDeclaration())
                    return false;
            }
            else
            {
                return false; // parameter entities, elements, notations, comments, instructions
            }

            if (! isSpace (*p) && *p != ']')
                return false;
        }
    }

    // After "<!ENTITY": a name and a literal value of plain text, kept in `entities` (the first
    // declaration of a name is the one used). A name the parser takes for a predefined entity
    // whatever its case is refused, and so is "SYSTEM" before a literal at the subset's end,
    // which would make the parser look for an external definition instead.
    bool entityDeclaration()
    {
        std::string_view entityName, value;

        if (! isSpace (*p))
            return false;

        ++p;

        if (! name (entityName) || ! isSpace (*p))
            return false;

        ++p;

        if (! literal (value, true))
            return false;

        const juce::String nameText (entityName.data(), entityName.size());

        for (const auto* predefined : { "amp", "lt", "gt", "quot", "apos", "system" })
            if (nameText.equalsIgnoreCase (predefined))
                return false;

        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        entities.try_emplace (entityName, value);
        return true;
    }

    // After "<!ATTLIST": names, keywords, enumerations and literal default values, up to '>'.
    // A keyword "SYSTEM" before a literal at the subset's end would make the parser look for an
    // external definition instead, so it is refused.
    bool attributeListDeclaration()
    {
        if (! isSpace (*p))
            return false;

        for (int parts = 0;; ++parts)
        {
            skipSpace();

            if (*p == '>')
            {
                ++p;
                return parts > 0;
            }

            if (*p == '"' || *p == '\'')
            {
                if (! literal (true))
                    return false;

                continue;
            }

            const auto* start = p;

            while (isNameChar (*p) || *p == '#' || *p == '(' || *p == ')' || *p == '|')
                ++p;

            if (p == start || juce::String (start, (size_t) (p - start)).equalsIgnoreCase ("system"))
                return false;
        }
    }

    // A quoted literal: no markup or brackets in it, and no double quote within single quotes (the
    // parser's tokens keep only double-quoted strings whole). One of the internal subset (`plain`)
    // holds no references or parameter entity references either, and within single quotes no
    // white space.
    bool literal (std::string_view& value, bool plain) noexcept
    {
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        const auto* start = ++p;

        for (; *p != quote; ++p)
        {
            const auto c = *p;

            if (c == 0 || c == '<' || c == '>' || c == '[' || c == ']' || (quote == '\'' && c == '"')
                || (plain && (c == '&' || c == '%' || (quote == '\'' && isSpace (c)))))
                return false;
        }

        value = std::string_view (start, (size_t) (p - start));
        ++p;
        return true;
    }

    // An identifier or address of the external definition, or a default value of an attribute
    // list.
    bool literal (bool plain) noexcept
    {
        std::string_view value;
        return literal (value, plain);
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

    // At '&': one of the predefined entities or a numeric character reference. `bytes` is what
    // it adds to the text, in UTF-8.
    bool reference (int& bytes) noexcept
    {
        for (const auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (p, entity))
            {
                p += std::strlen (entity);
                bytes = 1;
                return true;
            }
        }

        if (p[1] != '#')
            return declaredEntity (bytes);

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
        bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        return true;
    }

    // At '&' before a name: a reference to an entity the document type declaration gives. It is
    // written out in its place before the parser sees the text.
    bool declaredEntity (int& bytes)
    {
        const auto* start = p++;

        while (isNameChar (*p))
            ++p;

        const auto found = entities.find (std::string_view (start + 1, (size_t) (p - start - 1)));

        if (found == entities.end() || *p != ';')
            return false;

        ++p;
        expandedBytes += found->second.written;

        if (expandedBytes > expansionLimit || (int) substitutions.size() >= maxEntityReferences)
            return false;

        substitutions.push_back ({ (size_t) (start - begin), (size_t) (p - begin), &found->second });
        bytes = found->second.bytes;
        return true;
    }

    // At the opening quote. The parser builds the value by appending each run of text and each
    // reference to the value made so far, and each append measures that value and copies it
    // into a new block of exactly the new size: it costs twice the value made so far.
    bool attributeValue()
    {
        const auto quote = *p++;
        juce::int64 length = 0;

        const auto append = [&] (juce::int64 bytes)
        {
            if (bytes > 0)
            {
                allowance.appendBytes -= 2 * length;

                if (length >= longValueBytes)
                    allowance.longAppendBytes -= 2 * length;

                length += bytes;
            }

            return allowance.appendBytes >= 0 && allowance.longAppendBytes >= 0;
        };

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
                int bytes = 0;

                if (! reference (bytes) || ! append (bytes))
                    return false;

                continue;
            }

            // A run of text; in a document written back, each character the writer gives as a
            // reference is counted as the append it becomes when the document is read again.
            const auto* run = p;

            while (*p != quote && *p != '&' && *p != 0)
            {
                if (writtenBack && ! writtenAsItIs (*p))
                {
                    const auto bytes = characterBytes (*p);

                    if (! append (p - run) || ! append (bytes))
                        return false;

                    p += bytes;
                    run = p;
                    continue;
                }

                ++p;
            }

            if (! append (p - run))
                return false;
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

                const auto textBefore = textBytes;
                int children = 0;

                if (++depth > maxNestingDepth || ! content (tag, children))
                    return false;

                --depth;

                // The text of an element of two or more children is copied when its sub-text is
                // taken, and again at each such element around it.
                if (children >= 2)
                    allowance.subTextBytes -= textBytes - textBefore;

                return allowance.subTextBytes >= 0;
            }

            std::string_view attribute;

            if (attributes >= maxAttributesPerElement || ! name (attribute) || ! countNode())
                return false;

            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();

            const auto* value = p + 1;

            if ((*p != '"' && *p != '\'') || ! attributeValue())
                return false;

            if (isBlockName (attribute) && ! isFillableBlock (std::string_view (value, (size_t) (p - 1 - value))))
                return false;
        }
    }

    // After the start tag's '>': text, references, comments, CDATA sections and elements, up to
    // the end tag that names this element. The parser makes a node of each text between them
    // that is not white space alone, and of each CDATA section: `children` counts them and the
    // elements. The bytes of text, references and CDATA sections, white space among them, are
    // added to textBytes.
    bool content (std::string_view tag, int& children)
    {
        bool inText = false;

        for (int elements = 0;;)
        {
            const auto c = *p;

            if (c == 0)
                return false;

            if (c == '&')
            {
                int bytes = 0;

                if (! reference (bytes))
                    return false;

                inText = true;
                textBytes += bytes;
                continue;
            }

            if (c != '<')
            {
                inText = inText || ! isSpace (c);
                ++textBytes;
                ++p;
                continue;
            }

            if (startsWith (p, "<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;

                continue;
            }

            if (inText)
            {
                ++children;

                if (! countNode())
                    return false;
            }

            inText = false;

            if (startsWith (p, "<![CDATA["))
            {
                const auto* start = p;

                if (! skipPast (9, "]]>") || ! countNode())
                    return false;

                ++children;
                textBytes += p - start;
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
                ++children;

                if (++elements > maxChildrenPerElement || ! element())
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

namespace
{
// The text let through as it is, its spending taken from the allowance; `distinctNames`, when
// given, the different names it holds.
bool scanned (const juce::String& text, Use use, Allowance& allowance, int* distinctNames = nullptr)
{
    // The framework's parser steps over a malformed UTF-8 sequence byte-count first and can run
    // past the terminating zero: only well-formed text is parsed.
    const auto* raw = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return false;

    Scanner scanner (raw, false, use, allowance);

    if (! scanner.mayBeParsed())
        return false;

    if (distinctNames != nullptr)
        *distinctNames = scanner.getDistinctNames();

    collectNamePool();
    return true;
}

// An allowance whose sub-texts are not taken.
Allowance ofTheParser()
{
    Allowance allowance;
    allowance.subTextBytes = std::numeric_limits<juce::int64>::max();
    return allowance;
}
} // namespace

bool mayBeParsed (const juce::String& text, Use use)
{
    auto allowance = ofTheParser();
    return scanned (text, use, allowance);
}

bool mayBeParsed (const juce::String& text, Allowance& allowance)
{
    return scanned (text, Use::readOnly, allowance);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Use use)
{
    juce::int64 madeBytes = 0;
    int distinctNames = 0;
    return parse (text, use, std::numeric_limits<juce::int64>::max(), madeBytes, distinctNames);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Use use, juce::int64 maxMadeBytes, juce::int64& madeBytes, int& distinctNames)
{
    madeBytes = 0;
    distinctNames = 0;
    const auto* raw = text.toRawUTF8();
    const auto length = std::strlen (raw);

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) length))
        return {};

    auto allowance = ofTheParser();
    Scanner scanner (raw, true, use, allowance);

    if (! scanner.mayBeParsed())
        return {};

    const auto [typeStart, typeEnd] = scanner.getDocumentType();

    if (typeEnd == 0)
    {
        collectNamePool();
        distinctNames = scanner.getDistinctNames();
        return juce::parseXML (text);
    }

    // The text without its document type declaration, each reference to one of its entities
    // written out, checked again as the text the parser reads: made only when the reader has
    // room for it.
    auto made = (juce::int64) (length - (typeEnd - typeStart));

    for (const auto& substitution : scanner.getSubstitutions())
        made += substitution.entity->written - (juce::int64) (substitution.end - substitution.start);

    if (made > maxMadeBytes)
        return {};

    madeBytes = made;
    std::string plain;
    plain.reserve ((size_t) made);
    plain.append (raw, typeStart);
    auto from = typeEnd;

    for (const auto& substitution : scanner.getSubstitutions())
    {
        plain.append (raw + from, substitution.start - from);
        substitution.entity->writeTo (plain);
        from = substitution.end;
    }

    plain.append (raw + from, length - from);
    const auto plainText = juce::String::fromUTF8 (plain.data(), (int) plain.size());

    auto madeAllowance = ofTheParser();

    if (! scanned (plainText, use, madeAllowance, &distinctNames))
        return {};

    return juce::parseXML (plainText);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file, Use use)
{
    // At most what a string holds: a pipe, a device or a file that says it is empty but is not
    // gives no text, and so no document.
    const auto text = OutsideFile::readText (file, std::numeric_limits<int>::max());

    if (! text.has_value())
        return {};

    return parse (*text, use);
}

std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (stringLength <= 0)
        return {};

    return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, stringLength)), Use::writtenBack);
}

bool isWrittenBlock (std::string_view value) noexcept
{
    const auto dot = value.find ('.');

    if (dot == std::string_view::npos)
        return false;

    juce::int64 characters = 0;

    for (const auto c : value.substr (dot + 1))
        characters += c >= '+' && c <= 'z' ? 1 : 0;

    const auto fillable = characters * 6 / 8;
    juce::int64 size = 0;

    for (const auto c : value.substr (0, dot))
    {
        if (c < '0' || c > '9')
            return false;

        size = size * 10 + (c - '0');

        if (size > fillable)
            return false;
    }

    return true;
}
} // namespace SafeXml
