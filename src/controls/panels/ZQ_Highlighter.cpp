/*
 * Keeps a component transparent until the mouse enters, then shows it at hoverAlpha; paint fills a
 * white bar at most 5 pixels high.
 */
#include "controls/panels/ZQ_Highlighter.h"

ZQ_Highlighter::ZQ_Highlighter()
{
    setAlpha (0.0f);
}

void ZQ_Highlighter::mouseEnter (const juce::MouseEvent&)
{
    setAlpha (hoverAlpha); // repaints only when the alpha changes
}

void ZQ_Highlighter::mouseExit (const juce::MouseEvent&)
{
    setAlpha (0.0f);
}

void ZQ_Highlighter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), 5));
}
