#pragma once

#include <JuceHeader.h>

#include <memory>
#include <string_view>

/*  Reading the XML documents Quarnel is handed (host state, presets, themes, settings, theme
    art, and the XML texts of a WAV file, which the framework's WAV reader parses itself).

    The framework's parser takes far more than these documents use, and several of its features
    cost without bound or break it: it expands the entities of a document type declaration (an
    entity naming itself recurses until the stack overflows, one holding elements is parsed again
    at each of its references), it loops for ever on a processing instruction followed by text
    inside an element, it recurses once per level of nesting, it steps past the end of the text
    on malformed references and malformed UTF-8, and it copies an attribute value made so far at
    each run of text and each reference in it. So a text reaches the parser only when a scan that
    walks it as the parser does finds nothing but what Quarnel's documents and plain hand-written
    or exported XML use:

    - well-formed UTF-8 up to the first zero;
    - before the root element, white space (space, tab, line ends), comments and processing
      instructions (the declaration among them); a byte-order mark at the very start is checked
      past, as the parser may or may not step over it. No document type declaration, but for
      parse(): there one that names the root's type, at most an external definition (as SVG
      editors write it: `<!DOCTYPE svg PUBLIC "..." "...">`) and at most declarations of
      entities whose values are plain text (no markup or references) and of attribute lists (as
      older drawing programs write them) is taken out of the text before the parser sees it,
      each reference to one of its entities in values and text replaced by the entity's text as
      the parser would expand it; the parser then reads the text as though it had no
      declaration, and the text is checked again as it reads it;
    - elements with names of the ASCII characters the parser takes into names (letters, digits,
      '_', ':', '.', '-'), quoted attribute values, white space inside tags only between their
      parts, end tags that name the element they close; as content, text, comments, CDATA
      sections and elements. No processing instruction inside the root;
    - references to the five predefined entities (in parse() also to the declared ones), and
      numeric character references of at most 6 hexadecimal ("&#x") or 7 decimal digits that
      name a character a string holds: not zero, not a surrogate, not past U+10FFFF (the
      framework's writer gives every character past ASCII and every control character as one);
    - an attribute named "base64:..." (the framework's value tree reads it as a binary block,
      made and zeroed at the size its value gives before anything is decoded into it) only with
      a value as the framework's writer gives a block: the size in digits, a '.' and characters
      that fill it, no reference in it; or one without a '.', which the tree keeps as text;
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

// The parser builds an attribute value by appending each run of text and each reference to the
// value made so far, measuring it and copying it into a new block each time: twice the value
// made so far at each append, added up over the document. (None used by Quarnel's own
// documents, 2,022 by the most of real art; a path of 1,000 characters past ASCII, each written
// as a reference, 3 million, one of 2,048 characters of two bytes 8.4 million.)
constexpr juce::int64 maxValueAppendBytes = (juce::int64) 1 << 29;

// The same for appends to a value already past 16 kB (none used; real values with references
// are a few kilobytes long, a path at most 4 kB). In a process that has not yet freed a large
// block (a start, a host loading a project, the first sample), each new block of a value past
// 64 kB is mapped afresh from the system, or the heap's top given back and taken again:
// measured at up to 6 ns a byte counted, where values up to 64 kB cost about 0.03 ns. (The
// sanitizer build keeps each freed block aside a while and takes memory anew for each longer
// one: long values built by appends up to the first bound would take it hundreds of MB.) At
// either bound the appends cost at most about 0.1 s in the release build.
constexpr juce::int64 longValueBytes = 1 << 14;
constexpr juce::int64 maxLongValueAppendBytes = 1 << 24;

// The framework's getAllSubText() gives an element's text: that of its one child, or, for an
// element of two or more children (elements, CDATA sections and texts not white space alone),
// the texts of its whole subtree copied together, each such element around them copying them
// again. The bytes of text in the subtree of each element of two or more children, added up: a
// bound for a text whose sub-texts are taken (a WAV file's, whose reader takes them), none
// otherwise. Real iXML and axml texts hold a few kilobytes, nested a few levels: tens of
// kilobytes. At the bound the copies cost a few milliseconds in the release build, also in a
// process that has not yet freed a large block.
constexpr juce::int64 maxSubTextBytes = 1 << 22;

// What the parser, and the reader taking sub-texts after it, may still spend, as counted above:
// the texts checked with one allowance count together (a WAV file's two XML texts).
struct Allowance
{
    juce::int64 appendBytes = maxValueAppendBytes;
    juce::int64 longAppendBytes = maxLongValueAppendBytes;
    juce::int64 subTextBytes = maxSubTextBytes;
};

// What becomes of a document once read: only read (theme art, a WAV file's texts), or kept and
// written back by the framework's writer (settings, presets, themes, host states). The writer
// gives every character of an attribute value but letters, digits, space and a few signs as a
// reference ('&', quotes, '<', '>', line ends, tabs, control characters, characters past ASCII),
// and the parser appends each reference on its own: in a document written back, each such
// character is counted as the append it becomes, so that the document written back is taken
// again.
enum class Use
{
    readOnly,
    writtenBack
};

// References to the entities of a document type declaration in parse(), each written out in
// its place: the bytes written for them, at most the document's own bytes and
// entityExpansionAllowance more, and at most maxEntityExpansionBytes (2,194 used by real art),
// and their number (70 used; each is kept until the text is made). The text so made is checked
// and parsed as the document, so a document costs at most what one about twice its size costs:
// a 7 kB file of references to an entity of 3,500 characters made 4 MB of text, now 71 kB.
constexpr juce::int64 entityExpansionAllowance = 1 << 16;
constexpr juce::int64 maxEntityExpansionBytes = 1 << 22;
constexpr int maxEntityReferences = 1 << 12;

// True when the text may go to the framework's parser as it is (see above): for a text the
// framework parses itself, so one with any document type declaration is refused. Like parse(),
// it collects the framework's name pool for the parse that follows (see maxDistinctNames).
bool mayBeParsed (const juce::String& text, Use use = Use::readOnly);

// The same for a text only read whose sub-texts are taken, what the parser and the reader spend
// taken from the allowance.
bool mayBeParsed (const juce::String& text, Allowance& allowance);

// The document element, or null when the text does not parse or is refused; a document type
// declaration as above is taken out first and its entities written out.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Use use = Use::readOnly);

// The same for a reader that pays for what it reads: a text with a document type declaration is
// read again as the text made of it (the declaration taken out, its entities written out), and
// checked and parsed as that text. `madeBytes` gives the bytes of the text made (0 when none
// was); one of more than `maxMadeBytes` is not made, and the document is refused.
// `distinctNames` gives the different element and attribute names the parser put into the
// framework's name pool (0 when the parser did not run): each is inserted among the names the
// program holds there, and taken out again when the pool is collected before the next document.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Use use, juce::int64 maxMadeBytes, juce::int64& madeBytes, int& distinctNames);

// The file's text (UTF-8, or UTF-16 with a byte-order mark) parsed as above, read only when the
// file is a regular one (see OutsideFile): a pipe or a device gives null.
std::unique_ptr<juce::XmlElement> parse (const juce::File& file, Use use = Use::readOnly);

// The framework's binary state block (a magic word, the text's length, the text), read as
// juce::AudioProcessor::getXmlFromBinary reads it, then parsed as above as a document written
// back (the host keeps the state the processor writes).
std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);

// A binary block's value as the framework's writer gives it (MemoryBlock::toBase64Encoding):
// the block's size in decimal digits, a '.', and characters from '+' to 'z' that fill that
// size. The framework makes and zeroes a block of the size before the first '.' (read as an
// int: a minus sign, or digits past an int, ask for exabytes) before it decodes six bits from
// each such character after it.
bool isWrittenBlock (std::string_view value) noexcept;
} // namespace SafeXml
