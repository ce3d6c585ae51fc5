#pragma once

#include <JuceHeader.h>

// The coloured background of a shortcut row. Takes no clicks.
class BrowserBack : public juce::Component
{
public:
    BrowserBack();

    void paint (juce::Graphics& g) override;

    juce::Colour colour;
};
