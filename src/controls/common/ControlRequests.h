#pragma once

#include <JuceHeader.h>

// The requests controls make through the shared trees. Counters are read as an integer and
// written back plus one, so every request notifies; value requests notify only on a change.
// A tree that holds no object is left alone.
namespace requests
{
void countUp (juce::ValueTree tree, const juce::Identifier& counter);

// Writes the text only when the property's current text differs from it.
void setTextIfDifferent (juce::ValueTree tree, const juce::Identifier& property, const juce::String& text);

// The control a press touched, and the three MIDI learn requests on RECEIVE_DATA.
void touchControl (juce::ValueTree messageCarrier, const juce::String& controlId);
void midiLearn (juce::ValueTree receiveData, const juce::String& controlId);
void midiForget (juce::ValueTree receiveData, const juce::String& controlId);
void midiForgetAll (juce::ValueTree receiveData);

// The MIDI learn items of a control's menu: "Midi Learn", "Midi Forget" and, where offered,
// "Midi Forget ALL".
void addMidiItems (juce::PopupMenu& menu, bool offersForgetAll);

// Performs a MIDI learn item of a control's menu ("Midi Learn", "Midi Forget" and, where the
// menu offers it, "Midi Forget ALL"); false for any other result.
bool applyMidiResult (juce::ValueTree receiveData, const juce::String& controlId, int result, bool offersForgetAll);

// The help bar's text.
void setMessage (juce::ValueTree messageCarrier, const juce::String& message);

// Flips a theme node's "Lock" between the integers 0 and 1.
void toggleLock (juce::ValueTree node);
} // namespace requests
