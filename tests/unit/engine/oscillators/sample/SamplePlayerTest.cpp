// The sample player: a voice's play state at note start for every wave mode, the wave-scan
// frame, the pulse-width cut, the unison pitch ratios and the unison stereo gains.

#include "unit/support/SampleOscillatorFixture.h"

using namespace oscfixture;

namespace
{
// Fixture with an 8000-frame ramp, a fixed loop and start, and a slice list of four file slices,
// so every test starts from the same layout; tests change parameters through parameterChanged and
// the wave mode through setMode.
class SamplePlayer : public OscillatorTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that osc exists before any parameter is sent to it.
        OscillatorTest::SetUp();
        // Exact values straight into the oscillator's cache.
        osc->parameterChanged ("LOOP_START1", 0.25f);
        osc->parameterChanged ("LOOP_LENGTH1", 0.5f);
        // With sync off, every unison member starts at the play start; tests that want spread
        // start positions turn sync on themselves.
        osc->parameterChanged ("UNI_SYNC1", 0.0f);
        loadFrames (ramp (8000));
        // 0.1 of 8000 frames is the start frame 800 that the cases below expect.
        osc->parameterChanged ("SAMPLE_START1", 0.1f);
        // Five boundaries make four file slices: 0..1000, 1000..3000, 3000..6000 and 6000..8000.
        setSlices ({ 0, 1000, 3000, 6000, 8000 });
    }

    // Replaces the whole slice list; each boundary becomes one SLICE child that holds its frame in
    // ids::value, in the order given.
    void setSlices (const std::vector<int>& values)
    {
        slices.removeAllChildren (nullptr);
        for (int v : values)
            slices.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, v, nullptr), nullptr);
    }

    // Writes the wave mode into customData, then rebuilds the play buffer before the next note
    // starts.
    void setMode (int mode)
    {
        customData.setProperty (ids::WAV_MODE1, mode, nullptr);
        osc->rebuildPlayBuffer();
    }

    // Starts a note from a fresh state that holds only the note and the two modulations, and
    // returns the state that startPlayState gives back.
    SamplePlayState start (int note, double startModulation = 0.0, double indexModulation = 0.0)
    {
        SamplePlayState s;
        s.note = note;
        s.startModulation = startModulation;
        s.indexModulation = indexModulation;
        return osc->startPlayState (s);
    }
};

// The six fields that a note start fixes, in the order the case tables list them.
struct Expected
{
    int playStart, regionStart, regionEnd, sampleEnd, sliceIndex, pitchNote;
};

// Also checks that member 0 starts at the play start, so every case covers positions[0].
void expectState (const SamplePlayState& s, const Expected& e)
{
    EXPECT_EQ (s.playStart, e.playStart);
    EXPECT_EQ (s.regionStart, e.regionStart);
    EXPECT_EQ (s.regionEnd, e.regionEnd);
    EXPECT_EQ (s.sampleEnd, e.sampleEnd);
    EXPECT_EQ (s.sliceIndex, e.sliceIndex);
    EXPECT_EQ (s.pitchNote, e.pitchNote);
    EXPECT_EQ (s.positions[0], (double) e.playStart);
}
} // namespace

