#include "controls/ThemeArt.h"

#include "processor/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Deeper reference chains than this are refused: the framework's parser recurses once per
// link (and walks the whole document for each), so a long chain costs stack and time.
constexpr int maxUseChainLength = 64;

bool isUseElement (const juce::XmlElement& e)
{
    return e.getTagNameWithoutNamespace().equalsIgnoreCase ("use");
}

// The id a <use> links to, as the framework's SVG parser reads it.
juce::String linkedId (const juce::XmlElement& e)
{
    const auto link = e.getStringAttribute ("xlink:href");
    return link.startsWithChar ('#') ? link.substring (1) : juce::String();
}

// The elements below the root the framework's parser can find for an id: those carrying it
// that are no <defs>, depth first.
void collectIds (const juce::XmlElement& parent, std::map<juce::String, juce::Array<const juce::XmlElement*>>& byId)
{
    for (auto* e : parent.getChildIterator())
    {
        if (e->hasAttribute ("id") && ! e->hasTagName ("defs"))
            byId[e->getStringAttribute ("id")].add (e);

        collectIds (*e, byId);
    }
}

void collectUses (const juce::XmlElement& parent, juce::Array<const juce::XmlElement*>& uses)
{
    for (auto* e : parent.getChildIterator())
    {
        if (isUseElement (*e))
            uses.add (e);

        collectUses (*e, uses);
    }
}

// Case-insensitive order of full paths: each character compared in upper case, a path that is
// a prefix of another first.
bool pathComesFirst (const juce::File& a, const juce::File& b)
{
    auto p = a.getFullPathName().getCharPointer();
    auto q = b.getFullPathName().getCharPointer();

    for (;;)
    {
        const auto c = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());

        if (c != d || c == 0)
            return c < d;
    }
}
} // namespace

bool hasUnsafeUseChain (const juce::XmlElement& svg)
{
    std::map<juce::String, juce::Array<const juce::XmlElement*>> byId;
    collectIds (svg, byId);

    juce::Array<const juce::XmlElement*> uses;
    collectUses (svg, uses);

    // The framework's search for an id does not always stop at its first element: below the
    // root, an element that gives the asking <use> nothing to draw (a group, a shape asked for
    // text) lets it go on to a later element of that id. Which one a <use> reaches then depends
    // on how it is drawn, so a link to an id that several elements carry is refused outright.
    // With one element per id each <use> links to at most one element, and only a <use> target
    // is followed further, so the links form chains: walk each one, remembering the <use>
    // elements known to end.
    std::set<const juce::XmlElement*> endsWell;

    for (auto* start : uses)
    {
        std::set<const juce::XmlElement*> onPath;
        const juce::XmlElement* current = start;

        while (current != nullptr && isUseElement (*current) && endsWell.count (current) == 0)
        {
            if (! onPath.insert (current).second || (int) onPath.size() > maxUseChainLength)
                return true;

            const auto id = linkedId (*current);
            const auto found = id.isEmpty() ? byId.end() : byId.find (id);

            if (found != byId.end() && found->second.size() > 1)
                return true;

            current = found != byId.end() ? found->second.getFirst() : nullptr;
        }

        endsWell.insert (onPath.begin(), onPath.end());
    }

    return false;
}

namespace
{
bool isClipPathElement (const juce::XmlElement& e)
{
    return e.getTagNameWithoutNamespace().equalsIgnoreCase ("clipPath");
}

// Whether the element's own attributes (a "clip-path" attribute, or one inside "style") may
// name a clip path.
bool namesClipPath (const juce::XmlElement& e)
{
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (e.getAttributeName (i).containsIgnoreCase ("clip-path") || e.getAttributeValue (i).containsIgnoreCase ("clip-path"))
            return true;

    return false;
}

bool anyElementNamesClipPath (const juce::XmlElement& parent)
{
    if (namesClipPath (parent))
        return true;

    for (auto* e : parent.getChildIterator())
        if (anyElementNamesClipPath (*e))
            return true;

    return false;
}

bool styleSheetNamesClipPath (const juce::XmlElement& parent)
{
    for (auto* e : parent.getChildIterator())
    {
        if (e->getTagNameWithoutNamespace().equalsIgnoreCase ("style") && e->getAllSubText().containsIgnoreCase ("clip-path"))
            return true;

        if (styleSheetNamesClipPath (*e))
            return true;
    }

    return false;
}

// The framework draws a clip path's children without their own clip paths, but the elements
// below them (in a group, a nested svg) with theirs.
bool holdsElementsBelowItsChildren (const juce::XmlElement& clipPath)
{
    for (auto* child : clipPath.getChildIterator())
        for (auto* grandChild : child->getChildIterator())
            if (! grandChild->isTextElement())
                return true;

    return false;
}

bool hasClipPathInside (const juce::XmlElement& parent, bool namedAbove, bool namedInStyleSheet)
{
    for (auto* e : parent.getChildIterator())
    {
        const bool named = namedAbove || namesClipPath (*e);

        if (isClipPathElement (*e) && holdsElementsBelowItsChildren (*e) && (named || namedInStyleSheet || anyElementNamesClipPath (*e)))
            return true;

        if (hasClipPathInside (*e, named, namedInStyleSheet))
            return true;
    }

    return false;
}
} // namespace

