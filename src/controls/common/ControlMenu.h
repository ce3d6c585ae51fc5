#pragma once

#include <JuceHeader.h>

#include <memory>

namespace controlmenu
{
// Closes a shown menu when the control it belongs to is deleted. The framework only stops a
// late result from reaching a deleted control; the menu window itself would stay open for as
// long as some window of the program keeps the keyboard focus.
class MenuCloser : private juce::ComponentListener
{
public:
    MenuCloser (juce::Component& control, juce::Component* menuWindow)
        : owner (&control), menu (menuWindow)
    {
        control.addComponentListener (this);
    }

    ~MenuCloser() override
    {
        if (auto* c = owner.getComponent())
            c->removeComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);

        if (auto* m = menu.getComponent())
            m->exitModalState (0);
    }

    juce::Component::SafePointer<juce::Component> owner, menu;

    JUCE_DECLARE_NON_COPYABLE (MenuCloser)
};
} // namespace controlmenu

// Shows a control's popup menu at the mouse, in the control's (the editor's) look-and-feel,
// and hands the chosen ID to its handleMenuResult. The host may close the editor while the
// menu is open: the menu then goes with the control and a result arriving later finds no
// control and does nothing.
template <typename Control>
void showControlMenu (Control& control, juce::PopupMenu menu)
{
    menu.setLookAndFeel (&control.getLookAndFeel());

    // The closer lives as long as the result callback, which the menu holds until it is gone.
    auto closer = std::make_shared<std::unique_ptr<controlmenu::MenuCloser>>();
    const int modalBefore = juce::Component::getNumCurrentlyModalComponents();
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (control),
                        [safe = juce::Component::SafePointer<Control> (&control), closer] (int result)
                        {
                            closer->reset();
                            if (auto* c = safe.getComponent())
                                c->handleMenuResult (result);
                        });

    // A shown menu is modal at once: the newest modal component is its window (an empty menu
    // shows nothing).
    if (juce::Component::getNumCurrentlyModalComponents() > modalBefore)
        if (auto* window = juce::Component::getCurrentlyModalComponent())
            *closer = std::make_unique<controlmenu::MenuCloser> (control, window);
}
