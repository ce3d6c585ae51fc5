// Documents the framework's parser cannot read safely, found by fuzzing: a processing
// instruction inside the root element (it loops for ever); malformed UTF-8, a text that ends
// inside a hexadecimal character reference and an ampersand before a '<' (it reads past the
// end); deep nesting (it overflows the stack). Quarnel refuses them as documents that do not
// parse.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeXml.h"
#include "unit/support/ScopedTestHome.h"

namespace
{
// The smallest form of the fuzzer's finding: an instruction followed by text inside an element.
const juce::String hangingTheme = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<THEME><?x?>text</THEME>\r\n";
const juce::String hangingState = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters><CUSTOM_DATA FX_ORDER=\"3\"/><?pi?>a</Parameters>";

juce::MemoryBlock binaryBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (SafeXml, instructionsInsideTheRootAreRefused)
{
    struct Case
    {
        const char* text;
        bool refused;
    };

    const Case cases[] = {
        { "<R/>", false },
        { "<?xml version=\"1.0\"?>\n<R a=\"1\"><C/></R>", false },
        { "\n  <?xml version=\"1.0\"?><?style x?><!-- note --><!DOCTYPE R><R/>", false },
        { "<R a=\"&lt;?\">text &lt;? more</R>", false },
        { "<R><?x?>text</R>", true },
        { "<?xml version=\"1.0\"?><R><C><?x?></C></R>", true },
        { "<R/><?x?>", true },
        { "<?xml version=\"1.0\"", false }, // no root: the parser gives up by itself
        { "<?xml version=\"1.0\"?><!-- \xc3\xa9 --><R a=\"\xe2\x82\xac?\">\xf0\x9f\x8e\xb9 &lt;?</R>", false },
        { "<R a=\"\xc3\xa9\">\xe2\x82\xac<?x?>\xc3\xa9</R>", true },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (SafeXml::hasInstructionInsideRoot (text), c.refused) << c.text;
        EXPECT_EQ (SafeXml::parse (text) == nullptr, c.refused || juce::parseXML (text) == nullptr) << c.text;
    }

    EXPECT_EQ (SafeXml::parse (hangingTheme), nullptr);
    EXPECT_EQ (SafeXml::parseBinary (binaryBlock (hangingState).getData(), (int) binaryBlock (hangingState).getSize()), nullptr);
}

TEST (SafeXml, binaryBlocksAreReadAsTheFrameworkReadsThem)
{
    juce::XmlElement root ("Parameters");
    root.setAttribute ("a", "1 < 2");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);

    auto parsed = SafeXml::parseBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));

    EXPECT_EQ (SafeXml::parseBinary (nullptr, 0), nullptr);
    EXPECT_EQ (SafeXml::parseBinary (block.getData(), 8), nullptr);

    auto wrongMagic = block;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    EXPECT_EQ (SafeXml::parseBinary (wrongMagic.getData(), (int) wrongMagic.getSize()), nullptr);

    // A length past the block reads what is there, like the framework.
    auto longer = block;
    static_cast<juce::uint32*> (longer.getData())[1] = 0x7fffffff;
    EXPECT_NE (SafeXml::parseBinary (longer.getData(), (int) longer.getSize()), nullptr);
}

TEST (SafeXml, processorRefusesHangingDocuments)
{
    ScopedTestHome home;

    {
        QuarnelAudioProcessor p;
        p.getCustomData().setProperty (ids::FX_ORDER, 2, nullptr);

        const auto block = binaryBlock (hangingState);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ ((int) p.getCustomData()[ids::FX_ORDER], 2);

        const auto preset = home.folder().getChildFile ("hang.quarnel");
        preset.replaceWithText (hangingState);
        p.loadPresetFile (preset);
        EXPECT_EQ ((int) p.getCustomData()[ids::FX_ORDER], 2);

        const auto theme = home.folder().getChildFile ("hang.qnTheme");
        theme.replaceWithText (hangingTheme);
        p.loadThemeFile (theme);
    }

    // A settings file that would hang is treated as one that does not parse.
    const auto settingsFile = home.dataFolder().getChildFile ("Settings.xml");
    settingsFile.replaceWithText ("<?xml version=\"1.0\"?>\n<DATA VERSION_NUMBER=\"0.6\"><?x?>text</DATA>");
    QuarnelAudioProcessor p;
    EXPECT_TRUE (p.getSettings().hasType ("DATA"));
    EXPECT_TRUE (p.getSettings().getChildWithName (ids::MIDI_LEARN).isValid());
}

