#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/support/StereoPair.h"

// Elementary functions for the per-sample paths, each within 1e-6 (absolute) of the standard
// function over the inputs it is given there, in plain double arithmetic: no lookup tables, no
// state, nothing beyond the x86-64 baseline (the side-by-side forms in the lanes of
// StereoPair.h), so they are real-time safe and give the same result on every x86-64 processor.
// tests/unit/engine/support/FastMathTest.cpp measures each error.
namespace zq::fastmath
{
namespace detail
{
    // Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 in magnitude to the nearest
    // integer (ties to even) with no conversion to an integer type, so NaN and infinity pass
    // through as NaN instead of being undefined.
    constexpr double roundingShift = 6755399441055744.0;

    // sin x = x (1 + s1 x^2 + s2 x^4 + ... + s8 x^16), the Taylor series to degree 17; on
    // |x| <= pi/2 the omitted terms are below (pi/2)^19 / 19! = 4.4e-14.
    constexpr double s1 = -1.0 / 6.0;
    constexpr double s2 = 1.0 / 120.0;
    constexpr double s3 = -1.0 / 5040.0;
    constexpr double s4 = 1.0 / 362880.0;
    constexpr double s5 = -1.0 / 39916800.0;
    constexpr double s6 = 1.0 / 6227020800.0;
    constexpr double s7 = -1.0 / 1307674368000.0;
    constexpr double s8 = 1.0 / 355687428096000.0;

    // cos x = 1 + c1 x^2 + ... + c8 x^16, the Taylor series to degree 16; on |x| <= pi/2 the
    // omitted terms are below (pi/2)^18 / 18! = 5.3e-13.
    constexpr double c1 = -1.0 / 2.0;
    constexpr double c2 = 1.0 / 24.0;
    constexpr double c3 = -1.0 / 720.0;
    constexpr double c4 = 1.0 / 40320.0;
    constexpr double c5 = -1.0 / 3628800.0;
    constexpr double c6 = 1.0 / 479001600.0;
    constexpr double c7 = -1.0 / 87178291200.0;
    constexpr double c8 = 1.0 / 20922789888000.0;

    constexpr double pi = 3.1415926535897932384626433832795;
    constexpr double halfPi = 1.5707963267948966192313216916398;
    constexpr double twoPi = 6.283185307179586476925286766559;

    inline double sinSeries (double x) noexcept
    {
        const double x2 = x * x;
        return x + x * x2 * (s1 + x2 * (s2 + x2 * (s3 + x2 * (s4 + x2 * (s5 + x2 * (s6 + x2 * (s7 + x2 * s8)))))));
    }

    inline double cosSeries (double x) noexcept
    {
        const double x2 = x * x;
        return 1.0 + x2 * (c1 + x2 * (c2 + x2 * (c3 + x2 * (c4 + x2 * (c5 + x2 * (c6 + x2 * (c7 + x2 * c8)))))));
    }

