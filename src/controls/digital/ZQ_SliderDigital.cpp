/*
 * A draggable number box for the modulation matrix, built from a back drawing, a text label and a
 * PressFirstSlider laid over both. Slider changes and mouse moves refresh the label and write a
 * description into messageCarrier. Hovering also publishes the field's row and column, which
 * leaving resets to -1. The popup offers "Set to Default", an empty quick-values submenu, MIDI
 * items and two theme colours. A menu result goes first to the value/MIDI handler and otherwise to
 * the theme handler.
 */
#include "controls/digital/ZQ_SliderDigital.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/ControlRequests.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "controls/common/ValueOperations.h"
#include "processor/Identifiers.h"

#include <cmath>
#include <locale>

ZQ_SliderDigital::ZQ_SliderDigital (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree, const juce::String& name, std::shared_ptr<ThemeHelper> themeService, int columnIndex, int rowIndex)
    : DraggedValueControl (messageCarrierTree, receiveDataTree)
    , controlName (name)
    , theme (std::move (themeService))
    , column (columnIndex)
    , row (rowIndex)
    , themeName (name.startsWith ("MATRIX") ? juce::String ("MATRIX") : name)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (valueLabel);

    // Found or created, then seeded: "Lock", ctrlId "Standard", back 5, text 6.
    themeNode = themeaccess::controlNode (*theme, ids::KNOB_DIGITAL, themeName.toString());

    // The classic locale keeps '.' as the decimal mark. Precision 4 means four significant digits,
    // e.g. 12.3456 → "12.35".
    valueFormatter.imbue (std::locale::classic());
    valueFormatter.precision (4);

    slider.configureForDragging();
    slider.addListener (this);
    updateLook();

    // The slider covers the field: its events reach the handlers through this listener.
    attachSlider (slider);
}

ZQ_SliderDigital::~ZQ_SliderDigital()
{
    // Stops value callbacks before the base detaches the slider.
    slider.removeListener (this);
    detachSlider();
}

void ZQ_SliderDigital::updateLook()
{
    auto& service = *theme;
    // Always the lightened back colour; every matrix field shares this one drawing.
    backArt.drawing = service.getThemedArt (ArtFamily::digitalKnob, themeNode, 0, ids::back, true);
    valueLabel.colour = service.getColourFor (themeNode, ids::text);

    addAndMakeVisible (backArt);
    addAndMakeVisible (slider);
    resized();
}

void ZQ_SliderDigital::setSourceAndDestination (const juce::String& source, const juce::String& destination)
{
    sourceName = source;
    destinationName = destination;
}

juce::String ZQ_SliderDigital::refreshValueLabel()
{
    const auto v = slider.getValue();
    // With the default scale of 100, a value of 0.25 shows as 25.
    const auto shown = (double) valueScale * v;

    // str({}) empties the buffer and clear() resets its error flags, so each call starts from
    // nothing.
    valueFormatter.str ({});
    valueFormatter.clear();
    // Integer mode truncates toward zero: 25.9 → 25, -0.5 → 0.
    if (integerDisplay)
        valueFormatter << (int) std::trunc (shown);
    else
        valueFormatter << shown;
    const juce::String formatted (valueFormatter.str());

    valueLabel.setText (formatted);
    // Values within ±0.000001 count as zero and dim the text to 20%. The back is dimmed too only
    // once a source is set, as on matrix fields.
    const bool zero = v > -0.000001 && v < 0.000001;
    valueLabel.setAlpha (zero ? 0.2f : 1.0f);
    if (sourceName.isNotEmpty())
        backArt.setAlpha (zero ? 0.2f : 1.0f);

    return formatted;
}

void ZQ_SliderDigital::updateValueText()
{
    const auto formatted = refreshValueLabel();
    // Matrix fields report "source > destination : value"; other fields report name, display name,
    // value and help text.
    if (sourceName.isNotEmpty())
        requests::setMessage (messageCarrier, sourceName + " > " + destinationName + " : " + formatted);
    else
        requests::setMessage (messageCarrier, controlName + " - " + displayName + " : " + formatted + " - " + slider.getHelpText());
}

themeaccess::ControlLook ZQ_SliderDigital::themeLook() const
{
    return { ArtFamily::digitalKnob, ids::KNOB_DIGITAL, themeNode, themeName.toString(), 1, { ids::back, ids::text } };
}

juce::PopupMenu ZQ_SliderDigital::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.addItem (menuids::setToDefault, "Set to Default");
    // An empty list, so the submenu holds only the six arithmetic and preset operations.
    menu.addSubMenu ("Quick Values", valueops::buildQuickValuesMenu ({}));
    menu.addSeparator();
    requests::addMidiItems (menu, false);
    themeaccess::addThemeItems (menu, *theme, themeLook(), { "Back Colour", "Text Colour" }, {});
    return menu;
}

void ZQ_SliderDigital::showPopupMenu() { showControlMenu (*this, buildPopupMenu()); }

void ZQ_SliderDigital::handleMenuResult (int result)
{
    // The handler gets no quick values. When it reports the result as handled, theme handling is
    // skipped.
    if (applyValueOrMidiResult (result, {}, false))
        return;

    // Only a changed look needs fresh art and a redraw.
    if (themeaccess::applyThemeResult (*theme, themeLook(), result) == themeaccess::ThemeResult::lookChanged)
    {
        updateLook();
        repaint();
    }
}

void ZQ_SliderDigital::mouseMove (const juce::MouseEvent&) { updateValueText(); }

void ZQ_SliderDigital::mouseEnter (const juce::MouseEvent&)
{
    updateValueText();
    if (messageCarrier.isValid())
    {
        // Row goes into modInput and column into modOutput; mouseExit writes -1 to both.
        messageCarrier.setProperty (ids::modInput, row, nullptr);
        messageCarrier.setProperty (ids::modOutput, column, nullptr);
    }
}

void ZQ_SliderDigital::mouseExit (const juce::MouseEvent&)
{
    requests::setMessage (messageCarrier, {});
    if (messageCarrier.isValid())
    {
        messageCarrier.setProperty (ids::modInput, -1, nullptr);
        messageCarrier.setProperty (ids::modOutput, -1, nullptr);
    }
}

void ZQ_SliderDigital::mouseUp (const juce::MouseEvent& e)
{
    DraggedValueControl::mouseUp (e);
    updateValueText();
}

void ZQ_SliderDigital::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Z-order: back at the bottom, label above it, slider on top to catch the mouse.
    backArt.setBounds (0, 0, w, h);
    backArt.toBack();
    valueLabel.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
    valueLabel.toFront (false);
    slider.setBounds (0, 0, w, h);
    slider.toFront (false);
    // Re-applies the text and dimming after layout, without writing a message.
    refreshValueLabel();
}

void ZQ_SliderDigital::sliderValueChanged (juce::Slider*)
{
    // With no valid carrier nothing is refreshed here, not even the label.
    if (messageCarrier.isValid())
        updateValueText();
}
