#pragma once

#include "engine/voice/SamplePlayState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

/*  Reads one sample oscillator's unison members a short block at a time for a voice (audio
    thread): each member's play positions are stepped and wrapped over the block, then its frames
    are read and added into the block's sums a few samples at a time, member after member, so the
    sum of every sample keeps the order and arithmetic of a per-sample read.

    The play state's positions run ahead to the end of the filled block while it is used;
    finish() sets them to where the samples actually taken have left them (a render call may
    skip samples or end its voice early). Member 0's position is kept per sample for the pulse
    cut, whose limit moves with the modulation.
*/
class UnisonBlockReader
{
public:
    static constexpr int blockLength = 64;
    static constexpr int maxUnison = SamplePlayState::maxUnison;

    // Where the members' positions jump when they leave their range: fixed for a render call.
    struct Wrap
    {
        bool reverse = false;
        std::array<double, maxUnison> limit {}, jump {};

        // Whether a member's stepped position stays where it is (inside its range, a number).
        template <bool inReverse>
        bool keeps (int member, double position) const noexcept
        {
            const double bound = limit[(std::size_t) member];
            return inReverse ? (position >= bound && position <= std::numeric_limits<double>::max())
                             : (position <= bound && position >= std::numeric_limits<double>::lowest());
        }

        // A position beyond the limit, or not a number, jumps (dropping its fraction).
        void apply (int member, double& position) const noexcept
        {
            if (! (reverse ? keeps<true> (member, position) : keeps<false> (member, position)))
                position = jump[(std::size_t) member];
        }
    };

    // The playback buffer a render call reads.
    struct Source
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int length = 0;
    };

    // Linear read at a fractional position; positions outside the buffer (and NaN) read 0.
    static void readFrame (const Source& source, double position, float& outLeft, float& outRight) noexcept
    {
        const int length = source.length;

        // Inside the buffer with a following frame: the common case.
        if (position >= 0.0 && position < (double) (length - 1))
        {
            const int i = (int) position;
            const float f = (float) (position - (double) i);
            outLeft = f * source.left[i + 1] + (1.0f - f) * source.left[i];
            outRight = f * source.right[i + 1] + (1.0f - f) * source.right[i];
            return;
        }

        if (! (position > -1.0 && position < (double) length))
        {
            outLeft = outRight = 0.0f;
            return;
        }

        const int i = position < 0.0 ? -1 : (int) position;
        const float f = (float) (position - (double) i);
        outLeft = f * frameAt (source.left, length, i + 1) + (1.0f - f) * frameAt (source.left, length, i);
        outRight = f * frameAt (source.right, length, i + 1) + (1.0f - f) * frameAt (source.right, length, i);
    }

    //==============================================================================
    // Once per render call. Without reading, only the positions move.
    void begin (const Source& newSource, const Wrap& newWrap, int newMembers, const double* newLeftGains, const double* newRightGains, bool newReading) noexcept;

    // Per sample: the sum of the next sample is ready after this (samplesLeft: the samples the
    // call may still take, at least 1).
    void prepareNext (SamplePlayState& state, int samplesLeft) noexcept
    {
        if (used == filled)
            fill (state, samplesLeft);
    }

    float getLeft() const noexcept { return sumLeft[(std::size_t) used]; }
    float getRight() const noexcept { return sumRight[(std::size_t) used]; }
    double getFirstPosition() const noexcept { return firstPositions[(std::size_t) used]; }

    // The sample is taken: its positions have advanced.
    void advance() noexcept { ++used; }

    // The ready samples that follow, at most count of them (at least 1, filling the block when
    // none is left; samplesLeft as for prepareNext), taken at once: their sums and member 0's
    // positions as arrays of the returned length.
    struct Samples
    {
        const float* left;
        const float* right;
        const double* firstPositions;
        int length;
    };

    Samples take (SamplePlayState& state, int samplesLeft, int count) noexcept
    {
        prepareNext (state, samplesLeft);
        const auto i = (std::size_t) used;
        const int length = std::min (count, filled - used);
        used += length;
        return { sumLeft.data() + i, sumRight.data() + i, firstPositions.data() + i, length };
    }

    // End of the call (or of the voice): the positions after the samples taken.
    void finish (SamplePlayState& state) noexcept;

    const Wrap& getWrap() const noexcept { return wrap; }

private:
    static float frameAt (const float* data, int length, int frame) noexcept
    {
        return (frame >= 0 && frame < length) ? data[frame] : 0.0f;
    }

    void fill (SamplePlayState& state, int samplesLeft) noexcept;

    // The positions a member reads over the filled block (member 0's are kept for the voice).
    double* positionsOf (int member) noexcept
    {
        return member == 0 ? firstPositions.data() : memberPositions[(std::size_t) member - 1].data();
    }

    Source source;
    Wrap wrap;
    int members = 1;
    bool reading = true;

    // What reading a member over the filled block takes: its left gain twice, then its right
    // gain twice (one Double2 each), its positions, and whether all of them lie inside.
    struct MemberRead
    {
        alignas (16) std::array<double, 4> gains {};
        const double* positions = nullptr;
        bool inside = false;
    };

    std::array<MemberRead, maxUnison> memberReads {};

    int filled = 0, used = 0;
    std::array<double, maxUnison> startPositions {};
    alignas (16) std::array<double, blockLength> firstPositions {};
    alignas (16) std::array<std::array<double, blockLength>, maxUnison - 1> memberPositions {};
    alignas (16) std::array<float, blockLength> sumLeft {}, sumRight {};
};
