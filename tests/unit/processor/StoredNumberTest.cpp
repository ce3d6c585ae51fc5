#include "processor/StoredNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Stored numbers as presets and host states give them: text of any kind, and the ints, doubles
// and bools the program writes. Held to a range of 1 to 9, falling back to 5.
TEST (StoredNumber, aValueOutsideItsRangeOrNoNumberReadsAsTheFallback)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        juce::var value;
        int expected;
    };

    const Case cases[] = {
        { "3", 3 },
        { 7, 7 },
        { juce::var ((juce::int64) 9), 9 },
        { true, 1 },
        { " 4", 4 }, // leading space, as the framework skips it
        { "2.9", 2 }, // cut toward zero, as the framework cuts it
        { 8.99, 8 },
        { "6abc", 6 }, // the number the text starts with
        { "+2", 2 },
        { ".5e1", 5 },
        { "0", 5 },
        { "-1", 5 },
        { "10", 5 },
        { "100000", 5 },
        { "2147483647", 5 },
        { "-2147483648", 5 }, // the framework's int reading negates the lowest int
        { "-2147483649", 5 }, // the framework's int reading wraps it to the highest
        { "4294967297", 5 }, // ... and this to 1
        { "1e10", 5 }, // the framework's int reading stops at the "e"
        { 1.0e10, 5 },
        { "1e999", 5 },
        { "nan", 5 },
        { "inf", 5 },
        { "-inf", 5 },
        { nan, 5 },
        { inf, 5 },
        { -inf, 5 },
        { "abc", 5 },
        { "", 5 },
        { "-", 5 },
        { ".", 5 },
        { juce::var(), 5 },
        { juce::var (juce::Array<juce::var> { 3 }), 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StoredNumber::toInt (c.value, 1, 9, 5), c.expected) << c.value.toString();

    // The ends of the int range themselves.
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    EXPECT_EQ (StoredNumber::toInt ("-2147483648", lowest, highest, 0), lowest);
    EXPECT_EQ (StoredNumber::toInt ("2147483647.9", lowest, highest, 0), highest);
    EXPECT_EQ (StoredNumber::toInt (2147483648.0, lowest, highest, 0), 0);

    EXPECT_EQ (StoredNumber::toDouble ("0.25", 0.0, 1.0, -1.0), 0.25);
    for (const juce::var& outside : { juce::var ("1.5"), juce::var (-0.1), juce::var ("nan"), juce::var (nan), juce::var ("x") })
        EXPECT_EQ (StoredNumber::toDouble (outside, 0.0, 1.0, -1.0), -1.0) << outside.toString();
}

// Every counter counts up from what is stored, a preset's or a host state's text among them:
// one more, or on from 0 where one more would not fit an int or the count is no number.
TEST (StoredNumber, countsNeverOverflow)
{
    const std::pair<juce::var, int> cases[] = {
        { 5, 6 },
        { "41", 42 },
        { -1, 0 },
        { "2147483646", std::numeric_limits<int>::max() },
        { "2147483647", 1 },
        { std::numeric_limits<int>::max(), 1 },
        { "-2147483648", std::numeric_limits<int>::min() + 1 },
        { "-2147483649", 1 },
        { "1e10", 1 },
        { "nan", 1 },
        { "inf", 1 },
        { "abc", 1 },
        { juce::var(), 1 },
    };

    for (const auto& [stored, next] : cases)
        EXPECT_EQ (StoredNumber::nextCount (stored), next) << stored.toString();
}
