// The check in front of the framework's XML parser: a document reaches it only when it holds
// nothing but what Quarnel's documents and plain XML use, each feature within its bound; all
// else is refused as a document that does not parse. The features the parser cannot take safely
// were found by fuzzing and by reading it: a document type declaration (its entities expand
// without bound, one naming itself overflows the stack), a processing instruction inside the
// root element (it loops for ever), malformed UTF-8 and malformed references (it reads past the
// end), deep nesting (it overflows the stack). Each reader of outside XML is shown refusing them
// through the load a user reaches.

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "controls/ThemeArt.h"
#include "controls/ThemeTree.h"
#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/FactoryContent.h"
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeXml.h"
#include "unit/support/SampleOscillatorFixture.h"
#include "unit/support/ScopedTestHome.h"

#include <functional>
#include <vector>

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

// The text's bytes as they are (File::replaceWithText would change its line ends).
bool writeText (const juce::File& file, const juce::String& text)
{
    return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

juce::String nested (int depth, const juce::String& inner = {})
{
    return repeated ("<g a=\"x/>\">", depth) + inner + repeated ("</g>", depth);
}

// An element with `count` attributes of different names.
juce::String withAttributes (int count)
{
    juce::String s ("<R");
    for (int i = 0; i < count; ++i)
        s << " a" << i << "=\"\"";
    return s + "/>";
}

// A root holding elements of `count` different names.
juce::String withNames (int count)
{
    juce::String s ("<R>");
    for (int i = 1; i < count; ++i)
        s << "<n" << i << "/>";
    return s + "</R>";
}

// `children` children of a root, each with `attributes` attributes and a name of `nameLength`
// characters.
juce::String withChildren (int children, int attributes, int nameLength = 1)
{
    auto child = "<" + repeated ("c", nameLength);
    for (int i = 0; i < attributes; ++i)
        child << " a" << i << "=\"\"";
    return "<R>" + repeated (child + "/>", children) + "</R>";
}

// Attribute values the parser builds by appending each run of text and each reference to the
// value made so far, each append costing twice the value made so far (SafeXml::
// maxValueAppendBytes, and maxLongValueAppendBytes for appends to a value past longValueBytes).
// A piece is a run of text or a reference, with the bytes it adds.
struct Piece
{
    juce::String xml;
    int bytes;
};

using Value = std::vector<Piece>;

// What the parser spends on the values: in all, or on appends to long values only.
juce::int64 appendCost (const std::vector<Value>& values, bool longOnly)
{
    juce::int64 cost = 0;

    for (const auto& value : values)
    {
        juce::int64 length = 0;

        for (const auto& piece : value)
        {
            if (piece.bytes > 0 && (! longOnly || length >= SafeXml::longValueBytes))
                cost += 2 * length;

            length += piece.bytes;
        }
    }

    return cost;
}

// The values as attributes a0, a1, ... of an element's start tag.
juce::String asAttributes (const std::vector<Value>& values)
{
    juce::String s;

    for (size_t i = 0; i < values.size(); ++i)
    {
        s << " a" << (int) i << "=\"";

        for (const auto& piece : values[i])
            s << piece.xml;

        s << "\"";
    }

    return s;
}

// A shape of values, each a plain start of `head` bytes and then its references.
struct ValueShape
{
    const char* what;
    std::function<std::vector<Value> (int head)> values;
    bool longValues = false; // its appends are to values past longValueBytes

    // The longest start with which the values stay within the bound.
    int longestHead (juce::int64 bound) const
    {
        const auto from = longValues ? (int) SafeXml::longValueBytes : 0;
        const auto base = appendCost (values (from), longValues);
        return from + (int) ((bound - base) / (appendCost (values (from + 1), longValues) - base));
    }

    int longestHead() const
    {
        return longestHead (longValues ? SafeXml::maxLongValueAppendBytes : SafeXml::maxValueAppendBytes);
    }
};

Value withReferences (int head, int count, const std::vector<Piece>& unit)
{
    Value value { { repeated ("x", head), head } };

    for (int i = 0; i < count; ++i)
        value.insert (value.end(), unit.begin(), unit.end());

    return value;
}

// Values past 16 kB up to the bound on appends to long values, and values under it on several
// attributes up to the bound on all appends: each document within the size of the largest art
// read.
const ValueShape valueShapes[] = {
    { "references after the text", [] (int head) { return std::vector<Value> { withReferences (head, 256, { { "&amp;", 1 } }) }; }, true },
    { "text and references alternating", [] (int head) { return std::vector<Value> { withReferences (head, 128, { { "&lt;", 1 }, { "x", 1 } }) }; }, true },
    { "numeric references", [] (int head) { return std::vector<Value> { withReferences (head, 256, { { "&#x1F3B9;", 4 } }) }; }, true },
    { "split over attributes", [] (int head) { return std::vector<Value> (5, withReferences (head, 4096, { { "&amp;", 1 } })); } },
};

//==============================================================================
// The rows every reader's table shares. `document` is one the reader loads (no declaration,
// a root with content); each row makes its text from it.
const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct ReaderRow
{
    std::string what;
    juce::String text;
    bool loads;      // where the program parses the text (SafeXml::parse)
    bool loadsAsIs;  // where the framework parses it itself (a WAV chunk's text)
};

std::vector<ReaderRow> readerRows (const juce::String& document)
{
    const auto root = document.substring (1).initialSectionContainingOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_:");
    const auto end = document.lastIndexOf ("</");

    // An entity of elements, parsed again at each of its references: 100 references of 100
    // elements here (at the end of the root, where no reader looks), millions in a few kilobytes.
    const auto expanding = "<!DOCTYPE " + root + " [<!ENTITY e \"" + repeated ("<x/>", 100) + "\">]>\n"
                           + document.substring (0, end) + repeated ("&e;", 100) + document.substring (end);

    // As older drawing programs write them: the last attribute's value given by an entity.
    const auto valueStart = document.lastIndexOf ("=\"") + 2;
    const auto valueEnd = document.indexOf (valueStart, "\"");
    const auto declared = "<!DOCTYPE " + root + " PUBLIC \"-//X//DTD X//EN\" \"x.dtd\" [\n\t<!ENTITY value \"" + document.substring (valueStart, valueEnd)
                          + "\">\n\t<!ATTLIST " + root + " xmlns:xlink CDATA #FIXED \"http://www.w3.org/1999/xlink\">\n]>\n"
                          + document.substring (0, valueStart) + "&value;" + document.substring (valueEnd);

    std::vector<ReaderRow> rows {
        { "as written", declaration + document, true, true },
        { "a document type declaration naming an external definition", declaration + "<!DOCTYPE " + root + " SYSTEM \"" + root + ".dtd\">\n" + document, true, false },
        { "entities of plain text and an attribute list declared", declaration + declared, true, false },
        { "an expanding entity", declaration + expanding, false, false },
        // An entity naming itself: the parser recurses until the stack overflows.
        { "the 36 bytes that crashed every reader", "<!DOCTYPE r[<!ENTITY a &xa;>]><r>&a;", false, false },
    };

    // A binary block on the root, as the framework's value tree reads one: the size before the
    // '.' is made and zeroed before what follows is decoded, so it must be one the characters
    // after it fill (a negative one asks for exabytes, one of two gigabytes took that and a copy).
    const auto withBlock = [&] (const juce::String& value) { return declaration + "<" + root + " base64:blob=\"" + value + "\"" + document.substring (1 + root.length()); };
    rows.push_back ({ "a binary block as the writer writes it", withBlock (juce::MemoryBlock ("block", 5).toBase64Encoding()), true, true });
    rows.push_back ({ "a binary block larger than its characters fill", withBlock ("4." + juce::MemoryBlock ("blo", 3).toBase64Encoding().fromFirstOccurrenceOf (".", false, false)), false, false });
    rows.push_back ({ "a binary block of a negative size", withBlock ("-1.AAAA"), false, false });
    rows.push_back ({ "a negative size written by a reference", withBlock ("&#x2D;1.AAAA"), false, false });

    // Attribute values on the root that cost the parser up to the bound, and one byte more.
    for (const auto& shape : valueShapes)
    {
        for (const int extra : { 0, 1 })
        {
            const auto text = "<" + root + asAttributes (shape.values (shape.longestHead() + extra)) + document.substring (1 + root.length());
            rows.push_back ({ std::string (shape.what) + (extra == 0 ? ", at the bound" : ", one byte more"), declaration + text, extra == 0, extra == 0 });
        }
    }

    return rows;
}
} // namespace

