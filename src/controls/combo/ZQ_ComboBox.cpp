/*
 * Joins a ZQ_ComboMain and two step buttons into one control whose look lives in its node of the
 * COMBO section of the theme tree. updateLook copies that node's colours and art into the box and
 * the buttons, and a theme menu result that changes the node calls it again. This control listens
 * to the box and to both buttons, so their hovers and right presses reach its own mouse handlers.
 */
#include "controls/combo/ZQ_ComboBox.h"

#include "controls/ThemeHelper.h"
#include "controls/common/ControlMenu.h"
#include "controls/common/ControlRequests.h"
#include "controls/common/ParentArea.h"
#include "controls/common/ThemeAccess.h"
#include "processor/Identifiers.h"

ZQ_ComboBox::ZQ_ComboBox (juce::ValueTree messageCarrierTree, juce::ValueTree receiveDataTree, std::shared_ptr<ThemeHelper> themeService, const juce::String& comboName)
    : messageCarrier (messageCarrierTree)
    , receiveData (receiveDataTree)
    , theme (std::move (themeService))
    , name (comboName)
{
    // Found or created, then seeded: "Lock", ctrlId "Standard", comboBack 7, comboText 8.
    themeNode = themeaccess::controlNode (*theme, ids::COMBO, name);

    // This runs before either button exists, which is why updateLook checks both for null.
    updateLook();

    // Both step buttons share the node "increment".
    increment = std::make_unique<ZQ_Button> (messageCarrier, receiveData, theme, "increment");
    decrement = std::make_unique<ZQ_Button> (messageCarrier, receiveData, theme, "increment");

    addAndMakeVisible (combo);
    addAndMakeVisible (*decrement);
    addAndMakeVisible (*increment);

    increment->setCaption (">");
    decrement->setCaption ("<");
    increment->onClick = [this]
    { step (1); };
    decrement->onClick = [this]
    { step (-1); };
    increment->setClickingTogglesState (false);
    decrement->setClickingTogglesState (false);

    // Each child once: listening to the box itself too would deliver every event twice.
    combo.addMouseListener (this, true);
    increment->addMouseListener (this, false);
    decrement->addMouseListener (this, false);
}

ZQ_ComboBox::~ZQ_ComboBox()
{
    combo.removeMouseListener (this);
    increment->removeMouseListener (this);
    decrement->removeMouseListener (this);
}

void ZQ_ComboBox::updateLook()
{
    auto& service = *theme;
    combo.getCaption().colour = service.getColourFor (themeNode, ids::comboText);
    combo.setBackDrawing (service.getThemedArt (ArtFamily::combos, themeNode, 0, ids::comboBack, false));

    if (increment != nullptr)
        increment->updateLook (false);
    if (decrement != nullptr)
        decrement->updateLook (false);
    repaint();
}

void ZQ_ComboBox::hideStepButtons()
{
    showStepButtons = false;
    resized();
}

void ZQ_ComboBox::setEnabledLook (bool enabled)
{
    setEnabled (enabled);
    // When disabled the opacity is about 0.15, and setEnabled also stops the control taking input.
    setAlpha (enabled ? 1.0f : 38.0f / 255.0f);
    repaint();
}

void ZQ_ComboBox::step (int direction)
{
    // Counted in selectable items: headings and separators are never selected.
    const auto n = combo.getNumItems();
    const auto k = combo.getSelectedItemIndex();
    int target;
    // With 5 items, index 4 stepping up gives 0 and index 0 stepping down gives 4. With nothing
    // selected (index -1), up gives 0 and down gives 4.
    if (direction > 0)
        target = k + 1 < n ? k + 1 : 0;
    else
        target = k - 1 >= 0 ? k - 1 : n - 1;

    combo.setSelectedId (combo.getItemId (target), juce::sendNotificationAsync);

    auto& clicked = direction > 0 ? *increment : *decrement;
    // The state is cleared without notification, so no second onClick runs.
    clicked.setToggleState (false, juce::dontSendNotification);
}

themeaccess::ControlLook ZQ_ComboBox::themeLook() const
{
    // The two roles take menu IDs 201 to 300 (back colour) and 301 to 400 (text colour), in the
    // order of the names given in buildPopupMenu.
    return { ArtFamily::combos, ids::COMBO, themeNode, name, 3, { ids::comboBack, ids::comboText } };
}

juce::PopupMenu ZQ_ComboBox::buildPopupMenu()
{
    juce::PopupMenu menu;
    themeaccess::addThemeItems (menu, *theme, themeLook(), { "Back Colour", "Text Colour" }, "Combo");
    return menu;
}

void ZQ_ComboBox::showPopupMenu() { showControlMenu (*this, buildPopupMenu()); }

void ZQ_ComboBox::handleMenuResult (int result)
{
    if (themeaccess::applyThemeResult (*theme, themeLook(), result) == themeaccess::ThemeResult::lookChanged)
    {
        updateLook();
        repaint();
    }
}

void ZQ_ComboBox::mouseEnter (const juce::MouseEvent&) { requests::setMessage (messageCarrier, getHelpText()); }

void ZQ_ComboBox::mouseExit (const juce::MouseEvent&) { requests::setMessage (messageCarrier, {}); }

void ZQ_ComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The step buttons open their own menu on a right release.
    if (e.eventComponent == increment.get() || e.eventComponent == decrement.get())
        return;
    if (e.mods.isRightButtonDown())
        showPopupMenu();
}

void ZQ_ComboBox::resized()
{
    // Two pixels are kept free on each side, and jmax keeps the sizes from going negative.
    const auto w = juce::jmax (0, getWidth() - 4);
    const auto h = juce::jmax (0, getHeight());

    if (! showStepButtons)
    {
        combo.setBounds (2, 0, w, h);
        return;
    }

    const auto* parent = getParentComponent();
    const auto parentsParentWidth = parent != nullptr ? ParentArea::parentWidth (*parent) : ParentArea::parentWidth (*this);
    // With a parent's parent 1000 wide, s is 15. For a 204-wide control, w is 200: the decrement
    // gets x 2 and width 13, the increment x 189 and width 13, and the box x 17 and width 170,
    // with 2 pixels between each.
    const auto s = (float) ((double) parentsParentWidth * 0.015);

    const auto left = juce::jmin (w, (int) s);
    decrement->setBounds (2, 0, juce::jmin (left, (int) (s - 2)), h);
    const auto right = juce::jmin (w - left, (int) s);
    const auto b = juce::jmin (right, (int) (s - 2));
    increment->setBounds (w + 2 - b, 0, b, h);
    combo.setBounds (2 + left, 0, w - left - right, h);
}
