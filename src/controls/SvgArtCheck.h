#pragma once

#include <JuceHeader.h>

/*  The check theme art passes before the framework's SVG parser draws it.

    Theme art comes from a folder users write to, and the framework's parser has no bounds of its
    own: it follows references (<use>, clip paths, gradients) by searching the whole document for
    each, rebuilds what they name every time, scans the whole style sheet for each style lookup
    of an element with a class, and strokes and dashes every outline while it parses, in the
    coordinates its transforms and view boxes give. So the check walks the document as the parser
    walks it, state for state (transform, view box, style sheet read so far), following every
    reference as the parser follows it, and adds up what the parser will spend. A document passes
    only when each of these stays within its bound:

    - work: elements visited by id searches, children visited by the parser's walk (texts and
      elements it does not know among them, each time it walks them), attribute names compared
      by its attribute lookups, characters scanned by style lookups and by the parser's
      transform reader, style sheets gathered and the blocks of a class read, gradient stops
      sorted in, children added to groups and bounds gathered over them;
    - the path elements the parser builds (an arc of the path data becomes up to 128 lines),
      in all and for one shape;
    - the line segments the parser strokes while parsing (the outline flattened, with the
      points of its round joints and the ends of its subpaths, and every dash of a dashed one,
      walked as the framework's dash stroker walks it), in all and for one shape;
    - the drawables it makes, and the gradient stops and dash lengths they hold;
    - magnitudes: every point of every shape, in the coordinates it is stroked and drawn in,
      every stroke width, view box and gradient coordinate, and every transform on the way,
      finite and within maxCoordinate; dash lengths finite;
    - nesting: the walk (elements within one another, and the search that reaches each
      referenced one) within maxWalkDepth, and <use> links followed one after the other within
      maxUseChainLength (a <use> that comes back to itself recurses for ever);
    - path data that follows the SVG path grammar (on other data the framework's path reader
      skips characters blindly, and can step past the end of the text).

    Text passes within bounds of its own: the texts the parser makes and their characters, each
    measured while it parses (each glyph of a typeface loaded from its font the first time, each
    typeface made anew when the font cache no longer holds it), the font's name within
    maxFontNameLength; what drawing the glyphs costs is ArtDrawCheck's to bound. Art with images
    anywhere is refused: the framework's image readers take embedded images on trust. Elements
    and attributes the parser does not read pass; they cost only the searches that walk past
    them, which are counted.
*/
class SvgArtCheck
{
public:
    // The bounds, each above what real art needs (5,550 files of 16 packages of icon themes and
    // clip art, bench/art-corpus.sh): up to 311 units of work a byte for the large illustrations
    // (99 % of all files need at most 108 a byte), 258,490 path elements, 76,084 stroke segments
    // (14,773 for one shape), 7,920 paint values, 502 texts of 1,070 characters; one animation
    // strip of 1.3 MB has more than 10,000 drawables. The factory art needs at most 41,602
    // units. At the bounds (bench/ArtBench.cpp) a document loads in at most 0.85 s at 1.7 MB
    // (an export of 5,952 outlines with style attributes), at most 0.18 s below 256 kB, and
    // adds at most 20 MB, in the release build; the real illustrations of 1 to 2 MB load in
    // 0.03 to 0.76 s.

    // The largest art file read, in bytes.
    static constexpr juce::int64 maxFileSize = 2 * 1024 * 1024;

    // Coordinates, widths and transform coefficients beyond this are refused, as was before a
    // whole drawable reaching beyond it (art is scaled to its control, and the renderer's clip
    // arithmetic is in integers).
    static constexpr float maxCoordinate = 1.0e6f;

    // The XML reader allows 256 levels of elements; the walk counts the search that reaches an
    // element a reference names on top of the levels above the reference.
    static constexpr int maxWalkDepth = 512;
    static constexpr int maxUseChainLength = 64;

    // Work, in units of about 2 ns of the parse and the check together (measured: 70 ns in
    // the sanitizer build, whose fuzz runs take an input of seconds for a failure): a document
    // may cost what its size suggests, maxWork and maxWorkPerByte for each of its bytes (37
    // million units for a 64 kB input of the fuzz target, 0.69 billion for the largest file).
    static constexpr juce::int64 maxWork = 16'000'000, maxWorkPerByte = 320;
    static constexpr juce::int64 maxPathElements = 500'000;
    static constexpr juce::int64 maxStrokeSegments = 250'000;
    static constexpr juce::int64 maxDrawables = 10'000;
    static constexpr juce::int64 maxPaintValues = 50'000;

