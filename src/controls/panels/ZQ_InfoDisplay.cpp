#include "controls/panels/ZQ_InfoDisplay.h"

#include "controls/panels/PaletteEntry.h"

ZQ_InfoDisplay::ZQ_InfoDisplay (juce::ValueTree coloursTree)
    : juce::Label ({}, {})
    , palette (coloursTree)
{
}

void ZQ_InfoDisplay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();
    g.setColour (paletteEntryColour (palette, backEntry));
    g.fillRect (area);
    g.setColour (paletteEntryColour (palette, textEntry));
    g.setFont ((float) getHeight() * 0.7f);
    g.drawFittedText (getText(), area, juce::Justification::centred, 1, 0.0f);
}
