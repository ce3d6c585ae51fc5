// Theme art at the bounds of its checks. Parsing (art/...): for each feature the parser's check
// lets through, the largest document built of it that is still accepted (by the check's bounds,
// which grow with the document's size, or by the largest file read), parsed as theme art is
// (parseSvgText: size check, XML reader, the check, the framework's SVG parser, the drawing
// check over the editor). Reported per case: the time of one parse, the document's size, and the
// memory one parse adds at its peak (measured once, in a child process that parses it once). A
// case whose document is refused is the worst input of that feature: the time is that of the
// refusal.
// Drawing (draw/...): for each way art can fill the renderer's edge tables and pixels, the
// largest document the drawing check lets through where it is drawn (over the editor as the
// Background, or as the art of a family whose controls show it many times: a knob's back or
// turned pointer, a matrix field's back, a button), drawn as the controls draw art, in every
// control that shows it at once: at the editor's default size and at the height of a 4K
// screen. Reported: the time of all the drawings, and the memory one round of them adds at its
// peak, resident and reserved (a table the system could not give would crash the renderer).
// Loading (load/...): the same documents loaded as art of their place (parse and both checks:
// for a turned knob's art, the sweep over angles).
// Run by scripts/bench.sh, or alone: build/bench/bench/quarnel_art_bench.

#include "BenchSupport.h"
#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "processor/FactoryContent.h"
#include "processor/SafeXml.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The body of a document of one feature, made of n repeated parts.
using Generator = std::function<std::string (int n)>;

std::string repeat (const std::string& part, int n)
{
    std::string s;
    s.reserve (part.size() * (size_t) std::max (n, 0));

    for (int i = 0; i < n; ++i)
        s += part;

    return s;
}

std::string number (int i) { return std::to_string (i); }

