#pragma once

#include "controls/SvgArtCheck.h"

#include <JuceHeader.h>

/*  The check theme art passes after the framework's SVG parser made a drawable of it: what
    drawing it will cost the renderer, in every control that draws it.

    The software renderer fills each path (a shape's fill, its stroke, a clip path) through an
    edge table with a row for every pixel row of the area drawn into (drawables paint without
    clipping to their own bounds), each row with room for as many edges as the fullest row
    holds: it starts with room for four times the square root of the path's size and doubles
    it whenever a row runs out, copying the table. A line of the outline puts an edge into each
    row it crosses, and up to 256 into one where it runs flat across it. So a shape that crosses
    the same rows many times, or runs back and forth along a few, asks for a table in
    proportion to the height it is drawn at, whatever the size of its file: art of a few
    kilobytes drawn over the whole editor asked for gigabytes, or crashed when the table could
    not be had. A text's glyphs are filled through tables of their own, as tall as the glyph is
    drawn however little of it shows; upright ones (neither turned, slanted nor mirrored) are kept
    in the framework's glyph cache for later drawings, so what they hold stays after the drawing,
    and the others are made again at every drawing, each held while a copy of it is filled.

    Filling then costs time for every pixel between a row's edges, by paint: a colour that
    covers what is there is the cheapest, one blended with it about three times as dear, a
    gradient worked out for each pixel up to fourteen times. Art of ten thousand layers over the
    whole view took seconds, of radial gradients over a minute. A clip path's table is laid out
    over the whole drawing however small the shape it clips (one reaching beyond the range of
    the table's coordinates wraps round into every row), and each shape filled through it is cut
    to it row by row.

    The check draws the art through a graphics context that only counts: the framework's own
    drawing code walks the drawable (transforms, strokes, clip paths, text layout), and every
    path and glyph is counted row by row as the edge table lays it out, without the table, with
    the pixels it fills weighted by its paint. The drawing stands for the place the art is
    drawn in: the largest control that draws it, at the largest editor size, as that control
    fits it (stretched over its area, or centred in it less a border of four pixels as a knob
    draws its art), and what it costs is paid as many times as controls show it at once. Every
    control draws it into an area no larger, which costs no more, but for the tables the
    allocator may take afresh at a smaller size: the pages of every table grown into a block
    that may be taken so are charged at every size, and so are those a glyph made for one
    drawing and its copy take beyond what the allocator keeps. A knob's movable part and
    pointer are turned, to any angle: a shape's fullest row is counted as if all its edges fell
    into one row (at most 256 of a line: a row has 256 steps), or for a shape of more edges, as
    the rows hold them at the worst of a thousand ranges of angle (each line widened by as far
    as it moves within the range, but putting into a row no more edges than it has in all at
    any angle of the range), and every shape is drawn that some angle may swing into the
    knob. The edges of all the art's lines are counted together at the angle where they cost the
    most: a line puts into the rows its height times the edges the table steps through a whole
    row at its slope, and two more, so the lines are summed by direction and swept over the
    angles of the whole drawing; a shape's rows are sorted at most as its fullest row, or as its
    rows at their worst range of angle; a filled shape fills at most its convex hull's area and
    a border along its outline.
*/
class ArtDrawCheck
{
public:
    // Where art is drawn: the area of the largest control that draws it when the editor is as
    // tall as a 4K screen, how it fits the art into that area, and how many controls show it at
    // once (each repaints it whenever the editor is resized).
    enum class Fit
    {
        stretched,
        centred,
        turned
    };

    struct Drawing
    {
        int width = 0, height = 0;
        Fit fit = Fit::stretched;
        int controls = 1;
    };

    // The editor at the height of a 4K screen (its aspect ratio kept), stretched over by the
    // Background; art that names no control is checked as drawn there.
    static constexpr int largestWidth = 2400, largestHeight = 2160;
    static constexpr Drawing background { largestWidth, largestHeight, Fit::stretched, 1 };

    // The bounds, each above what real art needs (measured with bench/art-corpus.sh on 5,550
    // files of 16 packages of icon themes and clip art: tables of up to 60 MB over the editor,
    // 99.9 % of them up to 38 MB; glyphs kept of up to 4.5 MB). At the bounds (bench/ArtBench.cpp
    // reaches each with the worst art it lets through) the drawings at the height of a 4K screen
    // take at most 0.6 s in all the controls that show the art (at the editor's default size
    // 0.25 s), their tables at most 96 MB at once, the glyph cache keeps 16 MB more, and loading
    // such art takes at most 0.18 s (a turned knob's art, swept over angles).

