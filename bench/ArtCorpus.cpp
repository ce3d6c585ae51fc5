// Real SVG files through theme art's load, as a user reaches it: each file put into a scratch
// theme as the art of each place alone (the one file of its art set), loaded by ThemeArt::load. Prints
// a line per file: its package (the folder below the corpus root), its size, then for each place
// the art can take either "ok" and a hash of what the loaded drawable draws, or the cause of its
// refusal, then the hash of what the framework draws of the file unchecked (for files some place
// took) and the time of the Background's load.
//
// Not run by scripts/bench.sh: bench/art-corpus.sh builds a corpus list and sums the lines up.
// Run alone: quarnel_art_corpus <corpus root> <list of files> <output>.

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <JuceHeader.h>

#include <iostream>
#include <vector>

namespace
{
struct Place
{
    const char* name;
    ArtFamily family;
    int slot;
};

const Place places[] = {
    { "buttons", ArtFamily::buttons, buttonOff },
    { "combos", ArtFamily::combos, 0 },
    { "background", ArtFamily::background, 0 },
    { "modLabels", ArtFamily::modLabels, labelBack },
    { "digitalKnob", ArtFamily::digitalKnob, 0 },
    { "logo", ArtFamily::logo, 0 },
    { "knobBack", ArtFamily::knobs, knobBack },
    { "knobMovable", ArtFamily::knobs, knobMovable },
    { "knobPointer", ArtFamily::knobs, knobPointer },
};

// A hash of the drawable stretched over a 128 x 128 image.
juce::String drawingHash (const juce::Drawable& drawable)
{
    juce::Image image (juce::Image::ARGB, 128, 128, true);

    {
        juce::Graphics g (image);
        drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint64 hash = 14695981039346656037ull; // FNV-1a

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto* line = pixels.getLinePointer (y);

        for (int i = 0; i < image.getWidth() * pixels.pixelStride; ++i)
            hash = (hash ^ line[i]) * 1099511628211ull;
    }

    return juce::String::toHexString ((juce::int64) hash);
}

// The check's own word for a refusal, where it gives one.
template <typename Check>
auto parseRefusal (const juce::XmlElement& svg, juce::int64 bytes, int) -> decltype (Check::refusal (svg, bytes), juce::String())
{
    return Check::refusal (svg, bytes);
}

template <typename Check>
juce::String parseRefusal (const juce::XmlElement& svg, juce::int64, long)
{
    return Check::allows (svg) ? juce::String() : juce::String ("parse check");
}

template <typename Check, typename Art = ThemeArt>
auto drawRefusal (const juce::Drawable& art, const Place& place, int) -> decltype (Check::refusal (art, Art::getDrawing (place.family, place.slot)), juce::String())
{
    return Check::refusal (art, Art::getDrawing (place.family, place.slot));
}

// Before the drawing check knew families: one drawing for all art, and the turned knob. Its work
// refusal is named as the drawing check names it now ("drawing work"), apart from the parser's
// check's "work".
template <typename Check>
juce::String drawRefusal (const juce::Drawable& art, const Place& place, long)
{
    const auto upright = Check::measure (art, false);

    if (upright.mostInRow > Check::maxRowEdges)
        return "row edges";

    if (upright.edges > Check::maxEdges)
        return "edges";

    if (upright.work() > Check::maxWork)
        return "drawing work";

    if (place.family == ArtFamily::knobs && (place.slot == knobMovable || place.slot == knobPointer))
    {
        const auto turned = Check::measure (art, true);

        if (turned.mostInRow > Check::maxTurningEdges)
            return "turning";

        if (turned.work() > Check::maxWork)
            return "turned work";
    }

    return "draw check";
}

bool holdsTag (const juce::XmlElement& e, const juce::StringArray& tags)
{
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement() && (tags.contains (child->getTagNameWithoutNamespace(), true) || holdsTag (*child, tags)))
            return true;

