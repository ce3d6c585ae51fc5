#include "engine/oscillators/classic/TriOscUnit.h"
#include "processor/OscillatorIds.h"
#include "processor/RandomSources.h"
#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <thread>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double sr = 48000.0;

// The parts of a voice that a unit reads: its play state and the destination values.
struct VoiceFields
{
    SamplePlayState state;
    std::shared_ptr<std::vector<double>> destinations = std::make_shared<std::vector<double>> (72, 0.0);

    VoiceFields()
    {
        state.pulseEnd = 1.0;
        for (int i = 36; i <= 39; ++i)
            (*destinations)[(size_t) i] = 1.0; // oscillator 1's four gains
    }

    double& fmLevel() { return (*destinations)[44]; }
    double& fmFrequency() { return (*destinations)[46]; }
};

const TriOscUnit::DestinationIndices osc1Indices { 36, 37, 38, 39, 44, 46 };

// What the module's prepare does for each unit.
void prepare (TriOscUnit& u, double rate)
{
    u.sampleRate = rate;
    u.highestFrequency = 0.4999 * rate;
    u.triangle.setSampleRate (rate);
    u.saw.setSampleRate (rate);
    u.square.setSampleRate (rate);
    u.sub.setSampleRate (rate);
    u.modulator.setSampleRate (rate);
}

struct TriOscUnitTest : ::testing::Test
{
    VoiceFields voice;

    std::unique_ptr<TriOscUnit> makeUnit (int member = 0)
    {
        auto u = std::make_unique<TriOscUnit> (voice.state, voice.destinations, OscillatorIds(), osc1Indices, member);
        prepare (*u, sr);
        u->fixedStartPhases = true;
        u->resetPhases();
        return u;
    }

    struct Phases
    {
        double tri, saw, squ, sub;
    };
    static Phases phasesOf (const TriOscUnit& u) { return { u.triangle.phase, u.saw.phase, u.square.phase, u.sub.phase }; }
};
} // namespace

TEST_F (TriOscUnitTest, subModeIsAHalfFrequencySine)
{
    voice.state.ratios[0] = 480.0;
    voice.state.oscModuleMode = 5;
    (*voice.destinations)[39] = 0.8;
    auto u = makeUnit();
    EXPECT_EQ (u->moduleMode, 5);

    u->updateFrequencies();
    for (int n = 1; n <= 200; ++n)
        ASSERT_NEAR (u->renderSample(), 0.5 * 0.8 * std::sin (twoPi * 240.0 / sr * n), 1e-6) << n;
}

TEST_F (TriOscUnitTest, fourOscillatorSumAtKnownPhases)
{
    voice.state.ratios[0] = 480.0; // increment 0.01 cycles
    auto u = makeUnit();
    u->updateFrequencies();
    u->triangle.phase = 0.24; // -> 0.25: 0
    u->saw.phase = 0.74; // -> 0.75: +0.25
    u->square.phase = 0.19; // -> 0.2 with width 0.5: +0.5
    u->sub.phase = twoPi / 4.0 - twoPi * 0.005; // -> pi/2: +0.5
    EXPECT_NEAR (u->renderSample(), 0.0 + 0.25 + 0.5 + 0.5, 1e-6);
    EXPECT_DOUBLE_EQ (u->square.pulseWidth, 0.5);
}