    // The memory of the tables alive at once while one drawing fills a path: the clip paths'
    // tables and the path's own, as it grows (the old table and the new while it is copied).
    // Over the editor a shape may cross each row about 3,000 times, in a knob about 50,000.
    static constexpr juce::int64 maxTableBytes = 80 * 1024 * 1024;

    // What the glyph cache keeps of a drawing's text: the table of each glyph drawn upright.
    static constexpr juce::int64 maxGlyphBytes = 16 * 1024 * 1024;

    // What filling a pixel costs, by paint: a colour that covers it, one blended with what is
    // there (about three times as long), a gradient worked out for every pixel (up to fourteen
    // times). An edge costs about as long as 25 covered pixels, and 8 more for each step of
    // sorting its row, a row of a table 8, a path or glyph filled or clipped to (its table made,
    // cut to the clip and let go) 2,000, a state saved and restored (each drawable drawn saves
    // one) 600. Measured on 1,254 drawings of 222 real files in six places: 99 % of them take
    // at most 0.92 times the time their work gives (at half a nanosecond a unit), the worst 1.7.
    static constexpr juce::int64 coveringPixel = 1, blendedPixel = 3, shadedPixel = 14;
    static constexpr juce::int64 edgeWork = 25, sortWork = 8, rowWork = 8, pathWork = 2000, stateWork = 600;

    // A table grown or copied costs the memory it touches: every row's count and the edges it
    // holds, a unit for four bytes (a table's rows copied into a block the heap keeps take
    // 0.02-0.04 ns a byte up to a few MB, 0.12 ns at 17 MB); and where the allocator takes its
    // block afresh from the system, a fault for each page it touches (a page or two a row when
    // rows are a page apart). glibc maps a block of 128 kB or more anew until as large a block
    // was let go, and gives the top of its heap back when a block of 64 kB or more let go
    // leaves more there than twice the largest it let go: a growing table whose blocks, with
    // the tables held below them, come near twice the drawing's largest block takes them
    // afresh at every drawing, at one size of the control or another, and is charged their
    // pages. A fault costs 10-15 us here, a page charged 7 us: the pages counted run from 0.7
    // to 2 times those faulted. A glyph made for one drawing is held while its copy is filled,
    // and the two take pages afresh beyond the 128 kB glibc keeps at the top of its heap however
    // small each is: those pages are counted as they fault and charged twice, each faulted in and
    // given back at every drawing (11-20 us a page with the trim that gives it back: 49 shade
    // glyphs mirrored in 77 knobs fault 45,000 pages, 0.61-0.95 s, against 0.03 s upright).
    // Tables grown while a shape is cut to a clip path of many edges, or doubling into fresh
    // pages, were most of the time of such art: a shape crossing a button's rows 2,000 times,
    // 0.85 s by its work in 86 buttons, takes 0.74-0.98 s at 260 x 48 (405 faults a drawing;
    // 0.15 s at 292 x 54, where the heap keeps its blocks).
    static constexpr juce::int64 copiedBytesPerUnit = 4, pageWork = 14000;

    // The glyph cache is searched slot by slot for every glyph drawn upright, and once more
    // for a slot to reuse when the glyph is not there; it starts with 120 slots and grows by
    // 32 while more than a third of its look-ups miss (it keeps the glyphs used last), so it
    // grows to hold a drawing's glyphs of each font and size, and while they are more than it
    // holds, each drawing makes them all again. The cache serves the whole program and never
    // shrinks: a drawing may grow it to maxCachedGlyphs slots, and every glyph drawn anywhere
    // searches that many. Art of 2,048 texts at sizes of their own grew it at every redraw,
    // 77 knobs taking 3 s, 12.4 s at the 8th redraw and 26 s at the 25th; with the cache at
    // 1,144 slots, a text of 3,850 glyphs drawn in 77 knobs takes 0.24-0.52 s (1.39 billion
    // units). A slot searched takes about 1 ns (so measured), charged at twice that.
    static constexpr juce::int64 searchWork = 4;
    static constexpr juce::int64 firstCachedGlyphs = 120, cachedGlyphsGrowth = 32, maxCachedGlyphs = 1'144;

