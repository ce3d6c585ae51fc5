#include "engine/support/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// Each fast function is compared with the standard one over its whole input range: a dense
// sweep (every few-hundredth float bit pattern, so every binade is covered evenly) and the
// edge values. The engine's contract is 1e-6 absolute; each test also prints the largest
// error it measured.

namespace
{
constexpr double contractBound = 1.0e-6;

float floatFromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

struct Largest
{
    double error = 0.0;
    double at = 0.0;

    void take (double e, double x)
    {
        if (! (e <= error)) // a NaN error counts as the largest
        {
            error = e;
            at = x;
        }
    }
};
} // namespace

TEST (FastMath, sinOfCycleFollowsSinOverTheWholeCycle)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    Largest largest;

    const auto check = [&] (double p)
    { largest.take (std::abs (zq::fastmath::sinOfCycle (p) - std::sin (twoPi * p)), p); };

    constexpr int steps = 1 << 24;

    for (int i = 0; i < steps; ++i)
        check ((i + 0.37) / steps);

    for (const double p : { 0.0, 0.125, 0.25, 0.5, 0.75, std::nextafter (1.0, 0.0), 1.0e-300, 0.25 + 1.0e-12, 0.5 - 1.0e-12 })
        check (p);

    // A phase outside the cycle (more than one increment past its end) is still its sine.
    for (const double p : { 1.0, 1.3, 2.75, 17.6, -0.2, -3.9 })
        check (p);

    std::printf ("sinOfCycle: largest error %.3g at phase %.17g\n", largest.error, largest.at);
    EXPECT_LE (largest.error, 1.0e-12) << "at phase " << largest.at;

    EXPECT_TRUE (std::isnan (zq::fastmath::sinOfCycle (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastMath, sinAndCosFollowTheStandardOnesFromMinusPiToPi)
{
    constexpr double pi = 3.1415926535897932384626433832795;

    struct Case
    {
        const char* name;
        double (*fast) (double);
        double (*standard) (double);
    };

    const Case cases[] = {
        { "sin", zq::fastmath::sin, [] (double x)
          { return std::sin (x); } },
        { "cos", zq::fastmath::cos, [] (double x)
          { return std::cos (x); } },
    };

    for (const auto& c : cases)
    {
        Largest largest;
        const auto check = [&] (double x)
        {
            largest.take (std::abs (c.fast (x) - c.standard (x)), x);
            largest.take (std::abs (c.fast (-x) - c.standard (-x)), -x);
        };

        constexpr int steps = 1 << 23;

        for (int i = 0; i < steps; ++i)
            check (pi * (i + 0.37) / steps);

        for (const double x : { 0.0, 1.0e-300, pi / 2.0, std::nextafter (pi / 2.0, 0.0), std::nextafter (pi / 2.0, 4.0), 0.9 * pi, std::nextafter (pi, 0.0), pi })
            check (x);

        std::printf ("%s: largest error %.3g at %.17g\n", c.name, largest.error, largest.at);
        EXPECT_LE (largest.error, 1.0e-12) << c.name << " at " << largest.at;
    }

    // A low-pass at a low cutoff takes 1 - cos x: it keeps its relative precision.
    for (const double x : { 1.0e-5, 3.0e-4, 2.6e-3, 0.05 })
        EXPECT_NEAR ((1.0 - zq::fastmath::cos (x)) / (1.0 - std::cos (x)), 1.0, 1.0e-9) << x;
}

TEST (FastMath, floatFunctionsFollowTheStandardOnesOverTheirRange)
{
    struct Case
    {
        const char* name;
        std::function<float (float)> fast;
        std::function<float (float)> standard;
        float from, to; // the non-negative part of the range; the functions are odd or take x >= 0
        bool odd;
        std::uint32_t stride;
    };

    const Case cases[] = {
        // Every finite float: the saturation's input is anything the voice produced.
        { "tanh", [] (float x)
          { return zq::fastmath::tanh (x); },
          [] (float x)
          { return std::tanh (x); },
          0.0f,
          std::numeric_limits<float>::max(),
          true,
          127 },
        // The fourth-order filter's pi f / sampleRate for f up to 0.45 of the sample rate, with
        // room to spare.
        { "tan", [] (float x)
          { return zq::fastmath::tan (x); },
          [] (float x)
          { return std::tan (x); },
          0.0f,
          1.42f,
          false,
          61 },
    };

    for (const auto& c : cases)
    {
        Largest largest;

        const auto check = [&] (float x)
        {
            largest.take (std::abs ((double) c.fast (x) - (double) c.standard (x)), x);

            if (c.odd)
                largest.take (std::abs ((double) c.fast (-x) - (double) c.standard (-x)), -x);
        };

        for (std::uint32_t bits = bitsOf (c.from); bits <= bitsOf (c.to) - c.stride; bits += c.stride)
            check (floatFromBits (bits));

        for (const float x : { c.from, std::nextafter (c.from, c.to), std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 1.0e-20f, 1.0e-4f, 0.5f, 1.0f, 1.4137167f, c.to })
            if (x >= c.from && x <= c.to)
                check (x);

        std::printf ("%s: largest error %.3g at %.9g\n", c.name, largest.error, largest.at);
        EXPECT_LE (largest.error, contractBound) << c.name << " at " << largest.at;
    }
}

TEST (FastMath, tanhAtTheEdges)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    for (const float x : { 0.0f, -0.0f, 9.5f, 9.6f, -9.6f, 1.0e30f, infinity, -infinity })
    {
        const auto result = zq::fastmath::tanh (x);
        EXPECT_EQ (result, std::tanh (x)) << x;
        EXPECT_EQ (std::signbit (result), std::signbit (x)) << x;
    }

    // The render's later clean-up relies on NaN staying NaN.
    EXPECT_TRUE (std::isnan (zq::fastmath::tanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (zq::fastmath::tanh (-std::numeric_limits<float>::quiet_NaN())));
}

// The side-by-side tanh must give each lane the very bits of the one-at-a-time tanh, for every
// kind of float (denormals, infinities, NaNs with their payloads), in both forms of the lanes,
// and in the vector form also with denormals flushed, as the render runs.
template <bool vector>
void expectTanhLanesAsOneAtATime (const char* mode, std::uint32_t stride)
{
    using F4 = zq::lanes::Float4Of<vector>;
    int mismatches = 0;
    alignas (16) float in[4], four[4], pair[4];

    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4 * stride)
    {
        for (std::uint32_t lane = 0; lane < 4; ++lane)
            in[lane] = floatFromBits ((std::uint32_t) bits + lane * stride);

        const F4 x = F4::load (in);
        zq::fastmath::tanh (x).store (four);
        zq::fastmath::tanhOfLowPair (x).store (pair);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            const auto expected = bitsOf (zq::fastmath::tanh (in[lane]));
            const bool pairLaneWrong = lane < 2 ? bitsOf (pair[lane]) != expected : bitsOf (pair[lane]) != 0;

            if ((bitsOf (four[lane]) != expected || pairLaneWrong) && ++mismatches <= 5)
                ADD_FAILURE() << mode << ": lane " << lane << " input bits 0x" << std::hex << bitsOf (in[lane]);
        }
    }

    EXPECT_EQ (mismatches, 0) << mode;
}

