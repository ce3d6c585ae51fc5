// The standalone program's own settings file, which the framework reads and writes itself: it
// is looked at before the framework opens it, and one the framework may not read is kept aside
// as a damaged Settings.xml is. The framework crashed on an entity naming itself and hung on an
// instruction followed by text at every start.

#include "wrappers/StandaloneSettings.h"

#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::String repeated (const juce::String& text, int times) { return juce::String::repeatedString (text, times); }

// A file as the framework writes it: the audio setup as a child element, other values as text.
juce::String written (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Default\" audioDeviceRate=\"48000.0\"/>\n  </VALUE>\n"
           "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n  <VALUE name=\"filterState\" val=\"9.aGVsbG8=\"/>\n"
           + values + "</PROPERTIES>\n";
}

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

    const Case cases[] = {
        { "as the framework writes it", text (written ({})), true },
        { "values up to the bound", text (written (values (StandaloneSettings::maxValues - 3))), true },
        { "a value more", text (written (values (StandaloneSettings::maxValues - 2))), false },
        { "the audio setup as escaped text", text (written ("  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;\"/>\n")), true },

        // The breaker's files: the framework crashed, or never ended.
        { "an entity naming itself", text ("<!DOCTYPE PROPERTIES [<!ENTITY a \"x&a;\">]><PROPERTIES>&a;</PROPERTIES>"), false },
        { "an instruction followed by text", text ("<PROPERTIES><?x?>t</PROPERTIES>"), false },
        { "a plain-text entity (the framework would expand it itself)", text ("<!DOCTYPE PROPERTIES [<!ENTITY a \"x\">]><PROPERTIES/>"), false },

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