TEST_F (SamplePlayer, playStatesByWaveMode)
{
    struct Case
    {
        const char* name;
        int mode;
        int note;
        double index; // SLICE_INDEXA / SLICE_INDEXB
        double startModulation;
        double indexModulation;
        Expected expected;
    };

    // 8000 frames; loop 2000..5000; start frame 800 (modulation range 800); file slices
    // 0, 1000, 3000, 6000, 8000; equal-division slices of 2000 frames (IDX_SLICE_TOTAL 4).
    const Case cases[] = {
        { "poly", 1, 64, 0.0, 0.0, 0.0, { 800, 2000, 5000, 8000, 0, 64 } },
        { "poly, start modulated", 1, 64, 0.0, 0.5, 0.0, { 1200, 2000, 5000, 8000, 0, 64 } },
        { "poly, start before 0", 1, 64, 0.0, -2.0, 0.0, { 0, 2000, 5000, 8000, 0, 64 } },
        { "poly, start past the loop end", 1, 64, 0.0, 100.0, 0.0, { 5000, 2000, 5000, 8000, 0, 64 } },
        { "cycle", 2, 50, 0.0, 0.0, 0.0, { 0, 0, 8000, 8000, 0, 50 } },
        { "chain idx 0", 3, 50, 0.0, 0.0, 0.0, { 0, 0, 1000, 1000, 0, 50 } },
        { "chain idx 0.5", 3, 50, 0.5, 0.0, 0.0, { 3000, 3000, 6000, 6000, 2, 50 } },
        { "chain idx 1.0", 3, 50, 1.0, 0.0, 0.0, { 6000, 6000, 8000, 8000, 3, 50 } },
        { "chain idx modulated", 3, 50, 0.5, 0.0, 0.25, { 6000, 6000, 8000, 8000, 3, 50 } },
        { "chain idx modulated below", 3, 50, 0.5, 0.0, -5.0, { 0, 0, 1000, 1000, 0, 50 } },
        { "chain map 36", 4, 36, 0.0, 0.0, 0.0, { 0, 0, 1000, 1000, 0, 60 } },
        { "chain map 39", 4, 39, 0.0, 0.0, 0.0, { 6000, 6000, 8000, 8000, 3, 60 } },
        { "chain map above the slices", 4, 40, 0.0, 0.0, 0.0, { 0, 0, 0, 0, 4, 60 } },
        { "chain map below the slices", 4, 20, 0.0, 0.0, 0.0, { 0, 0, 0, 0, -16, 60 } },
        { "idx split 0.5", 5, 70, 0.5, 0.0, 0.0, { 4000, 4000, 6000, 6000, 2, 70 } },
        { "map split 60", 6, 60, 0.0, 0.0, 0.0, { 0, 0, 2000, 2000, 0, 60 } },
        { "map split 63", 6, 63, 0.0, 0.0, 0.0, { 6000, 6000, 8000, 8000, 3, 60 } },
        { "map split 64 wraps", 6, 64, 0.0, 0.0, 0.0, { 0, 0, 2000, 2000, 0, 60 } },
        { "map split 59 wraps down", 6, 59, 0.0, 0.0, 0.0, { 6000, 6000, 8000, 8000, 3, 60 } },
        { "chromatic 61", 7, 61, 0.0, 0.0, 0.0, { 2000, 2000, 4000, 4000, 1, 61 } },
        { "lofi", 9, 64, 0.0, 0.0, 0.0, { 800, 2000, 5000, 8000, 0, 64 } },
    };

    // Worked cases: start modulation 0.5 moves 800 by 0.5 × 800 to 1200; -2.0 gives -800, held at
    // 0; 100.0 is held at the loop end 5000. Chain idx 0.5 of four slices picks slice 2
    // (3000..6000), and 0.5 + 0.25 picks slice 3. Chain map takes note - 36 as the slice (39 → 3;
    // 40 → 4 and 20 → -16 give an empty region). Map split wraps note - 60 into 0..3 (64 → 0, 59 →
    // 3).
    osc->parameterChanged ("IDX_SLICE_TOTAL1", 4.0f);

    // Both slice-index parameters get the same value, so a case holds whichever of them the mode
    // reads.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        osc->parameterChanged ("SLICE_INDEXA1", (float) c.index);
        osc->parameterChanged ("SLICE_INDEXB1", (float) c.index);
        setMode (c.mode);
        expectState (start (c.note, c.startModulation, c.indexModulation), c.expected);
    }
}

// Sixteen equal slices of 8000 frames are 500 frames each. The note picks (note - 60) wrapped into
// 0..15: note 0 gives -60 + 64 = 4 and note 127 gives 67 - 64 = 3. The pitch note stays 60 in
// every case.
TEST_F (SamplePlayer, mapSplitWithSixteenSlices)
{
    osc->parameterChanged ("IDX_SLICE_TOTAL1", 16.0f);
    setMode (ZQ_SampleOscillator::mapSplit);

    const std::pair<int, int> noteToSlice[] = { { 60, 0 }, { 75, 15 }, { 76, 0 }, { 59, 15 }, { 0, 4 }, { 127, 3 } };
    for (const auto& [note, slice] : noteToSlice)
    {
        const auto s = start (note);
        EXPECT_EQ (s.sliceIndex, slice) << note;
        EXPECT_EQ (s.regionStart, slice * 500);
        EXPECT_EQ (s.regionEnd, slice * 500 + 500);
        EXPECT_EQ (s.pitchNote, 60);
    }
}

