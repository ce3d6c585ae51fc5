// UnisonBlockReader: the unison members of one sample oscillator, read a block at a time.

#include "engine/voice/UnisonBlockReader.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

void UnisonBlockReader::begin (const Source& newSource, const Wrap& newWrap, int newMembers, const double* newLeftGains, const double* newRightGains, bool newReading) noexcept
{
    source = newSource;
    wrap = newWrap;
    members = std::clamp (newMembers, 1, maxUnison);

    for (std::size_t m = 0; m < (std::size_t) maxUnison; ++m)
        memberReads[m].gains = { newLeftGains[m], newLeftGains[m], newRightGains[m], newRightGains[m] };

    reading = newReading;
    filled = used = 0;
}

namespace
{
// The samples read side by side: every member adds its frames of a group before the next member,
// four samples at a time.
constexpr int groupLength = 8;
constexpr int quadLength = 4;
static_assert (UnisonBlockReader::blockLength % groupLength == 0 && groupLength % quadLength == 0);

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

#if defined(__SSE2__)
        // A whole block two positions at a time: each lane steps by one ratio twice.
        if (count == UnisonBlockReader::blockLength)
        {
            const __m128d step = _mm_set1_pd (ratio);
            __m128d pair = _mm_set_pd (p + ratio, p);

    #pragma GCC unroll 16
            for (int j = 0; j < UnisonBlockReader::blockLength; j += 2)
            {
                _mm_store_pd (positions + j, pair);
                pair = _mm_add_pd (_mm_add_pd (pair, step), step);
            }

            p = _mm_cvtsd_f64 (pair);
        }
        else
#endif
        {
#pragma GCC unroll 4
            for (int j = 0; j < count; ++j)
            {
                positions[j] = p;
                p += ratio;
            }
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

// One member's frames at four positions, read one by one (any position).
void readQuad (const UnisonBlockReader::Source& source, const double* positions, float* left, float* right) noexcept
{
    for (int k = 0; k < quadLength; ++k)
        UnisonBlockReader::readFrame (source, positions[k], left[k], right[k]);
}
} // namespace

void UnisonBlockReader::fill (SamplePlayState& state, int samplesLeft) noexcept
{
    const int count = std::clamp (samplesLeft, 1, blockLength);
    filled = count;
    used = 0;
    startPositions = state.positions;

    // The samples past the call's end up to a whole group read the last position again (their
    // sums are never taken).
    const int groupedCount = (count + groupLength - 1) / groupLength * groupLength;
    const double last = (double) (source.length - 1);

    for (int m = 0; m < members; ++m)
    {
        const auto i = (std::size_t) m;
        double* positions = positionsOf (m);
        memberReads[i].positions = positions;
        memberReads[i].inside = wrap.reverse ? stepPositions<true> (state.positions[i], state.ratios[i], wrap, m, last, positions, count)
                                             : stepPositions<false> (state.positions[i], state.ratios[i], wrap, m, last, positions, count);

        if (groupedCount > count)
            std::fill (positions + count, positions + groupedCount, positions[count - 1]);
    }

    if (! reading)
        return;

    // The sum of every sample is added member after member in double and rounded to float after
    // each member, as a read sample by sample does.
    alignas (16) float frameLeft[quadLength], frameRight[quadLength];
    const MemberRead* const firstMember = memberReads.data();
    const MemberRead* const endMember = firstMember + members;

#if defined(__SSE2__)
    const float* const left = source.left;
    const float* const right = source.right;

    // The sums of four samples, each lane a float's value held in double.
    struct Sums
    {
        __m128d left01 = _mm_setzero_pd(), left23 = _mm_setzero_pd(), right01 = _mm_setzero_pd(), right23 = _mm_setzero_pd();
    };

    // The frame at each of four positions and the frame after it, in the lanes of the two results
    // (positions inside [0, last)).
    auto gather = [] (const float* data, const std::ptrdiff_t* frames, __m128& current, __m128& following)
    {
        auto pairs = [data] (std::ptrdiff_t a, std::ptrdiff_t b)
        {
            const __m128 low = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (data + a)));
            return _mm_loadh_pi (low, reinterpret_cast<const __m64*> (data + b));
        };