TEST_F (TriOscUnitTest, pulseEndSetsTheSquaresWidth)
{
    voice.state.ratios[0] = 480.0;
    voice.state.oscModuleMode = 4;
    struct Case
    {
        double pulseEnd;
        double phase;
        float expected;
    };
    const Case cases[] = { { 0.0, 0.2, 0.0f }, { 0.0, 0.7, 0.0f }, { 1.0, 0.2, 0.5f }, { 1.0, 0.7, -0.5f }, { 0.5, 0.2, 0.5f }, { 0.5, 0.3, 0.0f }, { 0.5, 0.7, -0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pulse end " << c.pulseEnd << " phase " << c.phase);
        voice.state.pulseEnd = c.pulseEnd;
        auto u = makeUnit();
        u->updateFrequencies();
        u->square.phase = c.phase - 0.01;
        EXPECT_FLOAT_EQ ((float) u->renderSample(), c.expected);
        EXPECT_DOUBLE_EQ (u->square.pulseWidth, 0.5 * c.pulseEnd);
    }
}

TEST_F (TriOscUnitTest, moduleModesChooseTheHeardWaveforms)
{
    // Slots per mode (triangle, saw, square, sub); anything outside 1..12 acts as mode 1.
    struct Case
    {
        int mode;
        bool tri, saw, squ, sub;
    };
    const Case cases[] = {
        { 1, 1, 1, 1, 1 },
        { 2, 1, 0, 0, 0 },
        { 3, 0, 1, 0, 0 },
        { 4, 0, 0, 1, 0 },
        { 5, 0, 0, 0, 1 },
        { 6, 1, 1, 0, 0 },
        { 7, 1, 0, 1, 0 },
        { 8, 1, 0, 0, 1 },
        { 9, 0, 1, 1, 0 },
        { 10, 0, 1, 0, 1 },
        { 11, 0, 0, 1, 1 },
        { 12, 1, 1, 1, 0 },
        { 0, 1, 1, 1, 1 },
        { 13, 1, 1, 1, 1 },
        { -4, 1, 1, 1, 1 },
    };
    voice.state.ratios[0] = 100.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        voice.state.oscModuleMode = c.mode;
        auto u = makeUnit();
        EXPECT_EQ (u->moduleMode, c.mode);

        // A silent waveform gets no frequency and is not advanced.
        u->updateFrequencies();
        EXPECT_EQ (u->triangle.frequency != 0.0, c.tri);
        EXPECT_EQ (u->saw.frequency != 0.0, c.saw);
        EXPECT_EQ (u->square.frequency != 0.0, c.squ);
        EXPECT_EQ (u->sub.frequency != 0.0, c.sub);

        for (int i = 0; i < 10; ++i)
            u->renderSample();
        const auto p = phasesOf (*u);
        EXPECT_EQ (p.tri != 0.0, c.tri);
        EXPECT_EQ (p.saw != 0.0, c.saw);
        EXPECT_EQ (p.squ != 0.0, c.squ);
        EXPECT_EQ (p.sub != 0.0, c.sub);
    }

    // An unknown mode sounds exactly as mode 1.
    voice.state.oscModuleMode = 1;
    auto a = makeUnit();
    voice.state.oscModuleMode = 99;
    auto b = makeUnit();
    a->updateFrequencies();
    b->updateFrequencies();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (a->renderSample(), b->renderSample());
}

