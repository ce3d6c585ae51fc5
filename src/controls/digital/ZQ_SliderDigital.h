#pragma once

#include "controls/common/DraggedValueControl.h"
#include "controls/common/PressFirstSlider.h"
#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include <JuceHeader.h>

#include <memory>
#include <sstream>

class ThemeHelper;
namespace themeaccess
{
struct ControlLook;
}

// A number the user drags: a themed box showing a value, used for the modulation matrix
// amounts. It drags, steps, learns and offers value operations like the knob; while hovered it
// tells the matrix labels its row and column and writes its value message into MESSAGE. All
// matrix fields share the theme node "MATRIX" and one recoloured back drawing.
class ZQ_SliderDigital : public DraggedValueControl
{
public:
    ZQ_SliderDigital (juce::ValueTree messageCarrier, juce::ValueTree receiveData, const juce::String& name, std::shared_ptr<ThemeHelper> theme, int column, int row);
    ~ZQ_SliderDigital() override;

    void updateLook();
    // Refreshes the value text and writes the value message into MESSAGE.
    void updateValueText() override;
    juce::String getControlName() const { return controlName; }

    void setDisplayName (const juce::String& name) { displayName = name; }
    void setSourceAndDestination (const juce::String& source, const juce::String& destination);

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu() override;
    void handleMenuResult (int result);

    juce::Slider& getSlider() noexcept { return slider; }
    juce::ValueTree getThemeNode() const { return themeNode; }
    const ZQ_Text& getValueLabel() const noexcept { return valueLabel; }
    const simpleDrawableContainer& getBackArt() const noexcept { return backArt; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    // The release also refreshes the value text.
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;

private:
    // What the theme items of the menu act on.
    themeaccess::ControlLook themeLook() const;
    juce::String controlId() const override { return controlName; }

    // The value label alone, without the message (a layout must not write the help bar).
    juce::String refreshValueLabel();

    PressFirstSlider slider;
    float valueScale = 100.0f;
    juce::ValueTree themeNode;
    bool integerDisplay = false;
    std::ostringstream valueFormatter;
    juce::String displayName, sourceName, destinationName, controlName;
    std::shared_ptr<ThemeHelper> theme;
    simpleDrawableContainer backArt;
    ZQ_Text valueLabel;
    int column, row;
    juce::Identifier themeName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_SliderDigital)
};
