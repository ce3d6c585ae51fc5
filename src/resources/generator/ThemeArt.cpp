// The factory art: every file of every art set, drawn here from plain shapes.
//
// What the program relies on in the art:
// - the parts that take a theme colour are solid fills or strokes of exactly #FF0000 at full
//   opacity (the program replaces that red); shading is black or white at partial opacity;
// - each file begins with an invisible rectangle the size of its canvas, so the drawing's bounds
//   are the canvas and not the union of its shapes (knob parts turn about the centre of their
//   bounds, everything else is fitted or stretched by its bounds);
// - the five files of a knob set share one square canvas centred on the knob's axis;
// - only paths, rectangles, circles and gradients: no text, images or references.

#include "ThemeContent.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr double pi = 3.14159265358979323846;
const std::string red = "#FF0000";

std::string num (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", value);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// An SVG document of a fixed canvas, built shape by shape.
class Svg
{
public:
    Svg (double w, double h)
        : width (w), height (h)
    {
        body = "  <rect x=\"0\" y=\"0\" width=\"" + num (w) + "\" height=\"" + num (h) + "\" fill=\"none\" stroke=\"none\"/>\n";
    }

    void add (const std::string& element) { body += "  " + element + "\n"; }

    std::vector<std::uint8_t> bytes() const
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
                                 + num (width) + "\" height=\"" + num (height) + "\" viewBox=\"0 0 " + num (width) + " " + num (height) + "\">\n"
                                 + body + "</svg>\n";
        return { text.begin(), text.end() };
    }

private:
    double width, height;
    std::string body;
};

// Paint attributes.
std::string fill (const std::string& colour) { return "fill=\"" + colour + "\""; }
std::string shade (double opacity) { return "fill=\"#000000\" fill-opacity=\"" + num (opacity) + "\""; }
std::string light (double opacity) { return "fill=\"#FFFFFF\" fill-opacity=\"" + num (opacity) + "\""; }
std::string stroke (const std::string& colour, double width, double opacity = 1.0)
{
    std::string s = "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num (width) + "\"";
    return opacity < 1.0 ? s + " stroke-opacity=\"" + num (opacity) + "\"" : s;
}

std::string circle (double cx, double cy, double r, const std::string& paint)
{
    return "<circle cx=\"" + num (cx) + "\" cy=\"" + num (cy) + "\" r=\"" + num (r) + "\" " + paint + "/>";
}

std::string rect (double x, double y, double w, double h, double radius, const std::string& paint)
{
    return "<rect x=\"" + num (x) + "\" y=\"" + num (y) + "\" width=\"" + num (w) + "\" height=\"" + num (h) + "\" rx=\"" + num (radius) + "\" " + paint + "/>";
}

std::string path (const std::string& d, const std::string& paint) { return "<path d=\"" + d + "\" " + paint + "/>"; }

// A point at `radius` from the knob axis (50, 50), `degrees` clockwise from twelve o'clock.
struct Point
{
    double x, y;
};

Point polar (double radius, double degrees)
{
    const double a = degrees * pi / 180.0;
    return { 50.0 + radius * std::sin (a), 50.0 - radius * std::cos (a) };
}

std::string moveTo (Point p) { return "M" + num (p.x) + " " + num (p.y); }
std::string lineTo (Point p) { return "L" + num (p.x) + " " + num (p.y); }

// A closed outline whose radius follows `radiusAt (degrees)`, sampled every `step` degrees.
template <typename Radius>
std::string outline (Radius radiusAt, double step)
{
    std::string d;
    for (double degrees = 0.0; degrees < 360.0 - 1.0e-9; degrees += step)
        d += (d.empty() ? moveTo (polar (radiusAt (degrees), degrees)) : lineTo (polar (radiusAt (degrees), degrees))) + " ";
    return d + "Z";
}

// Short radial marks between two radii at the given angles, as one path of thin quads.
std::string radialMarks (const std::vector<double>& angles, double inner, double outer, double halfWidthDegrees)
{
    std::string d;
    for (double a : angles)
        d += moveTo (polar (inner, a - halfWidthDegrees)) + " " + lineTo (polar (outer, a - halfWidthDegrees * inner / outer)) + " "
             + lineTo (polar (outer, a + halfWidthDegrees * inner / outer)) + " " + lineTo (polar (inner, a + halfWidthDegrees)) + " Z ";
    return d;
}

