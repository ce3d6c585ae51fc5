/*
 * Fills the row's back with `colour`, letting all clicks pass.
 */
#include "browser/shortcuts/BrowserBack.h"

BrowserBack::BrowserBack()
{
    setInterceptsMouseClicks (false, false);
}

void BrowserBack::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}
