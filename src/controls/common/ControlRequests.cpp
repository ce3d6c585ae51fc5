/*
 * Each request writes one property on a shared tree, and listeners on that tree act on the change.
 * Counters are bumped on every request, the touched control id is written only when it differs,
 * and every writer here except toggleLock leaves an invalid tree alone.
 */
#include "controls/common/ControlRequests.h"

#include "controls/ThemeTree.h"
#include "controls/common/MenuIds.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace requests
{
void countUp (juce::ValueTree tree, const juce::Identifier& counter)
{
    if (tree.isValid())
        tree.setProperty (counter, StoredNumber::nextCount (tree.getProperty (counter)), nullptr);
}

void setTextIfDifferent (juce::ValueTree tree, const juce::Identifier& property, const juce::String& text)
{
    if (tree.isValid() && tree.getProperty (property).toString() != text)
        tree.setProperty (property, text, nullptr);
}

void touchControl (juce::ValueTree messageCarrier, const juce::String& controlId)
{
    setTextIfDifferent (messageCarrier, ids::LAST_KNOB_IDX, controlId);
}

void midiLearn (juce::ValueTree receiveData, const juce::String& controlId)
{
    // The id is written first, so whatever reacts to the counter bump already finds it.
    setTextIfDifferent (receiveData, ids::LAST_KNOB_IDX, controlId);
    countUp (receiveData, ids::MIDI_LEARN_TRIG);
}

void midiForget (juce::ValueTree receiveData, const juce::String& controlId)
{
    // The processor empties the property once it has acted, so forgetting the same control
    // again is a change too.
    if (receiveData.isValid())
        receiveData.setProperty (ids::MIDI_LEARN_CLEAR1, controlId, nullptr);
}

void midiForgetAll (juce::ValueTree receiveData)
{
    countUp (receiveData, juce::Identifier (ids::MIDI_LEARN_CLEAR));
}

void addMidiItems (juce::PopupMenu& menu, bool offersForgetAll)
{
    menu.addItem (menuids::midiLearn, "Midi Learn");
    menu.addItem (menuids::midiForget, "Midi Forget");
    if (offersForgetAll)
        menu.addItem (menuids::midiForgetAll, "Midi Forget ALL");
}

bool applyMidiResult (juce::ValueTree receiveData, const juce::String& controlId, int result, bool offersForgetAll)
{
    // Forget all is performed only when the menu offered it. Otherwise that ID returns false, like
    // any item this menu does not own.
    if (result == menuids::midiLearn)
        midiLearn (receiveData, controlId);
    else if (result == menuids::midiForget)
        midiForget (receiveData, controlId);
    else if (result == menuids::midiForgetAll && offersForgetAll)
        midiForgetAll (receiveData);
    else
        return false;
    return true;
}

void setMessage (juce::ValueTree messageCarrier, const juce::String& message)
{
    if (messageCarrier.isValid())
        messageCarrier.setProperty (ids::MESSAGE, message, nullptr);
}

void toggleLock (juce::ValueTree node)
{
    // The new value is always written as the integer 0 or 1, whatever the old value's stored form.
    node.setProperty (ids::Lock, ThemeTree::isLocked (node) ? 0 : 1, nullptr);
}
} // namespace requests
