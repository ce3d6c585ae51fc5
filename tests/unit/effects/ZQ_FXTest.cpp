/*
 * Unit tests for the effect chain. The custom data tree picks which of four stages (two modulation
 * units, delay, reverb) fills each of four chain slots, and parameter mixes replace a stage with a
 * bypass. Other tests cover the FX mix ramp, tempo-derived delay and LFO rates, and values read at
 * prepare. Tree requests take effect at the next block, and mono, oversize and bad-tempo input are
 * handled. Each test sets parameters or tree properties, runs a block through process, and then
 * reads the chain slots or the stage state that the block produced.
 */
#include "effects/ZQ_FX.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/ParameterLayout.h"
#include "unit/support/NullAudioProcessor.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Owns one prepared ZQ_FX at 120 beats per minute, with order 1 and fixed modes and shapes written
// to the tree before construction, so the first block starts from known settings.
struct Fixture
{
    explicit Fixture (double rate = 44100.0, int block = 512, int channels = 2)
        : customData (ids::CUSTOM_DATA)
    {
        customData.setProperty (ids::FX_ORDER, 1, nullptr);
        customData.setProperty (ids::MOD1_MODE, 2, nullptr);
        customData.setProperty (ids::MOD2_MODE, 3, nullptr);
        customData.setProperty (ids::MOD1_SHAPE, 1, nullptr);
        customData.setProperty (ids::MOD2_SHAPE, 1, nullptr);
        // No global voice is given here; the modulation rate test rebuilds the effect with one to
        // supply a tempo.
        fx = std::make_unique<ZQ_FX> (state, (float) rate, customData, nullptr);
        fx->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        // The first tempo call is what sets the delay lengths, as the hand-over test checks for a
        // fresh instance.
        fx->setTempoAndRate (120.0, rate);
    }

    // Through the host-notifying setter, as automation does.
    void set (const juce::String& id, float plain) { host.set (id, plain); }

    void run (juce::AudioBuffer<float>& b) { fx->process (b); }

    ParameterLayoutHost host;
    // Initialised from host, so host must stay declared above this member.
    std::shared_ptr<juce::AudioProcessorValueTreeState> state = host.parameters;
    juce::ValueTree customData;
    std::unique_ptr<ZQ_FX> fx;
};

// Deterministic for a given seed, with samples in [-0.5, 0.5) because nextFloat returns [0, 1).
juce::AudioBuffer<float> noise (int channels, int n, int seed)
{
    juce::AudioBuffer<float> b (channels, n);
    juce::Random rng (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, rng.nextFloat() - 0.5f);
    return b;
}

// Exact float comparison over a's size only, so b needs at least as many channels and samples as
// a.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

using S = ZQ_FX::Stage;
} // namespace

// Values 1 to 6 select a table row. Anything else (0, 7, negatives, non-numeric text, an absent
// property) falls back to order 1, and numeric text counts as its number.
TEST (ZQ_FX, orderTableAndBadValues)
{
    const S u1 = &ZQ_FX::modulation1Stage, u2 = &ZQ_FX::modulation2Stage, d = &ZQ_FX::delayStage, r = &ZQ_FX::reverbStage;
    struct Case
    {
        juce::var order;
        S slots[4];
    };
    const Case cases[] = {
        { 1, { u1, u2, d, r } }, // FPDR
        { 2, { u2, u1, d, r } }, // PFDR
        { 3, { u1, d, u2, r } }, // FDRP: unit 2 third, reverb last
        { 4, { d, r, u2, u1 } }, // DRPF
        { 5, { r, u1, d, u2 } }, // RFDP
        { 6, { u1, u2, r, d } }, // FPRD
        { 0, { u1, u2, d, r } },
        { 7, { u1, u2, d, r } },
        { -4, { u1, u2, d, r } },
        { "abc", { u1, u2, d, r } },
        { "5", { r, u1, d, u2 } }, // stored as text
        { juce::var(), { u1, u2, d, r } } // absent
    };

    Fixture f;
    // Every mix is well above the bypass threshold, so each slot shows its stage rather than the
    // bypass.
    for (auto id : { ids::MOD1_MIX, ids::MOD2_MIX, ids::DEL_MIX, ids::REV_MIX })
        f.set (id, 0.5f);

    for (const auto& c : cases)
    {
        // A void var stands for a missing property, so the property is removed rather than
        // written.
        if (c.order.isVoid())
            f.customData.removeProperty (ids::FX_ORDER, nullptr);
        else
            f.customData.setProperty (ids::FX_ORDER, c.order, nullptr);

        // The order alone rebuilds the chain at the next block.
        auto b = noise (2, 64, 1);
        f.run (b);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (f.fx->getChainSlot (s), c.slots[s]) << c.order.toString() << " slot " << s;
    }
}

