#include "controls/ArtDrawCheck.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

// The turned sweep is the check's own arithmetic, a few compares for every line at every range
// of angle, bounded by its work (ArtDrawCheck::maxSweepWork, 0.05 s at most). A fuzzing build
// gives every compare a call for its coverage feedback, which made the sweep fifty times as
// slow there: its functions are built without it.
#if defined(__clang__)
 #define QUARNEL_WITHOUT_COVERAGE __attribute__ ((no_sanitize ("coverage")))
#else
 #define QUARNEL_WITHOUT_COVERAGE
#endif

namespace
{
using juce::int64;

// The room a juce::EdgeTable gives each row when it is made from rectangles (its default).
constexpr int64 defaultRoom = 32;

// The memory of an edge table: a row for each pixel row and two more, each with room for the
// edges given (two numbers each) and their count.
int64 tableBytes (int64 rows, int64 room)
{
    return (int64) sizeof (int) * (rows + 2) * (2 * room + 1);
}

// The room an edge table ends with when its fullest row holds `edges`: its first guess,
// doubled each time a row runs out.
int64 grownRoom (int64 firstGuess, int64 edges)
{
    auto room = firstGuess;

    while (room < edges)
        room *= 2;

    return room;
}

// The memory a table grown or copied touches: each row's count and the edges it holds (at most
// `held` in all), copied into it.
int64 touchedBytes (int64 rows, int64 room, int64 held)
{
    return std::min (tableBytes (rows, room), (int64) sizeof (int) * rows + 2 * (int64) sizeof (int) * std::min (held, (int64) 1 << 50));
}

// The pages a block of the table touches, each a fault where the allocator takes it fresh from
// the system: rows a page or more apart touch a page each however few edges they hold, or two
// where their edges run over the end of one.
int64 pagesTouched (int64 rows, int64 room, int64 held)
{
    const auto stride = (int64) sizeof (int) * (2 * room + 1);
    return stride >= 4096 ? std::min ((rows + 2) * (stride / 4096 + 1), 2 * rows + (touchedBytes (rows, room, held) + 4095) / 4096)
                          : (tableBytes (rows, room) + 4095) / 4096;
}

// The pages a new block for the table touches when the allocator takes it fresh from the
// system: glibc maps a block of 128 kB or more anew until as large a block was let go (from
// then on it keeps such blocks), and gives the top of its heap back, less the 128 kB it keeps
// there, whenever what a block let go leaves free there is more than twice the largest block
// it let go. A smaller block alone is taken from the memory the allocator keeps there (blocks
// held together beyond it: see CountingContext::touchMade).
constexpr int64 freshBlockBytes = 128 * 1024;

// The largest block glibc keeps once it was let go; a larger one is mapped anew every time.
constexpr int64 largestKeptBlock = 32 * 1024 * 1024;

int64 touchedPages (int64 rows, int64 room, int64 held)
{
    return tableBytes (rows, room) < freshBlockBytes ? 0 : pagesTouched (rows, room, held);
}

// What a path's table touches as it grows from its first guess: a copy of its edges (at most
// `held`) into one of twice the room, each time a row runs out, up to `room`. A block larger
// than glibc ever keeps (it maps each such block anew) is taken afresh every time; the others
// only when the heap was given back under them (see CountingContext::finishTables): the pages
// of the growing table's blocks, the bytes of all its blocks (`extent`, the first one too), and
// the largest of them; and of every block glibc may keep, however small, the bytes and the
// pages it touches (`heapBytes`, `heapPages`).
struct Touched
{
    int64 bytes = 0, pages = 0, grownPages = 0, extent = 0, largest = 0, heapBytes = 0, heapPages = 0;

    Touched() = default;

    // The first block, of `room`, touched as far as the table's rows and `held` edges reach.
    Touched (int64 rows, int64 room, int64 held) : extent (tableBytes (rows, room)), largest (extent) { keep (rows, room, held); }

    void add (int64 rows, int64 room, int64 held)
    {
        const auto block = tableBytes (rows, room);
        bytes += touchedBytes (rows, room, held);
        extent += block;
        largest = std::max (largest, block);
        (block > largestKeptBlock ? pages : grownPages) += touchedPages (rows, room, held);
        keep (rows, room, held);
    }

private:
    void keep (int64 rows, int64 room, int64 held)
    {
        if (tableBytes (rows, room) <= largestKeptBlock)
        {
            heapBytes += tableBytes (rows, room);
            heapPages += pagesTouched (rows, room, held);
        }
    }
};

Touched grownTouched (int64 rows, int64 firstGuess, int64 room, int64 held)
{
    Touched touched (rows, firstGuess, held);

    for (auto r = 2 * firstGuess; r <= room; r *= 2)
        touched.add (rows, r, held);

    return touched;
}

// What a table of `room` touches as it is cut to a clip path's table and a row runs out of
// room for the `needed` edges of both: each time, a copy of its edges and the clip's (at most
// `held`) into one with room for twice the edges the row then holds, and at least 256.
Touched cutTouched (int64 rows, int64 room, int64 needed, int64 held)
{
    Touched touched (rows, room, held);

    while (room < needed)
    {
        room = std::max ((int64) 256, 2 * room);
        touched.add (rows, room, held);
    }

    return touched;
}

// Turned to an angle psi to the rows (0 < psi <= pi / 2), a line is stepped along by the table
// 256 / (1 + floor (cot psi)) sub-rows at a time (at least one), a row's steps starting afresh:
// a whole row of it holds this many edges. In all, a line puts at most this many times its
// height into the rows, and two more (a step begun in each row it ends in, and the rounding of
// its ends to a sub-row: the step s rounds up at most (s - 1) / s in each end row, and a
// sub-row more costs at most 1 / s + 1 / 256).
int64 rowEdges (int64 k)
{
    const auto step = juce::jlimit ((int64) 1, (int64) 256, 256 / (1 + k));
    return (256 + step - 1) / step;
}

// The most edges a line puts into the rows for each pixel of its length, at any angle to the
// rows from `from` to `to` (0 <= from <= to <= pi / 2): |sin psi| times a whole row's edges, the
// most at the steepest angle of each step size (floor (cot psi) = k from atan (1 / (k + 1)) to
// atan (1 / k), 0 above pi / 4, a step of one sub-row from 255 on). At most 2.0, where a step
// of one sub-row starts; 1.07 on average over angles.
double edgesPerPixel (double from, double to)
{
    const auto quarter = juce::MathConstants<double>::halfPi;
    const auto first = to >= quarter ? 0 : (int64) std::min (255.0, std::floor (1.0 / std::tan (to)));
    const auto last = from <= 0.0 ? 255 : (int64) std::min (255.0, std::floor (1.0 / std::tan (from)));
    double most = 0;

    for (auto k = first; k <= last; ++k)
        most = std::max (most, (double) rowEdges (k) * std::sin (std::min (to, k == 0 ? quarter : std::atan (1.0 / (double) k))));

    return most;
}

// The same for lines of any direction from `from` to `to` (radians, less than a quarter turn
// apart): a direction's angle to the rows, folded into each quarter turn.
double edgesPerPixelOfDirections (double from, double to)
{
    const auto quarter = juce::MathConstants<double>::halfPi;
    double most = 0;

    for (auto q = std::floor (from / quarter); q * quarter < to; ++q)
    {
        const auto a = std::max (from, q * quarter) - q * quarter, b = std::min (to, (q + 1) * quarter) - q * quarter;
        most = std::max (most, std::fmod (std::abs (q), 2.0) == 1.0 ? edgesPerPixel (quarter - b, quarter - a) : edgesPerPixel (a, b));
    }

    return most;
}

// Turned art's lines are counted by direction, in bins of half a turn, and the drawing is swept
// over its angles in steps of a bin: a line of bin b at a step a lies in bins a + b to a + b + 1,
// counted with a bin more on each side for the rounding of its direction. Returns the most edges
// for each pixel of length of the lines of a bin, turned to each step from the first.
constexpr int directions = 1024;
constexpr double directionBin = juce::MathConstants<double>::pi / directions;

const std::vector<double>& turnedEdgesPerPixel()
{
    static const auto table = []
    {
        std::vector<double> t (directions);

        for (int i = 0; i < directions; ++i)
            t[(size_t) i] = edgesPerPixelOfDirections ((i - 1) * directionBin, (i + 3) * directionBin);

        return t;
    }();

    return table;
}

// Turned art's lines: the lengths of the lines in each direction bin (in bin order), and the
// edges the lines put into the rows whatever their direction.
struct TurnedLines
{
    std::vector<std::pair<int, double>> lengths;
    double fixedEdges = 0;

