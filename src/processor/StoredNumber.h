#pragma once

#include <JuceHeader.h>

// The numbers of the CUSTOM_DATA tree (its properties, its slice lists, the embedded audio's
// sizes) come back from presets and host states as whatever text the file held. Each reader
// takes such a number through here, within the range it gives a meaning to: a value outside
// that range, one that is no finite number (nan, inf, text that does not start as a number)
// and a missing one all read as the reader's fallback, which is what it makes of a missing
// property. No value is ever converted to an int it does not fit, as the framework's own
// conversions would (a double past the int range is undefined, a long text wraps around).
// Allocation-free; any thread.
struct StoredNumber
{
    // The value as an int from minimum to maximum (a fraction cut toward zero, as the
    // framework's conversion cuts it), or fallback.
    static int toInt (const juce::var& value, int minimum, int maximum, int fallback) noexcept;

    // The value as a double from minimum to maximum, or fallback.
    static double toDouble (const juce::var& value, double minimum, double maximum, double fallback) noexcept;

    // The count after a stored one, for every counter the program counts up: one more, or 1
    // where the count is at the top of the int range or no number (counting on from 0), so that
    // counting never overflows. A new count always differs from the stored one.
    static int nextCount (const juce::var& count) noexcept;
};
