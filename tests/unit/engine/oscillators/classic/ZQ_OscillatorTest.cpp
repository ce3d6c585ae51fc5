#include "engine/oscillators/classic/ZQ_Oscillator.h"
#include "unit/support/SampleOscillatorFixture.h"
#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double sr = 48000.0;

// A module of oscillator 1 on the program's parameter state, CUSTOM_DATA tree and sample
// oscillator, with a play state and destination values standing in for the voice's.
struct ZQ_OscillatorTest : oscfixture::OscillatorTest
{
    SamplePlayState playState;
    std::shared_ptr<std::vector<double>> destinations = std::make_shared<std::vector<double>> (72, 0.0);

    void SetUp() override
    {
        OscillatorTest::SetUp();
        for (int i = 36; i <= 39; ++i)
            (*destinations)[(size_t) i] = 1.0;
        for (int i = 0; i < 9; ++i)
            playState.ratios[(size_t) i] = 100.0 * (i + 1);
        playState.pulseEnd = 1.0;
        setUnison (1);
    }

    void setUnison (int n) { change (ids::UNI_AMT1, (float) n); }

    // A parameter change, handed to the module as its voice hands on the shared value.
    void change (const juce::String& id, float realValue)
    {
        setParam (id, realValue);
        if (module != nullptr && ZQ_Oscillator::followedParameterIds (1).contains (id))
            module->parameterChanged (id, parameters->getRawParameterValue (id)->load());
    }

    std::unique_ptr<ZQ_Oscillator> makeModule()
    {
        auto m = std::make_unique<ZQ_Oscillator> (parameters, customData, ids1, osc, playState, destinations, TriOscUnit::DestinationIndices { 36, 37, 38, 39, 44, 46 });
        m->prepare (sr);
        module = m.get();
        return m;
    }

    ZQ_Oscillator* module = nullptr; // the last module made

    // Note start as the voice does it.
    static void startNote (ZQ_Oscillator& m, int fmMode = 1, bool fixed = true)
    {
        m.setFmMode (fmMode);
        m.setStartPhases (0.0, 0.0, 0.0);
        m.setFmPure (false);
        m.setFixedStartPhases (fixed);
        m.resetPhases();
    }

    std::pair<float, float> render (ZQ_Oscillator& m)
    {
        float l = 0.0f, r = 0.0f;
        m.renderSample (playState, l, r);
        return { l, r };
    }
};
} // namespace

TEST_F (ZQ_OscillatorTest, onlyTheFirstUnitRunsAtUnisonOne)
{
    auto m = makeModule();
    const double saw1 = m->getUnit (1).saw.phase;
    const double tri8 = m->getUnit (8).triangle.phase;

    startNote (*m, 1, false); // random phases for the active units only
    EXPECT_EQ (m->getUnit (1).saw.phase, saw1);
    EXPECT_EQ (m->getUnit (8).triangle.phase, tri8);

    const double saw0 = m->getUnit (0).saw.phase;
    for (int i = 0; i < 10; ++i)
        render (*m);
    EXPECT_NE (m->getUnit (0).saw.phase, saw0);
    EXPECT_EQ (m->getUnit (1).saw.phase, saw1);
    EXPECT_EQ (m->getUnit (1).saw.frequency, 0.0);

    // Unison 3: units 0 to 2 play, mixed with their gains.
    setUnison (3);
    auto trio = makeModule();
    startNote (*trio);
    EXPECT_EQ (trio->getUnit (2).saw.phase, 0.0);
    for (int i = 0; i < 20; ++i)
    {
        const auto [l, r] = render (*trio);
        auto unitSum = [&trio] (int index)
        {
            const auto& u = trio->getUnit (index);
            return u.triangle.output + u.saw.output + u.square.output + u.sub.output;
        };
        double expectedL = 0.0, expectedR = 0.0;
        for (int u = 0; u < 3; ++u)
        {
            expectedL += unitSum (u) * osc->getLeftGain (u);
            expectedR += unitSum (u) * osc->getRightGain (u);
        }
        EXPECT_NEAR (l, expectedL, 1e-9);
        EXPECT_NEAR (r, expectedR, 1e-9);
    }
    EXPECT_DOUBLE_EQ (trio->getUnit (2).saw.frequency, 300.0);
    EXPECT_EQ (trio->getUnit (3).saw.frequency, 0.0);
}

TEST_F (ZQ_OscillatorTest, frequenciesUpdateOnlyWhenTheKeyChangesWithFmOff)
{
    setUnison (3);
    auto m = makeModule();
    startNote (*m);
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 300.0);
    EXPECT_DOUBLE_EQ (m->getUnit (2).sub.frequency, 150.0);

    // Member 2 moves but members 0 and 1 do not: no update.
    playState.ratios[2] = 330.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 300.0);

    // Each of the three parameters resets the key.
    for (const auto* id : { &ids::UNI_DETUNE1, &ids::TRIOSC_FM_FREQ1, &ids::UNI_AMT1 })
    {
        SCOPED_TRACE (*id);
        playState.ratios[2] += 10.0;
        render (*m);
        EXPECT_NE (m->getUnit (2).saw.frequency, playState.ratios[2]);
        change (*id, *id == ids::UNI_AMT1 ? 4.0f : 0.5f);
        render (*m);
        EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, playState.ratios[2]);
    }

    // The key is the sum of the first two members: a change of member 0 updates all.
    playState.ratios[2] = 400.0;
    playState.ratios[0] = 110.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (0).saw.frequency, 110.0);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 400.0);

    // A steady pitch gives no update after the first sample, also after the next note start.
    startNote (*m);
    playState.ratios[2] = 500.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 400.0);

    // With FM on, every sample updates.
    startNote (*m, 10);
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 500.0);
    playState.ratios[2] = 520.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 520.0);
    EXPECT_EQ (m->getFmMode(), 10);
}

