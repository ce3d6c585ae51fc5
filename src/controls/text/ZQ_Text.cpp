#include "controls/text/ZQ_Text.h"

ZQ_Text::ZQ_Text()
{
    // Set once here: a caption lies over its control and must let every press through.
    setInterceptsMouseClicks (false, false);
}

ZQ_Text::~ZQ_Text() = default;

void ZQ_Text::setText (const juce::String& newText)
{
    text = newText.toUpperCase();
    repaint();
}

void ZQ_Text::setTextKeepCase (const juce::String& newText)
{
    text = newText;
    repaint();
}

float ZQ_Text::getFontHeight() const
{
    // In a VST3 host the outermost component is the editor already scaled by the host, so the
    // editor's own width is the reference; outside an editor the outermost ancestor stands in.
    const juce::Component* reference = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (reference == nullptr)
    {
        reference = this;
        while (auto* parent = reference->getParentComponent())
            reference = parent;
    }
    return (float) reference->getWidth() * fontScale;
}

void ZQ_Text::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (getFontHeight());
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification (justification), 1, 0.0f);
}

void ZQ_Text::resized() {}
