#pragma once

#include <JuceHeader.h>

/*  The check theme art passes after the framework's SVG parser made a drawable of it: what
    drawing it will cost the renderer.

    The software renderer fills each path (a shape's fill, its stroke, a clip path) through an
    edge table with a row for every pixel row of the area drawn into (drawables paint without
    clipping to their own bounds), each row with room for as many edges as the fullest row
    holds. A line of the outline puts an edge into each row it crosses, and up to 256 into one
    where it runs flat across it. So a single shape that crosses the same rows many times, or
    runs back and forth along a few, costs memory in proportion to the height it is drawn at,
    whatever the size of its file: art of a few kilobytes drawn over the whole editor took
    gigabytes, or crashed when the table could not be had.

    Filling then costs time for every pixel between a row's edges, by paint: a colour that
    covers what is there is the cheapest, one blended with it about three times as dear, a
    gradient worked out for each pixel up to fourteen times. Art of ten thousand layers over the
    whole view took seconds, of radial gradients over a minute. A clip path's table is laid out
    over the whole drawing however small the shape it clips (one reaching beyond the range of
    the table's coordinates wraps round into every row), and each shape filled through it is cut
    to it row by row.

    The check draws the art through a graphics context that only counts: the framework's own
    drawing code walks the drawable (transforms, strokes, clip paths), and every path is counted
    row by row as the edge table lays it out, without the table, with the pixels it fills
    weighted by its paint. Two drawings stand for every place the program draws art:

    - stretched over largestWidth x largestHeight: the Background over the editor at the height
      of a 4K screen. Every other control draws its art into a smaller area, stretched or
      centred, which costs no more: fewer rows, each holding no more edges than the rows of this
      drawing it spans;
    - a knob's movable part and pointer, which the knob turns: in the largest knob at that size,
      where any angle may lay a run of the outline along one row, so every edge of a shape is
      counted as if it fell into one row, and every shape is drawn that some angle may swing into
      the knob.
*/
class ArtDrawCheck
{
public:
    // The bounds, each above what art needs: the factory art (38 files) needs at most 260 edges
    // in a row, 163,000 edges and 94 million of work, and the knobs' turned art 2,880 edges in
    // one shape; art as drawing programs export it, filling the largest file and stretched over
    // the editor from a strip of it, needs at most 60 edges in a row, 19 million edges and 1.33
    // billion of work (0.67 s at the height of a 4K screen). The worst art within them
    // (bench/ArtBench.cpp reaches each bound) draws over the editor at its default size
    // (1200 x 1080) in at most 0.22 s, at the height of a 4K screen in at most 0.7 s, in at
    // most 23 MB, and as a knob in 2 ms and 7 MB.

    // The editor at the height of a 4K screen (its aspect ratio kept), and its largest knob.
    static constexpr int largestWidth = 2400, largestHeight = 2160;
    static constexpr int largestKnob = 162;

    // The most edges one row of a table may make room for in the stretched drawing (the table
    // takes up to eight bytes for each, times two as it grows, in each of the 2,160 rows; a
    // fuller row also takes longer to sort and grow), and in the turning knob.
    static constexpr juce::int64 maxRowEdges = 512;
    static constexpr juce::int64 maxTurningEdges = 32768;

    // The edges of all tables of the stretched drawing together, with one for each of their
    // rows.
    static constexpr juce::int64 maxEdges = 24'000'000;

    // What filling a pixel costs, by paint: a colour that covers it, one blended with what is
    // there (about three times as long), a gradient worked out for every pixel (up to fourteen
    // times). An edge costs about as long as 25 covered pixels.
    static constexpr juce::int64 coveringPixel = 1, blendedPixel = 3, shadedPixel = 14;
    static constexpr juce::int64 edgeWork = 25;

    // The work of one drawing, weighted pixels filled and edges laid out: its time (about half a
    // nanosecond for each).
    static constexpr juce::int64 maxWork = 1'400'000'000;

    // What one of the drawings costs: the most edges one row of a table made room for, all
    // edges with one for each row of each table, and the pixels filled, each weighted by what
    // its paint costs.
    struct Cost
    {
        juce::int64 mostInRow = 0, edges = 0, pixels = 0;

        juce::int64 work() const { return pixels + edgeWork * edges; }
    };

    static Cost measure (const juce::Drawable& drawable, bool turning);

    // True when the stretched drawing stays within the bounds.
    static bool allows (const juce::Drawable& drawable);

    // True when the turning knob does.
    static bool allowsTurning (const juce::Drawable& drawable);
};
