/*
 * Builds the colour editor: a picker above 60 swatches, one for each child of the theme's COLOURS
 * node, laid out in captioned rows. A swatch click makes its entry the edited one and loads its
 * colour into the picker. Each picker change writes that entry's COLOUR, which the swatch and,
 * through valueTreePropertyChanged, its caption then follow. resized lays out the rows in a fixed
 * sequence, with nextSwatch and nextCaption as cursors that each layoutGroup call advances, so the
 * calls must keep palette order.
 */
#include "controls/colours/ThemeColours.h"

#include "controls/ThemeTree.h"
#include "processor/Identifiers.h"

namespace
{
constexpr int pickerFlags = juce::ColourSelector::showAlphaChannel
                            | juce::ColourSelector::showColourAtTop
                            | juce::ColourSelector::editableColour
                            | juce::ColourSelector::showSliders
                            | juce::ColourSelector::showColourspace;

// Group captions in caption order; caption 7 is the uncaptioned second GENERIC row and
// caption 8 belongs to the entries that are not shown.
const char* const groupCaptionTexts[] = { "KNOB", "MATRIX KNOB", "COMBO BOX", "BUTTON", "MATRIX LABEL", "WAVE DISPLAY", "GENERIC", "", nullptr, "MAIN / GROUP", "INFO BAR / MID BAR", "SHORTCUTS", "BROWSER", "POPUP" };

// Indexed by palette entry; a null entry keeps the entry's number as its name.
const char* const entryNames[ThemeColours::numEntries] = {
    "KN OUTER",
    "KN MOVABLE",
    "KN POINTER",
    "KN BACK",
    "KN TEXT",
    "KN2 BACK",
    "KN2 TEXT",
    "COM BACK",
    "COM TEXT",
    "BU OFF",
    "BU ON",
    "BU TEXT OFF",
    "BU TEXT ON",
    "ML BACK",
    "ML HOVER",
    "ML TEXT",
    "WAV BACK",
    "WAV WAVE",
    "WAV LOOP",
    "WAV HEAD",
    "WAV START",
    "WAV BORD",
    "GEN 1",
    "GEN 2",
    "GEN 3",
    "GEN 4",
    "GEN 5",
    "GEN 6",
    "GEN 7",
    "GEN 8",
    "GEN 9",
    "GEN 10",
    "GEN 11",
    "GEN 12",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr, // 34 to 39 keep their numbers
    "MAIN BACK",
    "LOGO",
    "GROUP BACK",
    "GRP BORDER",
    "GRP TEXT",
    "INFO BACK",
    "INFO TEXT",
    "BAR COLOUR",
    "SH BACK",
    "SH TEXT",
    "SH SELECT",
    "SH SEL TEXT",
    "BR FILE",
    "BR TEXT",
    "BR SELECT",
    "BR SEL TEXT",
    "BR LABEL",
    "PU BACK",
    "PU TEXT",
    "PU HEADER"
};

// Rows under the picker: six full rows, the half-high second GENERIC row, five full rows.
int swatchRowsHeight (int rowHeight) { return 11 * rowHeight + (int) (rowHeight * 0.5); }

juce::Colour entryColour (const juce::ValueTree& entry)
{
    return ThemeTree::parseColour (entry[ids::COLOUR].toString());
}
} // namespace

