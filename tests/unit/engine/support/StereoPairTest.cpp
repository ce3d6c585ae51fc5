/*
 * Checks the lane types from StereoPair.h in each form the build has, as a typed test suite:
 * always the scalar form, and also the vector form when __SSE2__ is defined. Binary operations run
 * over every pairing of the value tables, four float lanes or two double lanes at a time, and each
 * lane is compared with a plain C++ reference computed on that lane alone. The lane-moving,
 * loading, storing and converting operations are checked against fixed inputs whose lane layouts
 * are worked out by hand. The helper same sets the bit rule used throughout.
 */
#include "engine/support/StereoPair.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Every operation of the lane types, in both forms (the scalar form always, the vector form
// where the processor has it), against the same operation written lane by lane in plain C++:
// the same bits in every lane, over values that include zeros of both signs, subnormals,
// halves, the edges of int's range, infinities and NaN (a NaN only has to stay a NaN: its
// payload may follow either operand).

namespace
{
using zq::lanes::Double2Of;
using zq::lanes::Float4Of;
using zq::lanes::StereoPairOf;

// Reinterprets the bytes of x as To; it copies sizeof (To) bytes, so it is used here only with
// types of equal size.
template <typename To, typename From>
To bitsOf (From x)
{
    To to;
    std::memcpy (&to, &x, sizeof (to));
    return to;
}

// Bitwise equality, so 0 and -0 differ; a NaN equals only another NaN, whatever its sign or
// payload.
template <typename T>
bool same (T a, T b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

const float finf = std::numeric_limits<float>::infinity();
const double dinf = std::numeric_limits<double>::infinity();

// Includes the largest float below 0.5, float subnormals, 8388607.5 (a half just below 2^23),
// 2147483520 (the largest float below 2^31) and -2147483904 (the next float below -2^31), so
// truncation meets both edges of int's range.
const std::vector<float> floats { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.5f, 1.5f, 0.49999997f, 1.0e-40f, -1.0e-40f, 3.0e38f, -3.0e38f, 8388607.5f, 2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, 123.456f, -7.0e-3f, finf, -finf, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };

// The doubles reach just past int's edges on both sides (2147483647.5 and 2147483648.0 above,
// -2147483648.5 and -2147483649.0 below) and include a double subnormal.
const std::vector<double> doubles { 0.0, -0.0, 1.0, -1.0, 0.5, -2.5, 1.5, 1.0e-310, -1.0e-310, 1.0e300, -1.0e300, 2147483647.5, 2147483648.0, -2147483648.5, -2147483649.0, 6755399441055744.0, 0.1, -7.0e-3, dinf, -dinf, std::numeric_limits<double>::quiet_NaN() };

// A lane towards zero through SSE2's conversion to int and back: -2^31 outside int's range.
float truncatedThroughInt (float x)
{
    // -0 + 0 is +0, so truncating -0.3 gives +0. NaN fails both comparisons and becomes -2^31,
    // like any lane out of range; 2147483648.0f itself is out of range.
    return x >= -2147483648.0f && x < 2147483648.0f ? std::trunc (x) + 0.0f : -2147483648.0f; // an int has no -0
}

double truncatedThroughInt (double x)
{
    // The lower bound is -2^31 - 1, exclusive, because any double above it truncates to at least
    // -2^31, which fits: -2147483648.5 gives -2147483648, while -2147483649.0 falls outside.
    return x > -2147483649.0 && x < 2147483648.0 ? std::trunc (x) + 0.0 : -2147483648.0;
}

// A lane of all ones or all zeros, the form the comparison references expect.
float floatMask (bool set) { return bitsOf<float> (set ? 0xffffffffu : 0u); }
double doubleMask (bool set) { return bitsOf<double> (set ? ~std::uint64_t { 0 } : std::uint64_t { 0 }); }

// Stores the four lanes through an aligned buffer and returns them in lane order, so results
// compare lane by lane.
template <typename F4>
std::array<float, 4> lanesOf (F4 x)
{
    alignas (16) float lanes[4];
    x.store (lanes);
    return { lanes[0], lanes[1], lanes[2], lanes[3] };
}

template <typename D2>
std::array<double, 2> lanesOf2 (D2 x)
{
    alignas (16) double lanes[2];
    x.store (lanes);
    return { lanes[0], lanes[1] };
}

// Empty fixture; each TYPED_TEST below runs once for each entry of Forms.
template <typename Form>
class LaneTypes : public ::testing::Test
{
};

// Groups the three lane types of one form, so a test reaches them as TypeParam::F4, D2 and Pair.
template <bool vector>
struct Form
{
    using F4 = Float4Of<vector>;
    using D2 = Double2Of<vector>;
    using Pair = StereoPairOf<vector>;
};

#if defined(__SSE2__)
using Forms = ::testing::Types<Form<false>, Form<true>>;
#else
using Forms = ::testing::Types<Form<false>>;
#endif

TYPED_TEST_SUITE (LaneTypes, Forms);

// Four lanes at a time from the table, each lane meeting every value of the table in the other
// operand.
template <typename Check>
void forFloatQuads (Check&& check)
{
    // With 23 floats this makes 529 calls. Each lane adds a fixed offset to i and to j, so across
    // the loops every lane meets every ordered pair of values, and the four lanes of one call hold
    // different values.
    const size_t n = floats.size();

    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
        {
            const std::array<float, 4> a { floats[i], floats[(i + 1) % n], floats[(i + 5) % n], floats[(i + 11) % n] };
            const std::array<float, 4> b { floats[j], floats[(j + 3) % n], floats[(j + 7) % n], floats[(j + 2) % n] };
            check (a, b);
        }
}

template <typename Check>
void forDoublePairs (Check&& check)
{
    // 21 doubles give 441 calls; lane 0 pairs i with j, and lane 1 pairs i + 3 with j + 5, both
    // modulo n.
    const size_t n = doubles.size();

    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            check (std::array<double, 2> { doubles[i], doubles[(i + 3) % n] }, std::array<double, 2> { doubles[j], doubles[(j + 5) % n] });
}

TYPED_TEST (LaneTypes, FourFloatsGiveTheBitsOfEachLaneOnItsOwn)
{
    using F4 = typename TypeParam::F4;

    using Binary = F4 (*) (F4, F4);
    using Reference = float (*) (float, float);

    struct Case
    {
        const char* name;
        Binary op;
        Reference reference;
    };

    // The min and max references return y when the lanes are equal (0 and -0) or either is NaN;
    // andNot inverts its first operand; the truncated case ignores b.
    const Case cases[] {
        { "+", [] (F4 a, F4 b) { return a + b; }, [] (float x, float y) { return x + y; } },
        { "-", [] (F4 a, F4 b) { return a - b; }, [] (float x, float y) { return x - y; } },
        { "*", [] (F4 a, F4 b) { return a * b; }, [] (float x, float y) { return x * y; } },
        { "/", [] (F4 a, F4 b) { return a / b; }, [] (float x, float y) { return x / y; } },
        { "&", [] (F4 a, F4 b) { return a & b; }, [] (float x, float y) { return bitsOf<float> (bitsOf<std::uint32_t> (x) & bitsOf<std::uint32_t> (y)); } },
        { "|", [] (F4 a, F4 b) { return a | b; }, [] (float x, float y) { return bitsOf<float> (bitsOf<std::uint32_t> (x) | bitsOf<std::uint32_t> (y)); } },
        { "andNot", F4::andNot, [] (float x, float y) { return bitsOf<float> (~bitsOf<std::uint32_t> (x) & bitsOf<std::uint32_t> (y)); } },
        { "min", F4::min, [] (float x, float y) { return x < y ? x : y; } },
        { "max", F4::max, [] (float x, float y) { return x > y ? x : y; } },
        { "lessThan", F4::lessThan, [] (float x, float y) { return floatMask (x < y); } },
        { "lessOrEqual", F4::lessOrEqual, [] (float x, float y) { return floatMask (x <= y); } },
        { "unordered", F4::unordered, [] (float x, float y) { return floatMask (std::isnan (x) || std::isnan (y)); } },
        { "truncated", [] (F4 a, F4) { return a.truncated(); }, [] (float x, float) { return truncatedThroughInt (x); } },
    };

    for (const auto& c : cases)
        forFloatQuads ([&c] (const std::array<float, 4>& a, const std::array<float, 4>& b)
                       {
                           // A failing ASSERT_TRUE returns from this lambda call only;
                           // forFloatQuads still checks the next pairing.
                           const auto result = lanesOf (c.op (F4::of (a[0], a[1], a[2], a[3]), F4::of (b[0], b[1], b[2], b[3])));

                           for (size_t k = 0; k < 4; ++k)
                               ASSERT_TRUE (same (result[k], c.reference (a[k], b[k]))) << c.name << " lane " << k << ": " << a[k] << ", " << b[k]; });
}

TYPED_TEST (LaneTypes, FourFloatsMoveTheirLanesAsSaid)
{
    using F4 = typename TypeParam::F4;
    using D2 = typename TypeParam::D2;

    alignas (16) const float a[4] { 1.0f, -2.0f, 3.5f, -0.0f };
    alignas (16) const float b[4] { 5.0f, 6.0f, -7.0f, 8.25f };
    // x uses the aligned load and y the unaligned one, so both loads are covered.
    const F4 x = F4::load (a), y = F4::loadUnaligned (b);

    using Lanes = std::array<float, 4>;
    // lowHalves takes lanes 0 and 1 of x, then those of y; highHalves takes lanes 2 and 3 of y,
    // then those of x; pick<3, 1, 0, 2> takes x's lanes 3 and 1, then y's lanes 0 and 2.
    EXPECT_EQ (lanesOf (F4::lowHalves (x, y)), (Lanes { 1.0f, -2.0f, 5.0f, 6.0f }));
    EXPECT_EQ (lanesOf (F4::highHalves (x, y)), (Lanes { -7.0f, 8.25f, 3.5f, -0.0f }));
    EXPECT_EQ (lanesOf (F4::template pick<3, 1, 0, 2> (x, y)), (Lanes { -0.0f, -2.0f, 5.0f, -7.0f }));
    EXPECT_EQ (lanesOf (x.template broadcast<2>()), (Lanes { 3.5f, 3.5f, 3.5f, 3.5f }));
    EXPECT_EQ (lanesOf (F4::both (0.25f)), (Lanes { 0.25f, 0.25f, 0.25f, 0.25f }));
    EXPECT_EQ (lanesOf (F4::zero()), (Lanes {}));
    EXPECT_EQ (x.template get<0>(), 1.0f);
    EXPECT_EQ (x.template get<3>(), -0.0f);
    // signBits sets bit k from lane k's sign: -2.0 in lane 1 and -0.0 in lane 3 give 0b1010.
    EXPECT_EQ (x.signBits(), 0b1010);
    EXPECT_EQ (F4::lessThan (x, F4::zero()).signBits(), 0b0010); // -0 < 0 is false

    float stored[5] {};
    // Writing at stored + 1 checks the unaligned store; storeFirst then writes lane 0 into
    // stored[0].
    y.storeUnaligned (stored + 1);
    EXPECT_EQ ((Lanes { stored[1], stored[2], stored[3], stored[4] }), (Lanes { 5.0f, 6.0f, -7.0f, 8.25f }));
    x.storeFirst (stored);
    EXPECT_EQ (stored[0], 1.0f);

    // Masks made from doubles keep each lane's choice; doubles are rounded to float lane by lane.
    const D2 bigger = D2::greaterThan (D2::of (2.0, -1.0), D2::zero());
    // bigger is {true, false} and smaller is {false, true}; ofMasks places them in lanes 0–1 and
    // 2–3, so lanes 0 and 3 are set, and andNot then zeroes those lanes of y.
    const D2 smaller = D2::greaterThan (D2::of (-2.0, 1.0), D2::zero());
    EXPECT_EQ (F4::ofMasks (bigger, smaller).signBits(), 0b1001);
    EXPECT_EQ (lanesOf (F4::andNot (F4::ofMasks (bigger, smaller), y)), (Lanes { 0.0f, 6.0f, -7.0f, 0.0f }));

    // 1e300 overflows to infinity, -1e-50 underflows to -0, and 2^24 + 1 has no float, so it
    // rounds to 2^24; with one pair, the upper two lanes are 0.
    const auto rounded = lanesOf (F4::ofDoubles (D2::of (0.1, 1.0e300), D2::of (-1.0e-50, 16777217.0)));
    EXPECT_EQ (rounded, (Lanes { 0.1f, finf, -0.0f, 16777216.0f }));
    EXPECT_EQ (lanesOf (F4::ofDoubles (D2::of (-0.1, 3.0))), (Lanes { -0.1f, 3.0f, 0.0f, 0.0f }));

    // ofPairs reads two floats from each pointer: pairs + 3 gives 3, 4 and pairs + 1 gives 1, 2.
    const float pairs[5] { 9.0f, 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ (lanesOf (F4::ofPairs (pairs + 3, pairs + 1)), (Lanes { 3.0f, 4.0f, 1.0f, 2.0f }));
}

TYPED_TEST (LaneTypes, TwoDoublesGiveTheBitsOfEachLaneOnItsOwn)
{
    using D2 = typename TypeParam::D2;

    using Binary = D2 (*) (D2, D2);
    using Reference = double (*) (double, double);

    struct Case
    {
        const char* name;
        Binary op;
        Reference reference;
    };


    // addBits adds the 64-bit patterns as integers, wrapping on overflow. shiftedBits<52> shifts
    // each lane's bits left by 52, so only the low 12 bits survive, landing in the sign and
    // exponent.
    const Case cases[] {
        { "+", [] (D2 a, D2 b) { return a + b; }, [] (double x, double y) { return x + y; } },
        { "-", [] (D2 a, D2 b) { return a - b; }, [] (double x, double y) { return x - y; } },
        { "*", [] (D2 a, D2 b) { return a * b; }, [] (double x, double y) { return x * y; } },
        { "/", [] (D2 a, D2 b) { return a / b; }, [] (double x, double y) { return x / y; } },
        { "&", [] (D2 a, D2 b) { return a & b; }, [] (double x, double y) { return bitsOf<double> (bitsOf<std::uint64_t> (x) & bitsOf<std::uint64_t> (y)); } },
        { "|", [] (D2 a, D2 b) { return a | b; }, [] (double x, double y) { return bitsOf<double> (bitsOf<std::uint64_t> (x) | bitsOf<std::uint64_t> (y)); } },
        { "andNot", D2::andNot, [] (double x, double y) { return bitsOf<double> (~bitsOf<std::uint64_t> (x) & bitsOf<std::uint64_t> (y)); } },
        { "min", D2::min, [] (double x, double y) { return x < y ? x : y; } },
        { "max", D2::max, [] (double x, double y) { return x > y ? x : y; } },
        { "greaterThan", D2::greaterThan, [] (double x, double y) { return doubleMask (x > y); } },
        { "addBits", D2::addBits, [] (double x, double y) { return bitsOf<double> (bitsOf<std::uint64_t> (x) + bitsOf<std::uint64_t> (y)); } },
        { "shiftedBits", [] (D2 a, D2) { return a.template shiftedBits<52>(); }, [] (double x, double) { return bitsOf<double> (bitsOf<std::uint64_t> (x) << 52); } },
        { "truncated", [] (D2 a, D2) { return a.truncated(); }, [] (double x, double) { return truncatedThroughInt (x); } },
    };

    for (const auto& c : cases)
        forDoublePairs ([&c] (const std::array<double, 2>& a, const std::array<double, 2>& b)
                        {
                            const auto result = lanesOf2 (c.op (D2::of (a[0], a[1]), D2::of (b[0], b[1])));

                            for (size_t k = 0; k < 2; ++k)
                                ASSERT_TRUE (same (result[k], c.reference (a[k], b[k]))) << c.name << " lane " << k << ": " << a[k] << ", " << b[k]; });
}

TYPED_TEST (LaneTypes, TwoDoublesMoveTheirLanesAsSaid)
{
    using F4 = typename TypeParam::F4;
    using D2 = typename TypeParam::D2;

    alignas (16) const double a[2] { 1.5, -0.0 };
    const double b[3] { 0.0, 7.0, -8.0 };
    // y starts at b + 1 and reads 7 and -8 without alignment.
    const D2 x = D2::load (a), y = D2::loadUnaligned (b + 1);

    using Pair = std::array<double, 2>;
    EXPECT_EQ (lanesOf2 (y), (Pair { 7.0, -8.0 }));
    EXPECT_EQ (lanesOf2 (D2::both (0.5)), (Pair { 0.5, 0.5 }));
    EXPECT_EQ (x.template get<0>(), 1.5);
    EXPECT_TRUE (std::signbit (x.template get<1>()));

    const F4 f = F4::of (0.1f, -2.0f, 3.0e38f, -finf);
    // ofLow widens lanes 0 and 1 of f to double, and ofHigh lanes 2 and 3; -infinity stays
    // infinite.
    EXPECT_EQ (lanesOf2 (D2::ofLow (f)), (Pair { (double) 0.1f, -2.0 }));
    EXPECT_EQ (lanesOf2 (D2::ofHigh (f)), (Pair { (double) 3.0e38f, -dinf }));

    double stored[3] {};
    y.storeUnaligned (stored + 1);
    EXPECT_EQ ((Pair { stored[1], stored[2] }), (Pair { 7.0, -8.0 }));
    // storeLane writes one lane to one address: lane 1 of y (-8) goes to stored[0] and lane 0 of x
    // (1.5) to stored[2], leaving stored[1] at the 7 from the unaligned store.
    y.template storeLane<1> (stored);
    x.template storeLane<0> (stored + 2);
    EXPECT_EQ ((std::array<double, 3> { stored[0], stored[1], stored[2] }), (std::array<double, 3> { -8.0, 7.0, 1.5 }));
}

TYPED_TEST (LaneTypes, AStereoPairKeepsLeftAndRightApart)
{
    using Pair = typename TypeParam::Pair;

    // of puts left in lane 0 and right in lane 1, with lanes 2 and 3 zero.
    const Pair x = Pair::of (0.1f, -3.0f);
    EXPECT_EQ (x.left(), 0.1f);
    EXPECT_EQ (x.right(), -3.0f);
    EXPECT_EQ (lanesOf (x.v), (std::array<float, 4> { 0.1f, -3.0f, 0.0f, 0.0f }));

    // Left is (0.1 + 1) × 2 and right is (-3 + 1) × 0.5; subtracting zero keeps both.
    const Pair y = (x + Pair::both (1.0f)) * Pair::of (2.0f, 0.5f) - Pair::zero();
    EXPECT_EQ (y.left(), (0.1f + 1.0f) * 2.0f);
    EXPECT_EQ (y.right(), (-3.0f + 1.0f) * 0.5f);
}
} // namespace
