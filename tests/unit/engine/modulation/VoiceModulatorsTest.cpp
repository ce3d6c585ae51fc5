/*
 * Tests that ZQ_VoiceModulators copies each envelope's and LFO's host parameters into its own
 * generator, and only at the calls the tests make: updateEnvelopes at note start,
 * applyPendingChanges at block start, setSampleRate at preparation, and construction. Values set
 * on the host in between are only stored, even when set from another thread. The fixture builds a
 * fresh modulator set over a ModulatorTestHost at 44100 Hz for each test. The id table lets one
 * loop set and check all envelopes by index.
 */
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "unit/engine/modulation/ModulatorTestHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// References to the host's parameter ids for one envelope, so a loop over envelope indices can set
// and read them without naming each id.
struct EnvelopeParameterIds
{
    const juce::String& attack;
    const juce::String& decay;
    const juce::String& sustain;
    const juce::String& release;
    const juce::String& scale;
    const juce::String& shape;
    const juce::String& loop;
};

// In the order of ZQ_VoiceModulators::EnvelopeIndex.
const EnvelopeParameterIds envelopeParameters[] = {
    { ids::VOL_ATTACK1, ids::VOL_DECAY1, ids::VOL_SUSTAIN1, ids::VOL_RELEASE1, ids::VOL_SCALE1, ids::VOL_SHAPE1, ids::VOL_LOOP_MODE1 },
    { ids::VOL_ATTACK2, ids::VOL_DECAY2, ids::VOL_SUSTAIN2, ids::VOL_RELEASE2, ids::VOL_SCALE2, ids::VOL_SHAPE2, ids::VOL_LOOP_MODE2 },
    { ids::FIL_ATTACK, ids::FIL_DECAY, ids::FIL_SUSTAIN, ids::FIL_RELEASE, ids::FIL_SCALE, ids::FIL_SHAPE, ids::FIL_LOOP_MODE },
    { ids::ENV3_ATTACK, ids::ENV3_DECAY, ids::ENV3_SUSTAIN, ids::ENV3_RELEASE, ids::ENV3_SCALE, ids::ENV3_SHAPE, ids::ENV3_LOOP_MODE },
    { ids::ENV4_ATTACK, ids::ENV4_DECAY, ids::ENV4_SUSTAIN, ids::ENV4_RELEASE, ids::ENV4_SCALE, ids::ENV4_SHAPE, ids::ENV4_LOOP_MODE },
};

// Distinct in-range settings per envelope e and round r, so a value read from the wrong
// parameter shows.
struct EnvelopeSettings
{
    float attack, decay, sustain, release, scale, shape;
    bool loop;
};

// k = e + 5r differs for every envelope 0..4 and round 0..1. For example, e = 2 and r = 1 give k =
// 7, so attack 0.22, decay 0.265, sustain 0.33, release 0.275, scale 9, shape 2.7, and loop true
// because (2 + 1) % 2 is 1.
EnvelopeSettings settingsFor (int e, int r)
{
    const float k = (float) (e + 5 * r);
    return { 0.01f + 0.03f * k, 0.02f + 0.035f * k, 0.05f + 0.04f * k, 0.1f + 0.025f * k, 2.0f + k, 0.6f + 0.3f * k, ((e + r) % 2) == 1 };
}

class VoiceModulatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every expectation below that depends on the rate (fade increments, release rates)
        // assumes this 44100 Hz construction.
        modulators = std::make_unique<ZQ_VoiceModulators> (host.parameters, host.globalVoice, host.customData, 44100.0);
    }

    void TearDown() override { modulators.reset(); }

    void setEnvelopeParameters (int e, const EnvelopeSettings& s)
    {
        const auto& p = envelopeParameters[e];
        host.set (p.attack, s.attack);
        host.set (p.decay, s.decay);
        host.set (p.sustain, s.sustain);
        host.set (p.release, s.release);
        host.set (p.scale, s.scale);
        host.set (p.shape, s.shape);
        host.set (p.loop, s.loop ? 1.0f : 0.0f);
    }

    // Exact equality is checked against the host's stored value, and only sustain and scale are
    // also checked against the requested value. So those two must survive quantisation within
    // 1e-4, while loop is compared with the request directly.
    void expectEnvelopeHolds (int e, const EnvelopeSettings& s)
    {
        // The parameters quantise the values to their steps: compare with what they hold.
        const auto& p = envelopeParameters[e];
        const auto& env = modulators->envelopes[(size_t) e];
        EXPECT_EQ (env.attackTime, host.get (p.attack)) << "envelope " << e;
        EXPECT_EQ (env.decayTime, host.get (p.decay)) << "envelope " << e;
        EXPECT_EQ (env.sustainLevel, host.get (p.sustain)) << "envelope " << e;
        EXPECT_EQ (env.releaseTime, host.get (p.release)) << "envelope " << e;
        EXPECT_EQ (env.scale, host.get (p.scale)) << "envelope " << e;
        EXPECT_EQ (env.shapePower, host.get (p.shape)) << "envelope " << e;
        EXPECT_EQ (env.loop, s.loop) << "envelope " << e;
        EXPECT_NEAR (env.sustainLevel, s.sustain, 1.0e-4f) << "envelope " << e;
        EXPECT_NEAR (env.scale, s.scale, 1.0e-4f) << "envelope " << e;
    }

    ModulatorTestHost host;
    std::unique_ptr<ZQ_VoiceModulators> modulators;
};
} // namespace

TEST_F (VoiceModulatorsTest, eachEnvelopeTakesItsOwnParametersAtNoteStart)
{
    for (int e = 0; e < ZQ_VoiceModulators::numEnvelopes; ++e)
        setEnvelopeParameters (e, settingsFor (e, 0));

    // At 120 bpm a beat is 0.5 s, or 22050 samples, and a thirty-second note is an eighth of that:
    // 2756.25.
    host.globalVoice->setTempoInfo (120.0, 44100.0);
    modulators->updateEnvelopes();

    for (int e = 0; e < ZQ_VoiceModulators::numEnvelopes; ++e)
    {
        expectEnvelopeHolds (e, settingsFor (e, 0));
        const auto& env = modulators->envelopes[(size_t) e];
        // The cast through float expects the length to be held at float precision.
        EXPECT_EQ (env.thirtySecondLength, (double) (float) 2756.25);
        EXPECT_EQ (env.timeFactor, 1.0f);
    }
}

TEST_F (VoiceModulatorsTest, eachEnvelopeFollowsItsOwnParameterChangesAtTheBlockStart)
{
    // Envelopes take the default values first, so the round-1 values set next differ from what
    // they hold.
    modulators->updateEnvelopes();

    for (int e = 0; e < ZQ_VoiceModulators::numEnvelopes; ++e)
        setEnvelopeParameters (e, settingsFor (e, 1));

    // Stored only: an envelope stage never changes under the audio thread.
    EXPECT_NE (modulators->envelopes[3].sustainLevel, host.get (ids::ENV3_SUSTAIN));

    // This is the step that copies the stored round-1 values into all envelopes.
    modulators->applyPendingChanges();

    for (int e = 0; e < ZQ_VoiceModulators::numEnvelopes; ++e)
        expectEnvelopeHolds (e, settingsFor (e, 1));
}

TEST_F (VoiceModulatorsTest, envelopeFourSustainsAtItsOwnLevel)
{
    // Envelope 3's sustain is set to a different level, so envelope 4 reading the wrong id would
    // show as 0.8.
    host.set (ids::ENV3_SUSTAIN, 0.8f);
    host.set (ids::ENV4_SUSTAIN, 0.3f);
    // Zero attack and decay let ten samples be enough to reach the sustain stage.
    host.set (ids::ENV4_ATTACK, 0.0f);
    host.set (ids::ENV4_DECAY, 0.0f);
    modulators->updateEnvelopes();

    auto& env4 = modulators->envelopes[ZQ_VoiceModulators::envelope4];
    env4.start();
    for (int i = 0; i < 10; ++i)
        env4.getNextSample();

    EXPECT_EQ (env4.state, EnvelopeGenerator::sustain);
    EXPECT_NEAR (env4.level, 0.3f, 1.0e-6f);
}