TEST (SafeXml, malformedUtf8IsRefused)
{
    // A lead byte the framework's parser would step past the end of the text with.
    const juce::String text = juce::String::fromUTF8 ("<Parameters><CUSTOM_DATA FX_ORDER=\"3\xed\xed\xed\xed\"/></Parameters>");
    EXPECT_EQ (SafeXml::parse (text), nullptr);

    juce::MemoryBlock block;
    const char body[] = "<Parameters><CUSTOM_DATA FX_ORDER=\"3\xed\xed\xed\xed\xed\"/></Parameters>";
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) sizeof (body));
    block.append (&length, 4);
    block.append (body, sizeof (body));
    EXPECT_EQ (SafeXml::parseBinary (block.getData(), (int) block.getSize()), nullptr);

    EXPECT_NE (SafeXml::parse (juce::String::fromUTF8 ("<Parameters a=\"\xc3\xa9t\xc3\xa9\"/>")), nullptr) << "well-formed UTF-8 still parses";
}

TEST (SafeXml, deeplyNestedDocumentsAreRefused)
{
    const auto nested = [] (int depth, const juce::String& inner = {})
    {
        return juce::String::repeatedString ("<g a=\"x/>\">", depth) + inner + juce::String::repeatedString ("</g>", depth);
    };

    struct Case
    {
        const char* what;
        juce::String text;
        bool refused;
    };

    const Case cases[] = {
        { "at the limit", nested (256), false },
        { "one past the limit", nested (257), true },
        { "far past the limit (overflows the parser's stack)", nested (20000), true },
        { "many siblings", "<R>" + juce::String::repeatedString ("<c/><d></d>", 5000) + "</R>", false },
        { "markup inside comments, CDATA and instructions", "<?xml version=\"1.0\"?><!DOCTYPE R><R><!--" + juce::String::repeatedString ("<g>", 300) + "--><![CDATA[" + juce::String::repeatedString ("<g>", 300) + "]]></R>", false },
        { "quoted '>' and '/>' in attributes", "<R>" + juce::String::repeatedString ("<g b='>' c=\"/>\">", 300) + "</R>", true },
        { "multi-byte characters in values and text, at the limit", nested (256, juce::String::fromUTF8 ("\xc3\xa9")).replace ("\"x/>\"", juce::String::fromUTF8 ("\"\xe2\x82\xac/>\xc3\xa9\"")), false },
        { "multi-byte characters in values and text, one past", nested (257, juce::String::fromUTF8 ("\xc3\xa9")).replace ("\"x/>\"", juce::String::fromUTF8 ("\"\xe2\x82\xac/>\xc3\xa9\"")), true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SafeXml::nestsDeeperThan (c.text, SafeXml::maxNestingDepth), c.refused) << c.what;
        EXPECT_EQ (SafeXml::parse (c.text) == nullptr, c.refused) << c.what;
    }
}

TEST (SafeXml, textsTheParserWouldReadPastAreRefused)
{
    struct Case
    {
        const char* text;
        bool refused;
    };

    const Case cases[] = {
        { "<R>&#x", true },
        { "<R>&#X1F", true },
        { "<R a=\"&#x12345678", true },
        { "<R>&#x123456789", false }, // the reference stops at its ninth digit
        { "<R>&#x41;</R>", false },
        { "<R>&#x41</R>", false },
        { "<R>&#65", false },
        { "&#x", true },
        { "#x1", false },
        { "<R>x1F", false },
        { "<R>&<C>&#x33</C>;</R>", true }, // "<C>&#x33</C>" would be read again
        { "<R>&<C/>;</R>", true },
        { "<R a=\"&amp;&lt;\">&amp;&lt;C/&gt;</R>", false },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (SafeXml::mayReadPastTheEnd (text), c.refused) << c.text;

        if (c.refused)
        {
            EXPECT_EQ (SafeXml::parse (text), nullptr) << c.text;
        }
    }

    // The theme files that found it: a zero byte cuts the first one's text short just after
    // "&#x"; the second one's text from an "&<" is read again up to a ';' right after
    // "&#x33333333".
    for (const auto* name : { "hex-reference-at-the-end.qnTheme", "hex-reference-inside-an-entity.qnTheme" })
    {
        const auto found = juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_theme_file").getChildFile (name);
        ASSERT_TRUE (found.existsAsFile()) << name;
        EXPECT_TRUE (SafeXml::mayReadPastTheEnd (found.loadFileAsString())) << name;
        EXPECT_EQ (SafeXml::parse (found), nullptr) << name;
    }
}
