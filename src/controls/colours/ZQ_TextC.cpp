#include "controls/colours/ZQ_TextC.h"

ZQ_TextC::ZQ_TextC()
{
    // Transparent to clicks from the start, so a swatch is clickable before its caption paints.
    setInterceptsMouseClicks (false, false);
}

void ZQ_TextC::setText (const juce::String& newText)
{
    text = newText.toUpperCase();
    repaint();
}

void ZQ_TextC::paint (juce::Graphics& g)
{
    const auto* parent = getParentComponent();
    const float height = parent != nullptr ? (float) parent->getWidth() * 0.025f : 0.0f;
    g.setColour (colour);
    g.setFont (height);
    g.drawFittedText (text, getLocalBounds(), juce::Justification (justification), 1, 0.0f);
}