TEST_F (SamplePlayer, waveScanFrames)
{
    osc->parameterChanged ("UNI_AMT1", 3.0f);
    osc->parameterChanged ("WAVESCAN_SPREAD1", 0.5f);
    // Size 0 gives a frame of 32 frames, taken from the start 800.
    osc->parameterChanged ("WAVESCAN_SIZE1", 0.0f);
    setMode (ZQ_SampleOscillator::waveScan);

    auto s = start (60);
    EXPECT_EQ (osc->getWavescanFrameLength(), 32);
    EXPECT_EQ (s.frameLength, 32.0f);
    EXPECT_EQ (s.regionStart, 800);
    EXPECT_EQ (s.regionEnd, 832);
    EXPECT_EQ (s.sampleEnd, 832);

    // Stacked members: frames spread over half of what follows the start.
    const int step = (int) ((float) (8000 - 800) * 0.5f) / 3;
    // With three members, step is (int) (7200 × 0.5) / 3 = 3600 / 3 = 1200, so the members start
    // at 800, 2000 and 3200, each with a frame 32 long.
    for (int m = 0; m < 3; ++m)
    {
        EXPECT_EQ (osc->getWavescanFrameStart (m), 800 + m * step);
        EXPECT_EQ (osc->getWavescanFrameEnd (m), 800 + m * step + 32);
        EXPECT_EQ (s.positions[(size_t) m], (double) (800 + m * step));
    }

    // Full size on a 1000-frame sample: frames of the whole sample.
    loadFrames (ramp (1000));
    // Start 0 with size 1 makes one frame the whole 1000-frame sample.
    osc->parameterChanged ("SAMPLE_START1", 0.0f);
    osc->parameterChanged ("WAVESCAN_SIZE1", 1.0f);
    s = start (60);
    EXPECT_EQ (osc->getWavescanFrameLength(), 1000);
    EXPECT_EQ (s.regionStart, 0);
    EXPECT_EQ (s.regionEnd, 1000);

    // A start modulated far out stays inside the sample.
    osc->parameterChanged ("WAVESCAN_SIZE1", 0.1f);
    osc->parameterChanged ("SAMPLE_START1", 0.9f);
    // Huge, small and NaN modulations around a start of 0.9 must still leave every member's frame
    // inside 0..1000.
    for (double modulation : { -1.0e12, -3.0, 3.0, 1.0e12, std::numeric_limits<double>::quiet_NaN() })
    {
        s = start (60, modulation);
        EXPECT_GE (s.regionStart, 0);
        EXPECT_LE (s.regionEnd, 1000);
        for (int m = 0; m < 3; ++m)
        {
            EXPECT_GE (osc->getWavescanFrameStart (m), 0);
            EXPECT_LE (osc->getWavescanFrameEnd (m), 1000);
        }
    }
}

TEST_F (SamplePlayer, unisonStartPositions)
{
    osc->parameterChanged ("UNI_AMT1", 4.0f);

    // POLY, sync on: one offset of 100 to 9999 frames shared by the extra members.
    setMode (ZQ_SampleOscillator::poly);
    // The offset is measured from member 1; members 2 and 3 must share it exactly.
    osc->parameterChanged ("UNI_SYNC1", 1.0f);
    auto s = start (60);
    const double offset = s.positions[1] - s.playStart;
    EXPECT_GE (offset, 99.0);
    EXPECT_LT (offset, 10000.0);
    EXPECT_EQ (s.positions[2], s.positions[1]);
    EXPECT_EQ (s.positions[3], s.positions[1]);

    // Sync off: all at the play start.
    osc->parameterChanged ("UNI_SYNC1", 0.0f);
    s = start (60);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (s.positions[(size_t) m], (double) s.playStart);

    // CYCLE, sync on: each extra member at its own random frame of the sample.
    setMode (ZQ_SampleOscillator::cycle);
    // In cycle mode, member 0 starts at frame 0 and the others anywhere in 0..7999; members 1 and
    // 2 differing shows that each draws its own frame.
    osc->parameterChanged ("UNI_SYNC1", 1.0f);
    s = start (60);
    EXPECT_EQ (s.positions[0], 0.0);
    for (int m = 1; m < 4; ++m)
    {
        EXPECT_GE (s.positions[(size_t) m], 0.0);
        EXPECT_LT (s.positions[(size_t) m], 8000.0);
    }
    EXPECT_NE (s.positions[1], s.positions[2]);

    // A one-frame sample never starts a member before frame 0.
    loadFrames ({ 0.5f });
    // Sync stays on, yet with one frame every member must start at 0.
    s = start (60);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (s.positions[(size_t) m], 0.0);
}