TEST_F (TriOscUnitTest, fmRatioTable)
{
    auto u = makeUnit();
    struct Case
    {
        int mode;
        double impure, pure;
    };
    const Case cases[] = {
        { 2, 16, 1 },
        { 3, 8, 2 },
        { 6, 16, 16 },
        { 8, 16, 16 },
        { 9, 4, 4 },
        { 12, 4, 4 },
        { 14, 8, 8 },
        { 15, 8, 8 },
        { 16, 8, 8 },
        { 17, 8, 8 },
        { 18, 8, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        u->pure = false;
        u->setFmMode (c.mode);
        EXPECT_EQ (u->fmMode, c.mode);
        EXPECT_EQ (u->fmRatio, c.impure);
        u->pure = true;
        u->setFmMode (c.mode);
        EXPECT_EQ (u->fmRatio, c.pure);
    }

    // The modes that do not read the ratio leave it as it was.
    for (int m : { 1, 4, 5, 7, 10, 11, 13, 0, 19 })
    {
        SCOPED_TRACE (m);
        u->pure = false;
        u->setFmMode (9);
        u->setFmMode (m);
        EXPECT_EQ (u->fmMode, m);
        EXPECT_EQ (u->fmRatio, 4.0);
    }
}

TEST_F (TriOscUnitTest, modulatorFrequencyPerFmMode)
{
    voice.state.ratios[0] = 100.0;
    voice.fmFrequency() = 0.5;
    const double H = 0.4999 * sr;
    struct Case
    {
        int mode;
        double expected;
    };
    const Case cases[] = {
        { 2, 0.5 * 16 * 100 },
        { 3, 0.5 * 8 * 100 },
        { 6, 0.5 * 16 * 100 },
        { 8, 0.5 * 16 * 100 },
        { 9, 0.5 * 4 * 100 },
        { 12, 0.5 * 4 * 100 },
        { 14, 0.5 * 8 * 100 },
        { 18, 0.5 * 8 * 100 },
        { 4, H * 0.25 * 0.5 },
        { 5, H * 0.05 * 0.5 },
        { 7, H * 0.05 * 0.5 },
        { 10, H * 0.5 },
        { 11, H * 0.01 * 0.5 },
        { 13, H * 0.01 * 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto u = makeUnit();
        u->setFmMode (c.mode);
        u->updateFrequencies();
        EXPECT_DOUBLE_EQ (u->modulator.frequency, c.expected);
    }

    // Limited to the highest frequency; OFF and unknown modes leave the modulator alone.
    voice.fmFrequency() = 100.0;
    for (int m : { 2, 10 })
    {
        auto u = makeUnit();
        u->setFmMode (m);
        u->updateFrequencies();
        EXPECT_DOUBLE_EQ (u->modulator.frequency, H);
    }
    for (int m : { 1, 0, 19 })
    {
        auto u = makeUnit();
        u->modulator.setFrequency (123.0);
        u->setFmMode (m);
        u->updateFrequencies();
        EXPECT_DOUBLE_EQ (u->modulator.frequency, 123.0);
    }
}

TEST_F (TriOscUnitTest, carrierFrequenciesPerFmMode)
{
    voice.state.ratios[0] = 200.0;
    voice.fmLevel() = 0.5;
    struct Case
    {
        int mode;
        bool pure;
        double tri, saw, squ, sub;
    };
    // The modulator value m is set to 0.5 before the update: base = f (L m + 1) = 250, or f m = 100 when pure.
    const Case cases[] = {
        { 1, false, 200, 200, 200, 100 },
        { 2, false, 250, 250, 250, 125 },
        { 5, true, 100, 100, 100, 50 },
        { 6, false, 250, 200, 200, 125 },
        { 7, true, 100, 200, 200, 50 },
        { 8, false, 200, 200, 200, 100 },
        { 13, false, 200, 200, 200, 100 },
        { 14, false, 200, 200, 200, 200 }, // sync: the sub is not halved
        { 17, false, 200, 200, 200, 200 },
        { 0, false, 200, 200, 200, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto u = makeUnit();
        u->pure = c.pure;
        u->setFmMode (c.mode);
        u->modulatorValue = 0.5;
        u->updateFrequencies();
        EXPECT_DOUBLE_EQ (u->triangle.frequency, c.tri);
        EXPECT_DOUBLE_EQ (u->saw.frequency, c.saw);
        EXPECT_DOUBLE_EQ (u->square.frequency, c.squ);
        EXPECT_DOUBLE_EQ (u->sub.frequency, c.sub);
        EXPECT_DOUBLE_EQ (u->baseFrequency, c.tri);
    }
}

TEST_F (TriOscUnitTest, pureFmRunsThePhaseBackwards)
{
    voice.state.ratios[0] = 480.0;
    voice.state.oscModuleMode = 3;
    auto u = makeUnit();
    u->pure = true;
    u->setFmMode (2);
    u->modulatorValue = -1.0;
    u->updateFrequencies();
    EXPECT_DOUBLE_EQ (u->saw.frequency, -480.0);
    u->renderSample(); // the modulator moves on, the saw wraps below 0
    EXPECT_NEAR (u->saw.phase, 0.99, 1e-12);
}

TEST_F (TriOscUnitTest, ringFactorAppliesToTheSlotsThePartNames)
{
    voice.state.ratios[0] = 300.0;
    voice.fmLevel() = 0.7;
    voice.fmFrequency() = 0.3;

    // Output of mode `ring` divided by the plain output of the same waveforms is the ring
    // factor g = 1 + L m where the mode rings that slot, 1 where it does not.
    struct Case
    {
        int moduleMode;
        int fmMode;
        bool pure;
        bool ringed;
    };
    const Case cases[] = {
        { 2, 12, false, true },
        { 2, 13, false, true },
        { 4, 12, false, false },
        { 5, 13, false, true },
        { 4, 8, false, true },
        { 3, 11, false, true },
        { 2, 9, true, true },
        { 3, 12, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.moduleMode << "/" << c.fmMode);
        voice.state.oscModuleMode = c.moduleMode;
        auto ringUnit = makeUnit();
        auto plainUnit = makeUnit();
        ringUnit->pure = c.pure;
        ringUnit->setFmMode (c.fmMode);

        for (int n = 0; n < 50; ++n)
        {
            ringUnit->updateFrequencies();
            plainUnit->updateFrequencies();
            const double y = ringUnit->renderSample();
            const double plain = plainUnit->renderSample();
            const double m = ringUnit->modulatorValue;
            const double g = c.pure ? m : 1.0 + 0.7 * m;
            ASSERT_NEAR (y, c.ringed ? g * plain : plain, 1e-12) << n;
        }
        EXPECT_NE (ringUnit->modulatorValue, 0.0);
    }
}

TEST_F (TriOscUnitTest, syncCopiesTheModulatorPhaseInRadians)
{
    voice.state.ratios[0] = 480.0; // carrier increment 0.01 cycles
    voice.fmFrequency() = 0.0; // modulator frequency 0: its phase stays where it is put

    struct Case
    {
        int moduleMode;
        int fmMode;
        double expected;
    };
    // Saw from phase 4.0: 4.01 wraps once to 3.01, (2 * 3.01 - 1) * 0.5 = 2.51.
    // Triangle from 4.0: 3.01 -> 0.5 * (1 - 4 * 2.51) = -4.52. Square from 4.0: 3.01 -> +0.5, -0.5 (width 0.5).
    const Case cases[] = {
        { 3, 16, 0.25 * 2.51 }, // SYNC SAW scales the saw
        { 3, 14, 0.25 * 2.51 }, // SYNC ALL too
        { 2, 15, 0.25 * -4.52 }, // SYNC TRI
        { 3, 15, 0.5 * (2.0 * 0.01 - 1.0) }, // SYNC TRI leaves the saw alone: its phase was 0
        { 4, 17, 0.0 }, // SYNC SQUARE: 3.01 is >= both edges, the pulses cancel; not scaled
        { 4, 14, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.moduleMode << "/" << c.fmMode);
        voice.state.oscModuleMode = c.moduleMode;
        voice.state.pulseEnd = 1.0;
        auto u = makeUnit();
        u->setFmMode (c.fmMode);
        u->modulator.phase = 4.0;
        u->updateFrequencies();
        EXPECT_NEAR (u->renderSample(), c.expected, 1e-6);
    }

    // The square is not scaled in SYNC SQUARE and SYNC ALL; the sub is scaled in SYNC SUB.
    voice.state.oscModuleMode = 4;
    auto sq = makeUnit();
    sq->setFmMode (17);
    sq->modulator.phase = 0.2;
    sq->updateFrequencies();
    EXPECT_FLOAT_EQ ((float) sq->renderSample(), 0.5f);

    voice.state.oscModuleMode = 5;
    auto sub = makeUnit();
    sub->setFmMode (18);
    sub->modulator.phase = 1.0;
    sub->updateFrequencies();
    EXPECT_NEAR (sub->renderSample(), 0.25 * 0.5 * std::sin (1.0 + twoPi * 0.01), 1e-6);
}

TEST_F (TriOscUnitTest, resetPhasesFixedAndRandom)
{
    voice.state.ratios[0] = 480.0;
    auto u = makeUnit();
    u->triangle.startPhase = 0.1;
    u->saw.startPhase = 0.2;
    u->square.startPhase = 0.3;
    u->setFmMode (2);
    u->updateFrequencies();
    for (int i = 0; i < 7; ++i)
        u->renderSample();
    const double mv = u->modulatorValue;

    voice.state.oscModuleMode = 7;
    u->resetPhases();
    EXPECT_EQ (u->moduleMode, 7);
    EXPECT_EQ (u->triangle.phase, 0.1);
    EXPECT_EQ (u->saw.phase, 0.2);
    EXPECT_EQ (u->square.phase, 0.3);
    EXPECT_EQ (u->sub.phase, 0.0);
    EXPECT_EQ (u->modulator.phase, 0.0);
    for (double o : { u->triangle.output, u->saw.output, u->square.output, u->sub.output, u->modulator.output })
        EXPECT_EQ (o, 0.0);
    EXPECT_EQ (u->modulatorValue, mv); // kept

    // Random phases: four draws per unit from the module's generator, at construction and at
    // each reset, in the order triangle, saw, square, sub. Run on a fresh thread: its
    // generator starts from the standard seed.
    auto drawCheck = [this]
    {
        std::mt19937 reference (5489u);
        auto next = [&reference]
        { return (double) ((float) reference() * (1.0f / 4294967296.0f)); };

        TriOscUnit r (voice.state, voice.destinations, OscillatorIds(), osc1Indices, 3);
        for (int i = 0; i < 4; ++i)
            next();
        r.saw.output = 0.75;
        r.resetPhases();
        EXPECT_EQ (r.triangle.phase, next());
        EXPECT_EQ (r.saw.phase, next());
        EXPECT_EQ (r.square.phase, next());
        EXPECT_EQ (r.sub.phase, next());
        // The outputs stay.
        EXPECT_EQ (r.saw.output, 0.75);
    };
    std::thread (drawCheck).join();
}