std::vector<double> scaleAngles (int count)
{
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back (-135.0 + 270.0 * i / (count - 1));
    return angles;
}

std::vector<double> evenAngles (int count)
{
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back (360.0 * i / count);
    return angles;
}

// The upper or lower half of a disc about the knob axis.
std::string halfDisc (double r, bool upper)
{
    return "M" + num (50 - r) + " 50 A" + num (r) + " " + num (r) + " 0 0 " + (upper ? "1 " : "0 ") + num (50 + r) + " 50 Z";
}

// A small triangle on the scale at twelve o'clock, pointing at the axis: the centre of a
// centred knob.
std::string centreMark (double tipRadius, double baseRadius, double halfWidth)
{
    return "M" + num (50 - halfWidth) + " " + num (50 - baseRadius) + " L" + num (50 + halfWidth) + " " + num (50 - baseRadius) + " L50 " + num (50 - tipRadius) + " Z";
}

//==============================================================================
// Knobs: back and centred back (colour `back`), movable cap (`movable`), pointer (`pointer`),
// label back (`colourLabelBack`).

struct KnobSet
{
    Svg back { 100, 100 }, backCentered { 100, 100 }, movable { 100, 100 }, pointer { 100, 100 }, labelBack { 100, 100 };
};

KnobSet standardKnob()
{
    KnobSet k;
    for (auto* back : { &k.back, &k.backCentered })
    {
        back->add (circle (50, 50, 46, fill (red)));
        back->add (path (halfDisc (46, true), light (0.12)));
        back->add (circle (50, 50, 38.5, shade (0.45)));
        back->add (path (radialMarks (scaleAngles (11), 40, 45, 1.6), shade (0.5)));
    }
    k.backCentered.add (path (centreMark (39.5, 46, 3.5), light (0.7)));

    // The cap turns: its shading is the same all round, only the grip shows the turn.
    k.movable.add (circle (50, 50, 35, fill (red)));
    k.movable.add (path (radialMarks (evenAngles (36), 31, 35, 1.6), shade (0.28)));
    k.movable.add (circle (50, 50, 27, light (0.1)));
    k.movable.add (circle (50, 50, 25, shade (0.14)));

    k.pointer.add (path ("M50 20 L50 38", stroke (red, 5) + " stroke-linecap=\"round\""));

    k.labelBack.add (rect (2, 2, 96, 96, 10, fill (red)));
    k.labelBack.add (rect (2, 2, 96, 48, 10, light (0.06)));
    k.labelBack.add (rect (3, 3, 94, 94, 9, stroke ("#000000", 2, 0.35)));
    return k;
}

KnobSet crinklyKnob()
{
    KnobSet k;
    const auto crinkled = [] (double degrees)
    { return 45.5 + 1.8 * std::cos (degrees * 30.0 * pi / 180.0); };
    const auto fluted = [] (double degrees)
    { return 33.0 + 2.5 * std::cos (degrees * 16.0 * pi / 180.0); };

    for (auto* back : { &k.back, &k.backCentered })
    {
        back->add (path (outline (crinkled, 2.0), fill (red)));
        back->add (circle (50, 50, 39, shade (0.5)));
        std::string dots;
        for (double a : scaleAngles (11))
        {
            const auto p = polar (42.5, a);
            dots += "M" + num (p.x - 1.4) + " " + num (p.y) + " A1.4 1.4 0 1 0 " + num (p.x + 1.4) + " " + num (p.y) + " A1.4 1.4 0 1 0 " + num (p.x - 1.4) + " " + num (p.y) + " Z ";
        }
        back->add (path (dots, light (0.55)));
    }
    k.backCentered.add (path (centreMark (39, 46.5, 3), shade (0.6)));

    k.movable.add (path (outline (fluted, 2.0), fill (red)));
    k.movable.add (circle (50, 50, 27, light (0.08)));
    k.movable.add (circle (50, 50, 24, shade (0.2)));
    k.movable.add (circle (50, 50, 21, light (0.1)));

    k.pointer.add (path (moveTo (polar (34, 0)) + " " + lineTo (polar (10, -14)) + " " + lineTo (polar (10, 14)) + " Z", fill (red)));

    k.labelBack.add (rect (2, 2, 96, 96, 14, fill (red)));
    k.labelBack.add (rect (6, 6, 88, 88, 11, stroke ("#000000", 2, 0.3)));
    k.labelBack.add (rect (2, 50, 96, 48, 14, shade (0.12)));
    return k;
}