// One oscillator holds a one-frame sample and the other an empty buffer. Both run modes 0 to 10,
// including numbers the other tests never name, with nine synced members, one slice and notes at
// the keyboard's edges.
TEST_F (SamplePlayer, emptyAndOneFrameSamplesInEveryMode)
{
    loadFrames ({ 0.5f });
    auto empty = makeOscillator (std::make_shared<juce::AudioBuffer<float>>());

    for (auto* o : { osc.get(), empty.get() })
    {
        o->parameterChanged ("UNI_AMT1", 9.0f);
        o->parameterChanged ("UNI_SYNC1", 1.0f);
        o->parameterChanged ("IDX_SLICE_TOTAL1", 1.0f);

        for (int mode = 0; mode <= 10; ++mode)
        {
            SCOPED_TRACE (mode);
            customData.setProperty (ids::WAV_MODE1, mode, nullptr);
            o->rebuildPlayBuffer();

            for (int note : { 0, 36, 60, 127 })
            {
                SamplePlayState s;
                s.note = note;
                s.startModulation = 0.7;
                s.indexModulation = 0.7;
                // Each call works on the state the previous one returned: start, then pulse width,
                // then ratios.
                s = o->startPlayState (s);
                o->setPulseWidth (0.5, s);
                o->computeUnisonRatios (0.0f, 1.0f, s, 0.1);
                EXPECT_GE (s.regionStart, 0);
                // An empty sample has length 0, so std::max lets regionEnd reach 1 there; a
                // one-frame sample has the same bound.
                EXPECT_LE (s.regionEnd, std::max (1, o->getSampleLength()));
                EXPECT_GE (s.playStart, 0);
            }
        }
    }
}

TEST_F (SamplePlayer, pulseWidthByMode)
{
    struct Case
    {
        int mode;
        double width;
        double expected;
    };

    // Cycle mode scales the width by the 8000-frame sample (0.25 → 2000) and holds widths above
    // range, or NaN, at 8000. Lofi keeps the width itself, held at 0 from below. Poly and chain
    // map leave the cut at 8000 whatever the width.
    const Case cases[] = {
        { 2, 0.25, 2000.0 },
        { 2, 7.0, 8000.0 },
        { 2, std::numeric_limits<double>::quiet_NaN(), 8000.0 },
        { 9, 0.3, 0.3 },
        { 9, -1.0, 0.0 },
        { 1, 0.1, 8000.0 },
        { 4, 0.1, 8000.0 },
    };

    for (const auto& c : cases)
    {
        setMode (c.mode);
        SamplePlayState s;
        osc->setPulseWidth (c.width, s);
        EXPECT_DOUBLE_EQ (s.pulseEnd, c.expected) << c.mode << " " << c.width;
    }

    setMode (ZQ_SampleOscillator::waveScan);
    SamplePlayState s;
    s.playStart = 1000;
    s.regionEnd = 1200;
    // Wave scan cuts between the play start and the region end: 1000 + 0.5 × (1200 - 1000) = 1100.
    osc->setPulseWidth (0.5, s);
    EXPECT_DOUBLE_EQ (s.pulseEnd, 1100.0);
}

TEST_F (SamplePlayer, unisonRatios)
{
    // The powers are taken in float precision, and the tolerance of 1e-6 absorbs the remaining
    // rounding.
    auto semitones = [] (double x)
    { return (double) std::pow (2.0f, (float) x / 12.0f); };

    // UNISON: p, p + d, p - d, p + 3d, p - 3d ...
    osc->parameterChanged ("UNI_AMT1", 9.0f);
    customData.setProperty (ids::UNI_MODE1, 1, nullptr);
    SamplePlayState s;
    // Pitch 2 semitones, rate 0.5, detune 0.1: member 3, for example, expects 2^((2 + 0.3) / 12) ×
    // 0.5.
    osc->computeUnisonRatios (2.0f, 0.5f, s, 0.1);
    const double offsets[] = { 0.0, 0.1, -0.1, 0.3, -0.3, 0.5, -0.5, 0.7, -0.7 };
    for (int m = 0; m < 9; ++m)
        EXPECT_NEAR (s.ratios[(size_t) m], semitones ((float) (2.0 + offsets[m])) * 0.5, 1.0e-6) << m;

    // MAJOR with four members: 0, 4, 7, 12 semitones; the pitch rate scales every ratio.
    osc->parameterChanged ("UNI_AMT1", 4.0f);
    customData.setProperty (ids::UNI_MODE1, 4, nullptr);
    // pitchRate stays 2.0 for the rest of the test, including the lofi check that expects it to be
    // ignored.
    globalVoice->pitchRate = 2.0;
    s = {};
    osc->computeUnisonRatios (0.0f, 1.0f, s, 0.1);
    const double major[] = { 0, 4, 7, 12 };
    for (int m = 0; m < 4; ++m)
        EXPECT_NEAR (s.ratios[(size_t) m], semitones (major[m]) * 2.0, 1.0e-6) << m;
    EXPECT_EQ (s.ratios[4], 0.0); // members beyond the count are not touched

    // A unison mode outside the table plays as the first mode.
    customData.setProperty (ids::UNI_MODE1, 12, nullptr);
    // s still holds the major ratios from the previous call; member 1 at +0.1 semitone matches the
    // first mode's pattern.
    osc->computeUnisonRatios (0.0f, 1.0f, s, 0.1);
    EXPECT_NEAR (s.ratios[1], semitones (0.1) * 2.0, 1.0e-6);

    // LOFI OSC adds 32 semitones and ignores the rate and the pitch rate.
    customData.setProperty (ids::UNI_MODE1, 4, nullptr);
    setMode (ZQ_SampleOscillator::lofiOsc);
    // Pitch 1 plus 32 gives 33 semitones for member 0, and member 3's octave gives 45; neither
    // rate 0.25 nor pitchRate 2.0 appears in the expected ratios.
    osc->computeUnisonRatios (1.0f, 0.25f, s, 0.1);
    EXPECT_NEAR (s.ratios[0], semitones (33.0), 1.0e-4);
    EXPECT_NEAR (s.ratios[3], semitones (45.0), 1.0e-3);
}

