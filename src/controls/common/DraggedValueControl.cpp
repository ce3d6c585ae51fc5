#include "controls/common/DraggedValueControl.h"

#include "controls/common/ControlRequests.h"
#include "controls/common/ValueOperations.h"

DraggedValueControl::DraggedValueControl (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree)
    : messageCarrier (messageCarrierTree)
    , receiveData (receiveDataTree)
{
}

void DraggedValueControl::attachSlider (PressFirstSlider& slider)
{
    pressSlider = &slider;

    // Events on the control's own area arrive directly; those on the slider through this
    // listener. Listening to the control itself as well would deliver them twice.
    slider.addMouseListener (this, true);
    slider.onPressBeforeDrag = [this] (const juce::MouseEvent& e)
    { preparePress (e); };
}

void DraggedValueControl::detachSlider()
{
    pressSlider->onPressBeforeDrag = nullptr;
    pressSlider->removeMouseListener (this);
}

void DraggedValueControl::setDragDistances (int normal, int fine)
{
    dragDistanceNormal = normal;
    dragDistanceFine = fine;
}

void DraggedValueControl::preparePress (const juce::MouseEvent& e) { pressSlider->preparePress (e, dragDistanceNormal, dragDistanceFine, shiftClickStep); }

bool DraggedValueControl::applyValueOrMidiResult (int result, const std::vector<int>& quickValues, bool offersForgetAll)
{
    if (const auto value = valueops::apply (result, pressSlider->getValue(), pressSlider->getDoubleClickReturnValue(), quickValues))
    {
        valueops::setValueAsGesture (*pressSlider, *value);
        return true;
    }

    return requests::applyMidiResult (receiveData, controlId(), result, offersForgetAll);
}

void DraggedValueControl::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showPopupMenu();
    else if (e.eventComponent != pressSlider && ! pressSlider->isParentOf (e.eventComponent))
        preparePress (e); // a press beside the slider; the slider's own presses were prepared before its drag began

    requests::touchControl (messageCarrier, controlId());
    updateValueText();
}

void DraggedValueControl::mouseDrag (const juce::MouseEvent&) { updateValueText(); }

void DraggedValueControl::mouseUp (const juce::MouseEvent&) { pressSlider->setMouseDragSensitivity (dragDistanceNormal); }
