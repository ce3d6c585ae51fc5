#pragma once

#include <JuceHeader.h>

#include <map>

// The help text of every control the editor builds, by control name. Numbered twins share one
// text (both oscillators, both filters, the four LFOs, envelopes 3 and 4, both modulation
// units); like controls of the envelopes share the volume envelope's text; the exceptions
// (mixer, reset and sync buttons, panel buttons) are listed where the table is built.
class HelpTexts
{
public:
    // The text for a control name; empty for a name the table does not hold.
    static const juce::String& forControl (const juce::String& controlName);

    // True when the table holds the name (panel buttons hold empty texts on purpose).
    static bool contains (const juce::String& controlName);

private:
    static const std::map<juce::String, juce::String>& table();
};
