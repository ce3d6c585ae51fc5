/*
 * Shows the drawing by drawing it through getDrawingTransform, which maps the drawing's own bounds
 * onto the local area.
 */
#include "controls/text/simpleDrawableContainer.h"

simpleDrawableContainer::simpleDrawableContainer()
{
    // A drawing, like the art it shows, lets presses through to the control below.
    setInterceptsMouseClicks (false, false);
}

simpleDrawableContainer::~simpleDrawableContainer() = default;

juce::AffineTransform simpleDrawableContainer::getDrawingTransform() const
{
    if (drawing == nullptr)
        return {};
    const auto bounds = drawing->getDrawableBounds();
    // An empty drawing bound cannot be scaled to fit, so the identity transform is used instead.
    if (bounds.isEmpty())
        return {};
    return juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
        .getTransformToFit (bounds, getLocalBounds().toFloat());
}

void simpleDrawableContainer::paint (juce::Graphics& g)
{
    if (drawing != nullptr)
        drawing->draw (g, 1.0f, getDrawingTransform());
}
