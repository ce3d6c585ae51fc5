#pragma once

#include <JuceHeader.h>

// The "X" field at the right end of a shortcut row. It only draws: clicks over it reach the row,
// which decides what a click there means.
class DeleteButton : public juce::TextButton
{
public:
    DeleteButton();

    void paint (juce::Graphics& g) override;

    juce::Colour backColour, textColour;
};