// 0.009 bypasses unit 1 while 0.01 keeps unit 2, so the per-stage threshold lies between them.
TEST (ZQ_FX, mixThresholds)
{
    Fixture f;
    f.set (ids::MOD1_MIX, 0.009f);
    f.set (ids::MOD2_MIX, 0.01f);
    auto b = noise (2, 64, 2);
    f.run (b);
    EXPECT_EQ (f.fx->getChainSlot (0), S (&ZQ_FX::bypassStage));
    EXPECT_EQ (f.fx->getChainSlot (1), S (&ZQ_FX::modulation2Stage));
    EXPECT_EQ (f.fx->getChainSlot (2), S (&ZQ_FX::bypassStage)); // DEL_MIX 0
    EXPECT_EQ (f.fx->getChainSlot (3), S (&ZQ_FX::bypassStage)); // REV_MIX 0

    // FX_MIX at 0.001 or below: every slot bypassed, the output is the input at once, while
    // the FX mix ramp is still on its way down.
    for (auto id : { ids::MOD1_MIX, ids::DEL_MIX, ids::REV_MIX })
        f.set (id, 0.8f);
    // Both values bypass every slot and pass input bit for bit. The check runs for three blocks so
    // that it also covers the blocks where the FX mix ramp has not finished.
    for (float fxMix : { 0.001f, 0.0f })
    {
        f.set (ids::FX_MIX, fxMix);
        for (int block = 0; block < 3; ++block)
        {
            auto in = noise (2, 512, 10 + block);
            auto out = in;
            f.run (out);
            EXPECT_TRUE (sameSamples (in, out)) << fxMix << " block " << block;
        }
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (f.fx->getChainSlot (s), S (&ZQ_FX::bypassStage));
    }

    // Just above 0.001 the chain is rebuilt with unit 1 back in slot 0.
    f.set (ids::FX_MIX, 0.0011f);
    auto b2 = noise (2, 64, 3);
    f.run (b2);
    EXPECT_EQ (f.fx->getChainSlot (0), S (&ZQ_FX::modulation1Stage));
}

TEST (ZQ_FX, mixRampsTakeOneStepPerBlockOverTenMilliseconds)
{
    // Delay at full mix with a 16 s time: the processed signal is silent, so the output shows
    // (1 - m) of the constant input while the FX mix m ramps from 1 to 0.5.
    for (int blockSize : { 512, 32 })
    {
        Fixture f (44100.0, blockSize);
        f.set (ids::DEL_TIMEL, 512.0f);
        f.set (ids::DEL_TIMER, 2.0f);
        f.set (ids::DEL_MIX, 1.0f);
        f.set (ids::FX_MIX, 0.5f);

        // The ramp takes 441 steps, one per block whatever the block size. At block 1 m is 1 -
        // 0.5/441 ≈ 0.99887, so the output is ≈ 0.00113. From block 441 on, m holds at 0.5 and the
        // output at 0.5, and blocks 442 to 445 check that it stays there.
        for (int block = 1; block <= 445; ++block)
        {
            juce::AudioBuffer<float> b (2, blockSize);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, blockSize);
            f.run (b);

            const float m = block >= 441 ? 0.5f : 1.0f - 0.5f * (float) block / 441.0f;
            // Only the last sample of the right channel is read, where that block's ramp step is
            // in force.
            ASSERT_NEAR (b.getSample (1, blockSize - 1), 1.0f - m, 1.0e-4f) << blockSize << " block " << block;
        }
    }
}

