#include "controls/ArtDrawCheck.h"

#include <cmath>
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
        : turning (turningToUse)
    {
        state.clip = area;
        rows.resize ((size_t) area.getHeight() + 2);
    }

    // The most edges one row of one table made room for, and all edges with a row for every
    // row of each table.
    juce::int64 mostInRow = 0, edges = 0;

    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> origin) override { addTransform (juce::AffineTransform::translation ((float) origin.x, (float) origin.y)); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return std::sqrt (std::abs (state.transform.getDeterminant())); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state.clip = state.clip.getIntersection (toDevice (r.toFloat()));
        return ! state.clip.isEmpty();
    }

    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return clipToRectangle (list.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}

    // A clip path keeps the clip's bounds (a table clipped by another keeps its rows) and puts
    // its edges into every table filled through it.
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        state.clipEdges += count (path, t);
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        state.clip = state.clip.getIntersection (toDevice (image.getBounds().toFloat().transformedBy (t)));
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return state.clip.intersects (toDevice (r.toFloat())); }
    juce::Rectangle<int> getClipBounds() const override { return state.clip.toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer(); }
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

    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override { count (path, t); }
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}

    void setFont (const juce::Font& newFont) override { font = newFont; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;
        juce::int64 clipEdges = 0;
    };

    juce::Rectangle<int> toDevice (juce::Rectangle<float> r) const { return r.transformedBy (state.transform).getSmallestIntegerContainer(); }

    // The path's table, as the renderer makes it when the path reaches into the clip: a row for
    // each of the clip's rows, with room in each for the path's edges in the fullest row and
    // for those of the clip path it is filled through, and at least for the edges the table
    // guesses from the path's size. Returns the path's edges in its fullest row.
    juce::int64 count (const juce::Path& path, const juce::AffineTransform& t)
    {
        const auto transform = t.followedBy (state.transform);

        if (edges > ArtDrawCheck::maxEdges || ! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (state.clip))
            return 0;

        edges += state.clip.getHeight();
        const auto inRow = turning ? countTurning (path, transform) : countRows (path, transform);
        mostInRow = std::max ({ mostInRow, inRow + state.clipEdges, firstGuess (path) });
        return inRow;
    }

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
    // across per row) sub-rows, an edge for each step.
    juce::int64 countRows (const juce::Path& path, const juce::AffineTransform& transform)
    {
        const auto clip = state.clip;
        const auto topLimit = 256 * clip.getY(), heightLimit = 256 * clip.getHeight();
        int lowest = clip.getHeight(), highest = -1;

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

        juce::int64 most = 0, inRow = 0;

        for (int row = lowest; row <= highest; ++row)
        {
            inRow += rows[(size_t) row];
            most = std::max (most, inRow);
            rows[(size_t) row] = 0;
        }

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
    State state;
    std::vector<State> saved;
    std::vector<juce::int64> rows;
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

    return { context.mostInRow, context.edges };
}

bool ArtDrawCheck::allows (const juce::Drawable& drawable)
{
    const auto cost = measure (drawable, false);
    return cost.mostInRow <= maxRowEdges && cost.edges <= maxEdges;
}

bool ArtDrawCheck::allowsTurning (const juce::Drawable& drawable)
{
    return measure (drawable, true).mostInRow <= maxTurningEdges;
}