    // e^g = 1 + g + g^2/2 + ... + g^6/6!, the Taylor series to degree 6; on |g| <= ln(2)/2 the
    // omitted terms are below 1.2e-7 relative.
    inline double expSeries (double g) noexcept
    {
        return 1.0 + g * (1.0 + g * (1.0 / 2.0 + g * (1.0 / 6.0 + g * (1.0 / 24.0 + g * (1.0 / 120.0 + g * (1.0 / 720.0))))));
    }
} // namespace detail

// sin (2 pi p) for a phase p counted in cycles: the phase is reduced to [-1/2, 1/2] and folded
// onto the quarter cycle [0, 1/4] first, so any phase below 2^51 cycles works, also one past
// the cycle's end; absolute error below 1e-13.
inline double sinOfCycle (double p) noexcept
{
    using namespace detail;
    const double q = p - ((p + roundingShift) - roundingShift); // [-0.5, 0.5]
    const double a = std::abs (q);
    const double r = std::min (a, 0.5 - a); // sin (2 pi a) = sin (2 pi (0.5 - a)); r in [0, 0.25]
    return std::copysign (sinSeries (twoPi * r), q);
}

// sinOfCycle of two phases side by side: each lane takes the same operations in the same
// order, so it gives the bits of the one-at-a-time function.
template <bool vector>
inline zq::lanes::Double2Of<vector> sinOfCycle (zq::lanes::Double2Of<vector> p) noexcept
{
    using namespace detail;
    using D2 = zq::lanes::Double2Of<vector>;
    const D2 shift = D2::both (roundingShift), sign = D2::both (-0.0);
    const D2 q = p - ((p + shift) - shift);
    const D2 a = D2::andNot (sign, q);
    const D2 r = D2::min (D2::both (0.5) - a, a); // std::min (a, 0.5 - a)
    const D2 x = D2::both (twoPi) * r;
    const D2 x2 = x * x;
    const auto term = [x2] (double c, D2 inner) { return D2::both (c) + x2 * inner; };
    const D2 poly = term (s1, term (s2, term (s3, term (s4, term (s5, term (s6, term (s7, D2::both (s8))))))));
    const D2 series = x + (x * x2) * poly;
    return D2::andNot (sign, series) | (sign & q); // copysign (series, q)
}

// sin and cos for -pi <= x <= pi (biquad coefficients: x = 2 pi f / sampleRate with f up to
// 0.45 of the sample rate), by the series on [0, pi/2] and the reflection about pi/2 beyond;
// absolute error below 1e-12. cos keeps its precision near x = 0, where a low-pass takes
// 1 - cos x.
inline double sin (double x) noexcept
{
    using namespace detail;
    const double a = std::abs (x);
    return std::copysign (sinSeries (a > halfPi ? pi - a : a), x);
}

inline double cos (double x) noexcept
{
    using namespace detail;
    const double a = std::abs (x);
    return a > halfPi ? -cosSeries (pi - a) : cosSeries (a);
}

// tanh for every float: odd, 1 beyond |x| = 9.5 (where the float result is 1 anyway), NaN
// for NaN. Computed as (e - 1) / (e + 1) with e = e^(2|x|) = 2^k e^g; absolute error below
// 1.5e-7 including the rounding to float.
inline float tanh (float x) noexcept
{
    using namespace detail;
    constexpr double twoOverLn2 = 2.8853900817779268147198493620037;
    constexpr double ln2 = 0.69314718055994530941723212145818;

    const double a = std::abs ((double) x);
    const double t = a < 9.5 ? a : 9.5; // NaN also takes 9.5 here, and is given back below
    const double y = t * twoOverLn2; // 2t / ln 2, in [0, 27.5]
    const double k = (y + roundingShift) - roundingShift;
    const double g = (y - k) * ln2; // |g| <= ln(2) / 2

    const auto exponentBits = (std::uint64_t) (std::int64_t) (k + 1023.0) << 52;
    double scale;
    std::memcpy (&scale, &exponentBits, sizeof (scale));

    const double e = expSeries (g) * scale;
    const double result = std::copysign ((e - 1.0) / (e + 1.0), (double) x);
    return x == x ? (float) result : x;
}

namespace detail
{
    // The constants of tanhOfPairs, each in both lanes. Defined out of line (FastMath.cpp), so
    // that each is read whole with one load instead of being built from a scalar per call.
    struct alignas (16) TanhConstants
    {
        double signBit[2], shift[2], one[2], limit[2], twoOverLn2[2], ln2[2];
        double exponentBias[2]; // the double whose bits are the integer 1023
        double series[5][2]; // 1/720, 1/120, 1/24, 1/6, 1/2
    };

    extern const TanhConstants tanhConstants;

    // tanh of the two floats each d[j] holds as doubles: the double operations of tanh above,
    // in the same order, lane by lane; the results not yet rounded to float (NaN inputs are
    // put back by the callers). Several pairs are taken step by step together, so that each
    // constant is loaded once for all of them and used while loaded.
    template <bool vector, size_t n>
    inline void tanhOfPairs (const zq::lanes::Double2Of<vector> (&d)[n], zq::lanes::Double2Of<vector> (&out)[n]) noexcept
    {
        using D2 = zq::lanes::Double2Of<vector>;
        const auto& c = tanhConstants;
        D2 y[n], shifted[n], g[n], series[n], scale[n];

        {
            const D2 signBit = D2::load (c.signBit), limit = D2::load (c.limit), twoOverLn2 = D2::load (c.twoOverLn2);
            const D2 shift = D2::load (c.shift), ln2 = D2::load (c.ln2);
            const D2 exponentBias = D2::load (c.exponentBias);

            for (size_t j = 0; j < n; ++j)
            {
                const D2 a = D2::andNot (signBit, d[j]);
                const D2 t = D2::min (a, limit); // a < 9.5 ? a : 9.5, so 9.5 for NaN
                y[j] = t * twoOverLn2;
                shifted[j] = y[j] + shift; // 1.5 * 2^52 + k: k in the low mantissa bits
                const D2 k = shifted[j] - shift;
                g[j] = (y[j] - k) * ln2;

                // k is a whole number from 0 to 28, held in the low bits of shifted's mantissa
                // (whose low 12 bits are otherwise clear): adding 1023 there and shifting by 52
                // moves k + 1023 (alone) into the exponent field.
                scale[j] = D2::addBits (shifted[j], exponentBias).template shiftedBits<52>();
            }
        }

        // 1 + g (1 + g (1/2 + g (1/6 + g (1/24 + g (1/120 + g / 720)))))
        for (size_t j = 0; j < n; ++j)
            series[j] = D2::load (c.series[0]);

        for (int i = 1; i < 5; ++i)
        {
            const D2 coefficient = D2::load (c.series[i]);

            for (size_t j = 0; j < n; ++j)
                series[j] = coefficient + g[j] * series[j];
        }

        const D2 one = D2::load (c.one), signBit = D2::load (c.signBit);

        for (size_t j = 0; j < n; ++j)
        {
            series[j] = one + g[j] * series[j]; // the two 1s
            series[j] = one + g[j] * series[j];

            // e >= 1 (k = 0 only where g >= 0; from k = 1 on e >= 2 e^(-ln(2)/2)), so q >= +0
            // and its sign bit is clear: copysign (q, d) is q with d's sign bit added.
            const D2 e = series[j] * scale[j];
            const D2 q = (e - one) / (e + one);
            out[j] = q | (signBit & d[j]);
        }
    }

