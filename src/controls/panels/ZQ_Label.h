#pragma once

#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"
#include <JuceHeader.h>

#include <memory>

class ThemeHelper;

// A row or column caption of the modulation matrix. It lights while the mouse is over a matrix
// field of its row or column (modInput / modOutput on MESSAGE_CARRIER), asks for its whole row
// or column to be reset on a double-click, and offers the theme menu of the matrix labels.
class ZQ_Label : public juce::Component, private juce::ValueTree::Listener
{
public:
    static constexpr int controlKind = 5;

    // First IDs of the colour submenus (first ID + 1 + palette index).
    static constexpr int backColours = 200, hoverColours = 300, textColours = 400;

    // name: "modInput_<row>" for a row label, "modOutput_<column>" for a column label.
    ZQ_Label (juce::ValueTree messageCarrier, juce::ValueTree receiveData, std::shared_ptr<ThemeHelper> theme, const juce::String& name, bool isRow, int index);
    ~ZQ_Label() override;

    void setText (const juce::String& text);
    void updateLook();

    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int result);

    bool isHighlighted() const noexcept { return highlighted; }
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    juce::ValueTree getThemeNode() const { return node; }
    const ZQ_Text& getCaption() const noexcept { return caption; }
    const simpleDrawableContainer& getHoverHolder() const noexcept { return hoverHolder; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree messageCarrier;
    juce::ValueTree receiveData;
    juce::ValueTree node;
    std::shared_ptr<ThemeHelper> theme;
    juce::String name;
    ZQ_Text caption;
    std::shared_ptr<const juce::Drawable> backArt;
    simpleDrawableContainer hoverHolder;
    bool isRow;
    bool highlighted = false;
    int index;
    int column = -1, row = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Label)
};
