#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/*  Samples side by side: four floats (Float4), two doubles (Double2) and a left and right
    sample (StereoPair, in the low two lanes of a Float4). Every operation is the operation of
    each lane on its own, with the lane's own rounding, so code written with these types gives
    the very bits of the same code written lane by lane.

    Each type comes in two forms from one interface: the vector form (SSE2 registers) and the
    scalar form (plain arrays, an operation a loop over the lanes). The names without "Of" are
    the form the processor has; the voice code uses only those. The scalar form stands for
    processors without SSE2; tests/unit/engine/support/StereoPairTest.cpp builds both and holds
    each operation of one to the bits of the other.

    Masks (the results of the comparisons) are lanes with every bit set or none, as SSE2 makes
    them; min and max are SSE2's: min (a, b) is a < b ? a : b, so a NaN in either gives b.
*/
namespace zq::lanes
{
#if defined(__SSE2__)
constexpr bool vectorUnits = true;
#else
constexpr bool vectorUnits = false;
#endif

template <bool vector>
struct Float4Of;

template <bool vector>
struct Double2Of;

namespace detail
{
    template <typename To, typename From>
    inline To bitsOf (From x) noexcept
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &x, sizeof (to));
        return to;
    }

    // (float) (int) x as SSE2's truncating conversion and back gives it: a float outside the
    // range of int (and NaN) gives -2^31.
    inline float truncatedFloat (float x) noexcept
    {
        return x >= -2147483648.0f && x < 2147483648.0f ? (float) (int) x : -2147483648.0f;
    }

    inline double truncatedDouble (double x) noexcept
    {
        return x > -2147483649.0 && x < 2147483648.0 ? (double) (int) x : -2147483648.0;
    }
} // namespace detail

//==============================================================================
// The scalar forms.
template <>
struct Float4Of<false>
{
    float lane[4];

    static Float4Of load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; } // 16-byte aligned
    static Float4Of loadUnaligned (const float* p) noexcept { return load (p); }
    static Float4Of of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4Of both (float x) noexcept { return { { x, x, x, x } }; }
    static Float4Of zero() noexcept { return both (0.0f); }

    // The two floats at a, then the two at b (any alignment).
    static Float4Of ofPairs (const float* a, const float* b) noexcept { return of (a[0], a[1], b[0], b[1]); }

    void store (float* p) const noexcept { std::memcpy (p, lane, sizeof (lane)); } // 16-byte aligned
    void storeUnaligned (float* p) const noexcept { store (p); }
    void storeFirst (float* p) const noexcept { *p = lane[0]; }

    template <int i>
    float get() const noexcept { return lane[i]; }

    // Lane i of this in every lane.
    template <int i>
    Float4Of broadcast() const noexcept { return both (lane[i]); }

    // a's low two lanes, then b's low two (SSE2 movelh), and a's high two after b's high two
    // (movehl: b's high lanes first).
    static Float4Of lowHalves (Float4Of a, Float4Of b) noexcept { return of (a.lane[0], a.lane[1], b.lane[0], b.lane[1]); }
    static Float4Of highHalves (Float4Of a, Float4Of b) noexcept { return of (b.lane[2], b.lane[3], a.lane[2], a.lane[3]); }

    // Lanes i and j of a, then lanes k and l of b (SSE2's shuffle).
    template <int i, int j, int k, int l>
    static Float4Of pick (Float4Of a, Float4Of b) noexcept { return of (a.lane[i], a.lane[j], b.lane[k], b.lane[l]); }

    template <typename Op>
    static Float4Of each (Float4Of a, Float4Of b, Op op) noexcept
    {
        return of (op (a.lane[0], b.lane[0]), op (a.lane[1], b.lane[1]), op (a.lane[2], b.lane[2]), op (a.lane[3], b.lane[3]));
    }

    template <typename Op>
    static Float4Of eachBits (Float4Of a, Float4Of b, Op op) noexcept
    {
        return each (a, b, [op] (float x, float y)
                     { return detail::bitsOf<float> ((std::uint32_t) op (detail::bitsOf<std::uint32_t> (x), detail::bitsOf<std::uint32_t> (y))); });
    }

    static float mask (bool set) noexcept { return detail::bitsOf<float> (set ? ~std::uint32_t { 0 } : std::uint32_t { 0 }); }

    friend Float4Of operator+ (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4Of operator- (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4Of operator* (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4Of operator/ (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4Of operator& (Float4Of a, Float4Of b) noexcept { return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; }); }
    friend Float4Of operator| (Float4Of a, Float4Of b) noexcept { return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x | y; }); }

    static Float4Of min (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x < y ? x : y; }); }
    static Float4Of max (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    // ~a & b, bit by bit.
    static Float4Of andNot (Float4Of a, Float4Of b) noexcept { return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return ~x & y; }); }

    static Float4Of lessThan (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return mask (x < y); }); }
    static Float4Of lessOrEqual (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return mask (x <= y); }); }
    static Float4Of unordered (Float4Of a, Float4Of b) noexcept { return each (a, b, [] (float x, float y) { return mask (x != x || y != y); }); }

    // The sign bits of the lanes, lane 0 in bit 0.
    int signBits() const noexcept
    {
        int bits = 0;

        for (int i = 0; i < 4; ++i)
            bits |= (int) (detail::bitsOf<std::uint32_t> (lane[i]) >> 31) << i;

        return bits;
    }

    // Each lane towards zero to a whole number through int: -2^31 outside int's range.
    Float4Of truncated() const noexcept
    {
        return of (detail::truncatedFloat (lane[0]), detail::truncatedFloat (lane[1]), detail::truncatedFloat (lane[2]), detail::truncatedFloat (lane[3]));
    }

    // The two masks of a and b (each lane a double's) as four float lanes: a's, then b's.
    static Float4Of ofMasks (Double2Of<false> a, Double2Of<false> b) noexcept;

    // Lanes 0 and 1, and 2 and 3, rounded from doubles; with low alone, lanes 2 and 3 zero.
    static Float4Of ofDoubles (Double2Of<false> low, Double2Of<false> high) noexcept;
    static Float4Of ofDoubles (Double2Of<false> low) noexcept;
};

