#pragma once

#include <JuceHeader.h>

#include <functional>

// A slider that lets its owner act on a press before the slider's own press handling, so a
// value the owner sets there (a Shift-click step) is the value a following drag starts from.
class PressFirstSlider : public juce::Slider
{
public:
    PressFirstSlider();
    ~PressFirstSlider() override;

    std::function<void (const juce::MouseEvent&)> onPressBeforeDrag;

    // The drag set-up the knob and the digital field share: plain vertical distance dragging,
    // no modifier key switching to velocity mode (Ctrl is the fine drag), no text box.
    void configureForDragging();

    // The press set-up: the drag distance by the Ctrl key, then, with Shift held and a step
    // above -1.01, one step as a host gesture. A disabled slider is not stepped.
    void preparePress (const juce::MouseEvent& e, int normalDistance, int fineDistance, float shiftClickStep);

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PressFirstSlider)
};
