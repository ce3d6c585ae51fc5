#pragma once

#include "controls/common/DraggedValueControl.h"
#include "controls/knob/ZQ_SliderMain.h"
#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include <JuceHeader.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <vector>

class ThemeHelper;
namespace themeaccess
{
struct ControlLook;
}

// The knob: a rotary slider with a label strip on top that shows the knob's name, or its value
// while the mouse is over it. A right press opens a menu of value operations, MIDI learn
// requests and theme commands. It is bound to its parameter only through a slider attachment on
// the inner slider; everything else travels as property writes on the shared trees.
class ZQ_Slider : public DraggedValueControl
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

    void setParameterId (const juce::String& id);
    void setDisplayName (const juce::String& name);

    void updateValueText() override;

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu() override;
    void handleMenuResult (int result);

    ZQ_SliderMain& getInnerSlider() noexcept { return *slider; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    juce::ValueTree getThemeNode() const { return themeNode; }
    ZQ_Text& getNameLabel() noexcept { return nameLabel; }
    ZQ_Text& getValueLabel() noexcept { return valueLabel; }
    const simpleDrawableContainer& getLabelBack() const noexcept { return labelBack; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

private:
    // What the theme items of the menu act on.
    themeaccess::ControlLook themeLook() const;
    juce::String controlId() const override { return parameterId; }

    std::unique_ptr<ZQ_SliderMain> slider;
    std::atomic<float> valueScale { 100.0f };
    juce::ValueTree themeNode;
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
