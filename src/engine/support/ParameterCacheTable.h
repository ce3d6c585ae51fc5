#pragma once

#include <JuceHeader.h>

#include <unordered_map>
#include <vector>

/*  A cache of parameter values kept as atomics in an owner object, described by one table.
    Each row names a parameter ID, the atomic field it is stored in and the conversion from the
    parameter's value, plus an optional tag the owner uses for what else a change sets off:

        { ids::FIL_CUTOFF1, Table::element<&GlobalVoice::filterCutoff, 0, cached::real> }

    The table drives the registration as parameter listener, the start values, the callback's
    lookup and the store, so a cached parameter is written down once.

    Threads: the table is built and attached on the message thread before any callback can
    arrive and is read-only afterwards. store() runs in parameter callbacks on any thread
    (the audio thread included): a hash lookup and an atomic store, no allocation, no lock.
*/
namespace cached
{
// The conversions from a parameter's value into a cached field.
inline double real (float v) noexcept { return (double) v; }
inline float single (float v) noexcept { return v; }
inline double inverse (float v) noexcept { return 1.0 - (double) v; }
inline bool on (float v) noexcept { return ! (v == 0.0f); } // a NaN counts as on
} // namespace cached

template <typename Owner, typename Tag = int>
class ParameterCacheTable
{
public:
    using Store = void (*) (Owner&, float) noexcept;

    struct Row
    {
        juce::String id;
        Store store = nullptr;
        Tag tag {};
    };

    // Stores into a field: (owner.*Field) = Convert (value).
    template <auto Field, auto Convert>
    static void field (Owner& owner, float value) noexcept
    {
        (owner.*Field).store (Convert (value));
    }

    // Stores into one element of an array field: (owner.*Field)[Index] = Convert (value).
    template <auto Field, size_t Index, auto Convert>
    static void element (Owner& owner, float value) noexcept
    {
        (owner.*Field)[Index].store (Convert (value));
    }

    // Rows with an empty ID are left out.
    explicit ParameterCacheTable (std::initializer_list<Row> tableRows)
    {
        for (const auto& row : tableRows)
            if (row.id.isNotEmpty())
                rows.push_back (row);

        for (size_t i = 0; i < rows.size(); ++i)
            lookup.emplace (rows[i].id, i);
    }

    // Message thread: stores every parameter's current value, then registers the listener for
    // every row, in table order.
    void attach (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorValueTreeState::Listener& listener, Owner& owner) const
    {
        for (const auto& row : rows)
            if (auto* value = state.getRawParameterValue (row.id))
                row.store (owner, value->load());

        for (const auto& row : rows)
            state.addParameterListener (row.id, &listener);
    }

    void detach (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorValueTreeState::Listener& listener) const
    {
        for (const auto& row : rows)
            state.removeParameterListener (row.id, &listener);
    }

    // Any thread: stores the value when the ID has a row and returns the row, else nullptr.
    const Row* store (Owner& owner, const juce::String& parameterID, float value) const noexcept
    {
        const auto found = lookup.find (parameterID);

        if (found == lookup.end())
            return nullptr;

        const auto& row = rows[found->second];
        row.store (owner, value);
        return &row;
    }

    const std::vector<Row>& getRows() const noexcept { return rows; }

private:
    std::vector<Row> rows;
    std::unordered_map<juce::String, size_t> lookup;
};