TEST_F (ZQ_OscillatorTest, phaseParametersReachAllNineUnits)
{
    auto m = makeModule();
    startNote (*m);

    struct Case
    {
        const juce::String* id;
        int osc;
    };
    const Case cases[] = { { &ids::TRIOSC_PHA_SIN1, 0 }, { &ids::TRIOSC_PHA_SAW1, 1 }, { &ids::TRIOSC_PHA_SQU1, 2 } };
    float value = 0.25f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.id);
        value += 0.125f;
        // Host automation may arrive on any thread.
        std::thread ([&]
                     { change (*c.id, value); })
            .join();
        const double stored = (double) parameters->getRawParameterValue (*c.id)->load();
        EXPECT_NEAR (stored, value, 1e-5);
        render (*m);

        for (int i = 0; i < 9; ++i)
        {
            const auto& u = m->getUnit (i);
            const KTV::Helpers::Skeleton& waveform = c.osc == 0 ? (const KTV::Helpers::Skeleton&) u.triangle : c.osc == 1 ? (const KTV::Helpers::Skeleton&) u.saw
                                                                                                                          : (const KTV::Helpers::Skeleton&) u.square;
            EXPECT_EQ (waveform.startPhase, stored) << i;
            // Unit 0 has played one sample since the jump.
            EXPECT_NEAR (waveform.phase, stored + (i == 0 ? 100.0 / sr : 0.0), 1e-12) << i;
        }
    }

    // Note start phases land in all nine units as well.
    m->setStartPhases (0.1, 0.2, 0.3);
    m->resetPhases();
    EXPECT_EQ (m->getUnit (7).triangle.startPhase, 0.1);
    EXPECT_EQ (m->getUnit (7).saw.startPhase, 0.2);
    EXPECT_EQ (m->getUnit (7).square.phase, 0.3);
    EXPECT_EQ (m->getUnit (0).square.phase, 0.3);
}

TEST_F (ZQ_OscillatorTest, outputLevelAppliesToEverySample)
{
    setUnison (2);
    auto plain = makeModule();
    auto scaled = makeModule();
    startNote (*plain);
    startNote (*scaled);
    scaled->setOutputLevel (0.5);

    for (int n = 0; n < 64; ++n)
    {
        if (n == 30)
            playState.ratios[0] = 170.0; // a frequency update within the run

        const auto a = render (*plain);
        const auto b = render (*scaled);
        ASSERT_EQ (b.first, (float) ((double) a.first * 0.5)) << n;
        ASSERT_EQ (b.second, (float) ((double) a.second * 0.5)) << n;
    }
    EXPECT_NE (render (*plain).first, 0.0f);

    // The module adds into what the voice passes in, then scales the sum.
    float l = 1.0f, r = 2.0f;
    scaled->setOutputLevel (0.0);
    scaled->renderSample (playState, l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST_F (ZQ_OscillatorTest, moduleModeFollowsTheTreeInAllUnits)
{
    auto m = makeModule();
    const juce::Identifier mode { ids::TRIOSC_MODE1 };

    customData.setProperty (mode, 4, nullptr);
    render (*m);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (m->getUnit (i).moduleMode, 4);

    customData.setProperty (juce::Identifier (ids::TRIOSC_MODE2), 7, nullptr); // the other oscillator's
    render (*m);
    EXPECT_EQ (m->getUnit (8).moduleMode, 4);

    customData.removeProperty (mode, nullptr); // reads as 0, which plays as mode 1
    render (*m);
    EXPECT_EQ (m->getUnit (8).moduleMode, 0);

    // Every note start applies the play state's mode again to the active units.
    playState.oscModuleMode = 3;
    m->resetPhases();
    EXPECT_EQ (m->getUnit (0).moduleMode, 3);
    EXPECT_EQ (m->getUnit (1).moduleMode, 0);
}

TEST_F (ZQ_OscillatorTest, fmModeReachesAllUnitsPureOnlyTheActiveOnes)
{
    setUnison (2);
    auto m = makeModule();
    m->setFmMode (2);
    m->setFmPure (true);
    m->resetPhases();

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (m->getUnit (i).fmMode, 2);
        EXPECT_EQ (m->getUnit (i).pure, i < 2);
        EXPECT_EQ (m->getUnit (i).fmRatio, i < 2 ? 1.0 : 16.0);
    }

    // Raising the count later finds the units beyond it with the FM mode, not the switch.
    setUnison (9);
    m->setFmMode (3);
    render (*m);
    EXPECT_EQ (m->getUnit (1).fmRatio, 2.0);
    EXPECT_EQ (m->getUnit (5).fmRatio, 8.0);
    EXPECT_EQ (m->getUnit (5).fmMode, 3);

    m->setFixedStartPhases (true);
    render (*m);
    EXPECT_TRUE (m->getUnit (8).fixedStartPhases);
}
