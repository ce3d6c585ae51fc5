// UnisonBlockReader: the unison members of one sample oscillator, read a block at a time.

#include "engine/voice/UnisonBlockReader.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

void UnisonBlockReader::begin (const Source& newSource, const Wrap& newWrap, int newMembers, const double* newLeftGains, const double* newRightGains, bool newReading) noexcept
{
    source = newSource;
    wrap = newWrap;
    members = std::clamp (newMembers, 1, maxUnison);
    std::copy (newLeftGains, newLeftGains + maxUnison, leftGains.begin());
    std::copy (newRightGains, newRightGains + maxUnison, rightGains.begin());
    reading = newReading;
    filled = used = 0;
}

namespace
{
// Steps one member's position over a block, keeping the position of each sample before its
// step; true when every kept position lies inside [0, last).
template <bool reverse>
bool stepPositions (double& position, double ratio, const UnisonBlockReader::Wrap& wrap, int member, double last, double* positions, int count) noexcept
{
    const double start = position;

    // Moving towards the limit, the positions change monotonically (a rounded sum never passes
    // back over its first term): when the last one stays inside, none of them jumped.
    if (reverse ? ratio <= 0.0 : ratio >= 0.0)
    {
        double p = start;

        for (int j = 0; j < count; ++j)
        {
            positions[j] = p;
            p += ratio;
        }

        if (wrap.keeps<reverse> (member, p))
        {
            position = p;
            const double lowest = reverse ? positions[count - 1] : positions[0];
            const double highest = reverse ? positions[0] : positions[count - 1];
            return lowest >= 0.0 && highest < last;
        }
    }

    double p = start;
    bool inside = true;

    for (int j = 0; j < count; ++j)
    {
        positions[j] = p;
        inside &= (p >= 0.0) & (p < last);
        p += ratio;

        if (! wrap.keeps<reverse> (member, p))
            p = wrap.jump[(std::size_t) member];
    }

    position = p;
    return inside;
}

// Adds a block of one member's frames, read where every position has a frame and a following
// frame, into the sums (in double, rounded to float).
void addInsideFrames (const UnisonBlockReader::Source& source, const double* positions, int count, double gainLeft, double gainRight, float* sumLeft, float* sumRight) noexcept
{
    int j = 0;

#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128d gl = _mm_set1_pd (gainLeft);
    const __m128d gr = _mm_set1_pd (gainRight);

    // Two adjacent frames of a channel in the low lanes.
    auto pair = [] (const float* data, int frame)
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (data + frame)));
    };

    // f * (the following frames) + (1 - f) * (the frames), each lane as in the scalar read.
    auto interpolate = [&] (const float* data, int i0, int i1, int i2, int i3, __m128 f)
    {
        const __m128 t01 = _mm_unpacklo_ps (pair (data, i0), pair (data, i1));
        const __m128 t23 = _mm_unpacklo_ps (pair (data, i2), pair (data, i3));
        const __m128 current = _mm_movelh_ps (t01, t23);
        const __m128 following = _mm_movehl_ps (t23, t01);
        return _mm_add_ps (_mm_mul_ps (f, following), _mm_mul_ps (_mm_sub_ps (one, f), current));
    };

    auto accumulate = [] (float* sum, __m128 frames, __m128d gain)
    {
        const __m128 s = _mm_loadu_ps (sum);
        const __m128d low = _mm_add_pd (_mm_cvtps_pd (s), _mm_mul_pd (_mm_cvtps_pd (frames), gain));
        const __m128d high = _mm_add_pd (_mm_cvtps_pd (_mm_movehl_ps (s, s)), _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (frames, frames)), gain));
        _mm_storeu_ps (sum, _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high)));
    };

    for (; j + 4 <= count; j += 4)
    {
        const __m128d p01 = _mm_loadu_pd (positions + j);
        const __m128d p23 = _mm_loadu_pd (positions + j + 2);
        const __m128i i01 = _mm_cvttpd_epi32 (p01);
        const __m128i i23 = _mm_cvttpd_epi32 (p23);
        const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                        _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
        const int i0 = _mm_cvtsi128_si32 (i01);
        const int i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1));
        const int i2 = _mm_cvtsi128_si32 (i23);
        const int i3 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1));

        accumulate (sumLeft + j, interpolate (source.left, i0, i1, i2, i3, f), gl);
        accumulate (sumRight + j, interpolate (source.right, i0, i1, i2, i3, f), gr);
    }
#endif

    for (; j < count; ++j)
    {
        const int frame = (int) positions[j];
        const float f = (float) (positions[j] - (double) frame);
        const float l = f * source.left[frame + 1] + (1.0f - f) * source.left[frame];
        const float r = f * source.right[frame + 1] + (1.0f - f) * source.right[frame];
        sumLeft[j] = (float) ((double) sumLeft[j] + (double) l * gainLeft);
        sumRight[j] = (float) ((double) sumRight[j] + (double) r * gainRight);
    }
}
} // namespace

void UnisonBlockReader::fill (SamplePlayState& state, int samplesLeft) noexcept
{
    const int count = std::clamp (samplesLeft, 1, blockLength);
    filled = count;
    used = 0;
    startPositions = state.positions;
    std::fill_n (sumLeft.begin(), count, 0.0f);
    std::fill_n (sumRight.begin(), count, 0.0f);

    const double last = (double) (source.length - 1);

    for (int m = 0; m < members; ++m)
    {
        const auto i = (std::size_t) m;
        auto* positions = m == 0 ? firstPositions.data() : memberPositions.data();
        const bool inside = wrap.reverse ? stepPositions<true> (state.positions[i], state.ratios[i], wrap, m, last, positions, count)
                                         : stepPositions<false> (state.positions[i], state.ratios[i], wrap, m, last, positions, count);

        if (! reading)
            continue;

        if (inside)
        {
            addInsideFrames (source, positions, count, leftGains[i], rightGains[i], sumLeft.data(), sumRight.data());
            continue;
        }

        for (int j = 0; j < count; ++j)
            readFrame (source, positions[j], frameLeft[(std::size_t) j], frameRight[(std::size_t) j]);

        // Added in double and rounded to float member by member.
        const double gainLeft = leftGains[i];
        const double gainRight = rightGains[i];

        for (int j = 0; j < count; ++j)
        {
            sumLeft[(std::size_t) j] = (float) ((double) sumLeft[(std::size_t) j] + (double) frameLeft[(std::size_t) j] * gainLeft);
            sumRight[(std::size_t) j] = (float) ((double) sumRight[(std::size_t) j] + (double) frameRight[(std::size_t) j] * gainRight);
        }
    }
}

void UnisonBlockReader::finish (SamplePlayState& state) noexcept
{
    if (used < filled)
    {
        for (int m = 0; m < members; ++m)
        {
            double p = startPositions[(std::size_t) m];
            const double ratio = state.ratios[(std::size_t) m];

            for (int j = 0; j < used; ++j)
            {
                p += ratio;
                wrap.apply (m, p);
            }

            state.positions[(std::size_t) m] = p;
        }
    }

    filled = used = 0;
}