        const __m128 p01 = pairs (frames[0], frames[1]);
        const __m128 p23 = pairs (frames[2], frames[3]);
        current = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        following = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
    };

    // One member's frames at four positions.
    struct Frames
    {
        __m128 left, right;
    };

    // Positions that all lie inside.
    auto readInside = [&] (const double* positions)
    {
        const __m128d p01 = _mm_load_pd (positions);
        const __m128d p23 = _mm_load_pd (positions + 2);
        const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p01)))),
                                        _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p23)))));
        const __m128 g = _mm_sub_ps (_mm_set1_ps (1.0f), f);
        const std::ptrdiff_t frames[quadLength] = { (std::ptrdiff_t) positions[0], (std::ptrdiff_t) positions[1], (std::ptrdiff_t) positions[2], (std::ptrdiff_t) positions[3] };
        __m128 current, following;
        gather (left, frames, current, following);
        const __m128 l = _mm_add_ps (_mm_mul_ps (f, following), _mm_mul_ps (g, current));
        gather (right, frames, current, following);
        const __m128 r = _mm_add_ps (_mm_mul_ps (f, following), _mm_mul_ps (g, current));
        return Frames { l, r };
    };

    // Any positions.
    auto readAny = [&] (const double* positions)
    {
        readQuad (source, positions, frameLeft, frameRight);
        return Frames { _mm_load_ps (frameLeft), _mm_load_ps (frameRight) };
    };

    // sum + (double) frame * gain for two lanes.
    auto added = [] (__m128d sum, __m128 frames, __m128d gain)
    {
        return _mm_add_pd (sum, _mm_mul_pd (_mm_cvtps_pd (frames), gain));
    };

    // A member's frames added to the sums, each rounded to float; after the last member the sums
    // are the block's.
    auto addMember = [&] (const MemberRead& member, int j, Sums& first, Sums& second, auto isLast)
    {
        const __m128d gainLeft = _mm_load_pd (member.gains.data());
        const __m128d gainRight = _mm_load_pd (member.gains.data() + 2);

        auto add = [&] (Sums& sums, Frames frames, int at)
        {
            const __m128 l = frames.left, r = frames.right;

            if constexpr (decltype (isLast)::value)
            {
                _mm_store_ps (sumLeft.data() + at, _mm_movelh_ps (_mm_cvtpd_ps (added (sums.left01, l, gainLeft)), _mm_cvtpd_ps (added (sums.left23, _mm_movehl_ps (l, l), gainLeft))));
                _mm_store_ps (sumRight.data() + at, _mm_movelh_ps (_mm_cvtpd_ps (added (sums.right01, r, gainRight)), _mm_cvtpd_ps (added (sums.right23, _mm_movehl_ps (r, r), gainRight))));
            }
            else
            {
                auto accumulate = [&added] (__m128d& sum, __m128 lanes, __m128d gain)
                { sum = _mm_cvtps_pd (_mm_cvtpd_ps (added (sum, lanes, gain))); };
                accumulate (sums.left01, l, gainLeft);
                accumulate (sums.left23, _mm_movehl_ps (l, l), gainLeft);
                accumulate (sums.right01, r, gainRight);
                accumulate (sums.right23, _mm_movehl_ps (r, r), gainRight);
            }
        };

        const double* positions = member.positions + j;

        if (member.inside)
        {
            add (first, readInside (positions), j);
            add (second, readInside (positions + quadLength), j + quadLength);
        }
        else
        {
            add (first, readAny (positions), j);
            add (second, readAny (positions + quadLength), j + quadLength);
        }
    };

    const MemberRead& lastMember = *(endMember - 1);

    for (int j = 0; j < groupedCount; j += groupLength)
    {
        Sums first, second;

        for (auto* member = firstMember; member != &lastMember; ++member)
            addMember (*member, j, first, second, std::false_type {});

        addMember (lastMember, j, first, second, std::true_type {});
    }
#else
    for (int j = 0; j < groupedCount; j += groupLength)
    {
        double l[groupLength] {}, r[groupLength] {};

        for (auto* member = firstMember; member != endMember; ++member)
        {
            for (int q = 0; q < groupLength; q += quadLength)
            {
                readQuad (source, member->positions + j + q, frameLeft, frameRight);

                for (int k = 0; k < quadLength; ++k)
                {
                    l[q + k] = (double) (float) (l[q + k] + (double) frameLeft[k] * member->gains[0]);
                    r[q + k] = (double) (float) (r[q + k] + (double) frameRight[k] * member->gains[2]);
                }
            }
        }

        for (int k = 0; k < groupLength; ++k)
        {
            sumLeft[(std::size_t) (j + k)] = (float) l[k];
            sumRight[(std::size_t) (j + k)] = (float) r[k];
        }
    }
#endif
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
