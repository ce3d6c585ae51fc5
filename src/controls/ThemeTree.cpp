/*
 * Builds and reads the THEME value tree that themed controls draw from. A per-section seed table
 * supplies the defaults that getControlNode and getGroupNode write onto the nodes they find or
 * create. setUp is meant to run before any control asks for a node: it fills an empty palette from
 * a theme file, or from the carried default when that file is unusable. The palette readers turn a
 * node's colour role text into a clamped entry number, and an entry's COLOUR text into an ARGB
 * colour. isLocked reads a node's lock flag, and countUp bumps a counter property so listeners get
 * a change.
 */
#include "controls/ThemeTree.h"

#include "processor/FactoryContent.h"
#include "processor/Identifiers.h"
#include "processor/SafeXml.h"
#include "processor/StoredNumber.h"
#include "wrappers/UserFolders.h"

#include <cmath>
#include <limits>

namespace
{
// A default for one property. key is a reference, so each Identifier it names must outlive the
// vector that seedsFor returns.
struct Seed
{
    const juce::Identifier& key;
    const char* value;
};

// The defaults each section's nodes are seeded with, in seeding order.
std::vector<Seed> seedsFor (const juce::Identifier& section)
{
    // Colour roles hold palette entry numbers as text. A section missing from this chain, such as
    // COLOURS or an unknown type, gets no seeds, so seedDefaults leaves its nodes untouched.
    if (section == ids::KNOB)
        return { { ids::Lock, "0" }, { ids::ctrlId, "Standard" }, { ids::back, "0" }, { ids::movable, "1" }, { ids::pointer, "2" }, { ids::colourLabelBack, "3" }, { ids::colourLabelText, "4" } };
    if (section == ids::KNOB_DIGITAL)
        return { { ids::Lock, "0" }, { ids::ctrlId, "Standard" }, { ids::back, "5" }, { ids::text, "6" } };
    if (section == ids::BUTTON)
        return { { ids::Lock, "0" }, { ids::ctrlId, "Standard Large" }, { ids::colourButtonOff, "9" }, { ids::colourButtonOn, "10" }, { ids::colourButtonTextOff, "11" }, { ids::colourButtonTextOn, "12" } };
    if (section == ids::COMBO)
        return { { ids::Lock, "0" }, { ids::ctrlId, "Standard" }, { ids::comboBack, "7" }, { ids::comboText, "8" } };
    if (section == ids::MOD_LABELS)
        return { { ids::Lock, "0" }, { ids::ctrlId, "Standard" }, { ids::back, "13" }, { ids::backHover, "14" }, { ids::text, "15" } };
    if (section == ids::WAVEFORM)
        return { { ids::Lock, "0" }, { ids::back, "16" }, { ids::wave, "17" }, { ids::loop, "18" }, { ids::playhead, "19" }, { ids::start, "20" }, { ids::border, "21" } };
    if (section == ids::BACKGROUND)
        return { { ids::ctrlId, "Standard" }, { ids::FONT_ID, "CarlitoRegular.ttf" } };
    if (section == ids::LOGO)
        return { { ids::ctrlId, "Standard" } };

    return {};
}

// Used for THEME's sections, and also from setUp for THEME itself under the settings tree. It
// returns the first child of that type and appends an empty one only when none exists.
juce::ValueTree getOrAppendSection (juce::ValueTree& theme, const juce::Identifier& section)
{
    auto node = theme.getChildWithName (section);

    if (! node.isValid())
    {
        node = juce::ValueTree (section);
        theme.appendChild (node, nullptr);
    }

    return node;
}

// Passes the parsed document on only when it is a usable theme, so setUp can chain the file and
// the carried default with plain null checks.
std::unique_ptr<juce::XmlElement> usableTheme (std::unique_ptr<juce::XmlElement> document)
{
    return ThemeTree::isUsableTheme (document.get()) ? std::move (document) : nullptr;
}
} // namespace

const juce::Array<juce::Identifier>& ThemeTree::getSectionTypes()
{
    static const juce::Array<juce::Identifier> types { ids::KNOB, ids::KNOB_DIGITAL, ids::BUTTON, ids::COMBO, ids::BACKGROUND, ids::MOD_LABELS, ids::WAVEFORM, ids::LOGO, ids::COLOURS };
    return types;
}

void ThemeTree::ensureSections (juce::ValueTree& theme)
{
    for (const auto& type : getSectionTypes())
        getOrAppendSection (theme, type);
}

juce::ValueTree ThemeTree::getSection (const juce::ValueTree& theme, const juce::Identifier& section)
{
    return theme.getChildWithName (section);
}

juce::ValueTree ThemeTree::getPalette (const juce::ValueTree& theme)
{
    return theme.getChildWithName (ids::COLOURS);
}

