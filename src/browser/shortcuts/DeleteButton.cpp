/*
 * Paints "X" centred in 70% of its height over `backColour`.
 */
#include "browser/shortcuts/DeleteButton.h"

DeleteButton::DeleteButton()
{
    setInterceptsMouseClicks (false, false);
}

void DeleteButton::paint (juce::Graphics& g)
{
    g.fillAll (backColour);
    g.setColour (textColour);
    g.setFont ((float) getHeight() * 0.7f);
    g.drawText ("X", getLocalBounds(), juce::Justification::centred, true);
}
