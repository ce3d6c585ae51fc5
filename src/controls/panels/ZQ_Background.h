#pragma once

#include "controls/PaletteListener.h"
#include <JuceHeader.h>

#include <memory>

class ThemeHelper;

// The window background: the theme's background art stretched over the whole area in the
// palette's MAIN BACK colour. A right-click on it (on any free area of the window) opens the
// OPTIONS menu, whose requests are counters on RECEIVE_DATA that the processor performs.
class ZQ_Background : public juce::Component
{
public:
    static constexpr int backEntry = 40;

    enum MenuIds
    {
        saveDefaultTheme = 1,
        loadDefaultTheme = 2,
        openManual = 3,
        saveDefaultPreset = 4,
        loadDefaultPreset = 5,
        helpEnabled = 6
    };

    ZQ_Background (juce::ValueTree receiveData, std::shared_ptr<ThemeHelper> theme, const juce::String& name, juce::ValueTree settings);
    ~ZQ_Background() override;

    void updateLook();

    juce::PopupMenu createOptionsMenu();
    void showOptionsMenu();
    void handleMenuResult (int result);

    juce::ValueTree getThemeNode() const { return node; }
    std::shared_ptr<const juce::Drawable> getBackArt() const { return backArt; }

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void countUp (const juce::Identifier& counter);

    juce::ValueTree receiveData;
    juce::ValueTree node;
    std::shared_ptr<ThemeHelper> theme;
    juce::String name;
    std::shared_ptr<const juce::Drawable> backArt;
    juce::ValueTree settings;
    std::unique_ptr<PaletteListener> paletteListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Background)
};
