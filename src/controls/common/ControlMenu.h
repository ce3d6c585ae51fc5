#pragma once

#include <JuceHeader.h>

// Shows a control's popup menu at the mouse, in the control's (the editor's) look-and-feel,
// and hands the chosen ID to its handleMenuResult. The host may close the editor while the
// menu is open: the menu then goes with the control and a result arriving later finds no
// control and does nothing.
template <typename Control>
void showControlMenu (Control& control, juce::PopupMenu menu)
{
    menu.setLookAndFeel (&control.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (control),
                        [safe = juce::Component::SafePointer<Control> (&control)] (int result)
                        {
                            if (auto* c = safe.getComponent())
                                c->handleMenuResult (result);
                        });
}
