#pragma once

#include "browser/ZQ_FileBrowser.h"
#include "controls/button/ZQ_Button.h"
#include "controls/combo/ZQ_ComboBox.h"
#include "controls/digital/ZQ_SliderDigital.h"
#include "controls/knob/ZQ_Slider.h"
#include "controls/panels/ZQ_Background.h"
#include "controls/panels/ZQ_Label.h"
#include "controls/panels/ZQ_Logo.h"
#include "editor/ModMatrixNames.h"
#include "editor/ModeLists.h"

#include <JuceHeader.h>

#include <memory>
#include <vector>

class ThemeHelper;
class ZQ_LookAndFeel;

// The editor's control factory and theme refresher. Every themable control of the editor is
// made by one of the builders: it is created on the shared trees and the theme service, bound
// to its parameter or CUSTOM_DATA property, given its texts, added visibly to its parent and
// kept in one of eight refresh lists. A palette COLOUR change (or scheduleRefresh) re-applies
// every look once the changes have settled: on the 17th tick of a 30 ms timer after the last
// one. Message thread only.
class GuiHelpers : public juce::Component,
                   private juce::ValueTree::Listener,
                   private juce::Timer
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    static constexpr int refreshIntervalMs = 30;
    static constexpr int settleTicks = 16; // the refresh runs on the tick after this many

    // layoutUnit points at the editor's unit (window width x 0.9 / 13.3); it must hold a value
    // before the first knob or digital field is built.
    GuiHelpers (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters, juce::ValueTree customData, const float* layoutUnit, juce::ValueTree messageCarrier, juce::ValueTree receiveData, juce::ValueTree theme, juce::ValueTree settings, juce::ValueTree options, std::shared_ptr<ZQ_LookAndFeel> lookAndFeel, std::shared_ptr<ThemeHelper> themeService);
    ~GuiHelpers() override;

    // Builders. Each stores the new control in target and, where a holder is passed, the new
    // attachment in the holder (replacing what either held).
    void addKnob (juce::Component& parent, std::shared_ptr<ZQ_Slider>& target, std::unique_ptr<SliderAttachment>& holder, const juce::String& parameterId, const juce::String& displayName, const juce::String& helpText, int dragDistance, int sliderStyle = juce::Slider::RotaryVerticalDrag, int textBoxPosition = juce::Slider::NoTextBox, float unused = 1.0f);
    void addDigitalKnob (juce::Component& parent, std::shared_ptr<ZQ_SliderDigital>& target, std::unique_ptr<SliderAttachment>& holder, const juce::String& parameterId, const juce::String& displayName, const juce::String& helpText, int row, int column);
    void addComboBox (juce::Component& parent, std::shared_ptr<ZQ_ComboBox>& target, const juce::Identifier& property, const juce::String& displayName, const juce::String& helpText, int unused, const ModeLists::List& items);
    void addParameterButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, std::unique_ptr<ButtonAttachment>& holder, const juce::String& parameterId, const juce::String& caption, const juce::String& helpText);
    void addPropertyButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::Identifier& property, const juce::String& caption, const juce::String& helpText);
    void addPanelButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::String& caption, const juce::String& helpText, int radioGroup, const juce::String& prefix);
    void addActionButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::String& id, const juce::String& caption, const juce::String& helpText);
    void addBackground (std::shared_ptr<ZQ_Background>& target, const juce::String& id);
    void addFileBrowser (juce::Component& parent, std::shared_ptr<ZQ_FileBrowser>& target, const juce::Identifier& targetProperty, const juce::Identifier& lastUsedProperty, int kind, const juce::String& unusedType, const juce::String& unusedName);

    // Fills a combo's item list: -1 a separator, -2 a heading (nothing for an empty one),
    // anything else an item.
    static void fillComboItems (juce::ComboBox& combo, const ModeLists::List& items);

    void registerComponent (std::shared_ptr<ZQ_Label> label);
    // A button made outside the builders (a section group's "D" and "R", the sample-embedding
    // switch) joins the refresh list.
    void registerGroup (std::shared_ptr<ZQ_Button> button);
    void registerLogo (std::shared_ptr<ZQ_Logo> logo);

    void scheduleRefresh();
    void refreshAllLooks();
    // Re-applies the look of every button that shares its node with others by kind: the combo
    // boxes' step buttons and the section groups' "D" and "R" buttons.
    void refreshButtonLook();
    // Re-applies the look of every button drawn from the node (several buttons can share one,
    // such as the two envelope link buttons).
    void refreshButtonsDrawnFrom (const juce::ValueTree& node);

    const ModMatrixNames& getMatrixNames() const noexcept { return matrixNames; }

    // The refresh lists, for the editor's checks and tests.
    const std::vector<std::shared_ptr<ZQ_Slider>>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::shared_ptr<ZQ_Button>>& getButtons() const noexcept { return buttons; }
    const std::vector<std::shared_ptr<ZQ_ComboBox>>& getComboBoxes() const noexcept { return comboBoxes; }
    const std::vector<std::shared_ptr<ZQ_Label>>& getLabels() const noexcept { return labels; }
    const std::vector<std::shared_ptr<ZQ_SliderDigital>>& getDigitalFields() const noexcept { return digitalFields; }
    const std::vector<std::shared_ptr<ZQ_FileBrowser>>& getFileBrowsers() const noexcept { return fileBrowsers; }
    int getRefreshTicks() const noexcept { return refreshTicks; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;
    int unitWidth() const;
    void setUpValueSlider (juce::Slider& slider, const juce::String& helpText, int dragDistance);
    static void finishToggle (juce::Component& parent, ZQ_Button& button, const juce::String& caption, const juce::String& helpText);

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData, messageCarrier, receiveData, theme, settings;
    juce::ValueTree options;
    const float* layoutUnit;
    ModMatrixNames matrixNames;
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;

    std::vector<std::shared_ptr<ZQ_Slider>> knobs;
    std::vector<std::shared_ptr<ZQ_Button>> buttons;
    std::vector<std::shared_ptr<ZQ_ComboBox>> comboBoxes;
    std::vector<std::shared_ptr<ZQ_Label>> labels;
    std::vector<std::shared_ptr<ZQ_SliderDigital>> digitalFields;
    std::vector<std::shared_ptr<ZQ_Background>> backgrounds;
    std::vector<std::shared_ptr<ZQ_Logo>> logos;
    std::vector<std::shared_ptr<ZQ_FileBrowser>> fileBrowsers;

    std::shared_ptr<ThemeHelper> themeService;
    juce::ValueTree palette;
    int refreshTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiHelpers)
};
