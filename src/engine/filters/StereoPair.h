#pragma once

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

// A left and a right sample computed side by side: every operation is the single-precision
// operation of each channel on its own (SSE2 lanes where the processor has them), so a stereo
// filter written with pairs gives the very bits of one written per channel.
struct StereoPair
{
#if defined(__SSE2__)
    __m128 v; // lanes: left, right, 0, 0

    static StereoPair of (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
    static StereoPair both (float x) noexcept { return { _mm_set1_ps (x) }; }
    static StereoPair zero() noexcept { return { _mm_setzero_ps() }; }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    // Two stereo pairs (a and b) in the four lanes of one register: a left, a right, b left,
    // b right.
    static __m128 fourOf (float al, float ar, float bl, float br) noexcept { return _mm_setr_ps (al, ar, bl, br); }

    static void takeFour (__m128 four, float& al, float& ar, float& bl, float& br) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, four);
        al = lanes[0];
        ar = lanes[1];
        bl = lanes[2];
        br = lanes[3];
    }
#else
    float l, r;

    static StereoPair of (float left, float right) noexcept { return { left, right }; }
    static StereoPair both (float x) noexcept { return { x, x }; }
    static StereoPair zero() noexcept { return { 0.0f, 0.0f }; }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
#endif
};
