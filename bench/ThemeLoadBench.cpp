// A whole theme's art loaded as the look-and-feel loads it: the seven families of one SVG folder
// into one SvgArtCheck::ThemeSpend. Prints the load's wall and CPU time, the resident memory it
// added at its peak, what the theme spent (work, drawing work, memory) and the slots kept.
//
//   quarnel_theme_load [--slots <SVG folder> [<theme file>]] | <SVG folder>
//       loads that folder (a theme set's "SVG" folder); with --slots, lists each family's art
//       sets' slots, kept or the bound that leaves each empty; with a theme file (.qnTheme), the
//       art sets its controls name are read first, as the look-and-feel reads them;
//   quarnel_theme_load --shape <name> [<sets>] [<families>]
//       writes a theme of one generated file in every slot of <sets> art sets (default 100) of
//       the first <families> families (default all seven, in the order they load) into a
//       temporary folder, and loads it. Shapes: the documents a theme's reading and checking
//       may spend most on a byte of, each at about 7 kB:
//       entityText   a plain-text entity of 3,500 characters, referred to 1,180 times in a <desc>
//       entityQuotes the same of quote characters, in an attribute value (each written out as a
//                    reference, each an append to the value)
//       entityPlain  the text of entityText with its references written out (the file is large)
//       entityFull:n an entity of n characters referred to in a <desc> as often as the reader
//                    lets a document's references write out
//       entityPadded:n an entity of 1,000 characters referred to in a <desc> as often as the
//                    reader lets a document of an n kB comment write out
//       entityApostrophes:n the same of apostrophes in an attribute value (each written out as a
//                    reference, each an append to the value)
//       entitySpread:n an entity of n characters referred to once in each of as many <desc>
//                    elements as the reader lets a document's references write out
//       entitySpreadValues:n the same, each reference an attribute value of its own element
//       referencesOf:n an attribute value of n character references
//       references   attribute values of character references, each an append to its value
//       longReferences the same, two values of 16,000 references (192 kB)
//   quarnel_theme_load --write <name> <file>
//       writes one document of that shape to the file (for bench/standalone-start.sh and the
//       fuzz targets).
//
// Not run by scripts/bench.sh.

#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "controls/ZQ_LookAndFeel.h"