//==============================================================================
TEST (SafeXml, onlyWhatTheProgramNeedsReachesTheParser)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool passes;
    };

    const Case cases[] = {
        // What Quarnel writes and plain XML holds.
        { "a bare root", "<R/>", true },
        { "declaration, attributes, a child", "<?xml version=\"1.0\"?>\n<R a=\"1\"><C/></R>", true },
        { "instructions and comments before the root", "\n  <?xml version=\"1.0\"?><?style x?><!-- note --><R/>", true },
        { "attributes wrapped onto lines, spaces around '='", "<R a = \"1\"\r\n   b='2'\t/>", true },
        { "text, comments and CDATA in content", "<R>one <!-- <x> --> two <![CDATA[<not an element/>]]> three</R>", true },
        { "an end tag with space before its '>'", "<R><C></C\n></R>", true },
        { "names of letters, digits, '_', ':', '.', '-'", "<x:R-1.a_b xmlns:x=\"u\"><_0/></x:R-1.a_b>", true },
        { "the predefined entities", "<R a=\"&amp;&lt;&gt;&quot;&apos;\">&amp;&lt;C/&gt;</R>", true },
        { "a hexadecimal reference", "<R>&#x41;</R>", true },
        { "character references", "<R a=\"&#65;&#x42;&#x1F3B9;&#1;\">&#233;&#xe9;&#10;</R>", true },
        { "references to the first and last characters", "<R a=\"&#1;&#xD7FF;&#xE000;&#1114111;\">&#x10FFFF;&#31;</R>", true },
        { "'&lt;?' in values and text", "<R a=\"&lt;?\">text &lt;? more</R>", true },
        { "multi-byte characters in values, text and comments",
          juce::String::fromUTF8 ("<?xml version=\"1.0\"?><!-- \xc3\xa9 --><R a=\"\xe2\x82\xac?\">\xf0\x9f\x8e\xb9 &lt;?</R>"), true },
        { "a byte-order mark first", juce::String::fromUTF8 ("\xef\xbb\xbf<?xml version=\"1.0\"?><R/>"), true },

        // After the root's end the parser reads nothing.
        { "an instruction after the root", "<R/><?x?>", true },
        { "an XMP packet's closing instruction after the root", "<?xpacket begin=\"\"?><x:xmpmeta/>\n<?xpacket end=\"w\"?>", true },
        { "anything after the root", "<R></R><!DOCTYPE R [<!ENTITY a &a;>]>&a; <?x?> &#x", true },

        // No root: the parser finds no element and reads no further.
        { "an empty text", "", true },
        { "text only", "#x1", true },
        { "a reference before any element", "&#x", true },
        { "a declaration cut short", "<?xml version=\"1.0\"", true },
        { "a comment left open", "<!-- <R>", true },

        // Declarations (a document type declaration: see below).
        { "declaring entities of markup", "<!DOCTYPE R [<!ENTITY a \"<b/>\">]><R>&a;</R>", false },
        { "other declarations", "<!ELEMENT R ANY><R/>", false },

        // References: only the predefined entities and characters XML allows.
        { "an entity not declared", "<R>&a;</R>", false },
        { "a predefined entity in capitals", "<R>&AMP;</R>", false },
        { "a predefined entity's name run on", "<R>&ampx;</R>", false },
        { "a predefined entity without its ';'", "<R a=\"&lt\"/>", false },
        { "an ampersand alone", "<R>a & b</R>", false },
        { "an ampersand before a '<' (the parser would read from there again)", "<R>&<C>&#x33</C>;</R>", false },
        { "an ampersand before an element", "<R>&<C/>;</R>", false },
        { "a reference to zero", "<R>&#0;</R>", false },
        { "a reference to a surrogate", "<R a=\"&#xD800;\"/>", false },
        { "a reference to the last surrogate", "<R a=\"&#xDFFF;\"/>", false },
        { "a reference past the last character", "<R>&#x110000;</R>", false },
        { "a decimal reference past it", "<R>&#1114112;</R>", false },
        { "seven hexadecimal digits", "<R>&#x0000041;</R>", false },
        { "eight decimal digits", "<R>&#00000065;</R>", false },
        { "a capital X", "<R>&#X41;</R>", false },
        { "no digits", "<R>&#x;</R>", false },
        { "no semicolon", "<R>&#x41</R>", false },
        { "a decimal reference without one", "<R>&#65</R>", false },
        { "ending inside a decimal reference", "<R>&#65", false },
        { "a letter in a decimal reference", "<R>&#6a;</R>", false },
        { "ending inside a hexadecimal reference", "<R>&#x", false },
        { "ending inside a capital one", "<R>&#X1F", false },
        { "ending in a value inside one", "<R a=\"&#x12345678", false },
        { "nine digits, text to the end", "<R>&#x123456789", false },
        { "text to the end", "<R>x1F", false },

        // Instructions inside the root.
        { "an instruction followed by text", "<R><?x?>text</R>", false },
        { "an instruction in a child", "<?xml version=\"1.0\"?><R><C><?x?></C></R>", false },
        { "an instruction between multi-byte text", juce::String::fromUTF8 ("<R a=\"\xc3\xa9\">\xe2\x82\xac<?x?>\xc3\xa9</R>"), false },

        // Names, white space and tags.
        { "a name with a letter beyond ASCII", juce::String::fromUTF8 ("<R\xc3\xa9/>"), false },
        { "an attribute name with one", juce::String::fromUTF8 ("<R a\xc3\xa9=\"1\"/>"), false },
        { "space beyond ASCII inside a tag", juce::String::fromUTF8 ("<R\xc2\xa0" "a=\"1\"/>"), false },
        { "space beyond ASCII before the root", juce::String::fromUTF8 ("\xe3\x80\x80<R/>"), false },
        { "a form feed before the root (the parser steps over it)", "\f<R><?x?>text</R>", false },
        { "a vertical tab", "\v<R/>", false },
        { "a byte-order mark after white space", juce::String::fromUTF8 (" \xef\xbb\xbf<R/>"), false },
        { "space after '<'", "< R/>", false },
        { "a comment inside a tag", "<R <!-- c --> a=\"1\"/>", false },
        { "an unquoted value", "<R a=1/>", false },
        { "an attribute without a value", "<R a/>", false },
        { "an end tag of another name", "<R></S>", false },
        { "an end tag of a longer name", "<R></RR>", false },
        { "a CDATA section before the root", "<![CDATA[x]]><R/>", false },
        { "a CDATA section left open", "<R><![CDATA[x</R>", false },
        { "a comment left open inside", "<R><!-- x</R>", false },
        { "an element left open", "<R><C/>", false },

        // The bounds.
        { "nested to the limit", nested (SafeXml::maxNestingDepth), true },
        { "one past", nested (SafeXml::maxNestingDepth + 1), false },
        { "far past (overflows the parser's stack)", nested (20000), false },
        { "many siblings, many empty ones", "<R>" + repeated ("<c/><d></d>", 5000) + "</R>", true },
        { "markup inside comments and CDATA does not nest",
          "<?xml version=\"1.0\"?><R><!--" + repeated ("<g>", 300) + "--><![CDATA[" + repeated ("<g>", 300) + "]]></R>", true },
        { "quoted '>' and '/>' in attributes do not end a tag", "<R>" + repeated ("<g b='>' c=\"/>\">", 300) + "</R>", false },
        { "multi-byte characters in values and text, at the limit",
          nested (SafeXml::maxNestingDepth, juce::String::fromUTF8 ("\xc3\xa9")).replace ("\"x/>\"", juce::String::fromUTF8 ("\"\xe2\x82\xac/>\xc3\xa9\"")), true },
        { "one past", nested (SafeXml::maxNestingDepth + 1, juce::String::fromUTF8 ("\xc3\xa9")).replace ("\"x/>\"", juce::String::fromUTF8 ("\"\xe2\x82\xac/>\xc3\xa9\"")), false },
        { "different names at the limit", withNames (SafeXml::maxDistinctNames), true },
        { "one past", withNames (SafeXml::maxDistinctNames + 1), false },
        { "attributes of an element at the limit", withAttributes (SafeXml::maxAttributesPerElement), true },
        { "one past", withAttributes (SafeXml::maxAttributesPerElement + 1), false },
        { "children of an element at the limit", "<R>" + repeated ("<c/>", SafeXml::maxChildrenPerElement) + "</R>", true },
        { "one past", "<R>" + repeated ("<c/>", SafeXml::maxChildrenPerElement + 1) + "</R>", false },
        { "white space around the children does not count", "<R>" + repeated ("<c/> ", SafeXml::maxChildrenPerElement) + "</R>", true },
        // The root and its 7 attributes, 16,383 children with 7 each: 2^17 nodes.
        { "nodes at the limit", withChildren (16383, 7).replace ("<R>", "<R b0=\"\" b1=\"\" b2=\"\" b3=\"\" b4=\"\" b5=\"\" b6=\"\">"), true },
        { "one text more", withChildren (16383, 7).replace ("<R>", "<R b0=\"\" b1=\"\" b2=\"\" b3=\"\" b4=\"\" b5=\"\" b6=\"\">x"), false },
        { "one CDATA section more", withChildren (16383, 7).replace ("<R>", "<R b0=\"\" b1=\"\" b2=\"\" b3=\"\" b4=\"\" b5=\"\" b6=\"\"><![CDATA[]]>"), false },
        // Each child: 4 for its lines at depth 1, and 255 wrapped attributes at 2 + 1,025 + 1:
        // 2^18 a child, 2^22 in all.
        { "indentation at the limit", withChildren (16, 256, 1025), true },
        { "one element more", withChildren (16, 256, 1025).replace ("</R>", "<c/></R>"), false },
        { "values built up to the limit", "<R" + asAttributes (valueShapes[3].values (valueShapes[3].longestHead())) + "/>", true },
        { "one byte more", "<R" + asAttributes (valueShapes[3].values (valueShapes[3].longestHead() + 1)) + "/>", false },
        { "a long value built up to its limit", "<R" + asAttributes (valueShapes[0].values (valueShapes[0].longestHead())) + "/>", true },
        { "one byte more", "<R" + asAttributes (valueShapes[0].values (valueShapes[0].longestHead() + 1)) + "/>", false },
        { "references in text are not copied so", "<R>" + repeated ("&amp;", 100000) + "</R>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (SafeXml::mayBeParsed (c.text), c.passes) << c.text.substring (0, 200);

        // A refused text never parses; one let through parses as the framework parses it.
        const auto parsed = SafeXml::parse (c.text);

        if (! c.passes)
            EXPECT_EQ (parsed, nullptr);
        else if (const auto framework = juce::parseXML (c.text); framework != nullptr && parsed != nullptr)
            EXPECT_TRUE (parsed->isEquivalentTo (framework.get(), false));
        else
            EXPECT_EQ (parsed == nullptr, framework == nullptr);
    }

    EXPECT_EQ (SafeXml::parse (hangingTheme), nullptr);
    EXPECT_EQ (SafeXml::parseBinary (binaryBlock (hangingState).getData(), (int) binaryBlock (hangingState).getSize()), nullptr);
}