TEST (FastMath, tanhSideBySideGivesTheBitsOfTanhInEveryLane)
{
    expectTanhLanesAsOneAtATime<false> ("scalar form", 1009);

#if defined(__SSE2__)
    expectTanhLanesAsOneAtATime<true> ("default", 251);

    const auto savedControl = _mm_getcsr();
    _mm_setcsr (savedControl | 0x8040); // flush to zero, denormals are zero
    expectTanhLanesAsOneAtATime<true> ("denormals flushed", 251);
    _mm_setcsr (savedControl);
#endif
}

// tan works its two series side by side; the result must be the rounded quotient of the two
// series evaluated one at a time, bit for bit, over the whole input range.
TEST (FastMath, tanIsTheQuotientOfTheSeriesBitForBit)
{
    int mismatches = 0;

    for (std::uint32_t bits = bitsOf (1.0e-30f); bits <= bitsOf (1.42f); bits += 97)
    {
        const float x = floatFromBits (bits);
        const double d = (double) x;
        const auto expected = (float) (zq::fastmath::detail::sinSeries (d) / zq::fastmath::detail::cosSeries (d));

        if (bitsOf (zq::fastmath::tan (x)) != bitsOf (expected) && ++mismatches <= 5)
            ADD_FAILURE() << "tan (" << x << ")";
    }

    EXPECT_EQ (mismatches, 0);
}

// The side-by-side sine of a cycle gives each lane the bits of the one-at-a-time one, for
// phases in and far outside the cycle, signed zeros, infinities and NaNs (a NaN only has to stay
// a NaN), in both forms of the lanes.
template <bool vector>
void expectSinOfCycleLanesAsOneAtATime (const std::vector<double>& phases)
{
    const auto bitsOfDouble = [] (double d)
    {
        std::uint64_t b = 0;
        std::memcpy (&b, &d, sizeof (b));
        return b;
    };

    int mismatches = 0;

    for (size_t i = 0; i + 1 < phases.size(); ++i)
    {
        alignas (16) double out[2];
        zq::fastmath::sinOfCycle (zq::lanes::Double2Of<vector>::of (phases[i], phases[i + 1])).store (out);

        for (size_t lane = 0; lane < 2; ++lane)
        {
            const double expected = zq::fastmath::sinOfCycle (phases[i + lane]);
            const bool same = std::isnan (expected) ? std::isnan (out[lane]) : bitsOfDouble (out[lane]) == bitsOfDouble (expected);

            if (! same && ++mismatches <= 5)
                ADD_FAILURE() << (vector ? "vector" : "scalar") << " lane " << lane << " phase " << phases[i + lane];
        }
    }

    EXPECT_EQ (mismatches, 0) << (vector ? "vector" : "scalar");
}

TEST (FastMath, sinOfCycleSideBySideGivesTheBitsOfSinOfCycleInEveryLane)
{
    std::vector<double> phases { 0.0, -0.0, 0.25, 0.5, 0.75, 1.0, -0.25, 1.0e-300, 3.0e15, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (int i = 0; i < (1 << 20); ++i)
        phases.push_back ((i + 0.37) / (1 << 20) * 3.0 - 1.0);

    for (std::uint64_t bits = 0; bits < ~std::uint64_t { 0 } - ((std::uint64_t) 1 << 44); bits += (std::uint64_t) 1 << 44)
    {
        double p = 0.0;
        std::memcpy (&p, &bits, sizeof (p));
        phases.push_back (p);
    }

    expectSinOfCycleLanesAsOneAtATime<false> (phases);

    if constexpr (zq::lanes::vectorUnits)
        expectSinOfCycleLanesAsOneAtATime<zq::lanes::vectorUnits> (phases);
}