template <>
struct Double2Of<false>
{
    double lane[2];

    static Double2Of load (const double* p) noexcept { return { { p[0], p[1] } }; } // 16-byte aligned
    static Double2Of loadUnaligned (const double* p) noexcept { return load (p); }
    static Double2Of of (double a, double b) noexcept { return { { a, b } }; }
    static Double2Of both (double x) noexcept { return { { x, x } }; }
    static Double2Of zero() noexcept { return both (0.0); }

    // Lanes 0 and 1 (or 2 and 3) of a Float4, each held in a double.
    static Double2Of ofLow (Float4Of<false> x) noexcept { return of ((double) x.lane[0], (double) x.lane[1]); }
    static Double2Of ofHigh (Float4Of<false> x) noexcept { return of ((double) x.lane[2], (double) x.lane[3]); }

    void store (double* p) const noexcept { std::memcpy (p, lane, sizeof (lane)); } // 16-byte aligned
    void storeUnaligned (double* p) const noexcept { store (p); }

    // Lane i alone to p.
    template <int i>
    void storeLane (double* p) const noexcept { *p = lane[i]; }

    template <int i>
    double get() const noexcept { return lane[i]; }

    template <typename Op>
    static Double2Of each (Double2Of a, Double2Of b, Op op) noexcept { return of (op (a.lane[0], b.lane[0]), op (a.lane[1], b.lane[1])); }

    template <typename Op>
    static Double2Of eachBits (Double2Of a, Double2Of b, Op op) noexcept
    {
        return each (a, b, [op] (double x, double y)
                     { return detail::bitsOf<double> ((std::uint64_t) op (detail::bitsOf<std::uint64_t> (x), detail::bitsOf<std::uint64_t> (y))); });
    }

    static double mask (bool set) noexcept { return detail::bitsOf<double> (set ? ~std::uint64_t { 0 } : std::uint64_t { 0 }); }

    friend Double2Of operator+ (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x + y; }); }
    friend Double2Of operator- (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x - y; }); }
    friend Double2Of operator* (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x * y; }); }
    friend Double2Of operator/ (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x / y; }); }
    friend Double2Of operator& (Double2Of a, Double2Of b) noexcept { return eachBits (a, b, [] (std::uint64_t x, std::uint64_t y) { return x & y; }); }
    friend Double2Of operator| (Double2Of a, Double2Of b) noexcept { return eachBits (a, b, [] (std::uint64_t x, std::uint64_t y) { return x | y; }); }

    static Double2Of min (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x < y ? x : y; }); }
    static Double2Of max (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return x > y ? x : y; }); }
    static Double2Of andNot (Double2Of a, Double2Of b) noexcept { return eachBits (a, b, [] (std::uint64_t x, std::uint64_t y) { return ~x & y; }); }
    static Double2Of greaterThan (Double2Of a, Double2Of b) noexcept { return each (a, b, [] (double x, double y) { return mask (x > y); }); }

    // The lanes' bits as 64-bit integers: a + b, and a shifted left by n bits.
    static Double2Of addBits (Double2Of a, Double2Of b) noexcept { return eachBits (a, b, [] (std::uint64_t x, std::uint64_t y) { return x + y; }); }

    template <int n>
    Double2Of shiftedBits() const noexcept
    {
        return eachBits (*this, *this, [] (std::uint64_t x, std::uint64_t) { return x << n; });
    }

    // Each lane towards zero to a whole number through int: -2^31 outside int's range.
    Double2Of truncated() const noexcept { return of (detail::truncatedDouble (lane[0]), detail::truncatedDouble (lane[1])); }
};