ThemeColours::ThemeColours (juce::ValueTree themeTree)
    : theme (themeTree)
    , palette (themeTree.getChildWithName (ids::COLOURS))
    , picker (pickerFlags, 4, 7)
{
    for (int i = 0; i < numGroupCaptions; ++i)
    {
        auto& caption = *groupCaptions.emplace_back (std::make_unique<ZQ_TextC>());
        caption.justification = juce::Justification::centredLeft;
        addAndMakeVisible (caption);
    }
    for (int i = 0; i < (int) std::size (groupCaptionTexts); ++i)
        if (groupCaptionTexts[i] != nullptr)
            groupCaptions[(size_t) i]->setText (groupCaptionTexts[i]);

    // This must run before the swatches are built: addSwatchCaption reads the name property it
    // writes into each entry, and a missing entry (a palette shorter than 60) gives an empty
    // caption.
    createColourRows();

    addAndMakeVisible (picker);
    picker.addChangeListener (this);

    for (int i = 0; i < numEntries; ++i)
    {
        auto entry = palette.getChild (i);
        // addRadioButton names each swatch by its index, which buttonClicked reads back.
        auto& swatch = *swatches.emplace_back (std::make_unique<ZQ_ButtonC> (entry, entry.getType().toString(), i));
        addRadioButton (swatch, i);
        auto& caption = *swatchCaptions.emplace_back (std::make_unique<ZQ_TextC>());
        addSwatchCaption (caption, i);
    }

    // The listener is added after createColourRows, so writing the names triggers no caption
    // recolouring.
    palette.addListener (this);

    // The notified toggle runs buttonClicked, so entry 0 starts as the edited entry with its
    // colour in the picker.
    swatches[0]->setToggleState (true, juce::sendNotification);
    swatches[0]->repaint();
}

ThemeColours::~ThemeColours()
{
    palette.removeListener (this);
    picker.removeChangeListener (this);
    for (auto& swatch : swatches)
        swatch->removeListener (this);
}

void ThemeColours::createColourRows()
{
    // Names default to the index as text, and entryNames then overrides the non-null slots, so
    // entries 34 to 39 stay "34" to "39".
    paletteNames.clear();
    for (int i = 0; i < numEntries; ++i)
        paletteNames.add (juce::String (i));
    for (int i = 0; i < numEntries; ++i)
        if (entryNames[i] != nullptr)
            paletteNames.set (i, entryNames[i]);

    for (int i = 0; i < numEntries; ++i)
    {
        auto entry = palette.getChild (i);
        if (entry.isValid())
            entry.setProperty (ids::name, paletteNames[i], nullptr);
    }
}

void ThemeColours::addRadioButton (ZQ_ButtonC& button, int index)
{
    addAndMakeVisible (button);
    button.addListener (this);
    button.setRadioGroupId (100);
    button.setName (juce::String (index));
    button.setButtonText ({});
}

void ThemeColours::addSwatchCaption (ZQ_TextC& caption, int index)
{
    addAndMakeVisible (caption);
    caption.setText (palette.getChild (index).getProperty (ids::name).toString());
}

void ThemeColours::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff464646));
}

// At height 600: c = 584, rowHeight 30, rows 11 × 30 + 15 = 345, so the picker gets 584 − 10 − 345
// = 229 px. At 37 px and below, the result is 0.
int ThemeColours::pickerHeightFor (int width, int height)
{
    juce::ignoreUnused (width);
    const int c = juce::jmax (height - 16, 0);
    const int rows = swatchRowsHeight ((int) (height * 0.05));
    // 10 px gap under the picker, then the rows; at 978 px and more the full 400 px fit.
    return juce::jlimit (0, juce::jmin (c, 400), c - 10 - rows);
}

void ThemeColours::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int a = juce::jmax (w - 16, 0);
    const int c = juce::jmax (h - 16, 0);

    juce::Rectangle<int> area (8, 8, a, c);
    picker.setBounds (area.removeFromTop (pickerHeightFor (w, h)));

    // A slot is a sixth of the full width and a swatch keeps about 90 percent of it. At w 550:
    // slot 91, gap 91 − 81 = 10. A sixth slot that would run past the 534 px inner width is cut to
    // the 79 px left.
    slotWidth = w / 6;
    swatchGap = slotWidth - (int) (slotWidth * 0.9);
    rowHeight = (int) (h * 0.05);
    nextSwatch = 0;
    nextCaption = 0;

    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    // Each row takes at most what is left, so on a short component the last rows get zero height
    // instead of spilling out.
    auto nextRow = [&area] (int rh)
    { return area.removeFromTop (juce::jmin (area.getHeight(), rh)); };

    layoutGroup (5, nextRow (rowHeight), true);
    {
        auto row = nextRow (rowHeight);
        // MATRIX KNOB takes the first three slots and COMBO BOX starts at the fourth slot of the
        // same row.
        layoutGroup (2, row.removeFromLeft (juce::jmin (a, 3 * slotWidth)), true);
        layoutGroup (2, row, true);
    }
    layoutGroup (4, nextRow (rowHeight), true);
    layoutGroup (3, nextRow (rowHeight), true);
    layoutGroup (6, nextRow (rowHeight), true);
    layoutGroup (6, nextRow (rowHeight), true);
    layoutGroup (6, nextRow ((int) (rowHeight * 0.5)), false);

    // Caption 8 is skipped along with these entries, so MAIN / GROUP uses caption 9 and entry 40.
    nextSwatch += 6; // entries 34 to 39 are not shown
    nextCaption += 1;

    layoutGroup (5, nextRow (rowHeight), true);
    layoutGroup (3, nextRow (rowHeight), true);
    layoutGroup (4, nextRow (rowHeight), true);
    layoutGroup (5, nextRow (rowHeight), true);
    layoutGroup (3, nextRow (rowHeight), true);
}

