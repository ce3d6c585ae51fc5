#include "controls/SvgArtCheck.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace
{
// Attribute values read by their grammar, a character at a time: whitespace, numbers of the SVG
// number grammar (read greedily as the framework reads them: an "e" that no exponent follows is
// left unread), words of letters and single characters.
class TextScanner
{
public:
    explicit TextScanner (const juce::String& text)
        : p (text.getCharPointer()) {}

    static bool isWhitespace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
    static bool isSign (juce::juce_wchar c) { return c == '+' || c == '-'; }

    bool atEnd() const { return p.isEmpty(); }

    void skipWhitespace()
    {
        while (isWhitespace (*p))
            ++p;
    }

    // Whitespace with at most one comma in it, between two numbers or flags.
    void skipSeparator()
    {
        skipWhitespace();

        if (*p == ',')
        {
            ++p;
            skipWhitespace();
        }
    }

    bool skip (juce::juce_wchar c)
    {
        if (*p != c)
            return false;

        ++p;
        return true;
    }

    bool readDigits()
    {
        const auto start = p;

        while (isDigit (*p))
            ++p;

        return p != start;
    }

    // sign? (digits ("." digits?)? | "." digits) exponent?, of at most maxNumberLength
    // characters.
    bool readNumber()
    {
        const auto start = p;

        if (isSign (*p))
            ++p;

        const bool integral = readDigits();
        bool fraction = false;

        if (*p == '.')
        {
            ++p;
            fraction = readDigits();
        }

        if (! integral && ! fraction)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            auto exponent = p + 1;

            if (isSign (*exponent))
                ++exponent;

            if (isDigit (*exponent))
            {
                p = exponent;
                readDigits();
            }
        }

        return p.getAddress() - start.getAddress() <= SvgArtCheck::maxNumberLength;
    }

    // Letters (ASCII), perhaps none.
    juce::String readWord()
    {
        const auto start = p;

        while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
            ++p;

        return juce::String (start, p);
    }

protected:
    juce::String::CharPointerType p;
};

// Path data as the SVG path grammar writes it: a moveto first, then commands, each with whole
// groups of the numbers it takes (a closepath none), numbers read greedily as the framework's
// path parser reads them. On other data that parser skips characters blindly (after a
// horizontal or vertical line command without its number, a command letter too, and then past
// the end of the text) and draws from the origin when no moveto comes first. Two of the
// grammar's forms it draws its own way, as art made for it has always been drawn: a line
// after a closepath without a moveto goes on from the closed subpath, and an arc of a
// negative radius is a straight line.
//
// The scan also bounds the path elements the parser builds from the data: one per argument
// group and closepath, up to 129 for an arc (the framework draws arcs as lines 0.05 radians
// apart), and one closing the path at the end.
class PathDataScanner : private TextScanner
{
public:
    explicit PathDataScanner (const juce::String& data)
        : TextScanner (data) {}

    bool followsGrammar()
    {
        skipWhitespace();

        // Empty data draws nothing; anything else starts with a moveto.
        if (atEnd())
            return true;

        if (*p != 'M' && *p != 'm')
            return false;

        while (! atEnd())
        {
            const auto command = p.getAndAdvance();
            const auto numbers = numbersPerGroup (command);

            if (numbers < 0)
                return false;

            if (numbers == 0)
                ++elementBound;

            if (numbers > 0)
            {
                // The letter, optional whitespace, then one or more whole argument groups with
                // optional separators between them (a comma only before another group).
                skipWhitespace();

                do
                {
                    if (! readGroup (command, numbers))
                        return false;

                    elementBound += numbers == 7 ? 129 : 1;
                } while (nextGroupFollows());
            }

            skipWhitespace();
        }

        return true;
    }

    // After followsGrammar: at least as many path elements as the parser builds from the data.
    juce::int64 getElementBound() const noexcept { return elementBound; }

private:
    // The numbers one argument group of a command takes; -1 for no command letter.
    static int numbersPerGroup (juce::juce_wchar command)
    {
        switch (command)
        {
            case 'Z':
            case 'z':
                return 0;
            case 'H':
            case 'h':
            case 'V':
            case 'v':
                return 1;
            case 'M':
            case 'm':
            case 'L':
            case 'l':
            case 'T':
            case 't':
                return 2;
            case 'S':
            case 's':
            case 'Q':
            case 'q':
                return 4;
            case 'C':
            case 'c':
                return 6;
            case 'A':
            case 'a':
                return 7;
            default:
                return -1;
        }
    }

    // Steps over what stands before a further argument group of the same command and tells
    // whether one follows. Only whitespace may come before the next command letter, so after a
    // comma another group must follow.
    bool nextGroupFollows()
    {
        skipWhitespace();

        if (*p == ',')
        {
            ++p;
            skipWhitespace();
            return true;
        }

        return isDigit (*p) || isSign (*p) || *p == '.';
    }

    bool readFlag()
    {
        if (*p != '0' && *p != '1')
            return false;

        ++p;
        return true;
    }

    // An arc's group: the radii, the angle, two flags (one character each, so "0 01 1" is 0, 0
    // and the point 1, 1), then the end point. Every other group is plain numbers.
    bool readGroup (juce::juce_wchar command, int numbers)
    {
        const bool isArc = command == 'A' || command == 'a';

        for (int i = 0; i < numbers; ++i)
        {
            if (i > 0)
                skipSeparator();

            const bool isFlag = isArc && (i == 3 || i == 4);
            const bool read = isFlag ? readFlag() : readNumber();

            if (! read)
                return false;
        }

        return true;
    }

    juce::int64 elementBound = 2;
};

using CharPointer = juce::String::CharPointerType;

// An element and the ones above it, as the framework's parser hands them on: the elements above
// one that an id search found are those of the document above it.
struct Node
{
    const juce::XmlElement* xml = nullptr;
    const Node* parent = nullptr;

    Node child (const juce::XmlElement* e) const noexcept { return { e, this }; }
    const juce::XmlElement* operator->() const noexcept { return xml; }
};

// What the framework's parser carries down the document and copies where it does: the
// coordinate system, the viewport and the style sheet text read so far.
struct State
{
    float width = 512.0f, height = 512.0f, viewBoxW = 0.0f, viewBoxH = 0.0f;
    juce::AffineTransform transform;
    juce::String styleSheet;
};

bool isNone (const juce::String& s)
{
    return s.equalsIgnoreCase ("none");
}

bool isBounded (float value)
{
    return std::isfinite (value) && std::abs (value) <= SvgArtCheck::maxCoordinate;
}

bool isBounded (juce::Point<float> p)
{
    return isBounded (p.x) && isBounded (p.y);
}