TEST (ZQ_FX, delayMixJumpIsHeardInTheNextBlock)
{
    Fixture f;
    f.set (ids::DEL_TIMEL, 1.0f);
    // The first block runs at the default delay mix so that nothing is recorded before the jump.
    f.set (ids::DEL_COMB, 1.0f); // 13 samples at 120 beats per minute
    auto quiet = noise (2, 512, 4);
    f.run (quiet);

    f.set (ids::DEL_MIX, 0.5f);
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    b.setSample (0, 0, 1.0f);
    f.run (b);
    // With a 0.5 mix the dry impulse comes out at 0.5. The echoes at 13 and 26 samples are 0.5 and
    // 0.25, so the new mix applies from the first sample of this block.
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (b.getSample (0, 13), 0.5f);
    EXPECT_FLOAT_EQ (b.getSample (0, 26), 0.25f);
}

TEST (ZQ_FX, firstBlockSetsDelayLengthsAndTempoHandOverFollows)
{
    Fixture f;
    ZQ_FX fresh (f.state, 48000.0f, f.customData, nullptr);
    // -1 marks that no tempo has been set yet.
    EXPECT_EQ (fresh.currentTempo, -1.0f);
    fresh.prepare ({ 48000.0, 256, 2 });
    fresh.setTempoAndRate (120.0, 48000.0);
    // At 120 BPM and 48000 Hz: left 24000 samples (0.5 s), right 36000 (0.75 s).
    EXPECT_EQ (fresh.delay.getLeftDelay(), 24000);
    EXPECT_EQ (fresh.delay.getRightDelay(), 36000);

    fresh.setTempoAndRate (60.0, 48000.0);
    // Halving the tempo doubles the left length, from 24000 to 48000.
    EXPECT_EQ (fresh.delay.getLeftDelay(), 48000);

    // A rate change between preparations resizes the lines within what was reserved.
    fresh.setTempoAndRate (60.0, 44100.0);
    EXPECT_EQ (fresh.delay.getLineLength(), DelayLooper::lineLengthFor (44100.0));
    EXPECT_EQ (fresh.delay.getLeftDelay(), 48000); // recomputed only at the next tempo or time change
}

