/*
 * Fills its whole area with the palette's bar entry at every paint.
 */
#include "controls/panels/ZQ_MenuBack.h"

#include "controls/ThemeTree.h"

ZQ_MenuBack::ZQ_MenuBack (juce::ValueTree coloursTree)
    : juce::Label ({}, {})
    , palette (coloursTree)
{
}

void ZQ_MenuBack::paint (juce::Graphics& g)
{
    g.fillAll (ThemeTree::getPaletteColour (palette, barEntry, {}));
}