// A document type declaration never reaches the parser. One that names the root's type, an
// external definition and declarations of plain-text entities and attribute lists, as drawing
// programs write them, is taken out by parse(), each reference to its entities written out in
// its place: the document reads as the framework reads it with the declaration. A text the
// framework parses itself (a WAV chunk's) is refused with any.
TEST (SafeXml, aDocumentTypeDeclarationNeverReachesTheParser)
{
    const juce::String svg11 = "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";
    const juce::String entity = "<!DOCTYPE R [<!ENTITY a \"b\">]>";

    // A value of 64 kB, written out up to the bounds on what the references add: the document's
    // own bytes and 64 kB more, and 4 MB (a document padded past 4 MB by a comment).
    const auto large = "<!DOCTYPE R [<!ENTITY a \"" + repeated ("x", 1 << 16) + "\">]><R>";
    const auto largeReferences = (int) (SafeXml::maxEntityExpansionBytes >> 16);
    const auto padding = "<!--" + repeated ("p", (int) SafeXml::maxEntityExpansionBytes) + "-->";
    static_assert (SafeXml::entityExpansionAllowance == 1 << 16);

    const struct
    {
        const char* what;
        juce::String text;
        bool parses;
    } cases[] = {
        { "naming the type", "<!DOCTYPE R><R/>", true },
        { "an SVG editor's", "<?xml version=\"1.0\"?>\n" + svg11.replace ("svg", "R", false) + "\n<R/>", true },
        { "a system definition, space before '>'", "<!DOCTYPE R SYSTEM 'r.dtd' ><R/>", true },
        { "after instructions and comments, before more", "\n  <?xml version=\"1.0\"?><?style x?><!-- note --><!DOCTYPE R><!-- c --><R/>", true },
        { "declaring entities", entity + "<R>&a;</R>", true },
        { "an empty subset", "<!DOCTYPE R []><R/>", true },
        { "a subset after the definition", "<!DOCTYPE R SYSTEM \"r.dtd\" [<!ENTITY a \"b\">]><R>&a;</R>", true },
        { "a drawing program's namespaces and styles",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE R PUBLIC \"-//W3C//DTD SVG 1.0//EN\"    \"http://www.w3.org/TR/2001/PR-SVG-20010719/DTD/svg10.dtd\" [\n"
          "\t<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n\t<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n"
          "\t<!ENTITY st0 \"fill:#949494;stroke:none;font-family:'A B';\">\n]>\n"
          "<R xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\"><p style=\"&st0;\"/><p style='&st0;'/></R>", true },
        { "an attribute list", "<!DOCTYPE R PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n\"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\"\n[\n"
          " <!ATTLIST R\n  xmlns:xlink CDATA #FIXED \"http://www.w3.org/1999/xlink\">\n]>\n<R/>", true },
        { "attribute lists of enumerations and defaults", "<!DOCTYPE R [<!ATTLIST R a (x|y) 'x' b ID #IMPLIED>\n<!ENTITY a \"b\">]><R c=\"&a;\"/>", true },
        { "entities in text beside other references", "<!DOCTYPE R [<!ENTITY a \" b c \"> <!ENTITY e \"\">]><R>&a;&amp;&#x41;&e;x&a;</R>", true },
        { "a line end in a value, in text and in a value", "<!DOCTYPE R [<!ENTITY a \"x\r\ny\">]><R v=\"&a;\">&a;</R>", true },
        { "an empty entity in a value", "<!DOCTYPE R [<!ENTITY e \"\">]><R v=\"x&e;y\" w=\"&e;\"/>", true },
        { "a single-quoted value without space", "<!DOCTYPE R [<!ENTITY a 'b'>]><R v=\"&a;\"/>", true },
        { "the first declaration of a name", "<!DOCTYPE R [<!ENTITY a \"1\">\n<!ENTITY a \"2\">]><R v=\"&a;\"/>", true },
        { "two references to it: its bytes and 64 kB more", large + "&a;&a;</R>", true },
        { "three", large + "&a;&a;&a;</R>", false },
        { "references adding up to 4 MB in a longer document", large + repeated ("&a;", largeReferences) + padding + "</R>", true },
        { "one more", large + repeated ("&a;", largeReferences + 1) + padding + "</R>", false },
        { "references to an empty entity up to their bound", "<!DOCTYPE R [<!ENTITY e \"\">]><R>" + repeated ("&e;", SafeXml::maxEntityReferences) + "</R>", true },
        { "one more", "<!DOCTYPE R [<!ENTITY e \"\">]><R>" + repeated ("&e;", SafeXml::maxEntityReferences + 1) + "</R>", false },

        // A mark kept in the text: the parser reads nothing after it, declaration or not.
        { "after a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf<!DOCTYPE R><R/>"), false },
        { "declaring entities of markup", "<!DOCTYPE R [<!ENTITY a \"<b/>\">]><R>&a;</R>", false },
        { "an entity of references", "<!DOCTYPE R [<!ENTITY a \"&#65;\">]><R>&a;</R>", false },
        { "an entity of '>'", "<!DOCTYPE R [<!ENTITY a \"x>y\">]><R>&a;</R>", false },
        { "a parameter entity", "<!DOCTYPE R [<!ENTITY % p \"x\">]><R/>", false },
        { "a reference to one", "<!DOCTYPE R [%p;]><R/>", false },
        { "one in a value", "<!DOCTYPE R [<!ENTITY a \"%p;\">]><R/>", false },
        { "an external entity", "<!DOCTYPE R [<!ENTITY a SYSTEM \"a.xml\">]><R>&a;</R>", false },
        { "an element declaration", "<!DOCTYPE R [<!ELEMENT R ANY>]><R/>", false },
        { "a comment in the subset", "<!DOCTYPE R [<!-- c -->]><R/>", false },
        { "an entity not declared", entity + "<R>&c;</R>", false },
        { "a predefined entity declared", "<!DOCTYPE R [<!ENTITY Lt \"x\">]><R>&Lt;</R>", false },
        // The parser's tokens would give these another value than XML does.
        { "two spaces before an entity's name", "<!DOCTYPE R [<!ENTITY  a \"b\">]><R>&a;</R>", false },
        { "a line end before its value", "<!DOCTYPE R [<!ENTITY a\r\n\"b\">]><R>&a;</R>", false },
        { "declarations without space between", "<!DOCTYPE R [<!ENTITY a \"b\"><!ENTITY c \"d\">]><R>&c;</R>", false },
        { "space in a single-quoted value", "<!DOCTYPE R [<!ENTITY a 'b c'>]><R>&a;</R>", false },
        { "a double quote in one", "<!DOCTYPE R [<!ENTITY a 'b\"'>]><R v=\"&a;\"/>", false },
        { "a system keyword in an attribute list", "<!DOCTYPE R [<!ATTLIST R a CDATA SYSTEM \"x\">]><R/>", false },
        { "a subset left open", "<!DOCTYPE R [<!ENTITY a \"b\"><R/>", false },
        { "the 36 bytes", "<!DOCTYPE r[<!ENTITY a &xa;>]><r>&a;", false },
        { "two of them", "<!DOCTYPE R><!DOCTYPE R><R/>", false },
        { "no name", "<!DOCTYPE><R/>", false },
        { "no space before the name", "<!DOCTYPER><R/>", false },
        { "a public definition of one literal", "<!DOCTYPE R PUBLIC \"p\"><R/>", false },
        { "markup in a literal", "<!DOCTYPE R SYSTEM \"<r>\"><R/>", false },
        { "a literal left open", "<!DOCTYPE R SYSTEM \"r.dtd><R/>", false },
        { "left open", "<!DOCTYPE R SYSTEM \"r.dtd\"", false },
        { "an entity of the declaration used", "<!DOCTYPE R SYSTEM \"r.dtd\"><R>&a;</R>", false },
        { "in lower case", "<!doctype R><R/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (SafeXml::mayBeParsed (c.text));

        const auto parsed = SafeXml::parse (c.text);
        ASSERT_EQ (parsed != nullptr, c.parses);

        if (parsed != nullptr)
        {
            const auto framework = juce::parseXML (c.text);
            ASSERT_NE (framework, nullptr);
            EXPECT_TRUE (parsed->isEquivalentTo (framework.get(), false)) << parsed->toString() << framework->toString();
        }
    }

    // A reader that pays for what it reads is told the bytes of the text made without the
    // declaration, and can refuse to have it made; and the names the parser put into the pool.
    {
        const auto declared = "<!DOCTYPE R [<!ENTITY a \"" + repeated ("x", 1000) + "\">]>\n<R v=\"&a;\">&a;&a;</R>";
        const auto madeSize = (juce::int64) juce::String ("\n<R v=\"\"></R>").length() + 3000;
        juce::int64 made = -1;
        int names = -1;
        EXPECT_NE (SafeXml::parse (declared, SafeXml::Use::readOnly, madeSize, made, names), nullptr);
        EXPECT_EQ (made, madeSize);
        EXPECT_EQ (names, 2);
        EXPECT_EQ (SafeXml::parse (declared, SafeXml::Use::readOnly, madeSize - 1, made, names), nullptr);
        EXPECT_EQ (made, 0) << "refused before it is made";
        EXPECT_EQ (names, 0) << "not parsed";

        EXPECT_NE (SafeXml::parse ("<R v=\"&amp;\"><R w=\"\"/></R>", SafeXml::Use::readOnly, 0, made, names), nullptr);
        EXPECT_EQ (made, 0) << "without a declaration the text is parsed as it is";
        EXPECT_EQ (names, 3);
    }

    // An SVG editor's art draws as it does without the declaration.
    const juce::String art = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"4\" height=\"6\" fill=\"red\"/></svg>";
    const auto plain = parseSvgText (art);
    const auto declared = parseSvgText ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + svg11 + "\r\n" + art);
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (declared, nullptr);
    EXPECT_EQ (declared->getDrawableBounds(), plain->getDrawableBounds());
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

