/*
 * Shows the colour editor in a separate always-on-top window next to the editor's screen area. The
 * window borrows its content and shares ownership of the look-and-feel, so closing or destroying
 * it leaves the colour editor with its owner.
 */
#include "controls/colours/ThemeWindow.h"

ThemeWindow::ThemeWindow (const juce::String& name, std::shared_ptr<juce::LookAndFeel> lf)
    : juce::DocumentWindow (name, juce::Colour (0xff000000), juce::DocumentWindow::closeButton)
    , lookAndFeel (std::move (lf))
{
    setLookAndFeel (lookAndFeel.get());
}

ThemeWindow::~ThemeWindow()
{
    // The window stops using the look-and-feel in the body, while the lookAndFeel member still
    // holds it; members are released only after the body runs.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void ThemeWindow::closeButtonPressed()
{
    clearContentComponent();
    removeFromDesktop();
}

void ThemeWindow::showBeside (juce::Component& owner, juce::Component& content)
{
    // Screen bounds, not the top-level component's position: in a host the editor may sit
    // anywhere inside the host's window, scaled.
    const auto ownerArea = owner.getScreenBounds();
    setBounds (placeBeside (ownerArea, displayAreaFor (ownerArea)));
    setAlwaysOnTop (true);
    setName ("THEME EDITOR");
    setDropShadowEnabled (true);
    setUsingNativeTitleBar (true);
    setVisible (true);
    // Passing false keeps the bounds from placeBeside instead of resizing the window to the
    // content.
    setContentNonOwned (&content, false);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
}

juce::Rectangle<int> ThemeWindow::placeBeside (juce::Rectangle<int> owner, juce::Rectangle<int> display, int width)
{
    // With the owner at x 1000, 400 wide, on a 1440-wide display: the right edge 1950 overflows
    // and 1000 − 550 = 450 fits, so x becomes 450. With the owner at x 100, 800 wide, the left
    // side fails and constrainedWithin pulls x to 890.
    juce::Rectangle<int> bounds (owner.getRight(), owner.getY(), width, owner.getHeight());
    if (display.isEmpty())
        return bounds;

    bounds.setHeight (juce::jmin (bounds.getHeight(), display.getHeight()));
    bounds.setWidth (juce::jmin (bounds.getWidth(), display.getWidth()));

    // No room on the right: try the owner's left side before pushing it over the owner.
    if (bounds.getRight() > display.getRight() && owner.getX() - bounds.getWidth() >= display.getX())
        bounds.setX (owner.getX() - bounds.getWidth());

    return bounds.constrainedWithin (display);
}

juce::Rectangle<int> ThemeWindow::displayAreaFor (juce::Rectangle<int> screenBounds)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        return display->userArea;
    return {};
}
