// The XML documents Quarnel is handed, made to cost as much as the check in front of the
// framework's parser lets them (processor/SafeXml.h), each through the load a user reaches:
// a start with it as Settings.xml (and a later save merging with what another instance wrote
// there), a preset, a theme file, the default theme, a host's state, a WAV whose iXML and axml
// chunks each hold half of it (a little less: the two together are bounded), theme art, the
// standalone program's framework settings file (its audio setup). Each shape is the document
// of 1 MB or 10 MB (attribute
// values also 2 MB, theme art also the largest file it reads) with the most of its feature the
// check lets through, text filling the rest (deepText: the text at the bottom of elements
// nested as deep as the check lets them, the shape that costs the WAV reader most as it takes
// sub-texts; valueEscaped: characters the writer gives as references in a value, the shape
// that costs most once a document is written back and read again). Reported per case: the wall time of the load and
// the peak resident memory it added. With QUARNEL_BENCH_FRESH_HEAP set, the allocator is held
// as it is in a process that has not yet freed a large block (a start, a host loading a
// project, the first sample), where building a long value by appends costs most.
// Besides, names/...: a document of the most different names the check lets through, read alone
// and as the last of 100 documents of other names read one after another (as a theme's art
// files are at the editor's start), through the parse every reader uses and in a WAV's iXML
// chunk: the framework keeps every name in one global sorted pool.
// Run: scripts/build.sh bench quarnel_xml_bench && build/bench/bench/quarnel_xml_bench
// (--benchmark_filter=<reader>/<shape> for one case; one case a process for the figures).

#include "BenchSupport.h"