TEST_F (SamplePlayer, unisonPanGains)
{
    const double s = 0.8;
    osc->parameterChanged ("UNI_SPREAD1", (float) s);
    // The spread reaches the oscillator as a float, so the expected gains use 0.8 rounded to
    // float.
    const double sf = (double) (float) s;

    struct Row
    {
        int members;
        std::vector<std::pair<double, double>> gains;
    };

    // Each gain is scaled by 0.01 when checked. One member is full on both sides; three start with
    // a member at sf on both sides; five start with a centred member at full gain. The rest come
    // in left/right pairs whose pan steps up to the spread: halves of it for five, thirds (0.33,
    // 0.66) for six, quarters for eight.
    const Row rows[] = {
        { 1, { { 1, 1 } } },
        { 2, { { sf, 1 - sf }, { 1 - sf, sf } } },
        { 3, { { sf, sf }, { 1 - sf, sf }, { sf, 1 - sf } } },
        { 5, { { 1, 1 }, { 1 - sf / 2, sf / 2 }, { sf / 2, 1 - sf / 2 }, { sf, 1 - sf }, { 1 - sf, sf } } },
        { 6, { { 1 - 0.33 * sf, 0.33 * sf }, { 0.33 * sf, 1 - 0.33 * sf }, { 1 - 0.66 * sf, 0.66 * sf }, { 0.66 * sf, 1 - 0.66 * sf }, { sf, 1 - sf }, { 1 - sf, sf } } },
        { 8, { { 1 - 0.25 * sf, 0.25 * sf }, { 0.25 * sf, 1 - 0.25 * sf }, { 1 - 0.5 * sf, 0.5 * sf }, { 0.5 * sf, 1 - 0.5 * sf }, { 1 - 0.75 * sf, 0.75 * sf }, { 0.75 * sf, 1 - 0.75 * sf }, { sf, 1 - sf }, { 1 - sf, sf } } },
    };

    for (const auto& row : rows)
    {
        osc->parameterChanged ("UNI_AMT1", (float) row.members);
        for (int m = 0; m < row.members; ++m)
        {
            EXPECT_NEAR (osc->getLeftGain (m), row.gains[(size_t) m].first * 0.01, 1.0e-12) << row.members << " " << m;
            EXPECT_NEAR (osc->getRightGain (m), row.gains[(size_t) m].second * 0.01, 1.0e-12) << row.members << " " << m;
        }
    }

    // Nine members with spread 1: the middle member on both sides, the outermost hard left and right.
    osc->parameterChanged ("UNI_SPREAD1", 1.0f);
    osc->parameterChanged ("UNI_AMT1", 9.0f);
    EXPECT_DOUBLE_EQ (osc->getLeftGain (0), 0.01);
    EXPECT_DOUBLE_EQ (osc->getRightGain (0), 0.01);
    EXPECT_DOUBLE_EQ (osc->getLeftGain (7), 0.01);
    EXPECT_DOUBLE_EQ (osc->getRightGain (7), 0.0);
    EXPECT_DOUBLE_EQ (osc->getLeftGain (8), 0.0);
    EXPECT_DOUBLE_EQ (osc->getRightGain (8), 0.01);
}
