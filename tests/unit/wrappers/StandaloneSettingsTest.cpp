// The standalone program's own settings file, which the framework reads and writes itself: it
// is looked at before the framework opens it, and one the framework may not read is kept aside
// as a damaged Settings.xml is. The framework crashed on an entity naming itself and hung on an
// instruction followed by text at every start (also when the check read a malformed byte as
// another character than the framework's parser steps over), aborted on a state of size -1, and
// took seconds over a channel list of a million digits.

#include "wrappers/StandaloneSettings.h"

#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace
{
juce::String repeated (const juce::String& text, int times) { return juce::String::repeatedString (text, times); }

// A file as the framework writes it: the audio setup as a child element, other values as text.
juce::String written (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Default\" audioDeviceRate=\"48000.0\"/>\n  </VALUE>\n"
           "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n  <VALUE name=\"filterState\" val=\""
           + juce::MemoryBlock ("hello", 5).toBase64Encoding() + "\"/>\n" + values + "</PROPERTIES>\n";
}

// An audio setup whose channel lists are these.
juce::String channels (const juce::String& in, const juce::String& out)
{
    return "  <VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\" audioDeviceInChans=\"" + in + "\" audioDeviceOutChans=\"" + out + "\"/></VALUE>\n";
}

// The processor's state as this text.
juce::String state (const juce::String& value) { return "  <VALUE name=\"filterState\" val=\"" + value + "\"/>\n"; }

// A text followed by line ends up to this many bytes.
std::string filledWithLineEnds (std::string text, size_t bytes)
{
    text.resize (bytes, '\n');
    return text;
}

// A text padded with 'x' up to this many bytes.
std::string padded (std::string text, size_t bytes)
{
    text.resize (bytes, 'x');
    return text;
}

constexpr auto declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr auto eAcute = "\xc3\xa9"; // two bytes in UTF-8

juce::String values (int count)
{
    juce::String s;
    for (int i = 0; i < count; ++i)
        s << "  <VALUE name=\"v" << i << "\" val=\"" << i << "\"/>\n";
    return s;
}
} // namespace