bool mayNestClipPaths (const juce::XmlElement& svg)
{
    // An element inside a clip path takes a clip path from its own attributes, from those of
    // any element above it (inside or outside the clip path) or from a style sheet; one that
    // names the clip path it sits in (or one naming that one back) had the framework's parser
    // draw it again and again until the stack was gone.
    return hasClipPathInside (svg, namesClipPath (svg), styleSheetNamesClipPath (svg));
}

namespace
{
// Path data as the SVG path grammar writes it: a moveto first, then commands, each with whole
// groups of the numbers it takes (a closepath none), numbers read greedily as the framework's
// path parser reads them. On other data that parser skips characters blindly (after a
// horizontal or vertical line command without its number, a command letter too, and then past
// the end of the text) and draws from the origin when no moveto comes first. Two of the
// grammar's forms it draws its own way, as art made for it has always been drawn: a line
// after a closepath without a moveto goes on from the closed subpath, and an arc of a
// negative radius is a straight line.
class PathDataScanner
{
public:
    explicit PathDataScanner (const juce::String& data)
        : p (data.getCharPointer()) {}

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

            if (numbers > 0)
            {
                // The letter, optional whitespace, then one or more whole argument groups with
                // optional separators between them (a comma only before another group).
                skipWhitespace();

                do
                {
                    if (! readGroup (command, numbers))
                        return false;
                } while (nextGroupFollows());
            }

            skipWhitespace();
        }

        return true;
    }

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

    bool readDigits()
    {
        const auto start = p;

        while (isDigit (*p))
            ++p;

        return p != start;
    }

    // sign? (digits ("." digits?)? | "." digits) exponent?, read greedily as the framework
    // reads numbers: an "e" that no exponent follows is left unread (and so refused).
    bool readNumber()
    {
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

        return true;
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

    juce::String::CharPointerType p;
};
} // namespace

// Path data must follow the path grammar (above); point lists hold only numbers, separators
// and letters, which the framework's point reader steps through without passing the end.
static bool hasWellFormedPathData (const juce::XmlElement& element)
{
    static const juce::String pointCharacters ("0123456789.,-+eE \t\r\nMmLlHhVvCcSsQqTtAaZz");

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i).fromLastOccurrenceOf (":", false, false);
        const auto& value = element.getAttributeValue (i);

        if (name == "d" && ! PathDataScanner (value).followsGrammar())
            return false;

        if (name == "points" && ! value.containsOnly (pointCharacters))
            return false;
    }

    for (const auto* child : element.getChildIterator())
        if (! hasWellFormedPathData (*child))
            return false;

    return true;
}

static bool hasDrawableSize (juce::Rectangle<float> bounds)
{
    constexpr float largest = 1.0e6f, smallest = 1.0e-3f;
    const float edges[] { bounds.getX(), bounds.getY(), bounds.getRight(), bounds.getBottom() };

    for (auto edge : edges)
        if (! std::isfinite (edge) || std::abs (edge) > largest)
            return false;

    return bounds.isEmpty() || (bounds.getWidth() >= smallest && bounds.getHeight() >= smallest);
}

std::unique_ptr<juce::Drawable> parseSvgText (const juce::String& text)
{
    const auto xml = SafeXml::parse (text);

    if (xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("svg") || hasUnsafeUseChain (*xml) || mayNestClipPaths (*xml) || ! hasWellFormedPathData (*xml))
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);

    // Art is scaled to its control: shapes at absurd coordinates or of vanishing size would make
    // that scale overflow the renderer's integer clip arithmetic.
    if (drawable != nullptr && ! hasDrawableSize (drawable->getDrawableBounds()))
        return {};

    return drawable;
}

