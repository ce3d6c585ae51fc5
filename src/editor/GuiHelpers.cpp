/*
 * Creates the editor's themed controls, attaches each to its parameter or customData property,
 * adds it to a parent and keeps a shared pointer to it in a list for its kind. Those lists let one
 * call restyle everything. A palette colour change, or scheduleRefresh, starts a timer, and once
 * it has ticked settleTicks times refreshAllLooks redraws each listed control and sets the popup
 * menu colours. refreshButtonLook and refreshButtonsDrawnFrom redraw only the buttons that share
 * theme nodes. The constructor adds the palette listener, and the destructor stops the timer and
 * removes that listener.
 */
#include "editor/GuiHelpers.h"

#include "controls/ThemeHelper.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/Identifiers.h"

namespace
{
const juce::Colour greyCaption { 0xff808080 };
}

GuiHelpers::GuiHelpers (std::shared_ptr<juce::AudioProcessorValueTreeState> params, juce::ValueTree custom, const float* unit, juce::ValueTree carrier, juce::ValueTree receive, juce::ValueTree themeTree, juce::ValueTree settingsTree, juce::ValueTree optionsTree, std::shared_ptr<ZQ_LookAndFeel> lf, std::shared_ptr<ThemeHelper> service)
    : parameters (std::move (params)), customData (custom), messageCarrier (carrier), receiveData (receive), theme (themeTree), settings (settingsTree), options (optionsTree), layoutUnit (unit), lookAndFeel (std::move (lf)), themeService (std::move (service))
{
    // unitWidth dereferences layoutUnit on each set-up, so it must point at a live float for as
    // long as controls are added.
    jassert (layoutUnit != nullptr);
    palette = themeService->getPalette();
    palette.addListener (this);
}

GuiHelpers::~GuiHelpers()
{
    stopTimer();
    palette.removeListener (this);
}

int GuiHelpers::unitWidth() const
{
    // The unit is truncated: 42.8 gives 42.
    return (int) *layoutUnit;
}

void GuiHelpers::setUpValueSlider (juce::Slider& slider, const juce::String& helpText, int dragDistance)
{
    slider.setHelpText (helpText);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The text box gets the unit's width and a height of 25, then is hidden.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, unitWidth(), 25);
    slider.setMouseDragSensitivity (dragDistance);
    slider.hideTextBox (true);
}

void GuiHelpers::addKnob (juce::Component& parent, std::shared_ptr<ZQ_Slider>& target, std::unique_ptr<SliderAttachment>& holder, const juce::String& parameterId, const juce::String& displayName, const juce::String& helpText, int dragDistance, int sliderStyle, int textBoxPosition, float)
{
    target = std::make_shared<ZQ_Slider> (messageCarrier, receiveData, parameterId, themeService);
    auto& inner = target->getInnerSlider();
    inner.setName (parameterId);
    knobs.push_back (target);

    // The earlier attachment is released before the lookup, so a missing parameter leaves the
    // holder empty rather than tied to a previous control.
    holder.reset();
    if (parameters->getParameter (parameterId) != nullptr)
        holder = std::make_unique<SliderAttachment> (*parameters, parameterId, inner);
    else
        jassertfalse;

    target->setHelpText (helpText);
    inner.setHelpText (helpText);
    inner.setSliderStyle ((juce::Slider::SliderStyle) sliderStyle);
    inner.setTextBoxStyle ((juce::Slider::TextEntryBoxPosition) textBoxPosition, false, unitWidth(), 25);
    // The second distance is eight times the first: 250 gives 250 and 2000.
    target->setDragDistances (dragDistance, dragDistance * 8);
    inner.setMouseDragSensitivity (dragDistance);
    inner.hideTextBox (true);

    // The display name is stored upper-cased, while the title keeps its original case.
    target->setDisplayName (displayName.toUpperCase());
    target->setTitle (displayName);
    target->setParameterId (parameterId);
    parent.addAndMakeVisible (*target);
}

