#pragma once

#include "controls/ZQ_LookAndFeel.h"
#include "controls/common/PressFirstSlider.h"

#include <JuceHeader.h>

#include <memory>

// The knob's rotary slider. It holds the knob art the look-and-feel turns and draws (shared
// drawings, never changed) and the label back art the knob shows; the component property
// "knobId" names the art set.
class ZQ_SliderMain : public PressFirstSlider,
                      public KnobArtHolder
{
public:
    ZQ_SliderMain();
    ~ZQ_SliderMain() override;

    std::shared_ptr<const juce::Drawable> labelBackArt;

    static inline const juce::Identifier knobId { "knobId" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_SliderMain)
};
