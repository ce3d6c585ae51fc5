// UnisonBlockReader: the unison members of one sample oscillator, read a block at a time.

#include "engine/voice/UnisonBlockReader.h"

#include <algorithm>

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

void UnisonBlockReader::fill (SamplePlayState& state, int samplesLeft) noexcept
{
    const int count = std::clamp (samplesLeft, 1, blockLength);
    filled = count;
    used = 0;
    startPositions = state.positions;
    std::fill_n (sumLeft.begin(), count, 0.0f);
    std::fill_n (sumRight.begin(), count, 0.0f);

    for (int m = 0; m < members; ++m)
    {
        // The positions this member reads at, each followed by its step and wrap.
        double p = state.positions[(std::size_t) m];
        const double ratio = state.ratios[(std::size_t) m];

        for (int j = 0; j < count; ++j)
        {
            memberPositions[(std::size_t) j] = p;
            p += ratio;
            wrap.apply (m, p);
        }

        state.positions[(std::size_t) m] = p;

        if (m == 0)
            std::copy_n (memberPositions.begin(), count, firstPositions.begin());

        if (! reading)
            continue;

        for (int j = 0; j < count; ++j)
            readFrame (source, memberPositions[(std::size_t) j], frameLeft[(std::size_t) j], frameRight[(std::size_t) j]);

        // Added in double and rounded to float member by member.
        const double gainLeft = leftGains[(std::size_t) m];
        const double gainRight = rightGains[(std::size_t) m];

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
