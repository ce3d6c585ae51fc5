/*
 * The knob control: an owned ZQ_SliderMain, a label strip and the theme node that colours them.
 * updateLook resolves the art set and shared recoloured drawings from the node. It also lays the
 * children out again, so it runs whenever theme or centred mode changes. The value text comes from
 * atomically stored display settings read on the message thread. Menu results go first to
 * value/MIDI handling with this knob's quick values, then to theme handling.
 */
#include "controls/knob/ZQ_Slider.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/ControlRequests.h"
#include "controls/common/MenuIds.h"
#include "controls/common/ThemeAccess.h"
#include "controls/common/ValueOperations.h"
#include "processor/Identifiers.h"

#include <cmath>
#include <locale>

ZQ_Slider::ZQ_Slider (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree, const juce::String& name, std::shared_ptr<ThemeHelper> themeService)
    : DraggedValueControl (messageCarrierTree, receiveDataTree)
    , slider (std::make_unique<ZQ_SliderMain>())
    , themeName (name)
    , theme (std::move (themeService))
{
    // Found or created, then seeded: "Lock", ctrlId "Standard", colour roles 0 to 4.
    themeNode = themeaccess::controlNode (*theme, ids::KNOB, name);

    // updateLook runs resized here, before the children are added; the slider already exists
    // because it was made in the initializer list.
    updateLook();

    addAndMakeVisible (*slider);
    addAndMakeVisible (labelBack);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);
    valueLabel.justification = juce::Justification::centred;

    valueFormatter.imbue (std::locale::classic());
    // Classic locale for a '.' decimal mark; five significant digits.
    valueFormatter.precision (5);

    slider->configureForDragging();
    attachSlider (*slider);
}

ZQ_Slider::~ZQ_Slider() { detachSlider(); }

void ZQ_Slider::updateLook()
{
    auto& service = *theme;
    // The resolved art-set index is stored as the slider's "knobId" property.
    slider->getProperties().set (ZQ_SliderMain::knobId, service.resolveArtSet (ArtFamily::knobs, themeNode));

    // Shared recoloured drawings: knobs of one look draw the same art.
    slider->backArt = service.getThemedArt (ArtFamily::knobs, themeNode, centredMode == 1 ? knobBackCentered : knobBack, ids::back, false);
    slider->movableArt = service.getThemedArt (ArtFamily::knobs, themeNode, knobMovable, ids::movable, false);
    slider->pointerArt = service.getThemedArt (ArtFamily::knobs, themeNode, knobPointer, ids::pointer, false);
    slider->labelBackArt = service.getThemedArt (ArtFamily::knobs, themeNode, knobLabelBack, ids::colourLabelBack, false);
    // The strip shows the same shared drawing the slider holds.
    labelBack.drawing = slider->labelBackArt;
    labelBack.setVisible (true);

    const auto textColour = service.getColourFor (themeNode, ids::colourLabelText);
    nameLabel.colour = textColour;
    valueLabel.colour = textColour;

    resized();
    repaint();
}

void ZQ_Slider::setCentredMode()
{
    // No shown call sets this back to 0.
    centredMode = 1;
    updateLook();
}

void ZQ_Slider::setEnabledLook (bool enabled)
{
    slider->setEnabled (enabled);
    // Disabled knobs draw at about 15% opacity (38/255).
    setAlpha (enabled ? 1.0f : 38.0f / 255.0f);
    repaint();
}

void ZQ_Slider::setShiftClickStep (float step) { shiftClickStep = step; }

void ZQ_Slider::setQuickValues (const std::vector<int>& values) { quickValues = values; }

void ZQ_Slider::setDisplay (float scale, double offset, bool integer)
{
    // Each store is independent, so a reader can briefly pair a new scale with an old offset.
    valueScale.store (scale, std::memory_order_relaxed);
    valueOffset.store (offset, std::memory_order_relaxed);
    integerDisplay.store (integer, std::memory_order_relaxed);
}

