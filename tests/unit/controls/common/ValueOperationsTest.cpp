/*
 * Checks the value-operation helpers and the control request helpers on their own, without any
 * control. The menu checks read a built PopupMenu back as a flat list of item lines. The results
 * table feeds each menu id to apply with one current value, a default of 0.25 and the quick values
 * 1, 2 and 4. The gesture check records a plain slider's callbacks. The request check counts
 * property-change notifications on a receive tree, where learn, forget and forget-all behave as
 * counters.
 */
#include "controls/common/ValueOperations.h"
#include "controls/common/ControlRequests.h"
#include "processor/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
// One top-level menu item reduced to the parts these checks compare.
struct MenuLine
{
    int id;
    juce::String text;
    bool separator;
};

// MenuItemIterator is built without its recursive flag, so it walks only the top level and a
// sub-menu counts as a single line.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lines.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isSeparator });
    return lines;
}
} // namespace

TEST (ValueOperations, QuickValuesMenuHoldsTheSixOperationsThenTheListedValues)
{
    // With no quick values the menu holds only the six operations, and "50%" comes before the
    // arithmetic ones.
    const auto plain = linesOf (valueops::buildQuickValuesMenu ({}));
    ASSERT_EQ (plain.size(), 6u);
    const std::vector<std::pair<int, const char*>> expected { { 5004, "50%" }, { 5000, "multiply by 2" }, { 5001, "half value" }, { 5002, "+ 10%" }, { 5003, "- 10%" }, { 5005, "Round" } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (plain[i].id, expected[i].first);
        EXPECT_EQ (plain[i].text, expected[i].second);
    }

    // Three quick values add a separator and one line each, so 6 + 1 + 3 = 10 lines. Their ids
    // count up from 5100, so the third value, 4, gets 5102.
    const auto withValues = linesOf (valueops::buildQuickValuesMenu ({ 1, 2, 4 }));
    ASSERT_EQ (withValues.size(), 10u);
    EXPECT_TRUE (withValues[6].separator);
    EXPECT_EQ (withValues[7].id, 5100);
    EXPECT_EQ (withValues[7].text, "1");
    EXPECT_EQ (withValues[9].id, 5102);
    EXPECT_EQ (withValues[9].text, "4");
}

TEST (ValueOperations, ResultsTable)
{
    struct Case
    {
        int id;
        double current;
        double expected;
    };
    // The arithmetic results are clamped to 0..1. For example, 5003 on 0.05 gives 0.05 - 0.1,
    // which clamps to 0, and 5001 on 10 gives 5, which clamps to 1. The results come back in
    // single precision, so 0.3 + 0.1 reads 0.4000000059604645. 5004 gives 0.5 whatever the current
    // value, and id 1 gives the 0.25 default. A quick value id gives its listed value, here 2.0,
    // even above the 0..1 range.
    const Case cases[] {
        { 5000, 0.7, 1.0 },
        { 5003, 0.05, 0.0 },
        { 5002, 0.3, 0.4000000059604645 },
        { 5001, 0.5, 0.25 },
        { 5005, 0.4567, 0.44999998807907104 }, // 0.45 in single precision
        { 5005, 0.999, (double) 0.99f },
        { 5005, -0.015, (double) -0.01f },
        { 5000, 10.0, 1.0 }, // clamped to 0..1 whatever the control's range
        { 5001, 10.0, 1.0 },
        { 5000, -0.4, 0.0 },
        { 5004, -30.0, 0.5 },
        { 1, 0.9, 0.25 }, // the default
        { 5101, 0.0, 2.0 }, // quick value 1
    };
    for (const auto& c : cases)
    {
        const auto result = valueops::apply (c.id, c.current, 0.25, { 1, 2, 4 });
        ASSERT_TRUE (result.has_value()) << c.id;
        EXPECT_DOUBLE_EQ (*result, c.expected) << c.id << " at " << c.current;
    }

    // Ids beside the valid ones give no value: 0, 2, 5099, 5006 just past the last operation, 5103
    // just past the third quick value, and 101.
    for (int id : { 0, 2, 5006, 5103, 5099, 101 })
        EXPECT_FALSE (valueops::apply (id, 0.5, 0.25, { 1, 2, 4 }).has_value()) << id;
}

TEST (ValueOperations, MenuValueIsOneHostGesture)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    std::vector<juce::String> events;
    slider.onDragStart = [&]
    { events.push_back ("begin"); };
    slider.onValueChange = [&]
    { events.push_back ("value " + juce::String (slider.getValue())); };
    slider.onDragEnd = [&]
    { events.push_back ("end"); };

    // The single change has to sit between the drag-start and drag-end callbacks, so that a host
    // sees exactly one begin/end gesture.
    valueops::setValueAsGesture (slider, 0.5);
    EXPECT_EQ (events, (std::vector<juce::String> { "begin", "value 0.5", "end" }));
}

TEST (ControlRequests, LearnCountsEveryRequestButWritesTheControlOnce)
{
    juce::ValueTree receive (ids::RECEIVE_DATA);
    int learnCounts = 0, controlWrites = 0;
    // Counts writes to the learn trigger apart from writes to the last-control index.
    struct Counter : juce::ValueTree::Listener
    {
        int& learn;
        int& control;
        Counter (int& l, int& c)
            : learn (l), control (c) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
        {
            learn += p == ids::MIDI_LEARN_TRIG ? 1 : 0;
            control += p == ids::LAST_KNOB_IDX ? 1 : 0;
        }
    } counter (learnCounts, controlWrites);
    receive.addListener (&counter);

    // Both learn requests notify and count the trigger up to 2. The last-control name is written
    // only once, because the second write holds the same name and a ValueTree sends no
    // notification when a property is set to the value it already has.
    requests::midiLearn (receive, "CUTOFF1");
    requests::midiLearn (receive, "CUTOFF1");
    EXPECT_EQ (learnCounts, 2);
    EXPECT_EQ (controlWrites, 1);
    EXPECT_EQ ((int) receive[ids::MIDI_LEARN_TRIG], 2);

    requests::midiForget (receive, "CUTOFF1");
    EXPECT_EQ (receive[ids::MIDI_LEARN_CLEAR1].toString(), "CUTOFF1");
    // Forget-all is a counter too, so two requests reach 2.
    requests::midiForgetAll (receive);
    requests::midiForgetAll (receive);
    EXPECT_EQ ((int) receive[juce::Identifier (ids::MIDI_LEARN_CLEAR)], 2);

    // Requests on an invalid tree return quietly and do not make it valid.
    juce::ValueTree invalid;
    requests::midiLearn (invalid, "X"); // skipped without notice
    requests::setMessage (invalid, "x");
    EXPECT_FALSE (invalid.isValid());

    juce::ValueTree node ("K");
    // The lock is stored as an int, and each toggle flips it between 1 and 0.
    requests::toggleLock (node);
    EXPECT_TRUE (node[ids::Lock].isInt());
    EXPECT_EQ ((int) node[ids::Lock], 1);
    requests::toggleLock (node);
    EXPECT_EQ ((int) node[ids::Lock], 0);
}
