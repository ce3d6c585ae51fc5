#pragma once

#include "controls/knob/ZQ_SliderMain.h"
#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include <JuceHeader.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <vector>

class ThemeHelper;

// The knob: a rotary slider with a label strip on top that shows the knob's name, or its value
// while the mouse is over it. A right press opens a menu of value operations, MIDI learn
// requests and theme commands. It is bound to its parameter only through a slider attachment on
// the inner slider; everything else travels as property writes on the shared trees.
class ZQ_Slider : public juce::Component,
                  public juce::Slider::Listener
{
public:
    ZQ_Slider (juce::ValueTree messageCarrier, juce::ValueTree receiveData, const juce::String& name, std::shared_ptr<ThemeHelper> theme);
    ~ZQ_Slider() override;

    void updateLook();
    void setCentredMode();
    void setEnabledLook (bool enabled);
    void setShiftClickStep (float step);
    void setQuickValues (const std::vector<int>& values);

    // The display of the value: scale × value + offset, truncated when integer. Safe to call
    // from any thread (parameter callbacks); read when the value text is next refreshed.
    void setDisplay (float scale, double offset, bool integer);

    void setDragDistances (int normal, int fine);
    void setParameterId (const juce::String& id);
    void setDisplayName (const juce::String& name);

    void updateValueText();

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int result);

    ZQ_SliderMain& getInnerSlider() noexcept { return *slider; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    juce::ValueTree getThemeNode() const { return themeNode; }
    ZQ_Text& getNameLabel() noexcept { return nameLabel; }
    ZQ_Text& getValueLabel() noexcept { return valueLabel; }
    const simpleDrawableContainer& getLabelBack() const noexcept { return labelBack; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    // The press set-up: the drag distance by the Ctrl key, and the Shift-click step.
    void prepareDrag (const juce::MouseEvent& e);

    std::unique_ptr<ZQ_SliderMain> slider;
    std::atomic<float> valueScale { 100.0f };
    juce::ValueTree messageCarrier, receiveData;
    juce::ValueTree themeNode;
    int dragDistanceNormal = 100, dragDistanceFine = 500;
    float shiftClickStep = -1.0f;
    std::atomic<double> valueOffset { 0.0 };
    std::atomic<bool> integerDisplay { false };
    std::ostringstream valueFormatter;
    juce::String parameterId;
    int centredMode = 0;
    juce::String displayName;
    ZQ_Text nameLabel, valueLabel;
    simpleDrawableContainer labelBack;
    juce::Identifier themeName;
    std::shared_ptr<ThemeHelper> theme;
    std::vector<int> quickValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Slider)
};