// Each entry point collects the framework's name pool before the parser reads the document: a
// name only the pool still holds (its document let go) is gone from it, so that the pool takes
// a string of that name anew.
TEST (SafeXml, theNamePoolIsCollectedBeforeEachDocument)
{
    const auto binary = binaryBlock ("<R/>");

    const struct
    {
        const char* what;
        std::function<void()> read;
    } entries[] = {
        { "parse", [] { SafeXml::parse (juce::String ("<R/>")); } },
        { "parse with a document type declaration", [] { SafeXml::parse (juce::String ("<!DOCTYPE R [<!ENTITY a \"b\">]><R>&a;</R>")); } },
        { "parseBinary", [&binary] { SafeXml::parseBinary (binary.getData(), (int) binary.getSize()); } },
        { "mayBeParsed", [] { SafeXml::mayBeParsed ("<R/>"); } },
    };

    auto& pool = juce::StringPool::getGlobalPool();

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.what);

        // Collected now, the pool does not collect itself for the next 30 seconds.
        pool.garbageCollect();
        juce::parseXML ("<onlyInTheDocumentBefore/>");
        entry.read();

        const juce::String name ("onlyInTheDocumentBefore");
        EXPECT_EQ (pool.getPooledString (name).getCharPointer().getAddress(), name.getCharPointer().getAddress());
    }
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

