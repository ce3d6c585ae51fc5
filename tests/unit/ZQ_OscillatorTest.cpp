/*
 * Builds a ZQ_Oscillator over a parameter state held by a stub processor, a custom data tree,
 * unison and play-state pointers into the fixture's own fields, and a shared destination vector,
 * then renders it one sample at a time. Because the module reads those fields through pointers, a
 * test steers it between renders by assigning fixture members such as ratios, unisonCount or
 * moduleMode. The expected call order is makeModule, which prepares at 48 kHz, then startNote,
 * which ends in resetPhases, then renderSample. The checks read each unit's triangle, saw, square
 * and sub state through getUnit.
 */
#include "engine/ZQ_Oscillator.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/ParameterLayout.h"
#include <gtest/gtest.h>

#include <thread>

namespace
{
    // A processor that only carries a parameter state with the module's parameters.
    struct ParameterHost : juce::AudioProcessor
    {
        // Each override is a no-op or a fixed answer; the class only gives
        // AudioProcessorValueTreeState a processor to attach its parameters to.
        const juce::String getName() const override { return "host"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // The layout is built from an empty matrix index tree and an empty row table, so the parameter
    // state holds the module's parameters with no modulation matrix rows.
    juce::AudioProcessorValueTreeState::ParameterLayout moduleParameters()
    {
        juce::ValueTree matrixIndex;
        std::vector<ModMatrixRow> matrixTable;
        return createParameterLayout (matrixIndex, matrixTable);
    }

    // initOscillatorIds fills the id sets of both oscillators; 1 selects the first, and any other
    // value selects the second.
    OscillatorIds oscillatorIds (int oscillator)
    {
        OscillatorIds a, b;
        initOscillatorIds (a, b);
        return oscillator == 1 ? a : b;
    }

    // Unit 0 plays at 100 Hz, so it advances 100 / 48000 of a cycle per sample, which the phase
    // test relies on.
    constexpr double sr = 48000.0;

    struct ZQ_OscillatorTest : ::testing::Test
    {
        ParameterHost host;
        // It is a shared_ptr because the module takes shared ownership; it is initialised after
        // host, which it attaches to, because members are built in declaration order.
        std::shared_ptr<juce::AudioProcessorValueTreeState> parameters = std::make_shared<juce::AudioProcessorValueTreeState> (host, nullptr, "Parameters", moduleParameters());
        // The module reads its mode from a property of this tree, which the mode test sets and
        // removes.
        juce::ValueTree customData { ids::CUSTOM_DATA };

        // The voice's and the sample oscillator's fields the module reads.
        double pulseEnd = 1.0;
        // There are nine entries, one per unit; the constructor sets unit i to 100 * (i + 1), so
        // unit 2 expects 300 Hz.
        std::vector<double> ratios = std::vector<double> (9, 0.0);
        int moduleMode = 1;
        int unisonCount = 1;
        std::array<double, 9> leftGains {}, rightGains {};
        // There are 72 slots; the constructor sets slots 36 to 39 to 1.0, which are the first four
        // indices handed to the module as its destinations.
        std::shared_ptr<std::vector<double>> destinations = std::make_shared<std::vector<double>> (72, 0.0);

        ZQ_OscillatorTest()
        {
            for (int i = 36; i <= 39; ++i)
                (*destinations)[(size_t) i] = 1.0;
            // Every unit gets a gain of 0.01 on both sides unless a test narrows the gains.
            leftGains.fill (0.01);
            rightGains.fill (0.01);
            for (int i = 0; i < 9; ++i)
                ratios[(size_t) i] = 100.0 * (i + 1);
        }

        // Each call builds a new module pointing at the same fixture fields, so two modules from
        // one fixture see the same ratios, mode and unison count.
        std::unique_ptr<ZQ_Oscillator> makeModule()
        {
            auto m = std::make_unique<ZQ_Oscillator> (parameters,
                                                      customData,
                                                      oscillatorIds (1),
                                                      ZQ_Oscillator::UnisonRefs { &unisonCount, leftGains.data(), rightGains.data() },
                                                      TriOscUnit::PlayStateRefs { &pulseEnd, &ratios, &moduleMode },
                                                      destinations,
                                                      TriOscUnit::DestinationIndices { 36, 37, 38, 39, 44, 46 });
            // The module is prepared before it is returned, so a test can render at once.
            m->prepare (sr);
            return m;
        }

        // Note start as the voice does it.
        static void startNote (ZQ_Oscillator& m, int fmMode = 1, bool fixed = true)
        {
            m.setFmMode (fmMode);
            m.setStartPhases (0.0, 0.0, 0.0);
            m.setFmPure (false);
            m.setFixedStartPhases (fixed);
            // resetPhases comes last because the tests show it is the call that carries the start
            // phases, the pure flag and the play-state mode into the units.
            m.resetPhases();
        }

        void setParameter (const juce::String& id, float value)
        {
            auto* p = parameters->getParameter (id);
            // convertTo0to1 maps the plain value into the normalised range that
            // setValueNotifyingHost takes, for example the unison amount of 5.
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // The sample starts from zero because the module adds into the values it is given.
        static std::pair<float, float> render (ZQ_Oscillator& m)
        {
            float l = 0.0f, r = 0.0f;
            m.renderSample (l, r);
            return { l, r };
        }
    };
}

TEST_F (ZQ_OscillatorTest, onlyTheFirstUnitRunsAtUnisonOne)
{
    auto m = makeModule();
    // These phases of idle units are recorded before the note starts, so later checks show that
    // nothing touched them.
    const double saw1 = m->getUnit (1).saw.phase;
    const double tri8 = m->getUnit (8).triangle.phase;

    // Without fixed start phases, only unit 0 is active at unison 1, so units 1 and 8 keep the
    // phases recorded above.
    startNote (*m, 1, false); // random phases for the active units only
    EXPECT_EQ (m->getUnit (1).saw.phase, saw1);
    EXPECT_EQ (m->getUnit (8).triangle.phase, tri8);

    const double saw0 = m->getUnit (0).saw.phase;
    for (int i = 0; i < 10; ++i)
        render (*m);
    EXPECT_NE (m->getUnit (0).saw.phase, saw0);
    EXPECT_EQ (m->getUnit (1).saw.phase, saw1);
    // An idle unit is never given a frequency.
    EXPECT_EQ (m->getUnit (1).saw.frequency, 0.0);

    // Unison 3: units 0 to 2 play, mixed with their gains.
    unisonCount = 3;
    // Assigning three values zero-fills the rest, so left hears only unit 0 and right hears only
    // unit 2.
    leftGains = { 0.01, 0.0, 0.0 };
    rightGains = { 0.0, 0.0, 0.01 };
    auto trio = makeModule();
    startNote (*trio);
    // With fixed phases, the third unit starts at 0 rather than at a random value.
    EXPECT_EQ (trio->getUnit (2).saw.phase, 0.0);
    for (int i = 0; i < 20; ++i)
    {
        const auto [l, r] = render (*trio);
        // A unit's contribution is the sum of its four outputs, before gain.
        auto unitSum = [&trio] (int i)
        {
            const auto& u = trio->getUnit (i);
            return u.triangle.output + u.saw.output + u.square.output + u.sub.output;
        };
        // Unit 1 has a zero gain on both sides, so each channel is a single unit's sum times 0.01.
        EXPECT_NEAR (l, 0.01 * unitSum (0), 1e-9);
        EXPECT_NEAR (r, 0.01 * unitSum (2), 1e-9);
    }
    EXPECT_DOUBLE_EQ (trio->getUnit (2).saw.frequency, 300.0);
    EXPECT_EQ (trio->getUnit (3).saw.frequency, 0.0);
}

TEST_F (ZQ_OscillatorTest, frequenciesUpdateOnlyWhenTheKeyChangesWithFmOff)
{
    unisonCount = 3;
    auto m = makeModule();
    startNote (*m);
    render (*m);
    // The sub runs at half the saw frequency: 300 Hz gives 150 Hz.
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 300.0);
    EXPECT_DOUBLE_EQ (m->getUnit (2).sub.frequency, 150.0);

    // Member 2 moves but members 0 and 1 do not: no update.
    ratios[2] = 330.0;
    render (*m);
    // The key is ratios[0] + ratios[1] = 100 + 200 = 300, which is unchanged, so unit 2 stays at
    // 300 Hz although its ratio is 330.
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 300.0);

