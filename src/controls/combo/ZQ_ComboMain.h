#pragma once

#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include <JuceHeader.h>

// The combo box proper: it draws no face of its own, only its theme drawing stretched over its
// area and, on top, the selected item's text in capitals.
class ZQ_ComboMain : public juce::ComboBox,
                     public juce::ComboBox::Listener
{
public:
    ZQ_ComboMain();
    ~ZQ_ComboMain() override;

    void setDisplayedText (const juce::String& text);
    void setBackDrawing (std::shared_ptr<const juce::Drawable> drawing);

    const ZQ_Text& getCaption() const noexcept { return caption; }
    ZQ_Text& getCaption() noexcept { return caption; }
    const simpleDrawableContainer& getBack() const noexcept { return back; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    simpleDrawableContainer back;
    ZQ_Text caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_ComboMain)
};