TEST_F (VoiceModulatorsTest, releaseChangeDuringANoteTakesEffectAtOnce)
{
    modulators->updateEnvelopes();
    auto& env = modulators->envelopes[ZQ_VoiceModulators::ampEnvelope1];
    env.start();
    // The envelope is mid-note here, so the new release has to land on a running stage.
    env.getNextSample();

    host.set (ids::VOL_RELEASE1, 0.5f);
    modulators->applyPendingChanges();
    // 44100 * 30 * 0.5 = 661500, so the rate is one 661500th per sample.
    EXPECT_FLOAT_EQ (env.releaseRate, (float) (1.0 / (44100.0 * 30.0 * 0.5)));
}

TEST_F (VoiceModulatorsTest, lfoSettingsGoToTheirOwnLfo)
{
    host.set (ids::LFO1_LEVEL, 0.1f);
    host.set (ids::LFO2_LEVEL, 0.5f);
    host.set (ids::LFO3_LEVEL, 0.3f);
    host.set (ids::LFO4_LEVEL, 0.4f);
    host.set (ids::LFO1_FADE, 1.0f);
    host.set (ids::LFO2_FADE, -2.0f);
    host.set (ids::LFO3_FADE, 3.0f);
    host.set (ids::LFO4_FADE, -4.0f);
    host.set (ids::LFO1_RESET, 0.0f);
    host.set (ids::LFO2_RESET, 1.0f);
    host.set (ids::LFO3_RESET, 0.0f);
    host.set (ids::LFO4_RESET, 1.0f);
    modulators->applyPendingChanges();

    // LFOs 1, 3 and 4 keep their level in a separate base value and leave the generator's own
    // level at 1.0, as checked next for LFOs 1 and 3.
    EXPECT_NEAR (modulators->lfo1LevelBase, 0.1, 1.0e-6);
    EXPECT_NEAR (modulators->lfos[1].level, 0.5f, 1.0e-6f); // LFO 2's level is not modulated
    EXPECT_NEAR (modulators->lfo3LevelBase, 0.3, 1.0e-6);
    EXPECT_NEAR (modulators->lfo4LevelBase, 0.4, 1.0e-6);
    EXPECT_EQ (modulators->lfos[0].level, 1.0f);
    EXPECT_EQ (modulators->lfos[2].level, 1.0f);

    const double fades[] = { 1.0, -2.0, 3.0, -4.0 };
    const bool resets[] = { false, true, false, true };
    for (size_t n = 0; n < 4; ++n)
    {
        const auto& lfo = modulators->lfos[n];
        EXPECT_EQ (lfo.fadeAmount, fades[n]) << n;
        // The sign of the fade is kept in fadeAmount but ignored in the increment: fade -2 gives 1
        // / (2 * 0.0625 * 44100) = 1 / 5512.5.
        EXPECT_NEAR (lfo.fadeIncrement, 1.0 / (std::abs (fades[n]) * 0.0625 * 44100.0), 1.0e-15) << n;
        EXPECT_EQ (lfo.retrig, resets[n]) << n;
    }

    // LFO 2's level halves its output at once, also during a note.
    auto& lfo2 = modulators->lfos[1];
    lfo2.shape = LfoGenerator::square;
    // With no fade, a square's magnitude is just its level, so 0.5 shows the level applied.
    lfo2.fadeAmount = 0.0;
    EXPECT_EQ (std::abs (lfo2.getNextSample()), 0.5f);
}

