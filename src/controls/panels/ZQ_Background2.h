#pragma once

#include <JuceHeader.h>

// A holder that stretches one drawing over its area; a section group carries one without a
// drawing as its first child.
class ZQ_Background2 : public juce::Component
{
public:
    ZQ_Background2() = default;

    void resized() override;

    std::shared_ptr<juce::Drawable> drawing;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Background2)
};
