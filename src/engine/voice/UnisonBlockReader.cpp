// UnisonBlockReader: the unison members of one sample oscillator, read a block at a time.

#include "engine/voice/UnisonBlockReader.h"

#include "engine/support/StereoPair.h"

#include <algorithm>
#include <limits>
#include <type_traits>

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
using zq::lanes::Double2;
using zq::lanes::Float4;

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

        // A whole block two positions at a time: each lane steps by one ratio twice.
        if (count == UnisonBlockReader::blockLength)
        {
            const Double2 step = Double2::both (ratio);
            Double2 pair = Double2::of (p, p + ratio);

#pragma GCC unroll 16
            for (int j = 0; j < UnisonBlockReader::blockLength; j += 2)
            {
                pair.store (positions + j);
                pair = (pair + step) + step;
            }

            p = pair.get<0>();
        }
        else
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

    const float* const left = source.left;
    const float* const right = source.right;

    // The sums of four samples, each lane a float's value held in double.
    struct Sums
    {
        Double2 left01 = Double2::zero(), left23 = Double2::zero(), right01 = Double2::zero(), right23 = Double2::zero();
    };

    // The frame at each of four positions and the frame after it, in the lanes of the two results
    // (positions inside [0, last)).
    auto gather = [] (const float* data, const std::ptrdiff_t* frames, Float4& current, Float4& following)
    {
        const Float4 p01 = Float4::ofPairs (data + frames[0], data + frames[1]);
        const Float4 p23 = Float4::ofPairs (data + frames[2], data + frames[3]);
        current = Float4::pick<0, 2, 0, 2> (p01, p23);
        following = Float4::pick<1, 3, 1, 3> (p01, p23);
    };

    // One member's frames at four positions.
    struct Frames
    {
        Float4 left, right;
    };

    // Positions that all lie inside.
    auto readInside = [&] (const double* positions)
    {
        const Double2 p01 = Double2::load (positions);
        const Double2 p23 = Double2::load (positions + 2);
        const Float4 f = Float4::ofDoubles (p01 - p01.truncated(), p23 - p23.truncated());
        const Float4 g = Float4::both (1.0f) - f;
        const std::ptrdiff_t frames[quadLength] = { (std::ptrdiff_t) positions[0], (std::ptrdiff_t) positions[1], (std::ptrdiff_t) positions[2], (std::ptrdiff_t) positions[3] };
        Float4 current, following;
        gather (left, frames, current, following);
        const Float4 l = f * following + g * current;
        gather (right, frames, current, following);
        const Float4 r = f * following + g * current;
        return Frames { l, r };
    };

    // Any positions.
    auto readAny = [&] (const double* positions)
    {
        readQuad (source, positions, frameLeft, frameRight);
        return Frames { Float4::load (frameLeft), Float4::load (frameRight) };
    };

    // sum + (double) frame * gain for two lanes.
    auto added = [] (Double2 sum, Double2 frames, Double2 gain) { return sum + frames * gain; };

    // A member's frames added to the sums, each rounded to float; after the last member the sums
    // are the block's.
    auto addMember = [&] (const MemberRead& member, int j, Sums& first, Sums& second, auto isLast)
    {
        const Double2 gainLeft = Double2::load (member.gains.data());
        const Double2 gainRight = Double2::load (member.gains.data() + 2);

        auto add = [&] (Sums& sums, Frames frames, int at)
        {
            const Float4 l = frames.left, r = frames.right;

            if constexpr (decltype (isLast)::value)
            {
                Float4::ofDoubles (added (sums.left01, Double2::ofLow (l), gainLeft), added (sums.left23, Double2::ofHigh (l), gainLeft)).store (sumLeft.data() + at);
                Float4::ofDoubles (added (sums.right01, Double2::ofLow (r), gainRight), added (sums.right23, Double2::ofHigh (r), gainRight)).store (sumRight.data() + at);
            }
            else
            {
                auto accumulate = [&added] (Double2& sum, Double2 lanes, Double2 gain)
                { sum = Double2::ofLow (Float4::ofDoubles (added (sum, lanes, gain))); };
                accumulate (sums.left01, Double2::ofLow (l), gainLeft);
                accumulate (sums.left23, Double2::ofHigh (l), gainLeft);
                accumulate (sums.right01, Double2::ofLow (r), gainRight);
                accumulate (sums.right23, Double2::ofHigh (r), gainRight);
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