#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "controls/ThemeTree.h"
#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/SafeXml.h"
#include "wrappers/StandaloneSettings.h"
#include "wrappers/UserFolders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace
{
using benchsupport::repeated;

// The document's root and the element the shapes put their content in.
struct Reader
{
    const char* name;
    const char* open; // up to where the shape's content goes
    const char* close;
};

const Reader readers[] = {
    { "settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA VERSION_NUMBER=\"0.6\">", "</DATA>" },
    // Saved after another instance wrote the file: merged with what it wrote.
    { "settingsMerge", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA VERSION_NUMBER=\"0.6\">", "</DATA>" },
    { "preset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>", "</Parameters>" },
    { "themeFile", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<THEME><COLOURS><C COLOUR=\"ff000000\"/></COLOURS>", "</THEME>" },
    { "defaultTheme", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<THEME><COLOURS><C COLOUR=\"ff000000\"/></COLOURS>", "</THEME>" },
    { "hostState", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>", "</Parameters>" },
    // Half the document in the iXML chunk, half in the axml chunk.
    { "sampleXml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>", "</BWFXML>" },
    { "themeArt", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">", "</svg>" },
    // The standalone program's framework settings file, the shape in its audio setup: looked at
    // (StandaloneSettings), then read by the framework, which parses the audio setup again.
    { "standaloneSettings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>", "</DEVICESETUP></VALUE></PROPERTIES>" },
};

std::string hex (int i)
{
    char b[16];
    std::snprintf (b, sizeof (b), "%x", i);
    return b;
}

// A shape: its content with `count` units, for a document of about `bytes`.
using Shape = std::function<std::string (size_t count, size_t bytes)>;

std::string units (size_t count, const std::function<std::string (size_t)>& unit)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += unit (i);
    return s;
}

// Names of about `bytes` / 8192 characters: the different names the check lets through take
// about half the document.
std::string longName (const char* prefix, size_t i, size_t bytes)
{
    const auto name = prefix + hex ((int) (i % (size_t) SafeXml::maxDistinctNames));
    return name + std::string (std::max<size_t> (bytes / 8192, name.size()) - name.size(), '_');
}

std::map<std::string, Shape> makeShapes()
{
    std::map<std::string, Shape> shapes;
    const auto children = (size_t) SafeXml::maxChildrenPerElement;

    shapes["distinctNames"] = [] (size_t n, size_t bytes)
    { return units (n, [&] (size_t i) { return "<" + longName ("n", i, bytes) + "/>"; }); };

    shapes["distinctAttributeNames"] = [] (size_t n, size_t bytes)
    {
        return units (n, [&] (size_t i)
                      { return (i % 256 == 0 ? std::string (i == 0 ? "" : "/>") + "<e" : std::string()) + " " + longName ("a", i, bytes) + "=\"\""; })
               + (n > 0 ? "/>" : "");
    };

    shapes["manyAttributes"] = [] (size_t n, size_t)
    {
        std::string element ("<e");
        for (int a = 0; a < SafeXml::maxAttributesPerElement; ++a)
            element += " a" + hex (a) + "=\"\"";
        return repeated (element + "/>", n);
    };

    shapes["manyChildren"] = [children] (size_t n, size_t)
    { return units (n, [&] (size_t i) { return (i % children == 0 ? std::string (i == 0 ? "" : "</g>") + "<g>" : std::string()) + "<c/>"; }) + (n > 0 ? "</g>" : ""); };

    shapes["longName"] = [] (size_t n, size_t) { return "<" + std::string (n, 'n') + "/>"; };

    shapes["deepNesting"] = [] (size_t n, size_t)
    {
        const auto depth = (size_t) SafeXml::maxNestingDepth - 2;
        return repeated (repeated ("<g>", depth) + repeated ("</g>", depth), n);
    };

    shapes["hugeText"] = [] (size_t n, size_t) { return "<t>" + std::string (n, 'x') + "</t>"; };

    // The document's text at the bottom of n levels of elements of two children each: a reader
    // taking the sub-text of the outermost copies the text once a level.
    shapes["deepText"] = [] (size_t n, size_t bytes)
    { return repeated ("<a><b/>", n) + "<t>" + std::string (bytes > 12 * n + 64 ? bytes - 12 * n - 64 : 0, 'x') + "</t>" + repeated ("</a>", n); };
    shapes["textReferences"] = [] (size_t n, size_t) { return "<t>" + repeated ("&#233;", n) + "</t>"; };

    // Attribute values the parser builds by appending each text run and each reference to the
    // value made so far: a plain start filling the document, then n references; then n pieces of
    // text and a reference; n references to a character of four bytes; and n values of 2,048
    // references to a character of two bytes each (a path of 4 kB), spread over elements.
    const auto plainStart = [] (size_t bytes, size_t used) { return std::string (bytes > used + 64 ? bytes - used - 64 : 0, 'x'); };

    shapes["valueReferences"] = [plainStart] (size_t n, size_t bytes)
    { return "<e a=\"" + plainStart (bytes, 5 * n) + repeated ("&amp;", n) + "\"/>"; };

    shapes["valueAlternating"] = [plainStart] (size_t n, size_t bytes)
    { return "<e a=\"" + plainStart (bytes, 5 * n) + repeated ("x&lt;", n) + "\"/>"; };

    shapes["valueNumeric"] = [plainStart] (size_t n, size_t bytes)
    { return "<e a=\"" + plainStart (bytes, 10 * n) + repeated ("&#x10FFFF;", n) + "\"/>"; };

    shapes["valueReferencesOnly"] = [] (size_t n, size_t) { return "<e a=\"" + repeated ("&#x10FFFF;", n) + "\"/>"; };

    // Characters the framework's writer gives as references (line ends): in a document written
    // back, each one becomes an append when it is read again.
    shapes["valueEscaped"] = [plainStart] (size_t n, size_t bytes)
    { return "<e a=\"" + plainStart (bytes, 2 * n) + repeated ("x\n", n) + "\"/>"; };

    shapes["valueSplit"] = [] (size_t n, size_t)
    {
        const auto value = "\"" + repeated ("&#x416;", 2048) + "\"";
        return units (n, [&] (size_t i) { return (i % 256 == 0 ? std::string (i == 0 ? "" : "/>") + "<e" : std::string()) + " a" + hex ((int) (i % 256)) + "=" + value; })
               + (n > 0 ? "/>" : "");
    };

    shapes["comments"] = [] (size_t n, size_t) { return repeated ("<!--x-->", n); };
    shapes["cdata"] = [] (size_t n, size_t) { return repeated ("<![CDATA[x]]>", n); };

    // Half the shortcuts name no folder (removed at start), the other half the root folder;
    // all of them differ (merged by content).
    shapes["shortcuts"] = [] (size_t n, size_t)
    {
        return "<SHORTCUTS><SAMPLE>"
               + units (n, [&] (size_t i) { return "<SHORTCUT PATH=\"" + std::string (i < n / 2 ? "/nowhere" : "/") + "\" NAME=\"" + hex ((int) i) + "\"/>"; })
               + "</SAMPLE></SHORTCUTS>";
    };

    shapes["parameters"] = [] (size_t n, size_t) { return units (n, [] (size_t i) { return "<PARAM id=\"p" + hex ((int) i) + "\" value=\"0.5\"/>"; }); };

    // Children before the parameters, removed one at a time from the front.
    shapes["leadingChildren"] = [] (size_t n, size_t) { return repeated ("<X/>", n) + "<PARAM id=\"a\" value=\"0\"/>"; };

    // Lists of children of 1,024 names each (a merge groups a node's children by name).
    shapes["namedLists"] = [] (size_t n, size_t)
    { return units (n, [] (size_t i) { return (i % 1024 == 0 ? std::string (i == 0 ? "" : "</L>") + "<L>" : std::string()) + "<k" + hex ((int) (i % 1024)) + "/>"; }) + (n > 0 ? "</L>" : ""); };

    shapes["themeNodes"] = [] (size_t n, size_t)
    { return "<KNOB>" + units (n, [] (size_t i) { return "<k" + hex ((int) (i % 4000)) + " Lock=\"0\" ctrlId=\"Standard\"/>"; }) + "</KNOB>"; };

    return shapes;
}

// Whether the check lets the reader's document through: a WAV holds it in both its XML chunks,
// whose sub-texts its reader takes; theme art is only read, every other document is written back.
bool accepts (const Reader& reader, const std::string& document)
{
    const auto text = juce::String::fromUTF8 (document.data(), (int) document.size());

    if (std::strcmp (reader.name, "sampleXml") == 0)
    {
        SafeXml::Allowance allowance;
        return (std::int64_t) document.size() * 2 <= SampleOscillatorHelpers::maxXmlTextBytes
            && SafeXml::mayBeParsed (text, allowance) && SafeXml::mayBeParsed (text, allowance);
    }

    if (std::strcmp (reader.name, "standaloneSettings") == 0)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarnel-bench-settings");
        file.replaceWithData (document.data(), document.size());
        const auto taken = StandaloneSettings::mayBeRead (file);
        file.deleteFile();
        return taken;
    }

    return SafeXml::mayBeParsed (text, std::strcmp (reader.name, "themeArt") == 0 ? SafeXml::Use::readOnly : SafeXml::Use::writtenBack);
}