    // Each of the three parameters resets the key.
    for (const auto* id : { &ids::UNI_DETUNE1, &ids::TRIOSC_FM_FREQ1, &ids::UNI_AMT1 })
    {
        SCOPED_TRACE (*id);
        // Each pass raises unit 2's ratio by 10 (to 340, then 350, then 360); a render without a
        // parameter change leaves the frequency stale.
        ratios[2] += 10.0;
        render (*m);
        EXPECT_NE (m->getUnit (2).saw.frequency, ratios[2]);
        // The unison amount takes a count-like 5; the other two parameters take 0.5 in their own
        // units.
        setParameter (*id, *id == ids::UNI_AMT1 ? 5.0f : 0.5f);
        // The count is set back to three so that the render below still covers unit 2.
        unisonCount = 3;
        render (*m);
        EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, ratios[2]);
    }

    // The key is the sum of the first two members: a change of member 0 updates all.
    ratios[2] = 400.0;
    // The key moves from 300 to 110 + 200 = 310, so every unit refreshes, and unit 2 picks up the
    // 400 that was set just above.
    ratios[0] = 110.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (0).saw.frequency, 110.0);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 400.0);

    // A steady pitch gives no update after the first sample, also after the next note start.
    startNote (*m);
    // The key stays at 310 across the note start, so unit 2 keeps 400 Hz while its ratio says 500.
    ratios[2] = 500.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 400.0);

    // With FM on, every sample updates.
    startNote (*m, 10);
    // Any FM mode other than 1 refreshes every unit on every sample, so a change of ratios[2]
    // alone is picked up.
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 500.0);
    ratios[2] = 520.0;
    render (*m);
    EXPECT_DOUBLE_EQ (m->getUnit (2).saw.frequency, 520.0);
    EXPECT_EQ (m->getFmMode(), 10);
}

