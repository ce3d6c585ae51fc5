#pragma once

#include <JuceHeader.h>

// A palette swatch of the colour editor: shows one palette entry's colour and, while selected,
// a red bar along its bottom edge. It follows the entry's COLOUR.
class ZQ_ButtonC : public juce::TextButton, private juce::ValueTree::Listener
{
public:
    // entry may be invalid (a palette shorter than 60): the swatch then shows transparent black.
    ZQ_ButtonC (juce::ValueTree entry, const juce::String& typeName, int index);
    ~ZQ_ButtonC() override;

    juce::Colour getColour() const noexcept { return colour; }
    juce::ValueTree getEntry() const { return entry; }

    void paint (juce::Graphics& g) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree entry;
    juce::String typeName;
    juce::String numberText;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_ButtonC)
};
