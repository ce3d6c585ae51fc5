#include "controls/ThemeArt.h"

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace
{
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

// The clip path a drawable keeps (the framework gives no way to read it but to its own kinds).
struct ClipPathOf : juce::Drawable
{
    static constexpr auto member = &ClipPathOf::drawableClipPath;
};
} // namespace

// Lists the files and folders of a folder, hidden ones left out, into `entries`: each entry
// listed, hidden or not, is taken from `entriesLeft`, and a folder whose listing would take more
// than is left gives false (and nothing).
static bool listFolder (const juce::File& folder, int& entriesLeft, juce::Array<juce::File>& entries)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (--entriesLeft < 0)
        {
            entriesLeft = 0;
            entries.clear();
            return false;
        }

        if (! entry.isHidden())
            entries.add (entry.getFile());
    }

    return true;
}

// Each real folder once, by its identity on the drive, where the walk first finds it, so links
// back into the tree, to a folder already found or between folders outside it name no further
// art set and are never walked again (a folder found beside a link to it keeps its own name).
// The walk stops after maxFoldersWalked folders, however many children one folder has, so a
// link to the root of a drive or a chain of thousands of nested folders costs no more than that;
// its listings stop after maxFolderEntries entries, however many files the folders hold.
std::vector<ThemeArt::ArtFolder> ThemeArt::listArtFolders (const juce::File& familyFolder)
{
    using Identity = std::pair<dev_t, ino_t>;
    std::set<Identity> found;
    std::vector<ArtFolder> folders;
    std::vector<bool> listed, entered;
    std::vector<size_t> toEnter;
    int entriesLeft = maxFolderEntries;

    const auto isNew = [&found] (const juce::File& folder)
    {
        struct stat info {};
        return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0
            && found.insert ({ info.st_dev, info.st_ino }).second;
    };

    isNew (familyFolder);
    folders.push_back ({ familyFolder, {} });
    listed.push_back (false);
    entered.push_back (false);
    toEnter.push_back (0);

    while (! toEnter.empty() && folders.size() <= (size_t) ThemeArt::maxFoldersWalked)
    {
        const auto index = toEnter.back();
        toEnter.pop_back();

        juce::Array<juce::File> entries;
        entered[index] = true;
        listed[index] = listFolder (folders[index].folder, entriesLeft, entries);

        // Real folders before links to them, so a folder keeps its own name.
        std::vector<juce::File> children;

        for (const auto& entry : entries)
            if (entry.isDirectory())
                children.push_back (entry);

        folders[index].entries = std::move (entries);
        std::sort (children.begin(), children.end(), pathComesFirst);
        std::stable_partition (children.begin(), children.end(), [] (const juce::File& child) { return ! child.isSymbolicLink(); });
        const auto firstNew = folders.size();

        for (const auto& child : children)
        {
            if (folders.size() <= (size_t) ThemeArt::maxFoldersWalked && isNew (child))
            {
                folders.push_back ({ child, {} });
                listed.push_back (false);
                entered.push_back (false);
            }
        }

        for (auto i = folders.size(); i > firstNew; --i)
            toEnter.push_back (i - 1);
    }

    // The folders found but not entered are listed for their files.
    for (size_t i = 1; i < folders.size(); ++i)
        if (! entered[i])
            listed[i] = listFolder (folders[i].folder, entriesLeft, folders[i].entries);

    std::vector<ArtFolder> artFolders;

    for (size_t i = 1; i < folders.size(); ++i)
        if (listed[i])
            artFolders.push_back (std::move (folders[i]));

    std::sort (artFolders.begin(), artFolders.end(), [] (const ArtFolder& a, const ArtFolder& b) { return pathComesFirst (a.folder, b.folder); });
    return artFolders;
}

std::vector<juce::File> ThemeArt::findArtFolders (const juce::File& familyFolder)
{
    std::vector<juce::File> folders;

    for (const auto& found : listArtFolders (familyFolder))
        folders.push_back (found.folder);

    return folders;
}

static bool hasDrawableSize (juce::Rectangle<float> bounds)
{
    constexpr float largest = SvgArtCheck::maxCoordinate, smallest = 1.0e-3f;
    const float edges[] { bounds.getX(), bounds.getY(), bounds.getRight(), bounds.getBottom() };

    for (auto edge : edges)
        if (! std::isfinite (edge) || std::abs (edge) > largest)
            return false;

    return bounds.isEmpty() || (bounds.getWidth() >= smallest && bounds.getHeight() >= smallest);
}

