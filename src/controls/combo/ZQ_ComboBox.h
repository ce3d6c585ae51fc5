#pragma once

#include "controls/button/ZQ_Button.h"
#include "controls/combo/ZQ_ComboMain.h"

#include <JuceHeader.h>

#include <memory>

class ThemeHelper;
namespace themeaccess
{
struct ControlLook;
}

// The themable selector: a ZQ_ComboMain between two step buttons ("<" and ">") that select the
// previous and the next item, wrapping round. It writes its help text into MESSAGE while the
// mouse is over it and opens its theme menu on a right press.
class ZQ_ComboBox : public juce::Component
{
public:
    ZQ_ComboBox (juce::ValueTree messageCarrier, juce::ValueTree receiveData, std::shared_ptr<ThemeHelper> theme, const juce::String& name);
    ~ZQ_ComboBox() override;

    void updateLook();
    void hideStepButtons();
    void setEnabledLook (bool enabled);

    // Selects the next (+1) or the previous (-1) selectable item, wrapping round.
    void step (int direction);

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int result);

    ZQ_ComboMain& getCombo() noexcept { return combo; }
    ZQ_Button& getIncrementButton() noexcept { return *increment; }
    ZQ_Button& getDecrementButton() noexcept { return *decrement; }
    juce::ValueTree getThemeNode() const { return themeNode; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    // What the theme items of the menu act on.
    themeaccess::ControlLook themeLook() const;

    ZQ_ComboMain combo;
    std::unique_ptr<ZQ_Button> decrement, increment;
    juce::ValueTree messageCarrier, receiveData;
    juce::ValueTree themeNode;
    std::shared_ptr<ThemeHelper> theme;
    juce::String name;
    bool showStepButtons = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_ComboBox)
};
