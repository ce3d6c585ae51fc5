#include "controls/ThemeArt.h"

#include "controls/ArtDrawCheck.h"
#include "controls/SvgArtCheck.h"
#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <algorithm>
#include <cmath>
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

} // namespace

// Each real folder once, by its identity on the drive, where the walk first finds it, so links
// back into the tree, to a folder already found or between folders outside it name no further
// art set and are never walked again (a folder found beside a link to it keeps its own name).
// The walk stops after maxFoldersWalked folders, however many children one folder has, so a
// link to the root of a drive or a chain of thousands of nested folders costs no more than that.
std::vector<juce::File> ThemeArt::findArtFolders (const juce::File& familyFolder)
{
    using Identity = std::pair<dev_t, ino_t>;
    std::set<Identity> found;
    std::vector<juce::File> folders, toEnter { familyFolder };

    const auto isNew = [&found] (const juce::File& folder)
    {
        struct stat info {};
        return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0
            && found.insert ({ info.st_dev, info.st_ino }).second;
    };

    isNew (familyFolder);

    while (! toEnter.empty() && folders.size() < (size_t) ThemeArt::maxFoldersWalked)
    {
        const auto folder = toEnter.back();
        toEnter.pop_back();

        // Real folders before links to them, so a folder keeps its own name.
        auto children = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::yes);
        std::sort (children.begin(), children.end(), pathComesFirst);
        std::stable_partition (children.begin(), children.end(), [] (const juce::File& child) { return ! child.isSymbolicLink(); });
        std::vector<juce::File> newChildren;

        for (const auto& child : children)
            if (folders.size() + newChildren.size() < (size_t) ThemeArt::maxFoldersWalked && isNew (child))
                newChildren.push_back (child);

        folders.insert (folders.end(), newChildren.begin(), newChildren.end());
        toEnter.insert (toEnter.end(), newChildren.rbegin(), newChildren.rend());
    }

    std::sort (folders.begin(), folders.end(), pathComesFirst);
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

std::unique_ptr<juce::Drawable> parseSvgText (const juce::String& text, const ArtDrawCheck::Drawing& drawing)
{
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();

    if (bytes > SvgArtCheck::maxFileSize)
        return {};

    const auto xml = SafeXml::parse (text);

    if (xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("svg") || ! SvgArtCheck::allows (*xml, bytes))
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);

    // Art is scaled to its control: shapes at absurd coordinates or of vanishing size would make
    // that scale overflow the renderer's integer clip arithmetic.
    if (drawable != nullptr && ! hasDrawableSize (drawable->getDrawableBounds()))
        return {};

    // Each shape is filled through an edge table as tall as the control, as wide in every row
    // as the row with the most edges: art whose shapes cross the same rows too often would take
    // gigabytes drawn over the whole editor, and art drawn in many controls costs in each.
    if (drawable != nullptr && ! ArtDrawCheck::allows (*drawable, drawing))
        return {};

    return drawable;
}

std::unique_ptr<juce::Drawable> parseSvgFile (const juce::File& file, const ArtDrawCheck::Drawing& drawing)
{
    const auto text = OutsideFile::readText (file, SvgArtCheck::maxFileSize);
    return text.has_value() ? parseSvgText (*text, drawing) : nullptr;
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

    // Only the first maxArtSets in path order are kept.
    auto folders = findArtFolders (familyFolder);

    if (folders.size() > (size_t) maxArtSets)
        folders.resize ((size_t) maxArtSets);

    const auto& fileNames = getFileNames (family);

    for (const auto& folder : folders)
    {
        const auto number = (int) table.size();
        const auto name = folder.getFileName();
        nameMap.emplace (name, number);
        numberMap.emplace (number, name);

        Record record ((size_t) fileNames.size());

        for (int slot = 0; slot < fileNames.size(); ++slot)
            appendSvgDrawable (folder, record[(size_t) slot], fileNames[slot], getDrawing (family, slot));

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