// A captioned row loses its top 7 percent, then the caption takes half of what remains and the
// swatches take the rest. At 30 px that gives a 2 px gap, a 14 px caption and 14 px swatches. An
// uncaptioned row only loses 20 percent. The caption cursor advances either way.
void ThemeColours::layoutGroup (int count, juce::Rectangle<int> area, bool withCaption)
{
    const int h = area.getHeight();
    if (withCaption)
    {
        area.removeFromTop (juce::jmin (h, (int) (h * 0.07)));
        const int rest = area.getHeight();
        if (nextCaption < numGroupCaptions)
            groupCaptions[(size_t) nextCaption]->setBounds (area.removeFromTop (juce::jmin (rest, (int) (rest * 0.5))));
    }
    else
    {
        area.removeFromTop (juce::jmin (h, (int) (h * 0.2)));
    }
    ++nextCaption;

    for (int k = 0; k < count; ++k, ++nextSwatch)
    {
        if (nextSwatch >= numEntries)
            continue;

        const int slot = juce::jmin (area.getWidth(), slotWidth);
        const auto r = area.removeFromLeft (slot);
        auto& swatch = *swatches[(size_t) nextSwatch];
        auto& caption = *swatchCaptions[(size_t) nextSwatch];
        swatch.setBounds (r.getX(), r.getY(), slot - juce::jmin (slot, swatchGap), r.getHeight());
        // The caption lies over its swatch, 2 px shorter, in the colour contrasting with the
        // swatch, so the name stays readable.
        caption.setBounds (swatch.getBounds().withHeight (juce::jmax (0, r.getHeight() - 2)));
        caption.colour = swatch.getColour().contrasting (1.0f);
        caption.repaint();
    }
}

void ThemeColours::buttonClicked (juce::Button* button)
{
    // Every swatch is cleared silently first, so no further clicks fire. A name outside 0 to 59
    // then leaves no swatch selected and the edited entry unchanged.
    for (auto& swatch : swatches)
        swatch->setToggleState (false, juce::dontSendNotification);

    const int i = button->getName().getIntValue();
    if (! juce::isPositiveAndBelow (i, numEntries))
        return;

    swatches[(size_t) i]->setToggleState (true, juce::dontSendNotification);
    // editedEntry is set before the picker moves, so any change notice the picker sends writes
    // back to the clicked entry.
    editedEntry = i;
    picker.setCurrentColour (entryColour (palette.getChild (i)));
    repaint();
}

void ThemeColours::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! palette.isValid())
        return;

    // An edited index past the end of a short palette gives an invalid child, and nothing is
    // written.
    auto entry = palette.getChild (editedEntry);
    if (entry.isValid())
        entry.setProperty (ids::COLOUR, picker.getCurrentColour().toString(), nullptr);
}

void ThemeColours::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A caption stays readable over its swatch when the entry's colour changes (an edit here, a
    // theme load): it is recoloured like the layout colours it.
    if (property != ids::COLOUR || tree.getParent() != palette)
        return;

    // Only direct children of the palette pass the check above; indexOf maps the entry back to its
    // caption.
    const int i = palette.indexOf (tree);
    if (juce::isPositiveAndBelow (i, numEntries))
    {
        auto& caption = *swatchCaptions[(size_t) i];
        caption.colour = entryColour (tree).contrasting (1.0f);
        caption.repaint();
    }
}
