/*
 * A LookAndFeel bound to the THEME tree, painting buttons, file browser rows, popup menu items,
 * combo box text, labels and rotary knobs. Its colours come from the palette, and its knob
 * drawings come from sliders that carry their own art. The constructor sets the framework colours,
 * creates one ThemeArt per family and loads every family's SVG art from the theme set's folder.
 * That load happens in two passes that share a single budget. makeProcessDefault and the
 * destructor work as a pair, so the process default is cleared when this instance, having
 * installed itself, goes away.
 */
#include "controls/ZQ_LookAndFeel.h"

#include "controls/ThemeTree.h"
#include "processor/Identifiers.h"

#include <set>
#include <vector>

// An empty File selects the default themes folder. All art is loaded before the constructor
// returns.
ZQ_LookAndFeel::ZQ_LookAndFeel (juce::ValueTree themeTree, const juce::File& folder)
    : theme (themeTree), palette (ThemeTree::getPalette (themeTree)), themesFolder (folder == juce::File() ? ThemeTree::getDefaultThemesFolder() : folder), themeSetName (ids::DEFAULT_SET_NAME)
{
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffadd8e6));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::Label::textColourId, juce::Colour (0xffadd8e6));
    // These three colours are read from the palette once, here, so a later palette change does not
    // update them.
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, getPaletteColour (52));
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, getPaletteColour (53));
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, getPaletteColour (53));

    // The embedded bold font is not registered here: making a typeface from memory registers
    // nothing on Linux, so texts draw with the framework's default sans-serif either way and
    // parsing the font at every editor open would only cost time.

    for (auto family : ThemeArt::getFamilies())
        art.push_back (std::make_unique<ThemeArt> (family));

    loadThemeArt();
}

ZQ_LookAndFeel::~ZQ_LookAndFeel()
{
    // Resets the process default only when this instance installed itself and is still the
    // default, so a look-and-feel installed later is left alone.
    if (madeProcessDefault && &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void ZQ_LookAndFeel::makeProcessDefault()
{
    madeProcessDefault = true;
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

void ZQ_LookAndFeel::loadThemeArt()
{
    // Art is read from themesFolder/<set name>/SVG, with each folder name matched regardless of
    // letter case.
    const auto setFolder = findChildIgnoringCase (themesFolder, themeSetName);
    const auto svgFolder = findChildIgnoringCase (setFolder, "SVG");

    // The families load as one theme, within its bounds together: first the art sets the
    // theme's controls name, in every family, then the others, so that what the bounds keep
    // first is what the editor draws.
    SvgArtCheck::ThemeSpend spent;
    // spent is shared by both passes and all families, so art loaded earlier uses up budget that
    // later art would otherwise get.
    const auto shown = getNamedArtSets (theme);

    // The first pass loads, in every family, only the art sets that some node's ctrlId names. The
    // second pass then loads the remaining sets with whatever budget is left.
    for (auto& family : art)
        family->load (svgFolder, spent, shown);

    for (auto& family : art)
        family->loadRest (spent);
}

std::set<juce::String> ZQ_LookAndFeel::getNamedArtSets (const juce::ValueTree& tree)
{
    // A theme file may hold many nodes, deeply nested: walked without recursion.
    std::set<juce::String> named;
    // An explicit stack visits nodes in an order that does not matter, because the result is a
    // set. Each name appears once, however many nodes use it, and group nodes' "0" counts too.
    std::vector<juce::ValueTree> toVisit { tree };

    while (! toVisit.empty())
    {
        const auto node = toVisit.back();
        toVisit.pop_back();

        if (node.hasProperty (ids::ctrlId))
            named.insert (node[ids::ctrlId].toString());

        for (const auto& child : node)
            toVisit.push_back (child);
    }

    return named;
}

juce::Colour ZQ_LookAndFeel::getPaletteColour (int index) const
{
    // A negative index means no colour and draws nothing. An index past the palette gets opaque
    // mid-grey instead, for example entry 60 of a 60-entry palette.
    if (index < 0)
        return juce::Colour (0x00000000);

    return ThemeTree::getPaletteColour (palette, index, juce::Colour (0xff808080));
}

ThemeArt& ZQ_LookAndFeel::getArt (ArtFamily family)
{
    // Element i must be the ThemeArt of the family whose value is i, which the constructor
    // provides by pushing families in getFamilies order.
    return *art[(size_t) family];
}

const ThemeArt& ZQ_LookAndFeel::getArt (ArtFamily family) const
{
    return *art[(size_t) family];
}

void ZQ_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    constexpr float cornerSize = 3.0f;
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    // Keyboard focus raises saturation by 30%, and its absence lowers it by 10%. A disabled button
    // is drawn at half alpha.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressed takes precedence over hover, and it shifts the colour further toward its contrast.
    if (shouldDrawButtonAsDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (0.05f);

    g.setColour (baseColour);

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();
    const auto flatOnTop = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    // A corner stays rounded only when neither edge meeting at it is connected. For example, a
    // button connected on its left gets square top-left and bottom-left corners.
    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize, cornerSize, ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop), ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));

        g.fillPath (path);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    }
}