TEST_F (VoiceModulatorsTest, lfosTakeTheirShapePropertiesAfterEveryPreparation)
{
    // Shapes reach the LFOs through the host's setShape rather than a parameter, and are read at
    // applyPendingChanges.
    const int shapes[] = { 5, 3, 7, 2 };
    for (int n = 0; n < 4; ++n)
        host.setShape (n, shapes[n]);

    modulators->applyPendingChanges();
    for (size_t n = 0; n < 4; ++n)
        EXPECT_EQ (modulators->lfos[n].shape, shapes[n]) << n;

    // A preparation keeps the panel's shapes (a restored project plays what it shows).
    for (double rate : { 48000.0, 48000.0, 96000.0 })
    {
        modulators->setSampleRate (rate);
        for (size_t n = 0; n < 4; ++n)
        {
            EXPECT_EQ (modulators->lfos[n].shape, shapes[n]) << n;
            EXPECT_EQ (modulators->lfos[n].sampleRate, rate);
            // After each preparation the phase increment is frequency divided by the new rate.
            EXPECT_DOUBLE_EQ (modulators->lfos[n].increment, modulators->lfos[n].frequency / rate);
        }
        EXPECT_EQ (modulators->warbleLfo.shape, LfoGenerator::meander);
        EXPECT_EQ (modulators->warbleLfo.sampleRate, rate);
        for (const auto& env : modulators->envelopes)
            EXPECT_DOUBLE_EQ (env.quickReleaseRate, 1.0 / (rate * 0.003));
    }

    // A voice built later starts with them as well.
    ZQ_VoiceModulators later (host.parameters, host.globalVoice, host.customData, 44100.0);
    for (size_t n = 0; n < 4; ++n)
        EXPECT_EQ (later.lfos[n].shape, shapes[n]) << n;
}

TEST_F (VoiceModulatorsTest, preparationRestartsOnlyLfosSetToRestart)
{
    host.set (ids::LFO1_RESET, 1.0f);
    host.set (ids::LFO3_RESET, 0.0f);
    modulators->applyPendingChanges();

    // A thousand samples move every phase away from 0, so a reset shows as a return to 0.
    for (auto& lfo : modulators->lfos)
        for (int i = 0; i < 1000; ++i)
            lfo.getNextSample();
    for (int i = 0; i < 1000; ++i)
        modulators->warbleLfo.getNextSample();

    const double lfo3Phase = modulators->lfos[2].phase;
    const double warblePhase = modulators->warbleLfo.phase;
    // A preparation at the unchanged rate still applies the per-LFO reset setting.
    modulators->setSampleRate (44100.0);

    EXPECT_EQ (modulators->lfos[0].phase, 0.0);
    EXPECT_EQ (modulators->lfos[2].phase, lfo3Phase);
    EXPECT_EQ (modulators->warbleLfo.phase, warblePhase); // not restarted by a preparation
}

TEST_F (VoiceModulatorsTest, voiceBuiltLaterStartsFromTheCurrentLfoSettings)
{
    host.set (ids::LFO2_LEVEL, 0.25f);
    host.set (ids::LFO3_FADE, 8.0f);
    host.set (ids::LFO4_RESET, 1.0f);

    // Construction reads the current LFO settings itself, with no applyPendingChanges call.
    ZQ_VoiceModulators later (host.parameters, host.globalVoice, host.customData, 44100.0);
    EXPECT_EQ (later.lfos[1].level, 0.25f);
    EXPECT_EQ (later.lfos[2].fadeAmount, 8.0);
    EXPECT_TRUE (later.lfos[3].retrig);
}

TEST_F (VoiceModulatorsTest, callbacksFromAnotherThreadOnlyStore)
{
    modulators->updateEnvelopes();
    auto& env = modulators->envelopes[ZQ_VoiceModulators::filterEnvelope];
    env.start();
    const int state = env.state;
    const float attack = env.attackTime;

    // The writes happen on another thread, and join makes them complete before the checks read
    // anything.
    std::thread automation ([this]
                            {
        host.set (ids::FIL_ATTACK, 0.9f);
        host.set (ids::FIL_SUSTAIN, 1.0f);
        host.set (ids::LFO2_LEVEL, 0.75f); });
    automation.join();
    host.setShape (0, 6); // tree changes come on the message thread

    // Nothing changes yet: the running stage, the attack time and LFO 2's default level all stay
    // until the next block start.
    EXPECT_EQ (env.state, state);
    EXPECT_EQ (env.attackTime, attack);
    EXPECT_EQ (modulators->lfos[1].level, 1.0f);

    // The stored thread writes and the shape change all take effect here together.
    modulators->applyPendingChanges();
    EXPECT_EQ (env.attackTime, host.get (ids::FIL_ATTACK));
    EXPECT_EQ (modulators->lfos[1].level, 0.75f);
    EXPECT_EQ (modulators->lfos[0].shape, LfoGenerator::sampleAndHold);
}
