#pragma once

#include <JuceHeader.h>

#include <memory>

// Shows one shared drawing stretched over its whole area; paints nothing until it has one and
// never takes a click.
class simpleDrawableContainer : public juce::Component
{
public:
    simpleDrawableContainer();
    ~simpleDrawableContainer() override;

    void paint (juce::Graphics& g) override;

    // The transform that stretches the drawing's bounds onto this component's area.
    juce::AffineTransform getDrawingTransform() const;

    std::shared_ptr<const juce::Drawable> drawing;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (simpleDrawableContainer)
};