void ZQ_Slider::setParameterId (const juce::String& id) { parameterId = id; }

void ZQ_Slider::setDisplayName (const juce::String& name)
{
    // Stored upper-cased and shown at once in the name label.
    displayName = name.toUpperCase();
    nameLabel.setText (displayName);
}

void ZQ_Slider::updateValueText()
{
    // Example: scale 100, value 0.425, offset -50 gives -7.5, or -7 in integer mode.
    const auto shown = (double) valueScale.load (std::memory_order_relaxed) * slider->getValue()
                       + valueOffset.load (std::memory_order_relaxed);

    valueFormatter.str ({});
    valueFormatter.clear();
    if (integerDisplay.load (std::memory_order_relaxed))
        valueFormatter << (int) std::trunc (shown);
    else
        valueFormatter << shown;

    valueLabel.setText (juce::String (valueFormatter.str()));
}

themeaccess::ControlLook ZQ_Slider::themeLook() const
{
    return { ArtFamily::knobs, ids::KNOB, themeNode, themeName.toString(), 0, { ids::back, ids::movable, ids::pointer, ids::colourLabelBack, ids::colourLabelText } };
}

juce::PopupMenu ZQ_Slider::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.addItem (menuids::setToDefault, "Set to Default");
    // This knob's own list, the same one handleMenuResult passes on, so the IDs line up.
    menu.addSubMenu ("Quck Values", valueops::buildQuickValuesMenu (quickValues));
    menu.addSeparator();
    requests::addMidiItems (menu, true);
    // The five captions follow the order of the colour roles in themeLook.
    themeaccess::addThemeItems (menu, *theme, themeLook(), { "Outer Colour", "Movable Colour", "Pointer Colour", "Label Back Colour", "Label Text Colour" }, "Knob", themeaccess::ClipboardOrder::copyToAllFirst);
    return menu;
}

void ZQ_Slider::showPopupMenu() { showControlMenu (*this, buildPopupMenu()); }

void ZQ_Slider::handleMenuResult (int result)
{
    // Quick-value IDs resolve against this knob's list.
    if (applyValueOrMidiResult (result, quickValues, true))
        return;

    if (themeaccess::applyThemeResult (*theme, themeLook(), result) == themeaccess::ThemeResult::lookChanged)
    {
        updateLook();
        repaint();
    }
}

// While hovered, the strip shows the value instead of the name, and the help text goes to the
// carrier.
void ZQ_Slider::mouseEnter (const juce::MouseEvent&)
{
    valueLabel.setVisible (true);
    nameLabel.setVisible (false);
    updateValueText();
    requests::setMessage (messageCarrier, getHelpText());
}

// Restores the name and clears the message.
void ZQ_Slider::mouseExit (const juce::MouseEvent&)
{
    valueLabel.setVisible (false);
    nameLabel.setVisible (true);
    requests::setMessage (messageCarrier, {});
}

void ZQ_Slider::mouseDoubleClick (const juce::MouseEvent&) { updateValueText(); }

void ZQ_Slider::resized()
{
    // Measured on this control itself: the constructor lays it out before the slider is added.
    slider->setBounds ((juce::Rectangle<float> (0.1f, 0.28f, 0.8f, 0.8f) * juce::Point<float> ((float) getWidth(), (float) getHeight())).toNearestInt());
    const auto w = getWidth();
    // The strip takes the top 24% of the height, above the slider, which starts at 28%.
    const auto c = (int) ((double) getHeight() * 0.24);
    labelBack.setBounds (0, 0, w, c);
    // The strip lies over the slider, and both labels over the strip.
    labelBack.toFront (false);
    nameLabel.setBounds (0, 0, w, c);
    valueLabel.setBounds (0, 0, w, c);
    nameLabel.toFront (false);
    valueLabel.toFront (false);
}