TEST (SafeXml, fuzzFindingsAreRefused)
{
    // The theme files that found the reads past the end: a zero byte cuts the first one's text
    // short just after "&#x"; the second one's text from an "&<" is read again up to a ';' right
    // after "&#x33333333". And one whose form feed before the root the parser steps over, to an
    // instruction inside the root followed by text.
    for (const auto* name : { "hex-reference-at-the-end.qnTheme", "hex-reference-inside-an-entity.qnTheme", "form-feed-before-the-root.qnTheme" })
    {
        const auto found = juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_theme_file").getChildFile (name);
        ASSERT_TRUE (found.existsAsFile()) << name;
        EXPECT_FALSE (SafeXml::mayBeParsed (found.loadFileAsString())) << name;
        EXPECT_EQ (SafeXml::parse (found), nullptr) << name;
    }
}

TEST (SafeXml, theFactoryDocumentsPass)
{
    // Every preset, theme and art file the program installs, and the carried default theme;
    // presets, themes and settings as documents written back.
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    int count = 0;

    for (const auto& file : p.getDataFolder().findChildFiles (juce::File::findFiles, true, "*.quarnel;*.qnTheme;*.svg;*.xml"))
    {
        const auto use = file.hasFileExtension ("svg") ? SafeXml::Use::readOnly : SafeXml::Use::writtenBack;
        EXPECT_TRUE (SafeXml::mayBeParsed (file.loadFileAsString(), use)) << file.getFullPathName();
        ++count;
    }

    EXPECT_GT (count, 40);
    EXPECT_NE (SafeXml::parse (FactoryContent::carriedDefaultTheme(), SafeXml::Use::writtenBack), nullptr);
}