// The floats a path keeps: each element's marker and its points.
static juce::int64 countPathFloats (const juce::Path& path)
{
    juce::int64 floats = 0;

    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:
                floats += 3;
                break;
            case juce::Path::Iterator::quadraticTo:
                floats += 5;
                break;
            case juce::Path::Iterator::cubicTo:
                floats += 7;
                break;
            case juce::Path::Iterator::closePath:
                floats += 1;
                break;
        }
    }

    return floats;
}

juce::int64 ThemeArt::estimateMemory (const juce::Drawable& drawable)
{
    juce::int64 bytes = bytesPerDrawable;

    if (const auto* shape = dynamic_cast<const juce::DrawablePath*> (&drawable))
    {
        bytes += bytesPerPathFloat * (countPathFloats (shape->getPath()) + countPathFloats (shape->getStrokePath()));

        // Each shape keeps its own copy of its gradients' stops.
        for (const auto& fill : { shape->getFill(), shape->getStrokeFill() })
            if (fill.isGradient())
                bytes += bytesPerGradientStop * fill.gradient->getNumColours();
    }
    else if (const auto* image = dynamic_cast<const juce::DrawableImage*> (&drawable))
        bytes += 4 * (juce::int64) image->getImage().getWidth() * image->getImage().getHeight();

    for (const auto* child : drawable.getChildren())
        if (const auto* childDrawable = dynamic_cast<const juce::Drawable*> (child))
            bytes += estimateMemory (*childDrawable);

    // A clip path is no child: the drawable keeps its own copy, built for it alone.
    if (const auto* clipPath = (drawable.*ClipPathOf::member).get())
        bytes += estimateMemory (*clipPath);

    return bytes;
}

// Whether the theme has work left for that many bytes read (copied and decoded, or checked and
// parsed as XML), which it then spends.
static bool spendRead (SvgArtCheck::ThemeSpend* theme, juce::int64 bytes)
{
    if (theme == nullptr)
        return true;

    theme->work += SvgArtCheck::readWorkPerByte * bytes;
    return theme->work <= SvgArtCheck::maxThemeWork;
}

// parseSvgText, giving also the drawing work of art it keeps, in all the controls that show it.
static std::unique_ptr<juce::Drawable> parseArt (const juce::String& text, const ArtDrawCheck::Drawing& drawing, SvgArtCheck::ThemeSpend* theme, juce::int64& drawingWork, juce::int64& glyphSlots)
{
    // The text is paid for as it was decoded (a file in UTF-16 may give half as many bytes
    // again), whether it is read further or not.
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();

    if (! spendRead (theme, bytes) || bytes > SvgArtCheck::maxFileSize)
        return {};

    // A document type declaration is taken out and its entities written out: the text made of it
    // is checked and parsed again, and read as its bytes are, when the theme has work left for it.
    juce::int64 madeBytes = 0;
    int distinctNames = 0;
    const auto roomForMade = theme != nullptr ? std::max ((juce::int64) 0, SvgArtCheck::maxThemeWork - theme->work) / SvgArtCheck::readWorkPerByte
                                              : std::numeric_limits<juce::int64>::max();
    const auto xml = SafeXml::parse (text, SafeXml::Use::readOnly, roomForMade, madeBytes, distinctNames);

    // Each name the parser put into the framework's name pool moved the program's names that
    // sort after it, and moves them again when the pool is collected before the next document.
    if (theme != nullptr)
        theme->work += SvgArtCheck::nameWork * distinctNames;

    if (! spendRead (theme, madeBytes) || xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("svg") || ! SvgArtCheck::allows (*xml, bytes, theme))
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);

    // Art is scaled to its control: shapes at absurd coordinates or of vanishing size would make
    // that scale overflow the renderer's integer clip arithmetic.
    if (drawable == nullptr || ! hasDrawableSize (drawable->getDrawableBounds()))
        return {};

    // Each shape is filled through an edge table as tall as the control, as wide in every row
    // as the row with the most edges: art whose shapes cross the same rows too often would take
    // gigabytes drawn over the whole editor, and art drawn in many controls costs in each.
    const auto cost = ArtDrawCheck::measure (*drawable, drawing);

    // Counting the edges of every row a line crosses, and sweeping a turned part over its
    // angles, take the check time of its own, whether the art is kept or not: the theme pays it
    // with its reading.
    if (theme != nullptr)
        theme->work += SvgArtCheck::countedEdgeWork * cost.edges + SvgArtCheck::sweptLineWork * cost.sweptLines + SvgArtCheck::sweptRowWork * cost.sweptRows;

    if (ArtDrawCheck::refusal (cost, drawing).isNotEmpty())
        return {};

    drawingWork = (juce::int64) std::max (1, drawing.controls) * cost.work();
    glyphSlots = cost.cachedGlyphs;
    return drawable;
}

