#pragma once

#include <cstdint>

// Repeated steps x := x + r or x := x - r on a binary floating-point number x, while x and the
// exact results stay inside x's binade: every result is then the point of x's grid next to
// the exact one, so x moves by the same whole number of ulps at every step.
namespace gridsteps
{
// The whole ulps a step moves x by and r in ulps rounded up, given r's mantissa with its
// implicit bit (`mantissaBits` bits after it) and `shift`, how many binades r lies below x
// (r = rMantissa / 2^shift ulps of x). False where r lies half way between two whole ulps:
// the rounding of such a tie depends on x, so the steps are not all the same.
inline bool ulpsPerStep (std::int64_t rMantissa, int shift, int mantissaBits, std::int64_t& ulps, std::int64_t& ceiling) noexcept
{
    if (shift == 0)
    {
        ulps = ceiling = rMantissa;
        return true;
    }

    if (shift > mantissaBits + 2)
    {
        // r is below a quarter ulp: no step moves x.
        ulps = 0;
        ceiling = 1;
        return true;
    }

    const std::int64_t whole = rMantissa >> shift, fraction = rMantissa & ((std::int64_t { 1 } << shift) - 1);
    const std::int64_t half = std::int64_t { 1 } << (shift - 1);

    if (fraction == half)
        return false;

    ulps = whole + (fraction > half ? 1 : 0);
    ceiling = whole + (fraction != 0 ? 1 : 0);
    return true;
}
} // namespace gridsteps
