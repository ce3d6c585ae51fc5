/*
 * Tests the block processing of four global LFOs driven by host parameters, using a test host that
 * holds the parameters, custom data and a global voice. Each test builds a ZQ_GlobalModulators
 * object, attaches the global voice and prepares it at a sample rate. It then calls process with a
 * tempo and a block length and checks the generators in lfos and the values stored for the voice.
 * Parameter changes sit pending until process runs, which then applies them and stores each LFO's
 * value for the block.
 */
#include "engine/modulation/ZQ_GlobalModulators.h"
#include "unit/engine/modulation/ModulatorTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
// Fixture that rebuilds the modulators for every test, so each test starts at 48 kHz from the
// host's current parameter values.
class GlobalModulatorsTest : public ::testing::Test
{
protected:
    void SetUp() override { build(); }

    // Builds in the order construct, attach the global voice, prepare; prepareToPlay comes last,
    // so the restart it triggers sees the shapes and flags already read from the parameters.
    void build (double rate = 48000.0)
    {
        modulators.reset();
        modulators = std::make_unique<ZQ_GlobalModulators> (host.parameters, host.customData, 0.0);
        modulators->setGlobalVoice (host.globalVoice);
        modulators->prepareToPlay (rate);
    }

    // Reads the atomic slot where process leaves LFO n's value; n runs 0..3 for LFO 1..4.
    double stored (int n) const { return host.globalVoice->globalLfoValues[(size_t) n].load(); }

    ModulatorTestHost host;
    std::unique_ptr<ZQ_GlobalModulators> modulators;
};
} // namespace

// LFO 3's frequency and rate base follow the tempo. Example: at 90 BPM with MULTI 512, 90 / 16 =
// 5.625, 5.625 x 512 = 2880, and 2880 / 60 = 48 Hz.
TEST_F (GlobalModulatorsTest, rateFollowsTempoMultiplierAndFrequency)
{
    struct Case
    {
        double bpm;
        float multi, freq;
        double hz, rateBase;
    };

    // Hz = bpm / 16 x MULTI x FREQ / 60; rate base = bpm / 16 x 0.5 / 60.
    const Case cases[] = {
        { 120.0, 16.0f, 1.0f, 2.0, 0.0625 },
        { 60.0, 16.0f, 1.0f, 1.0, 0.03125 },
        { 120.0, 1.0f, 1.0f, 0.125, 0.0625 },
        { 120.0, 8.0f, 0.5f, 0.5, 0.0625 },
        { 90.0, 512.0f, 1.0f, 48.0, 0.046875 },
    };

    for (const auto& c : cases)
    {
        host.set (ids::LFO3_MULTI, c.multi);
        host.set (ids::LFO3_FREQ, c.freq);
        modulators->process (c.bpm, 64);

        const auto& lfo = modulators->lfos[2];
        // The tolerance is relative, so the 48 Hz case gets a proportionally wider margin.
        EXPECT_NEAR (lfo.frequency, c.hz, 1.0e-6 * c.hz) << c.bpm << " BPM";
        EXPECT_DOUBLE_EQ (lfo.increment, lfo.frequency / 48000.0);
        EXPECT_DOUBLE_EQ (lfo.rateBase, c.rateBase);
    }
}

// 400 blocks of 480 samples at 48 kHz is 192000 samples, or 4 s, so 2 Hz gives 8 wraps and 1 Hz
// gives 4.
TEST_F (GlobalModulatorsTest, periodAtOneTwentyAndSixtyBeatsPerMinute)
{
    // LFO 1's defaults: MULTI 16, FREQ 1 (one cycle per beat). Count the phase wraps of a saw
    // (restarted at phase 0.5) over 4 seconds in blocks of 480: 2 Hz at 120 BPM, 1 Hz at 60.
    host.setShape (0, LfoGenerator::saw);

    for (const auto& [bpm, cycles] : { std::pair { 120.0, 8 }, std::pair { 60.0, 4 } })
    {
        // A fresh build per tempo restarts the LFO, so both counts begin from the same phase.
        build();
        // A block of zero samples lets the tempo-derived rates take effect before the wraps are
        // counted.
        modulators->process (bpm, 0);
        int wraps = 0;
        double previous = modulators->lfos[0].phase;

        for (int block = 0; block < 400; ++block)
        {
            modulators->process (bpm, 480);
            // The phase stays inside [0, 1), so a drop from one block to the next marks one wrap;
            // each 480-sample block is far shorter than a cycle.
            if (modulators->lfos[0].phase < previous)
                ++wraps;
            previous = modulators->lfos[0].phase;
        }

        EXPECT_EQ (wraps, cycles) << bpm << " BPM";
    }
}