TEST_F (ZQ_OscillatorTest, phaseParametersReachAllNineUnits)
{
    auto m = makeModule();
    startNote (*m);

    struct Case { const juce::String* id; int osc; };
    // Case osc 0 checks the triangle, 1 the saw and 2 the square.
    const Case cases[] = { { &ids::TRIOSC_PHA_SIN1, 0 }, { &ids::TRIOSC_PHA_SAW1, 1 }, { &ids::TRIOSC_PHA_SQU1, 2 } };
    // The loop raises this value before each case, so the three parameters receive 0.375, 0.5 and
    // 0.625.
    float value = 0.25f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.id);
        value += 0.125f;
        // Host automation may arrive on any thread.
        std::thread ([&] { setParameter (*c.id, value); }).join();
        // Checks compare against the value that was stored rather than the one sent, because the
        // round trip through the normalised range may round it.
        const double stored = (double) parameters->getRawParameterValue (*c.id)->load();
        EXPECT_NEAR (stored, value, 1e-5);
        render (*m);

        for (int i = 0; i < 9; ++i)
        {
            const auto& u = m->getUnit (i);
            const KTV::Helpers::Skeleton& osc = c.osc == 0 ? (const KTV::Helpers::Skeleton&) u.triangle : c.osc == 1 ? (const KTV::Helpers::Skeleton&) u.saw : (const KTV::Helpers::Skeleton&) u.square;
            // Idle units 1 to 8 take the start phase too, not only the active unit.
            EXPECT_EQ (osc.startPhase, stored) << i;
            // Unit 0 has played one sample since the jump.
            EXPECT_NEAR (osc.phase, stored + (i == 0 ? 100.0 / sr : 0.0), 1e-12) << i;
        }
    }

    // Note start phases land in all nine units as well.
    m->setStartPhases (0.1, 0.2, 0.3);
    // The start phases are applied by resetPhases; the inactive unit 7 receives them as well.
    m->resetPhases();
    EXPECT_EQ (m->getUnit (7).triangle.startPhase, 0.1);
    EXPECT_EQ (m->getUnit (7).saw.startPhase, 0.2);
    // The square's running phase is set to its start phase straight away.
    EXPECT_EQ (m->getUnit (7).square.phase, 0.3);
    EXPECT_EQ (m->getUnit (0).square.phase, 0.3);
}