// The reader's document of about `bytes` with the most units of the shape the check lets
// through, text filling the rest.
std::string worstDocument (const Reader& reader, const Shape& shape, size_t bytes)
{
    const auto make = [&] (size_t n)
    {
        auto content = shape (n, bytes);
        const auto used = content.size() + std::strlen (reader.open) + std::strlen (reader.close);
        return reader.open + content + "<t>" + std::string (bytes > used ? bytes - used : 0, 'x') + "</t>" + reader.close;
    };

    const auto passes = [&] (size_t n)
    {
        const auto text = make (n);
        const auto largest = std::strcmp (reader.name, "themeArt") == 0 ? (size_t) SvgArtCheck::maxFileSize : bytes + bytes / 10;
        return text.size() <= largest && accepts (reader, text);
    };

    size_t low = 0, high = 1;

    while (passes (high))
        high *= 2;

    while (high - low > 1)
    {
        const auto middle = low + (high - low) / 2;
        (passes (middle) ? low : high) = middle;
    }

    return make (low);
}

juce::File dataFolder()
{
    return UserFolders::getDocumentsFolder().getChildFile ("Fernhollow").getChildFile ("Quarnel");
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), (std::streamsize) bytes.size());
}

// A mono 16-bit WAV of 4,410 frames followed by an iXML chunk and an axml chunk holding the
// texts (none when empty).
std::string wavWithXml (const std::string& ixml, const std::string& axml)
{
    std::string body = "WAVE";
    const auto le32 = [] (std::string& s, juce::uint32 v)
    { for (int i = 0; i < 4; ++i) s += (char) ((v >> (8 * i)) & 0xff); };
    const auto le16 = [] (std::string& s, juce::uint32 v)
    { s += (char) (v & 0xff); s += (char) ((v >> 8) & 0xff); };

    body += "fmt ";
    le32 (body, 16);
    le16 (body, 1);
    le16 (body, 1);
    le32 (body, 44100);
    le32 (body, 88200);
    le16 (body, 2);
    le16 (body, 16);
    body += "data";
    le32 (body, 4410 * 2);
    for (int i = 0; i < 4410; ++i)
        le16 (body, (juce::uint32) (i * 37 % 8000));

    for (const auto* id : { "iXML", "axml" })
    {
        const auto& text = id[0] == 'i' ? ixml : axml;

        if (text.empty())
            continue;

        body += id;
        le32 (body, (juce::uint32) text.size());
        body += text;
        if (text.size() % 2 != 0)
            body += '\0';
    }

    std::string file = "RIFF";
    le32 (file, (juce::uint32) body.size());
    return file + body;
}

