#pragma once

#include <JuceHeader.h>

#include <memory>

/*  Reading the XML documents Quarnel is handed (host state, presets, themes, settings, theme
    art, and the XML texts of a WAV file, which the framework's WAV reader parses itself).

    The framework's parser takes far more than these documents use, and several of its features
    cost without bound or break it: it expands the entities of a document type declaration (an
    entity naming itself recurses until the stack overflows, one holding elements is parsed again
    at each of its references), it loops for ever on a processing instruction followed by text
    inside an element, it recurses once per level of nesting, it steps past the end of the text
    on malformed references and malformed UTF-8, and it copies an attribute value made so far at
    each reference in it. So a text reaches the parser only when a scan that walks it as the
    parser does finds nothing but what Quarnel's documents and plain hand-written or exported XML
    use:

    - well-formed UTF-8 up to the first zero;
    - before the root element, white space (space, tab, line ends), comments and processing
      instructions (the declaration among them); a byte-order mark at the very start is checked
      past, as the parser may or may not step over it. No document type declaration, but for
      parse(): there one that only names the root's type and an external definition (as SVG
      editors write it: `<!DOCTYPE svg PUBLIC "..." "...">`, no declarations of its own) is
      blanked out before the parser sees the text, which it then reads as though it had none;
    - elements with names of the ASCII characters the parser takes into names (letters, digits,
      '_', ':', '.', '-'), quoted attribute values, white space inside tags only between their
      parts, end tags that name the element they close; as content, text, comments, CDATA
      sections and elements. No processing instruction inside the root;
    - references to the five predefined entities, and numeric character references of at most 6
      hexadecimal ("&#x") or 7 decimal digits that name a character a string holds: not zero,
      not a surrogate, not past U+10FFFF (the framework's writer gives every character past
      ASCII and every control character as one);
    - each feature within its bound below, set well above what Quarnel's own documents use.

    White space is ASCII only wherever it separates parts: beyond ASCII, the parser's tests for
    white space and name characters depend on the locale, and the structure must not. The parser
    reads nothing after the root element's end, so nothing there is looked at; a text in which
    the first thing after the prolog is not a '<' (or whose prolog runs to its end) gives no
    document and is let through, as the parser reads no further. Everything else is refused as a
    document that does not parse: each caller handles it as it handles a damaged document of its
    kind.

    The figures beside each bound are the most Quarnel's own documents use: the factory presets
    and themes, a state and a preset with both samples embedded (1 MB), the settings with the
    theme set up and every controller learnt. The worst documents each bound lets through, at
    1 MB and 10 MB, are measured through every reader by bench/XmlBench.cpp.
*/
namespace SafeXml
{
// Elements open inside one another: the parser recurses per level (3 used; art nests more).
constexpr int maxNestingDepth = 256;

// Different element and attribute names in one document: each new one is inserted into the
// framework's global name pool, a sorted array, at a cost that grows with the pool (506 used).
// The pool is collected before each document, so that it holds only the names in use.
constexpr int maxDistinctNames = 4096;

// Attributes of one element: property look-ups and the writer scan an element's list (44 used).
constexpr int maxAttributesPerElement = 256;

// Child elements of one element: some loaders remove children one at a time (2,221 used).
constexpr int maxChildrenPerElement = 16384;

// Elements, attributes and texts that are not white space alone, CDATA sections among them (the
// parser makes a node of each): what the program builds of a document takes a few hundred bytes
// for each, however few the text gave it (6,782 used).
constexpr int maxNodes = 1 << 17;

// The framework's writer indents each element's start and end tags by two spaces a level, and
// each attribute it wraps onto a line of its own by that and the element's name: the spaces it
// may write for the document, added up. Settings are read and written back whole (42,162 used).
constexpr juce::int64 maxIndentation = 1 << 22;

// The parser copies an attribute value made so far at each reference in it: the bytes before
// each reference in its value, added up over the document (none used; a path of 1,000
// characters past ASCII, each written as a reference, adds about 4 million).
constexpr juce::int64 maxValueCopyBytes = (juce::int64) 1 << 32;

// True when the text may go to the framework's parser as it is (see above): for a text the
// framework parses itself, so one with any document type declaration is refused. Like parse(),
// it collects the framework's name pool for the parse that follows (see maxDistinctNames).
bool mayBeParsed (const juce::String& text);

// The document element, or null when the text does not parse or is refused; a document type
// declaration that only names the type is blanked out first (see above).
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The file's text (UTF-8, or UTF-16 with a byte-order mark) parsed as above, read only when the
// file is a regular one (see OutsideFile): a pipe or a device gives null.
std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

// The framework's binary state block (a magic word, the text's length, the text), read as
// juce::AudioProcessor::getXmlFromBinary reads it, then parsed as above.
std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);
} // namespace SafeXml