//==============================================================================
// Each reader of outside XML, through the load a user reaches.

// A start with the text as Settings.xml: refused, the file is kept aside as damaged settings are
// and the defaults are used.
TEST (SafeXml, settingsReader)
{
    for (const auto& row : readerRows ("<DATA VERSION_NUMBER=\"0.6\" GLOBAL_WIDTH=\"1234\"><!-- mine --><MIDI_LEARN/></DATA>"))
    {
        SCOPED_TRACE (row.what);
        ScopedTestHome home;
        const auto settingsFile = home.dataFolder().getChildFile ("Settings.xml");
        ASSERT_TRUE (home.dataFolder().createDirectory());
        ASSERT_TRUE (writeText (settingsFile, row.text));

        QuarnelAudioProcessor p;
        const auto damaged = home.dataFolder().getChildFile ("Settings.damaged.xml");

        if (row.loads)
        {
            EXPECT_EQ (p.getSettings()[ids::GLOBAL_WIDTH].toString(), "1234");
            EXPECT_FALSE (damaged.exists());
        }
        else
        {
            EXPECT_EQ (p.getSettings()[ids::GLOBAL_WIDTH].toString(), "1200");
            EXPECT_EQ (damaged.loadFileAsString(), row.text);
            EXPECT_EQ (p.getSettings().getChildWithName (ids::MIDI_LEARN).getNumChildren(), 128);
        }
    }
}