KnobSet digiKnob()
{
    KnobSet k;
    const auto segments = [] (double gapDegrees)
    {
        std::string d;
        const int count = 27;
        const double span = 270.0 / count;
        for (int i = 0; i < count; ++i)
        {
            const double from = -135.0 + i * span + gapDegrees / 2, to = -135.0 + (i + 1) * span - gapDegrees / 2;
            d += moveTo (polar (39, from)) + " " + lineTo (polar (46, from)) + " " + lineTo (polar (46, to)) + " " + lineTo (polar (39, to)) + " Z ";
        }
        return d;
    };

    for (auto* back : { &k.back, &k.backCentered })
    {
        back->add (circle (50, 50, 37, shade (0.55)));
        back->add (path (segments (3.0), fill (red)));
    }
    k.backCentered.add (path (moveTo (polar (36, -4)) + " " + lineTo (polar (47.5, -4)) + " " + lineTo (polar (47.5, 4)) + " " + lineTo (polar (36, 4)) + " Z", light (0.8)));

    k.movable.add (circle (50, 50, 32, fill (red)));
    k.movable.add (circle (50, 50, 26, stroke ("#000000", 2, 0.3)));
    k.movable.add (path ("M50 18 L54 24 L46 24 Z", shade (0.35)));

    k.pointer.add (rect (47, 20, 6, 14, 1, fill (red)));

    k.labelBack.add (path ("M8 2 H92 L98 8 V92 L92 98 H8 L2 92 V8 Z", fill (red)));
    k.labelBack.add (path ("M8 2 H92 L98 8 V50 H2 V8 Z", light (0.07)));
    return k;
}

//==============================================================================
// Buttons (off: `colourButtonOff`, on: `colourButtonOn`), drawn at the usual button shape.

void standardButton (const SaveFile& save, const std::string& folder, double w, double h)
{
    const double r = h * 0.18;
    Svg off (w, h), on (w, h);
    for (auto* b : { &off, &on })
        b->add (rect (1, 1, w - 2, h - 2, r, fill (red)));

    off.add (rect (1, 1, w - 2, (h - 2) * 0.5, r, light (0.14)));
    off.add (rect (1, h * 0.62, w - 2, h * 0.38 - 1, r, shade (0.16)));
    off.add (rect (1.75, 1.75, w - 3.5, h - 3.5, r, stroke ("#000000", 1.5, 0.55)));

    on.add (rect (1, 1, w - 2, h * 0.3, r, shade (0.14)));
    on.add (rect (4, 4, w - 8, h - 8, r * 0.7, stroke ("#FFFFFF", 2, 0.35)));
    on.add (rect (1.75, 1.75, w - 3.5, h - 3.5, r, stroke ("#000000", 1.5, 0.55)));

    save (folder + "/BackgroundOff.svg", off.bytes());
    save (folder + "/BackgroundOn.svg", on.bytes());
}

void plainButton (const SaveFile& save, const std::string& folder, double w, double h)
{
    Svg off (w, h), on (w, h);
    off.add (rect (1, 1, w - 2, h - 2, 4, fill (red)));
    on.add (rect (1, 1, w - 2, h - 2, 4, fill (red)));
    on.add (rect (3.5, 3.5, w - 7, h - 7, 3, stroke ("#FFFFFF", 1.5, 0.5)));
    save (folder + "/BackgroundOff.svg", off.bytes());
    save (folder + "/BackgroundOn.svg", on.bytes());
}

//==============================================================================
// Combo boxes (`comboBack`), with the drop-down arrow at the right end.