juce::ValueTree ThemeTree::getControlNode (juce::ValueTree& theme, const juce::Identifier& section, const juce::String& controlName)
{
    auto sectionNode = getOrAppendSection (theme, section);
    jassert (controlName.isNotEmpty());
    // An Identifier cannot be built from an empty string, hence the assertion above.
    const juce::Identifier type (controlName);
    auto node = sectionNode.getChildWithName (type);

    if (! node.isValid())
    {
        node = juce::ValueTree (type);

        // A new node inherits the first child's properties. In BUTTON that child may be a section
        // group's node with ctrlId "0", which the check after seeding replaces.
        if (sectionNode.getNumChildren() > 0)
            node.copyPropertiesFrom (sectionNode.getChild (0), nullptr);

        sectionNode.appendChild (node, nullptr);
    }

    // Seeding runs on every call, not only at creation, so an existing node is also given any
    // default it lacks.
    seedDefaults (node, section);

    if (section == ids::BUTTON && node[ids::ctrlId].toString() == "0")
        node.setProperty (ids::ctrlId, "Standard Large", nullptr);

    return node;
}

juce::ValueTree ThemeTree::getGroupNode (juce::ValueTree& theme, const juce::String& groupName)
{
    auto sectionNode = getOrAppendSection (theme, ids::BUTTON);
    jassert (groupName.isNotEmpty());
    const juce::Identifier type (groupName);
    auto node = sectionNode.getChildWithName (type);

    if (! node.isValid())
    {
        node = juce::ValueTree (type);
        sectionNode.appendChild (node, nullptr);
    }

    // Group nodes are not copied from a sibling, and they take ctrlId "0" rather than a named art
    // set.
    setPropertyIfEmpty (node, ids::groupBack, "0");
    setPropertyIfEmpty (node, ids::Lock, "0");
    setPropertyIfEmpty (node, ids::ctrlId, "0");
    return node;
}

void ThemeTree::seedDefaults (juce::ValueTree& node, const juce::Identifier& section)
{
    for (const auto& seed : seedsFor (section))
        setPropertyIfEmpty (node, seed.key, seed.value);
}

juce::Colour ThemeTree::parseColour (const juce::String& text)
{
    // getHexValue32 reads the hexadecimal digits in order, so "ff102030" gives an opaque colour,
    // and a text without digits gives fully transparent black.
    return juce::Colour ((juce::uint32) text.getHexValue32());
}

juce::Colour ThemeTree::getPaletteColour (const juce::ValueTree& palette, int index, juce::Colour fallback)
{
    if (index < 0 || index >= palette.getNumChildren())
        return fallback;

    return parseColour (palette.getChild (index)[ids::COLOUR].toString());
}

int ThemeTree::getPaletteIndex (const juce::ValueTree& palette, const juce::ValueTree& node, const juce::Identifier& role)
{
    // The range runs from 0 to the last entry. With 60 entries a role of "75" yields 0, and an
    // empty palette clamps every role to 0.
    return StoredNumber::toInt (node[role], 0, juce::jmax (0, palette.getNumChildren() - 1), 0);
}

bool ThemeTree::isLocked (const juce::ValueTree& node)
{
    const auto& lock = node[ids::Lock];
    const auto text = lock.toString().trim();
    const auto number = StoredNumber::toDouble (lock, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.0);
    // The whole part decides: "0.7" truncates to 0 and is unlocked, while "-1.5" truncates to -1
    // and is locked. A non-numeric text locks only as "true" or "yes", in any letter case.
    return std::trunc (number) != 0.0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}

juce::File ThemeTree::getDefaultThemesFolder()
{
    return UserFolders::getDocumentsFolder().getChildFile ("Fernhollow").getChildFile ("Quarnel").getChildFile ("Themes");
}

bool ThemeTree::isUsableTheme (const juce::XmlElement* document)
{
    if (document == nullptr || document->getTagName() != ids::THEME.toString())
        return false;

    const auto* colours = document->getChildByName (ids::COLOURS.toString());
    return colours != nullptr && colours->getNumChildElements() > 0;
}

juce::ValueTree ThemeTree::setUp (juce::ValueTree& settings, const juce::File& defaultThemeFile)
{
    auto theme = getOrAppendSection (settings, ids::THEME);
    ensureSections (theme);

    // A theme that already has palette entries is returned as it stands, so a stored theme is not
    // replaced by the default.
    if (getPalette (theme).getNumChildren() > 0)
        return theme;

    auto document = usableTheme (SafeXml::parse (defaultThemeFile, SafeXml::Use::writtenBack));

    if (document == nullptr)
        document = usableTheme (SafeXml::parse (FactoryContent::carriedDefaultTheme(), SafeXml::Use::writtenBack));

    if (document != nullptr)
    {
        // The document replaces THEME's properties and children. ensureSections runs again because
        // the file may lack some of the nine sections.
        theme.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*document), nullptr);
        ensureSections (theme);
    }

    return theme;
}

void ThemeTree::countUp (juce::ValueTree& tree, const juce::Identifier& counter)
{
    // Every call writes a new value, so the tree's listeners are notified even when nothing else
    // changed.
    tree.setProperty (counter, StoredNumber::nextCount (tree[counter]), nullptr);
}
