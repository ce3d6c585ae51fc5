/*
 * Tests FxReverb's comb and all-pass line lengths, when the first wet sample arrives, how mix and
 * width route the signal, mono versus stereo feedback, clearing on a size change and the ramping
 * of gains. Every test builds its reverb through the fixture, which reserves lines for the rate,
 * sets parameters and calls setSampleRate before any processing. Expected comb lengths use integer
 * arithmetic: the tuning times the size factor is truncated, then scaled by rate / 44100 in 64
 * bits, and the right side adds 23 before scaling.
 */
#include "effects/FxReverb.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Left comb lengths at 44100 Hz and size 1; the right combs are each 23 samples longer.
const int leftTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };

// A reverb at this rate and size with settled gains: wet only (mix 1) unless told otherwise.
struct ReverbFixture
{
    ReverbFixture (double rate, float size, float mix = 1.0f, float width = 1.0f)
        : reverb ({}, size, rate)
    {
        reverb.reserveLines (rate);
        // The third and fourth values scale with mix and with 1 - mix, each halved: mix 1 gives
        // 0.5 and 0, mix 0 gives 0 and 0.5.
        reverb.setParameters ({ 0.7f, 0.2f, mix * 0.5f, (1.0f - mix) * 0.5f, width });
        reverb.setSampleRate(); // ramps start at their targets
    }

    FxReverb reverb;
};

// Index of the first non-zero sample, or -1 when the whole buffer is silent; used to find when the
// wet signal first arrives.
int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}
} // namespace

TEST (FxReverb, lineLengthsFollowRateAndSizeFactor)
{
    struct Case
    {
        double rate;
        float size;
    };
    for (auto c : { Case { 44100.0, 1.0f }, Case { 44100.0, 0.5f }, Case { 48000.0, 20.0f }, Case { 192000.0, 20.0f }, Case { 32000.0, 3.3f } })
    {
        ReverbFixture f (c.rate, c.size);
        for (int k = 0; k < 8; ++k)
        {
            // Example: tuning 1116 at size 0.5 truncates to 558, which stays 558 at 44100 Hz (see
            // halfSize).
            const auto s = (std::int64_t) ((float) leftTunings[k] * c.size);
            // At 192000 Hz and size 20, s is 22320 and s x rate is 4,285,440,000, beyond 32-bit
            // range; divided by 44100 it truncates to 97175.
            EXPECT_EQ (f.reverb.getCombLength (0, k), (int) (s * (std::int64_t) c.rate / 44100)) << c.rate << " " << c.size << " " << k;
            EXPECT_EQ (f.reverb.getCombLength (1, k), (int) ((s + 23) * (std::int64_t) c.rate / 44100));
        }
    }

    const int halfSize[] = { 558, 594, 638, 678, 711, 745, 778, 808 };
    ReverbFixture half (44100.0, 0.5f);
    ReverbFixture unit (44100.0, 1.0f);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (half.reverb.getCombLength (0, k), halfSize[k]);
        EXPECT_EQ (unit.reverb.getCombLength (0, k), leftTunings[k]);
        EXPECT_EQ (unit.reverb.getCombLength (1, k), leftTunings[k] + 23);
    }

    EXPECT_EQ (ReverbFixture (48000.0, 20.0f).reverb.getCombLength (0, 0), 24293);
    EXPECT_EQ (ReverbFixture (192000.0, 20.0f).reverb.getCombLength (0, 0), 97175); // past 32-bit products

    // All-passes are not scaled by the size factor.
    ReverbFixture big (48000.0, 20.0f);
    // At 48000 Hz and size 20 these are the all-pass lengths; each right one is 25 samples longer
    // than its left one.
    const int allPassLeft[] = { 605, 480, 371, 244 };
    const int allPassRight[] = { 630, 505, 396, 269 };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (big.reverb.getAllPassLength (0, k), allPassLeft[k]);
        EXPECT_EQ (big.reverb.getAllPassLength (1, k), allPassRight[k]);
    }
}

TEST (FxReverb, firstWetSampleArrivesAfterTheShortestComb)
{
    // Width 1: no left network output reaches the right channel, and no right output the left.
    for (auto c : { std::pair<double, float> { 44100.0, 1.0f }, { 48000.0, 0.5f }, { 96000.0, 2.0f } })
    {
        ReverbFixture f (c.first, c.second);
        std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
        left[0] = 1.0f;
        f.reverb.processStereo (left.data(), right.data(), (int) left.size());

        // The right output becomes non-zero although its input is silent, so the left impulse also
        // feeds the right network and first leaves it after the right network's shortest comb.
        EXPECT_EQ (firstNonZero (left), f.reverb.getCombLength (0, 0));
        EXPECT_EQ (firstNonZero (right), f.reverb.getCombLength (1, 0));
    }

    // Mono uses the left network.
    ReverbFixture f (44100.0, 1.0f);
    std::vector<float> mono (4000, 0.0f);
    mono[0] = 1.0f;
    f.reverb.processMono (mono.data(), (int) mono.size());
    // 1116 is the shortest left comb at 44100 Hz and size 1.
    EXPECT_EQ (firstNonZero (mono), 1116);
}

