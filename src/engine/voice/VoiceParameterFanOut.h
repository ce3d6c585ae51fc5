#pragma once

#include <JuceHeader.h>

#include "engine/support/MessageThreadCheck.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/*  The parameters every voice follows, heard once for all voices: one parameter listener per
    parameter, whatever the number of voices, so a change costs one callback under the
    framework's listener lock and building or removing voices registers nothing.

    The table has one row per parameter: its ID and its field, a float holding the
    parameter's latest value as the framework hands it to listeners (in the parameter's own
    range). A voice, or a part of one, follows the fields it needs with a Reader and applies
    what changed at its own safe point.

    Threads: parameterChanged runs on whichever thread changes the parameter (the audio thread
    for host automation and learnt controllers) and only stores: the field's value, then the
    field's serial and the table's serial (release); on the message thread alone it then calls
    the message-thread callback (the voices' ticker wakes). Each Reader belongs to the one thread that
    calls take() (a voice's audio-thread reader, its tick's message-thread reader); it sees a
    value stored twice before it looks once, with the later value. The rows are fixed at
    construction, before the first registration.
*/
class VoiceParameterFanOut : public juce::AudioProcessorValueTreeState::Listener
{
public:
    VoiceParameterFanOut (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters, const juce::StringArray& parameterIds);
    ~VoiceParameterFanOut() override;

    // The field of a parameter ID; -1 for an ID not in the table.
    int fieldOf (const juce::String& parameterId) const noexcept;
    int getNumFields() const noexcept { return (int) ids.size(); }
    const juce::String& getParameterId (int field) const noexcept { return ids[(size_t) field]; }
    float getValue (int field) const noexcept { return fields[(size_t) field].value.load (std::memory_order_relaxed); }

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Moves with every change of any field (acquire).
    std::uint32_t getSerial() const noexcept { return serial.load (std::memory_order_acquire); }

    // Called after a change made on the message thread, never on another thread (the voices'
    // ticker wakes with it). Set on the message thread, before the first change can come; a
    // change on a thread that becomes the message thread later is seen by the ticker's poll.
    void setMessageThreadCallback (std::function<void()> callback);

    class Reader
    {
    public:
        // Message thread, before the reader is used: follows the given parameters, each handed
        // on with its index in the list. IDs the table lacks are skipped. Changes made before
        // this call are not handed on.
        void follow (const VoiceParameterFanOut& source, const juce::StringArray& parameterIds);

        // The reader's thread: apply (index, value) for every followed parameter that changed
        // since the last call, in list order.
        template <typename Apply>
        void take (Apply&& apply) noexcept
        {
            if (source == nullptr)
                return;

            const auto tableSerial = source->serial.load (std::memory_order_acquire);
            if (tableSerial == seenSerial)
                return;

            seenSerial = tableSerial;

            for (auto& row : rows)
            {
                const auto& field = source->fields[(size_t) row.field];
                const auto fieldSerial = field.serial.load (std::memory_order_acquire);

                if (fieldSerial != row.seen)
                {
                    row.seen = fieldSerial;
                    apply (row.index, field.value.load (std::memory_order_relaxed));
                }
            }
        }

    private:
        struct Row
        {
            int field;
            int index;
            std::uint32_t seen;
        };

        const VoiceParameterFanOut* source = nullptr;
        std::vector<Row> rows;
        std::uint32_t seenSerial = 0;
    };

private:
    struct Field
    {
        std::atomic<float> value { 0.0f };
        std::atomic<std::uint32_t> serial { 0 };
    };

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::vector<juce::String> ids;
    std::map<juce::String, int> fieldOfId;
    std::unique_ptr<Field[]> fields;
    std::atomic<std::uint32_t> serial { 0 };
    std::function<void()> onMessageThreadChange;
    MessageThreadCheck messageThread; // taken when the callback is set

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceParameterFanOut)
};