std::unique_ptr<juce::Drawable> parseSvgFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseSvgText (file.loadFileAsString());
}

juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name)
{
    const auto exact = folder.getChildFile (name);

    if (exact.exists() || ! folder.isDirectory())
        return exact;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().equalsIgnoreCase (name))
            return entry.getFile();

    return exact;
}

void appendSvgDrawable (const juce::File& folder, std::unique_ptr<juce::Drawable>& slot, const juce::String& fileName)
{
    slot = parseSvgFile (findChildIgnoringCase (folder, fileName));
}

const juce::Array<ArtFamily>& ThemeArt::getFamilies()
{
    static const juce::Array<ArtFamily> families { ArtFamily::knobs, ArtFamily::buttons, ArtFamily::combos, ArtFamily::background, ArtFamily::modLabels, ArtFamily::digitalKnob, ArtFamily::logo };
    return families;
}

juce::String ThemeArt::getFolderName (ArtFamily family)
{
    switch (family)
    {
        case ArtFamily::knobs:
            return "Knobs";
        case ArtFamily::buttons:
            return "Buttons";
        case ArtFamily::combos:
            return "Combos";
        case ArtFamily::background:
            return "Background";
        case ArtFamily::modLabels:
            return "ModLabels";
        case ArtFamily::digitalKnob:
            return "DigitalKnob";
        case ArtFamily::logo:
            return "Logo";
    }

    return {};
}

const juce::StringArray& ThemeArt::getFileNames (ArtFamily family)
{
    static const juce::StringArray knobs { "Movable.svg", "Back.svg", "BackCentered.svg", "Pointer.svg", "LabelBack.svg" };
    static const juce::StringArray buttons { "BackgroundOff.svg", "BackgroundOn.svg" };
    static const juce::StringArray combos { "BackCombo.svg" };
    static const juce::StringArray single { "Back.svg" };
    static const juce::StringArray labels { "Back.svg", "BackHover.svg" };
    static const juce::StringArray logo { "Logo.svg" };

    switch (family)
    {
        case ArtFamily::knobs:
            return knobs;
        case ArtFamily::buttons:
            return buttons;
        case ArtFamily::combos:
            return combos;
        case ArtFamily::background:
            return single;
        case ArtFamily::modLabels:
            return labels;
        case ArtFamily::digitalKnob:
            return single;
        case ArtFamily::logo:
            return logo;
    }

    return single;
}

ThemeArt::ThemeArt (ArtFamily familyToLoad)
    : family (familyToLoad) {}

void ThemeArt::load (const juce::File& svgFolder)
{
    ++loadCount;
    table.clear();
    nameMap.clear();
    numberMap.clear();

    const auto familyFolder = findChildIgnoringCase (svgFolder, getFolderName (family));

    if (! familyFolder.isDirectory())
        return;

    std::vector<juce::File> folders;

    for (const auto& entry : juce::RangedDirectoryIterator (familyFolder, true, "*", juce::File::findDirectories, juce::File::FollowSymlinks::noCycles))
        folders.push_back (entry.getFile());

    std::sort (folders.begin(), folders.end(), pathComesFirst);

    const auto& fileNames = getFileNames (family);

    for (const auto& folder : folders)
    {
        const auto number = (int) table.size();
        const auto name = folder.getFileName();
        nameMap.emplace (name, number);
        numberMap.emplace (number, name);

        Record record ((size_t) fileNames.size());

        for (int slot = 0; slot < fileNames.size(); ++slot)
            appendSvgDrawable (folder, record[(size_t) slot], fileNames[slot]);

        table.push_back (std::move (record));
    }
}

const juce::Drawable* ThemeArt::getDrawable (int artSet, int slot) const
{
    if (artSet < 0 || artSet >= (int) table.size())
        return nullptr;

    const auto& record = table[(size_t) artSet];

    if (slot < 0 || slot >= (int) record.size())
        return nullptr;

    return record[(size_t) slot].get();
}

int ThemeArt::resolveArtSet (const juce::String& name)
{
    return nameMap.emplace (name, 0).first->second;
}

juce::String ThemeArt::getArtSetName (int artSet) const
{
    const auto found = numberMap.find (artSet);
    return found != numberMap.end() ? found->second : juce::String();
}