TEST (SafeXml, presetReader)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto file = p.getPresetsFolder().getChildFile ("Row.quarnel");

    for (const auto& row : readerRows ("<Parameters><CUSTOM_DATA FX_ORDER=\"3\"/></Parameters>"))
    {
        SCOPED_TRACE (row.what);
        p.getCustomData().setProperty (ids::FX_ORDER, 2, nullptr);
        ASSERT_TRUE (writeText (file, row.text));
        EXPECT_EQ (p.loadPresetFile (file), row.loads);
        EXPECT_EQ ((int) p.getCustomData()[ids::FX_ORDER], row.loads ? 3 : 2);
    }
}

TEST (SafeXml, hostStateReader)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;

    for (const auto& row : readerRows ("<Parameters><CUSTOM_DATA FX_ORDER=\"3\"/></Parameters>"))
    {
        SCOPED_TRACE (row.what);
        p.getCustomData().setProperty (ids::FX_ORDER, 2, nullptr);

        // The framework's block: "VC2!", the text's length, the text and its zero.
        const auto block = binaryBlock (row.text);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ ((int) p.getCustomData()[ids::FX_ORDER], row.loads ? 3 : 2);
    }
}

// A theme file loaded over the running theme, and a default theme file set up into settings
// without one (refused, the carried default theme is used).
TEST (SafeXml, themeFileReader)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto file = p.getThemesFolder().getChildFile ("Row.qnTheme");
    ASSERT_TRUE (p.getThemesFolder().createDirectory());

    for (const auto& row : readerRows ("<THEME><KNOB size=\"2\"/><COLOURS><C COLOUR=\"ff123456\"/></COLOURS></THEME>"))
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (writeText (file, row.text));

        auto settings = p.getSettings();
        settings.removeChild (settings.getChildWithName (ids::THEME), nullptr);
        juce::ValueTree running (ids::THEME);
        running.appendChild (juce::ValueTree (ids::KNOB).setProperty ("size", "1", nullptr), nullptr);
        settings.appendChild (running, nullptr);
        p.loadThemeFile (file);
        EXPECT_EQ (settings.getChildWithName (ids::THEME).getChild (0)["size"].toString(), row.loads ? "2" : "1");

        juce::ValueTree fresh ("DATA");
        const auto palette = ThemeTree::getPalette (ThemeTree::setUp (fresh, file));
        ASSERT_GT (palette.getNumChildren(), 0);
        EXPECT_EQ (palette.getChild (0)[ids::COLOUR].toString() == "ff123456", row.loads);
    }
}

TEST (SafeXml, themeArtReader)
{
    ScopedTestHome home;
    const auto file = home.folder().getChildFile ("Row.svg");

    for (const auto& row : readerRows ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#123456\"/></svg>"))
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (writeText (file, row.text));
        EXPECT_EQ (parseSvgFile (file) != nullptr, row.loads);
    }
}

// A WAV whose iXML or axml chunk holds the text, loaded after a good sample: refused, the good
// sample stays. The framework's WAV reader parses these texts itself.
class SafeXmlSampleReader : public oscfixture::OscillatorTest
{
protected:
    using Chunks = std::vector<std::pair<const char*, juce::MemoryBlock>>;

    // A mono 16-bit WAV of `frames` frames, then the chunks.
    juce::File wavWith (const Chunks& chunks, int frames)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        oscfixture::writeChunk (body, "fmt ", [] {
            juce::MemoryOutputStream fmt;
            fmt.writeShort (1);
            fmt.writeShort (1);
            fmt.writeInt (44100);
            fmt.writeInt (88200);
            fmt.writeShort (2);
            fmt.writeShort (16);
            return fmt.getMemoryBlock();
        }());
        oscfixture::writeChunk (body, "data", juce::MemoryBlock ((size_t) frames * 2, true));
        for (const auto& [chunkId, text] : chunks)
            oscfixture::writeChunk (body, chunkId, text);

        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();

        const auto file = folder.getChildFile ("Sample" + juce::String (frames) + ".wav");
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    void expectLoads (const std::string& what, const Chunks& chunks, bool loads)
    {
        SCOPED_TRACE (std::string (chunks.front().first) + ": " + what);
        osc->loadSample (wavWith ({}, 3000), true);
        ASSERT_EQ (osc->getSampleLength(), 3000);
        osc->loadSample (wavWith (chunks, 100), true);
        EXPECT_EQ (osc->getSampleLength(), loads ? 100 : 3000);
    }
};

