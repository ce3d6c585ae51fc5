/*
 * On each resize, stretches the shared drawing to fill the component; does nothing without a
 * drawing or without area.
 */
#include "controls/panels/ZQ_Background2.h"

void ZQ_Background2::resized()
{
    if (drawing == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) getWidth(), (float) getHeight());
    drawing->setTransformToFit (area, juce::RectanglePlacement::stretchToFit);
    drawing->setBounds (getLocalBounds());
}