TEST_F (ZQ_OscillatorTest, outputLevelAppliesToEverySample)
{
    unisonCount = 2;
    // The two modules share every fixture field, so the ratio change at sample 30 reaches both on
    // the same sample.
    auto plain = makeModule();
    auto scaled = makeModule();
    startNote (*plain);
    startNote (*scaled);
    scaled->setOutputLevel (0.5);

    for (int n = 0; n < 64; ++n)
    {
        // This moves the key from 300 to 170 + 200 = 370, which forces a frequency refresh partway
        // through the run.
        if (n == 30)
            ratios[0] = 170.0; // a frequency update within the run

        const auto a = render (*plain);
        const auto b = render (*scaled);
        // The comparison is exact: the scaled output must equal the plain output times 0.5,
        // computed in double and rounded to float.
        ASSERT_EQ (b.first, (float) ((double) a.first * 0.5)) << n;
        ASSERT_EQ (b.second, (float) ((double) a.second * 0.5)) << n;
    }
    // A non-silent plain output keeps the comparison above from passing as 0 == 0.
    EXPECT_NE (render (*plain).first, 0.0f);

    // The module adds into what the voice passes in, then scales the sum.
    float l = 1.0f, r = 2.0f;
    // A level of zero clears the passed-in 1 and 2 as well, so the scaling covers the voice's
    // input, not just the module's own part.
    scaled->setOutputLevel (0.0);
    scaled->renderSample (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST_F (ZQ_OscillatorTest, moduleModeFollowsTheTreeInAllUnits)
{
    auto m = makeModule();
    // This is the mode property of oscillator 1, the id set makeModule passes.
    const juce::Identifier mode { ids::TRIOSC_MODE1 };

    // A change in the tree reaches the units at the next render, not when it is set.
    customData.setProperty (mode, 4, nullptr);
    render (*m);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (m->getUnit (i).moduleMode, 4);

    // Only oscillator 1's property is read, so unit 8 keeps mode 4.
    customData.setProperty (juce::Identifier (ids::TRIOSC_MODE2), 7, nullptr); // the other oscillator's
    render (*m);
    EXPECT_EQ (m->getUnit (8).moduleMode, 4);

    customData.removeProperty (mode, nullptr); // reads as 0, which plays as mode 1
    render (*m);
    EXPECT_EQ (m->getUnit (8).moduleMode, 0);

    // Every note start applies the play state's mode again to the active units.
    moduleMode = 3;
    // resetPhases writes the play-state mode into active unit 0 only; unit 1 keeps the 0 read from
    // the tree.
    m->resetPhases();
    EXPECT_EQ (m->getUnit (0).moduleMode, 3);
    EXPECT_EQ (m->getUnit (1).moduleMode, 0);
}

TEST_F (ZQ_OscillatorTest, fmModeReachesAllUnitsPureOnlyTheActiveOnes)
{
    unisonCount = 2;
    auto m = makeModule();
    // The FM mode is set with two active units and the pure switch on.
    m->setFmMode (2);
    m->setFmPure (true);
    m->resetPhases();

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (m->getUnit (i).fmMode, 2);
        EXPECT_EQ (m->getUnit (i).pure, i < 2);
        // Under mode 2, pure units carry a ratio of 1.0 and the others 16.0.
        EXPECT_EQ (m->getUnit (i).fmRatio, i < 2 ? 1.0 : 16.0);
    }

    // Raising the count later finds the units beyond it with the FM mode, not the switch.
    unisonCount = 9;
    // Units 1 and 5 now report 2.0 and 8.0, and the earlier pure state shows nowhere.
    m->setFmMode (3);
    render (*m);
    EXPECT_EQ (m->getUnit (1).fmRatio, 2.0);
    EXPECT_EQ (m->getUnit (5).fmRatio, 8.0);
    EXPECT_EQ (m->getUnit (5).fmMode, 3);

    // The fixed-phase flag reaches unit 8 at the next render.
    m->setFixedStartPhases (true);
    render (*m);
    EXPECT_TRUE (m->getUnit (8).fixedStartPhases);
}
