/*
 * Paints one palette entry as a swatch and keeps its colour in step with the entry's COLOUR
 * through a listener on that entry.
 */
#include "controls/colours/ZQ_ButtonC.h"

#include "controls/ThemeTree.h"
#include "processor/Identifiers.h"

namespace
{
juce::Colour colourOf (const juce::ValueTree& entry)
{
    return ThemeTree::parseColour (entry[ids::COLOUR].toString());
}
} // namespace

ZQ_ButtonC::ZQ_ButtonC (juce::ValueTree paletteEntry, const juce::String& entryTypeName, int index)
    : juce::TextButton (juce::String (index + 1))
    , entry (paletteEntry)
    , typeName (entryTypeName)
    , numberText (juce::String (index))
    , colour (colourOf (paletteEntry))
{
    entry.addListener (this);
    setRadioGroupId (100);
}

ZQ_ButtonC::~ZQ_ButtonC()
{
    entry.removeListener (this);
}

void ZQ_ButtonC::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // A change in a child of another type only repaints; any change on the entry itself, its name
    // included, re-reads the colour.
    if (tree.getType().toString() == typeName)
        colour = colourOf (tree);
    repaint();
}

void ZQ_ButtonC::paint (juce::Graphics& g)
{
    const int h = getHeight();
    // At 30 px: the colour covers the top 24 px and, when selected, a red bar covers the bottom 4
    // px, leaving 2 px unpainted between them.
    const int s = juce::jmin (h, (int) (h * 0.2));
    g.setColour (colour);
    g.fillRect (0, 0, getWidth(), h - s);

    if (getToggleState())
    {
        const int e = juce::jmin (s, (int) (s * 0.7));
        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (0, h - e, getWidth(), e);
    }
}