std::vector<std::uint8_t> standardCombo()
{
    const double w = 200, h = 36;
    Svg s (w, h);
    s.add (rect (1, 1, w - 2, h - 2, 6, fill (red)));
    s.add (rect (1, 1, w - 2, 16, 6, light (0.1)));
    s.add (rect (1.75, 1.75, w - 3.5, h - 3.5, 6, stroke ("#000000", 1.5, 0.5)));
    s.add (rect (w - 34, 7, 1.5, h - 14, 0, shade (0.3)));
    s.add (path ("M" + num (w - 24) + " 15 L" + num (w - 12) + " 15 L" + num (w - 18) + " 22 Z", light (0.6)));
    return s.bytes();
}

std::vector<std::uint8_t> plainCombo()
{
    const double w = 200, h = 36;
    Svg s (w, h);
    s.add (rect (1, 1, w - 2, h - 2, 3, fill (red)));
    s.add (path ("M" + num (w - 24) + " 15 L" + num (w - 12) + " 15 L" + num (w - 18) + " 22 Z", shade (0.5)));
    return s.bytes();
}

//==============================================================================
// Window backgrounds (palette entry "MAIN BACK"), at the window's usual shape.

constexpr double backW = 1200, backH = 1080;

Svg backgroundBase()
{
    Svg s (backW, backH);
    s.add (rect (0, 0, backW, backH, 0, fill (red)));
    return s;
}

std::vector<std::uint8_t> standardBackground()
{
    auto s = backgroundBase();
    // A soft frame: the canvas less a rounded inner panel.
    s.add (path ("M0 0 H1200 V1080 H0 Z M24 24 V1056 H1176 V24 Z", shade (0.12)));
    s.add (path ("M24 24 H1176 V1056 H24 Z M27 27 V1053 H1173 V27 Z", light (0.08)));
    return s.bytes();
}

std::vector<std::uint8_t> stripedBackground()
{
    auto s = backgroundBase();
    std::string d;
    for (int y = 4; y + 3 <= (int) backH; y += 8)
        d += "M0 " + std::to_string (y) + " H1200 V" + std::to_string (y + 3) + " H0 Z ";
    s.add (path (d, shade (0.07)));
    s.add (rect (0, 0, backW, 140, 0, light (0.05)));
    return s.bytes();
}

std::vector<std::uint8_t> boldBackground()
{
    auto s = backgroundBase();
    s.add (path ("M0 0 H760 L0 470 Z", light (0.07)));
    s.add (path ("M0 700 L1200 260 V500 L0 940 Z", shade (0.13)));
    s.add (path ("M1200 1080 H640 L1200 820 Z", shade (0.2)));
    return s.bytes();
}

std::vector<std::uint8_t> gradientBackground()
{
    Svg s (backW, backH);
    s.add ("<defs><linearGradient id=\"shade\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1080\" gradientUnits=\"userSpaceOnUse\">"
           "<stop offset=\"0\" stop-color=\"#FFFFFF\" stop-opacity=\"0.16\"/>"
           "<stop offset=\"0.45\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/>"
           "<stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0.38\"/>"
           "</linearGradient></defs>");
    s.add (rect (0, 0, backW, backH, 0, fill (red)));
    s.add (rect (0, 0, backW, backH, 0, "fill=\"url(#shade)\""));
    return s.bytes();
}

std::vector<std::uint8_t> squareBackground()
{
    auto s = backgroundBase();
    std::string d;
    const int tile = 60;
    for (int row = 0; row * tile < (int) backH; ++row)
        for (int column = row % 2; column * tile < (int) backW; column += 2)
            d += "M" + std::to_string (column * tile) + " " + std::to_string (row * tile) + " h60 v60 h-60 Z ";
    s.add (path (d, shade (0.05)));
    std::string grid;
    for (int x = tile; x < (int) backW; x += tile)
        grid += "M" + std::to_string (x) + " 0 h1 V1080 h-1 Z ";
    for (int y = tile; y < (int) backH; y += tile)
        grid += "M0 " + std::to_string (y) + " H1200 v1 H0 Z ";
    s.add (path (grid, shade (0.12)));
    return s.bytes();
}

//==============================================================================
// Matrix labels (`back`, `backHover`) and matrix fields (`back`). A matrix field is drawn
// 2,016 times: its art stays a few shapes.