    // A NaN lane of x gives tanhOfPairs +-1 (the limit, with the NaN's sign), whose bits are all
    // among the NaN's: adding the NaN's bits gives the NaN back as it was.
    template <bool vector>
    inline zq::lanes::Float4Of<vector> keepNaNs (zq::lanes::Float4Of<vector> x, zq::lanes::Float4Of<vector> result) noexcept
    {
        using F4 = zq::lanes::Float4Of<vector>;
        return result | (F4::unordered (x, x) & x);
    }
} // namespace detail

// tanh of four floats side by side, each lane the very bits of tanh above.
template <bool vector>
inline zq::lanes::Float4Of<vector> tanh (zq::lanes::Float4Of<vector> x) noexcept
{
    using D2 = zq::lanes::Double2Of<vector>;
    using F4 = zq::lanes::Float4Of<vector>;
    const D2 d[2] { D2::ofLow (x), D2::ofHigh (x) };
    D2 r[2];
    detail::tanhOfPairs (d, r);
    return detail::keepNaNs (x, F4::ofDoubles (r[0], r[1]));
}

// tanh of the low two lanes of x, each the very bits of tanh above; the high two lanes of the
// result are zero.
template <bool vector>
inline zq::lanes::Float4Of<vector> tanhOfLowPair (zq::lanes::Float4Of<vector> x) noexcept
{
    using D2 = zq::lanes::Double2Of<vector>;
    using F4 = zq::lanes::Float4Of<vector>;
    const D2 d[1] { D2::ofLow (x) };
    D2 r[1];
    detail::tanhOfPairs (d, r);
    return detail::keepNaNs (F4::lowHalves (x, F4::zero()), F4::ofDoubles (r[0]));
}

namespace detail
{
    // The double tan of tan below before its rounding to float: sinSeries (d) / cosSeries (d),
    // both series side by side (sin's in the low lane, cos's in the high one), each lane the
    // double operations of its series in the same order.
    inline double tanSeries (double d) noexcept
    {
        using D2 = zq::lanes::Double2;
        const D2 x2 = D2::both (d * d);
        const auto step = [&x2] (double sinCoefficient, double cosCoefficient, D2 inner) noexcept
        { return D2::of (sinCoefficient, cosCoefficient) + x2 * inner; };

        D2 series = D2::of (s8, c8);
        series = step (s7, c7, series);
        series = step (s6, c6, series);
        series = step (s5, c5, series);
        series = step (s4, c4, series);
        series = step (s3, c3, series);
        series = step (s2, c2, series);
        series = step (s1, c1, series);

        // sin: d + (d x2) series, cos: 1 + x2 series
        const D2 both = D2::of (d, 1.0) + D2::of (d * (d * d), x2.get<0>()) * series;
        return both.get<0>() / both.get<1>();
    }
} // namespace detail

// tan for 0 <= x <= 1.42 (filter coefficients: x = pi f / sampleRate with f up to 0.45 of the
// sample rate, i.e. x up to 1.414), as sin / cos in double: the result is the double tan
// within 1e-8, rounded to float.
inline float tan (float x) noexcept
{
    return (float) detail::tanSeries ((double) x);
}
} // namespace zq::fastmath
