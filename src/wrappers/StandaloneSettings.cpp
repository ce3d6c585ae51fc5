#include "wrappers/StandaloneSettings.h"

#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"
#include "processor/SettingsFile.h"
#include "wrappers/OutsideFile.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace StandaloneSettings
{
namespace
{
// The framework first reads this many bytes of the file (with a zero after them) to see the
// root's name, and then the whole file.
constexpr size_t headBytes = 8192;

// Well-formed UTF-8 without a zero byte, as an editor writes it (the framework's writer gives
// every character past ASCII as a reference). The framework parses the file's bytes as they
// are: its parser steps over as many bytes as a lead byte announces, whatever they are (a
// closing quote, the zero that ends the text), and decodes an overlong form as the ASCII
// character it hides.
bool isWellFormedUtf8 (const juce::uint8* data, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = data[i];

        if (lead != 0 && lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the second byte follows from the lead (no overlong form, no surrogate,
        // nothing past U+10FFFF); the others are continuation bytes.
        size_t extra = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        else
            return false;

        if (size - i - 1 < extra || data[i + 1] < low || data[i + 1] > high)
            return false;

        for (size_t k = 2; k <= extra; ++k)
            if ((data[i + k] & 0xc0) != 0x80)
                return false;

        i += 1 + extra;
    }

    return true;
}

// Where the root element's start tag ends (the byte after its '>'), walked as the parser walks
// it, in a text SafeXml let through: before the root only white space, comments and
// instructions, and in the tag no '>' but its end outside its quoted values. npos when the text
// has no root.
size_t endOfRootStartTag (std::string_view text) noexcept
{
    size_t i = 0;

    for (;;)
    {
        i = text.find_first_not_of (" \t\r\n", i);

        if (i == std::string_view::npos || text[i] != '<')
            return std::string_view::npos;

        // An instruction or a comment: its end is looked for past its opening.
        const auto instruction = text.compare (i, 2, "<?") == 0;

        if (! instruction && text.compare (i, 4, "<!--") != 0)
            break;

        const auto closing = instruction ? std::string_view ("?>") : std::string_view ("-->");
        i = text.find (closing, i + (instruction ? 2 : 4));

        if (i == std::string_view::npos)
            return i;

        i += closing.size();
    }

    for (char quote = 0; ++i < text.size();)
    {
        const auto c = text[i];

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
            return i + 1;
        }
    }

    return std::string_view::npos;
}

// The processor's state as the framework writes it: a binary block (SafeXml::isWrittenBlock).
bool isWrittenState (const juce::String& value)
{
    return value.indexOfChar ('.') > 0 && SafeXml::isWrittenBlock (value.toStdString());
}

// The channels an audio setup turns on, as the device manager writes them: a binary number, a
// bit for each channel, of at most maxChannelDigits digits.
bool isWrittenChannels (const juce::String& channels)
{
    return channels.length() <= maxChannelDigits && channels.containsOnly ("01");
}

// The framework's first read of the file: its first headBytes bytes, or all of a shorter one.
std::optional<juce::MemoryBlock> firstRead (const juce::File& file)
{
    if (OutsideFile::isSpecial (file))
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock head;
    juce::MemoryOutputStream (head, false).writeFromInputStream (in, (juce::int64) headBytes);
    return head;
}

// UTF-16 behind its byte-order mark, as the framework tells it (after more than two bytes).
bool isUtf16 (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    return bytes.getSize() > 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
}
} // namespace

bool mayBeRead (const juce::File& file)
{
    if (! file.exists() || file.isDirectory())
        return true;

    // UTF-16 is read only as far as the framework's first read: nothing past it is parsed.
    auto bytes = firstRead (file);

    if (bytes.has_value() && ! isUtf16 (*bytes))
        bytes = OutsideFile::read (file, std::numeric_limits<int>::max());

    if (! bytes.has_value())
        return false;

    // The binary form, which the framework reads as a count of values and that many texts
    // (compressed, without bound on what they expand to): the program writes XML.
    if (bytes->getSize() >= 4 && (std::memcmp (bytes->getData(), "PROP", 4) == 0 || std::memcmp (bytes->getData(), "CPRP", 4) == 0))
        return false;

    const auto* data = static_cast<const char*> (bytes->getData());
    const auto size = bytes->getSize();

    // What the framework parses, and what its first read parses: the root's name is looked for
    // in at most the first 8,192 bytes.
    juce::String text, headText;
    std::string_view head;
    size_t headLimit = headBytes;

    if (isUtf16 (*bytes))
    {
        // UTF-16 behind its byte-order mark: the framework turns the bytes it read (and the zero
        // it puts after them) into a string, and parses that.
        const auto decoded = [] (const char* bytesRead, size_t count)
        {
            juce::MemoryBlock block (bytesRead, count);
            block.append ("", 1);
            return juce::String::createStringFromData (block.getData(), (int) block.getSize());
        };

        // It keeps the text its first read decoded and parses that again in place of the file:
        // what lies past those bytes is never read, so a document must end within them.
        text = decoded (data, size);
        headText = text;
        head = std::string_view (headText.toRawUTF8(), headText.getNumBytesAsUTF8());
        headLimit = head.size();
    }
    else
    {
        // The bytes as they are: all of them, past a byte-order mark.
        const size_t mark = size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;

        if (! isWellFormedUtf8 (reinterpret_cast<const juce::uint8*> (data), size))
            return false;

        text = juce::String::fromUTF8 (data + mark, (int) (size - mark));
        head = std::string_view (data + mark, size - mark);
        headLimit = headBytes - mark;
    }

    if (! SafeXml::mayBeParsed (text, SafeXml::Use::writtenBack))
        return false;

    // The first read stops inside the file: what it parses (the prolog and the root's start tag)
    // ends within the bytes it has, so it never meets a character cut at their end.
    const auto rootStart = endOfRootStartTag (head);

    if (rootStart == std::string_view::npos || rootStart > headLimit)
        return false;

    const auto document = juce::parseXML (text);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return false;

    int values = 0;

    for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
    {
        if (++values > maxValues)
            return false;

        const auto name = value->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        const auto* element = value->getFirstChildElement();
        const auto held = element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : value->getStringAttribute ("val");

        if (! SafeXml::mayBeParsed (held, SafeXml::Use::writtenBack))
            return false;

        // The two values the standalone holder reads further: the processor's state, and the
        // audio setup, whose channels the device manager parses digit by digit (the attributes
        // of its root element, which is all that is parsed of it here).
        if (name == "filterState" && ! isWrittenState (held))
            return false;

        if (name == "audioSetup")
            if (const auto setup = juce::XmlDocument (held).getDocumentElement (true))
                if (! isWrittenChannels (setup->getStringAttribute ("audioDeviceInChans"))
                    || ! isWrittenChannels (setup->getStringAttribute ("audioDeviceOutChans")))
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