void standardModLabel (const SaveFile& save, const std::string& folder)
{
    const double w = 120, h = 24;
    Svg back (w, h), hover (w, h);
    for (auto* s : { &back, &hover })
    {
        s->add (rect (1, 1, w - 2, h - 2, 3, fill (red)));
        s->add (rect (1.5, 1.5, w - 3, h - 3, 3, stroke ("#000000", 1, 0.4)));
    }
    hover.add (rect (3, 3, w - 6, h - 6, 2, stroke ("#FFFFFF", 1.5, 0.45)));
    save (folder + "/Back.svg", back.bytes());
    save (folder + "/BackHover.svg", hover.bytes());
}

std::vector<std::uint8_t> digitalField()
{
    const double w = 60, h = 20;
    Svg s (w, h);
    s.add (rect (0.5, 0.5, w - 1, h - 1, 3, fill (red)));
    s.add (rect (2, h - 4, w - 4, 2, 1, shade (0.25)));
    return s.bytes();
}

//==============================================================================
// Logos (palette entry "LOGO"): the word Quarnel in letters drawn as strokes. Each glyph is
// laid out on a baseline at y = 0 with an x-height of 28 and a cap height of 40.

struct Glyph
{
    std::string d;
    double width;
    std::vector<double> stems; // x of the upright strokes, for the bamboo joints
};

const std::vector<Glyph>& quarnelGlyphs()
{
    static const std::vector<Glyph> glyphs {
        { "M40 -20 A20 20 0 1 0 0 -20 A20 20 0 1 0 40 -20 M27 -9 L42 4", 42, {} },
        { "M0 -28 V-12 A12 12 0 0 0 24 -12 V-28 M24 -12 V0", 24, { 0, 24 } },
        { "M28 -14 A14 14 0 1 0 0 -14 A14 14 0 1 0 28 -14 M28 -28 V0", 28, { 28 } },
        { "M0 0 V-28 M0 -14 A14 14 0 0 1 14 -28 H18", 18, { 0 } },
        { "M0 0 V-28 M0 -14 A12 12 0 0 1 24 -14 V0", 24, { 0, 24 } },
        { "M0 -14 H28 A14 14 0 1 0 23.9 -4.1", 28, {} },
        { "M0 -40 V-6 A6 6 0 0 0 6 0", 6, { 0 } },
    };
    return glyphs;
}

constexpr double logoW = 300, logoH = 80, baseline = 56, letterGap = 10;

// The glyphs' x offsets, centring the word on the canvas.
std::vector<double> glyphOffsets()
{
    double total = 0;
    for (const auto& g : quarnelGlyphs())
        total += g.width + letterGap;
    total -= letterGap;

    std::vector<double> offsets;
    double x = (logoW - total) / 2;
    for (const auto& g : quarnelGlyphs())
    {
        offsets.push_back (x);
        x += g.width + letterGap;
    }
    return offsets;
}

// Every glyph, in a group that places it and applies `extraTransform` (for slanted letters).
std::string word (const std::string& paint, const std::string& extraTransform = {})
{
    const auto offsets = glyphOffsets();
    std::string out;
    for (size_t i = 0; i < quarnelGlyphs().size(); ++i)
        out += "<g transform=\"translate(" + num (offsets[i]) + " " + num (baseline) + ")" + (extraTransform.empty() ? "" : " " + extraTransform) + "\">"
               + path (quarnelGlyphs()[i].d, paint) + "</g>";
    return out;
}

std::string roundStroke (const std::string& colour, double width, double opacity = 1.0)
{
    return stroke (colour, width, opacity) + " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
}

std::vector<std::uint8_t> standardLogo()
{
    Svg s (logoW, logoH);
    s.add (word (roundStroke (red, 6)));
    return s.bytes();
}

std::vector<std::uint8_t> kefaLogo()
{
    Svg s (logoW, logoH);
    s.add (word (roundStroke (red, 7), "skewX(-12)"));
    s.add (path ("M40 70 Q150 62 262 67", roundStroke (red, 3)));
    return s.bytes();
}

