#pragma once

#include "controls/PaletteListener.h"
#include "controls/panels/ZQ_Background2.h"
#include <JuceHeader.h>

#include <memory>

class ThemeHelper;
class ZQ_Button;

// The frame around one panel section: a rounded back with a border and the section's title, in
// the palette's GROUP BACK, GRP BORDER and GRP TEXT colours, and the section's "D" (defaults)
// and "R" (randomise) buttons, which post the section number on RECEIVE_DATA. The group itself
// lets clicks through to the window background; its children take theirs.
class ZQ_Group : public juce::GroupComponent
{
public:
    static constexpr int backEntry = 42, borderEntry = 43, textEntry = 44;

    // What paint draws for a group of size w x h whose parent is parentHeight high.
    struct Frame
    {
        int titleHeight;
        float titleArea;
        juce::Rectangle<float> frame;
        float cornerSize, borderThickness, fontHeight;
        juce::Rectangle<int> titleBox;

        // A group no higher than its title has no frame to draw.
        bool isDrawable() const noexcept { return frame.getHeight() > 0.0f && frame.getWidth() > 0.0f; }
    };
    static Frame frameFor (int width, int height, int parentHeight);

    // section: the number of groups the editor made before this one; name: the panel prefix.
    ZQ_Group (juce::ValueTree receiveData, int section, std::shared_ptr<ThemeHelper> theme, const juce::String& name);
    ~ZQ_Group() override;

    // From now on nothing of the frame is drawn; the buttons stay.
    void hideFrame();

    ZQ_Button& getDefaultButton() { return *defaultButton; }
    ZQ_Button& getRandomButton() { return *randomButton; }
    juce::ValueTree getThemeNode() const { return node; }
    int getTitleHeight() const noexcept { return titleHeight; }
    float getTitleArea() const noexcept { return titleArea; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    int referenceHeight() const;

    float titleArea = 11.0f;
    std::shared_ptr<ZQ_Button> defaultButton, randomButton;
    int titleHeight = 10;
    int section;
    juce::ValueTree receiveData;
    bool drawFrame = true;
    juce::ValueTree node;
    std::shared_ptr<ThemeHelper> theme;
    juce::String name;
    ZQ_Background2 holder;
    std::unique_ptr<PaletteListener> paletteListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Group)
};