bool isBounded (const juce::AffineTransform& t)
{
    for (auto value : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
        if (! isBounded (value))
            return false;

    return true;
}

// Every point of the path (control points included) finite and within bounds, and no more
// elements than one shape may have.
bool hasBoundedPoints (const juce::Path& path)
{
    juce::int64 elements = 0;

    for (juce::Path::Iterator it (path); it.next();)
    {
        if (++elements > SvgArtCheck::maxShapePathElements)
            return false;

        using Type = juce::Path::Iterator::PathElementType;
        const auto points = it.elementType == Type::closePath ? 0 : it.elementType == Type::cubicTo ? 3 : it.elementType == Type::quadraticTo ? 2 : 1;
        const float coordinates[] { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 };

        for (int i = 0; i < points * 2; ++i)
            if (! isBounded (coordinates[i]))
                return false;
    }

    return true;
}

// Numbers, lengths, links and lists read as the framework's SVG parser reads them.
float safeFloat (const juce::String& s)
{
    const auto n = s.getFloatValue();
    return (std::isnan (n) || std::isinf (n)) ? 0.0f : n;
}

float coordLength (const juce::String& s, float sizeForProportions)
{
    auto n = safeFloat (s);
    const auto length = s.length();

    if (length > 2)
    {
        const auto dpi = 96.0f;
        const auto n1 = s[length - 2];
        const auto n2 = s[length - 1];

        if (n1 == 'i' && n2 == 'n')
            n *= dpi;
        else if (n1 == 'm' && n2 == 'm')
            n *= dpi / 25.4f;
        else if (n1 == 'c' && n2 == 'm')
            n *= dpi / 2.54f;
        else if (n1 == 'p' && n2 == 'c')
            n *= 15.0f;
        else if (n2 == '%')
            n *= 0.01f * sizeForProportions;
    }

    return n;
}

bool isStartOfNumber (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isDigit (c) || c == '-' || c == '+';
}

bool nextNumber (CharPointer& text, juce::String& value, bool allowUnits)
{
    auto s = text;

    while (s.isWhitespace() || *s == ',')
        ++s;

    const auto start = s;

    if (isStartOfNumber (*s))
        ++s;

    while (s.isDigit())
        ++s;

    if (*s == '.')
    {
        ++s;

        while (s.isDigit())
            ++s;
    }

    if ((*s == 'e' || *s == 'E') && isStartOfNumber (s[1]))
    {
        s += 2;

        while (s.isDigit())
            ++s;
    }

    if (allowUnits)
        while (s.isLetter())
            ++s;

    if (s == start)
    {
        text = s;
        return false;
    }

    value = juce::String (start, s);

    while (s.isWhitespace() || *s == ',')
        ++s;

    text = s;
    return true;
}

juce::String linkedId (const juce::XmlElement& e)
{
    const auto link = e.getStringAttribute ("xlink:href");
    return link.startsWithChar ('#') ? link.substring (1) : juce::String();
}

juce::String urlId (const juce::String& s)
{
    if (s.startsWithIgnoreCase ("url"))
        return s.fromFirstOccurrenceOf ("#", false, false).upToLastOccurrenceOf (")", false, false).trim();

    return {};
}

int placementFlags (const juce::String& align)
{
    using Placement = juce::RectanglePlacement;

    if (align.isEmpty())
        return 0;

    if (isNone (align))
        return Placement::stretchToFit;

    return (align.containsIgnoreCase ("slice") ? Placement::fillDestination : 0)
           | (align.containsIgnoreCase ("xMin") ? Placement::xLeft : (align.containsIgnoreCase ("xMax") ? Placement::xRight : Placement::xMid))
           | (align.containsIgnoreCase ("yMin") ? Placement::yTop : (align.containsIgnoreCase ("yMax") ? Placement::yBottom : Placement::yMid));
}

// The values the parser reads whole, in the forms art writes them. The parser splits a colour
// function and each entry of a transform list into tokens and then drops the empty ones one at a
// time (at a cost of the empty tokens times the others, so a value of many separators took it
// seconds), so these pass only in their form, of a few tokens, and within their length.
class ValueScanner : private TextScanner
{
public:
    explicit ValueScanner (const juce::String& text)
        : TextScanner (text) {}

    // parseColour: nothing, a colour, or a url reference perhaps followed by a colour (the
    // parser draws what the reference names, or else reads the whole value as a colour name),
    // with whitespace around them.
    bool isColour()
    {
        skipWhitespace();

        if (atEnd())
            return true;

        const auto start = p;

        if (readWord().equalsIgnoreCase ("url"))
        {
            if (! readReference())
                return false;

            skipWhitespace();

            if (atEnd())
                return true;
        }
        else
        {
            p = start;
        }

        if (! readPlainColour())
            return false;

        skipWhitespace();
        return atEnd();
    }

    // parseTransform: at most maxTransformFunctions of matrix (six numbers), translate and scale
    // (one or two), rotate (one or three), skewX and skewY (one), separated by whitespace or a
    // comma, each name as the parser knows it (ignoring case).
    bool isTransformList()
    {
        int functions = 0;
        skipWhitespace();

        while (! atEnd())
        {
            if (++functions > SvgArtCheck::maxTransformFunctions)
                return false;

            const auto name = readWord().toLowerCase();
            int least = 1, most = 1;

            if (name == "matrix")
                least = most = 6;
            else if (name == "translate" || name == "scale")
                most = 2;
            else if (name == "rotate")
                most = 3;
            else if (name != "skewx" && name != "skewy")
                return false;

            skipWhitespace();

            if (! skip ('('))
                return false;

            skipWhitespace();
            int numbers = 0;

            while (! skip (')'))
            {
                if (numbers > 0)
                    skipSeparator();

                if (numbers == most || ! readNumber())
                    return false;

                ++numbers;
                skipWhitespace();
            }

            if (numbers < least || (name == "rotate" && numbers == 2))
                return false;

            skipWhitespace();

            if (skip (','))
            {
                skipWhitespace();

                if (atEnd())
                    return false;
            }
        }

        return true;
    }

    // parsePlacementFlags: nothing, or an alignment ("none" or x and y each Min, Mid or Max),
    // perhaps after "defer" and before "meet" or "slice", with whitespace around them.
    bool isPlacement()
    {
        skipWhitespace();

        if (atEnd())
            return true;

        auto word = readWord();

        if (word == "defer")
        {
            skipWhitespace();
            word = readWord();
        }

        if (! isAlignment (word))
            return false;

        skipWhitespace();
        const auto meetOrSlice = readWord();

        if (meetOrSlice.isNotEmpty() && ! meetOrSlice.equalsIgnoreCase ("meet") && ! meetOrSlice.equalsIgnoreCase ("slice"))
            return false;

        skipWhitespace();
        return atEnd();
    }

private:
    // After "url": "(#id)", the id of at most maxIdLength characters.
    bool readReference()
    {
        skipWhitespace();

        if (! skip ('('))
            return false;

        skipWhitespace();

        if (! skip ('#'))
            return false;

        int length = 0;

        for (; ! atEnd() && ! isWhitespace (*p) && juce::String ("()#'\";").indexOfChar (*p) < 0; ++p)
            if (++length > SvgArtCheck::maxIdLength)
                return false;

        skipWhitespace();
        return length > 0 && skip (')');
    }

    // "#" and three to eight hex digits, rgb, rgba, hsl or hsla (ignoring case) of three or
    // four numbers, each perhaps with a unit or "%", separated by whitespace with perhaps a
    // comma or a "/", or else a name: within maxColourLength characters. The parser reads
    // anything else whole as a colour's name (findColourForName hashes the trimmed text, and a
    // name it does not know gives the default colour): none, inherit and currentColor, paint
    // keywords it does not know, such as context-stroke, and the rest of another property a
    // style list gives for a name found inside its value, as "fill" is found in
    // "paint-order:stroke fill markers;stroke-width:.9".
    bool readPlainColour()
    {
        const auto start = p;

        if (skip ('#'))
        {
            int digits = 0;

            while (juce::CharacterFunctions::getHexDigitValue (*p) >= 0)
            {
                ++p;
                ++digits;
            }

            if (digits < 3 || digits > 8)
                return false;
        }
        else
        {
            const auto word = readWord();

            if (! (word.equalsIgnoreCase ("rgb") || word.equalsIgnoreCase ("rgba") || word.equalsIgnoreCase ("hsl") || word.equalsIgnoreCase ("hsla")))
            {
                while (! atEnd())
                    ++p;
            }
            else
            {
                skipWhitespace();

                if (! skip ('('))
                    return false;

                skipWhitespace();
                int numbers = 0;

                while (! skip (')'))
                {
                    if (numbers > 0)
                    {
                        skipWhitespace();

                        if (! skip (','))
                            skip ('/');

                        skipWhitespace();
                    }

                    if (numbers == 4 || ! readNumber())
                        return false;

                    if (! skip ('%'))
                        readWord();

                    ++numbers;
                    skipWhitespace();
                }

                if (numbers < 3)
                    return false;
            }
        }

        return p.getAddress() - start.getAddress() <= SvgArtCheck::maxColourLength;
    }

    static bool isAlignment (const juce::String& word)
    {
        if (word.equalsIgnoreCase ("none"))
            return true;

        const auto isPlace = [] (const juce::String& s) { return s.equalsIgnoreCase ("Min") || s.equalsIgnoreCase ("Mid") || s.equalsIgnoreCase ("Max"); };

        return word.length() == 8 && (word[0] == 'x' || word[0] == 'X') && (word[4] == 'y' || word[4] == 'Y')
               && isPlace (word.substring (1, 4)) && isPlace (word.substring (5, 8));
    }
};

// The glyphs each typeface has loaded for the documents let through in this process (a typeface
// the font cache let go may still be kept by drawables, and one made anew for the same font
// starts empty: the count never falls short of what a typeface holds), by typeface, and how
// many they are together.
using LoadedGlyphs = std::set<juce::juce_wchar>;

struct KeptGlyphs
{
    std::mutex lock;
    std::map<juce::String, LoadedGlyphs> byTypeface;
    juce::int64 total = 0;
};

KeptGlyphs& keptGlyphs()
{
    static KeptGlyphs kept;
    return kept;
}

bool holdsImage (const juce::XmlElement& parent)
{
    for (auto* e : parent.getChildIterator())
        if (! e->isTextElement() && (e->getTagNameWithoutNamespace().equalsIgnoreCase ("image") || holdsImage (*e)))
            return true;

    return false;
}

// The framework's SVG parser's walk, with what each step costs it added up. Each method follows
// the parser's method of that step (named beside it) and makes the same calls in the same
// order; once a bound is passed the walk stops.
class ArtWalk
{
public:
    ArtWalk (const juce::XmlElement& svg, juce::int64 documentBytes, const SvgArtCheck::ThemeSpend* themeSpend)
        : root { &svg, nullptr },
          theme (themeSpend),
          documentLimit (SvgArtCheck::maxWork + SvgArtCheck::maxWorkPerByte * std::max ((juce::int64) 0, documentBytes)),
          workLimit (theme != nullptr ? std::min (documentLimit, std::max ((juce::int64) 0, SvgArtCheck::maxThemeWork - theme->work)) : documentLimit)
    {
        // The font cache as the theme's documents before left it (their glyphs charged again).
        if (theme != nullptr)
            for (const auto& key : theme->cachedTypefaces)
                typefaces.push_back (key);
    }

    juce::int64 getWork() const noexcept { return work; }
    juce::int64 getTypefacesMade() const noexcept { return typefacesMade; }
    const std::vector<juce::String>& getCachedTypefaces() const noexcept { return typefaces; }

    // The glyphs the document loads that its typefaces did not hold yet, by typeface.
    const std::map<juce::String, LoadedGlyphs>& getNewGlyphs() const noexcept { return newGlyphs; }

    // Null when the document passes; else the first bound it passes.
    const char* refusal()
    {
        if (holdsImage (*root.xml))
            return "image";

        State state;
        walkSvg (state, root);
        return refused ? reason : nullptr;
    }

private:
    Node root;
    const SvgArtCheck::ThemeSpend* theme;
    const juce::int64 documentLimit, workLimit;
    bool refused = false;
    const char* reason = nullptr;
    int depth = 0, useLinks = 0, clipPaths = 0;
    juce::int64 work = 0, pathElements = 0, strokeSegments = 0, drawables = 0, paintValues = 0;
    juce::int64 shapeStrokeSegments = 0, texts = 0, textCharacters = 0;

    // The typefaces the framework's font cache holds (the last ones used, most recent last),
    // and the characters whose glyphs each typeface made in this document has loaded.
    std::vector<juce::String> typefaces;
    std::map<juce::String, LoadedGlyphs> glyphs, newGlyphs;
    juce::int64 typefacesMade = 0, newGlyphCount = 0;

    //==============================================================================
    // Refuses the document, naming the first bound it passes.
    void refuse (const char* why) noexcept
    {
        if (! refused)
            reason = why;

        refused = true;
    }

    bool spend (juce::int64& total, juce::int64 amount, juce::int64 limit, const char* why) noexcept
    {
        total += amount;

        if (total > limit)
            refuse (why);

        return ! refused;
    }

    bool spendWork (juce::int64 amount) noexcept { return spend (work, amount, workLimit, workLimit < documentLimit ? "theme work" : "work"); }

    // A colour value in its form; refused otherwise.
    bool isColour (const juce::String& value)
    {
        if (! ValueScanner (value).isColour())
            refuse ("value form");

        return ! refused;
    }

    // An id a reference names, of at most maxIdLength characters; refused otherwise.
    bool isBoundedId (const juce::String& id)
    {
        if (id.length() > SvgArtCheck::maxIdLength)
            refuse ("value form");

        return ! refused;
    }

    // An element's id compared with the one searched for (String::compare), paid for by the
    // characters compared.
    bool idsMatch (const juce::String& elementId, const juce::String& id)
    {
        auto a = elementId.getCharPointer(), b = id.getCharPointer();
        juce::int64 compared = 1;

        for (; *a == *b && ! a.isEmpty(); ++a, ++b)
            ++compared;

        spendWork (idCharacterWork * compared);
        return *a == *b;
    }

    // A value the parser reads as one number (parseSafeFloat, getCoordLength: each reads it
    // through more than once), of at most maxNumberLength characters; refused otherwise.
    const juce::String& number (const juce::String& value)
    {
        if (value.length() > SvgArtCheck::maxNumberLength)
            refuse ("value form");

        return value;
    }

    float coord (const juce::String& value, float sizeForProportions)
    {
        return coordLength (number (value), sizeForProportions);
    }

    // parseCoord, parseCoords: the next number of a list, as a coordinate.
    bool nextCoord (const State& state, CharPointer& s, float& value, bool allowUnits, bool isX)
    {
        juce::String text;

        if (! nextNumber (s, text, allowUnits))
        {
            value = 0;
            return false;
        }

        value = coord (text, isX ? state.viewBoxW : state.viewBoxH);
        return true;
    }

    bool nextCoords (const State& state, CharPointer& s, juce::Point<float>& p, bool allowUnits)
    {
        return nextCoord (state, s, p.x, allowUnits, true) && nextCoord (state, s, p.y, allowUnits, false);
    }

    // XmlElement::hasAttribute, getStringAttribute: a scan of the element's attributes, comparing
    // each name with the one asked for up to their first difference; paid for by the attributes
    // passed and the characters compared. What a scan finds on an element of many attributes is
    // kept, as the parser scans it again for every lookup that climbs through it.
    struct Scan
    {
        juce::int64 work = 0;
        bool found = false;
        juce::String value;
    };

    Scan scan (const juce::XmlElement& e, juce::StringRef name)
    {
        auto& kept = keptOf (e);

        if (kept.names.size() <= (size_t) keptScanAttributes)
            return scanOf (e, name, kept.names);

        for (const auto& [keptName, keptScan] : kept.scans)
            if (keptName == name)
                return keptScan;

        const auto result = scanOf (e, name, kept.names);
        kept.scans.emplace_back (juce::String (name.text), result);
        return result;
    }

    // The element's attribute names, read once (the names are reachable only by index, each
    // index walking the list from its start: paid for on an element of many attributes).
    struct KeptScans
    {
        std::vector<juce::String> names;
        std::vector<std::pair<juce::String, Scan>> scans;
    };

    KeptScans& keptOf (const juce::XmlElement& e)
    {
        auto found = keptScans.find (&e);

        if (found != keptScans.end())
            return found->second;

        auto& kept = keptScans[&e];
        const auto count = e.getNumAttributes();

        if (count > keptScanAttributes)
            spendWork ((juce::int64) count * count / 2);

        for (int i = 0; i < count; ++i)
            kept.names.push_back (e.getAttributeName (i));

        return kept;
    }

    // What one scan of all the element's attributes costs at most: each name passed and
    // compared up to its length (the names the parser reads from an element are at most 19
    // characters long). Kept for an element of many attributes.
    juce::int64 namesWork (const juce::XmlElement& e)
    {
        const auto count = e.getNumAttributes();
        const auto sum = [&]
        {
            juce::int64 total = 0;

            for (const auto& attributeName : keptOf (e).names)
                total += attributeWork + std::min (20, attributeName.length());

            return total;
        };

        if (count <= keptScanAttributes)
            return count == 0 ? 0 : sum();

        auto found = keptNamesWork.find (&e);

        if (found == keptNamesWork.end())
        {
            spendWork ((juce::int64) count * count / 2);
            found = keptNamesWork.emplace (&e, sum()).first;
        }

        return found->second;
    }

    std::unordered_map<const juce::XmlElement*, juce::int64> keptNamesWork;

    static constexpr int keptScanAttributes = 16;
    std::unordered_map<const juce::XmlElement*, KeptScans> keptScans;

    static Scan scanOf (const juce::XmlElement& e, juce::StringRef name, const std::vector<juce::String>& names)
    {
        Scan result;

        for (int i = 0; i < (int) names.size(); ++i)
        {
            auto a = names[(size_t) i].getCharPointer();
            auto b = name.text;
            result.work += attributeWork;

            for (; *a == *b && ! a.isEmpty(); ++a, ++b)
                ++result.work;

            if (*a == *b)
            {
                result.found = true;
                result.value = e.getAttributeValue (i);
                break;
            }
        }

        return result;
    }

    // XmlElement::getChildByName: the children passed, each tag name compared, paid for.
    const juce::XmlElement* childByName (const Node& xml, juce::StringRef name)
    {
        for (auto* e : xml->getChildIterator())
        {
            if (! spendWork (childPassWork))
                return nullptr;

            if (e->hasTagName (name))
                return e;
        }

        return nullptr;
    }

    // An element's tag name without its namespace, copied (each time the parser asks for it).
    juce::String tagOf (const Node& xml)
    {
        auto tag = xml->getTagNameWithoutNamespace();
        spendWork (tagCharacterWork * (juce::int64) xml->getTagName().getNumBytesAsUTF8());
        return tag;
    }

    // Work is counted in characters scanned; the other steps are weighed against a character
    // by what they take in the parser and the walk together, in the release and the sanitizer
    // build (measured with bench/ArtBench.cpp, each kind at the work bound): an element passed
    // by an id search, a style lookup's step up to the element above, a child added beside
    // another, a character of a transform list copied for each of its entries, a character of a
    // class name compared, a character of an id compared, a character of a tag name copied, a
    // colour read (the search of the colour names), and one read from a colour function (its
    // tokens, each trimmed and read as a number).
    static constexpr juce::int64 searchStepWork = 16, styleStepWork = 24, childWork = 4, transformCharacterWork = 6, compareWork = 2;
    static constexpr juce::int64 idCharacterWork = 4, tagCharacterWork = 6, colourWork = 64, colourFunctionWork = 1024;
    // A child visited by the parser's walk of its parent's children (a text or an element that
    // gives nothing: the parser asks for its tag name and compares it with each kind it knows),
    // a child of a style sheet gathered into its text, an attribute passed by a scan of an
    // element's attributes (each character compared adds one), and a block of the style sheet
    // for an element's class (the block copied and read for the style's entry), and a child
    // passed by a search of an element's children for a tag name. Beside a child's visit the
    // parser reads attributes of the element directly (a shape's coordinates, a link's
    // reference, a transform): paid as directScanWork scans of all its attributes.
    static constexpr juce::int64 childVisitWork = 96, styleChildWork = 24, attributeWork = 2, styleBlockWork = 64, childPassWork = 4, directScanWork = 4;
    // Text: a number of a list of coordinates read, a typeface made (the font file opened and
    // read: 230 us; for a family the system lacks, 4 us), a character measured (an ASCII one
    // found in the typeface's table, any other compared with every glyph it has loaded, up to
    // the 65,535 a font may hold: 50 us, and the fallback font looked up for a family the
    // system lacks) and a glyph loaded from the font (its outline, and its kerning with each
    // character of the font: 140 us in DejaVu Sans). The font cache keeps the ten typefaces
    // used last.
    // A byte of path data read (each number parsed): 40 ns. An element of it built, whatever
    // its bytes, by the check, by the parser and again by the drawing check's walk: 0.35-0.55 us
    // an element (32,000 `h0` of a clip path used four times, two bytes each, took 69 ms: 0.54 us
    // an element built; the same as plain paths 0.35 us), charged 200 more.
    static constexpr juce::int64 pathDataWork = 20, pathElementWork = 200;
    // A gradient's stop read again at each use (the parser reads a linked gradient's stops for
    // every shape it paints): 1.2-1.5 us with its colour and numbers, of which those charge
    // about 400 units; charged 400 more, and its place among the stops read before it.
    static constexpr juce::int64 stopWork = 400;
    static constexpr juce::int64 numberWork = 32, typefaceWork = 115'000, missingTypefaceWork = 2'000, characterWork = 4, glyphSearchWork = 25'000, fallbackWork = 500, glyphLoadWork = 70'000;
    static constexpr size_t cachedTypefaces = 10;

    // One level deeper in the parser's recursion: into an element, or into the search for one.
    struct Level
    {
        explicit Level (ArtWalk& w)
            : walk (w)
        {
            if (++walk.depth > SvgArtCheck::maxWalkDepth)
                walk.refuse ("nesting");
        }

        ~Level() { --walk.depth; }

        ArtWalk& walk;
    };

    // One <use> link followed from within another.
    struct Link
    {
        explicit Link (ArtWalk& w)
            : walk (w)
        {
            if (++walk.useLinks > SvgArtCheck::maxUseChainLength)
                walk.refuse ("nesting");
        }

        ~Link() { --walk.useLinks; }

        ArtWalk& walk;
    };

    // An attribute's value, paid for by its length (the parser reads each one it uses through).
    juce::String attribute (const Node& xml, juce::StringRef name, const juce::String& defaultValue = {})
    {
        auto value = xml->getStringAttribute (name, defaultValue);
        spendWork (value.length());
        return value;
    }

    //==============================================================================
    // applyOperationToChildWithID: the elements below the root depth first; the first that
    // carries the id (a <defs> aside) answers for the search when it is a child of the root,
    // a deeper one only when the operation succeeds on it.
    template <typename Operation>
    bool search (const juce::String& id, Operation&& operation)
    {
        if (tree.empty())
            addToTree (*root.xml);

        return searchBelow (root, 0, id, operation);
    }

    template <typename Operation>
    bool searchBelow (const Node& parent, int parentIndex, const juce::String& id, Operation& operation)
    {
        const Level level (*this);

        for (auto i = tree[(size_t) parentIndex].firstChild; i >= 0; i = tree[(size_t) i].next)
        {
            if (refused || ! spendWork (searchStepWork))
                return false;

            auto& entry = tree[(size_t) i];

            if (! entry.scanned)
            {
                entry.id = scan (*entry.xml, "id");
                entry.scanned = true;
            }

            if (! spendWork (entry.id.work))
                return false;

            const auto child = parent.child (entry.xml);

            if (entry.id.found && idsMatch (entry.id.value, id) && ! entry.xml->hasTagName ("defs"))
                return operation (child);

            if (searchBelow (child, i, id, operation))
                return true;
        }

        return false;
    }

    // The document in the order the searches walk it, each element with its first child, the
    // next of its parent's children, and (once a search has passed it) what looking for its id
    // costs and finds.
    struct TreeEntry
    {
        const juce::XmlElement* xml = nullptr;
        int firstChild = -1, next = -1;
        bool scanned = false;
        Scan id;
    };

    std::vector<TreeEntry> tree;

    int addToTree (const juce::XmlElement& e)
    {
        const auto index = (int) tree.size();
        tree.emplace_back();
        tree.back().xml = &e;
        int last = -1;

        for (auto* child : e.getChildIterator())
        {
            const auto childIndex = addToTree (*child);
            (last < 0 ? tree[(size_t) index].firstChild : tree[(size_t) last].next) = childIndex;
            last = childIndex;
        }

        return index;
    }

    //==============================================================================
    // getStyleAttribute: the element's attribute, else its style attribute's entry, else (with
    // no style attribute) an entry of its class in the style sheet, else the same above it.
    // Each step is paid for as the parser does it; so is the value found.
    juce::String style (const State& state, const Node& xml, juce::StringRef name, const juce::String& defaultValue = {})
    {
        auto value = lookUpStyle (state, xml, name, defaultValue);
        spendWork (value.length());
        return value;
    }

    juce::String lookUpStyle (const State& state, const Node& xml, juce::StringRef name, const juce::String& defaultValue)
    {
        for (auto* n = &xml; n != nullptr; n = n->parent)
        {
            const auto& e = *n->xml;

            // The parser scans the element's attributes for the name (twice when found), for
            // "style" and (with no style attribute) for "class".
            if (! spendWork (styleStepWork))
                return {};

            const auto byName = scan (e, name);

            if (! spendWork (byName.work))
                return {};

            if (byName.found)
            {
                spendWork (byName.work);
                return byName.value;
            }

            const auto styleList = scan (e, "style");

            if (! spendWork (styleList.work))
                return {};

            if (styleList.value.isNotEmpty())
            {
                auto value = valueInList (styleList.value, name, {});

                if (value.isNotEmpty())
                    return value;
            }
            else if (const auto classScan = scan (e, "class"); spendWork (classScan.work) && classScan.found)
            {
                auto value = valueInStyleSheet (state.styleSheet, classScan, name, defaultValue);

                if (value.isNotEmpty())
                    return value;
            }
        }

        return defaultValue;
    }

    static bool isIdentifierChar (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetter (c) || c == '-';
    }

    // getAttributeFromStyleList. Each round searches from the start of the text and indexes it
    // by characters: paid for by the characters up to the match, three times.
    juce::String valueInList (const juce::String& list, juce::StringRef name, const juce::String& defaultValue)
    {
        const auto nameLength = name.length();
        int i = 0;

        for (;;)
        {
            i = list.indexOf (i, name);

            if (! spendWork (3 * (i < 0 ? (juce::int64) list.getNumBytesAsUTF8() : (juce::int64) i) + nameLength))
                return {};

            if (i < 0)
                break;

            if ((i == 0 || ! isIdentifierChar (list[i - 1])) && ! isIdentifierChar (list[i + nameLength]))
            {
                i = list.indexOfChar (i, ':');

                if (i < 0)
                    break;

                auto end = list.indexOfChar (i, ';');

                if (end < 0)
                    end = 0x7ffff;

                auto value = list.substring (i + 1, end).trim();
                spendWork (2 * (juce::int64) i);
                return value;
            }

            ++i;
        }

        return defaultValue;
    }

    // The style sheet's blocks for the class, in order, until one gives a value (or the default).
    // Each block found costs another scan of the element's attributes for its class.
    juce::String valueInStyleSheet (const juce::String& sheet, const Scan& classScan, juce::StringRef name, const juce::String& defaultValue)
    {
        const auto& className = classScan.value;
        const auto classScanWork = classScan.work;

        for (auto i = sheet.getCharPointer(); ! refused;)
        {
            if (! spendWork (styleBlockWork + classScanWork))
                break;

            const auto openBrace = findStyleItem (i, className.getCharPointer());

            if (openBrace.isEmpty())
                break;

            const auto closeBrace = find (openBrace, '}');

            if (closeBrace.isEmpty())
                break;

            auto value = valueInList (juce::String (openBrace + 1, closeBrace), name, defaultValue);

            if (value.isNotEmpty())
                return value;

            i = closeBrace + 1;
        }

        return {};
    }

    // CharacterFunctions::find for an ASCII character, paid for by the characters passed (found
    // by bytes here: no byte of a multi-byte UTF-8 sequence is ASCII).
    CharPointer find (CharPointer p, char c)
    {
        const auto* start = p.getAddress();
        const auto* found = std::strchr (start, c);

        if (found == nullptr)
            found = start + std::strlen (start);

        spendWork (1 + (found - start));
        return CharPointer (found);
    }

    // findStyleItem: the next "." followed by the class name (compared ignoring case) and then,
    // after whitespace, a "{" (returned) or a "," (the next "{" returned); the end when none.
    // Paid for by the characters passed and compared.
    CharPointer findStyleItem (CharPointer source, CharPointer name)
    {
        static const juce::String nothing;
        const auto nameLength = (int) name.length();
        const auto* p = source.getAddress();

        if (! spendWork (nameLength))
            return nothing.getCharPointer();

        for (;;)
        {
            const auto* dot = std::strchr (p, '.');

            if (dot == nullptr)
            {
                const auto* end = p + std::strlen (p);
                spendWork (end - p);
                return CharPointer (end);
            }

            juce::int64 steps = dot + 1 - p;
            p = dot + 1;

            if (startsWithIgnoringCase (CharPointer (p), name, nameLength, steps))
            {
                auto endOfName = CharPointer (p) + nameLength;

                for (; endOfName.isWhitespace(); ++endOfName)
                    ++steps;

                if (*endOfName == '{' || *endOfName == ',')
                {
                    spendWork (steps);
                    return *endOfName == '{' ? endOfName : find (endOfName, '{');
                }
            }

            if (! spendWork (steps))
                return nothing.getCharPointer();
        }
    }

    // CharacterFunctions::compareIgnoreCaseUpTo (text, name, length) == 0, counting the
    // characters compared.
    static bool startsWithIgnoringCase (CharPointer text, CharPointer name, int length, juce::int64& steps)
    {
        for (int k = 0; k < length; ++k)
        {
            steps += compareWork;
            const auto c = text.getAndAdvance();

            if (juce::CharacterFunctions::compareIgnoreCase (c, name.getAndAdvance()) != 0)
                return false;

            if (c == 0)
                break;
        }

        return true;
    }

    // parseColour: a colour in its form (see ValueScanner); only "inherit" reads further (the
    // value of the first element above that has one, read as a colour again).
    void colour (const State& state, const Node& xml, juce::StringRef name)
    {
        const auto value = style (state, xml, name);
        const bool isFunction = value.startsWith ("rgb") || value.startsWith ("hsl");

        if (! isColour (value) || ! spendWork (isFunction ? colourFunctionWork : colourWork) || value != "inherit")
            return;

        for (auto* p = xml.parent; p != nullptr && ! refused; p = p->parent)
        {
            if (style (state, *p, name).isNotEmpty())
            {
                colour (state, *p, name);
                return;
            }
        }
    }

    //==============================================================================
    // parseTransform, on a list in its form (see ValueScanner): each round copies the rest of
    // the text.
    juce::AffineTransform readTransform (juce::String t)
    {
        juce::AffineTransform result;

        if (t.getNumBytesAsUTF8() > (size_t) SvgArtCheck::maxTransformLength || ! ValueScanner (t).isTransformList())
        {
            refuse ("value form");
            return result;
        }

        while (t.isNotEmpty())
        {
            if (! spendWork (transformCharacterWork * t.getNumBytesAsUTF8()))
                return {};

            juce::StringArray tokens;
            tokens.addTokens (t.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false), ", ", "");
            tokens.removeEmptyStrings (true);

            float numbers[6];

            for (int i = 0; i < juce::numElementsInArray (numbers); ++i)
                numbers[i] = safeFloat (tokens[i]);

            juce::AffineTransform trans;

            if (t.startsWithIgnoreCase ("matrix"))
                trans = juce::AffineTransform (numbers[0], numbers[2], numbers[4], numbers[1], numbers[3], numbers[5]);
            else if (t.startsWithIgnoreCase ("translate"))
                trans = juce::AffineTransform::translation (numbers[0], numbers[1]);
            else if (t.startsWithIgnoreCase ("scale"))
                trans = juce::AffineTransform::scale (numbers[0], numbers[tokens.size() > 1 ? 1 : 0]);
            else if (t.startsWithIgnoreCase ("rotate"))
                trans = juce::AffineTransform::rotation (juce::degreesToRadians (numbers[0]), numbers[1], numbers[2]);
            else if (t.startsWithIgnoreCase ("skewX"))
                trans = juce::AffineTransform::shear (std::tan (juce::degreesToRadians (numbers[0])), 0.0f);
            else if (t.startsWithIgnoreCase ("skewY"))
                trans = juce::AffineTransform::shear (0.0f, std::tan (juce::degreesToRadians (numbers[0])));

            result = trans.followedBy (result);
            t = t.fromFirstOccurrenceOf (")", false, false).trimStart();
        }

        return result;
    }

    // addTransform: the element's transform before the ones above it.
    void addTransform (State& state, const Node& xml)
    {
        state.transform = readTransform (xml->getStringAttribute ("transform")).followedBy (state.transform);

        if (! isBounded (state.transform))
            refuse ("magnitude");
    }

    //==============================================================================
    // parseSVGElement: its own viewport, and the coordinate system its view box fits into it.
    void walkSvg (const State& outer, const Node& xml)
    {
        if (! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables"))
            return;

        State inner (outer);

        if (xml->hasAttribute ("transform"))
            addTransform (inner, xml);

        inner.width = coord (attribute (xml, "width", juce::String (inner.width)), outer.viewBoxW);
        inner.height = coord (attribute (xml, "height", juce::String (inner.height)), outer.viewBoxH);

        if (inner.width <= 0)
            inner.width = 100;

        if (inner.height <= 0)
            inner.height = 100;

        juce::Point<float> viewBoxXY, viewBoxSize;

        if (xml->hasAttribute ("viewBox"))
        {
            const auto viewBox = attribute (xml, "viewBox");
            auto p = viewBox.getCharPointer();

            if (nextCoords (outer, p, viewBoxXY, true) && nextCoords (outer, p, viewBoxSize, true) && viewBoxSize.x > 0 && viewBoxSize.y > 0)
            {
                inner.viewBoxW = viewBoxSize.x;
                inner.viewBoxH = viewBoxSize.y;

                const auto placement = attribute (xml, "preserveAspectRatio");

                if (! ValueScanner (placement).isPlacement())
                {
                    refuse ("value form");
                    return;
                }

                const auto flags = placementFlags (placement.trim());

                if (flags != 0)
                    inner.transform = juce::RectanglePlacement (flags)
                                          .getTransformToFit ({ viewBoxXY.x, viewBoxXY.y, viewBoxSize.x, viewBoxSize.y }, { inner.width, inner.height })
                                          .followedBy (inner.transform);
            }
        }
        else
        {
            if (outer.viewBoxW == 0.0f)
                inner.viewBoxW = inner.width;

            if (outer.viewBoxH == 0.0f)
                inner.viewBoxH = inner.height;
        }

        if (! isBounded ({ inner.width, inner.height }) || ! isBounded ({ inner.viewBoxW, inner.viewBoxH }) || ! isBounded (viewBoxXY) || ! isBounded (inner.transform))
        {
            refuse ("magnitude");
            return;
        }

        walkChildren (inner, xml, true);
    }

    // parseSubElements: each child that gives a drawable is added to the parent's, which gathers
    // its children's bounds again, then gets its display and (but in a clip path) its clip path.
    // Returns the number of drawables added.
    int walkChildren (State& state, const Node& xml, bool withClipPaths)
    {
        int added = 0;

        for (auto* e : xml->getChildIterator())
        {
            if (refused)
                break;

            if (! spendWork (childVisitWork) || ! spendWork (directScanWork * namesWork (*e)))
                break;

            const auto child = xml.child (e);

            if (walkElement (state, child))
            {
                if (! spendWork (childWork * added))
                    break;

                ++added;
                style (state, child, "display");

                if (withClipPaths)
                    clipPath (state, child);
            }
        }

        return added;
    }

    // parseSubElement: a shape (a <use> of one included), else a container, else a style
    // sheet; true when it gives a drawable.
    bool walkElement (State& state, const Node& xml)
    {
        const Level level (*this);

        if (refused)
            return false;

        {
            juce::Path path;

            if (pathOf (state, xml, path))
            {
                walkShape (state, xml, path, true);
                return true;
            }
        }

        if (refused)
            return false;

        const auto tag = tagOf (xml);

        if (tag == "g" || tag == "a")
        {
            walkGroup (state, xml, true);
            return true;
        }

        if (tag == "svg")
        {
            walkSvg (state, xml);
            return true;
        }

        if (tag == "text")
            return walkText (state, xml, true);

        if (tag == "switch")
        {
            if (auto* group = childByName (xml, "g"))
            {
                walkGroup (state, xml.child (group), true);
                return true;
            }

            return false;
        }

        if (tag == "use")
        {
            // parseUseOther: a text, else an image (art holds none), at the end of the link.
            if (walkText (state, xml, false))
                return true;

            walkUseOfImage (state, xml, false);
        }

        if (tag == "style")
            readStyleSheet (state, xml);

        if (tag == "defs")
            if (auto* sheet = childByName (xml, "style"))
                readStyleSheet (state, xml.child (sheet));

        return false;
    }

    // parseGroupElement: its children in its coordinate system, then the bounds of all of them
    // gathered again.
    void walkGroup (State& state, const Node& xml, bool withTransform)
    {
        if (withTransform && xml->hasAttribute ("transform"))
        {
            State inner (state);
            addTransform (inner, xml);
            walkGroup (inner, xml, false);
            return;
        }

        if (! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables"))
            return;

        const auto before = drawables;
        walkChildren (state, xml, true);
        spendWork (drawables - before);
    }

    // parseCSSStyle: the text goes before the style sheet read so far. Only text: a style sheet
    // holds no elements.
    void readStyleSheet (State& state, const Node& xml)
    {
        for (auto* e : xml->getChildIterator())
        {
            if (! e->isTextElement())
                refuse ("style sheet");

            if (! spendWork (styleChildWork))
                return;
        }

        const auto text = xml->getAllSubText();

        if (spendWork (text.getNumBytesAsUTF8() + state.styleSheet.getNumBytesAsUTF8()))
            state.styleSheet = text + "\n" + state.styleSheet;
    }

    // parseClipPath, applyClipPath: a clip path's children are drawn (without clip paths of
    // their own) for every element it is named for, in that element's coordinate system.
    void clipPath (State& state, const Node& xml)
    {
        const auto id = urlId (style (state, xml, "clip-path"));

        if (id.isNotEmpty() && isBoundedId (id))
            search (id, [&] (const Node& target) { return applyClipPath (state, target); });
    }

    bool applyClipPath (State& state, const Node& xml)
    {
        if (refused || ! xml->hasTagNameIgnoringNamespace ("clipPath"))
            return false;

        if (! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables"))
            return false;

        ++clipPaths;
        const auto added = walkChildren (state, xml, false);
        --clipPaths;
        return added > 0;
    }

    //==============================================================================
    // parsePathElement: the path of a shape element, or of the shape at the end of a <use>
    // link; false for other elements.
    bool pathOf (const State& state, const Node& xml, juce::Path& path)
    {
        const auto tag = tagOf (xml);

        if (tag == "path")
        {
            const auto data = attribute (xml, "d");
            PathDataScanner scanner (data);

            if (! scanner.followsGrammar())
                refuse ("path data");
            else if (spendWork (pathDataWork * (juce::int64) data.getNumBytesAsUTF8() + pathElementWork * scanner.getElementBound()) && spend (pathElements, scanner.getElementBound(), SvgArtCheck::maxPathElements, "path elements"))
                path = juce::Drawable::parseSVGPath (data);

            style (state, xml, "fill-rule");
            return true;
        }

        if (tag == "rect")
        {
            const bool hasRX = xml->hasAttribute ("rx"), hasRY = xml->hasAttribute ("ry");
            const auto x = length (xml, "x", state.viewBoxW), y = length (xml, "y", state.viewBoxH);
            const auto w = length (xml, "width", state.viewBoxW), h = length (xml, "height", state.viewBoxH);

            if (spend (pathElements, 10, SvgArtCheck::maxPathElements, "path elements"))
            {
                if (hasRX || hasRY)
                {
                    auto rx = length (xml, "rx", state.viewBoxW);
                    auto ry = length (xml, "ry", state.viewBoxH);

                    if (! hasRX)
                        rx = ry;
                    else if (! hasRY)
                        ry = rx;

                    path.addRoundedRectangle (x, y, w, h, rx, ry);
                }
                else
                {
                    path.addRectangle (x, y, w, h);
                }
            }

            return true;
        }

        if (tag == "circle" || tag == "ellipse")
        {
            const bool isCircle = tag == "circle";
            const auto cx = length (xml, "cx", state.viewBoxW), cy = length (xml, "cy", state.viewBoxH);
            const auto rx = length (xml, isCircle ? "r" : "rx", state.viewBoxW);
            const auto ry = isCircle ? rx : length (xml, "ry", state.viewBoxH);

            if (spend (pathElements, 6, SvgArtCheck::maxPathElements, "path elements"))
                path.addEllipse (cx - rx, cy - ry, rx * 2.0f, ry * 2.0f);

            return true;
        }

        if (tag == "line")
        {
            const auto x1 = length (xml, "x1", state.viewBoxW), y1 = length (xml, "y1", state.viewBoxH);
            const auto x2 = length (xml, "x2", state.viewBoxW), y2 = length (xml, "y2", state.viewBoxH);

            if (spend (pathElements, 2, SvgArtCheck::maxPathElements, "path elements"))
            {
                path.startNewSubPath (x1, y1);
                path.lineTo (x2, y2);
            }

            return true;
        }

        if (tag == "polyline" || tag == "polygon")
        {
            polygon (state, xml, tag == "polyline", path);
            return true;
        }

        if (tag == "use")
            return usePath (state, xml, path);

        return false;
    }

    float length (const Node& xml, juce::StringRef name, float sizeForProportions)
    {
        return coord (attribute (xml, name), sizeForProportions);
    }

    // parsePolygon. The points hold only numbers, separators and letters, which the framework's
    // point reader steps through without passing the end.
    void polygon (const State& state, const Node& xml, bool isPolyline, juce::Path& path)
    {
        static const juce::String pointCharacters ("0123456789.,-+eE \t\r\nMmLlHhVvCcSsQqTtAaZz");
        const auto points = attribute (xml, "points");

        if (! points.containsOnly (pointCharacters))
        {
            refuse ("path data");
            return;
        }

        auto p = points.getCharPointer();
        juce::Point<float> point;

        if (nextCoords (state, p, point, true))
        {
            const auto first = point;
            juce::Point<float> last;
            path.startNewSubPath (first);

            while (nextCoords (state, p, point, true))
            {
                if (! spend (pathElements, 1, SvgArtCheck::maxPathElements, "path elements"))
                    return;

                last = point;
                path.lineTo (point);
            }

            if (! isPolyline || first == last)
                path.closeSubPath();
        }
    }

    // parseUsePath: the path of the element the link names, found by an id search.
    bool usePath (const State& state, const Node& xml, juce::Path& path)
    {
        const auto id = linkedId (*xml.xml);

        if (id.isEmpty() || ! isBoundedId (id))
            return false;

        const Link link (*this);
        return search (id, [&] (const Node& target) { return ! refused && pathOf (state, target, path); });
    }

    // parseImage on a <use> and on what its link names, in search of an image (art holds none):
    // through the elements named "use" (ignoring case) it links on, in their coordinate systems.
    void walkUseOfImage (const State& state, const Node& xml, bool withTransform)
    {
        if (refused)
            return;

        if (withTransform && xml->hasAttribute ("transform"))
        {
            State inner (state);
            addTransform (inner, xml);
            walkUseOfImage (inner, xml, false);
            return;
        }

        if (! xml->hasTagName ("use"))
            return;

        translation (xml);
        const auto id = linkedId (*xml.xml);

        if (id.isEmpty() || ! isBoundedId (id))
            return;

        const Link link (*this);
        search (id, [&] (const Node& target)
                {
                    walkUseOfImage (state, target, true);
                    return false;
                });
    }

    // useText, useImage: the link's x and y, numbers within their bounds.
    void translation (const Node& xml)
    {
        for (auto* name : { "x", "y" })
            if (! isBounded (safeFloat (number (attribute (xml, name)))))
                refuse ("magnitude");
    }

    //==============================================================================
    // parseText: a text or a tspan, each text in it drawn and each tspan in it walked again; or,
    // for a <use>, the first element its link names that gives one (through further links).
    // True when it gives a drawable.
    bool walkText (const State& state, const Node& xml, bool withTransform)
    {
        const Level level (*this);

        if (refused)
            return false;

        if (withTransform && xml->hasAttribute ("transform"))
        {
            State inner (state);
            addTransform (inner, xml);
            return walkText (inner, xml, false);
        }

        if (xml->hasTagName ("use"))
        {
            translation (xml);
            const auto id = linkedId (*xml.xml);

            if (id.isEmpty() || ! isBoundedId (id))
                return false;

            const Link link (*this);
            return search (id, [&] (const Node& target) { return walkText (state, target, true); });
        }

        if (! xml->hasTagName ("text") && ! xml->hasTagNameIgnoringNamespace ("tspan"))
            return false;

        // A clip path's text is laid out again whenever a shape is clipped to it, with no cache
        // to keep the layout; art draws its letters as texts or outlines instead.
        if (clipPaths > 0)
        {
            refuse ("text in a clip path");
            return false;
        }

        if (! spend (texts, 1, SvgArtCheck::maxTexts, "texts") || ! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables"))
            return false;

        // The position: the first of each list of coordinates (the element's, or the nearest
        // one's above it).
        for (auto [name, isX] : { std::pair { "x", true }, { "y", false }, { "dx", true }, { "dy", false } })
            if (! isBounded (inheritedCoordinate (state, xml, name, isX)))
                refuse ("magnitude");

        const auto typeface = font (state, xml);
        style (state, xml, "text-anchor");

        if (refused)
            return false;

        for (auto* name : { "id", "display" })
            spendWork (scan (*xml.xml, name).work);

        for (auto* e : xml->getChildIterator())
        {
            if (refused || ! spendWork (childVisitWork))
                break;

            if (e->isTextElement())
                textRun (state, xml, typeface, e->getText().trim());
            else if (e->hasTagNameIgnoringNamespace ("tspan"))
                walkText (state, xml.child (e), true);
        }

        return ! refused;
    }

    // getInheritedAttribute, getCoordList: the attribute of the element or of the nearest one
    // above it that has it (each on the way scanned for it), read as a list of coordinates;
    // the first one (0 for none).
    float inheritedCoordinate (const State& state, const Node& xml, juce::StringRef name, bool isX)
    {
        for (auto* n = &xml; n != nullptr && ! refused; n = n->parent)
        {
            const auto found = scan (*n->xml, name);

            if (! spendWork (found.work) || ! found.found)
                continue;

            spendWork (found.work + found.value.length());
            float first = 0.0f, value = 0.0f;
            int numbers = 0;

            for (auto p = found.value.getCharPointer(); ! refused && nextCoord (state, p, value, true, isX); ++numbers)
            {
                if (numbers == 0)
                    first = value;

                spendWork (numberWork);
            }

            return first;
        }

        return 0.0f;
    }

    // getFont: the family, style, weight and size, then the typeface from the font cache
    // (made anew when the cache holds none of that family and style: the font file opened and
    // read when the system has the family, else a typeface without glyphs, whose text is
    // measured and drawn in the fallback font, looked up again for every character). Returns
    // the typeface's record, and whether its characters go to the fallback font.
    std::pair<juce::String, bool> font (const State& state, const Node& xml)
    {
        const auto family = style (state, xml, "font-family").unquoted();

        if (family.length() > SvgArtCheck::maxFontNameLength)
        {
            refuse ("value form");
            return {};
        }

        const auto italic = style (state, xml, "font-style").containsIgnoreCase ("italic");
        const auto bold = style (state, xml, "font-weight").containsIgnoreCase ("bold");
        coord (style (state, xml, "font-size", "15"), 1.0f);

        if (installedFamilies.isEmpty())
            installedFamilies = juce::Font::findAllTypefaceNames();

        // The framework's names of its default fonts stand for fonts the system has.
        const auto installed = family.isEmpty() || family.startsWithChar ('<') || installedFamilies.contains (family);
        const auto key = family + (italic ? "/italic" : "") + (bold ? "/bold" : "");
        useTypeface (key, installed ? typefaceWork : missingTypefaceWork, installed);

        if (installed)
            return { key, false };

        useTypeface ({}, 0, true);
        return { {}, true };
    }

    // The typeface of the key from the font cache: made anew, at the cost given, when the cache
    // no longer holds it (and kept by the drawables that use it: one made from a font file is
    // counted within the bounds on typefaces; one for a family the system lacks holds no face).
    void useTypeface (const juce::String& key, juce::int64 cost, bool fromFontFile)
    {
        auto found = std::find (typefaces.begin(), typefaces.end(), key);

        if (found == typefaces.end())
        {
            spendWork (cost);
            glyphs[key].clear();
            typefaces.push_back (key);

            if (typefaces.size() > cachedTypefaces)
                typefaces.erase (typefaces.begin());

            if (! fromFontFile)
                return;

            ++typefacesMade;

            if (typefacesMade > SvgArtCheck::maxTypefaces || (theme != nullptr && theme->typefaces + typefacesMade > SvgArtCheck::maxThemeTypefaces))
                refuse ("typefaces");
        }
        else
        {
            std::rotate (found, found + 1, typefaces.end());
        }
    }

    // A glyph the typeface loads: within maxLoadedGlyphs with those every typeface kept for the
    // documents let through before, and within maxTypefaceGlyphs with those of its typeface.
    void loadGlyph (const juce::String& key, juce::juce_wchar c)
    {
        const auto& kept = keptGlyphs();
        const auto found = kept.byTypeface.find (key);
        const auto keptByTypeface = found != kept.byTypeface.end() ? (juce::int64) found->second.size() : 0;

        if (found != kept.byTypeface.end() && found->second.count (c) != 0)
            return;

        auto& added = newGlyphs[key];

        if (added.insert (c).second && (kept.total + ++newGlyphCount > SvgArtCheck::maxLoadedGlyphs || keptByTypeface + (juce::int64) added.size() > SvgArtCheck::maxTypefaceGlyphs))
            refuse ("glyphs");
    }

    juce::StringArray installedFamilies;

    // A text drawn (DrawableText): its colour and opacity, and its width measured, each of its
    // characters looked up in the typeface (past ASCII, among all the glyphs it has loaded; for
    // a family the system lacks, after the fallback font is looked up), each new one loaded
    // from the font.
    void textRun (const State& state, const Node& xml, const std::pair<juce::String, bool>& typeface, const juce::String& text)
    {
        if (! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables") || ! spend (textCharacters, text.length(), SvgArtCheck::maxTextCharacters, "text characters"))
            return;

        colour (state, xml, "fill");
        number (style (state, xml, "fill-opacity", "1"));

        for (auto p = text.getCharPointer(); ! p.isEmpty() && ! refused;)
        {
            const auto c = p.getAndAdvance();
            if (typeface.second)
                useTypeface ({}, 0, true);

            spendWork ((c < 128 ? characterWork : glyphSearchWork) + (typeface.second ? fallbackWork : 0));

            if (glyphs[typeface.first].insert (c).second)
            {
                spendWork (glyphLoadWork);
                loadGlyph (typeface.first, c);
            }
        }
    }

    //==============================================================================
    // parseShape: the path in the element's coordinate system, its fill, its stroke (stroked
    // as the parser makes it) and its dashes (dashed and stroked again).
    void walkShape (const State& state, const Node& xml, juce::Path& path, bool withTransform)
    {
        if (refused)
            return;

        if (withTransform && xml->hasAttribute ("transform"))
        {
            State inner (state);
            addTransform (inner, xml);
            walkShape (inner, xml, path, false);
            return;
        }

        if (! spend (drawables, 1, SvgArtCheck::maxDrawables, "drawables"))
            return;

        path.applyTransform (state.transform);

        if (! hasBoundedPoints (path))
        {
            refuse ("magnitude");
            return;
        }

        shapeStrokeSegments = 0;

        paint (state, xml, path, "fill", "fill-opacity");

        const auto stroke = style (state, xml, "stroke");
        float thickness = 0.0f;
        bool roundJoints = false;

        if (stroke.isNotEmpty() && ! isNone (stroke))
        {
            paint (state, xml, path, "stroke", "stroke-opacity");
            thickness = std::sqrt (std::abs (state.transform.getDeterminant())) * coord (style (state, xml, "stroke-width", "1"), state.viewBoxW);
            roundJoints = style (state, xml, "stroke-linejoin").equalsIgnoreCase ("round");
            style (state, xml, "stroke-linecap");

            if (! isBounded (thickness))
            {
                refuse ("magnitude");
                return;
            }

            if (thickness > 0.0f)
                strokeOutline (path, roundJoints);
        }

        const auto dashList = style (state, xml, "stroke-dasharray");

        if (dashList.isNotEmpty())
        {
            const auto dashes = dashLengths (state, dashList);

            if (! dashes.isEmpty() && spend (paintValues, dashes.size(), SvgArtCheck::maxPaintValues, "paint values") && thickness > 0.0f)
                strokeDashes (path, dashes, roundJoints);
        }
    }

    // getPathFillType: a gradient the value links to, else a colour.
    void paint (const State& state, const Node& xml, const juce::Path& path, juce::StringRef name, juce::StringRef opacityName)
    {
        number (style (state, xml, opacityName));
        number (style (state, xml, "opacity"));

        const auto value = style (state, xml, name);

        if (! isColour (value))
            return;

        const auto id = urlId (value);

        if (id.isNotEmpty())
        {
            const auto isGradient = search (id, [&] (const Node& target)
                                            {
                                                if (! target->hasTagNameIgnoringNamespace ("linearGradient") && ! target->hasTagNameIgnoringNamespace ("radialGradient"))
                                                    return false;

                                                gradient (state, target, path);
                                                return true;
                                            });

            if (isGradient)
                return;
        }

        if (! isNone (value))
            colour (state, xml, name);
    }

    // getGradientFillType: the stops of the gradient it links to and its own, then its geometry.
    void gradient (const State& state, const Node& xml, const juce::Path& path)
    {
        juce::int64 stops = 0;
        const auto linked = linkedId (*xml.xml);

        if (linked.isNotEmpty() && isBoundedId (linked))
            search (linked, [&] (const Node& target) { return addStops (state, target, stops); });

        addStops (state, xml, stops);

        if (refused || ! spend (paintValues, stops + 2, SvgArtCheck::maxPaintValues, "paint values"))
            return;

        const bool radial = xml->hasTagNameIgnoringNamespace ("radialGradient");
        const bool userSpace = xml->getStringAttribute ("gradientUnits").equalsIgnoreCase ("userSpaceOnUse");
        auto w = state.viewBoxW, h = state.viewBoxH, dx = 0.0f, dy = 0.0f;

        if (! userSpace)
        {
            const auto bounds = path.getBounds();
            dx = bounds.getX();
            dy = bounds.getY();
            w = bounds.getWidth();
            h = bounds.getHeight();
        }

        // A coordinate of the gradient: a length of the viewport in user space, else a share of
        // the path's bounds.
        const auto position = [&] (juce::StringRef name, const char* defaultValue, float size, float offset)
        {
            const auto value = attribute (xml, name, defaultValue);
            return offset + (userSpace ? coord (value, size) : size * coord (value, 1.0f));
        };

        juce::Point<float> point1, point2;

        if (radial)
        {
            point1 = { position ("cx", "50%", w, dx), position ("cy", "50%", h, dy) };
            point2 = point1 + juce::Point<float> (coord (attribute (xml, "r", "50%"), w), 0.0f);
        }
        else
        {
            point1 = { position ("x1", "0%", w, dx), position ("y1", "0%", h, dy) };
            point2 = { position ("x2", "100%", w, dx), position ("y2", "0%", h, dy) };

            if (point1 == point2)
                return;
        }

        const auto transform = readTransform (attribute (xml, "gradientTransform"));

        if (refused)
            return;

        if (! radial)
        {
            // As the parser turns the gradient's line into its coordinate system.
            const auto perpendicular = juce::Point<float> (point2.y - point1.y, point1.x - point2.x).transformedBy (transform.withAbsoluteTranslation (0, 0));
            const auto newPoint1 = point1.transformedBy (transform);
            const auto newPoint2 = point2.transformedBy (transform);
            const auto scale = perpendicular.getDotProduct (newPoint2 - newPoint1) / perpendicular.getDotProduct (perpendicular);

            point1 = newPoint1;
            point2 = newPoint2 - perpendicular * scale;
        }

        if (! isBounded (transform) || ! isBounded (point1) || ! isBounded (point2))
            refuse ("magnitude");
    }

    // addGradientStopsIn: each stop's colour and opacity, sorted in among the others.
    bool addStops (const State& state, const Node& xml, juce::int64& stops)
    {
        if (refused || ! spendWork (childPassWork * xml->getNumChildElements()))
            return false;

        bool found = false;

        for (auto* e : xml->getChildWithTagNameIterator ("stop"))
        {
            const auto stop = xml.child (e);
            colour (state, stop, "stop-color");
            number (style (state, stop, "stop-opacity", "1"));
            number (attribute (stop, "offset"));

            if (! spendWork (stopWork + stops))
                return false;

            ++stops;
            found = true;
        }

        return found;
    }

    // parseDashArray: lengths until one does not read; one of zero or less is no dash array,
    // and among several each such is a dot, taken from its neighbour.
    juce::Array<float> dashLengths (const State& state, const juce::String& list)
    {
        if (list.equalsIgnoreCase ("null") || isNone (list))
            return {};

        juce::Array<float> lengths;

        for (auto t = list.getCharPointer();;)
        {
            float value;

            if (! nextCoord (state, t, value, true, true))
                break;

            lengths.add (value);
            t.incrementToEndOfWhitespace();

            if (*t == ',')
                ++t;
        }

        for (int i = 0; i < lengths.size(); ++i)
        {
            auto& dash = lengths.getReference (i);

            if (! std::isfinite (dash))
            {
                refuse ("magnitude");
                return {};
            }

            if (dash <= 0)
            {
                if (lengths.size() == 1)
                    return {};

                const float nonZeroLength = 0.001f;
                dash = nonZeroLength;
                const int pairedIndex = i ^ 1;

                if (juce::isPositiveAndBelow (pairedIndex, lengths.size()) && lengths[pairedIndex] > nonZeroLength)
                    lengths.getReference (pairedIndex) -= nonZeroLength;
            }
        }

        return lengths;
    }

    // The segments DrawableShape strokes the outline in.
    static juce::PathFlatteningIterator flattened (const juce::Path& path)
    {
        return juce::PathFlatteningIterator (path, {}, juce::Path::defaultToleranceForMeasurement / 4.0f);
    }

    // A segment of the shape's stroke, counted in all and for the shape.
    bool spendStrokeSegments (juce::int64 amount)
    {
        return spend (shapeStrokeSegments, amount, SvgArtCheck::maxShapeStrokeSegments, "stroke segments") && spend (strokeSegments, amount, SvgArtCheck::maxStrokeSegments, "stroke segments");
    }

    // What the stroker makes of one segment of the outline: the segment, and at a round joint
    // with the one before a point for every tenth of a radian it turns (as PathStrokeType
    // rounds a joint), with the two ends of each subpath.
    class StrokedSegments
    {
    public:
        explicit StrokedSegments (bool roundJointsToUse)
            : roundJoints (roundJointsToUse) {}

        juce::int64 of (const juce::PathFlatteningIterator& it)
        {
            juce::int64 segments = 1;

            if (it.subPathIndex == 0)
            {
                segments += 2;
                hasDirection = false;
            }

            const auto dx = it.x2 - it.x1, dy = it.y2 - it.y1;

            if (dx * dx + dy * dy > 0.0001f)
            {
                const auto direction = std::atan2 (dy, dx);

                if (roundJoints && hasDirection)
                {
                    auto turn = std::abs (direction - lastDirection);

                    if (turn > juce::MathConstants<float>::pi)
                        turn = juce::MathConstants<float>::twoPi - turn;

                    segments += (juce::int64) (turn / 0.1f);
                }

                lastDirection = direction;
                hasDirection = true;
            }

            return segments;
        }

    private:
        bool roundJoints, hasDirection = false;
        float lastDirection = 0.0f;
    };

    void strokeOutline (const juce::Path& path, bool roundJoints)
    {
        StrokedSegments stroked (roundJoints);

        for (auto it = flattened (path); it.next();)
            if (! spendStrokeSegments (stroked.of (it)))
                return;
    }

    // PathStrokeType::createDashedStroke, step for step in the same arithmetic, without the
    // path it makes. Each dash is a subpath of the dashed outline, stroked with its two sides
    // and two ends (eight segments counted), and each segment of the outline passed is one more
    // of the dashed outline and of its stroke. Lengths too small to move the dash position on in
    // single precision (which had the framework add segments for ever) run into the bound.
    void strokeDashes (const juce::Path& path, const juce::Array<float>& dashes, bool roundJoints)
    {
        auto it = flattened (path);
        StrokedSegments stroked (roundJoints);
        int dashNum = 0;
        float pos = 0.0f, lineLen = 0.0f, lineEndPos = 0.0f;

        for (;;)
        {
            const float dashLen = dashes[dashNum++ % dashes.size()];

            if (! spendStrokeSegments (8))
                return;

            if (dashLen <= 0)
                continue;

            pos += dashLen;

            while (pos > lineEndPos)
            {
                if (! it.next())
                    return;

                if (! spendStrokeSegments (1 + stroked.of (it)))
                    return;

                lineLen = juce::juce_hypot (it.x2 - it.x1, it.y2 - it.y1);
                lineEndPos += lineLen;
            }
        }
    }
};
} // namespace

juce::String SvgArtCheck::refusal (const juce::XmlElement& svg, juce::int64 documentBytes, ThemeSpend* theme)
{
    auto& kept = keptGlyphs();
    const std::lock_guard<std::mutex> hold (kept.lock);

    ArtWalk walk (svg, documentBytes, theme);
    const auto* why = walk.refusal();

    if (theme != nullptr)
        theme->work += walk.getWork();

    if (why != nullptr)
        return why;

    // The parser makes what the walk counted: the typefaces and the glyphs they load stay.
    for (const auto& [key, added] : walk.getNewGlyphs())
    {
        auto& loaded = kept.byTypeface[key];
        const auto before = loaded.size();
        loaded.insert (added.begin(), added.end());
        kept.total += (juce::int64) (loaded.size() - before);
    }

    if (theme != nullptr)
    {
        theme->typefaces += walk.getTypefacesMade();
        theme->cachedTypefaces.clear();

        for (const auto& key : walk.getCachedTypefaces())
            theme->cachedTypefaces.add (key);
    }

    return {};
}