// Replays every LFO on a copy: the stored value must equal the copy's first sample, and the live
// phase must equal the copy's after the block's steps.
TEST_F (GlobalModulatorsTest, storesTheValueAtTheBlocksFirstSampleAndStepsOncePerSample)
{
    for (int n = 0; n < 4; ++n)
        host.setShape (n, LfoGenerator::sine);
    // LFO 2 runs at 64 x 7.5 / 60 = 8 Hz, which is faster than the others, so its phase wraps
    // inside the 256-sample block.
    host.set (ids::LFO2_MULTI, 64.0f);

    modulators->process (120.0, 0); // rates in place

    for (int numSamples : { 256, 1, 0, 17 })
    {
        // Copies all four generators as they stand before the block.
        std::array<LfoGenerator, 4> twins = modulators->lfos;
        modulators->process (120.0, numSamples);

        for (int n = 0; n < 4; ++n)
        {
            auto& twin = twins[(size_t) n];
            EXPECT_EQ (stored (n), (double) twin.getNextSample()) << "LFO " << n + 1 << ", block of " << numSamples;

            for (int i = 1; i < numSamples; ++i)
                twin.getNextSample();

            EXPECT_DOUBLE_EQ (modulators->lfos[(size_t) n].phase, twin.phase) << "LFO " << n + 1 << ", block of " << numSamples;
        }
    }
}

// Fade-out after a restart: the stored value tracks the gain down to zero, the LFO stops, and the
// next restart brings it back.
TEST_F (GlobalModulatorsTest, fadeOutAfterRestartThenZeroUntilTheNextRestart)
{
    // LFO2_FADE -16 at 120 BPM: 16 x 0.0625 s = 1 s. A square holds +1 for the first half cycle
    // at 0.25 Hz, so the stored values show the fade's gain.
    host.setShape (1, LfoGenerator::square);
    // MULTI 2 at 120 BPM gives 7.5 x 2 / 60 = 0.25 Hz, so the square's +1 half cycle lasts 2 s,
    // past the 1 s fade.
    host.set (ids::LFO2_MULTI, 2.0f);
    host.set (ids::LFO2_RESET, 1.0f);
    host.set (ids::LFO2_FADE, -16.0f);
    modulators->process (120.0, 0);
    modulators->lfos[1].retrigger(); // as the synthesiser does on a note with no key held

    for (int block = 0; block < 110; ++block)
    {
        modulators->process (120.0, 480);
        // The first sample of block b is b x 480 + 1 samples into the 48000-sample fade. At block
        // 50 that gives 24001 / 48000, so the gain is about 0.49998.
        const double expectedGain = 1.0 - (block * 480 + 1) / 48000.0;

        if (block <= 100) // the gain crosses 0 at the first sample of block 100
            EXPECT_NEAR (stored (1), std::max (0.0, expectedGain), 1.0e-4) << block;
        else
            EXPECT_EQ (stored (1), 0.0) << block;
    }

    // Once the fade has run out the generator is marked stopped, and it stays so with no further
    // restart.
    EXPECT_TRUE (modulators->lfos[1].stopped);

    modulators->lfos[1].retrigger();
    modulators->process (120.0, 480);
    EXPECT_NEAR (stored (1), 1.0 - 1.0 / 48000.0, 1.0e-6);
}

// With RESET at 0, retrigger leaves the phase alone and the fade never lowers the output.
TEST_F (GlobalModulatorsTest, resetOffIgnoresRestartsAndFade)
{
    host.setShape (3, LfoGenerator::saw);
    host.set (ids::LFO4_RESET, 0.0f);
    host.set (ids::LFO4_FADE, -16.0f);
    modulators->process (120.0, 4800);

    const double phase = modulators->lfos[3].phase;
    // The phase must have moved off zero, or the unchanged phase would prove nothing.
    ASSERT_GT (phase, 0.0);
    modulators->lfos[3].retrigger();
    EXPECT_EQ (modulators->lfos[3].phase, phase);

    double largest = 0.0;
    for (int block = 0; block < 300; ++block) // 3 s, far past the fade time
    {
        modulators->process (120.0, 480);
        largest = std::max (largest, std::abs (stored (3)));
    }

    // A value above 0.9 after 3 s shows the fade from FADE -16 (1 s) did not apply.
    EXPECT_GT (largest, 0.9);
    EXPECT_FALSE (modulators->lfos[3].stopped);
}

// LEVEL scales each LFO on its own: a square gives plus or minus the level, here 0.5 for LFO 3 and
// 0.25 for the rest.
TEST_F (GlobalModulatorsTest, levelScalesEveryLfo)
{
    const juce::String* levels[] = { &ids::LFO1_LEVEL, &ids::LFO2_LEVEL, &ids::LFO3_LEVEL, &ids::LFO4_LEVEL };

    for (int n = 0; n < 4; ++n)
    {
        host.setShape (n, LfoGenerator::square);
        host.set (*levels[n], n == 2 ? 0.5f : 0.25f);
    }

    for (int block = 0; block < 50; ++block)
    {
        modulators->process (120.0, 960);
        for (int n = 0; n < 4; ++n)
            ASSERT_EQ (std::abs (stored (n)), n == 2 ? 0.5 : 0.25) << "LFO " << n + 1;
    }
}

