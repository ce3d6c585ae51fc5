/*
 * Draws the info bar by filling it with the palette's back entry, then drawing the label's text
 * centred on one line in the text entry.
 */
#include "controls/panels/ZQ_InfoDisplay.h"

#include "controls/ThemeTree.h"

ZQ_InfoDisplay::ZQ_InfoDisplay (juce::ValueTree coloursTree)
    : juce::Label ({}, {})
    , palette (coloursTree)
{
}

void ZQ_InfoDisplay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();
    g.setColour (ThemeTree::getPaletteColour (palette, backEntry, {}));
    g.fillRect (area);
    g.setColour (ThemeTree::getPaletteColour (palette, textEntry, {}));
    // The font is 70 % of the bar height, so a 20-pixel bar draws 14-pixel text.
    g.setFont ((float) getHeight() * 0.7f);
    g.drawFittedText (getText(), area, juce::Justification::centred, 1, 0.0f);
}