juce::String document (const std::string& body)
{
    return juce::String::fromUTF8 (("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + body + "</svg>").c_str());
}

// Whether the parser's check lets the document through (what drawing it costs is the drawing
// cases' to measure: a document refused only by the drawing check is still parsed).
bool passesCheck (const juce::String& text)
{
    if ((juce::int64) text.getNumBytesAsUTF8() > SvgArtCheck::maxFileSize)
        return false;

    const auto xml = SafeXml::parse (text);
    return xml != nullptr && SvgArtCheck::allows (*xml, (juce::int64) text.getNumBytesAsUTF8());
}

struct Case
{
    juce::String text;
    int n = 0;
    bool accepted = false;
    double peakMegabytes = 0;
};

// The largest n whose document passes (n = 1 when none does: the refused input).
int largestAccepted (const std::function<bool (const juce::String&)>& accepts, const Generator& generate)
{
    const auto passes = [&] (int n) { return accepts (document (generate (n))); };

    if (! passes (1))
        return 1;

    int good = 1, bad = 2;

    while (passes (bad))
    {
        good = bad;
        bad *= 2;

        if (bad > (1 << 24))
            return good;
    }

    while (bad - good > 1)
    {
        const auto mid = good + (bad - good) / 2;
        (passes (mid) ? good : bad) = mid;
    }

    return good;
}

std::int64_t statusBytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::stoll (line.substr (std::strlen (key))) * 1024;

    return 0;
}

// The peaks of resident and of reserved memory above what the process held before, in MB, over
// one run of the task in a child process (-1 when the child failed).
struct Peaks
{
    double resident = -1, reserved = -1;
};

Peaks peaksOfOneRun (const std::function<void()>& prepare, const std::function<void()>& task)
{
    malloc_trim (0);
    int fds[2];

    if (pipe (fds) != 0)
        return {};

    const auto pid = fork();

    if (pid == 0)
    {
        prepare();
        const auto resident = statusBytes ("VmRSS:"), reserved = statusBytes ("VmSize:");
        task();
        const Peaks added { (double) (statusBytes ("VmHWM:") - resident) / (1024.0 * 1024.0), (double) (statusBytes ("VmPeak:") - reserved) / (1024.0 * 1024.0) };
        juce::ignoreUnused (write (fds[1], &added, sizeof (added)));
        _exit (0);
    }

    close (fds[1]);
    Peaks added;
    juce::ignoreUnused (read (fds[0], &added, sizeof (added)));
    waitpid (pid, nullptr, 0);
    close (fds[0]);
    return added;
}

double peakMegabytesOfOneParse (const juce::String& text)
{
    return peaksOfOneRun ([] {}, [&] { juce::ignoreUnused (parseSvgText (text)); }).resident;
}

const Case& caseFor (const std::string& name, const Generator& generate)
{
    static std::map<std::string, Case> cases;
    auto found = cases.find (name);

    if (found == cases.end())
    {
        Case c;
        c.n = largestAccepted (passesCheck, generate);
        c.text = document (generate (c.n));
        c.accepted = parseSvgText (c.text) != nullptr;
        c.peakMegabytes = peakMegabytesOfOneParse (c.text);
        found = cases.emplace (name, c).first;
    }

    return found->second;
}

void parse (benchmark::State& state, const std::string& name, const Generator& generate)
{
    const auto& c = caseFor (name, generate);

    for (auto _ : state)
        benchmark::DoNotOptimize (parseSvgText (c.text));

    state.counters["kB"] = (double) c.text.getNumBytesAsUTF8() / 1024.0;
    state.counters["n"] = c.n;
    state.counters["accepted"] = c.accepted ? 1 : 0;
    state.counters["peak_MB"] = c.peakMegabytes;
}

// A path drawn with the given data and paint.
std::string path (const std::string& data, const std::string& paint) { return "<path d=\"" + data + "\" " + paint + "/>"; }

// Plain art of the largest size, as a drawing program exports it with style attributes: n
// outlines in a layer, every tenth filled with a gradient linked to its stops.
std::string styleAttributeArt (int n)
{
    std::string defs = "<defs><linearGradient id=\"stops\"><stop offset=\"0\" style=\"stop-color:#ff0000;stop-opacity:1\"/><stop offset=\"1\" style=\"stop-color:#000000;stop-opacity:0.5\"/></linearGradient>";
    std::string shapes;

    for (int i = 0; i < n; ++i)
    {
        std::string fill = "#ff0000";

        if (i % 10 == 0)
        {
            defs += "<linearGradient xlink:href=\"#stops\" id=\"grad" + number (i) + "\" x1=\"10\" y1=\"10\" x2=\"90\" y2=\"90\" gradientUnits=\"userSpaceOnUse\"/>";
            fill = "url(#grad" + number (i) + ")";
        }

        shapes += "<path style=\"fill:" + fill + ";fill-opacity:1;fill-rule:nonzero;stroke:#000000;stroke-width:0.264583;stroke-linecap:butt;stroke-linejoin:miter;stroke-miterlimit:4;stroke-dasharray:none;stroke-opacity:1\" d=\"m " + number (i % 90) + ",10.5 c 1.2,3.4 5.6,7.8 9.1,2.3 4.5,6.7 -8.9,1.2 3.4,-5.6 z\" id=\"path" + number (i) + "\"/>\n";
    }

    return defs + "</defs><g id=\"layer1\" transform=\"translate(0,-0.5)\">" + shapes + "</g>";
}

const std::pair<const char*, Generator> generators[] = {
    // Drawables: empty rectangles, a hundred to a group.
    { "shapes", [] (int n) { return repeat ("<g>" + repeat ("<rect/>", 100) + "</g>", n); } },
    // Work: empty rectangles side by side, each added to the group beside all before it.
    { "wideGroup", [] (int n) { return repeat ("<rect/>", n); } },
    // Path elements: shapes of 240 nearly whole arcs, each arc drawn as 126 lines.
    { "arcs", [] (int n) { return repeat (path ("M0 0" + repeat (" a40 40 0 1 1 .1 0", 240), "fill=\"red\""), n); } },
    // Stroke segments: shapes of two curves spanning the coordinate bound, stroked with round
    // joins.
    { "strokedCurves", [] (int n) { return repeat (path ("M0 0 C9e5 0 9e5 9e5 0 9e5 C-9e5 9e5 -9e5 0 0 0", "fill=\"none\" stroke=\"red\" stroke-width=\"1e3\" stroke-linejoin=\"round\""), n); } },
    // Stroke segments: shapes of a zigzag of 2,000 right angles, each joint rounded.
    { "strokedZigzag", [] (int n) { return repeat (path ("M0 0 l" + repeat ("9 9 9-9 ", 1000), "fill=\"none\" stroke=\"red\" stroke-width=\"4\" stroke-linejoin=\"round\" stroke-linecap=\"round\""), n); } },
    // Dashes: lines across the coordinate bound, each cut into 1,750 round-capped dashes.
    { "dashes", [] (int n) { return repeat (path ("M-5e5 0 H5e5", "stroke=\"red\" stroke-linecap=\"round\" stroke-dasharray=\"" + std::to_string (1.0e6 / 3500.0) + "\""), n); } },
    // Cumulative scale: five nested viewports, each ten times larger, around stroked curves.
    { "scaledStrokes", [] (int n)
      {
          const std::string viewport = "<svg width=\"100\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\">";
          return repeat (viewport, 5) + repeat (path ("M0 0 C9 0 9 9 0 9 C-9 9 -9 0 0 0", "fill=\"none\" stroke=\"red\""), n) + repeat ("</svg>", 5);
      } },
    // Use fan-out: half the file elements to search through (in groups of a thousand), then
    // links to an id nobody carries (each searched for a path, a text and an image).
    { "useFanOut", [] (int n) { return repeat ("<g>" + repeat ("<b/>", 1000) + "</g>", (int) SvgArtCheck::maxFileSize / 8000) + repeat ("<use xlink:href=\"#q\"/>", n); } },
    // Use chains: n chains of the longest length, each link a search.
    { "useChains", [] (int n)
      {
          std::string s;

          for (int c = 0; c < n; ++c)
          {
              const auto id = [&] (int i) { return "u" + number (c) + "_" + number (i); };
              s += "<path id=\"" + id (SvgArtCheck::maxUseChainLength) + "\" d=\"M0 0H1V1z\"/>";

              for (int i = SvgArtCheck::maxUseChainLength - 1; i >= 0; --i)
                  s += "<use id=\"" + id (i) + "\" xlink:href=\"#" + id (i + 1) + "\"/>";
          }

          return s;
      } },
    // Gradients: shapes filled with a gradient that links to 64 stops, rebuilt for each.
    { "gradients", [] (int n)
      {
          std::string stops;

          for (int i = 0; i < 64; ++i)
              stops += "<stop offset=\"" + std::to_string (i / 64.0) + "\" stop-color=\"#" + (i % 2 ? "f00" : "00f") + "\"/>";

          return "<defs><linearGradient id=\"s\">" + stops + "</linearGradient><linearGradient id=\"g\" xlink:href=\"#s\"/></defs>"
                 + repeat ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", n);
      } },
    // Style sheet: half the file of class blocks whose names share a long prefix, then shapes of
    // the last class (each style lookup scans the whole sheet).
    { "styleSheet", [] (int n)
      {
          const std::string prefix (32, 'k');
          std::string sheet;

          for (int i = 0; sheet.size() < (size_t) SvgArtCheck::maxFileSize / 2; ++i)
              sheet += "." + prefix + number (i) + "{fill:#f00}";

          return "<style>" + sheet + ".last{stroke:none}</style>" + repeat ("<rect class=\"last\"/>", n);
      } },
    // Style attributes: a group whose style holds n near-misses of "fill", above shapes.
    { "styleAttributes", [] (int n) { return "<g style=\"" + repeat ("fill-x:0;", n) + "\">" + repeat ("<rect/>", 100) + "</g>"; } },
    // Clip paths: a clip path of a hundred shapes, named by n shapes.
    { "clipPaths", [] (int n) { return "<clipPath id=\"c\">" + repeat ("<rect width=\"1\" height=\"1\"/>", 100) + "</clipPath>" + repeat ("<rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/>", n); } },
    // Transforms: eight shapes whose transforms are lists of n rotations.
    { "transforms", [] (int n) { return repeat ("<rect width=\"9\" height=\"9\" transform=\"" + repeat ("rotate(1)", n) + "\"/>", 8); } },
    // Nesting: a hundred groups within one another, each holding n shapes beside the next
    // (each group added to its parent tells every drawable below it).
    { "layeredNesting", [] (int n) { return repeat ("<g>" + repeat ("<rect/>", n), 100) + repeat ("</g>", 100); } },
    // Nesting: shapes at the bottom of 250 groups within one another (the XML reader allows 256
    // levels; each style lookup climbs through all of them).
    { "deepNesting", [] (int n) { return repeat ("<g>", 250) + repeat ("<rect/>", n) + repeat ("</g>", 250); } },
    // Plain art as a drawing program exports it with a style sheet: n outlines in classes of a
    // sheet of a hundred.
    { "styleSheetArt", [] (int n)
      {
          std::string sheet;

          for (int i = 0; i < 100; ++i)
              sheet += ".st" + number (i) + "{fill:#" + std::to_string (100000 + i) + ";" + (i % 3 == 0 ? "stroke:#000000;stroke-width:0.5;stroke-miterlimit:10;" : "") + "}\n";

          std::string shapes;

          for (int i = 0; i < n; ++i)
              shapes += "<path class=\"st" + number (i % 100) + "\" d=\"M" + number (i % 97) + "." + number (i % 10) + ",12.5c1.2-3.4,5.6-7.8,9.1-2.3c4.5,6.7-8.9,1.2,3.4-5.6c-7.8,9.1-2.3,4.5-6.7,8.9z\"/>\n";

          return "<style type=\"text/css\">" + sheet + "</style><g>" + shapes + "</g>";
      } },
    // Plain art of the largest size, as a drawing program exports it with style attributes.
    { "styleAttributeArt", styleAttributeArt },
    // Children that give nothing: a clip path of 16,000 texts (CDATA sections), named by n
    // groups (each parses its children again).
    { "clipPathTexts", [] (int n) { return "<clipPath id=\"c\">" + repeat ("<![CDATA[x]]>", 16000) + "</clipPath><g clip-path=\"url(#c)\">" + repeat ("<g/>", n) + "</g>"; } },
    // The same with elements the parser does not know.
    { "clipPathUnknownElements", [] (int n) { return "<clipPath id=\"c\">" + repeat ("<q/>", 16000) + "</clipPath><g clip-path=\"url(#c)\">" + repeat ("<g/>", n) + "</g>"; } },
    // A style sheet of 16,000 empty CDATA sections in a clip path, named by n groups (each
    // gathers the sheet's text again).
    { "clipPathStyleChildren", [] (int n) { return "<clipPath id=\"c\"><style>" + repeat ("<![CDATA[]]>", 16000) + "</style></clipPath><g clip-path=\"url(#c)\">" + repeat ("<g/>", n) + "</g>"; } },
    // Attributes the parser reads directly: a clip path of 50 links, each of 200 attributes
    // whose names share "xlink:href", named by n groups.
    { "clipPathLinkAttributes", [] (int n)
      {
          std::string attributes;

          for (int i = 0; i < 200; ++i)
              attributes += " xlink:hrefx" + std::string (i < 100 ? (i < 10 ? "00" : "0") : "") + number (i) + "=\"\"";

          return "<clipPath id=\"c\">" + repeat ("<use" + attributes + "/>", 50) + "</clipPath><g clip-path=\"url(#c)\">" + repeat ("<g/>", n) + "</g>";
      } },
    // Attribute scans: 30 groups within one another, each with 256 attributes whose names share
    // a long prefix with the style names looked up, above n stroked shapes (each lookup scans
    // every group's attributes three times).
    { "attributeScans", [] (int n)
      {
          std::string attributes;

          for (int i = 0; i < 256; ++i)
              attributes += " stroke-linejoi" + std::string (i < 100 ? (i < 10 ? "00" : "0") : "") + number (i) + "=\"\"";

          return repeat ("<g" + attributes + ">", 30) + repeat ("<circle r=\"1\" stroke=\"red\"/>", n) + repeat ("</g>", 30);
      } },
    // Style sheet blocks: 40,000 tiny blocks of the class, then n shapes of it (each lookup
    // copies and reads every block).
    { "styleSheetBlocks", [] (int n) { return "<style>" + repeat (".a,{}", 40000) + "</style>" + repeat ("<circle r=\"1\" class=\"a\"/>", n); } },
    // The XML reader before the check: n elements of attributes whose names all differ.
    { "attributeNames", [] (int n)
      {
          std::string s;

          for (int i = 0; i < n; ++i)
              s += "<b a" + number (i) + "=\"\"/>";

          return s;
      } },
};

// Values the parser reads whole, each in its form at its longest, read as often as the check
// lets it be read again.
const std::string longestColour = "rgba(" + std::string (SvgArtCheck::maxColourLength - 25, '0') + "100%, 50%, 25%, 0.5)";
const std::string longestTransformList = repeat ("matrix(1.000000,0.000000,0.000000,1.000000,0.000000,0.000000) ", SvgArtCheck::maxTransformFunctions);
const std::string longestId (SvgArtCheck::maxIdLength, 'P');

const std::pair<const char*, Generator> valueGenerators[] = {
    // Colours: n shapes filled and stroked with the longest colour function.
    { "colourFunctions", [] (int n) { return repeat ("<rect width=\"9\" height=\"9\" fill=\"" + longestColour + "\" stroke=\"" + longestColour + "\"/>", n); } },
    // Inherited colours: the longest colour function on the outermost of 250 groups within one
    // another, n shapes at the bottom that inherit it (each "inherit" climbs through all).
    { "inheritedColours", [] (int n) { return "<g fill=\"" + longestColour + "\" stroke=\"" + longestColour + "\">" + repeat ("<g>", 249) + repeat ("<rect width=\"9\" height=\"9\" fill=\"inherit\" stroke=\"inherit\"/>", n) + repeat ("</g>", 250); } },
    // Gradient stops: n shapes filled with a gradient of 64 stops of the longest colour function.
    { "colourStops", [] (int n) { return "<linearGradient id=\"g\">" + repeat ("<stop offset=\"0.5\" stop-color=\"" + longestColour + "\"/>", 64) + "</linearGradient>" + repeat ("<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", n); } },
    // Transform lists: the longest list on a group, reached by n links (each reads it twice).
    { "transformUses", [] (int n) { return "<g id=\"t\" transform=\"" + longestTransformList + "\"/>" + repeat ("<use xlink:href=\"#t\"/>", n); } },
    // Transform lists: n shapes each with the longest list.
    { "transformLists", [] (int n) { return repeat ("<rect width=\"9\" height=\"9\" transform=\"" + longestTransformList + "\"/>", n); } },
    // Id comparisons: a reference to the longest id above everything, a hundred ids that differ
    // from it in the last character, and n links to a shape (each shape searches past them all).
    { "idComparisons", [] (int n) { return "<g fill=\"url(#" + longestId + ")\"><rect id=\"a\" width=\"9\" height=\"9\"/><defs>" + repeat ("<g id=\"" + longestId.substr (1) + "Q\"/>", 100) + "<linearGradient id=\"" + longestId + "\"/></defs>" + repeat ("<use xlink:href=\"#a\"/>", n) + "</g>"; } },
    // Numbers: n shapes filled with a gradient whose coordinates are the longest numbers (read
    // again for each).
    { "longNumbers", [] (int n)
      {
          const auto longest = "0." + std::string (SvgArtCheck::maxNumberLength - 3, '0') + "1";
          return "<linearGradient id=\"g\" x1=\"" + longest + "\" y1=\"" + longest + "\" x2=\"" + longest + "\" y2=\"1" + longest.substr (1) + "\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
                 + repeat ("<rect x=\"" + longest + "\" y=\"" + longest + "\" width=\"9\" height=\"9\" fill=\"url(#g)\"/>", n);
      } },
    // Tag names: an element of a 100 kB tag name, reached by n links (each copies its name).
    { "tagNames", [] (int n) { return "<" + std::string (100000, 'b') + " id=\"b\"/>" + repeat ("<use xlink:href=\"#b\"/>", n); } },
};

// Texts in the typefaces of the system: each family in four styles, so that twelve of them
// outrun the font cache of ten and each is made anew.
std::string typefaceText (int i, const std::string& content)
{
    static const auto families = juce::Font::findAllTypefaceNames();
    const auto family = families[i % families.size()].toStdString();
    const auto style = i / families.size() % 4;
    return "<text font-family=\"" + family + "\"" + (style % 2 == 1 ? " font-weight=\"bold\"" : "") + (style / 2 == 1 ? " font-style=\"italic\"" : "") + ">" + content + "</text>";
}

// n characters past ASCII (from the Cyrillic letters on), each new.
std::string distinctCharacters (int first, int n)
{
    juce::String text;

    for (int i = 0; i < n; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (0x400 + first + i));

    return text.toStdString();
}

const std::pair<const char*, Generator> textGenerators[] = {
    // Texts of two letters in twelve typefaces, over and over (each made anew).
    { "textTypefaces", [] (int n)
      {
          std::string s;

          for (int i = 0; i < n; ++i)
              s += typefaceText (i, "Ab");

          return s;
      } },
    // Texts of 16 characters past ASCII in twelve typefaces, over and over (each glyph loaded
    // again in the typeface made anew).
    { "textGlyphLoads", [] (int n)
      {
          std::string s;

          for (int i = 0; i < n; ++i)
              s += typefaceText (i, distinctCharacters (16 * (i % 64), 16));

          return s;
      } },
    // Texts of 64 characters past ASCII in one typeface (each compared with all loaded).
    { "textPastAscii", [] (int n) { return repeat ("<text>" + distinctCharacters (0, 64) + "</text>", n); } },
    // Texts of 64 letters.
    { "textCharacters", [] (int n) { return repeat ("<text>" + std::string (64, 'A') + "</text>", n); } },
    // Nested spans, each inheriting the position list of the text above (n numbers).
    { "textPositionLists", [] (int n)
      {
          std::string list;

          for (int i = 0; i < n; ++i)
              list += number (i % 90) + " ";

          return "<text x=\"" + list + "\">" + repeat ("<tspan>A", 200) + repeat ("</tspan>", 200) + "</text>";
      } },
};

//==============================================================================
// Drawing.

// Lines down and up the whole height from x, each an edge in every row it is drawn in.
std::string zigzag (int lines, const std::string& x) { return "M" + x + " 0" + repeat ("l.01 100 .01-100", lines / 2) + (lines % 2 == 1 ? "l.01 100" : ""); }

// A radial gradient of two stops.
const std::string radialStops = "<defs><radialGradient id=\"r\" cx=\".5\" cy=\".5\" r=\".5\"><stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/></radialGradient></defs>";

// An invisible rectangle over the whole view, as art drawn over the editor has.
const std::string frame = "<rect width=\"100\" height=\"100\" fill=\"none\"/>";

struct DrawCase
{
    const char* name;
    ArtFamily family; // where the art is drawn: as this family's slot, in all its controls
    int slot;
    Generator generate;
    float angle = juce::MathConstants<float>::halfPi; // how far a knob turns it
};

// A stroked star of n points, each drawn in full.
std::string star (int points)
{
    std::string d = "M";

    for (int i = 0; i < 2 * points; ++i)
    {
        const auto angle = juce::MathConstants<double>::pi * i / points;
        const auto radius = i % 2 == 0 ? 50.0 : 20.0;
        d += std::to_string (50 + radius * std::sin (angle)) + " " + std::to_string (50 - radius * std::cos (angle)) + (i == 0 ? " L" : " ");
    }

    return path (d + "Z", "fill=\"red\" stroke=\"#000\" stroke-width=\"1.5\"");
}

// A text of n distinct characters from the printable ASCII ones and on past them, in the
// default font, as tall as the view.
std::string glyphs (int n)
{
    juce::String text;

    for (int i = 0, c = '!'; i < n; ++c)
        if (c != '<' && c != '&' && c != 0x7f && (c < 0x80 || c >= 0xa1))
        {
            text += juce::String::charToString ((juce::juce_wchar) c);
            ++i;
        }

    return "<text x=\"0\" y=\"100\" font-size=\"100\">" + text.toStdString() + "</text>";
}

const DrawCase drawCases[] = {
    // One shape crossing every row: lines down and up the whole height.
    { "crossings", ArtFamily::background, 0, [] (int n) { return frame + path (zigzag (n, "10"), "fill=\"red\""); } },
    // Shapes of 2,000 such lines each.
    { "crossingShapes", ArtFamily::background, 0, [] (int n)
      {
          std::string s = frame;

          for (int i = 0; i < n; ++i)
              s += path (zigzag (2000, number (i)), "fill=\"red\"");

          return s;
      } },
    // Pairs of lines running flat across the width along the same rows (up to 256 edges in a
    // row each).
    { "flatRuns", ArtFamily::background, 0, [] (int n) { return frame + path ("M0 50" + repeat ("l100 .1-100-.1", n), "fill=\"red\""); } },
    // A shape crossing every row n times through a clip path crossing it n times.
    { "clipped", ArtFamily::background, 0, [] (int n) { return frame + "<clipPath id=\"c\">" + path (zigzag (n, "50"), "") + "</clipPath>" + path (zigzag (n, "10"), "fill=\"red\" clip-path=\"url(#c)\""); } },
    // A stroke down and up the whole height, each turn rounded (the turns of one side fall into
    // the same rows).
    { "roundJoins", ArtFamily::background, 0, [] (int n) { return frame + path ("M0 0" + repeat ("l.5 100 .5-100", n), "fill=\"none\" stroke=\"red\" stroke-width=\".3\" stroke-linejoin=\"round\""); } },
    // Round-capped dashes along lines down and up the whole height.
    { "dashes", ArtFamily::background, 0, [] (int n) { return frame + path (zigzag (n, "10"), "fill=\"none\" stroke=\"red\" stroke-width=\".2\" stroke-linecap=\"round\" stroke-dasharray=\"2 1\""); } },
    // Curves each crossing the middle rows three times.
    { "curves", ArtFamily::background, 0, [] (int n) { return frame + path ("M10 0" + repeat ("c0 300 .01-200 .01 100c0-300 .01 200 .01-100", n), "fill=\"red\""); } },
    // Nearly whole arcs, each a circle crossing its rows twice and running flat at its top and
    // bottom.
    { "arcs", ArtFamily::background, 0, [] (int n) { return frame + path ("M50 10" + repeat (" a40 40 0 1 1 .1 0", n), "fill=\"red\""); } },
    // Art as a drawing program exports it, filling the largest file.
    { "exportedArt", ArtFamily::background, 0, styleAttributeArt },
    // Layers over the whole view, each of its pixels filled again: with an opaque colour, a
    // half-transparent one, and a radial gradient.
    { "opaqueLayers", ArtFamily::background, 0, [] (int n) { return repeat ("<rect width=\"100\" height=\"100\" fill=\"red\"/>", n); } },
    { "blendedLayers", ArtFamily::background, 0, [] (int n) { return repeat ("<rect width=\"100\" height=\"100\" fill=\"red\" fill-opacity=\".5\"/>", n); } },
    { "radialLayers", ArtFamily::background, 0, [] (int n) { return radialStops + repeat ("<rect width=\"100\" height=\"100\" fill=\"url(#r)\"/>", n); } },
    // A clip path of radius n round a speck: its table covers the whole drawing.
    { "clipReach", ArtFamily::background, 0, [] (int n) { return "<clipPath id=\"c\"><circle r=\"" + number (n) + "\"/></clipPath><rect width=\".02\" height=\".02\" clip-path=\"url(#c)\"/>"; } },
    // Specks each clipped to a path crossing every row 500 times.
    { "clippedSpecks", ArtFamily::background, 0, [] (int n) { return frame + "<clipPath id=\"c\">" + path (zigzag (500, "50"), "") + "</clipPath><g clip-path=\"url(#c)\">" + repeat ("<circle cx=\"50\" cy=\"50\" r=\".01\" fill=\"red\"/>", n) + "</g>"; } },
    // Text: n distinct glyphs as tall as the view (each kept in the glyph cache).
    { "glyphs", ArtFamily::background, 0, [] (int n) { return "<rect width=\"100\" height=\"100\" fill=\"none\"/>" + glyphs (n); } },
    // The same art in the controls that show it many times: a shape crossing every row n times
    // as a knob's back, the back of a matrix field, a button.
    { "knobBackCrossings", ArtFamily::knobs, knobBack, [] (int n) { return frame + path (zigzag (n, "10"), "fill=\"red\""); } },
    { "fieldCrossings", ArtFamily::digitalKnob, 0, [] (int n) { return frame + path (zigzag (n, "10"), "fill=\"red\""); } },
    { "buttonCrossings", ArtFamily::buttons, buttonOff, [] (int n) { return frame + path (zigzag (n, "10"), "fill=\"red\""); } },
    // Opaque layers over the whole view of a matrix field.
    { "fieldLayers", ArtFamily::digitalKnob, 0, [] (int n) { return repeat ("<rect width=\"100\" height=\"100\" fill=\"red\"/>", n); } },
    // Shapes each filled with a radial gradient, as a knob's back.
    { "knobBackShapes", ArtFamily::knobs, knobBack, [] (int n) { return radialStops + repeat ("<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"url(#r)\"/>", n); } },
    // Knob art whose lines the knob turns to lie along the same rows: lines down and up the
    // whole height, across half a unit.
    { "turnedLines", ArtFamily::knobs, knobPointer, [] (int n) { return frame + path ("M50 0" + repeat ("l.01 100 .01-100", n / 2) + (n % 2 == 1 ? "l.01 100" : ""), "fill=\"red\""); }, juce::MathConstants<float>::halfPi - 0.01f },
    // Knob art of n stroked stars of 48 points, turned.
    { "turnedStars", ArtFamily::knobs, knobPointer, [] (int n) { return frame + repeat (star (48), n); } },
    // Knob art of n lines all at the slope where the table steps them one sub-row at a time
    // (1 / 128.6: two edges for each pixel of their length, the most of any angle), in columns of
    // zigzags down the height: drawn upright, as the check's worst for each line.
    { "turnedSlopes", ArtFamily::knobs, knobPointer, [] (int n)
      {
          std::string s = frame;

          for (int c = 0; c < (n + 1023) / 1024; ++c)
              s += path ("M" + number (c % 8 * 12) + " 0" + repeat ("l12.5 .0972-12.5 .0972", std::min (512, (n - 1024 * c + 1) / 2)), "fill=\"red\"");

          return s;
      },
      0.0f },
    { "turnedRadialLayers", ArtFamily::knobs, knobPointer, [] (int n) { return radialStops + repeat ("<rect width=\"100\" height=\"100\" fill=\"url(#r)\"/>", n); } },
    // Knob art of a speck and a line of no height n / 50,000 long run back and forth 30 times
    // beside it: drawn only when the knob turns it.
    { "turnedFlatLine", ArtFamily::knobs, knobPointer, [] (int n)
      {
          const auto half = std::to_string (n / 100000.0), whole = std::to_string (n / 50000.0);
          return "<rect width=\".001\" height=\".001\"/>" + path ("M-" + half + " .00051" + repeat ("c0 0 0 0 " + whole + " 0c0 0 0 0-" + whole + " 0", 30), "");
      },
      1.2f },
};

// The editor's heights the drawings are made at: its default size and the height of a 4K screen.
constexpr int editorHeights[] { 1080, 2160 };

// Where the art of the case is drawn at an editor height: its family's largest control, scaled
// from the editor at the height of a 4K screen.
ArtDrawCheck::Drawing drawingAt (const DrawCase& drawCase, int editorHeight)
{
    auto drawing = ThemeArt::getDrawing (drawCase.family, drawCase.slot);
    drawing.width = drawing.width * editorHeight / ArtDrawCheck::largestHeight;
    drawing.height = drawing.height * editorHeight / ArtDrawCheck::largestHeight;
    return drawing;
}

// As the controls draw art: stretched over its area, or as the look-and-feel draws a knob's art
// (centred in its bounds less four pixels each side), turned by the angle given.
void draw (const juce::Drawable& art, juce::Image& image, ArtDrawCheck::Fit fit, float angle)
{
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();

    if (fit == ArtDrawCheck::Fit::stretched)
    {
        art.drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
        return;
    }

    const auto bounds = art.getDrawableBounds();
    const auto turn = fit == ArtDrawCheck::Fit::turned ? juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()) : juce::AffineTransform();
    art.draw (g, 1.0f, turn.followedBy (juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (bounds, area.reduced (4.0f))));
}

// The largest document of the case that passes as art of its place.
const Case& drawCaseFor (const DrawCase& drawCase)
{
    static std::map<std::string, Case> cases;
    auto found = cases.find (drawCase.name);

    if (found == cases.end())
    {
        const auto place = ThemeArt::getDrawing (drawCase.family, drawCase.slot);
        const auto accepts = [&] (const juce::String& text) { return parseSvgText (text, place) != nullptr; };

        Case c;
        c.n = largestAccepted (accepts, drawCase.generate);
        c.text = document (drawCase.generate (c.n));
        c.accepted = accepts (c.text);
        found = cases.emplace (drawCase.name, c).first;
    }

    return found->second;
}

// The factory's Background art that costs the renderer the most edges.
const juce::String& heaviestFactoryBackground()
{
    static const juce::String text = []
    {
        const auto archive = FactoryContent::find ("Themes.zip");
        juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
        juce::String heaviest;
        juce::int64 mostEdges = -1;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);

            if (! entry->filename.contains ("/SVG/Background/") || ! entry->filename.endsWithIgnoreCase (".svg"))
                continue;

            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            const auto text = stream != nullptr ? stream->readEntireStreamAsString() : juce::String();

            if (const auto art = parseSvgText (text))
            {
                const auto edges = ArtDrawCheck::measure (*art, ArtDrawCheck::background).edges;

                if (edges > mostEdges)
                {
                    mostEdges = edges;
                    heaviest = text;
                }
            }
        }

        return heaviest;
    }();

    return text;
}

// The art drawn in every control of its place that shows it (each into an image of the
// control's size), as a repaint of the whole editor draws it.
void drawing (benchmark::State& state, const juce::String& text, const DrawCase& drawCase, int editorHeight)
{
    const auto place = ThemeArt::getDrawing (drawCase.family, drawCase.slot);
    const auto art = parseSvgText (text, place);

    if (art == nullptr)
    {
        state.SkipWithError ("the document is refused");
        return;
    }

    const auto where = drawingAt (drawCase, editorHeight);
    juce::Image image (juce::Image::ARGB, where.width, where.height, true);

    for (auto _ : state)
        for (int i = 0; i < where.controls; ++i)
            draw (*art, image, where.fit, drawCase.angle);

    std::unique_ptr<juce::Image> canvas;
    const auto peaks = peaksOfOneRun ([&]
                                      {
                                          // The canvas exists, its pixels in memory, as a window's do.
                                          canvas = std::make_unique<juce::Image> (juce::Image::ARGB, where.width, where.height, true);
                                          canvas->clear (canvas->getBounds(), juce::Colours::black);
                                      },
                                      [&]
                                      {
                                          for (int i = 0; i < where.controls; ++i)
                                              draw (*art, *canvas, where.fit, drawCase.angle);
                                      });

    state.counters["kB"] = (double) text.getNumBytesAsUTF8() / 1024.0;
    state.counters["controls"] = where.controls;
    state.counters["peak_MB"] = peaks.resident;
    state.counters["reserved_MB"] = peaks.reserved;
}

// The time of loading the case's largest document as art of its place (the parse and both
// checks), and the memory that adds.
void loading (benchmark::State& state, const DrawCase& drawCase)
{
    const auto& c = drawCaseFor (drawCase);
    const auto place = ThemeArt::getDrawing (drawCase.family, drawCase.slot);

    for (auto _ : state)
        benchmark::DoNotOptimize (parseSvgText (c.text, place));

    state.counters["kB"] = (double) c.text.getNumBytesAsUTF8() / 1024.0;
    state.counters["n"] = c.n;
    state.counters["peak_MB"] = peaksOfOneRun ([] {}, [&] { juce::ignoreUnused (parseSvgText (c.text, place)); }).resident;
}
} // namespace

int main (int argc, char** argv)
{
    benchsupport::initialise();

    std::vector<std::pair<const char*, Generator>> all (std::begin (generators), std::end (generators));
    all.insert (all.end(), std::begin (valueGenerators), std::end (valueGenerators));
    all.insert (all.end(), std::begin (textGenerators), std::end (textGenerators));

    for (const auto& [name, generate] : all)
    {
        const std::string caseName (name);
        const auto g = generate;
        benchmark::RegisterBenchmark (("art/" + caseName).c_str(), [caseName, g] (benchmark::State& state) { parse (state, caseName, g); })->Unit (benchmark::kMillisecond);
    }

    for (const auto& drawCase : drawCases)
    {
        benchmark::RegisterBenchmark (("load/" + std::string (drawCase.name)).c_str(), [&drawCase] (benchmark::State& state) { loading (state, drawCase); })->Unit (benchmark::kMillisecond);

        for (auto height : editorHeights)
        {
            benchmark::RegisterBenchmark (("draw/" + std::string (drawCase.name) + "/" + std::to_string (height)).c_str(), [&drawCase, height] (benchmark::State& state)
                                          {
                                              const auto& c = drawCaseFor (drawCase);
                                              drawing (state, c.text, drawCase, height);
                                              state.counters["n"] = c.n;
                                              state.counters["accepted"] = c.accepted ? 1 : 0;
                                          })
                ->Unit (benchmark::kMillisecond);
        }
    }

    static const DrawCase factoryBackground { "factoryBackground", ArtFamily::background, 0, {} };

    for (auto height : editorHeights)
        benchmark::RegisterBenchmark (("draw/factoryBackground/" + std::to_string (height)).c_str(), [height] (benchmark::State& state) { drawing (state, heaviestFactoryBackground(), factoryBackground, height); })->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
