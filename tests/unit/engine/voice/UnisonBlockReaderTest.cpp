/*
 * Checks a unison block reader against a plain reference that reads one sample at a time. A
 * Fixture fills two 64-frame channel buffers and gives each case's positions, ratios, shared wrap
 * limit and jump, and per-member gains to both the reader and the reference. Each test drives the
 * reader with prepareNext and advance, or with take, then calls finish, while stepping the
 * reference's own copy of the state in lockstep. Sums and positions are compared with exact
 * equality, and NaN positions count as equal.
 */
#include "engine/voice/UnisonBlockReader.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using Wrap = UnisonBlockReader::Wrap;

// The "to the end" case uses 64 as both limit and jump, so members run off the last frame and stay
// there.
constexpr int bufferLength = 64;

// The read as a voice does it sample by sample: each member's frame, its gain, the sum rounded
// to float member by member; then every position steps and wraps.
struct SampleBySample
{
    const std::vector<float>& left;
    const std::vector<float>& right;
    Wrap wrap;
    int members;
    std::array<double, SamplePlayState::maxUnison> leftGains, rightGains;

    // Out-of-range frames read as silence, so interpolating next to either buffer edge blends with
    // zero.
    static float frameAt (const std::vector<float>& data, int frame)
    {
        return frame >= 0 && frame < (int) data.size() ? data[(size_t) frame] : 0.0f;
    }

    // NaN fails both comparisons and so reads zero. Position 30.75 gives i = 30, f = 0.75 and
    // returns 0.75 * data[31] + 0.25 * data[30].
    static float read (const std::vector<float>& data, double position)
    {
        if (! (position > -1.0 && position < (double) data.size()))
            return 0.0f;

        // The cast truncates toward zero, so -0.5 would give i = 0 and f = -0.5. Forcing -1
        // instead gives f = 0.5, or half of data[0].
        const int i = position < 0.0 ? -1 : (int) position;
        const float f = (float) (position - (double) i);
        return f * frameAt (data, i + 1) + (1.0f - f) * frameAt (data, i);
    }

    std::pair<float, float> sum (const SamplePlayState& state) const
    {
        float l = 0.0f, r = 0.0f;

        // The sum is rounded to float after each member, in member order, so the reader has to
        // round the same way to match bit for bit.
        for (int m = 0; m < members; ++m)
        {
            l = (float) ((double) l + (double) read (left, state.positions[(size_t) m]) * leftGains[(size_t) m]);
            r = (float) ((double) r + (double) read (right, state.positions[(size_t) m]) * rightGains[(size_t) m]);
        }

        return { l, r };
    }

    // Each member moves by its ratio and then jumps if it has passed the shared limit. In "loop",
    // 40.125 plus five steps of 2.01 reaches about 50.175, which is past 50, so the position
    // becomes 8.
    void step (SamplePlayState& state) const
    {
        for (int m = 0; m < members; ++m)
        {
            double& p = state.positions[(size_t) m];
            p += state.ratios[(size_t) m];
            const double limit = wrap.limit[(size_t) m];
            // Written as negations so that a NaN position counts as leaving. In "against the
            // direction", a forward member moving at -0.7 never leaves and just reads zero below
            // -1.
            const bool leaves = wrap.reverse ? ! (p >= limit) : ! (p <= limit);

            // In "not a number", member 0 starts as NaN and jumps to 4 on its first step, and the
            // NaN ratio sends member 1 to 4 on every step.
            if (leaves || ! std::isfinite (p))
                p = wrap.jump[(size_t) m];
        }
    }
};

// limit and jump apply to every member, and reverse selects which side of limit counts as leaving.
struct Case
{
    const char* name;
    bool reverse;
    double limit, jump;
    std::vector<double> positions, ratios;
};

std::vector<Case> cases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    return {
        { "one member", false, 50.0, 8.0, { 30.75 }, { 1.13 } },
        { "loop", false, 50.0, 8.0, { 3.25, 10.5, 40.125 }, { 1.37, 0.93, 2.01 } },
        { "loop backwards", true, 8.0, 50.0, { 30.5, 49.75, 9.0 }, { -1.37, -0.41, -2.5 } },
        { "to the end without a loop", false, 64.0, 64.0, { 55.5, 61.0 }, { 0.37, 0.11 } },
        { "to the start backwards", true, 0.0, 0.0, { 2.5, -0.5 }, { -0.21, -0.05 } },
        { "against the direction", false, 40.0, 4.0, { 20.0, 3.5 }, { -0.7, 0.0 } },
        { "not a number", false, 40.0, 4.0, { nan, 12.0 }, { 1.0, nan } },
        { "nine members", false, 60.0, 1.0, { 0.0, 1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8 }, { 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.3, 1.7, 2.9 } },
    };
}

struct Fixture
{
    std::vector<float> left, right;
    UnisonBlockReader reader;
    SamplePlayState state;
    SampleBySample reference;
    SamplePlayState expected;

