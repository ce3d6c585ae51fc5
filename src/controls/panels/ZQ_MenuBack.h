#pragma once

#include <JuceHeader.h>

// The window's mid bar: a plain bar in the palette's BAR COLOUR (read at every paint).
class ZQ_MenuBack : public juce::Label
{
public:
    static constexpr int barEntry = 47;

    explicit ZQ_MenuBack (juce::ValueTree palette);

    void paint (juce::Graphics& g) override;

private:
    juce::ValueTree palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_MenuBack)
};
