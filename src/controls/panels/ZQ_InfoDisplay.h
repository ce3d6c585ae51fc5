#pragma once

#include <JuceHeader.h>

// The info bar: shows the help and status text it is given, in the palette's INFO BACK and
// INFO TEXT colours (read at every paint). It is never edited.
class ZQ_InfoDisplay : public juce::Label
{
public:
    static constexpr int backEntry = 45;
    static constexpr int textEntry = 46;

    explicit ZQ_InfoDisplay (juce::ValueTree palette);

    void paint (juce::Graphics& g) override;

private:
    juce::ValueTree palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_InfoDisplay)
};
