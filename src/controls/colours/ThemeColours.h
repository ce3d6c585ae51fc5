#pragma once

#include "controls/colours/ZQ_ButtonC.h"
#include "controls/colours/ZQ_TextC.h"
#include <JuceHeader.h>

// The theme colour editor: a colour picker over the 60 palette entries, shown as swatches in
// captioned groups. A click on a swatch selects its entry; every change in the picker is
// written at once as that entry's COLOUR, from where every control that reads it follows.
class ThemeColours : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     private juce::ValueTree::Listener
{
public:
    static constexpr int numEntries = 60;
    static constexpr int numGroupCaptions = 20;

    explicit ThemeColours (juce::ValueTree themeTree);
    ~ThemeColours() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int getEditedEntry() const noexcept { return editedEntry; }
    ZQ_ButtonC& getSwatch (int index) { return *swatches[(size_t) index]; }
    ZQ_TextC& getSwatchCaption (int index) { return *swatchCaptions[(size_t) index]; }
    ZQ_TextC& getGroupCaption (int index) { return *groupCaptions[(size_t) index]; }
    juce::ColourSelector& getColourSelector() { return picker; }
    const juce::StringArray& getPaletteNames() const noexcept { return paletteNames; }

    // The picker's height at a given component size: at most 400, less when the swatch rows
    // would otherwise run off the bottom.
    static int pickerHeightFor (int width, int height);

private:
    void createColourRows();
    void addRadioButton (ZQ_ButtonC& button, int index);
    void addSwatchCaption (ZQ_TextC& caption, int index);
    void layoutGroup (int count, juce::Rectangle<int> area, bool withCaption);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree theme, palette;
    juce::StringArray paletteNames;
    juce::ColourSelector picker;
    std::vector<std::unique_ptr<ZQ_ButtonC>> swatches;
    std::vector<std::unique_ptr<ZQ_TextC>> swatchCaptions;
    std::vector<std::unique_ptr<ZQ_TextC>> groupCaptions;
    int editedEntry { 0 };

    int nextSwatch { 0 }, nextCaption { 0 };
    int rowHeight { 0 }, slotWidth { 0 }, swatchGap { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeColours)
};