    // One shape's path and stroke, each built whole by the parser (what drawing them costs is
    // ArtDrawCheck's to bound: the renderer's edge table for a path starts with room in every
    // row for four times the square root of its size).
    static constexpr juce::int64 maxShapePathElements = 32'000;
    static constexpr juce::int64 maxShapeStrokeSegments = 32'000;

    // Values the parser reads whole pass only in the form art writes them (it splits colour
    // functions and transform lists into tokens at a cost that grows with the square of their
    // separators, and compares a reference's id with the id of every element its search
    // passes), and are then paid for by their length each time the parser reads them: where an
    // element inherits them, and where a <use> reaches them.
    // - a colour: #hex, rgb(), rgba(), hsl() or hsla() of three or four numbers, or else a
    //   name (the parser reads any other text whole as one), within maxColourLength
    //   characters, or a url reference perhaps followed by one of these;
    static constexpr int maxColourLength = 64;
    // - a reference (url(#id), xlink:href="#id"): an id of at most maxIdLength characters;
    static constexpr int maxIdLength = 256;
    // - a transform list: at most maxTransformFunctions of matrix, translate, scale, rotate,
    //   skewX and skewY, each with the numbers it takes, within maxTransformLength bytes;
    static constexpr int maxTransformFunctions = 16;
    static constexpr int maxTransformLength = 1024;
    // - preserveAspectRatio: an alignment, perhaps with meet or slice;
    // - a number (a coordinate, length, width, opacity or offset, or one of a list, of path
    //   data, of a transform or of a colour): at most maxNumberLength characters.
    static constexpr int maxNumberLength = 64;

    // The texts (text and tspan elements) the parser makes, each time it makes them, and their
    // characters (each paid for as work too: a typeface made 230 us, a glyph loaded 140 us, a
    // character past ASCII looked up among up to 65,535 loaded glyphs 50 us, measured with
    // DejaVu Sans); the longest font name.
    static constexpr juce::int64 maxTexts = 2048;
    static constexpr juce::int64 maxTextCharacters = 16384;
    static constexpr int maxFontNameLength = 256;

    // Typefaces. Each text keeps its font, and a typeface made anew for it keeps its FreeType
    // face, a mapping of the font file and every glyph loaded with its kerning for as long as
    // the drawable lives (about 240 kB with one glyph of DejaVu Sans; the process runs out of
    // mappings at about 65,000 of them). Real art uses one to three families. A document may
    // make maxTypefaces typefaces, the documents of one theme load together maxThemeTypefaces
    // (counted through the font cache as it carries over from one document to the next): at
    // most about 31 MB kept. A theme of 2,048-text files in 12 typefaces, which ended in SIGSEGV
    // at 15.8 GB, is refused in 5.4 s at 17 MB (release build).
    static constexpr juce::int64 maxTypefaces = 32, maxThemeTypefaces = 128;

    // A typeface loaded once keeps its glyphs while the process keeps it (about 310 bytes each
    // in DejaVu Sans with this check's record of it, release build), and looks up a character
    // past ASCII among all of them: the glyphs loaded into the typefaces by every document the
    // check let through in this process are counted together, within maxLoadedGlyphs (what
    // each such lookup is charged for; about 20 MB kept at most. Counted for each typeface
    // alone, the font cache's ten typefaces held 200 MB at the bound, and the records of
    // families the system lacks grew without end). 13 files of 6,500 characters the font
    // lacks (one typeface of 84,500 glyphs, 34 s to load) stop at this or at the theme's work.
    // One typeface holds at most maxTypefaceGlyphs of them: every drawing that lays out or
    // makes a glyph of a character past ASCII searches that many (ArtDrawCheck charges it so),
    // whatever files loaded them, before this one or after it, taken or not by the drawing
    // check (real art loads up to 10 such characters a file).
    static constexpr juce::int64 maxLoadedGlyphs = 65'535, maxTypefaceGlyphs = 4'096;

