#pragma once

#include <JuceHeader.h>

#include <memory>

/*  Reading the XML documents Quarnel is handed (host state, presets, themes, settings).

    The framework's parser never returns from a document that holds a processing instruction
    ("<?...?>") inside an element followed by text: it rolls back to the instruction and skips
    it again, for ever. No document Quarnel writes holds one after its declaration, so such a
    document is refused here, as one that does not parse. The parser also recurses once per
    level of element nesting, so a deeply nested document overflows the stack; documents nested
    deeper than maxNestingDepth are refused the same way (Quarnel's own documents and art nest a
    few levels). And the parser steps past the terminating zero of a text that ends inside a
    hexadecimal character reference ("&#x1F"), reading beyond it. Such a text is refused too,
    and so is one with an ampersand right before a '<': from there to the next ';' the parser
    reads the text again as a document of its own, which can end just so. Neither occurs in
    well-formed XML. Everything else goes to the framework's parser unchanged.
*/
namespace SafeXml
{
// True when a processing instruction starts anywhere after the root element's start tag.
bool hasInstructionInsideRoot (const juce::String& text);

constexpr int maxNestingDepth = 256;

// True when elements open inside one another more than maxDepth levels deep at some point of
// the text (comments, CDATA sections, instructions and declarations do not count).
bool nestsDeeperThan (const juce::String& text, int maxDepth);

// True when the parser could read past the end of the text or of a part it reads again: the
// text ends with "&#x" or "&#X" and at most 8 hexadecimal digits, or holds "&<".
bool mayReadPastTheEnd (const juce::String& text);

// True when the text may go to the framework's parser: well-formed UTF-8 up to its first zero
// (the parser steps over a malformed sequence by one count in one place and another in the next,
// and so runs past the end), and none of the above.
bool mayBeParsed (const juce::String& text);

// The document element, or null when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The file's text (UTF-8, or UTF-16 with a byte-order mark) parsed as above.
std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

// The framework's binary state block (a magic word, the text's length, the text), read as
// juce::AudioProcessor::getXmlFromBinary reads it, then parsed as above.
std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);
} // namespace SafeXml
