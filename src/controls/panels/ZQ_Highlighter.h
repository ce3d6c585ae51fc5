#pragma once

#include <JuceHeader.h>

// An invisible strip that shows a faint white bar along its top while the mouse is over it.
class ZQ_Highlighter : public juce::Component
{
public:
    static constexpr float hoverAlpha = 77.0f / 255.0f;

    ZQ_Highlighter();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Highlighter)
};