    // What the documents of one theme load spend together: the work of each (its bytes read
    // and parsed as XML counted at readWorkPerByte, as decoded, and so the text made of it
    // when a document type declaration is taken out and its entities written out), within
    // maxThemeWork, and the typefaces
    // made, with the font cache's typefaces (the last used last) as the documents leave it.
    // (The art's drawing work, drawingWork, is counted by ThemeArt: the families loaded so far,
    // each at its dearest art set; the glyph cache's slots the art kept holds, glyphSlots; and
    // the memory its kept drawables hold, artMemory.)
    struct ThemeSpend
    {
        juce::int64 work = 0, typefaces = 0;
        juce::StringArray cachedTypefaces;
        juce::int64 drawingWork = 0, glyphSlots = 0, artMemory = 0;
    };

    // The theme's work is about 4 s at the check's 2 ns a unit (bytes read and parsed: about
    // 35 ns a byte; the text an entity's references write out, about 19 ns a byte); the factory
    // theme spends 29 million units. 100 sets of a 1.1 MB export, 72 s and 642 MB to load
    // unbounded, load in 9 s at 75 MB (nine taken). A theme of small files whose references
    // write out all they may in every slot loads in 1.4-2.1 s.
    static constexpr juce::int64 readWorkPerByte = 16, maxThemeWork = 2'000'000'000;

    // A different element or attribute name of a document, in the same units: the parser
    // inserts it into the framework's name pool, a sorted array that also holds the program's
    // own names (its parameters, its trees' properties), moving every name that sorts after it,
    // and the pool collected before the next document moves them back. Files of 4,080 names
    // sorting before the program's (37 kB, paid 1.2 ms for their bytes) in every slot took the
    // standalone 8.9 s of CPU at start (the factory theme 0.9 s, the same names sorting last
    // 2 s), 3.9 s at 1,000 units a name. The pool also holds the names of the documents the
    // program keeps while a theme loads (its settings and its processor's state, each of up to
    // SafeXml::maxDistinctNames): with 7,300 such names sorting after the art's, the same theme
    // took 6.7 s at 1,000 units, now 3.0 s. Real art uses tens of names a file (the factory art
    // 16), a few hundred at most.
    static constexpr juce::int64 nameWork = 3'000;

    // A line the drawing check sweeps over a turned knob part's angles (ArtDrawCheck, at most
    // two million a file, 0.06-0.09 s), in the same units: 100 knob sets whose movable part and
    // pointer are such art took 12.4 s to check (every file taken; 15.2 s with every file
    // refused), now 2.4-2.6 s, 49 sets read.
    static constexpr juce::int64 sweptLineWork = 20;

    // A row the sweep walks at each range of angle of a turned path, whatever its lines (about
    // 1.3 ns, and a range's own sine and cosine counted as 16 rows). The sweep of a file, its
    // lines and rows, stays within the work of two million lines. 100 knob sets whose movable
    // part and pointer are 500 paths of one line each took 16.5 s to check (each file 0.084 s),
    // now 2.6 s, 49 sets read (each file 0.05 s).
    static constexpr juce::int64 sweptRowWork = 1;

    // An edge the drawing check counts, row by row, in the same units (about 4.5 ns): 100
    // backgrounds of 26,000 full-height lines (65 kB, each refused after 56 million edges
    // counted, 0.25 s) took 25 s to check, now 4.2 s.
    static constexpr juce::int64 countedEdgeWork = 3;

    // Empty when the document (whose root is an <svg> element) may go to the framework's SVG
    // parser; else the first bound it passes ("work", "path elements", "stroke segments",
    // "drawables", "paint values", "texts", "text characters", "typefaces", "glyphs",
    // "magnitude", "nesting", "value form", "path data", "style sheet", "image", "theme work").
    // With a theme, the document's work and typefaces are added to what the theme has spent
    // (its work also when it is refused), and a document that would take the theme past a
    // bound of its own is refused.
    static juce::String refusal (const juce::XmlElement& svg, juce::int64 documentBytes, ThemeSpend* theme = nullptr);

    static bool allows (const juce::XmlElement& svg, juce::int64 documentBytes, ThemeSpend* theme = nullptr) { return refusal (svg, documentBytes, theme).isEmpty(); }
};