TEST (FxReverb, mixZeroPassesTheInputAndWidthZeroSendsBothNetworksToBothSides)
{
    ReverbFixture dryOnly (44100.0, 1.0f, 0.0f);
    std::vector<float> left (5000), right (5000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin ((float) i * 0.01f);
        right[i] = std::cos ((float) i * 0.03f);
    }
    auto l = left, r = right;
    dryOnly.reverb.processStereo (l.data(), r.data(), (int) l.size());
    // Mix 0 sets the dry value to 0.5, and the output still equals the input exactly.
    EXPECT_EQ (l, left);
    EXPECT_EQ (r, right);

    ReverbFixture narrow (44100.0, 1.0f, 1.0f, 0.0f);
    l = left;
    r = right;
    narrow.reverb.processStereo (l.data(), r.data(), (int) l.size());
    // The second check rules out both sides being equal only because both are silent.
    EXPECT_EQ (l, r);
    EXPECT_NE (l, std::vector<float> (l.size(), 0.0f));
}

TEST (FxReverb, monoUsesTheUnscaledFeedback)
{
    // Stereo with equal halves feeds the left combs the same input as mono; the outputs agree
    // until the combs' first recirculation, where stereo's feedback is 1.018 times larger.
    ReverbFixture stereo (44100.0, 1.0f);
    ReverbFixture mono (44100.0, 1.0f);
    const int n = 6000;
    std::vector<float> l (n, 0.0f), r (n, 0.0f), m (n, 0.0f);
    l[0] = r[0] = 0.5f;
    m[0] = 1.0f;
    stereo.reverb.processStereo (l.data(), r.data(), n);
    mono.reverb.processMono (m.data(), n);

    // The shortest comb (1116) first recirculates its impulse at 2232 samples, so the outputs
    // match exactly before that sample.
    for (int i = 0; i < 2 * 1116; ++i)
        ASSERT_EQ (l[(size_t) i], m[(size_t) i]) << i;
    EXPECT_NE (l[2 * 1116], m[2 * 1116]);
}

TEST (FxReverb, newSizeClearsTheTailWithoutGrowingReservedLines)
{
    ReverbFixture f (44100.0, 1.0f);
    std::vector<float> l (3000, 0.0f), r (3000, 0.0f);
    l[0] = 1.0f;
    f.reverb.processStereo (l.data(), r.data(), 3000);

    f.reverb.setSizeFactor (20.0f);
    f.reverb.setSampleRate();
    std::fill (l.begin(), l.end(), 0.0f);
    std::fill (r.begin(), r.end(), 0.0f);
    f.reverb.processStereo (l.data(), r.data(), 3000);
    // The impulse's tail from before the size change does not reach the output.
    EXPECT_EQ (firstNonZero (l), -1);
    EXPECT_EQ (firstNonZero (r), -1);
    // 1617 x 20 = 32340 samples at 44100 Hz.
    EXPECT_EQ (f.reverb.getCombLength (0, 7), 32340);
}

TEST (FxReverb, gainsRampOverTenMilliseconds)
{
    // Mix 0 -> 1 on a settled reverb: the dry gain falls from 1 to 0 over floor (0.01 x rate)
    // samples, one step per sample.
    ReverbFixture f (48000.0, 1.0f, 0.0f);
    f.reverb.setParameters ({ 0.7f, 0.2f, 0.5f, 0.0f, 1.0f });
    std::vector<float> l (600, 1.0f), r (600, 1.0f);
    f.reverb.processStereo (l.data(), r.data(), 600);
    // 0.01 x 48000 gives 480 steps, and the first sample has already taken one of them.
    EXPECT_NEAR (l[0], 1.0f - 1.0f / 480.0f, 1.0e-5f);
    // After 240 steps the dry gain is 1 - 240 / 480 = 0.5.
    EXPECT_NEAR (l[239], 0.5f, 1.0e-4f);
    // The dry gain has reached 0, and the shortest comb at 48000 Hz (1214 samples) has not yet
    // produced any wet output within 600 samples.
    EXPECT_EQ (l[480], 0.0f);
}