#include <JuceHeader.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace
{
std::string repeat (const std::string& part, int n)
{
    std::string s;

    for (int i = 0; i < n; ++i)
        s += part;

    return s;
}

const std::string svgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">";
const std::string square = "<rect width=\"100\" height=\"100\" fill=\"red\"/>";

std::string shapeText (const std::string& shape, int n)
{
    if (shape == "entityFull")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("x", n) + "\">]>" + svgStart + "<desc>" + repeat ("&e;", (65536 + 400 + n) / n) + "</desc>" + square + "</svg>";

    if (shape == "entityPadded")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("x", 1000) + "\">]>" + svgStart + "<!--" + repeat ("p", n * 1024) + "--><desc>"
               + repeat ("&e;", (65536 + n * 1024) / 1003) + "</desc>" + square + "</svg>";

    if (shape == "entityApostrophes")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("'", n) + "\">]>" + svgStart + "<desc title=\"" + repeat ("&e;", (65536 + 400 + n) / (6 * n)) + "\"/>" + square + "</svg>";

    if (shape == "entitySpread")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("x", n) + "\">]>" + svgStart + repeat ("<desc>&e;</desc>", (65536 + 400 + n) / n) + square + "</svg>";

    if (shape == "entitySpreadValues")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("x", n) + "\">]>" + svgStart + repeat ("<desc title=\"&e;\"/>", (65536 + 400 + n) / n) + square + "</svg>";

    if (shape == "referencesOf")
        return svgStart + "<desc title=\"" + repeat ("&#x41;", n) + "\"/>" + square + "</svg>";

    if (shape == "entityText")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("x", 3500) + "\">]>" + svgStart + "<desc>" + repeat ("&e;", 1180) + "</desc>" + square + "</svg>";

    if (shape == "entityQuotes")
        return "<!DOCTYPE svg [<!ENTITY e \"" + repeat ("'", 3500) + "\">]>" + svgStart + "<desc title=\"" + repeat ("&e;", 1180) + "\"/>" + square + "</svg>";

    if (shape == "entityPlain")
        return svgStart + "<desc>" + repeat (repeat ("x", 3500), 1180) + "</desc>" + square + "</svg>";

    if (shape == "references")
        return svgStart + "<desc title=\"" + repeat ("&#x41;", 1150) + "\"/>" + square + "</svg>";

    if (shape == "longReferences")
        return svgStart + "<desc a=\"" + repeat ("&#x41;", 16'000) + "\" b=\"" + repeat ("&#x41;", 16'000) + "\"/>" + square + "</svg>";

    return {};
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

long peakKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int load (const juce::File& svgFolder, bool listSlots = false, const std::set<juce::String>& setsFirst = {})
{
    SvgArtCheck::ThemeSpend theme;
    std::vector<std::unique_ptr<ThemeArt>> families;
    const auto peakBefore = peakKilobytes();
    const auto cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();

    for (auto family : ThemeArt::getFamilies())
    {
        families.push_back (std::make_unique<ThemeArt> (family));
        families.back()->load (svgFolder, theme, setsFirst);
    }

    for (auto& family : families)
        family->loadRest (theme);

    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto cpu = cpuSeconds() - cpuBefore;
    int kept = 0, slots = 0;

    for (const auto& family : families)
    {
        for (int set = 0; set < family->getNumArtSets(); ++set)
        {
            for (int slot = 0; slot < family->getNumSlots(); ++slot)
            {
                ++slots;
                kept += family->getDrawable (set, slot) != nullptr ? 1 : 0;

                if (listSlots)
                    std::cout << ThemeArt::getFolderName (family->getFamily()) << "/" << family->getArtSetName (set) << "/" << ThemeArt::getFileNames (family->getFamily())[slot] << ": "
                              << ThemeArt::getEmptiedName (family->getEmptied (set, slot)) << "\n";
            }
        }
    }

    std::cout << "wall " << wall << " s, cpu " << cpu << " s, peak +" << (peakKilobytes() - peakBefore) / 1024 << " MB; work " << theme.work << " of "
              << SvgArtCheck::maxThemeWork << ", drawing work " << theme.drawingWork << ", art memory " << theme.artMemory << "; kept " << kept << " of " << slots
              << " slots\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc >= 3 && (std::string (argv[1]) == "--shape" || std::string (argv[1]) == "--write"))
    {
        const std::string shape (argv[2]);
        const auto colon = shape.find (':');
        const auto text = shapeText (shape.substr (0, colon), colon != std::string::npos ? std::stoi (shape.substr (colon + 1)) : 1000);

        if (text.empty())
        {
            std::cerr << "unknown shape\n";
            return 2;
        }

        if (std::string (argv[1]) == "--write")
        {
            if (argc != 4)
                return 2;

            std::ofstream (argv[3], std::ios::binary) << text;
            return 0;
        }

        const auto sets = argc >= 4 ? std::stoi (argv[3]) : 100;
        const auto familyCount = argc >= 5 ? std::stoi (argv[4]) : ThemeArt::numFamilies;
        const auto folder = juce::File::createTempFile ("theme");
        const auto svg = folder.getChildFile ("SVG");

        for (int f = 0; f < familyCount && f < ThemeArt::getFamilies().size(); ++f)
        {
            const auto family = ThemeArt::getFamilies()[f];

            for (int set = 0; set < sets; ++set)
            {
                for (const auto& name : ThemeArt::getFileNames (family))
                {
                    const auto file = svg.getChildFile (ThemeArt::getFolderName (family)).getChildFile ("Set" + juce::String (set)).getChildFile (name);
                    file.getParentDirectory().createDirectory();
                    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary) << text;
                }
            }
        }

        std::cout << argv[2] << ": " << text.size() << " bytes a file\n";
        const auto result = load (svg);
        folder.deleteRecursively();
        return result;
    }

    const auto listSlots = (argc == 3 || argc == 4) && std::string (argv[1]) == "--slots";

    if (argc != 2 && ! listSlots)
    {
        std::cerr << "usage: quarnel_theme_load [--slots] <SVG folder> [<theme file>] | --shape <name> [<sets>] [<families>] | --write <name> <file>\n";
        return 2;
    }

    std::set<juce::String> setsFirst;

    if (argc == 4)
        if (const auto xml = juce::parseXML (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3])))
            setsFirst = ZQ_LookAndFeel::getNamedArtSets (juce::ValueTree::fromXml (*xml));

    return load (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[listSlots ? 2 : 1])), listSlots, setsFirst);
}