TEST (ZQ_FX, modulationRateFromTheTempoAtTheChange)
{
    Fixture f;
    auto voice = std::make_shared<GlobalVoice> (f.state, f.customData, std::make_shared<std::vector<double>> (128, 0.0), juce::ValueTree ("DATA"), std::vector<ModMatrixRow> (numModSources), juce::ValueTree());
    f.fx = std::make_unique<ZQ_FX> (f.state, 44100.0f, f.customData, voice);
    f.fx->prepare ({ 44100.0, 512, 2 });

    // At the fixture's 44100 Hz and with the voice's tempo, these values give 1 Hz, an increment
    // of 1/44100 per sample, and a rate base of 7.5 × 0.5 / 60 = 0.0625.
    f.set (ids::MOD1_BPM, 8.0f);
    f.set (ids::MOD1_FREQ, 1.0f);
    auto b = noise (2, 64, 5);
    f.run (b);
    EXPECT_NEAR (f.fx->getUnit (1).getLfo().frequency, 1.0, 1.0e-9);
    EXPECT_NEAR (f.fx->getUnit (1).getLfo().increment, 1.0 / 44100.0, 1.0e-12);
    EXPECT_NEAR (f.fx->getUnit (1).getLfo().rateBase, 7.5 * 0.5 / 60.0, 1.0e-12);

    // A later tempo change leaves the rate until MOD1_FREQ or MOD1_BPM changes again.
    voice->tempo = 60.0;
    f.run (b);
    EXPECT_NEAR (f.fx->getUnit (1).getLfo().frequency, 1.0, 1.0e-9);
    f.set (ids::MOD1_FREQ, 0.5f);
    f.run (b);
    // The frequency change makes the rate follow the new tempo of 60: 1.0 becomes 0.25.
    EXPECT_NEAR (f.fx->getUnit (1).getLfo().frequency, 0.25, 1.0e-6);

    f.set (ids::MOD2_BPM, 16.0f);
    f.run (b);
    EXPECT_NEAR (f.fx->getUnit (2).getLfo().frequency, 1.0, 1.0e-9);

    // A tempo that is not positive and finite leaves the rates alone.
    for (double bad : { 0.0, -90.0, std::numeric_limits<double>::quiet_NaN() })
    {
        voice->tempo = bad;
        // The BPM toggles from 16 to 32 and back, so each bad tempo comes with a real change
        // request, and the frequency must still stay at 1 Hz.
        f.set (ids::MOD2_BPM, 32.0f);
        f.run (b);
        EXPECT_NEAR (f.fx->getUnit (2).getLfo().frequency, 1.0, 1.0e-9) << bad;
        f.set (ids::MOD2_BPM, 16.0f);
        f.run (b);
    }
}

// Parameters and tree values written before prepare must all be in force right after it, with no
// block processed.
TEST (ZQ_FX, everyValueIsAppliedAtPrepare)
{
    ParameterLayoutHost host;
    auto state = host.parameters;
    juce::ValueTree customData (ids::CUSTOM_DATA);
    customData.setProperty (ids::FX_ORDER, 4, nullptr);
    customData.setProperty (ids::MOD1_MODE, 3, nullptr);
    customData.setProperty (ids::MOD2_MODE, 2, nullptr);
    customData.setProperty (ids::MOD1_SHAPE, 5, nullptr);

    ZQ_FX fx (state, 44100.0f, customData, nullptr);
    const auto set = [&] (const juce::String& id, float v)
    { auto* p = state->getParameter (id); p->setValueNotifyingHost (p->convertTo0to1 (v)); };
    set (ids::MOD1_DEPTH, 0.8f);
    set (ids::MOD2_FBK, -0.4f);
    set (ids::MOD1_MIX, 0.6f);
    set (ids::DEL_MIX, 0.3f);
    set (ids::DEL_COMB, 1.0f);
    set (ids::REVERB_TIME, 2.0f);

    fx.prepare ({ 44100.0, 512, 2 });

    EXPECT_EQ (fx.getUnit (1).getMode(), 3);
    EXPECT_NEAR (fx.getUnit (1).getPhaser().getDepth(), 0.8f, 1.0e-5f);
    EXPECT_NEAR (fx.getUnit (1).getPhaser().getMix(), 0.6f, 1.0e-5f);
    EXPECT_EQ (fx.getUnit (1).getLfo().shape, 5);
    EXPECT_NEAR (fx.getUnit (2).getChorus().getFeedback(), -0.4f, 1.0e-5f);
    EXPECT_TRUE (fx.delay.getComb());
    EXPECT_EQ (fx.getReverb().getCombLength (0, 0), 2232);
    // Order 4 puts the delay first and unit 1 last, matching the order table.
    EXPECT_EQ (fx.getEffectOrder(), 4);
    EXPECT_EQ (fx.getChainSlot (0), S (&ZQ_FX::delayStage));
    EXPECT_EQ (fx.getChainSlot (3), S (&ZQ_FX::modulation1Stage));
}

