#pragma once

// Editor-scale sets of controls for the benchmarks: a theme with a palette and the factory art
// the program carries, its look-and-feel and theme service, and a window-sized parent that
// holds 162 knobs or the 2,016 fields of the modulation matrix laid out in a grid.

#include <JuceHeader.h>

#include <memory>
#include <vector>

class ZQ_LookAndFeel;
class ThemeHelper;
class ZQ_Slider;
class ZQ_SliderDigital;

namespace benchsupport
{
class ControlsRig
{
public:
    static constexpr int editorKnobs = 162;
    static constexpr int matrixFields = 28 * 72;

    ControlsRig();
    ~ControlsRig();

    void buildKnobs (int count);
    void buildDigitalFields (int count);
    // Hides the parent first, as an editor closing does, then deletes the controls.
    void clear();

    // Paints the whole parent into an image of its size.
    void paint();

    juce::Component& getParent() noexcept { return parent; }

private:
    juce::File scratch;
    juce::ValueTree theme, messageCarrier, receiveData;
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    std::shared_ptr<ThemeHelper> service;
    juce::Component parent;
    juce::Image canvas;
    std::vector<std::shared_ptr<ZQ_Slider>> knobs;
    std::vector<std::shared_ptr<ZQ_SliderDigital>> fields;
};
} // namespace benchsupport
