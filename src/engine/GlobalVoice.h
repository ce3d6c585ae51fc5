/*
 * Holds a pitch rate shared as an atomic and a 10 by 10 table of unison intervals, filled once in
 * the constructor and looked up by unisonMode and member.
 */
#pragma once

// Placeholder until the shared voice state lands: only what the sample oscillator reads.
#include <JuceHeader.h>
#include <array>
#include <atomic>

class GlobalVoice
{
public:
    GlobalVoice()
    {
        const float rows[8][8] = { { -12, 12, -24, 24, -36, 36, -48, 48 }, { 12, -12, 24, -24, 36, -36, 48, -48 },
                                   { 4, 7, 12, 16, 19, 24, 28, 31 }, { 3, 7, 12, 15, 19, 24, 27, 31 },
                                   { 4, 7, 10, 12, 16, 19, 22, 24 }, { 3, 7, 10, 12, 15, 19, 22, 24 },
                                   { 5, 12, 17, -24, -14, 24, 29, 36 }, { 7, 12, 19, -24, -17, 24, 31, 36 } };
        // Only rows 2 to 9 and columns 1 to 8 are filled, so modes 0 and 1 and members 0 and 9
        // return the table's zero. For example, getUnisonInterval (2, 1) returns rows[0][0], which
        // is -12.
        for (int r = 0; r < 8; ++r)
            for (int m = 0; m < 8; ++m)
                unisonRows[(size_t) r + 2][(size_t) m + 1] = rows[r][m];
    }

    std::atomic<double> pitchRate { 1.0 };

    float getUnisonInterval (int unisonMode, int member) const noexcept
    {
        // Any mode or member outside 0 to 9 returns 0 instead of indexing past the table.
        if (! juce::isPositiveAndBelow (unisonMode, 10) || ! juce::isPositiveAndBelow (member, 10))
            return 0.0f;
        return unisonRows[(size_t) unisonMode][(size_t) member];
    }

private:
    std::array<std::array<float, 10>, 10> unisonRows {};
};