std::vector<std::uint8_t> fancyLogo()
{
    Svg s (logoW, logoH);
    s.add (word (roundStroke (red, 8)));
    s.add (word (roundStroke ("#000000", 2.2, 0.4)));
    const auto diamond = [] (double x)
    { return "M" + num (x) + " 30 L" + num (x + 7) + " 37 L" + num (x) + " 44 L" + num (x - 7) + " 37 Z"; };
    s.add (path (diamond (16) + " " + diamond (284), fill (red)));
    return s.bytes();
}

std::vector<std::uint8_t> bambooLogo()
{
    Svg s (logoW, logoH);
    s.add (word (stroke (red, 8) + " stroke-linecap=\"butt\" stroke-linejoin=\"miter\""));

    // Joints across the upright strokes, and a leaf.
    const auto offsets = glyphOffsets();
    std::string joints;
    for (size_t i = 0; i < quarnelGlyphs().size(); ++i)
        for (double stem : quarnelGlyphs()[i].stems)
            joints += "M" + num (offsets[i] + stem - 4) + " " + num (baseline - 16) + " h8 v2.5 h-8 Z ";
    s.add (path (joints, shade (0.45)));

    const double leafX = offsets.back() + 4, leafY = baseline - 38;
    s.add (path ("M" + num (leafX) + " " + num (leafY) + " Q" + num (leafX + 14) + " " + num (leafY - 12) + " " + num (leafX + 26) + " " + num (leafY - 8)
                     + " Q" + num (leafX + 14) + " " + num (leafY + 2) + " " + num (leafX) + " " + num (leafY) + " Z",
                 fill (red)));
    return s.bytes();
}

//==============================================================================
// The swatch template of the colour menus: a red square with a little gloss and a rim.

std::vector<std::uint8_t> swatchTemplate()
{
    Svg s (33, 33);
    s.add (rect (0, 0, 33, 33, 0, fill (red)));
    s.add (path ("M2 2 H22 L2 22 Z", light (0.25)));
    s.add (rect (0.5, 0.5, 32, 32, 0, stroke ("#000000", 1, 0.45)));
    return s.bytes();
}

void saveKnobSet (const SaveFile& save, const std::string& folder, const KnobSet& k)
{
    save (folder + "/Movable.svg", k.movable.bytes());
    save (folder + "/Back.svg", k.back.bytes());
    save (folder + "/BackCentered.svg", k.backCentered.bytes());
    save (folder + "/Pointer.svg", k.pointer.bytes());
    save (folder + "/LabelBack.svg", k.labelBack.bytes());
}
} // namespace

void writeThemeArt (const SaveFile& save)
{
    save ("Themes/thumbTemplate.svg", swatchTemplate());

    const std::string svg = "Themes/Default Set/SVG/";

    saveKnobSet (save, svg + "Knobs/Crinkly", crinklyKnob());
    saveKnobSet (save, svg + "Knobs/Digi", digiKnob());
    saveKnobSet (save, svg + "Knobs/Standard", standardKnob());

    plainButton (save, svg + "Buttons/Plain Large", 120, 40);
    standardButton (save, svg + "Buttons/Standard Large", 120, 40);
    standardButton (save, svg + "Buttons/Standard Med", 90, 34);
    standardButton (save, svg + "Buttons/Standard Small", 60, 28);

    save (svg + "Combos/Plain Large/BackCombo.svg", plainCombo());
    save (svg + "Combos/Standard/BackCombo.svg", standardCombo());

    save (svg + "Background/Bold/Back.svg", boldBackground());
    save (svg + "Background/Gradient/Back.svg", gradientBackground());
    save (svg + "Background/Square/Back.svg", squareBackground());
    save (svg + "Background/Standard/Back.svg", standardBackground());
    save (svg + "Background/Striped/Back.svg", stripedBackground());

    standardModLabel (save, svg + "ModLabels/Standard");
    save (svg + "DigitalKnob/Standard/Back.svg", digitalField());

    save (svg + "Logo/Bamboo/Logo.svg", bambooLogo());
    save (svg + "Logo/Fancy/Logo.svg", fancyLogo());
    save (svg + "Logo/Kefa/Logo.svg", kefaLogo());
    save (svg + "Logo/Standard/Logo.svg", standardLogo());
}