void ZQ_LookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon, const juce::String&, const juce::String&, bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent&)
{
    if (isItemSelected)
        g.fillAll (getPaletteColour (54));

    // A 28-pixel icon column starts 2 pixels in from the left, and the text starts at 32.
    const juce::Rectangle<int> iconArea (2, 2, 28, height - 4);
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(), placement);
    }
    else if (const auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        d->drawWithin (g, iconArea.toFloat(), placement, 1.0f);
    }

    g.setColour (getPaletteColour (isItemSelected ? 55 : 53));
    // Text height follows windowHeight: a height of 800 gives 10.4.
    g.setFont ((float) windowHeight * 0.013f);

    // For a file in a row wider than 450, the name gets 70% of the width, so a 600-pixel row gives
    // 420 - 32 = 388 pixels. Folders and narrower rows take the full width less 32.
    const auto textWidth = (width > 450 && ! isDirectory) ? juce::roundToInt (width * 0.7) - 32 : width - 32;
    g.drawFittedText (filename, 32, 0, textWidth, height, juce::Justification::centredLeft, 1);
}

void ZQ_LookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileListComponent, juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor*, juce::Button* goUpButton)
{
    const auto w = browser.getWidth();
    const auto h = browser.getHeight();

    // When the browser's PRESET property is set, the path box and up button keep their existing
    // bounds and only the list is placed. For a 400-pixel browser, the box spans 332 pixels and
    // the button starts at 342.
    if (! (bool) browser.getProperties()[ids::PRESET])
    {
        if (currentPathBox != nullptr)
            currentPathBox->setBounds (4, 4, w - 68, 18);

        if (goUpButton != nullptr)
            goUpButton->setBounds (w - 58, 4, 50, 18);
    }

    if (auto* listAsComponent = dynamic_cast<juce::Component*> (fileListComponent))
        listAsComponent->setBounds (4, 30, w - 12, h - 56);
}

void ZQ_LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is a dark line and a light line, each one pixel, just above the middle and
        // inset 5 pixels at each side.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::jmin (r.getHeight(), r.getHeight() / 2 - 1));
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    if (! isActive)
        g.setOpacity (0.3f);

    auto font = juce::Font ((float) area.getHeight());
    // The font height is capped at the area height divided by 1.3, so a 22-pixel row gets a font
    // of about 16.9.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // A square 5/4 of the row height, but no wider than the row, is reserved on the left for the
    // tick whether or not the item is ticked. A 20-pixel row reserves 25 pixels.
    const auto squareWidth = juce::jmin (r.getWidth(), r.getHeight() * 5 / 4);
    const auto tickArea = r.removeFromLeft (squareWidth);

    if (icon != nullptr)
    {
        // The icon takes an equal square from the right, leaving the submenu arrow and text
        // between the tick and the icon.
        const auto iconArea = r.removeFromRight (squareWidth);
        icon->drawWithin (g, iconArea.reduced (3).toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }

    if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea.reduced (3).toFloat(), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The arrow's width is taken from the right before the text is fitted, so the text does
        // not run under it.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (path);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is drawn right-aligned in the same area as the item text, at three quarters
        // of its height.
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.75f);
        f2.setHorizontalScale (0.95f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void ZQ_LookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A standard height of 22 gives h = 11 and a separator height of 1. A standard height of 0
        // or 1 gives h = 0 and a separator height of 10.
        const auto h = (int) (standardMenuItemHeight * 0.5);
        idealWidth = 50;
        idealHeight = h < 1 ? 10 : h / 10;
        return;
    }

    idealWidth = 200;
    idealHeight = 22;
}

void ZQ_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    // The label is inset by 5% of the width and 12.5% of the height, so a 200 by 40 box gives
    // bounds (10, 5, 180, 30).
    label.setBounds ((int) (w * 0.05), (int) (h * 0.125), (int) (w * 0.9), (int) (h * 0.75));
    label.setFont (juce::Font ((float) (h * 0.05)));
}

juce::PopupMenu::Options ZQ_LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The menu is one column at least as wide as the box, with rows as tall as the label, and the
    // selected item is scrolled into view and highlighted.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

void ZQ_LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = label.getFont();
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The line count is the text area's height divided by the font height, at least 1. A
        // 30-pixel area with a 14-pixel font allows 2 lines.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(), juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());

        label.setFont (juce::Font ((float) textArea.getHeight() * 0.9f));
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        // While the label is being edited, the outline colour is chosen only when it is enabled. A
        // disabled label being edited keeps whatever colour the context already held.
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void ZQ_LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Unnamed sliders, and sliders that are not KnobArtHolders, draw nothing here.
    if (slider.getName().isEmpty())
        return;

    const auto* holder = dynamic_cast<const KnobArtHolder*> (&slider);

    if (holder == nullptr)
        return;

    // The angle is linear in sliderPos: with start -2.4, end 2.4 and position 0.5, the angle is 0.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The drawing area is inset 4 pixels on each side and clamped, so a slider narrower than 8
    // pixels gets an empty area.
    const juce::Rectangle<float> bounds ((float) (x + 4), (float) (y + 4), (float) juce::jmax (0, width - 8), (float) juce::jmax (0, height - 8));

    const auto drawTurned = [&] (const juce::Drawable* d, bool turns)
    {
        if (d == nullptr)
            return;

        const auto artBounds = d->getDrawableBounds();
        // Each drawing turns about the centre of its own bounds in art coordinates, and the turned
        // art is then scaled and centred into the inset area.
        const auto rotation = turns ? juce::AffineTransform::rotation (angle, artBounds.getCentreX(), artBounds.getCentreY()) : juce::AffineTransform();
        d->draw (g, 1.0f, rotation.followedBy (juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (artBounds, bounds)));
    };

    // Layers paint back, then movable, then pointer, so each covers the ones before it. The back
    // never turns, and a missing layer is skipped.
    drawTurned (holder->backArt.get(), false);
    drawTurned (holder->movableArt.get(), true);
    drawTurned (holder->pointerArt.get(), true);
}