    // A shape filled with a gradient makes the gradient's lookup table (up to 256 entries
    // between each two colours, three for each pixel of its length) however small it is: an
    // entry costs 2.4-2.6 ns (a 256-colour gradient filling 40 tiny squares, in 77 knobs or 86
    // buttons). Every glyph drawn is looked up in its typeface. A text is laid out (each
    // character looked up and measured) once and kept in a layout cache of 128 texts shared by
    // the whole program, and each control lays out its own labels after its art (a knob its
    // name and value): 127 texts of art and a knob's two labels push each other out, so every
    // text is counted as laid out again at every drawing, up to 2 us a text and 0.75 us a
    // character past ASCII (searched for among the typeface's glyphs, or in other typefaces
    // when the font lacks it: in 77 knobs 2,000 texts of a single such character take 0.22 s,
    // of eight no-break spaces, which draw nothing, 1.3 s; 127 texts of 102 of them with the
    // knobs' labels, 1.6-2.5 s), far less a character of ASCII.
    static constexpr juce::int64 gradientEntryWork = 5, lookupWork = 100, layoutWork = 4000, characterWork = 100, wideCharacterWork = 1500;

    // A character past ASCII laid out, or its glyph made (drawn turned, or missing from the
    // glyph cache), is searched for among all the glyphs its typeface holds by then: files
    // loaded before and after this one may fill it to SvgArtCheck::maxTypefaceGlyphs (a
    // theme whose earlier files loaded 15,000 glyphs made 168 fields of 160 texts of no-break
    // spaces take 50 s). A glyph passed costs about 1.25 ns.
    static constexpr juce::int64 wideLookupWork = SvgArtCheck::maxTypefaceGlyphs * 5 / 2;

    // The check's own sweep of a turned drawing over its angles, its lines and rows in the
    // theme's units (SvgArtCheck::sweptLineWork, sweptRowWork): as much as two million lines,
    // 0.05 s at most (the theme pays twice that).
    static constexpr juce::int64 maxSweepWork = 2'000'000 * SvgArtCheck::sweptLineWork;

    // The work of the drawings together, weighted pixels filled and edges laid out: their time
    // (about half a nanosecond for each).
    static constexpr juce::int64 maxWork = 1'400'000'000;

    // What one drawing costs: the most bytes its tables held at once, what the glyph cache
    // keeps of it and the slots it grows the cache to, the rows of all its tables and their
    // edges, the paths and glyphs filled or clipped to, the states saved, and the pixels
    // filled, each weighted by what its paint costs.
    struct Cost
    {
        juce::int64 tableBytes = 0, glyphBytes = 0, rows = 0, edges = 0, sortSteps = 0, paths = 0, states = 0, pixels = 0, copiedBytes = 0, pages = 0, searches = 0;
        juce::int64 gradientEntries = 0, lookups = 0, layouts = 0, laidOutCharacters = 0, laidOutWideCharacters = 0, wideLookups = 0, cacheSlots = 0;

        // The glyphs of a font and size drawn upright: the slots the drawing holds in the glyph
        // cache, which the whole program shares.
        juce::int64 cachedGlyphs = 0;

        // The check's own work: the lines it swept over a turned part's angles, and the rows it
        // walked there (not drawing).
        juce::int64 sweptLines = 0, sweptRows = 0;

        juce::int64 work() const
        {
            return pixels + edgeWork * edges + sortWork * sortSteps + rowWork * rows + pathWork * paths + stateWork * states + copiedBytes / copiedBytesPerUnit + pageWork * pages + searchWork * searches
                 + gradientEntryWork * gradientEntries + lookupWork * lookups + layoutWork * layouts + characterWork * laidOutCharacters + wideCharacterWork * laidOutWideCharacters
                 + wideLookupWork * wideLookups;
        }
    };

    static Cost measure (const juce::Drawable& drawable, const Drawing& drawing);

    // Empty when the drawings stay within the bounds; else the bound they pass ("table memory",
    // "glyph memory", "drawing work": a word of its own, apart from the parser's check's "work").
    static juce::String refusal (const juce::Drawable& drawable, const Drawing& drawing);

    // The same for a drawing already measured.
    static juce::String refusal (const Cost& cost, const Drawing& drawing);

    static bool allows (const juce::Drawable& drawable, const Drawing& drawing) { return refusal (drawable, drawing).isEmpty(); }
};
