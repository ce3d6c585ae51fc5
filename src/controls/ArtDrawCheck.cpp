#include "controls/ArtDrawCheck.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A graphics context that draws nothing: it follows the transforms and clips the framework's
// drawing code gives it, and counts each path filled or clipped to as the software renderer's
// juce::EdgeTable lays it out, in the rows of the clip's bounds (the rows of that table).
class CountingContext final : public juce::LowLevelGraphicsContext
{
public:
    CountingContext (juce::Rectangle<int> area, bool turningToUse)
        : turning (turningToUse), drawing (area)
    {
        state.clip = state.paintArea = area;
        rows.resize ((size_t) area.getHeight() + 2);
        spans.resize ((size_t) area.getHeight() + 2, { emptySpan, emptySpan });
    }

    // The most edges one row of one table made room for, all edges with a row for every row of
    // each table, and the pixels filled, each weighted by what its paint costs.
    juce::int64 mostInRow = 0, edges = 0, pixels = 0;

    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> origin) override { addTransform (juce::AffineTransform::translation ((float) origin.x, (float) origin.y)); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return std::sqrt (std::abs (state.transform.getDeterminant())); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state.clip = state.clip.getIntersection (toDevice (r.toFloat()));
        state.paintArea = state.paintArea.getIntersection (state.clip);
        return ! state.clip.isEmpty();
    }

    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return clipToRectangle (list.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}

    // A clip path keeps the clip's bounds (a table clipped by another keeps its rows) and puts
    // its edges into every table filled through it: into its fullest row, and into the work of
    // each fill, which is cut to the clip's table row by row. Only pixels within the clip
    // path's bounds are filled (when they are bounds the table can hold).
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        const auto before = edges;
        state.clipEdges += count (path, t, false);
        state.clipWork += edges - before;
        const auto bounds = path.getBoundsTransformed (t.followedBy (state.transform));

        if (juce::Rectangle<float> (-1.0e8f, -1.0e8f, 2.0e8f, 2.0e8f).contains (bounds))
            state.paintArea = state.paintArea.getIntersection (bounds.getSmallestIntegerContainer());
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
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

    void saveState() override { saved.push_back (state); }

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
    void fillRectList (const juce::RectangleList<float>& list) override { for (const auto& r : list) fillArea (r); }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override { count (path, t, true); }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override { fillArea (image.getBounds().toFloat().transformedBy (t), ArtDrawCheck::shadedPixel); }
    void drawLine (const juce::Line<float>& line) override { fillArea ({ line.getStart(), line.getEnd() }); }

    void setFont (const juce::Font& newFont) override { font = newFont; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip, paintArea;
        juce::int64 clipEdges = 0, clipWork = 0;
        juce::FillType fill;
    };

    static constexpr juce::int64 emptySpan = std::numeric_limits<juce::int64>::max();

    // What filling a pixel with the current paint costs: a colour that covers it, one blended
    // with what is there, a gradient or an image worked out for every pixel.
    juce::int64 pixelWeight() const
    {
        if (! state.fill.isColour())
            return ArtDrawCheck::shadedPixel;

        return state.fill.colour.isOpaque() && state.fill.getOpacity() >= 1.0f ? ArtDrawCheck::coveringPixel : ArtDrawCheck::blendedPixel;
    }

    // A rectangle filled as the renderer fills it without a table: its pixels in the paint area.
    void fillArea (juce::Rectangle<float> r, juce::int64 weight = 0)
    {
        const auto area = toDevice (r).getIntersection (state.paintArea);
        pixels += (weight > 0 ? weight : pixelWeight()) * (juce::int64) area.getWidth() * (juce::int64) area.getHeight();
    }

    juce::Rectangle<int> toDevice (juce::Rectangle<float> r) const { return r.transformedBy (state.transform).getSmallestIntegerContainer(); }

    // The path's table, as the renderer makes it when the path reaches into the clip: a row for
    // each of the clip's rows, with room in each for the path's edges in the fullest row and
    // for those of the clip path it is filled through, and at least for the edges the table
    // guesses from the path's size. A filled path is also cut to the clip path's table and
    // fills the pixels between its outermost edges in each row, within the paint area. Returns
    // the path's edges in its fullest row.
    juce::int64 count (const juce::Path& path, const juce::AffineTransform& t, bool filled)
    {
        const auto transform = t.followedBy (state.transform);
        const auto bounds = turning ? turnedReach (path.getBoundsTransformed (transform)) : path.getBoundsTransformed (transform).getSmallestIntegerContainer();

        // The renderer fills a path only when its bounds reach into the clip, but clips to a
        // path whatever its bounds.
        if (edges > ArtDrawCheck::maxEdges || work() > ArtDrawCheck::maxWork || (filled && ! bounds.intersects (state.clip)))
            return 0;

        edges += state.clip.getHeight() + (filled ? state.clipWork : 0);
        const auto inRow = turning ? countTurning (path, transform) : countRows (path, transform, filled);
        mostInRow = std::max ({ mostInRow, inRow + state.clipEdges, firstGuess (path) });

        if (filled && turning)
        {
            const auto inside = bounds.getIntersection (state.paintArea);
            pixels += pixelWeight() * (juce::int64) inside.getWidth() * inside.getHeight();
        }

        return inRow;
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

    juce::int64 work() const { return pixels + ArtDrawCheck::edgeWork * edges; }

    // EdgeTable's first room per row: four times the square root of the numbers the path holds
    // (each element's type and coordinates).
    static juce::int64 firstGuess (const juce::Path& path)
    {
        using Type = juce::Path::Iterator::PathElementType;
        juce::int64 numbers = 0;

        for (juce::Path::Iterator it (path); it.next();)
            numbers += it.elementType == Type::closePath ? 1 : it.elementType == Type::cubicTo ? 7 : it.elementType == Type::quadraticTo ? 5 : 3;

        return 4 * (juce::int64) std::sqrt ((double) numbers);
    }

    // As EdgeTable's constructor steps along each line of the flattened path: in each of the
    // 256 sub-rows of a pixel row it crosses, a step of up to 256 / (1 + the pixels it moves
    // across per row) sub-rows, an edge for each step. A filled path's pixels in a row lie
    // between the leftmost and rightmost edge the row holds, each placed as the table places it
    // (clamped to the clip's columns).
    juce::int64 countRows (const juce::Path& path, const juce::AffineTransform& transform, bool filled)
    {
        const auto clip = state.clip;
        const auto topLimit = 256 * clip.getY(), heightLimit = 256 * clip.getHeight();
        const auto leftLimit = 256 * clip.getX(), rightLimit = 256 * clip.getRight();
        int lowest = clip.getHeight(), highest = -1;

        // The leftmost and rightmost edge of each row, in 1/256 pixel.
        const auto place = [&] (int row, juce::int64 x)
        {
            auto& span = spans[(size_t) row];

            if (span.first == emptySpan)
                span = { x, x };
            else
                span = { std::min (span.first, x), std::max (span.second, x) };
        };

        // Edges added to the rows first to last (their sums kept as differences).
        const auto add = [&] (int first, int last, juce::int64 amount)
        {
            rows[(size_t) first] += amount;
            rows[(size_t) last + 1] -= amount;
            lowest = std::min (lowest, first);
            highest = std::max (highest, last + 1);
            edges += amount * (last - first + 1);
        };

        for (juce::PathFlatteningIterator it (path, transform); it.next() && edges <= ArtDrawCheck::maxEdges;)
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
                    return std::isnan (x) ? (juce::int64) leftLimit : juce::jlimit ((juce::int64) leftLimit, (juce::int64) rightLimit - 1, (juce::int64) juce::jlimit (-1.0e15, 1.0e15, x));
                };

                for (auto row = y1 / 256; row <= (y2 - 1) / 256; ++row)
                {
                    place (row, xAt (std::max (y1, 256 * row)));
                    place (row, xAt (std::min (y2, 256 * (row + 1))));
                }
            }

            const auto across = std::abs ((double) ((it.x2 - it.x1) / (it.y2 - it.y1)));
            const auto stepSize = across < 255.0 ? 256 / (1 + (int) across) : 1;
            const auto steps = [stepSize] (int subRows) { return (juce::int64) ((subRows + stepSize - 1) / stepSize); };
            const auto first = y1 / 256, last = (y2 - 1) / 256;

            if (first == last)
            {
                add (first, first, steps (y2 - y1));
                continue;
            }

            add (first, first, steps (256 * (first + 1) - y1));
            add (last, last, steps (y2 - 256 * last));

            if (last > first + 1)
                add (first + 1, last - 1, steps (256));
        }

        juce::int64 most = 0, inRow = 0, filledPixels = 0;
        const auto paintLeft = (juce::int64) state.paintArea.getX() * 256, paintRight = (juce::int64) state.paintArea.getRight() * 256;

        for (int row = lowest; row <= highest; ++row)
        {
            inRow += rows[(size_t) row];
            most = std::max (most, inRow);
            rows[(size_t) row] = 0;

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

    // Turned to any angle, a line puts at most two edges and four for each pixel of its length
    // into the rows it crosses: all of them are counted as one row's.
    juce::int64 countTurning (const juce::Path& path, const juce::AffineTransform& transform)
    {
        juce::int64 all = 0;

        for (juce::PathFlatteningIterator it (path, transform); it.next() && all <= ArtDrawCheck::maxTurningEdges;)
            all += 2 + (juce::int64) std::ceil (4.0f * juce::juce_hypot (it.x2 - it.x1, it.y2 - it.y1));

        edges += all;
        return all;
    }

    const bool turning;
    const juce::Rectangle<int> drawing;
    State state;
    std::vector<State> saved;
    std::vector<juce::int64> rows;
    std::vector<std::pair<juce::int64, juce::int64>> spans;
    juce::Font font;
};
} // namespace

ArtDrawCheck::Cost ArtDrawCheck::measure (const juce::Drawable& drawable, bool turning)
{
    const auto area = turning ? juce::Rectangle<int> (largestKnob, largestKnob) : juce::Rectangle<int> (largestWidth, largestHeight);
    CountingContext context (area, turning);

    {
        juce::Graphics g (context);

        // As the look-and-feel draws a knob's art (centred in its bounds less four pixels each
        // side), and as the Background draws its art over the editor.
        if (turning)
            drawable.draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (drawable.getDrawableBounds(), area.toFloat().reduced (4.0f)));
        else
            drawable.drawWithin (g, area.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    return { context.mostInRow, context.edges, context.pixels };
}

bool ArtDrawCheck::allows (const juce::Drawable& drawable)
{
    const auto cost = measure (drawable, false);
    return cost.mostInRow <= maxRowEdges && cost.edges <= maxEdges && cost.work() <= maxWork;
}

bool ArtDrawCheck::allowsTurning (const juce::Drawable& drawable)
{
    const auto cost = measure (drawable, true);
    return cost.mostInRow <= maxTurningEdges && cost.work() <= maxWork;
}
