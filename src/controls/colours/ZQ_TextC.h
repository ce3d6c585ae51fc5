#pragma once

#include <JuceHeader.h>

// One line of caption text in the colour editor. Its font follows the width of its parent (the
// colour editor), not the window. It never takes a click: the swatch under it gets them.
class ZQ_TextC : public juce::Component
{
public:
    ZQ_TextC();

    // Stores the text in capitals and repaints.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

    juce::Colour colour { 0xffffffff };
    juce::String text;
    int justification { juce::Justification::centred };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_TextC)
};