// Shape changes are only held until the next block starts. When two changes arrive before a block,
// the later one wins, and a shape outside 1..7 gives 0.
TEST_F (GlobalModulatorsTest, shapePropertyTakesEffectAtTheNextBlock)
{
    host.setShape (0, LfoGenerator::square);
    EXPECT_EQ (modulators->lfos[0].shape, LfoGenerator::sine); // stored only, until the block starts
    modulators->process (120.0, 100);
    EXPECT_EQ (modulators->lfos[0].shape, LfoGenerator::square);
    EXPECT_EQ (std::abs (stored (0)), 1.0);

    host.setShape (0, 7);
    host.setShape (0, 6); // two changes before a block: the later one holds
    modulators->process (120.0, 100);
    EXPECT_EQ (modulators->lfos[0].shape, LfoGenerator::sampleAndHold);

    host.setShape (2, 0); // outside 1..7: that LFO yields 0
    modulators->process (120.0, 100);
    modulators->process (120.0, 100);
    EXPECT_EQ (stored (2), 0.0);
}

// Parameter callbacks from another thread must not touch the generator. Level, reset and fade
// reach it only when process runs.
TEST_F (GlobalModulatorsTest, callbacksFromAnotherThreadOnlyStore)
{
    auto& lfo = modulators->lfos[1];
    const float levelBefore = lfo.level;
    const bool retrigBefore = lfo.retrig;

    std::thread automation ([this]
                            {
        host.set (ids::LFO2_LEVEL, 0.125f);
        host.set (ids::LFO2_RESET, 1.0f);
        host.set (ids::LFO2_FADE, 4.0f); });
    automation.join();

    EXPECT_EQ (lfo.level, levelBefore);
    EXPECT_EQ (lfo.retrig, retrigBefore);
    EXPECT_EQ (lfo.fadeAmount, 0.0);

    modulators->process (120.0, 1);
    EXPECT_EQ (lfo.level, 0.125f);
    EXPECT_TRUE (lfo.retrig);
    EXPECT_EQ (lfo.fadeAmount, 4.0);
    // FADE 4 x rate base 0.0625 s x 48000 gives 12000 samples, so the gain moves 1 / 12000 per
    // sample.
    EXPECT_NEAR (lfo.fadeIncrement, 1.0 / (4.0 * 0.0625 * 48000.0), 1.0e-15);
}

// Changing LFO1_SYNC leaves frequency, shape and fade unchanged.
TEST_F (GlobalModulatorsTest, syncChangesNothing)
{
    modulators->process (120.0, 10);
    const auto before = modulators->lfos[0];
    host.set (ids::LFO1_SYNC, 1.0f);
    modulators->process (120.0, 10);
    EXPECT_EQ (modulators->lfos[0].frequency, before.frequency);
    EXPECT_EQ (modulators->lfos[0].shape, before.shape);
    EXPECT_EQ (modulators->lfos[0].fadeAmount, before.fadeAmount);
}

// A build after the parameters changed picks up their current values. prepareToPlay restarts the
// LFOs, and preparing again at a new rate recomputes the increment and restarts once more.
TEST_F (GlobalModulatorsTest, startsFromTheCurrentParametersAndPreparesWithARestart)
{
    // Built after the parameters changed: their values hold without a further callback.
    host.set (ids::LFO2_MULTI, 4.0f);
    host.set (ids::LFO2_LEVEL, 0.5f);
    host.set (ids::LFO2_RESET, 1.0f);
    host.setShape (1, LfoGenerator::ramp);
    build (44100.0);

    auto& lfo = modulators->lfos[1];
    EXPECT_EQ (lfo.level, 0.5f);
    EXPECT_TRUE (lfo.retrig);
    EXPECT_EQ (lfo.shape, LfoGenerator::ramp);
    EXPECT_EQ (lfo.phase, 0.5); // restarted by the preparation with its shape in place
    modulators->process (120.0, 1);
    // 120 / 16 = 7.5, then 7.5 x 4 / 60 = 0.5 Hz.
    EXPECT_DOUBLE_EQ (lfo.frequency, 120.0 / 16.0 * 4.0 / 60.0);
    EXPECT_DOUBLE_EQ (lfo.increment, lfo.frequency / 44100.0);

    modulators->process (120.0, 1000);
    modulators->prepareToPlay (96000.0);
    EXPECT_EQ (lfo.sampleRate, 96000.0);
    EXPECT_DOUBLE_EQ (lfo.increment, lfo.frequency / 96000.0);
    EXPECT_EQ (lfo.phase, 0.5);
}

// Before any prepareToPlay, each generator reports 44100 Hz and a finite increment, so there is no
// division by a zero rate.
TEST (GlobalModulators, noSampleRateYetKeepsTheLfosFinite)
{
    ModulatorTestHost host;
    ZQ_GlobalModulators modulators (host.parameters, host.customData, 0.0);

    for (const auto& lfo : modulators.lfos)
    {
        EXPECT_EQ (lfo.sampleRate, 44100.0);
        EXPECT_TRUE (std::isfinite (lfo.increment));
    }
}