    void add (const TurnedLines& other)
    {
        std::vector<std::pair<int, double>> both;
        both.reserve (lengths.size() + other.lengths.size());
        std::merge (lengths.begin(), lengths.end(), other.lengths.begin(), other.lengths.end(), std::back_inserter (both));
        lengths.clear();

        for (const auto& [bin, length] : both)
        {
            if (! lengths.empty() && lengths.back().first == bin)
                lengths.back().second += length;
            else
                lengths.emplace_back (bin, length);
        }

        fixedEdges += other.fixedEdges;
    }
};

// A graphics context that draws nothing: it follows the transforms and clips the framework's
// drawing code gives it, and counts each path filled or clipped to, and each glyph drawn, as
// the software renderer's juce::EdgeTable lays it out: a path in the rows of the clip's bounds
// (the rows of that table), a glyph in the rows of its own bounds.
class CountingContext final : public juce::LowLevelGraphicsContext
{
public:
    CountingContext (juce::Rectangle<int> area, bool turningToUse, int64 controlsToUse)
        : turning (turningToUse), controls (controlsToUse), drawing (area)
    {
        state.clip = state.paintArea = area;
        rowChanges.resize ((size_t) area.getHeight() + 2);
        spans.resize ((size_t) area.getHeight() + 2, { emptySpan, emptySpan });
    }

    // A glyph drawn upright: which glyph of a font and size (as the glyph cache keeps it),
    // whether the drawing draws it there first, and what making it again costs.
    struct Remade
    {
        bool table = false;
        int64 rows = 0, edges = 0, copiedBytes = 0, pages = 0;
        std::pair<int64, int64> growth;
    };

    struct GlyphAccess
    {
        int glyph = 0;
        bool first = false, wide = false;
        Remade remade;
    };

    // The most bytes the tables held at once, the bytes of the upright glyphs' tables (each
    // glyph of a font and size once, as the glyph cache keeps it), the rows of all tables, their
    // edges, the paths and glyphs filled or clipped to, the states saved, and the pixels filled,
    // each weighted by what its paint costs.
    int64 tableBytes = 0, glyphBytes = 0, rows = 0, edges = 0, sortSteps = 0, paths = 0, states = 0, pixels = 0, copiedBytes = 0, pages = 0, searches = 0;
    int64 gradientEntries = 0, lookups = 0, layouts = 0, laidOutCharacters = 0, laidOutWideCharacters = 0, wideLookups = 0, cacheSlots = 0;

    // The lines the turned sweep went through (each once for every range of angle).
    int64 getSweptLines() const noexcept { return sweptLines; }
    int64 getCachedGlyphs() const noexcept { return (int64) cachedGlyphs.size(); }

    // The rows it walked, and each range's fixed work as rows.
    int64 getSweptRows() const noexcept { return sweptRows; }

    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> origin) override { addTransform (juce::AffineTransform::translation ((float) origin.x, (float) origin.y)); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return std::sqrt (std::abs (state.transform.getDeterminant())); }

