#pragma once

#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include <JuceHeader.h>

#include <memory>

class ThemeHelper;
namespace themeaccess
{
struct ControlLook;
}

// The themable button: off or on art of its art set with a caption on top. It acts on the
// mouse release by its own rules (toggle, turn on in a radio group, or light up for a moment
// when momentary) and reports clicks the framework's way; a right release opens its menu of
// MIDI learn requests and theme commands.
class ZQ_Button : public juce::TextButton,
                  public juce::Timer
{
public:
    ZQ_Button (juce::ValueTree messageCarrier, juce::ValueTree receiveData, std::shared_ptr<ThemeHelper> theme, const juce::String& name);
    ~ZQ_Button() override;

    void updateLook (bool hover);
    void setCaption (const juce::String& newCaption);

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int result);

    // Momentary buttons light up on release and turn themselves off, silently, seven ticks later.
    bool momentary = false;

    int getKind() const noexcept { return kind; }
    juce::ValueTree getThemeNode() const { return themeNode; }
    const ZQ_Text& getCaption() const noexcept { return *caption; }
    const simpleDrawableContainer& getArt() const noexcept { return art; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int flashTickMs = 33;

protected:
    // Every change of the toggle or button state, notified or not, redraws the button unlit.
    void buttonStateChanged() override;

private:
    // What the theme items of the menu act on.
    themeaccess::ControlLook themeLook() const;

    int tickLimit = 5, tickCount = 0;
    juce::ValueTree messageCarrier, receiveData;
    juce::ValueTree themeNode;
    std::shared_ptr<ThemeHelper> theme;
    simpleDrawableContainer art;
    juce::Identifier name;
    std::unique_ptr<ZQ_Text> caption;
    int kind = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Button)
};