inline Float4Of<false> Float4Of<false>::ofMasks (Double2Of<false> a, Double2Of<false> b) noexcept
{
    const auto narrow = [] (double m) { return detail::bitsOf<float> ((std::uint32_t) detail::bitsOf<std::uint64_t> (m)); };
    return of (narrow (a.lane[0]), narrow (a.lane[1]), narrow (b.lane[0]), narrow (b.lane[1]));
}

inline Float4Of<false> Float4Of<false>::ofDoubles (Double2Of<false> low, Double2Of<false> high) noexcept
{
    return of ((float) low.lane[0], (float) low.lane[1], (float) high.lane[0], (float) high.lane[1]);
}

inline Float4Of<false> Float4Of<false>::ofDoubles (Double2Of<false> low) noexcept
{
    return of ((float) low.lane[0], (float) low.lane[1], 0.0f, 0.0f);
}

//==============================================================================
// The vector forms: the same operations, one SSE2 instruction (or a few) each.
#if defined(__SSE2__)
template <>
struct Float4Of<true>
{
    __m128 v;

    static Float4Of load (const float* p) noexcept { return { _mm_load_ps (p) }; }
    static Float4Of loadUnaligned (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static Float4Of of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4Of both (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4Of zero() noexcept { return { _mm_setzero_ps() }; }

    static Float4Of ofPairs (const float* a, const float* b) noexcept
    {
        const __m128 low = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (a)));
        return { _mm_loadh_pi (low, reinterpret_cast<const __m64*> (b)) };
    }