// parseSvgFile, giving also the drawing work of art it keeps and the glyph cache's slots it holds.
static std::unique_ptr<juce::Drawable> readArt (const juce::File& file, const ArtDrawCheck::Drawing& drawing, SvgArtCheck::ThemeSpend* theme, juce::int64& drawingWork, juce::int64& glyphSlots)
{
    // A theme that has spent its work reads no more.
    if (theme != nullptr && theme->work >= SvgArtCheck::maxThemeWork)
        return {};

    // Every byte read is copied and decoded (a zero ends the text, not the decoding; UTF-16
    // decodes to up to half as many bytes again): paid for before it is decoded, and the text
    // then as it is read.
    const auto bytes = OutsideFile::read (file, SvgArtCheck::maxFileSize);

    if (! bytes.has_value() || ! spendRead (theme, (juce::int64) bytes->getSize()))
        return {};

    juce::MemoryInputStream in (*bytes, false);
    return parseArt (in.readEntireStreamAsString(), drawing, theme, drawingWork, glyphSlots);
}

std::unique_ptr<juce::Drawable> parseSvgText (const juce::String& text, const ArtDrawCheck::Drawing& drawing, SvgArtCheck::ThemeSpend* theme)
{
    juce::int64 drawingWork = 0, glyphSlots = 0;
    return parseArt (text, drawing, theme, drawingWork, glyphSlots);
}

std::unique_ptr<juce::Drawable> parseSvgFile (const juce::File& file, const ArtDrawCheck::Drawing& drawing, SvgArtCheck::ThemeSpend* theme)
{
    juce::int64 drawingWork = 0, glyphSlots = 0;
    return readArt (file, drawing, theme, drawingWork, glyphSlots);
}

juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name)
{
    const auto exact = folder.getChildFile (name);

    if (exact.exists() || ! folder.isDirectory())
        return exact;

    int listed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (entry.getFile().getFileName().equalsIgnoreCase (name))
            return entry.getFile();

        if (++listed >= ThemeArt::maxFolderEntries)
            break;
    }

    return exact;
}

