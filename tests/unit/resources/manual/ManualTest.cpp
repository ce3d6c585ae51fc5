// The user's manual: carried as a PDF, installed into the data folder on first run, readable by
// a PDF parser (poppler's pdfinfo and pdftotext, started with argument lists) and describing
// every panel of the window.
#include "TestFolders.h"
#include "processor/FactoryContent.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Outcome of one external command; exitCode starts at 1 so a tool that never started can't read as
// a success.
struct ToolResult
{
    bool started = false;
    juce::uint32 exitCode = 1;
    juce::String output;
};

// Starts arguments[0] with the rest as separate arguments, no shell involved, reads all of stdout
// first and then waits up to 30 seconds for the exit code.
ToolResult runTool (const juce::StringArray& arguments)
{
    ToolResult result;
    juce::ChildProcess process;
    result.started = process.start (arguments, juce::ChildProcess::wantStdOut);

    if (result.started)
    {
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        result.exitCode = process.getExitCode();
    }

    return result;
}

// Reads pdfinfo's "Pages:" line, so "Pages:          24" gives 24; returns 0 when no such line
// exists, and tool failures are reported as non-fatal expectations.
int pageCount (const juce::File& pdf)
{
    const auto info = runTool ({ "pdfinfo", pdf.getFullPathName() });
    EXPECT_TRUE (info.started) << "pdfinfo is missing: scripts/setup.sh installs poppler-utils";
    EXPECT_EQ (info.exitCode, 0u) << info.output;

    for (const auto& line : juce::StringArray::fromLines (info.output))
        if (line.startsWith ("Pages:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();

    return 0;
}

// The document's text with every run of white space made one blank, so a caption broken over
// two lines still reads as one.
juce::String plainText (const juce::File& pdf)
{
    // "-" makes pdftotext write the UTF-8 text to stdout instead of a file.
    const auto text = runTool ({ "pdftotext", "-enc", "UTF-8", pdf.getFullPathName(), "-" });
    EXPECT_TRUE (text.started) << "pdftotext is missing: scripts/setup.sh installs poppler-utils";
    EXPECT_EQ (text.exitCode, 0u);

    juce::StringArray words;
    words.addTokens (text.output, " \t\r\n\f", "");
    // Consecutive separators leave empty tokens, which would otherwise become double blanks in the
    // joined text.
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

struct OutlineEntry
{
    juce::String title;
    int page = 0;
};

// The document's bookmarks (its chapter and section headings) with their pages, as pdftohtml
// lists them in its XML output.
std::vector<OutlineEntry> outline (const juce::File& pdf)
{
    // -i skips images, -q silences messages and -s writes one document for all pages, so the
    // outline appears once on stdout.
    const auto xml = runTool ({ "pdftohtml", "-xml", "-stdout", "-i", "-q", "-s", pdf.getFullPathName() });
    EXPECT_TRUE (xml.started) << "pdftohtml is missing: scripts/setup.sh installs poppler-utils";
    EXPECT_EQ (xml.exitCode, 0u);

    std::vector<OutlineEntry> entries;
    // Only text after the first "<outline>" is scanned; without one the remainder is empty and no
    // entries are returned.
    auto rest = xml.output.fromFirstOccurrenceOf ("<outline>", false, false);

    // Each pass consumes one "<item " and reads its page attribute and its text up to "</item>",
    // so <item page="7">The EFFECTS panel</item> gives {"The EFFECTS panel", 7}; only &amp; is
    // unescaped, and a missing page reads as 0.
    while (rest.contains ("<item "))
    {
        rest = rest.fromFirstOccurrenceOf ("<item ", false, false);
        const auto page = rest.fromFirstOccurrenceOf ("page=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto title = rest.fromFirstOccurrenceOf (">", false, false).upToFirstOccurrenceOf ("</item>", false, false);
        entries.push_back ({ title.replace ("&amp;", "&").trim(), page.getIntValue() });
    }

    return entries;
}

// Writes the carried PDF into a fresh folder before each test and deletes the folder afterwards.
struct CarriedManual : ::testing::Test
{
    void SetUp() override
    {
        const auto manual = FactoryContent::find (FactoryContent::manual);
        ASSERT_TRUE (manual.isPresent());
        ASSERT_TRUE (folder.isDirectory());
        ASSERT_TRUE (pdf.replaceWithData (manual.data, manual.size));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Declared before pdf because pdf's initialiser uses folder and members initialise in
    // declaration order.
    juce::File folder { makeUniqueTestFolder ("quarnel-manual") };
    juce::File pdf { folder.getChildFile (FactoryContent::manual) };
};
} // namespace

// Constructing the processor under a test home installs the manual into that home's data folder.
TEST (ManualInstall, firstRunInstallsTheCarriedManualAsAPdfWithPages)
{
    ScopedTestHome home;
    QuarnelAudioProcessor processor;

    const auto installed = home.dataFolder().getChildFile ("Manual/Quarnel Manual.pdf");
    ASSERT_EQ (processor.getManualFile(), installed);
    ASSERT_TRUE (installed.existsAsFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (installed.loadFileAsData (bytes));
    const auto carried = FactoryContent::find (FactoryContent::manual);
    ASSERT_TRUE (carried.isPresent());
    // The installed file must be byte-identical to the carried entry.
    EXPECT_EQ (bytes, juce::MemoryBlock (carried.data, carried.size));
    EXPECT_TRUE (bytes.toString().startsWith ("%PDF-"));

    // A parser must read it and find at least 20 pages.
    EXPECT_GE (pageCount (installed), 20);
}

TEST_F (CarriedManual, namesEveryPanelAndSectionOfTheWindow)
{
    const auto text = plainText (pdf);
    ASSERT_TRUE (text.isNotEmpty());

    // Every panel button has a chapter of its own, on a page the document has.
    const auto pages = pageCount (pdf);
    const auto chapters = outline (pdf);

    // A heading matches exactly or when followed by ':' or a space, so "The MODS panel: sources"
    // counts while "The MODS panels" does not.
    for (const auto* panel : { "EFFECTS", "MODS", "MOD MATRIX", "SAMPLES", "PRESETS", "OPTIONS" })
    {
        const auto heading = juce::String ("The ") + panel + " panel";
        const auto found = std::find_if (chapters.begin(), chapters.end(), [&] (const OutlineEntry& e)
                                         { return e.title == heading || e.title.startsWith (heading + ":") || e.title.startsWith (heading + " "); });
        ASSERT_NE (found, chapters.end()) << heading;
        // The bookmark's page must lie within the page count pdfinfo reports.
        EXPECT_GE (found->page, 1);
        EXPECT_LE (found->page, pages);
    }

    // The wave panel buttons and the section titles are named where the manual describes them.
    for (const auto* caption : { "WAVE A", "WAVE B", "DUAL", "DUAL F", "MASTER", "LFO1", "LFO2", "LFO 3", "LFO 4", "DELAY/LOOPER", "REVERB", "OSC A", "OSC B", "SETTINGS", "ENV 3", "ENV 4", "LOAD WAVE A", "LOAD WAVE B", "PRESETS", "EFFECTS", "THEMES", "SAVE SAMPLE", "MATRIX 1", "MATRIX 2", "MATRIX 3", "MATRIX 4" })
        EXPECT_TRUE (text.contains (caption)) << caption;
}

// Searches the whitespace-collapsed text for each mode, modulation source and matrix destination
// name.
TEST_F (CarriedManual, describesTheModesAndTheMatrixByTheirNames)
{
    const auto text = plainText (pdf);

    for (const auto* mode : { "POLY", "CYCLE", "WAVE SCAN", "CHROMATIC", "IDX SPLIT", "MAP SPLIT", "LOFI OSC", "CHAIN MAP", "CHAIN IDX", "EDGES", "SHAPE", "ENVELOPE", "XFADE" })
        EXPECT_TRUE (text.contains (mode)) << mode;

    for (const auto* source : { "VELOCITY", "KEY", "MOD WHEEL", "PITCH BEND", "AFTERTOUCH", "FILTER ENV", "ENVELOPE 3", "ENVELOPE 4", "NOISE", "CONSTANT" })
        EXPECT_TRUE (text.contains (source)) << source;

    for (const auto* destination : { "CUT 1", "RESO 2", "OSC MIX", "BIT RED", "START 1", "DETUNE1", "FMIX 2", "FREQ L3", "TIME EF", "LEVEL L4", "DECI FREQ", "SUB 2", "FM LEV1", "FM FREQ2" })
        EXPECT_TRUE (text.contains (destination)) << destination;

    // The two phrases must appear word for word, with the same case.
    EXPECT_TRUE (text.contains ("Fernhollow/Quarnel"));
    EXPECT_TRUE (text.contains ("Midi Learn"));
}