void GuiHelpers::addDigitalKnob (juce::Component& parent, std::shared_ptr<ZQ_SliderDigital>& target, std::unique_ptr<SliderAttachment>& holder, const juce::String& parameterId, const juce::String& displayName, const juce::String& helpText, int row, int column)
{
    target = std::make_shared<ZQ_SliderDigital> (messageCarrier, receiveData, parameterId, themeService, column, row);
    digitalFields.push_back (target);

    holder.reset();
    if (parameters->getParameter (parameterId) != nullptr)
        holder = std::make_unique<SliderAttachment> (*parameters, parameterId, target->getSlider());
    else
        jassertfalse;

    // Matrix fields use fixed distances of 1200 and 9600, eight times apart like the knobs.
    setUpValueSlider (target->getSlider(), helpText, 1200);
    target->setDragDistances (1200, 9600);
    target->setDisplayName (displayName);
    target->updateValueText();
    target->setTitle (displayName);

    // A negative row skips the source and destination names.
    if (row >= 0)
        target->setSourceAndDestination (matrixNames.getSource (row), matrixNames.getDestination (column));

    parent.addAndMakeVisible (*target);
}

void GuiHelpers::fillComboItems (juce::ComboBox& combo, const ModeLists::List& items)
{
    for (const auto& [text, id] : items)
    {
        // Separator and heading ids are markers, not selectable items; every other id becomes an
        // item.
        if (id == ModeLists::separator)
            combo.addSeparator();
        else if (id == ModeLists::heading)
        {
            // A heading with empty text is dropped.
            if (text.isNotEmpty())
                combo.addSectionHeading (text);
        }
        else
            combo.addItem (text, id);
    }
}

void GuiHelpers::addComboBox (juce::Component& parent, std::shared_ptr<ZQ_ComboBox>& target, const juce::Identifier& property, const juce::String&, const juce::String& helpText, int, const ModeLists::List& items)
{
    target = std::make_shared<ZQ_ComboBox> (messageCarrier, receiveData, themeService, property.toString());
    fillComboItems (target->getCombo(), items);
    comboBoxes.push_back (target);
    target->setHelpText (helpText);
    // referTo binds the selected id to the customData property both ways: choosing an item writes
    // the property, and a changed property selects its item, which the switching updaters then
    // react to.
    target->getCombo().getSelectedIdAsValue().referTo (customData.getPropertyAsValue (property, nullptr));
    parent.addAndMakeVisible (*target);
}

void GuiHelpers::finishToggle (juce::Component& parent, ZQ_Button& button, const juce::String& caption, const juce::String& helpText)
{
    button.setCaption (caption);
    button.setHelpText (helpText);
    button.setToggleable (true);
    // Clicking flips the state; the caption is grey while the button is off.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::textColourOffId, greyCaption);
    parent.addAndMakeVisible (button);
}

void GuiHelpers::addParameterButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, std::unique_ptr<ButtonAttachment>& holder, const juce::String& parameterId, const juce::String& caption, const juce::String& helpText)
{
    target = std::make_shared<ZQ_Button> (messageCarrier, receiveData, themeService, parameterId);

    holder.reset();
    if (parameters->getParameter (parameterId) != nullptr)
        holder = std::make_unique<ButtonAttachment> (*parameters, parameterId, *target);
    else
        jassertfalse;

    buttons.push_back (target);
    finishToggle (parent, *target, caption, helpText);
}

void GuiHelpers::addPropertyButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::Identifier& property, const juce::String& caption, const juce::String& helpText)
{
    target = std::make_shared<ZQ_Button> (messageCarrier, receiveData, themeService, property.toString());
    buttons.push_back (target);
    // The toggle state is bound both ways to the customData property.
    target->getToggleStateValue().referTo (customData.getPropertyAsValue (property, nullptr));
    finishToggle (parent, *target, caption, helpText);
}

void GuiHelpers::addPanelButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::String& caption, const juce::String& helpText, int radioGroup, const juce::String& prefix)
{
    target = std::make_shared<ZQ_Button> (messageCarrier, receiveData, themeService, prefix + "panel");
    buttons.push_back (target);
    // Buttons sharing a radio group id are kept to one on at a time.
    target->setRadioGroupId (radioGroup);
    finishToggle (parent, *target, caption, helpText);
}