void appendSvgDrawable (const juce::File& folder, std::unique_ptr<juce::Drawable>& slot, const juce::String& fileName, const ArtDrawCheck::Drawing& drawing)
{
    slot = parseSvgFile (findChildIgnoringCase (folder, fileName), drawing);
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

ArtDrawCheck::Drawing ThemeArt::getDrawing (ArtFamily family, int slot)
{
    using Fit = ArtDrawCheck::Fit;

    // The largest control of each family when the editor is as tall as a 4K screen (2400 x
    // 2160), and the most of them shown at once (measured over every panel and waveform view).
    // A knob draws its art into its slider (four fifths of the knob), the label back over the
    // knob's label.
    switch (family)
    {
        case ArtFamily::knobs:
            if (slot == knobMovable || slot == knobPointer)
                return { 130, 130, Fit::turned, 77 };

            if (slot == knobLabelBack)
                return { 162, 38, Fit::stretched, 77 };

            return { 130, 130, Fit::centred, 77 };
        case ArtFamily::buttons:
            return { 292, 54, Fit::stretched, 86 };
        case ArtFamily::combos:
            return { 362, 54, Fit::stretched, 12 };
        case ArtFamily::background:
            return ArtDrawCheck::background;
        case ArtFamily::modLabels:
            return { 230, 39, Fit::stretched, 26 };
        case ArtFamily::digitalKnob:
            return { 144, 39, Fit::stretched, 168 };
        case ArtFamily::logo:
            return { 624, 154, Fit::stretched, 1 };
    }

    return ArtDrawCheck::background;
}

int ThemeArt::getDrawnTogetherIndex (ArtFamily family, int slot)
{
    switch (family)
    {
        case ArtFamily::knobs:
            return slot == knobBackCentered ? (int) knobBack : slot;
        case ArtFamily::buttons:
        case ArtFamily::modLabels:
            return 0;
        case ArtFamily::combos:
        case ArtFamily::background:
        case ArtFamily::digitalKnob:
        case ArtFamily::logo:
            return slot;
    }

    return slot;
}

ThemeArt::ThemeArt (ArtFamily familyToLoad)
    : family (familyToLoad) {}

void ThemeArt::load (const juce::File& svgFolder)
{
    SvgArtCheck::ThemeSpend theme;
    load (svgFolder, theme);
}

// The entry of the listing whose name equals `name` ignoring case (the exact name preferred),
// as findChildIgnoringCase finds it.
static juce::File findListed (const ThemeArt::ArtFolder& listed, const juce::String& name)
{
    for (const auto& entry : listed.entries)
        if (entry.getFileName() == name)
            return entry;

    for (const auto& entry : listed.entries)
        if (entry.getFileName().equalsIgnoreCase (name))
            return entry;

    return listed.folder.getChildFile (name);
}

void ThemeArt::load (const juce::File& svgFolder, SvgArtCheck::ThemeSpend& theme)
{
    load (svgFolder, theme, {});
    loadRest (theme);
}

void ThemeArt::load (const juce::File& svgFolder, SvgArtCheck::ThemeSpend& theme, const std::set<juce::String>& setsFirst)
{
    ++loadCount;
    table.clear();
    emptied.clear();
    nameMap.clear();
    numberMap.clear();
    unread.clear();
    familyWork = 0;

    const auto familyFolder = findChildIgnoringCase (svgFolder, getFolderName (family));

    if (! familyFolder.isDirectory())
        return;

    // Only the first maxArtSets in path order are kept.
    auto folders = listArtFolders (familyFolder);

    if (folders.size() > (size_t) maxArtSets)
        folders.resize ((size_t) maxArtSets);

    for (auto& listed : folders)
    {
        const auto number = (int) table.size();
        const auto name = listed.folder.getFileName();
        nameMap.emplace (name, number);
        numberMap.emplace (number, name);
        table.emplace_back ((size_t) getNumSlots());
        emptied.emplace_back ((size_t) getNumSlots(), Emptied::none);

        if (setsFirst.count (name) > 0)
            loadSet (number, listed, theme);
        else
            unread.push_back ({ number, std::move (listed) });
    }
}

void ThemeArt::loadRest (SvgArtCheck::ThemeSpend& theme)
{
    for (const auto& [number, listed] : unread)
        loadSet (number, listed, theme);

    unread.clear();
}

void ThemeArt::loadSet (int number, const ArtFolder& listed, SvgArtCheck::ThemeSpend& theme)
{
    const auto& fileNames = getFileNames (family);
    auto& record = table[(size_t) number];
    auto& why = emptied[(size_t) number];
    std::vector<juce::int64> drawnTogether ((size_t) fileNames.size());
    juce::int64 setWork = 0;

    // The family is shown at its dearest art set: the controls of one family draw no more than
    // its most controls shown at once, whichever sets they draw. The theme's drawing work holds
    // what the family's sets read so far cost.
    const auto othersWork = theme.drawingWork - familyWork;

    for (int slot = 0; slot < fileNames.size(); ++slot)
    {
        juce::int64 work = 0, glyphSlots = 0;
        auto drawable = readArt (findListed (listed, fileNames[slot]), getDrawing (family, slot), &theme, work, glyphSlots);
        auto& together = drawnTogether[(size_t) getDrawnTogetherIndex (family, slot)];
        const auto withSlot = setWork + std::max<juce::int64> (0, work - together);
        auto& slotWhy = why[(size_t) slot];

        if (drawable == nullptr)
        {
            slotWhy = theme.work >= SvgArtCheck::maxThemeWork ? Emptied::themeWork : Emptied::file;
            continue;
        }

        if (othersWork + std::max (familyWork, withSlot) > maxDrawingWork)
        {
            slotWhy = Emptied::drawingWork;
            continue;
        }

        // The glyph cache holds the glyphs of every set shown (each control may show a set of
        // its own) and never shrinks: the art kept holds no more of it than one drawing may
        // grow it to.
        if (theme.glyphSlots + glyphSlots > ArtDrawCheck::maxCachedGlyphs)
        {
            slotWhy = Emptied::glyphSlots;
            continue;
        }

        const auto memory = estimateMemory (*drawable);

        if (theme.artMemory + memory > maxArtMemory)
        {
            slotWhy = Emptied::memory;
            continue;
        }

        slotWhy = Emptied::kept;
        theme.artMemory += memory;
        theme.glyphSlots += glyphSlots;

        together = std::max (together, work);
        setWork = withSlot;
        record[(size_t) slot] = std::move (drawable);
    }

    familyWork = std::max (familyWork, setWork);
    theme.drawingWork = othersWork + familyWork;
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

ThemeArt::Emptied ThemeArt::getEmptied (int artSet, int slot) const
{
    if (artSet < 0 || artSet >= (int) emptied.size() || slot < 0 || slot >= (int) emptied[(size_t) artSet].size())
        return Emptied::none;

    return emptied[(size_t) artSet][(size_t) slot];
}

juce::String ThemeArt::getEmptiedName (Emptied why)
{
    switch (why)
    {
        case Emptied::none:
            return {};
        case Emptied::kept:
            return "kept";
        case Emptied::file:
            return "file";
        case Emptied::themeWork:
            return "theme work";
        case Emptied::drawingWork:
            return "drawing work";
        case Emptied::glyphSlots:
            return "glyph slots";
        case Emptied::memory:
            return "memory";
    }

    return {};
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
