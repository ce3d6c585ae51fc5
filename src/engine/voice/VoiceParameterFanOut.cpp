/*
 * Keeps one shared table of followed parameter values, with one listener registration per ID. The
 * constructor removes duplicate IDs, gives each remaining ID a field, and fills each field from
 * the parameter's current raw value. It registers as a listener only after that, so every callback
 * finds a filled field. parameterChanged stores the new value, then moves the field's serial and
 * the table's serial. Reader::follow saves both serials, so take() later hands on only the fields
 * whose serial has moved.
 */
#include "engine/voice/VoiceParameterFanOut.h"

VoiceParameterFanOut::VoiceParameterFanOut (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse, const juce::StringArray& parameterIds)
    : parameters (std::move (parametersToUse))
{
    for (const auto& id : parameterIds)
    {
        // A repeated ID keeps its first field: {a, b, a} gives a→0, b→1 and two fields.
        if (fieldOfId.count (id) != 0)
            continue;

        fieldOfId.emplace (id, (int) ids.size());
        ids.push_back (id);
    }

    // The array is sized after duplicates are removed and never resized, so field indices handed
    // out stay valid for the table's lifetime.
    fields.reset (new Field[ids.size()]);

    for (size_t f = 0; f < ids.size(); ++f)
        if (const auto* raw = parameters->getRawParameterValue (ids[f]))
            fields[f].value.store (raw->load());

    for (const auto& id : ids)
        parameters->addParameterListener (id, this);
}

VoiceParameterFanOut::~VoiceParameterFanOut()
{
    for (const auto& id : ids)
        parameters->removeParameterListener (id, this);
}

int VoiceParameterFanOut::fieldOf (const juce::String& parameterId) const noexcept
{
    const auto found = fieldOfId.find (parameterId);
    return found != fieldOfId.end() ? found->second : -1;
}

void VoiceParameterFanOut::parameterChanged (const juce::String& parameterID, float newValue)
{
    const int f = fieldOf (parameterID);
    if (f < 0)
        return;

    auto& field = fields[(size_t) f];
    field.value.store (newValue, std::memory_order_relaxed);
    // The field serial moves before the table serial, both with release ordering after the value
    // is stored. A reader that sees the new table serial (acquire) therefore also sees the new
    // field serial and value.
    field.serial.fetch_add (1, std::memory_order_release);
    serial.fetch_add (1, std::memory_order_release);

    // Automation arrives on the audio thread, where the framework's own check would lock.
    if (onMessageThreadChange != nullptr && messageThread.isMessageThread())
        onMessageThreadChange();
}

void VoiceParameterFanOut::setMessageThreadCallback (std::function<void()> callback)
{
    messageThread = {};
    onMessageThreadChange = std::move (callback);
}

void VoiceParameterFanOut::Reader::follow (const VoiceParameterFanOut& fanOut, const juce::StringArray& parameterIds)
{
    source = &fanOut;
    rows.clear();
    // Both serials are taken as they stand now, so take() hands on nothing until some field
    // changes after this call.
    seenSerial = fanOut.serial.load (std::memory_order_acquire);

    for (int i = 0; i < parameterIds.size(); ++i)
    {
        const int f = fanOut.fieldOf (parameterIds[i]);
        // A row keeps i, the ID's position in parameterIds, even when earlier IDs were skipped.
        // apply therefore receives indices into the caller's list.
        if (f >= 0)
            rows.push_back ({ f, i, fanOut.fields[(size_t) f].serial.load (std::memory_order_acquire) });
    }
}
