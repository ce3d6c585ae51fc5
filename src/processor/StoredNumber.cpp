#include "processor/StoredNumber.h"

#include <cmath>
#include <limits>

namespace
{
// The number a value holds: ints, doubles and bools as they are; text that starts as a number
// does (after white space, a sign, then a digit or a point and a digit) as the framework reads
// it; NaN for anything else.
double numberIn (const juce::var& value) noexcept
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return (double) value;

    if (value.isString())
    {
        const auto text = value.toString();
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            ++p;
        if (*p == '.')
            ++p;

        if (juce::CharacterFunctions::isDigit (*p))
            return text.getDoubleValue();
    }

    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

int StoredNumber::toInt (const juce::var& value, int minimum, int maximum, int fallback) noexcept
{
    // NaN fails both comparisons; infinities fail one.
    const auto number = std::trunc (numberIn (value));
    return number >= (double) minimum && number <= (double) maximum ? (int) number : fallback;
}

int StoredNumber::nextCount (const juce::var& count) noexcept
{
    return toInt (count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() - 1, 0) + 1;
}

double StoredNumber::toDouble (const juce::var& value, double minimum, double maximum, double fallback) noexcept
{
    const auto number = numberIn (value);
    return number >= minimum && number <= maximum ? number : fallback;
}
