/*
 * Tests how ModulationEffect maps centre to a chorus delay or a phaser frequency, how stored
 * settings reach only the engine of the current mode, how the LFO advances and how a mode switch
 * clears both engines. The helpers prepare a stereo unit at a chosen rate and block size and pass
 * a buffer to process together with an AudioBlock over that same buffer. Noise buffers are seeded,
 * so each run is repeatable.
 */
#include "effects/ModulationEffect.h"
#include <gtest/gtest.h>

#include <cmath>

namespace
{
void prepareUnit (ModulationEffect& unit, double rate = 44100.0, int block = 512)
{
    unit.prepare ({ rate, (juce::uint32) block, 2 });
}

void runUnit (ModulationEffect& unit, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    unit.process (buffer, block);
}

juce::AudioBuffer<float> noise (int n, int seed)
{
    juce::AudioBuffer<float> b (2, n);
    // A fixed seed gives every test the same samples in [-1, 1).
    juce::Random rng (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
    return b;
}
} // namespace

TEST (ModulationEffect, centreMapsToDelayOrFrequencyByMode)
{
    ModulationEffect unit;
    prepareUnit (unit);

    unit.setMode (ModulationEffect::chorusMode);
    unit.setCentre (0.0f);
    EXPECT_EQ (unit.getChorus().getCentreDelay(), 1.0f); // 16 x 0 is raised to 1 ms
    unit.setCentre (1.0f);
    EXPECT_EQ (unit.getChorus().getCentreDelay(), 16.0f);
    unit.setCentre (0.25f);
    // 16 x 0.25 = 4 ms.
    EXPECT_EQ (unit.getChorus().getCentreDelay(), 4.0f);

    unit.setMode (ModulationEffect::phaserMode);
    unit.setCentre (0.5f);
    EXPECT_FLOAT_EQ (unit.getPhaser().getCentreFrequency(), 1800.0f);
    // The normalised centre is the position of 1800 Hz on a log scale from 20 Hz to 20 kHz.
    const double expected = (std::log10 (1800.0) - std::log10 (20.0)) / (std::log10 (20000.0) - std::log10 (20.0));
    EXPECT_NEAR (unit.getPhaser().getNormalisedCentre(), expected, 1.0e-6);

    ModulationEffect at32k;
    prepareUnit (at32k, 32000.0);
    at32k.setMode (ModulationEffect::phaserMode);
    at32k.setCentre (0.0f);
    // At 32000 Hz, centre 0 maps to 1200 Hz and the scale's top is 15680 Hz, which is 0.49 x
    // 32000, so it stays below 16000 Hz.
    EXPECT_NEAR (at32k.getPhaser().getNormalisedCentre(), (std::log10 (1200.0) - std::log10 (20.0)) / (std::log10 (15680.0) - std::log10 (20.0)), 1.0e-6);
}

TEST (ModulationEffect, valuesReachOnlyTheEngineOfTheCurrentMode)
{
    ModulationEffect unit;
    prepareUnit (unit);
    unit.setMode (ModulationEffect::bypassMode);
    unit.setDepth (0.9f);
    unit.setFeedback (-0.3f);
    unit.setMix (0.7f);
    EXPECT_EQ (unit.getChorus().getDepth(), 0.25f); // the chorus's own default still
    EXPECT_EQ (unit.getPhaser().getDepth(), 0.5f);

    unit.setMode (ModulationEffect::chorusMode);
    // Switching modes applies the stored depth, feedback and mix to the chorus, while the phaser
    // keeps its default.
    EXPECT_EQ (unit.getChorus().getDepth(), 0.9f);
    EXPECT_EQ (unit.getChorus().getFeedback(), -0.3f);
    EXPECT_EQ (unit.getChorus().getMix(), 0.7f);
    EXPECT_EQ (unit.getPhaser().getDepth(), 0.5f);

    // Before preparation a mode change only picks the processing.
    ModulationEffect fresh;
    fresh.setDepth (0.1f);
    fresh.setMode (ModulationEffect::phaserMode);
    EXPECT_EQ (fresh.getStage(), &ModulationEffect::phaserStage);
    EXPECT_EQ (fresh.getPhaser().getDepth(), 0.5f);
    // Mode 7 is not one of the named modes, so the stage falls back to bypass.
    fresh.setMode (7);
    EXPECT_EQ (fresh.getStage(), &ModulationEffect::bypassStage);
}

TEST (ModulationEffect, lfoAdvancesOneStepPerSampleInEitherMode)
{
    for (int mode : { ModulationEffect::chorusMode, ModulationEffect::phaserMode })
    {
        ModulationEffect unit;
        prepareUnit (unit);
        unit.setMode (mode);
        unit.getLfo().frequency = 3.0;
        // The increment is set directly as cycles per sample, so it must match the frequency at
        // 44100 Hz.
        unit.getLfo().increment = 3.0 / 44100.0;
        const double start = unit.getLfo().phase;

        auto buffer = noise (512, 1);
        runUnit (unit, buffer);
        // After 512 steps of 3 / 44100 the phase is the start plus about 0.0348, wrapped into [0,
        // 1).
        EXPECT_NEAR (unit.getLfo().phase, std::fmod (start + 512.0 * 3.0 / 44100.0, 1.0), 1.0e-9) << mode;

        ModulationEffect bypassed;
        prepareUnit (bypassed);
        const double before = bypassed.getLfo().phase;
        runUnit (bypassed, buffer);
        // An unprepared mode is bypass, and bypass leaves the LFO untouched.
        EXPECT_EQ (bypassed.getLfo().phase, before);
    }
}

TEST (ModulationEffect, modeSwitchClearsBothEngines)
{
    ModulationEffect unit;
    prepareUnit (unit);
    unit.setMix (1.0f);
    unit.setFeedback (0.9f);
    unit.setMode (ModulationEffect::chorusMode);
    auto loud = noise (512, 2);
    runUnit (unit, loud);

    unit.setMode (ModulationEffect::phaserMode);
    auto loud2 = noise (512, 3);
    runUnit (unit, loud2);

    unit.setMode (ModulationEffect::chorusMode);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    runUnit (unit, silence);
    // The chorus was fed loud noise with feedback 0.9 before the switch; silence out after
    // switching back shows that none of it was kept.
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    unit.setMode (ModulationEffect::phaserMode);
    silence.clear();
    runUnit (unit, silence);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
}
