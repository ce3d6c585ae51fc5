#pragma once

#include <JuceHeader.h>

// The separate window that shows the colour editor. It draws with the editor's look-and-feel
// (kept alive as long as the window) and never owns its content: closing it only takes it off
// the desktop, the colour editor stays with the editor.
class ThemeWindow : public juce::DocumentWindow
{
public:
    static constexpr int defaultWidth = 550;

    ThemeWindow (const juce::String& name, std::shared_ptr<juce::LookAndFeel> lookAndFeel);
    ~ThemeWindow() override;

    void closeButtonPressed() override;

    // Shows the window beside the owner's screen area (placeBeside on the owner's display),
    // above other windows, titled "THEME EDITOR", with `content` filling it; the content stays
    // the caller's.
    void showBeside (juce::Component& owner, juce::Component& content);

    // Where the window goes: to the right of the owner's screen area, as tall as the owner, then
    // moved (and shortened when needed) so that it lies on the given display area. An empty
    // display area leaves the first placement as it is.
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> ownerScreenBounds,
                                             juce::Rectangle<int> displayArea,
                                             int width = defaultWidth);

    // The display area of the display that holds most of the given screen rectangle (empty when
    // there is no display).
    static juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> screenBounds);

private:
    std::shared_ptr<juce::LookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeWindow)
};