    return false;
}

// Why the file leaves the place's slot empty.
juce::String refusalOf (const juce::File& file, const Place& place)
{
    if (file.getSize() > SvgArtCheck::maxFileSize)
        return "size";

    const auto text = OutsideFile::readText (file, SvgArtCheck::maxFileSize);

    if (! text.has_value())
        return "unreadable";

    const auto xml = SafeXml::parse (*text);

    if (xml == nullptr)
    {
        const auto doctype = text->indexOf ("<!DOCTYPE");
        return doctype >= 0 && text->indexOfChar (doctype, '[') >= 0 && text->indexOfChar (doctype, '[') < text->indexOfChar (doctype, '>') ? "doctype subset" : "xml";
    }

    if (! xml->hasTagNameIgnoringNamespace ("svg"))
        return "root";

    if (auto why = parseRefusal<SvgArtCheck> (*xml, (juce::int64) text->getNumBytesAsUTF8(), 0); why.isNotEmpty())
    {
        // The check before it knew text refused text and images with the word it gives all.
        if (why == "parse check" && holdsTag (*xml, { "image" }))
            return "image";

        if (why == "parse check" && holdsTag (*xml, { "text", "tspan" }))
            return "text";

        return why;
    }

    const auto art = juce::Drawable::createFromSVG (*xml);

    if (art == nullptr)
        return "no drawable";

    return drawRefusal<ArtDrawCheck> (*art, place, 0);
}

// The file loaded as the art of each place, alone in its art set (the slots a control draws
// together share one bound), in a scratch theme.
struct Loaded
{
    std::vector<juce::String> results;
    double backgroundMs = 0;
};

Loaded load (const juce::File& file, const juce::File& scratch)
{
    const auto svg = scratch.getChildFile ("SVG");
    Loaded loaded;

    for (const auto& place : places)
    {
        svg.deleteRecursively();
        const auto set = svg.getChildFile (ThemeArt::getFolderName (place.family)).getChildFile ("Set");
        set.createDirectory();
        file.copyFileTo (set.getChildFile (ThemeArt::getFileNames (place.family)[place.slot]));

        ThemeArt art (place.family);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        art.load (svg);

        if (place.family == ArtFamily::background)
            loaded.backgroundMs = juce::Time::getMillisecondCounterHiRes() - start;

        const auto* drawable = art.getDrawable (0, place.slot);
        loaded.results.push_back (drawable != nullptr ? "ok:" + drawingHash (*drawable) : refusalOf (file, place));
    }

    return loaded;
}

// What the framework draws of the file without any check.
juce::String frameworkHash (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    const auto art = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    return art != nullptr ? drawingHash (*art) : juce::String ("none");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: quarnel_art_corpus <corpus root> <list of files> <output>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto list = juce::StringArray::fromLines (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).loadFileAsString());
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    const auto scratch = juce::File::createTempFile ("art-corpus");
    juce::FileOutputStream out (output);

    if (! out.openedOk() || ! scratch.createDirectory())
        return 1;

    out.setPosition (0);
    out.truncate();
    out << "package\tfile\tbytes";

    for (const auto& place : places)
        out << "\t" << place.name;

    out << "\tframework\tbackground_ms\n";

    for (const auto& path : list)
    {
        if (path.isEmpty())
            continue;

        const auto file = root.getChildFile (path);
        const auto loaded = load (file, scratch);
        out << path.upToFirstOccurrenceOf ("/", false, false) << "\t" << path << "\t" << file.getSize();

        bool anyTaken = false;

        for (const auto& result : loaded.results)
        {
            out << "\t" << result;
            anyTaken = anyTaken || result.startsWith ("ok:");
        }

        out << "\t" << (anyTaken ? frameworkHash (file) : juce::String ("-")) << "\t" << juce::String (loaded.backgroundMs, 1) << "\n";
        out.flush();
    }

    scratch.deleteRecursively();
    return 0;
}
