#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq
{
// Tolerant comparison of two doubles: equal when their difference is at most the smallest
// normal double, or at most the double epsilon relative to the larger magnitude. Infinities
// and NaNs compare exactly.
inline bool approximatelyEqual (double a, double b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
           || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace zq