TEST (ZQ_FX, treeRequestsReachTheAudioThreadAtTheNextBlock)
{
    Fixture f;
    f.set (ids::MOD1_MIX, 1.0f);
    f.set (ids::MOD1_FBK, 0.9f);
    f.set (ids::MOD2_MIX, 0.0f);
    auto loud = noise (2, 512, 6);
    f.run (loud);

    // Mode 2 -> 3 -> 2 clears the chorus each time: silence in, silence out.
    f.customData.setProperty (ids::MOD1_MODE, 3, nullptr);
    // A tree write is only picked up when the next block runs.
    EXPECT_EQ (f.fx->getUnit (1).getMode(), 2); // not before the next block
    auto loud2 = noise (2, 512, 7);
    f.run (loud2);
    EXPECT_EQ (f.fx->getUnit (1).getMode(), 3);
    // The mode may be given as text.
    f.customData.setProperty (ids::MOD1_MODE, "2", nullptr);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    f.run (silence);
    // Unit 1 ran loud with feedback 0.9, so a silent output shows that the mode changes cleared
    // its memory.
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);

    f.customData.setProperty (ids::MOD2_SHAPE, 4, nullptr);
    f.run (silence);
    EXPECT_EQ (f.fx->getUnit (2).getLfo().shape, 4);

    // DEL_CLEAR: recorded echoes are gone at once.
    f.set (ids::MOD1_MIX, 0.0f);
    f.set (ids::DEL_MIX, 0.5f);
    f.set (ids::DEL_TIMEL, 1.0f); // 1,378 samples
    f.set (ids::DEL_TIME, 1.0f);
    auto burst = noise (2, 512, 8);
    f.run (burst);
    // Eight silent blocks cover more than the delay time, so any echo left over would show up.
    f.customData.setProperty (ids::DEL_CLEAR, 1, nullptr);
    for (int block = 0; block < 8; ++block)
    {
        silence.clear();
        f.run (silence);
        ASSERT_EQ (silence.getMagnitude (0, 512), 0.0f) << block;
    }
}

TEST (ZQ_FX, monoOutputAndOversizeBlocks)
{
    Fixture mono (44100.0, 512, 1);
    mono.set (ids::REV_MIX, 1.0f);
    mono.set (ids::DEL_MIX, 0.5f);
    mono.set (ids::MOD1_MIX, 0.5f);
    mono.set (ids::MOD2_MIX, 0.5f);
    auto b = noise (1, 512, 9);
    mono.run (b);
    // With one output channel only the first delay line is written.
    EXPECT_GT (mono.fx->delay.getWriteIndex (0), 0);
    EXPECT_EQ (mono.fx->delay.getWriteIndex (1), 0);

    // Longer and wider than prepared: processed in prepared pieces, extra channels untouched.
    auto big = noise (3, 2000, 10);
    const auto original = big;
    mono.run (big);
    // The write index passes 2000 because the 2000 samples come on top of the earlier 512,
    // processed in pieces of the prepared size.
    EXPECT_GT (mono.fx->delay.getWriteIndex (0), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (big.getSample (2, i), original.getSample (2, i));
}

TEST (ZQ_FX, tempoThatIsNotPositiveOrFiniteIsSurvived)
{
    Fixture f;
    for (auto id : { ids::MOD1_MIX, ids::MOD2_MIX, ids::DEL_MIX, ids::REV_MIX })
        f.set (id, 0.7f);
    f.set (ids::DEL_MOD, 1.0f);

    // The tiny 1e-12 tempo is included too. The last value, 120, checks that the effect still
    // works once a normal tempo returns.
    for (double bpm : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e-12, 120.0 })
    {
        f.fx->setTempoAndRate (bpm, 44100.0);
        f.set (ids::MOD1_FREQ, 0.5f);
        // The delay time toggles between 64 and 16 each pass, so every pass asks for new lengths
        // under the current tempo.
        f.set (ids::DEL_TIMEL, 64.0f);
        auto b = noise (2, 512, 11);
        f.run (b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << bpm;
        f.set (ids::DEL_TIMEL, 16.0f);
    }
}