TEST (StandaloneSettings, whatTheFrameworkMayRead)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool mayBeRead;
    };

    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    const auto raw = [] (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); };

    // The framework parses the file's first 8,192 bytes on their own first.
    const auto head = std::string (declaration) + "<PROPERTIES a=\"";
    const auto headWithValue = std::string (declaration) + "<PROPERTIES>\n  <VALUE name=\"lastStateFile\" val=\"";

    // UTF-16 behind a byte-order mark, either way round: the framework decodes it first.
    const auto utf16 = [] (const std::string& s, bool littleEndian)
    {
        std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";

        for (const auto c : s)
            bytes += littleEndian ? std::string { c, '\0' } : std::string { '\0', c };

        return bytes;
    };

    const Case cases[] = {
        { "as the framework writes it", text (written ({})), true },
        { "values up to the bound", text (written (values (StandaloneSettings::maxValues - 3))), true },
        { "a value more", text (written (values (StandaloneSettings::maxValues - 2))), false },
        { "the audio setup as escaped text", text (written ("  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;\"/>\n")), true },

        // The breaker's files: the framework crashed, or never ended.
        { "an entity naming itself", text ("<!DOCTYPE PROPERTIES [<!ENTITY a \"x&a;\">]><PROPERTIES>&a;</PROPERTIES>"), false },
        { "an instruction followed by text", text ("<PROPERTIES><?x?>t</PROPERTIES>"), false },
        { "a plain-text entity (the framework would expand it itself)", text ("<!DOCTYPE PROPERTIES [<!ENTITY a \"x\">]><PROPERTIES/>"), false },
        { "the entity behind a lead byte in a comment",
          raw (std::string (declaration) + "<!--\xf1--><?a<!DOCTYPE PROPERTIES [<!ENTITY a \"&&a;\">]><PROPERTIES a=\"&a;\"/> ?><PROPERTIES/>\n"), false },
        { "the instruction behind a lead byte before a closing quote",
          raw (std::string (declaration) + "<PROPERTIES><VALUE name=\"a\" val=\"x\xc3\" b=\"><?p?>t</VALUE><X c='\"/></PROPERTIES>'/></PROPERTIES>\n"), false },
        { "an overlong '<' before an instruction followed by text", raw (std::string (declaration) + "<PROPERTIES>x\xc0\xbc?p?>t</PROPERTIES>"), false },
        { "a zero byte", raw (std::string ("<PROPERTIES>\0</PROPERTIES>", 26)), false },
        { "UTF-16, little-endian", raw (utf16 (written ({}).toStdString(), true)), true },
        { "UTF-16, big-endian", raw (utf16 (written ({}).toStdString(), false)), true },
        { "an entity naming itself in UTF-16", raw (utf16 ("<!DOCTYPE PROPERTIES [<!ENTITY a \"x&a;\">]><PROPERTIES>&a;</PROPERTIES>", true)), false },
        { "the root's start tag past the first read in UTF-16", raw (utf16 (padded (head, 4100) + "\"/>", true)), false },
        { "UTF-16 past the first read (the framework parses only what it decoded)", raw (utf16 (written ("  <VALUE name=\"lastFile\" val=\"" + repeated ("a", 4200) + "\"/>\n").toStdString(), true)), false },
        { "UTF-16 ending within the first read, line ends past it", raw (utf16 (written (values (2)).toStdString() + std::string (4200, '\n'), true)), true },
        { "UTF-16 filling the first read, a byte past it", raw (utf16 (filledWithLineEnds (written (values (2)).toStdString(), 4095), true) + "\n"), true },

        // Text past ASCII: the framework writes it as references, an editor as UTF-8.
        { "a path past ASCII as the framework writes it", text (written ("  <VALUE name=\"lastStateFile\" val=\"/home/zo&#235;/M&#250;sica\"/>\n")), true },
        { "a path past ASCII in UTF-8, after a byte-order mark",
          raw ("\xef\xbb\xbf" + std::string (written (juce::String::fromUTF8 ("  <VALUE name=\"lastStateFile\" val=\"/home/zo\xc3\xab/M\xc3\xbasica\"/>\n")).toRawUTF8())), true },
        { "the root's start tag ending with the first read", raw (padded (head, 8192 - 4) + eAcute + "\"></PROPERTIES>\n"), true },
        { "the root's start tag cut by the first read's end", raw (padded (head, 8191) + eAcute + "\"></PROPERTIES>\n"), false },
        { "a character cut by the first read's end after the root's start tag", raw (padded (headWithValue, 8191) + eAcute + "\"/>\n</PROPERTIES>\n"), true },

        // The processor's state: the size of the block the framework makes before decoding it.
        { "a state of size -1", text (written (state ("-1.AAAA"))), false },
        { "a state as large as its text holds", text (written (state ("3.AAAA"))), true },
        { "a state larger", text (written (state ("4.AAAA"))), false },
        { "a state larger than an int", text (written (state ("4294967297.AAAA"))), false },

        // The audio setup's channels, parsed digit by digit.
        { "channel lists up to the bound", text (written (channels (repeated ("1", StandaloneSettings::maxChannelDigits), "11"))), true },
        { "an input channel more", text (written (channels (repeated ("1", StandaloneSettings::maxChannelDigits + 1), "11"))), false },
        { "an output channel more", text (written (channels ("11", "1" + repeated ("0", StandaloneSettings::maxChannelDigits)))), false },
        { "channels not in binary", text (written (channels ("12", "11"))), false },
        { "an output channel more in the audio setup as escaped text",
          text (written ("  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP audioDeviceOutChans=&quot;" + repeated ("1", StandaloneSettings::maxChannelDigits + 1) + "&quot;/&gt;\"/>\n")), false },

        // The values the framework parses again: the audio setup when the window opens, every
        // value at each save.
        { "an audio setup holding an instruction followed by text", text (written ("  <VALUE name=\"audioSetup\" val=\"&lt;a&gt;&lt;?x?&gt;t&lt;/a&gt;\"/>\n")), false },
        { "another value holding one", text (written ("  <VALUE name=\"lastStateFile\" val=\"&lt;a&gt;&lt;?x?&gt;t&lt;/a&gt;\"/>\n")), false },
        // Written out by the framework, each line end in the element's value becomes a reference.
        { "an audio setup element whose value is written out as 20,000 references",
          text (written ("  <VALUE name=\"audioSetup\"><DEVICESETUP a=\"" + repeated ("\n", 20000) + "\"/></VALUE>\n")), false },

        // Not a file of the program's settings.
        { "the binary form", juce::MemoryBlock ("PROP\x01\0\0\0", 8), false },
        { "the compressed binary form", juce::MemoryBlock ("CPRP\x1f\x8b", 6), false },
        { "another root", text ("<DATA/>"), false },
        { "no document", text ("settings"), false },
        { "empty", {}, false },
    };

    ScopedTestHome home;
    const auto file = home.folder().getChildFile (".config/Quarnel.settings");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_TRUE (StandaloneSettings::mayBeRead (file)); // missing

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.deleteFile() && file.create()); // an empty file too
        ASSERT_TRUE (c.bytes.isEmpty() || file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (StandaloneSettings::mayBeRead (file), c.mayBeRead);

        // UTF-16 taken is UTF-16 the framework reads whole: it parses only what its first read
        // decoded.
        if (c.mayBeRead && c.bytes.getSize() > 2 && (static_cast<const char*> (c.bytes.getData())[0] & 0xfe) == 0xfe)
        {
            juce::PropertiesFile::Options options;
            EXPECT_EQ (juce::PropertiesFile (file, options).getValue ("shouldMuteInput"), "1");
        }

        // One it may not read is kept aside, every byte as it was; one it may read stays.
        EXPECT_TRUE (StandaloneSettings::keepAsideIfUnreadable (file));
        const auto aside = file.getSiblingFile ("Quarnel.damaged.settings");
        EXPECT_EQ (file.existsAsFile(), c.mayBeRead);
        EXPECT_EQ (aside.existsAsFile(), ! c.mayBeRead);

        if (! c.mayBeRead)
        {
            juce::MemoryBlock kept;
            aside.loadFileAsData (kept);
            EXPECT_EQ (kept.getSize(), c.bytes.getSize());

            // (Two empty blocks compare through a null pointer.)
            if (! c.bytes.isEmpty())
            {
                EXPECT_EQ (kept, c.bytes);
            }
            aside.deleteFile();
        }
    }
}

// Kept aside beside those kept before, under the next free name; a pipe in the file's place is
// neither read nor renamed.
TEST (StandaloneSettings, keptAsideUnderTheNextFreeNameAndAPipeIsLeftAlone)
{
    ScopedTestHome home;
    const auto folder = home.folder().getChildFile (".config");
    const auto file = folder.getChildFile ("Quarnel.settings");
    ASSERT_TRUE (folder.createDirectory());

    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><?x?>t</PROPERTIES>"));
        EXPECT_TRUE (StandaloneSettings::keepAsideIfUnreadable (file));
    }

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (folder.getChildFile ("Quarnel.damaged.settings").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Quarnel.damaged2.settings").existsAsFile());

    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (StandaloneSettings::mayBeRead (file));
    EXPECT_FALSE (StandaloneSettings::keepAsideIfUnreadable (file));
    EXPECT_TRUE (file.exists());
}
