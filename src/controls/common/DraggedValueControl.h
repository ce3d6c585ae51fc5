#pragma once

#include "controls/common/PressFirstSlider.h"

#include <JuceHeader.h>

#include <vector>

// What the knob and the digital field share: the press, drag and release handling around their
// PressFirstSlider (drag distance by the Ctrl key, the Shift-click step, the menu on a right
// press, the touched control) and the trees their requests go to. The control supplies its
// menu, its value text and the name it is touched and learnt under, and hands its slider over
// with attachSlider() in its constructor and detachSlider() in its destructor.
class DraggedValueControl : public juce::Component,
                            public juce::Slider::Listener
{
public:
    void setDragDistances (int normal, int fine);

    virtual void showPopupMenu() = 0;
    virtual void updateValueText() = 0;

    // A right press opens the menu; any other press beside the slider is prepared as the
    // slider prepares its own (before its drag begins). Either way the control is touched.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    // Back to the normal drag distance after a fine (Ctrl) drag.
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

protected:
    DraggedValueControl (juce::ValueTree messageCarrier, juce::ValueTree receiveData);

    // The slider's events reach the handlers above through a mouse listener on it.
    void attachSlider (PressFirstSlider& slider);
    void detachSlider();

    // The name the control is touched and learnt under.
    virtual juce::String controlId() const = 0;

    // Performs a value operation (on the slider, as one gesture) or a MIDI learn item of the
    // control's menu; false for any other result.
    bool applyValueOrMidiResult (int result, const std::vector<int>& quickValues, bool offersForgetAll);

    juce::ValueTree messageCarrier, receiveData;
    int dragDistanceNormal = 100, dragDistanceFine = 500;
    float shiftClickStep = -1.0f;

private:
    void preparePress (const juce::MouseEvent& e);

    PressFirstSlider* pressSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DraggedValueControl)
};