void GuiHelpers::addActionButton (juce::Component& parent, std::shared_ptr<ZQ_Button>& target, const juce::String& id, const juce::String& caption, const juce::String& helpText)
{
    target = std::make_shared<ZQ_Button> (messageCarrier, receiveData, themeService, id);
    buttons.push_back (target);
    target->setCaption (caption);
    target->setHelpText (helpText);
    target->setColour (juce::TextButton::textColourOffId, greyCaption);
    target->setClickingTogglesState (true);
    // The button is marked momentary, unlike the toggles made by finishToggle.
    target->momentary = true;
    parent.addAndMakeVisible (*target);
}

void GuiHelpers::addBackground (std::shared_ptr<ZQ_Background>& target, const juce::String& id)
{
    // Backgrounds are created and listed but not added to any parent here.
    target = std::make_shared<ZQ_Background> (receiveData, themeService, id, settings);
    backgrounds.push_back (target);
}

void GuiHelpers::addFileBrowser (juce::Component& parent, std::shared_ptr<ZQ_FileBrowser>& target, const juce::Identifier& targetProperty, const juce::Identifier& lastUsedProperty, int kind, const juce::String&, const juce::String&)
{
    target = std::make_shared<ZQ_FileBrowser> (customData, receiveData, messageCarrier, settings, targetProperty, lastUsedProperty, kind, themeService, ids::SAMPLE, ids::SAMPLE_1, options);
    parent.addAndMakeVisible (*target);
    fileBrowsers.push_back (target);
}

void GuiHelpers::registerComponent (std::shared_ptr<ZQ_Label> label)
{
    labels.push_back (std::move (label));
}

void GuiHelpers::registerGroup (std::shared_ptr<ZQ_Button> button)
{
    buttons.push_back (std::move (button));
}

void GuiHelpers::registerLogo (std::shared_ptr<ZQ_Logo> newLogo)
{
    logos.push_back (std::move (newLogo));
}

void GuiHelpers::scheduleRefresh()
{
    // Restarting the count on each call delays the refresh until calls stop, so a burst of colour
    // changes ends in one refreshAllLooks.
    refreshTicks = 0;
    startTimer (refreshIntervalMs);
}

void GuiHelpers::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == ids::COLOUR)
        scheduleRefresh();
}

void GuiHelpers::timerCallback()
{
    const auto old = refreshTicks++;
    // This fires once old reaches settleTicks: with settleTicks of 3, ticks see old = 0, 1, 2, 3
    // and the refresh runs on the fourth.
    if (old > settleTicks - 1)
    {
        stopTimer();
        refreshAllLooks();
    }
}

void GuiHelpers::refreshAllLooks()
{
    for (auto& knob : knobs)
        knob->updateLook();
    for (auto& button : buttons)
        button->updateLook (false);
    for (auto& combo : comboBoxes)
        combo->updateLook();
    for (auto& label : labels)
        label->updateLook();
    for (auto& field : digitalFields)
        field->updateLook();
    for (auto& back : backgrounds)
        back->updateLook();
    for (auto& each : logos)
        each->updateLook();
    for (auto& browser : fileBrowsers)
        browser->refreshColours();

    // The popup menu colours live on the shared look-and-feel, not on any listed control, so they
    // are copied from the palette here.
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, lookAndFeel->getPaletteColour (57));
    lookAndFeel->setColour (juce::PopupMenu::textColourId, lookAndFeel->getPaletteColour (58));
    lookAndFeel->setColour (juce::PopupMenu::headerTextColourId, lookAndFeel->getPaletteColour (59));
}

void GuiHelpers::refreshButtonLook()
{
    // The buttons that share one node by kind: the combo boxes' step buttons ("increment",
    // "decrement") and every section group's "default" and "random" button.
    for (auto& combo : comboBoxes)
    {
        combo->getIncrementButton().updateLook (false);
        combo->getDecrementButton().updateLook (false);
    }
    for (auto& button : buttons)
        if (button->getKind() > 0)
            button->updateLook (false);
}

void GuiHelpers::refreshButtonsDrawnFrom (const juce::ValueTree& node)
{
    for (auto& button : buttons)
        if (button->getThemeNode() == node)
            button->updateLook (false);
    for (auto& combo : comboBoxes)
        for (auto* step : { &combo->getIncrementButton(), &combo->getDecrementButton() })
            if (step->getThemeNode() == node)
                step->updateLook (false);
}