    // A clip of a path's table shared with a saved state is copied before it is cut (the
    // renderer's clip is copied on change): every drawable drawn cuts it to its bounds.
    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        copyClip();
        state.clip = state.clip.getIntersection (toDevice (r.toFloat()));
        state.paintArea = state.paintArea.getIntersection (state.clip);
        return ! state.clip.isEmpty();
    }

    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return clipToRectangle (list.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}

    // A clip path keeps the clip's bounds (a table clipped by another keeps its rows) and puts
    // its edges into every table filled through it: into the rows it crosses, and into the work
    // of each fill, which is cut to the clip's table row by row. The clip's own table (a copy for
    // this state, kept while it lasts) grows to hold the clip paths' edges. Only pixels within
    // the clip path's bounds are filled (when they are bounds the table can hold).
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        const auto before = edges;
        const auto previousRoom = clipRoom();
        const auto hadClipPath = state.clipEdges > 0;
        copyClip();
        const auto inRow = count (path, t, false);
        const auto needed = cutEdges (inRow);
        state.clipEdges += inRow;
        state.clipWork += edges - before;
        keepClipRows (hadClipPath);

        const auto room = clipRoom();
        touch (cutTouched (state.clip.getHeight(), previousRoom, needed, state.clipWork));
        state.clipBytes += ::tableBytes (state.clip.getHeight(), room);
        holdTables (state.clipBytes);

        const auto bounds = path.getBoundsTransformed (t.followedBy (state.transform));

        if (juce::Rectangle<float> (-1.0e8f, -1.0e8f, 2.0e8f, 2.0e8f).contains (bounds))
            state.paintArea = state.paintArea.getIntersection (turning ? turnedReach (bounds) : bounds.getSmallestIntegerContainer());
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        copyClip();
        state.clip = state.clip.getIntersection (toDevice (image.getBounds().toFloat().transformedBy (t)));
        state.paintArea = state.paintArea.getIntersection (state.clip);
    }

    // Turned, the clip seen from the art's coordinates turns the other way: drawables that lie
    // outside it at one angle (or that rounding in coordinates far from the origin keeps out)
    // are drawn at another, so all of them are.
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return turning || state.clip.intersects (toDevice (r.toFloat())); }

    juce::Rectangle<int> getClipBounds() const override
    {
        if (turning)
            return { -(1 << 29), -(1 << 29), 1 << 30, 1 << 30 };

        return state.clip.toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
    }
    bool isClipEmpty() const override { return state.clip.isEmpty(); }

    void saveState() override
    {
        ++states;
        saved.push_back (state);
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }

    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }

    void setFill (const juce::FillType& fill) override { state.fill = fill; }
    void setOpacity (float opacity) override { state.fill.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>& r, bool) override { fillArea (r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { fillArea (r); }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override { count (path, t, true); }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override { fillArea (image.getBounds().toFloat().transformedBy (t), ArtDrawCheck::shadedPixel, false); }
    void drawLine (const juce::Line<float>& line) override { fillArea ({ line.getStart(), line.getEnd() }); }

    // A list of rectangles is filled as one shape (one gradient table).
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        bool reaches = false;

        for (const auto& r : list)
            reaches = fillArea (r, 0, false) || reaches;

        if (reaches)
            payGradient();
    }

    void setFont (const juce::Font& newFont) override { font = newFont; }
    const juce::Font& getFont() override { return font; }

    // The renderer draws a glyph through a table of the glyph's outline at its size, in the
    // rows of its own bounds, filling a copy of it (cut to the clip). Upright, the table is made
    // once for a glyph of a font and size and kept in the glyph cache; turned, slanted or
    // mirrored, a table is made for each drawing and held while its copy is filled.
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        juce::Path outline;
        const auto typeface = font.getTypefacePtr();

        if (outOfBounds() || typeface == nullptr)
            return;

        // Every glyph drawn is looked up in the typeface; a glyph without an outline fills
        // nothing, but drawn from the glyph cache it is still searched for there and keeps a
        // slot (made again when the cache lets it go). A glyph made (turned, mirrored, or
        // missing from the cache) is found among the typeface's glyphs: past ASCII, searched for.
        ++lookups;
        const bool upright = ! turning && drawnFromCache (t);
        const bool wide = glyphNumber >= 128;

        if (! upright && wide)
            ++wideLookups;

        if (! outlineOf (*typeface, glyphNumber, outline) || outline.isEmpty())
        {
            if (upright)
                cacheAccess (glyphNumber, font.getHeight(), {});

            return;
        }

        const auto fontHeight = font.getHeight();
        const auto transform = juce::AffineTransform::scale (fontHeight * font.getHorizontalScale(), fontHeight).followedBy (t).followedBy (state.transform);
        const auto bounds = outline.getBoundsTransformed (transform);

        if (! juce::Rectangle<float> (-1.0e8f, -1.0e8f, 2.0e8f, 2.0e8f).contains (bounds))
        {
            tableBytes = std::numeric_limits<int64>::max();
            return;
        }

        // Turned to any angle, the glyph's bounds are at most as tall as their diagonal.
        const auto glyphRows = (int64) (turning ? std::ceil (std::hypot (bounds.getWidth(), bounds.getHeight())) + 1 : bounds.getSmallestIntegerContainer().getHeight());
        const auto guess = firstGuess (outline);

        if (::tableBytes (glyphRows, guess) > ArtDrawCheck::maxTableBytes)
        {
            tableBytes = std::numeric_limits<int64>::max();
            return;
        }

        int64 inRow = 0, steps = 0;

        if (turning)
            inRow = countTurning (outline, transform).most;
        else
            std::tie (inRow, steps) = countGlyphRows (outline, transform);

        const auto room = grownRoom (guess, inRow);
        const auto glyphTable = ::tableBytes (glyphRows, room);
        const auto grown = grownTouched (glyphRows, guess, room, steps);
        bool isNew = ! upright;

        // Upright, the cache is searched for it; when it is there, what making it again costs,
        // paid when the cache lets it go before the drawing comes back to it.
        if (upright)
        {
            isNew = cacheAccess (glyphNumber, fontHeight, { true, glyphRows, steps, grown.bytes, grown.pages, { grown.extent + state.clipBytes, grown.grownPages } });

            if (! isNew)
                largestBlock = std::max (largestBlock, grown.largest);
        }

        if (upright && isNew)
            glyphBytes += glyphTable;

        // The table made (grown from its first guess) unless the cache has it, and the copy
        // filled, cut to the clip paths' table (growing to hold the edges of both). Turned, the
        // room a row needs is not known to less than the sweep's, far above what a table grows
        // to at any one angle: a turned glyph's table and copy are counted at the room of its
        // first guess, in as many rows as its bounds span at the angle where they span the most
        // (their growth, and the edges copied, bounded by the table memory alone, as a turned
        // path's).
        auto copy = turning ? Touched (glyphRows, guess, std::numeric_limits<int64>::max())
                  : state.clipEdges > 0 ? cutTouched (glyphRows, room, inRow + state.clipEdges, steps + state.clipWork)
                                        : Touched (glyphRows, room, steps);

        if (! turning)
            copy.bytes += touchedBytes (glyphRows, room, steps);

        if (upright)
        {
            if (isNew)
                touch (grown);

            touch (copy);
        }
        else
        {
            // (Turned, the table is counted as its copy is.)
            touchMade (turning ? copy : grown, copy);
        }

        // The table made (unless the cache has it) and the copy filled in the paint area.
        ++paths;
        rows += (isNew ? glyphRows : 0) + glyphRows;
        edges += isNew ? steps : 0;
        payClip();

        if (turning ? turnedReach (bounds).intersects (state.clip) : bounds.getSmallestIntegerContainer().intersects (state.clip))
            payGradient();
        auto filledTable = glyphTable;

        if (state.clipEdges > 0 && inRow + state.clipEdges > room)
            filledTable = ::tableBytes (glyphRows, std::max ((int64) 256, 2 * (inRow + state.clipEdges)));

        holdTables (state.clipBytes + glyphTable + filledTable + (room > guess ? ::tableBytes (glyphRows, room / 2) : 0));

        if (turning)
        {
            pixels += pixelWeight() * turnedArea (bounds, turnedReach (bounds));
        }
        else
        {
            const auto inside = bounds.getSmallestIntegerContainer().getIntersection (state.paintArea);
            pixels += pixelWeight() * (int64) inside.getWidth() * inside.getHeight();
        }
    }

    // The edges and sorting steps of turned art at the angle where their work is the most: the
    // lines of each direction bin at each step of angle, their edges for each pixel of length
    // the most any angle within the step gives them.
    void finishTurning()
    {
        finishGlyphs();

        const auto& perPixel = turnedEdgesPerPixel();
        double mostWork = -1, edgesAtMost = 0, sortStepsAtMost = 0;
        std::vector<int> used;

        for (int b = 0; b < directions; ++b)
            if (edgeLengths[(size_t) b] > 0 || sortLengths[(size_t) b] > 0)
                used.push_back (b);

        for (int a = 0; a < directions; ++a)
        {
            double turnedEdges = 0, turnedSortSteps = 0;

            for (auto b : used)
            {
                const auto each = perPixel[(size_t) ((a + b) % directions)];
                turnedEdges += edgeLengths[(size_t) b] * each;
                turnedSortSteps += sortLengths[(size_t) b] * each;
            }

            const auto turnedWork = ArtDrawCheck::edgeWork * turnedEdges + ArtDrawCheck::sortWork * turnedSortSteps;

            if (turnedWork > mostWork)
                std::tie (mostWork, edgesAtMost, sortStepsAtMost) = std::make_tuple (turnedWork, turnedEdges, turnedSortSteps);
        }

        edges += (int64) std::min (std::ceil (fixedEdges + edgesAtMost), 1.0e17);
        sortSteps += (int64) std::min (std::ceil (fixedSortSteps + sortStepsAtMost), 1.0e17);
        std::fill (edgeLengths.begin(), edgeLengths.end(), 0.0);
        std::fill (sortLengths.begin(), sortLengths.end(), 0.0);
        fixedEdges = fixedSortSteps = totalEdgeLength = totalSortLength = 0;
    }

    // Whether the renderer takes a glyph from the glyph cache, as it decides: the glyph's own
    // transform only moves it, and the context's neither turns nor slants it, nor scales
    // either axis by less than nothing (a mirrored or flipped transform counts as turned
    // there). Such a glyph is drawn upright.
    bool drawnFromCache (const juce::AffineTransform& t) const
    {
        const auto& m = state.transform;
        const auto turned = m.mat01 != 0.0f || m.mat10 != 0.0f || m.mat00 < 0.0f || m.mat11 < 0.0f;
        return t.isOnlyTranslation() && ! turned;
    }

    // A glyph of the font drawn upright, as the glyph cache looks it up: true when the drawing
    // draws it first (made, and so found among the typeface's glyphs).
    //
    // The cache tells glyphs apart by the font the renderer gives it, compared whole: its height
    // scaled by the transform and limited as a font's height is, its kerning, and its
    // horizontal scale, which the transform's takes the place of where that is off one by more
    // than a hundredth. Fonts are told apart here by the typeface they come to: fonts of
    // families the system lacks all come to the fallback typeface, which the cache keeps apart
    // by the names asked for (a font sample sheet of 40 such families drawn in every matrix
    // field, 0.1-0.36 s, would be refused so counted).
    bool cacheAccess (int glyphNumber, float fontHeight, const Remade& again)
    {
        const auto typeface = font.getTypefacePtr();
        const auto& m = state.transform;
        const auto stretch = m.mat11 != 0.0f ? m.mat00 / m.mat11 : std::numeric_limits<float>::infinity();
        const auto horizontalScale = std::abs (stretch - 1.0f) > 0.01f ? stretch : font.getHorizontalScale();
        const auto height = juce::jlimit (0.1f, 10000.0f, fontHeight * m.mat11);
        const auto found = cachedGlyphs.emplace (std::make_tuple (typeface->getName(), typeface->getStyle(), height, horizontalScale, font.getExtraKerningFactor(), font.isUnderlined(), glyphNumber), (int) cachedGlyphs.size());
        glyphAccesses.push_back ({ found.first->second, found.second, glyphNumber >= 128, found.second ? Remade {} : again });

        if (found.second && glyphNumber >= 128)
            ++wideLookups;

        return found.second;
    }

    // The glyph's outline, looked up in the typeface once for the drawing.
    bool outlineOf (juce::Typeface& typeface, int glyphNumber, juce::Path& outline)
    {
        auto found = outlines.find ({ &typeface, glyphNumber });

        if (found == outlines.end())
        {
            juce::Path p;
            const auto has = typeface.getOutlineForGlyph (glyphNumber, p);
            found = outlines.emplace (std::make_pair (&typeface, glyphNumber), std::make_pair (has, std::move (p))).first;
        }

        outline = found->second.second;
        return found->second.first;
    }

    // The glyph cache, shared by the whole program, keeps the glyphs used last and grows while
    // a third of its look-ups miss. Drawn again and again, the drawing finds a glyph there when
    // fewer other glyphs were drawn since it was last drawn than the cache holds: the cache
    // grows to the size where no more than a third miss (within maxCachedGlyphs), and never
    // shrinks, so every glyph drawn anywhere searches it at the largest size a drawing may
    // grow it to, and again when it misses. A glyph missed when the cache holds the slots it
    // starts with is made again at every drawing.
    void finishGlyphs()
    {
        const auto drawn = glyphAccesses.size();

        if (drawn == 0)
            return;

        // How many other glyphs the drawing draws between each glyph and the time before it
        // drew the same one (the drawing follows itself): counted over the drawing twice over,
        // marking the last place of each glyph.
        std::vector<int64> marks (2 * drawn + 1), lastPlace (cachedGlyphs.size(), -1), between;
        const auto mark = [&] (size_t place, int64 by) { for (++place; place < marks.size(); place += place & (~place + 1)) marks[place] += by; };
        const auto marked = [&] (int64 upTo) { int64 sum = 0; for (auto place = (size_t) (upTo + 1); place > 0; place -= place & (~place + 1)) sum += marks[place]; return sum; };
        between.reserve (drawn);

        for (size_t i = 0; i < 2 * drawn; ++i)
        {
            const auto glyph = (size_t) glyphAccesses[i % drawn].glyph;
            const auto last = lastPlace[glyph];

            if (i >= drawn)
                between.push_back (marked ((int64) i - 1) - marked (last));

            if (last >= 0)
                mark ((size_t) last, -1);

            mark (i, 1);
            lastPlace[glyph] = (int64) i;
        }

        auto sorted = between;
        std::sort (sorted.begin(), sorted.end());
        const auto missing = [&] (int64 slots) { return (int64) (sorted.end() - std::lower_bound (sorted.begin(), sorted.end(), slots)); };
        auto slots = ArtDrawCheck::firstCachedGlyphs;

        while (3 * missing (slots) > (int64) drawn && slots <= ArtDrawCheck::maxCachedGlyphs)
            slots += ArtDrawCheck::cachedGlyphsGrowth;

        cacheSlots = std::max (cacheSlots, slots);
        auto missed = (int64) cachedGlyphs.size();

        for (size_t i = 0; i < drawn; ++i)
        {
            const auto& again = glyphAccesses[i];

            if (! again.first && between[i] >= ArtDrawCheck::firstCachedGlyphs)
            {
                ++missed;
                wideLookups += again.wide ? 1 : 0;

                if (again.remade.table)
                {
                    rows += again.remade.rows;
                    edges += again.remade.edges;
                    paths += 1;
                    copiedBytes += again.remade.copiedBytes;
                    pages += again.remade.pages;
                    growths.push_back (again.remade.growth);
                }
            }
        }

        searches += ArtDrawCheck::maxCachedGlyphs * ((int64) drawn + missed);
        glyphAccesses.clear();
    }

    // A growing table's blocks are let go at the top of the heap, with the tables held below
    // them: when they leave more free there than twice the largest block the drawing lets go
    // (so far as glibc lets it go: blocks as large were taken and let go before), less the
    // 128 kB it keeps, the heap is given back and its blocks are faulted in afresh at every
    // drawing. At smaller sizes of the control the blocks shrink but those 128 kB do not: so
    // they are, at half the size (the smallest a control reaches) or above, when twice the
    // largest block less what the table's blocks and those held take is below 256 kB.
    //
    // A glyph made for one drawing and its copy are charged the pages they take beyond the
    // 128 kB kept, at the largest size of the control (from its largest down to half of it) at
    // which the heap is given back under them (see touchMade).
    void finishTables()
    {
        for (const auto& [extent, grownPages] : growths)
            if (2 * largestBlock - extent < 2 * freshBlockBytes)
                pages += grownPages;

        for (const auto& glyph : madeGlyphs)
        {
            const auto scale = givenBackScale (glyph.extent);
            const auto fresh = std::min (scale * (double) glyph.heapBytes, scale * (double) (glyph.heapBytes + glyph.heldBytes) - (double) freshBlockBytes);

            if (scale >= 0.5 && fresh > 0)
                pages += 2 * std::min ((int64) std::ceil (scale * (double) glyph.heapPages), (int64) std::ceil (fresh / 4096));
        }

        growths.clear();
        madeGlyphs.clear();
    }

    // The largest size of the control, as a share of its largest, at which the heap is given
    // back under blocks of `extent` bytes at the largest size when they are let go: where the
    // drawing's largest block at that size is below 128 kB (glibc then keeps its first limits),
    // or twice it is less than 128 kB above them.
    double givenBackScale (int64 extent) const
    {
        if (2 * largestBlock <= extent)
            return 1.0;

        const auto kept = (double) freshBlockBytes;
        return std::min (1.0, std::max (kept / (double) largestBlock, kept / (double) (2 * largestBlock - extent)));
    }

    // Once a drawing passes a bound, so do all the drawings together: counting stops there.
    bool outOfBounds() const
    {
        return tableBytes > ArtDrawCheck::maxTableBytes || glyphBytes > ArtDrawCheck::maxGlyphBytes || cacheSlots > ArtDrawCheck::maxCachedGlyphs || controls * work() > ArtDrawCheck::maxWork;
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip, paintArea;
        int64 clipEdges = 0, clipWork = 0, clipBytes = 0;
        std::shared_ptr<const TurnedLines> clipLines;
        // The clip paths' edges in each row (upright), the first of them in the drawing's row
        // `clipRowsTop`; none where they are not known row by row.
        std::shared_ptr<const std::vector<int64>> clipRows;
        int clipRowsTop = 0;
        juce::FillType fill;
    };

    // A table cut to the clip paths' table holds in a row no more edges than both have there:
    // the most of those sums over the rows the path's last count put edges into (its fullest
    // row and the clip's when either is not known row by row).
    int64 cutEdges (int64 inRow) const
    {
        if (turning || state.clipRows == nullptr)
            return inRow + state.clipEdges;

        int64 most = 0;
        const auto& clipRows = *state.clipRows;

        for (size_t row = 0; row < lastRows.size(); ++row)
        {
            if (lastRows[row] == 0)
                continue;

            const auto clipRow = (int64) lastRowsTop + (int64) row - state.clipRowsTop;
            most = std::max (most, lastRows[row] + (clipRow >= 0 && clipRow < (int64) clipRows.size() ? clipRows[(size_t) clipRow] : 0));
        }

        return most;
    }

    // After a clip path's count: the clip's edges in each row, the path's added to those of the
    // clip paths before it (not known row by row once any of them was turned).
    void keepClipRows (bool hadClipPath)
    {
        if (turning || (hadClipPath && state.clipRows == nullptr))
        {
            state.clipRows = nullptr;
            return;
        }

        const auto pathBottom = lastRowsTop + (int) lastRows.size();
        const auto top = hadClipPath ? std::min (state.clipRowsTop, lastRowsTop) : lastRowsTop;
        const auto bottom = hadClipPath ? std::max (state.clipRowsTop + (int) state.clipRows->size(), pathBottom) : pathBottom;
        auto kept = std::make_shared<std::vector<int64>> ((size_t) std::max (0, bottom - top));

        for (size_t row = 0; row < lastRows.size(); ++row)
            (*kept)[(size_t) (lastRowsTop - top) + row] += lastRows[row];

        if (hadClipPath)
            for (size_t row = 0; row < state.clipRows->size(); ++row)
                (*kept)[(size_t) (state.clipRowsTop - top) + row] += (*state.clipRows)[row];

        state.clipRows = std::move (kept);
        state.clipRowsTop = top;
    }

    // A fill is cut to the clip paths' tables row by row: it pays their edges (turned, their
    // lines at the angle where the drawing costs the most).
    void payClip()
    {
        edges += state.clipWork;

        if (state.clipLines != nullptr)
            addTurnedLines (*state.clipLines, 0.0);
    }

    static constexpr int64 emptySpan = std::numeric_limits<int64>::max();

    void holdTables (int64 bytes) { tableBytes = std::max (tableBytes, bytes); }

    // Turned, a table's room is the most any range of angle may ask for, far above what one
    // angle's table grows to (a plain icon's fullest row at twenty times what a row holds):
    // charged at that room, growth would refuse most real art turned, so a turned table's growth
    // is bounded by the table memory alone.
    void touch (const Touched& touched)
    {
        if (turning)
            return;

        copiedBytes += touched.bytes;
        pages += touched.pages;
        largestBlock = std::max (largestBlock, touched.largest);

        if (touched.grownPages > 0)
            growths.push_back ({ touched.extent + state.clipBytes, touched.grownPages });
    }

    // A glyph made for one drawing: the renderer makes its table (growing from its first guess)
    // and holds it while it fills a copy, then lets go of the copy and of the table, both at the
    // top of the heap. glibc keeps 128 kB there: what the blocks take beyond that, with the
    // tables held below them, comes afresh from the system however small each block is, and
    // where the heap is given back under them it does so at every drawing. A shade glyph
    // (U+2592) mirrored in a knob takes two blocks of 88 kB and faults 12 pages at every
    // drawing; at 67 kB each, 1 page; under 64 kB, none; and none where the drawing let go of a
    // block large enough that glibc keeps its heap (a table of 178 kB before them). These pages
    // are counted as they fault (the kept 128 kB left out), not as whole blocks, and each is
    // charged twice: it is faulted in and given back at every drawing, and giving it back
    // flushes it from every processor the program runs on (11-20 us a page here, 7 us charged
    // for a page). Paid when the drawing's largest block is known (finishTables).
    void touchMade (const Touched& made, const Touched& copy)
    {
        copiedBytes += made.bytes + copy.bytes;
        pages += made.pages + copy.pages;
        largestBlock = std::max ({ largestBlock, made.largest, copy.largest });
        madeGlyphs.push_back ({ made.extent + copy.extent + state.clipBytes, made.heapBytes + copy.heapBytes, state.clipBytes, made.heapPages + copy.heapPages });
    }

    // The room of the clip paths' table: a table cut to another grows to twice the edges it then
    // holds, and at least to 256.
    int64 clipRoom() const { return state.clipEdges > defaultRoom ? std::max ((int64) 256, 2 * state.clipEdges) : defaultRoom; }

    // A clip path's table copied: its rows and the edges its paths put in. A block of the same
    // size each time, which the allocator keeps once it was let go (up to 32 MB).
    void copyClip()
    {
        if (state.clipEdges > 0)
        {
            Touched touched;
            touched.add (state.clip.getHeight(), clipRoom(), state.clipWork);
            touched.grownPages = 0;
            touch (touched);
        }
    }

    // What filling a pixel with the current paint costs: a colour that covers it, one blended
    // with what is there, a gradient or an image worked out for every pixel.
    int64 pixelWeight() const
    {
        if (! state.fill.isColour())
            return ArtDrawCheck::shadedPixel;

        return state.fill.colour.isOpaque() && state.fill.getOpacity() >= 1.0f ? ArtDrawCheck::coveringPixel : ArtDrawCheck::blendedPixel;
    }

    // A rectangle filled as the renderer fills it without a table: its pixels in the paint area.
    // Returns whether it reaches into the clip (where the renderer fills it).
    bool fillArea (juce::Rectangle<float> r, int64 weight = 0, bool paysGradient = true)
    {
        const auto device = toDevice (r);
        const auto area = device.getIntersection (state.paintArea);
        pixels += (weight > 0 ? weight : pixelWeight()) * (int64) area.getWidth() * (int64) area.getHeight();
        const auto reaches = device.intersects (state.clip);

        if (reaches && paysGradient)
            payGradient();

        return reaches;
    }

    // Each shape filled with a gradient makes the gradient's lookup table afresh, however few
    // pixels it covers: three entries for each pixel of the gradient's length as drawn, at most
    // 256 for each pair of neighbouring colours.
    void payGradient()
    {
        if (! state.fill.isGradient() || state.fill.gradient == nullptr)
            return;

        const auto& gradient = *state.fill.gradient;
        const auto t = state.fill.transform.followedBy (state.transform);
        const auto length = (double) gradient.point1.transformedBy (t).getDistanceFrom (gradient.point2.transformedBy (t));
        const auto most = std::max ((int64) 1, (int64) (gradient.getNumColours() - 1) * 256);
        gradientEntries += std::isfinite (length) ? std::clamp ((int64) std::min (3.0 * length, 1.0e15), (int64) 1, most) : most;
    }

    juce::Rectangle<int> toDevice (juce::Rectangle<float> r) const { return r.transformedBy (state.transform).getSmallestIntegerContainer(); }

    // The path's table, as the renderer makes it when the path reaches into the clip: a row for
    // each of the clip's rows, with room in each for the path's edges in the fullest row (and,
    // cut to the clip path's table it is filled through, for those of both), grown from the
    // edges the table guesses from the path's size, held beside the clip paths' tables. A
    // filled path is also cut to the clip path's table and fills the pixels between its
    // outermost edges in each row, within the paint area. Returns the path's edges in its
    // fullest row.
    int64 count (const juce::Path& path, const juce::AffineTransform& t, bool filled)
    {
        lastRows.clear();
        const auto transform = t.followedBy (state.transform);
        const auto bounds = turning ? turnedReach (path.getBoundsTransformed (transform)) : path.getBoundsTransformed (transform).getSmallestIntegerContainer();

        // The renderer fills a path only when its bounds reach into the clip, but clips to a
        // path whatever its bounds.
        if (outOfBounds() || (filled && ! bounds.intersects (state.clip)))
            return 0;

        const auto tableRows = (int64) state.clip.getHeight();
        ++paths;
        rows += tableRows;
        if (filled)
        {
            payClip();
            payGradient();
        }

        // (Turned, the edges a table holds are not known to fewer than its room's.)
        int64 inRow = 0, held = std::numeric_limits<int64>::max();

        if (turning)
        {
            const auto turned = countTurning (path, transform);
            inRow = turned.most;

            if (! filled)
            {
                auto lines = std::make_shared<TurnedLines> (turned.lines);

                if (state.clipLines != nullptr)
                    lines->add (*state.clipLines);

                state.clipLines = std::move (lines);
            }

            if (filled)
            {
                const auto inside = bounds.getIntersection (state.paintArea);
                pixels += pixelWeight() * std::min ((int64) inside.getWidth() * inside.getHeight(), turned.pixels);
            }
        }
        else
        {
            const auto before = edges;
            inRow = countRows (path, transform, filled);
            held = edges - before;
        }

        const auto guess = firstGuess (path);
        const auto room = grownRoom (guess, inRow);
        auto table = ::tableBytes (tableRows, room);
        touch (grownTouched (tableRows, guess, room, held));

        const auto cut = filled && state.clipEdges > 0 ? cutEdges (inRow) : 0;

        if (cut > 0)
            touch (cutTouched (tableRows, room, cut, held + state.clipWork));

        // While a row runs out, the table is copied into one of twice the room.
        if (room > guess)
            table += ::tableBytes (tableRows, room / 2);

        if (cut > room)
            table = ::tableBytes (tableRows, room) + ::tableBytes (tableRows, std::max ((int64) 256, 2 * cut));

        holdTables (state.clipBytes + table);
        return inRow;
    }

    // The pixels a shape of these bounds fills at most at any angle: those of its bounds turned
    // (at most half the square of their width and height together), within where it may reach.
    int64 turnedArea (juce::Rectangle<float> bounds, juce::Rectangle<int> reach) const
    {
        const auto inside = reach.getIntersection (state.paintArea);
        const auto side = (double) bounds.getWidth() + bounds.getHeight();
        const auto turned = std::isfinite (side) ? side * side / 2 : std::numeric_limits<double>::max();
        return (int64) std::min ((double) inside.getWidth() * inside.getHeight(), std::ceil (turned));
    }

    // Where a path may reach as the knob turns it about the centre of the drawing: the square
    // around the circle its bounds sweep (all of the drawing when they are not finite), within
    // the drawing.
    juce::Rectangle<int> turnedReach (juce::Rectangle<float> bounds) const
    {
        const auto centre = drawing.toDouble().getCentre();
        double radius = 0;

        for (const auto& corner : { bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(), bounds.getBottomRight() })
            radius = std::max (radius, corner.toDouble().getDistanceFrom (centre));

        if (! std::isfinite (radius))
            return drawing;

        return juce::Rectangle<double> (centre.x - radius, centre.y - radius, 2 * radius, 2 * radius).getIntersection (drawing.toDouble()).getSmallestIntegerContainer();
    }

    // Turned, each line's edges are added up for the worst angle when the drawing is done (see
    // finishTurning); until then the average over angles, which the worst is no less than.
    int64 work() const
    {
        const auto turnedEdges = (int64) std::min (fixedEdges + averagePerPixel * totalEdgeLength, 1.0e17);
        const auto turnedSortSteps = (int64) std::min (fixedSortSteps + averagePerPixel * totalSortLength, 1.0e17);
        return ArtDrawCheck::Cost { 0, 0, rows, edges + turnedEdges, sortSteps + turnedSortSteps, paths, states, pixels, copiedBytes, pages, searches, gradientEntries, lookups, layouts, laidOutCharacters, laidOutWideCharacters, wideLookups }.work();
    }

    // The steps of sorting a row of n edges: n times the depth of the sort.
    static int64 sortingSteps (int64 n) { return n > 1 ? n * (64 - __builtin_clzll ((unsigned long long) (n - 1))) : 0; }

    // EdgeTable's first room per row: four times the square root of the numbers the path holds
    // (each element's type and coordinates), and at least 16.
    static int64 firstGuess (const juce::Path& path)
    {
        using Type = juce::Path::Iterator::PathElementType;
        int64 numbers = 0;

        for (juce::Path::Iterator it (path); it.next();)
            numbers += it.elementType == Type::closePath ? 1 : it.elementType == Type::cubicTo ? 7 : it.elementType == Type::quadraticTo ? 5 : 3;

        return std::max (defaultRoom / 2, 4 * (int64) std::sqrt ((double) numbers));
    }

    // As EdgeTable's constructor steps along a line, from sub-row y1 to y2 (in 1/256 pixel,
    // y1 < y2): in each of the 256 sub-rows of a pixel row it crosses, a step of up to
    // 256 / (1 + the pixels it moves across per row) sub-rows, an edge for each step. Calls
    // add (first row, last row, edges in each).
    static int stepSize (double across) { return across < 255.0 ? 256 / (1 + (int) across) : 1; }

    template <typename Add>
    static void stepRows (const juce::PathFlatteningIterator& it, int y1, int y2, Add&& add)
    {
        stepRows (stepSize (std::abs ((double) ((it.x2 - it.x1) / (it.y2 - it.y1)))), y1, y2, add);
    }

    template <typename Add>
    QUARNEL_WITHOUT_COVERAGE static void stepRows (int stepSize, int y1, int y2, Add&& add)
    {
        const auto steps = [stepSize] (int subRows) { return (int64) ((subRows + stepSize - 1) / stepSize); };
        const auto first = y1 / 256, last = (y2 - 1) / 256;

        if (first == last)
        {
            add (first, first, steps (y2 - y1));
            return;
        }

        add (first, first, steps (256 * (first + 1) - y1));
        add (last, last, steps (y2 - 256 * last));

        if (last > first + 1)
            add (first + 1, last - 1, steps (256));
    }

    // The path's edges in the rows of the clip, and a filled path's pixels: in each row those
    // between the leftmost and rightmost edge the row holds, each placed as the table places it
    // (clamped to the clip's columns).
    int64 countRows (const juce::Path& path, const juce::AffineTransform& transform, bool filled)
    {
        const auto clip = state.clip;
        const auto topLimit = 256 * clip.getY(), heightLimit = 256 * clip.getHeight();
        const auto leftLimit = 256 * clip.getX(), rightLimit = 256 * clip.getRight();
        int lowest = clip.getHeight(), highest = -1;

        // The leftmost and rightmost edge of each row, in 1/256 pixel.
        const auto place = [&] (int row, int64 x)
        {
            auto& span = spans[(size_t) row];

            if (span.first == emptySpan)
                span = { x, x };
            else
                span = { std::min (span.first, x), std::max (span.second, x) };
        };

        // Edges added to the rows first to last (their sums kept as differences).
        const auto add = [&] (int first, int last, int64 amount)
        {
            rowChanges[(size_t) first] += amount;
            rowChanges[(size_t) last + 1] -= amount;
            lowest = std::min (lowest, first);
            highest = std::max (highest, last + 1);
            edges += amount * (last - first + 1);
        };

        for (juce::PathFlatteningIterator it (path, transform); it.next() && controls * work() <= ArtDrawCheck::maxWork;)
        {
            ++edges;
            auto y1 = juce::roundToInt (it.y1 * 256.0f) - topLimit;
            auto y2 = juce::roundToInt (it.y2 * 256.0f) - topLimit;

            if (y1 > y2)
                std::swap (y1, y2);

            y1 = std::max (y1, 0);
            y2 = std::min (y2, heightLimit);

            if (y1 >= y2)
                continue;

            if (filled)
            {
                // As the table works out an edge's place from where the line starts.
                const auto startY = juce::roundToInt (it.y1 * 256.0f) - topLimit;
                const auto startX = 256.0 * it.x1;
                const auto multiplier = (double) ((it.x2 - it.x1) / (it.y2 - it.y1));
                const auto xAt = [&] (int y)
                {
                    const auto x = startX + multiplier * (y - startY);
                    return std::isnan (x) ? (int64) leftLimit : juce::jlimit ((int64) leftLimit, (int64) rightLimit - 1, (int64) juce::jlimit (-1.0e15, 1.0e15, x));
                };

                for (auto row = y1 / 256; row <= (y2 - 1) / 256; ++row)
                {
                    place (row, xAt (std::max (y1, 256 * row)));
                    place (row, xAt (std::min (y2, 256 * (row + 1))));
                }
            }

            stepRows (it, y1, y2, add);
        }

        int64 most = 0, inRow = 0, filledPixels = 0;
        lastRowsTop = clip.getY() + std::max (0, lowest);
        lastRows.assign ((size_t) std::max (0, highest - lowest + 1), 0);
        const auto paintLeft = (int64) state.paintArea.getX() * 256, paintRight = (int64) state.paintArea.getRight() * 256;

        for (int row = lowest; row <= highest; ++row)
        {
            inRow += rowChanges[(size_t) row];
            most = std::max (most, inRow);
            sortSteps += sortingSteps (inRow);
            rowChanges[(size_t) row] = 0;
            lastRows[(size_t) (row - lowest)] = inRow;

            auto& span = spans[(size_t) row];

            if (span.first != emptySpan && clip.getY() + row >= state.paintArea.getY() && clip.getY() + row < state.paintArea.getBottom())
            {
                const auto left = std::max (span.first, paintLeft), right = std::min (span.second + 256, paintRight);

                if (right > left)
                    filledPixels += (right - left + 255) / 256;
            }

            span.first = emptySpan;
        }

        pixels += pixelWeight() * filledPixels;
        return most;
    }

    // A glyph's edges in the fullest row of its own table, and in all rows (the table may be
    // far taller than the clip: its rows are counted as ranges, not one by one).
    static std::pair<int64, int64> countGlyphRows (const juce::Path& outline, const juce::AffineTransform& transform)
    {
        std::vector<std::pair<int, int64>> changes;
        int64 all = 0;

        for (juce::PathFlatteningIterator it (outline, transform); it.next();)
        {
            auto y1 = juce::roundToInt (it.y1 * 256.0f), y2 = juce::roundToInt (it.y2 * 256.0f);

            if (y1 > y2)
                std::swap (y1, y2);

            if (y1 < y2)
                stepRows (it, y1, y2, [&] (int first, int last, int64 amount)
                          {
                              changes.emplace_back (first, amount);
                              changes.emplace_back (last + 1, -amount);
                              all += amount * (last - first + 1);
                          });
        }

        std::sort (changes.begin(), changes.end());
        int64 most = 0, inRow = 0;

        for (const auto& change : changes)
        {
            inRow += change.second;
            most = std::max (most, inRow);
        }

        return { most, all };
    }

    // What a path turned to any angle puts into its table: the most edges a row holds (as if
    // each line's fell into the same row, or for a path of many, swept over ranges of angle),
    // and each line by its length and direction for the sweep over the drawing's angles (see
    // edgesPerPixel), and the pixels it fills at most.
    //
    // The renderer turns the path in float coordinates: each point may move by up to `jitter`
    // pixels from where it lies upright (a few steps of a float's precision in the largest
    // numbers the transform multiplies and adds), so each line may be that much longer, and a
    // short line's direction is not known to within a range: it is counted at its worst.
    struct TurnedPath
    {
        int64 most = 0, pixels = 0;
        TurnedLines lines;
    };

    QUARNEL_WITHOUT_COVERAGE TurnedPath countTurning (const juce::Path& path, const juce::AffineTransform& transform)
    {
        constexpr auto unknown = std::numeric_limits<int64>::max();
        const auto local = path.getBounds();
        const auto largest = (double) std::max ({ std::abs (local.getX()), std::abs (local.getY()), std::abs (local.getRight()), std::abs (local.getBottom()) });
        const auto jitter = std::ldexp ((std::abs (transform.mat00) + std::abs (transform.mat01) + std::abs (transform.mat10) + std::abs (transform.mat11)) * largest
                                            + std::abs (transform.mat02) + std::abs (transform.mat12) + drawing.getWidth() + drawing.getHeight(),
                                        -20);

        TurnedPath turned;
        double worst = 0, inOneRow = 0;

        for (juce::PathFlatteningIterator it (path, transform); it.next();)
        {
            const auto dx = (double) it.x2 - it.x1, dy = (double) it.y2 - it.y1;
            const auto length = std::hypot (dx, dy) + 2 * jitter;

            if (! std::isfinite (length))
            {
                for (const auto bin : binsUsed)
                    lineBins[(size_t) bin] = 0;

                binsUsed.clear();
                return { unknown, unknown, {} };
            }

            worst += mostPerPixel * length + 2;
            inOneRow += std::min (256.0, mostPerPixel * length + 2);

            // A direction known to within a bin, or none: then counted at its worst.
            auto angle = std::atan2 (dy, dx);
            angle += angle < 0 ? juce::MathConstants<double>::pi : 0.0;
            turned.lines.fixedEdges += 2;

            if (2 * jitter < directionBin * length)
            {
                const auto bin = (size_t) std::min (directions - 1, (int) (angle / directionBin));

                if (lineBins[bin] == 0)
                    binsUsed.push_back ((int) bin);

                lineBins[bin] += length;
            }
            else
            {
                turned.lines.fixedEdges += mostPerPixel * length;
            }
        }

        // The bins the lines fell into, in bin order, left empty for the next path (a path of a
        // line or two walks its own bins only).
        std::sort (binsUsed.begin(), binsUsed.end());

        for (const auto bin : binsUsed)
        {
            if (lineBins[(size_t) bin] > 0)
                turned.lines.lengths.emplace_back (bin, lineBins[(size_t) bin]);

            lineBins[(size_t) bin] = 0;
        }

        binsUsed.clear();

        turned.most = (int64) std::min (inOneRow, 9.0e18);

        // Each row's edges are sorted: at most its edges times the depth of sorting the fullest,
        // or for a path swept over angles, the most sorting steps its rows take at any angle
        // (whichever is less at the path's worst).
        const auto depthOf = [] (int64 most) { return most > 1 ? std::ceil (std::log2 ((double) most)) : 0.0; };
        auto depth = depthOf (turned.most);

        if (worst > minimumSwept)
        {
            const auto swept = sweepTurned (path, transform, jitter);
            turned.most = std::min (turned.most, swept.first);
            depth = depthOf (turned.most);

            if ((double) swept.second < worst * depth)
            {
                depth = 0;
                fixedSortSteps += (double) swept.second;
            }
        }

        addTurnedLines (turned.lines, depth);

        // The outline lies within the convex hull of the path's points and control points.
        std::vector<juce::Point<double>> points;

        using Type = juce::Path::Iterator::PathElementType;

        for (juce::Path::Iterator it (path); it.next();)
        {
            const auto count = it.elementType == Type::closePath ? 0 : it.elementType == Type::cubicTo ? 3 : it.elementType == Type::quadraticTo ? 2 : 1;
            const std::pair<float, float> all[] = { { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } };

            for (int i = 0; i < count; ++i)
            {
                auto [x, y] = all[i];
                transform.transformPoint (x, y);
                points.push_back ({ x, y });
            }
        }

        turned.pixels = turnedPixels (points, jitter);
        return turned;
    }

    // Adds the lines to the drawing's: their edges, and as many times the depth of sorting their
    // rows.
    void addTurnedLines (const TurnedLines& lines, double depth)
    {
        for (const auto& [bin, length] : lines.lengths)
        {
            edgeLengths[(size_t) bin] += length;
            sortLengths[(size_t) bin] += length * depth;
            totalEdgeLength += length;
            totalSortLength += length * depth;
        }

        fixedEdges += lines.fixedEdges;
        fixedSortSteps += lines.fixedEdges * depth;
    }

    // The pixels a filled path's rows span at any angle, at most: turned, its convex hull keeps
    // its area A and its diameter D. A row spans the hull's width within the row and up to two
    // pixels more (the edges' pixels); over the rows, the hull's width varies by at most twice
    // its width in all, and the two rows it ends in may span its width each: at most
    // A + 4 D + 2 (D + 2) pixels.
    static int64 turnedPixels (std::vector<juce::Point<double>>& points, double jitter)
    {
        if (points.empty())
            return 0;

        // The convex hull (Andrew's monotone chain).
        std::sort (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        std::vector<juce::Point<double>> hull (2 * points.size());
        size_t k = 0;
        const auto cross = [] (auto o, auto a, auto b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };

        for (size_t i = 0; i < points.size(); ++i)
        {
            while (k >= 2 && cross (hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;

            hull[k++] = points[i];
        }

        for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i)
        {
            while (k >= lower && cross (hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
                --k;

            hull[k++] = points[i - 1];
        }

        hull.resize (std::max ((size_t) 1, k - 1));

        double area = 0, left = hull[0].x, right = left, top = hull[0].y, bottom = top;

        for (size_t i = 0; i < hull.size(); ++i)
        {
            const auto& a = hull[i];
            const auto& b = hull[(i + 1) % hull.size()];
            area += a.x * b.y - b.x * a.y;
            left = std::min (left, a.x);
            right = std::max (right, a.x);
            top = std::min (top, a.y);
            bottom = std::max (bottom, a.y);
        }

        // The diameter, at most twice the farthest point from the middle of the hull's bounds.
        const juce::Point<double> middle ((left + right) / 2, (top + bottom) / 2);
        double radius = 0;

        for (const auto& p : hull)
            radius = std::max (radius, p.getDistanceFrom (middle));

        const auto diameter = 2 * (radius + jitter);
        const auto pixels = std::abs (area) / 2 + 2 * juce::MathConstants<double>::pi * jitter * (radius + jitter) + 6 * diameter + 4;
        return std::isfinite (pixels) ? (int64) std::min (std::ceil (pixels), 9.0e18) : std::numeric_limits<int64>::max();
    }

    // The most edges a row of the path's table holds at any angle the knob turns it to, and the
    // most steps sorting its rows takes: for each of a number of ranges of angle, the path
    // turned about the centre of the drawing to the middle of the range, each line's sub-rows
    // widened by as far as its ends move within the range and stepped at the least step the
    // range gives its slope, but putting into no row more edges than it has in all at any angle
    // of the range. The lines swept and the rows walked are counted: beyond `maxSweepWork` for
    // the drawing, every line's edges stay counted as one row's.
    QUARNEL_WITHOUT_COVERAGE std::pair<int64, int64> sweepTurned (const juce::Path& path, const juce::AffineTransform& transform, double jitter)
    {
        constexpr auto unknown = std::numeric_limits<int64>::max();
        struct Line
        {
            double x1, y1, x2, y2, widening;
        };

        std::vector<Line> lines;
        const auto centre = drawing.toDouble().getCentre();
        double radius = 0;

        for (juce::PathFlatteningIterator it (path, transform); it.next();)
        {
            const Line line { it.x1 - centre.x, it.y1 - centre.y, it.x2 - centre.x, it.y2 - centre.y, 0.0 };

            if (! std::isfinite (line.x1) || ! std::isfinite (line.y1) || ! std::isfinite (line.x2) || ! std::isfinite (line.y2))
                return { unknown, unknown };

            lines.push_back (line);
            lines.back().widening = std::max (std::hypot (line.x1, line.y1), std::hypot (line.x2, line.y2));
            radius = std::max (radius, lines.back().widening);

            if (sweepWork() + SvgArtCheck::sweptLineWork * (int64) lines.size() * leastTurnedAngles > maxSweepWork)
                return { unknown, unknown };
        }

        // A range walks the rows the path spans at its angle (at most its diameter, widened, and
        // the drawing's height), and its own fixed work.
        const auto rowsBound = (int64) std::min ((double) drawing.getHeight() + 2, std::ceil (2 * radius * (1 + juce::MathConstants<double>::pi / leastTurnedAngles)) + 3);
        const auto rangeWork = SvgArtCheck::sweptLineWork * (int64) lines.size() + SvgArtCheck::sweptRowWork * (rowsBound + rangeRows);

        if (sweepWork() + rangeWork * leastTurnedAngles > maxSweepWork)
            return { unknown, unknown };

        // As many ranges as a quarter of the sweep's work left allows (at least the fewest), so
        // that the paths after it are swept too.
        auto turnedAngles = mostTurnedAngles;

        while (turnedAngles > leastTurnedAngles && 4 * rangeWork * turnedAngles > maxSweepWork - sweepWork())
            turnedAngles /= 2;

        sweptLines += (int64) lines.size() * turnedAngles;
        const auto halfRange = juce::MathConstants<double>::pi / turnedAngles, slope = std::tan (halfRange), sideways = std::sin (halfRange);

        // As far as a line's ends move within a range of angle, and the rounding of its ends.
        for (auto& line : lines)
            line.widening = line.widening * halfRange + 1.0 / 256;
        const auto heightLimit = 256 * drawing.getHeight();
        int64 most = 0, mostSortSteps = 0;

        for (int a = 0; a < turnedAngles; ++a)
        {
            const auto angle = (2 * a + 1) * halfRange;
            const auto sine = std::sin (angle), cosine = std::cos (angle);
            int lowest = drawing.getHeight(), highest = -1;

            for (const auto& line : lines)
            {
                const auto y1 = centre.y - drawing.getY() + line.x1 * sine + line.y1 * cosine;
                const auto y2 = centre.y - drawing.getY() + line.x2 * sine + line.y2 * cosine;
                const auto top = (int) juce::jlimit (0.0, (double) heightLimit, std::floor (256 * (std::min (y1, y2) - line.widening)));
                const auto bottom = (int) juce::jlimit (0.0, (double) heightLimit, std::ceil (256 * (std::max (y1, y2) + line.widening)));

                if (top >= bottom)
                    continue;

                // The line's least angle to a row within the range (the angle of dy / dx less
                // the range's half): the most it moves across per row.
                const auto dx = std::abs ((line.x2 - line.x1) * cosine - (line.y2 - line.y1) * sine), dy = std::abs (y2 - y1);
                const auto across = dy > dx * slope ? (dx + dy * slope) / (dy - dx * slope) : 1.0e9;
                const auto step = stepSize (across);

                // At any angle of the range the line is at most this many sub-rows high (its
                // ends rounded to a sub-row each), and the table steps through it in at most
                // as many steps of the least step, and one more in each row it crosses.
                const auto subRows = std::ceil (256 * (dy + dx * sideways + 2 * jitter)) + 2;
                const auto inAll = (int64) std::min (1.0e15, std::ceil (subRows / step) + std::ceil (subRows / 256) + 1);

                stepRows (step, top, bottom, [&] (int first, int last, int64 amount)
                          {
                              amount = std::min (amount, inAll);
                              rowChanges[(size_t) first] += amount;
                              rowChanges[(size_t) last + 1] -= amount;
                              lowest = std::min (lowest, first);
                              highest = std::max (highest, last + 1);
                          });
            }

            int64 inRow = 0, rangeSortSteps = 0;

            for (int row = lowest; row <= highest; ++row)
            {
                inRow += rowChanges[(size_t) row];
                most = std::max (most, inRow);
                rangeSortSteps += sortingSteps (inRow);
                rowChanges[(size_t) row] = 0;
            }

            mostSortSteps = std::max (mostSortSteps, rangeSortSteps);
            sweptRows += std::max (0, highest - lowest + 1) + rangeRows;
        }

        return { most, mostSortSteps };
    }

    // The ranges of angle the turned drawing is swept in: from 1,024 (each as far as 0.3 pixels
    // at the edge of the largest knob) down to 256 (1.1 pixels) for paths of many lines (each
    // path takes at most a quarter of the sweep's work left, ArtDrawCheck::maxSweepWork, so
    // that later paths are swept too); a range's fixed work (its sine and cosine, the walk's
    // start) counted as rows; the edges of a path below which its edges are all counted as one
    // row's without a sweep.
    static constexpr int mostTurnedAngles = 1024, leastTurnedAngles = 256;
    static constexpr int64 maxSweepWork = ArtDrawCheck::maxSweepWork;
    static constexpr int64 rangeRows = 16;
    static constexpr int64 minimumSwept = 256;

    int64 sweepWork() const noexcept { return SvgArtCheck::sweptLineWork * sweptLines + SvgArtCheck::sweptRowWork * sweptRows; }

    // The most edges any line puts into the rows for each pixel of its length, and the average
    // over steps of angle.
    const double mostPerPixel = *std::max_element (turnedEdgesPerPixel().begin(), turnedEdgesPerPixel().end());
    const double averagePerPixel = std::accumulate (turnedEdgesPerPixel().begin(), turnedEdgesPerPixel().end(), 0.0) / directions;

    const bool turning;
    const int64 controls;
    const juce::Rectangle<int> drawing;
    State state;
    std::vector<State> saved;
    std::vector<int64> rowChanges;
    std::vector<std::pair<int64, int64>> spans;
    // The edges the last path counted upright put into each row, the first of them the
    // drawing's row `lastRowsTop`.
    std::vector<int64> lastRows;
    int lastRowsTop = 0;
    int64 sweptLines = 0, sweptRows = 0;

    // Turned art: each line's length in its direction bin, and times the depth of sorting its
    // path's rows; what every line adds whatever its direction (the rows it ends in, the rounding
    // of its ends, a line whose direction is not known); their sums; a path's edges at their
    // worst angles.
    std::vector<double> edgeLengths = std::vector<double> (directions), sortLengths = std::vector<double> (directions);
    // The lengths of one path's lines by direction while countTurning counts them, and the bins
    // they fell into.
    std::vector<double> lineBins = std::vector<double> (directions);
    std::vector<int> binsUsed;
    double fixedEdges = 0, fixedSortSteps = 0, totalEdgeLength = 0, totalSortLength = 0;
    // The glyphs drawn upright, in the order drawn: each glyph of a font and size (as the glyph
    // cache keeps it), whether it is drawn there first, and what making it again costs.
    std::map<std::tuple<juce::String, juce::String, float, float, float, bool, int>, int> cachedGlyphs;
    std::vector<GlyphAccess> glyphAccesses;
    std::map<std::pair<const juce::Typeface*, int>, std::pair<bool, juce::Path>> outlines;

    // Growing tables: the bytes of their blocks and of the tables held below them, and their
    // pages; the largest block of the drawing.
    std::vector<std::pair<int64, int64>> growths;
    int64 largestBlock = 0;

    // Glyphs made for one drawing: the bytes of their blocks and of the tables held below them,
    // the bytes of the blocks glibc may keep, of the tables held below, and the pages those
    // blocks touch.
    struct MadeGlyph
    {
        int64 extent = 0, heapBytes = 0, heldBytes = 0, heapPages = 0;
    };

    std::vector<MadeGlyph> madeGlyphs;
    juce::Font font;
};
} // namespace

ArtDrawCheck::Cost ArtDrawCheck::measure (const juce::Drawable& drawable, const Drawing& drawing)
{
    const juce::Rectangle<int> area (drawing.width, drawing.height);
    CountingContext context (area, drawing.fit == Fit::turned, std::max (1, drawing.controls));

    {
        juce::Graphics g (context);

        // As the look-and-feel draws a knob's art (centred in its bounds less four pixels each
        // side), and as the other controls draw theirs.
        if (drawing.fit == Fit::stretched)
            drawable.drawWithin (g, area.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        else
            drawable.draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (drawable.getDrawableBounds(), area.toFloat().reduced (4.0f)));
    }

    // Every text is laid out again at every drawing (the layout cache is the whole program's).
    int64 texts = 0, characters = 0, wideCharacters = 0;
    std::vector<const juce::Component*> pending { &drawable };

    while (! pending.empty())
    {
        const auto* c = pending.back();
        pending.pop_back();

        if (const auto* text = dynamic_cast<const juce::DrawableText*> (c))
        {
            if (text->getText().isNotEmpty())
            {
                ++texts;

                for (auto t = text->getText().getCharPointer(); ! t.isEmpty(); ++t)
                    ++(*t < 128 ? characters : wideCharacters);
            }
        }

        for (const auto* child : c->getChildren())
            pending.push_back (child);
    }

    context.layouts += texts;
    context.laidOutCharacters += characters;
    context.laidOutWideCharacters += wideCharacters;
    context.wideLookups += wideCharacters;

    context.finishTurning();
    context.finishTables();
    return { context.tableBytes, context.glyphBytes, context.rows, context.edges, context.sortSteps, context.paths, context.states, context.pixels, context.copiedBytes, context.pages, context.searches, context.gradientEntries, context.lookups, context.layouts, context.laidOutCharacters, context.laidOutWideCharacters, context.wideLookups, context.cacheSlots, context.getCachedGlyphs(), context.getSweptLines(), context.getSweptRows() };
}

juce::String ArtDrawCheck::refusal (const juce::Drawable& drawable, const Drawing& drawing)
{
    return refusal (measure (drawable, drawing), drawing);
}

juce::String ArtDrawCheck::refusal (const Cost& cost, const Drawing& drawing)
{
    const auto controls = (juce::int64) std::max (1, drawing.controls);

    if (cost.tableBytes > maxTableBytes)
        return "table memory";

    if (cost.glyphBytes > maxGlyphBytes)
        return "glyph memory";

    if (controls * cost.work() > maxWork)
        return "drawing work";

    if (cost.cacheSlots > maxCachedGlyphs)
        return "glyph memory";

    return {};
}
