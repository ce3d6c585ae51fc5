#pragma once

#include <JuceHeader.h>

// One line of text in one colour whose font height follows the width of the editor window, so
// every caption and value label grows and shrinks with the window. Stored upper-cased unless
// set with setTextKeepCase. A text never takes a click: presses reach the control below it.
class ZQ_Text : public juce::Component
{
public:
    ZQ_Text();
    ~ZQ_Text() override;

    void setText (const juce::String& newText);
    void setTextKeepCase (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    // The font height this text paints with: the width of the editor it sits in (or, outside an
    // editor, of its outermost ancestor) times 0.0115.
    float getFontHeight() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Written directly by the owner; shown at the next repaint.
    juce::Colour colour { 0xFFFFFFFF };
    juce::String text;
    int justification = juce::Justification::centred;

    static constexpr float fontScale = 0.0115f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Text)
};