TEST_F (SafeXmlSampleReader, iXmlAndAxml)
{
    const auto bytes = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };

    for (const auto* chunkId : { "iXML", "axml" })
        for (const auto& row : readerRows ("<BWFXML><NOTE>take 1</NOTE></BWFXML>"))
            expectLoads (row.what, { { chunkId, bytes (row.text) } }, row.loadsAsIs);

    // Load as they did before the check: UTF-8 iXML after a byte-order mark (the framework's
    // reader keeps the mark, and its parser then finds no element), and an XMP packet in axml
    // whose closing instruction follows the root, where the parser has stopped reading.
    expectLoads ("after a byte-order mark", { { "iXML", bytes (juce::String::fromUTF8 ("\xef\xbb\xbf") + declaration + "<BWFXML><NOTE>take 2</NOTE></BWFXML>") } }, true);
    expectLoads ("an XMP packet", { { "axml",
                 bytes (juce::String::fromUTF8 ("<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n")
                        + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
                          "<rdf:li xml:lang=\"x-default\">Take 3</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n"
                        + repeated (" ", 100) + "\n<?xpacket end=\"w\"?>") } },
                 true);

    // Attribute values in both texts, each within half the bound on what the parser spends on
    // them, load; with one byte more in each they are past it together, though within it alone.
    const auto& shape = valueShapes[3];
    const auto half = shape.longestHead (SafeXml::maxValueAppendBytes / 2);

    for (const int extra : { 0, 1 })
    {
        const auto text = bytes (declaration + "<BWFXML" + asAttributes (shape.values (half + extra)) + "><NOTE>take 4</NOTE></BWFXML>");
        expectLoads (extra == 0 ? "values in both texts within the bound together" : "one byte more in each", { { "iXML", text }, { "axml", text } }, extra == 0);
    }
}

// The WAV reader takes the sub-text of a few elements: an element of two or more children copies
// the texts of its subtree, and each such element around it copies them again. Text under
// `levels` elements of two children each costs the levels times its bytes; the two texts of a
// file count together. And the two texts hold 1 MB together at most.
TEST_F (SafeXmlSampleReader, subTextsAndSizeOfBothTexts)
{
    const auto bytes = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    const auto deep = [&] (int levels, juce::int64 text)
    { return bytes ("<BWFXML>" + repeated ("<a><b/>", levels) + repeated ("x", (int) text) + repeated ("</a>", levels) + "</BWFXML>"); };

    constexpr int levels = 64;
    const auto atBound = SafeXml::maxSubTextBytes / levels;

    expectLoads ("text under 64 levels of two children, copies at the bound", { { "iXML", deep (levels, atBound) } }, true);
    expectLoads ("one byte more", { { "iXML", deep (levels, atBound + 1) } }, false);
    expectLoads ("half the bound in each text", { { "iXML", deep (levels, atBound / 2) }, { "axml", deep (levels, atBound / 2) } }, true);
    expectLoads ("a byte more in each, past the bound together", { { "iXML", deep (levels, atBound / 2 + 1) }, { "axml", deep (levels, atBound / 2 + 1) } }, false);
    // As the breaker's file nested 253 levels deep, in small: 20 kB of text.
    expectLoads ("text under 253 levels", { { "iXML", deep (253, 20000) } }, false);
    expectLoads ("one child a level copies nothing", { { "iXML", bytes ("<BWFXML>" + repeated ("<a>", 250) + repeated ("x", 200000) + repeated ("</a>", 250) + "</BWFXML>") } }, true);

    const auto filled = [&] (juce::int64 size)
    {
        const juce::String open ("<BWFXML><NOTE>"), close ("</NOTE></BWFXML>");
        return bytes (open + repeated ("x", (int) size - open.length() - close.length()) + close);
    };

    const auto half = SampleOscillatorHelpers::maxXmlTextBytes / 2;
    expectLoads ("two texts of 1 MB together", { { "iXML", filled (half) }, { "axml", filled (half) } }, true);
    expectLoads ("a byte more", { { "iXML", filled (half) }, { "axml", filled (half + 1) } }, false);
}

// Settings the check takes are taken again once the program has written them back: the writer
// gives line ends, tabs, quotes and characters past ASCII in a value as references, each of
// which the parser appends on its own. A start reads the file and writes it back, a second
// start reads what it wrote.
TEST (SafeXml, settingsWrittenBackAreTakenAgain)
{
    const auto settings = [] (const juce::String& value)
    { return declaration + "<DATA VERSION_NUMBER=\"0.6\" GLOBAL_WIDTH=\"1234\" NOTE=\"" + value + "\"><MIDI_LEARN/></DATA>"; };

    struct Row
    {
        const char* what;
        juce::String value;
        bool taken;
    };

    const Row rows[] = {
        { "a plain value", "a note", true },
        { "1,000 line ends", repeated ("\n", 1000), true },
        { "a path of 2,000 characters past ASCII", repeated (juce::String::fromUTF8 ("\xc3\xa9"), 2000), true },
        // Written back as 20,000 references, which the parser would append one by one.
        { "20,000 line ends", repeated ("\n", 20000), false },
        { "20 kB of text, then 1,000 tabs", repeated ("x", 20000) + repeated ("\t", 1000), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ScopedTestHome home;
        const auto file = home.dataFolder().getChildFile ("Settings.xml");
        const auto damaged = home.dataFolder().getChildFile ("Settings.damaged.xml");
        ASSERT_TRUE (home.dataFolder().createDirectory());
        ASSERT_TRUE (writeText (file, settings (row.value)));

        for (int start = 0; start < 2; ++start)
        {
            QuarnelAudioProcessor p;
            EXPECT_EQ (p.getSettings()["NOTE"].toString() == row.value, row.taken) << "start " << start;
            EXPECT_EQ (damaged.exists(), ! row.taken) << "start " << start;
        }
    }
}
