/*
 * Wraps juce::Slider so that an owner callback runs on every press before the slider's own press
 * handling, and holds the drag and press set-up its owners share.
 */
#include "controls/common/PressFirstSlider.h"

#include "controls/common/ValueOperations.h"

PressFirstSlider::PressFirstSlider() = default;

PressFirstSlider::~PressFirstSlider() = default;

void PressFirstSlider::mouseDown (const juce::MouseEvent& e)
{
    if (onPressBeforeDrag)
        onPressBeforeDrag (e);
    // This runs after the callback, so the slider's drag starts from any value the callback set.
    juce::Slider::mouseDown (e);
}

void PressFirstSlider::configureForDragging()
{
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::Flags (0));
    setNumDecimalPlacesToDisplay (5);
    hideTextBox (true);
}

void PressFirstSlider::preparePress (const juce::MouseEvent& e, int normalDistance, int fineDistance, float shiftClickStep)
{
    if (e.mods.isRightButtonDown())
        return;

    setMouseDragSensitivity (e.mods.isCtrlDown() ? fineDistance : normalDistance);

    if (shiftClickStep > -1.01f && e.mods.isShiftDown() && isEnabled())
        valueops::setValueAsGesture (*this, getValue() + (double) shiftClickStep);
}