void runCase (benchmark::State& state, const Reader& reader, const Shape& shape, size_t bytes)
{
    // The allocator as in a process that has not yet freed a large block: each block past
    // 128 kB mapped and unmapped on its own, and the heap's top given back past 128 kB free.
    if (std::getenv ("QUARNEL_BENCH_FRESH_HEAP") != nullptr)
    {
        mallopt (M_MMAP_THRESHOLD, 128 * 1024);
        mallopt (M_TRIM_THRESHOLD, 128 * 1024);
    }

    benchsupport::initialise();
    const juce::String name (reader.name);
    const auto document = worstDocument (reader, shape, name == "sampleXml" ? (bytes - 256) / 2 : bytes);
    const auto folder = dataFolder();
    const auto file = folder.getChildFile ("bench-input").getChildFile (name == "preset" ? "in.quarnel" : name == "sampleXml" ? "in.wav" : name == "themeArt" ? "in.svg" : name == "standaloneSettings" ? "Quarnel.settings" : "in.qnTheme");

    writeBytes (file, name == "sampleXml" ? wavWithXml (document, document) : document);

    std::unique_ptr<QuarnelAudioProcessor> processor;
    juce::MemoryBlock block;

    if (name == "settingsMerge")
        writeBytes (folder.getChildFile ("Settings.xml"), document);

    if (name != "settings")
        processor = std::make_unique<QuarnelAudioProcessor>();

    if (name == "hostState")
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) document.size() + 1);
        out.write (document.data(), document.size());
        out.writeByte (0);
    }

    const bool accepted = accepts (reader, document);
    std::int64_t peak = 0;

    for (auto _ : state)
    {
        if (name == "settings")
            writeBytes (folder.getChildFile ("Settings.xml"), document);

        if (name == "settingsMerge")
        {
            auto theirs = document;
            theirs.insert (theirs.find ("<DATA ") + 6, "THEIRS=\"1\" ");
            writeBytes (folder.getChildFile ("Settings.xml"), theirs);
        }

        benchsupport::pump (1);
        const auto before = benchsupport::residentBytes();
        benchsupport::resetPeak();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (name == "settings")
        {
            // The start reads the file and writes the settings back; the end writes them again.
            auto p = std::make_unique<QuarnelAudioProcessor>();
            p.reset();
        }
        else if (name == "settingsMerge")
        {
            processor->saveSettings();
        }
        else if (name == "preset")
        {
            processor->loadPresetFile (file);
        }
        else if (name == "themeFile")
        {
            processor->loadThemeFile (file);
        }
        else if (name == "defaultTheme")
        {
            juce::ValueTree settings ("DATA");
            ThemeTree::setUp (settings, file);
        }
        else if (name == "hostState")
        {
            processor->setStateInformation (block.getData(), (int) block.getSize());
        }
        else if (name == "sampleXml")
        {
            processor->getOscillator (0)->loadSample (file, true);
        }
        else if (name == "themeArt")
        {
            benchmark::DoNotOptimize (parseSvgFile (file));
        }
        else if (name == "standaloneSettings")
        {
            if (StandaloneSettings::keepAsideIfUnreadable (file))
            {
                juce::PropertiesFile properties (file, {});
                benchmark::DoNotOptimize (properties.getXmlValue ("audioSetup"));
            }
        }

        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        peak = std::max<std::int64_t> (peak, benchsupport::peakBytes() - before);
    }

    state.counters["peakMB"] = (double) peak / (1024.0 * 1024.0);
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["docMB"] = (double) document.size() / (1024.0 * 1024.0);

    // Settings kept aside as damaged: gone, so the next case starts as this one did.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "Settings.damaged*"))
        f.deleteFile();
}