    void store (float* p) const noexcept { _mm_store_ps (p, v); }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, v); }
    void storeFirst (float* p) const noexcept { _mm_store_ss (p, v); }

    template <int i>
    float get() const noexcept
    {
        if constexpr (i == 0)
            return _mm_cvtss_f32 (v);
        else
            return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (i, i, i, i)));
    }

    template <int i>
    Float4Of broadcast() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (i, i, i, i)) }; }

    static Float4Of lowHalves (Float4Of a, Float4Of b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    static Float4Of highHalves (Float4Of a, Float4Of b) noexcept { return { _mm_movehl_ps (a.v, b.v) }; }

    template <int i, int j, int k, int l>
    static Float4Of pick (Float4Of a, Float4Of b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (l, k, j, i)) }; }

    friend Float4Of operator+ (Float4Of a, Float4Of b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4Of operator- (Float4Of a, Float4Of b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4Of operator* (Float4Of a, Float4Of b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4Of operator/ (Float4Of a, Float4Of b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend Float4Of operator& (Float4Of a, Float4Of b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
    friend Float4Of operator| (Float4Of a, Float4Of b) noexcept { return { _mm_or_ps (a.v, b.v) }; }

    static Float4Of min (Float4Of a, Float4Of b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    static Float4Of max (Float4Of a, Float4Of b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    static Float4Of andNot (Float4Of a, Float4Of b) noexcept { return { _mm_andnot_ps (a.v, b.v) }; }

    static Float4Of lessThan (Float4Of a, Float4Of b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    static Float4Of lessOrEqual (Float4Of a, Float4Of b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
    static Float4Of unordered (Float4Of a, Float4Of b) noexcept { return { _mm_cmpunord_ps (a.v, b.v) }; }

    int signBits() const noexcept { return _mm_movemask_ps (v); }

    Float4Of truncated() const noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (v)) }; }

    static Float4Of ofMasks (Double2Of<true> a, Double2Of<true> b) noexcept;
    static Float4Of ofDoubles (Double2Of<true> low, Double2Of<true> high) noexcept;
    static Float4Of ofDoubles (Double2Of<true> low) noexcept;
};

template <>
struct Double2Of<true>
{
    __m128d v;

    static Double2Of load (const double* p) noexcept { return { _mm_load_pd (p) }; }
    static Double2Of loadUnaligned (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static Double2Of of (double a, double b) noexcept { return { _mm_set_pd (b, a) }; }
    static Double2Of both (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Double2Of zero() noexcept { return { _mm_setzero_pd() }; }

    static Double2Of ofLow (Float4Of<true> x) noexcept { return { _mm_cvtps_pd (x.v) }; }
    static Double2Of ofHigh (Float4Of<true> x) noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)) }; }

    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    void storeUnaligned (double* p) const noexcept { _mm_storeu_pd (p, v); }

    template <int i>
    void storeLane (double* p) const noexcept
    {
        if constexpr (i == 0)
            _mm_storel_pd (p, v);
        else
            _mm_storeh_pd (p, v);
    }

    template <int i>
    double get() const noexcept
    {
        if constexpr (i == 0)
            return _mm_cvtsd_f64 (v);
        else
            return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }

    friend Double2Of operator+ (Double2Of a, Double2Of b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Double2Of operator- (Double2Of a, Double2Of b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Double2Of operator* (Double2Of a, Double2Of b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend Double2Of operator/ (Double2Of a, Double2Of b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
    friend Double2Of operator& (Double2Of a, Double2Of b) noexcept { return { _mm_and_pd (a.v, b.v) }; }
    friend Double2Of operator| (Double2Of a, Double2Of b) noexcept { return { _mm_or_pd (a.v, b.v) }; }

    static Double2Of min (Double2Of a, Double2Of b) noexcept { return { _mm_min_pd (a.v, b.v) }; }
    static Double2Of max (Double2Of a, Double2Of b) noexcept { return { _mm_max_pd (a.v, b.v) }; }
    static Double2Of andNot (Double2Of a, Double2Of b) noexcept { return { _mm_andnot_pd (a.v, b.v) }; }
    static Double2Of greaterThan (Double2Of a, Double2Of b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }

    static Double2Of addBits (Double2Of a, Double2Of b) noexcept
    {
        return { _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (a.v), _mm_castpd_si128 (b.v))) };
    }

    template <int n>
    Double2Of shiftedBits() const noexcept { return { _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (v), n)) }; }

    Double2Of truncated() const noexcept { return { _mm_cvtepi32_pd (_mm_cvttpd_epi32 (v)) }; }
};

inline Float4Of<true> Float4Of<true>::ofMasks (Double2Of<true> a, Double2Of<true> b) noexcept
{
    return { _mm_shuffle_ps (_mm_castpd_ps (a.v), _mm_castpd_ps (b.v), _MM_SHUFFLE (2, 0, 2, 0)) };
}

inline Float4Of<true> Float4Of<true>::ofDoubles (Double2Of<true> low, Double2Of<true> high) noexcept
{
    return { _mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v)) };
}

inline Float4Of<true> Float4Of<true>::ofDoubles (Double2Of<true> low) noexcept
{
    return { _mm_cvtpd_ps (low.v) };
}
#endif

//==============================================================================
// A left and a right sample side by side, in lanes 0 and 1 of a Float4 (lanes 2 and 3 hold
// zeros or copies; nothing reads them): a stereo filter written with pairs gives the very bits
// of one written per channel.
template <bool vector>
struct StereoPairOf
{
    using Lanes = Float4Of<vector>;
    Lanes v;

    static StereoPairOf of (float left, float right) noexcept
    {
#if defined(__SSE2__)
        if constexpr (vector)
            return { { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) } };
        else
#endif
            return { Lanes::of (left, right, 0.0f, 0.0f) };
    }

    static StereoPairOf both (float x) noexcept { return { Lanes::both (x) }; }
    static StereoPairOf zero() noexcept { return { Lanes::zero() }; }

    float left() const noexcept { return v.template get<0>(); }
    float right() const noexcept { return v.template get<1>(); }

    friend StereoPairOf operator+ (StereoPairOf a, StereoPairOf b) noexcept { return { a.v + b.v }; }
    friend StereoPairOf operator- (StereoPairOf a, StereoPairOf b) noexcept { return { a.v - b.v }; }
    friend StereoPairOf operator* (StereoPairOf a, StereoPairOf b) noexcept { return { a.v * b.v }; }
};

using Float4 = Float4Of<vectorUnits>;
using Double2 = Double2Of<vectorUnits>;
} // namespace zq::lanes

using StereoPair = zq::lanes::StereoPairOf<zq::lanes::vectorUnits>;