    explicit Fixture (const Case& c)
        : left (bufferLength), right (bufferLength), reference { left, right, {}, (int) c.positions.size(), {}, {} }
    {
        for (int i = 0; i < bufferLength; ++i)
        {
            // Nearby frames differ, so a wrong frame or interpolation weight changes the sum.
            left[(size_t) i] = std::sin (0.37f * (float) i) * 0.8f;
            right[(size_t) i] = std::cos (0.23f * (float) i) * 0.6f - 0.1f;
        }

        reference.wrap.reverse = c.reverse;

        for (size_t m = 0; m < c.positions.size(); ++m)
        {
            reference.wrap.limit[m] = c.limit;
            reference.wrap.jump[m] = c.jump;
            // The gains differ per member, so swapping members changes the sums. Member 2 gets
            // 0.012 on the left and 0.006 on the right.
            reference.leftGains[m] = 0.01 * (1.0 + 0.1 * (double) m);
            reference.rightGains[m] = 0.01 * (0.7 - 0.05 * (double) m);
            state.positions[m] = c.positions[m];
            state.ratios[m] = c.ratios[m];
        }

        // The copy is made before any read, so the reference and the reader start from the same
        // positions.
        expected = state;
        // The gain arrays are passed by pointer into reference, which lives in the same Fixture as
        // reader.
        reader.begin ({ left.data(), right.data(), bufferLength }, reference.wrap, reference.members, reference.leftGains.data(), reference.rightGains.data(), true);
    }

    void expectSamePositions (const char* name, int sample) const
    {
        for (int m = 0; m < reference.members; ++m)
        {
            const double p = state.positions[(size_t) m], e = expected.positions[(size_t) m];
            // NaN never compares equal to itself, so two NaN positions are accepted separately.
            EXPECT_TRUE (p == e || (std::isnan (p) && std::isnan (e))) << name << ", member " << m << " after sample " << sample << ": " << p << " instead of " << e;
        }
    }
};
} // namespace

// Block by block, the sums, member 0's positions and the positions the call leaves are those of
// the read sample by sample, bit for bit, across jumps, the buffer's edges and NaN.
TEST (UnisonBlockReader, readsWhatTheSampleBySampleReadReads)
{
    for (const auto& c : cases())
    {
        Fixture f (c);
        // At 150 samples, more than twice the buffer length, every case crosses its jumps and
        // edges several times.
        const int callLength = 150;

        for (int s = 0; s < callLength; ++s)
        {
            // The second argument counts the samples left in the call, falling from 150 to 1.
            f.reader.prepareNext (f.state, callLength - s);
            const auto [l, r] = f.reference.sum (f.expected);

            EXPECT_EQ (f.reader.getLeft(), l) << c.name << ", sample " << s;
            EXPECT_EQ (f.reader.getRight(), r) << c.name << ", sample " << s;

            // EXPECT_EQ would always fail on NaN, so member 0's position is checked only when it
            // is a number.
            if (! std::isnan (f.expected.positions[0]))
            {
                EXPECT_EQ (f.reader.getFirstPosition(), f.expected.positions[0]) << c.name << ", sample " << s;
            }

            f.reader.advance();
            f.reference.step (f.expected);
        }

        // finish writes the reader's positions back into state, and only then can they be
        // compared.
        f.reader.finish (f.state);
        f.expectSamePositions (c.name, callLength);
    }
}

// A call that takes fewer samples than a filled block (a skipped sample, a voice that ends)
// leaves the positions where the samples taken left them, and the next call reads on from there.
TEST (UnisonBlockReader, positionsFollowOnlyTheSamplesTaken)
{
    for (const auto& c : cases())
    {
        // Every count stops short of a full block, including none at all.
        for (const int taken : { 0, 1, 7, UnisonBlockReader::blockLength - 1 })
        {
            Fixture f (c);
            // With 200 remaining, the reader may prepare more than is then taken.
            f.reader.prepareNext (f.state, 200);

            for (int s = 0; s < taken; ++s)
            {
                f.reader.advance();
                f.reference.step (f.expected);
            }

            f.reader.finish (f.state);
            f.expectSamePositions (c.name, taken);

            // The next call must read on from where finish left the positions.
            f.reader.prepareNext (f.state, 1);
            const auto [l, r] = f.reference.sum (f.expected);
            EXPECT_EQ (f.reader.getLeft(), l) << c.name << " after " << taken;
            EXPECT_EQ (f.reader.getRight(), r) << c.name << " after " << taken;
        }
    }
}

// Taken a stretch at a time, across the reader's block edges, the sums and member 0's positions
// are those read sample by sample, and the positions follow the samples taken.
TEST (UnisonBlockReader, takesStretchesAsSampleBySample)
{
    for (const auto& c : cases())
    {
        Fixture f (c);
        const int callLength = 150;
        int s = 0;

        // The stretches total 125 and are uneven, so block edges fall inside them.
        for (const int stretch : { 5, 32, 13, 1, 40, 31, 3 })
        {
            for (int wanted = stretch; wanted > 0;)
            {
                // take may return fewer samples than wanted, for example at a block edge, so the
                // loop asks again for the rest.
                const auto samples = f.reader.take (f.state, callLength - s, wanted);
                ASSERT_GE (samples.length, 1) << c.name;
                ASSERT_LE (samples.length, wanted) << c.name;

                for (int k = 0; k < samples.length; ++k, ++s)
                {
                    const auto [l, r] = f.reference.sum (f.expected);
                    EXPECT_EQ (samples.left[k], l) << c.name << ", sample " << s;
                    EXPECT_EQ (samples.right[k], r) << c.name << ", sample " << s;

                    if (! std::isnan (f.expected.positions[0]))
                    {
                        EXPECT_EQ (samples.firstPositions[k], f.expected.positions[0]) << c.name << ", sample " << s;
                    }

                    f.reference.step (f.expected);
                }

                wanted -= samples.length;
            }
        }

        f.reader.finish (f.state);
        f.expectSamePositions (c.name, s);
    }
}