// A document of new element names, as many as the check lets through, in falling order: each
// goes in at the front of its own names in the pool. The earlier a document in a series, the
// later its names sort, so that the last one's names go in before all of theirs.
std::string namesDocument (int document)
{
    char prefix[16];
    std::snprintf (prefix, sizeof (prefix), "n%03d_", 999 - document);
    std::string text = "<r>";

    for (int i = SafeXml::maxDistinctNames - 2; i >= 0; --i)
        text += "<" + std::string (prefix) + hex (i) + "/>";

    return text + "</r>";
}

void runNamesCase (benchmark::State& state, bool inWav, int documentsBefore)
{
    benchsupport::initialise();
    const auto folder = dataFolder().getChildFile ("bench-input");
    const auto wavFile = folder.getChildFile ("names.wav");
    const auto last = namesDocument (documentsBefore);
    const auto lastText = juce::String::fromUTF8 (last.data(), (int) last.size());
    auto processor = std::make_unique<QuarnelAudioProcessor>();
    std::int64_t peak = 0;

    if (inWav)
        writeBytes (wavFile, wavWithXml (last, {}));

    for (auto _ : state)
    {
        // The other documents, read and let go as the art files of one family are.
        for (int d = 0; d < documentsBefore; ++d)
        {
            const auto text = namesDocument (d);
            benchmark::DoNotOptimize (SafeXml::parse (juce::String::fromUTF8 (text.data(), (int) text.size())));
        }

        const auto before = benchsupport::residentBytes();
        benchsupport::resetPeak();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (inWav)
            processor->getOscillator (0)->loadSample (wavFile, true);
        else
            benchmark::DoNotOptimize (SafeXml::parse (lastText));

        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        peak = std::max<std::int64_t> (peak, benchsupport::peakBytes() - before);
    }

    state.counters["peakMB"] = (double) peak / (1024.0 * 1024.0);
    state.counters["accepted"] = SafeXml::mayBeParsed (lastText) ? 1 : 0;
    state.counters["docMB"] = (double) last.size() / (1024.0 * 1024.0);
}

const bool registered = []
{
    for (const bool inWav : { false, true })
        for (const int before : { 0, 99 })
            benchmark::RegisterBenchmark ((std::string ("names/") + (inWav ? "sampleIxml" : "parse") + "/after:" + std::to_string (before)).c_str(),
                                          [inWav, before] (benchmark::State& state) { runNamesCase (state, inWav, before); })
                ->UseManualTime()
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);

    static const auto shapes = makeShapes();

    for (const auto& reader : readers)
        for (const auto& [name, shape] : shapes)
        {
            // Attribute values at 2 MB too, and theme art at the largest size it reads.
            std::vector<size_t> sizes { 1 << 20, 10 << 20 };

            if (name.rfind ("value", 0) == 0 || name == "deepText")
                sizes.insert (sizes.begin() + 1, 2 << 20);

            // A little under the largest, for the text added around the shape.
            if (std::strcmp (reader.name, "themeArt") == 0)
                sizes.insert (sizes.begin(), (size_t) SvgArtCheck::maxFileSize - 64);

            for (const auto bytes : sizes)
                benchmark::RegisterBenchmark ((std::string (reader.name) + "/" + name + "/" + (bytes < (1 << 20) ? "kB:" + std::to_string ((bytes + 1023) >> 10) : "MB:" + std::to_string (bytes >> 20))).c_str(),
                                              [&reader, &shape = shape, bytes] (benchmark::State& state)
                                              { runCase (state, reader, shape, bytes); })
                    ->UseManualTime()
                    ->Iterations (1)
                    ->Unit (benchmark::kMillisecond);
        }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
