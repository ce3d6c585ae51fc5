// One SVG file as the art of one place: what the drawing check charges for it there, and what
// drawing it in every control of the place that shows it at once takes, at the height of a 4K
// screen. The file is drawn whether the checks take it or not (the framework's parser reads it
// unchecked), so a charge can be set beside the time it stands for.
//
//   quarnel_art_draw <file.svg> <place> [<rounds> [<percent>]]
//
// Places: buttons, combos, background, modLabels, digitalKnob, logo, knobBack, knobMovable,
// knobPointer. Prints the parser's check's word and the drawing check's (empty: taken), the
// drawing work charged for all the controls (and the model's time for it, at half a nanosecond
// a unit), and the wall time and minor page faults of each round of drawings (a knob's turned
// parts at a new angle each round). The controls are drawn at the percentage given of their
// largest size (100 by default; the editor is shown down to half of it), the check charging
// at the largest as always. Not run by scripts/bench.sh.

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "controls/ThemeArt.h"
#include "processor/SafeXml.h"

#include <JuceHeader.h>

#include <chrono>
#include <iostream>
#include <string>

#include <sys/resource.h>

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

long minorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc < 3)
    {
        std::cerr << "usage: quarnel_art_draw <file.svg> <place> [<rounds>]\n";
        return 2;
    }

    const Place* place = nullptr;

    for (const auto& p : places)
        if (std::string (argv[2]) == p.name)
            place = &p;

    if (place == nullptr)
    {
        std::cerr << "unknown place\n";
        return 2;
    }

    const auto rounds = argc > 3 ? std::stoi (argv[3]) : 5;
    const auto percent = argc > 4 ? std::stoi (argv[4]) : 100;
    const auto text = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).loadFileAsString();
    const auto drawing = ThemeArt::getDrawing (place->family, place->slot);
    const auto xml = SafeXml::parse (text);

    if (xml == nullptr)
    {
        std::cerr << "not XML the reader takes\n";
        return 1;
    }

    const auto parseWord = SvgArtCheck::refusal (*xml, (juce::int64) text.getNumBytesAsUTF8());
    const auto art = juce::Drawable::createFromSVG (*xml);

    if (art == nullptr)
    {
        std::cerr << "no drawable\n";
        return 1;
    }

    const auto cost = ArtDrawCheck::measure (*art, drawing);
    const auto charged = (double) std::max (1, drawing.controls) * (double) cost.work();
    std::cout << "parse check: \"" << parseWord << "\", drawing check: \"" << ArtDrawCheck::refusal (cost, drawing) << "\", drawing work "
              << charged / 1.0e9 << " G (" << charged * 0.5e-9 << " s by the model) for " << drawing.controls << " controls of " << drawing.width << " x "
              << drawing.height << "; taken where drawn: " << (parseSvgText (text, drawing) != nullptr ? "yes" : "no") << "\n";

    std::cout << "one drawing: tables " << cost.tableBytes << " B, glyphs kept " << cost.glyphBytes << " B, rows " << cost.rows << ", edges " << cost.edges
              << ", sort steps " << cost.sortSteps << ", paths " << cost.paths << ", states " << cost.states << ", weighted pixels " << cost.pixels
              << ", copied " << cost.copiedBytes << " B, pages " << cost.pages << ", cache searches " << cost.searches << ", gradient entries "
              << cost.gradientEntries << ", lookups " << cost.lookups << " (" << cost.wideLookups << " wide), layouts " << cost.layouts << ", cached glyphs "
              << cost.cachedGlyphs << " (cache " << cost.cacheSlots << " slots)\n";

    const auto width = std::max (1, drawing.width * percent / 100), height = std::max (1, drawing.height * percent / 100);
    juce::Image image (juce::Image::ARGB, width, height, true);

    if (percent != 100)
        std::cout << "drawn at " << width << " x " << height << "\n";

    for (int round = 0; round < rounds; ++round)
    {
        const auto angle = 0.7f * (float) round;
        const auto faults = minorFaults();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < std::max (1, drawing.controls); ++i)
            draw (*art, image, drawing.fit, angle);

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::cout << "round " << round << ": " << seconds << " s, " << minorFaults() - faults << " faults\n";
    }

    return 0;
}
