/*
 * Checks one voice's modulation matrix against the real parameter layout and GlobalVoice, with
 * each destination's result traced to numbers. MatrixRig builds the shared state and drives the
 * matrix in the voice's order. At a note start it rebuilds the route lists, takes waiting steps,
 * updates envelopes, starts the note and runs one processBlock. Each render call then updates LFO
 * rates and applies resting destinations, and each sample updates levels and runs processBlock.
 * Tests set parameters and routes before play, so the rebuild and the note start both see them.
 * Every test or case builds its own rig, so no values carry over.
 */
#include "engine/modulation/VoiceModMatrix.h"
#include "engine/modulation/EnvelopeGenerator.h"
#include "engine/modulation/LfoGenerator.h"
#include "engine/modulation/ModDestinationTable.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/voice/GlobalVoice.h"
#include "engine/voice/SamplePlayState.h"
#include "processor/Identifiers.h"
#include "processor/ParameterLayout.h"
#include "processor/RandomSources.h"
#include "unit/support/NullAudioProcessor.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace
{
namespace S = ModSource;
namespace D = ModDestination;

// The real parameter state and GlobalVoice, one voice's matrix and its two play states; the
// helpers drive the matrix in the order the voice does.
struct MatrixRig
{
    // Owns the parameter state and the mod matrix table and index that GlobalVoice is given.
    ParameterLayoutHost host;
    // The same state the host owns, so a value changed through set() is the one GlobalVoice and
    // the matrix read.
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters = host.parameters;
    juce::ValueTree customData { ids::CUSTOM_DATA };
    // 128 controller values, all 0; the MOD WHEEL case writes index 1 and expects modWheel to read
    // it.
    std::shared_ptr<std::vector<double>> controllers = std::make_shared<std::vector<double>> (128, 0.0);
    std::shared_ptr<GlobalVoice> globalVoice;
    std::unique_ptr<VoiceModMatrix> matrix;
    SamplePlayState playState1, playState2;

    MatrixRig()
    {
        // GlobalVoice must exist before the matrix, which is constructed from it.
        globalVoice = std::make_shared<GlobalVoice> (parameters, customData, controllers, juce::ValueTree ("DATA"), host.modMatrixTable, host.modMatrixIndex);

        // As a preset load does: every listener hears every parameter's value once.
        for (auto* p : host.getParameters())
            p->sendValueChangedMessageToListeners (p->getValue());

        // Built only after the listener pass, at 44100 Hz; the LFO tests expect increment to equal
        // frequency / 44100.
        matrix = std::make_unique<VoiceModMatrix> (parameters, globalVoice, customData, 44100.0);
    }

    // Takes a plain parameter value, not a normalised one.
    void set (const juce::String& id, float value)
    {
        // An unknown id gives nullptr; the ASSERT reports the id and leaves this helper before the
        // dereference.
        auto* p = parameters->getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // Converts to 0..1 first and notifies, so listeners see the change as they would a host or
        // UI edit.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Writes the amount parameter of one source-destination cell of the matrix.
    void amount (int source, int destination, float value) { set (matrixAmountId (source, destination), value); }

    // The destination's final value, after the base value, the summed routes and any limits.
    double value (int destination) const { return matrix->getDestinationValue (destination); }

    // The per-render-call work: rates from both play states, then the resting destinations taken
    // from the current inactive list.
    void block()
    {
        matrix->updateLfoRates (playState1, playState2);
        // Reads whichever lists GlobalVoice last built, so a route added without a scanModMatrix
        // call is not yet in them.
        matrix->applyRestingDestinations (globalVoice->readModMatrixLists()->inactiveDestinations);
    }

    // The per-sample work: levels first, then processBlock.
    void sample()
    {
        // Runs before processBlock, so each processBlock reads the levels updated for this sample.
        matrix->updateLevels();
        matrix->processBlock();
    }

    // A note start as the voice makes it, then one block's work and one sample.
    void play (int note, double velocity)
    {
        // Forces the route list rebuild at once so the amounts set just before this call take part
        // in this note.
        globalVoice->scanModMatrix(); // the debounced rebuild, now
        // Must follow the rebuild and come before startNote, so the note starts with the new lists
        // in place.
        matrix->takeWaitingSteps();
        // Envelopes take their current settings before startNote reads them.
        matrix->getModulators().updateEnvelopes();
        matrix->startNote (playState1, playState2, velocity, note);
        // One processBlock at note start before the first block() and sample(), as in the voice.
        matrix->processBlock();
        block();
        sample();
    }
};

// Each TEST_F gets a fresh rig, built before the test body runs.
struct VoiceModMatrixFixture : public ::testing::Test, public MatrixRig
{
};

// One table row: setUp sets parameters and routes before play, and each expected pair is checked
// to within 1e-4.
struct Case
{
    const char* name;
    std::function<void (MatrixRig&)> setUp;
    int note;
    double velocity;
    std::vector<std::pair<int, double>> expected; // destination, value
};
} // namespace

TEST (VoiceModMatrixCases, destinationValues)
{
    const Case cases[] = {
        { "no amounts: every destination at its base value",
          [] (MatrixRig& f)
          {
              // Bases only, no amounts: each destination should read its parameter unchanged,
              // except where noted.
              f.set (ids::FIL_CUTOFF1, 0.3f);
              f.set (ids::FIL_RESO1, 0.025f);
              f.set (ids::RED_BIT, 4.0f);
              f.set (ids::DECIMATE_AMT, 0.2f);
              f.set (ids::UNI_DETUNE2, 0.7f);
              f.set (ids::TRIOSC_FM_FREQ1, 0.6f);
              // FILTER_MIX1 0.2 gives filterMix1 0.8: the destination holds 1 minus the parameter.
              f.set (ids::FILTER_MIX1, 0.2f);
              f.set (ids::NOISE_LEVEL1, -0.4f);
              // PITCH 1 and 2 rest at 0, and TIME E1 and E4 at 1.
              f.set (ids::LFO3_FREQ, 0.25f);
          },
          60,
          0.8,
          { { D::cut1, 0.3 }, { D::reso1, 0.025 }, { D::bitReduction, 4.0 }, { D::pitch1, 0.0 }, { D::pitch2, 0.0 }, { D::timeEnv1, 1.0 }, { D::timeEnv4, 1.0 }, { D::decimateAmount, 0.2 }, { D::detune2, 0.7 }, { D::fmFreq1, 0.6 }, { D::filterMix1, 0.8 }, { D::noise1, -0.4 }, { D::freqLfo3, 0.25 } } },

        { "KEY to PITCH 1, note 72", [] (MatrixRig& f)
          { f.amount (S::key, D::pitch1, 1.0f); },
          72,
          1.0,
          { { D::pitch1, 7.2 }, { D::pitch2, 0.0 } } },
        { "KEY to PITCH 1, note 0", [] (MatrixRig& f)
          { f.amount (S::key, D::pitch1, 1.0f); },
          0,
          1.0,
          { { D::pitch1, -36.0 } } },
        { "KEY to PITCH 1, note 61", [] (MatrixRig& f)
          { f.amount (S::key, D::pitch1, 1.0f); },
          61,
          1.0,
          { { D::pitch1, 0.6 } } },

        { "CONSTANT to RESO 1 -1: the modulated lower limit",
          [] (MatrixRig& f)
          {
              // RESO 1 0.5 with a full negative route lands on 0.1, not 0, so 0.1 is its modulated
              // floor.
              f.set (ids::FIL_RESO1, 0.5f);
              f.amount (S::constant, D::reso1, -1.0f);
          },
          60,
          1.0,
          { { D::reso1, 0.1 } } },

        { "CONSTANT to BIT RED 0.5, RED_BIT 4",
          [] (MatrixRig& f)
          {
              // 4 + 0.5 x 16 = 12, so BIT RED moves 16 per unit of sum.
              f.set (ids::RED_BIT, 4.0f);
              f.amount (S::constant, D::bitReduction, 0.5f);
          },
          60,
          1.0,
          { { D::bitReduction, 12.0 } } },
        { "CONSTANT to BIT RED 0.5, RED_BIT 16",
          [] (MatrixRig& f)
          {
              // 16 + 8 = 24 is limited to 16, the upper end of the range.
              f.set (ids::RED_BIT, 16.0f);
              f.amount (S::constant, D::bitReduction, 0.5f);
          },
          60,
          1.0,
          { { D::bitReduction, 16.0 } } },
        { "CONSTANT to BIT RED -1, RED_BIT 4",
          [] (MatrixRig& f)
          {
              // 4 - 16 = -12 is limited to 1, the lower end.
              f.set (ids::RED_BIT, 4.0f);
              f.amount (S::constant, D::bitReduction, -1.0f);
          },
          60,
          1.0,
          { { D::bitReduction, 1.0 } } },

        // Global LFO values of 1 (MONO on): the sums show each LFO's weight.
        { "LFO weights 0.5, 0.5, 1 and 0.8",
          [] (MatrixRig& f)
          {
              for (const auto& id : { ids::LFO1_MONO, ids::LFO2_MONO, ids::LFO3_MONO, ids::LFO4_MONO })
                  f.set (id, 1.0f);
              // Only MONO LFOs read these global values, which is why every MONO is set to 1
              // first.
              for (auto& v : f.globalVoice->globalLfoValues)
                  v = 1.0;
              // 1 x 0.5 x 36 = 18, and the same for LFO 2; DETUNE 1 1 - 1 = 0; FM LEVEL 1 gets
              // 0.8.
              f.amount (S::lfo1, D::pitch1, 1.0f);
              f.amount (S::lfo2, D::pitch2, 1.0f);
              f.amount (S::lfo3, D::detune1, -1.0f);
              f.amount (S::lfo4, D::fmLevel1, 1.0f);
              f.set (ids::UNI_DETUNE1, 1.0f);
          },
          60,
          1.0,
          { { D::pitch1, 18.0 }, { D::pitch2, 18.0 }, { D::detune1, 0.0 }, { D::fmLevel1, 0.8 } } },
        { "LFO 1 to CUT 1 moves the cutoff by at most 0.5",
          [] (MatrixRig& f)
          {
              f.set (ids::LFO1_MONO, 1.0f);
              // 0.7 + (-1 x 0.5) = 0.2: LFO 1's weight of 0.5 limits the move.
              f.globalVoice->globalLfoValues[0] = -1.0;
              f.set (ids::FIL_CUTOFF1, 0.7f);
              f.amount (S::lfo1, D::cut1, 1.0f);
          },
          60,
          1.0,
          { { D::cut1, 0.2 } } },

        { "two amounts summing above 1 are limited to 1",
          [] (MatrixRig& f)
          {
              // 0.8 + 0.8 = 1.6 is limited to 1 before scaling, giving 36, and -36 on the negative
              // side.
              f.amount (S::constant, D::pitch1, 0.8f);
              f.amount (S::velocity, D::pitch1, 0.8f);
              f.amount (S::constant, D::pitch2, -0.8f);
              f.amount (S::velocity, D::pitch2, -0.8f);
          },
          60,
          1.0,
          { { D::pitch1, 36.0 }, { D::pitch2, -36.0 } } },

        { "columns without a destination change nothing",
          [] (MatrixRig& f)
          {
              f.set (ids::FIL_CUTOFF1, 0.4f);
              // Columns 35, 50, filterMix and 71 keep 0 under a full route, and CUT 1 stays at its
              // base 0.4.
              f.amount (S::constant, 35, 1.0f);
              f.amount (S::constant, 50, 1.0f);
              f.amount (S::constant, D::filterMix, 1.0f);
              f.amount (S::constant, 71, -1.0f);
          },
          60,
          1.0,
          { { 35, 0.0 }, { 50, 0.0 }, { D::filterMix, 0.0 }, { 71, 0.0 }, { D::cut1, 0.4 } } },

        { "CUT 2 follows CUT 1 when linked",
          [] (MatrixRig& f)
          {
              // With the link on, CUT 2 is CUT 1's result 0.9 plus its own sum -0.5, giving 0.4;
              // FIL_CUTOFF2 0.6 is not used.
              f.set (ids::CUTOFF_LINK, 1.0f);
              f.set (ids::FIL_CUTOFF1, 0.8f);
              f.set (ids::FIL_CUTOFF2, 0.6f);
              f.amount (S::constant, D::cut1, 0.1f);
              f.amount (S::constant, D::cut2, -0.5f);
          },
          60,
          1.0,
          { { D::cut1, 0.9 }, { D::cut2, 0.4 } } },

        { "TIME E1: a positive amount shortens, a negative one does nothing",
          [] (MatrixRig& f)
          {
              // The value is 1 minus the positive part of the sum: 1 gives 0, -1 gives 1, 0.25
              // gives 0.75.
              f.amount (S::constant, D::timeEnv1, 1.0f);
              f.amount (S::constant, D::timeEnv2, -1.0f);
              f.amount (S::constant, D::timeEnv3, 0.25f);
          },
          60,
          1.0,
          { { D::timeEnv1, 0.0 }, { D::timeEnv2, 1.0 }, { D::timeEnv3, 0.75 } } },

        { "LEVEL L1 adds to the LFO's level",
          [] (MatrixRig& f)
          {
              // LEVEL L1 is 0.5 - 0.3 = 0.2; VOLUME is 0.5 + 0.7 = 1.2, limited to 1.
              f.set (ids::LFO1_LEVEL, 0.5f);
              f.amount (S::constant, D::levelLfo1, -0.3f);
              f.set (ids::OSC_MASTER, 0.5f);
              f.amount (S::constant, D::volume, 0.7f);
          },
          60,
          1.0,
          { { D::levelLfo1, 0.2 }, { D::volume, 1.0 } } },

        { "MOD WHEEL, PITCH BEND and AFTERTOUCH",
          [] (MatrixRig& f)
          {
              (*f.controllers)[1] = 0.5;
              // PITCH 2 is -0.25 x 36 = -9, PITCH 1 is controller 1's 0.5 x 36 = 18, and
              // SATURATION takes the pressure 0.1 as it stands.
              f.globalVoice->pitchWheel = -0.25;
              f.globalVoice->pressure = 0.1;
              f.amount (S::modWheel, D::pitch1, 1.0f);
              f.amount (S::pitchBend, D::pitch2, 1.0f);
              f.amount (S::aftertouch, D::saturation, 1.0f);
          },
          60,
          1.0,
          { { D::pitch1, 18.0 }, { D::pitch2, -9.0 }, { D::saturation, 0.1 } } },
    };

    // A new rig for each case, so no parameter or route from one case reaches the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MatrixRig f;
        // setUp runs before play, so the note start's rebuild sees the case's amounts.
        c.setUp (f);
        f.play (c.note, c.velocity);

        for (const auto& [destination, expected] : c.expected)
            EXPECT_NEAR (f.value (destination), expected, 1.0e-4) << "destination " << destination;
    }
}

// (note - 60) / 60 in floating point: whole-number arithmetic would give 0 for most notes.
TEST_F (VoiceModMatrixFixture, keyAndVelocitySources)
{
    // 59 and 61 are the notes where whole-number division gives 0 rather than -1/60 and 1/60.
    for (int n : { 0, 30, 59, 61, 72, 127 })
    {
        play (n, 0.25);
        EXPECT_NEAR (matrix->getSourceValue (S::key), (n - 60) / 60.0, 1.0e-12) << n;
        // The velocity handed to startNote is read back unchanged, and CONSTANT reads exactly 1.
        EXPECT_EQ (matrix->getSourceValue (S::velocity), 0.25);
        EXPECT_EQ (matrix->getSourceValue (S::constant), 1.0);
        EXPECT_EQ (matrix->getSourceValue (20), 0.0);
    }
}

TEST (VoiceModMatrixVelocity, velocityLevelCurve)
{
    // s is the sensitivity and v the velocity handed to velocityLevel.
    struct Case
    {
        float s, v, expected;
    };

    // The rows fit max(1 - s, v) for s >= 0 and min(1 - v, -s) for s < 0; for example, s -0.5 and
    // v 0.8 give min(0.2, 0.5) = 0.2.
    const Case cases[] = {
        { 0.0f, 0.3f, 1.0f },
        { 0.0f, 1.0f, 1.0f }, // no sensitivity
        { 1.0f, 0.3f, 0.3f },
        { 1.0f, 0.0f, 0.0f }, // full: the velocity
        { -1.0f, 0.3f, 0.7f },
        { -1.0f, 1.0f, 0.0f }, // inverted
        { 0.5f, 0.3f, 0.5f },
        { 0.5f, 0.8f, 0.8f }, // 1 - s as a floor
        { -0.01f, 0.3f, 0.01f }, // small negative: nearly 0
        { -0.5f, 0.3f, 0.5f },
        { -0.5f, 0.8f, 0.2f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VoiceModMatrix::velocityLevel (c.s, c.v), c.expected, 1.0e-6f) << "s " << c.s << " v " << c.v;
}

TEST_F (VoiceModMatrixFixture, velocityGainsFollowTheSensitivitiesAndTheEnvelopeLink)
{
    // VELO_VOL1 1 gives the velocity 0.25, VELO_VOL2 -1 gives 1 - 0.25 = 0.75, and VELO_FIL1 0
    // gives 1.
    set (ids::VELO_VOL1, 1.0f);
    set (ids::VELO_VOL2, -1.0f);
    set (ids::VELO_FIL1, 0.0f);

    customData.setProperty (ids::ENVELOPE_LINK, false, nullptr);
    play (60, 0.25);
    EXPECT_FLOAT_EQ (matrix->getVelocityGain1(), 0.25f);
    EXPECT_FLOAT_EQ (matrix->getVelocityGain2(), 0.75f);
    EXPECT_FLOAT_EQ (matrix->getFilterVelocityGain(), 1.0f);

    // The link is read once per render call.
    customData.setProperty (ids::ENVELOPE_LINK, true, nullptr);
    // After the link is turned on, the next block and sample make gain 2 follow VELO_VOL1, giving
    // 0.25 too.
    block();
    sample();
    EXPECT_FLOAT_EQ (matrix->getVelocityGain2(), 0.25f);
}

// MONO on: the block's global value, constant within the block; the voice's own LFO stands still.
TEST_F (VoiceModMatrixFixture, monoLfoSourcesUseTheGlobalValue)
{
    // LFO 1 reads the global value and LFO 3 runs per voice, so the two can be compared side by
    // side.
    set (ids::LFO1_MONO, 1.0f);
    set (ids::LFO3_MONO, 0.0f);
    globalVoice->globalLfoValues[0] = 0.375;
    play (60, 1.0);

    // Phases are taken after play, so the five samples below are the only steps measured.
    const double phase1 = matrix->lfo (0).phase;
    const double phase3 = matrix->lfo (2).phase;

    for (int i = 0; i < 5; ++i)
    {
        sample();
        EXPECT_EQ (matrix->getSourceValue (S::lfo1), 0.375);
    }

    // The MONO LFO's own phase does not move, while LFO 3 advances exactly one increment per
    // sample.
    EXPECT_EQ (matrix->lfo (0).phase, phase1);
    EXPECT_NEAR (matrix->lfo (2).phase, phase3 + 5 * matrix->lfo (2).increment, 1.0e-12);
}

// At 120 beats per minute (t / 16 = 7.5): LFO 1 runs at 7.5 x LFO1_MULTI x FREQ L1 / 60 Hz.
TEST_F (VoiceModMatrixFixture, lfoRatesFollowTheTempoAndTheirDestinations)
{
    // 7.5 x 16 x 0.5 / 60 = 1 Hz for LFO 1, and 7.5 x 8 x 1 / 60 = 1 Hz for LFO 2.
    set (ids::LFO1_MULTI, 16.0f);
    set (ids::LFO1_FREQ, 0.5f);
    set (ids::LFO2_MULTI, 8.0f);
    set (ids::LFO2_FREQ, 1.0f);
    play (60, 1.0);
    block(); // FREQ L1 reaches the rate one block after it was applied

    EXPECT_NEAR (matrix->lfo (0).frequency, 7.5 * 16.0 * 0.5 / 60.0, 1.0e-5);
    EXPECT_NEAR (matrix->lfo (0).increment, matrix->lfo (0).frequency / 44100.0, 1.0e-12);
    EXPECT_NEAR (matrix->lfo (1).frequency, 1.0, 1.0e-5);
    // rateBase leaves out the multiplier: 7.5 x 0.5 / 60 = 0.0625.
    EXPECT_NEAR (matrix->lfo (0).rateBase, 7.5 * 0.5 / 60.0, 1.0e-12);

    // At 60 beats per minute t / 16 is 3.75, so the next block halves LFO 1 to 0.5 Hz.
    globalVoice->setTempoInfo (60.0, 44100.0);
    block();
    EXPECT_NEAR (matrix->lfo (0).frequency, 3.75 * 16.0 * 0.5 / 60.0, 1.0e-5);
}

TEST_F (VoiceModMatrixFixture, envelopeTimeFactors)
{
    // The time factor is 4 x the destination value: 1 - 1 = 0 gives 0, 1 - 0.5 = 0.5 gives 2, and
    // an unrouted envelope's 1 gives 4.
    amount (S::constant, D::timeEnv1, 1.0f);
    amount (S::constant, D::timeFilterEnv, 0.5f);
    play (60, 1.0);

    EXPECT_EQ (matrix->ampEnvelope1().timeFactor, 0.0f);
    EXPECT_EQ (matrix->ampEnvelope2().timeFactor, 4.0f); // inactive: the base value 1
    EXPECT_EQ (matrix->filterEnvelope().timeFactor, 2.0f);
    EXPECT_EQ (matrix->envelope4().timeFactor, 4.0f);
}

// The destination table is the matrix's columns, and what each row says is what a route to
// that column does: a constant route of 0.25 to each column in turn gives the sum 0.25, the
// value clamp (base + scale 0.25, lo, hi) and that value handed on where the row says.
TEST_F (VoiceModMatrixFixture, everyColumnOfTheTableIsReachedByARoute)
{
    using Row = ModDestinationRow;
    // One table row per destination column.
    static_assert (ModDestinationTable::rows.size() == (size_t) numModDestinations);

    // row.target picks one of these six smoothed values, in this order.
    const auto smootherOf = [this] (int smoother) -> juce::SmoothedValue<float>&
    {
        juce::SmoothedValue<float>* smoothers[] = { &matrix->satLevel, &matrix->cutoff1, &matrix->cutoff2, &matrix->resonance1, &matrix->resonance2, &matrix->outputLevel };
        return *smoothers[smoother];
    };

    // Bases are set before the rest snapshot, so each stored column is compared against these
    // values.
    set (ids::FIL_RESO1, 0.5f);
    set (ids::RED_BIT, 4.0f);
    set (ids::OSC_MASTER, 0.5f);
    set (ids::SATURATION, 0.5f);
    set (ids::OSC_MIX, 0.5f);
    play (60, 1.0);
    // Taken with no routes, as the base that each single route below is added to.
    const std::vector<double> atRest (*matrix->getDestinationValues());
    const float mixAtRest = matrix->oscMixLevel1.getTargetValue();

    for (int d = 0; d < numModDestinations; ++d)
    {
        const auto& row = ModDestinationTable::row (d);
        SCOPED_TRACE (testing::Message() << "column " << d);
        ASSERT_EQ (row.column, d);

        // Only one route is live at a time; it is zeroed at the end of each pass.
        amount (S::constant, d, 0.25f);
        play (60, 1.0);
        // Read back through GlobalVoice, so the comparisons use the amount as stored, not the
        // literal 0.25.
        const double m = globalVoice->getAmount (S::constant, d); // 0.25 as the parameter holds it
        ASSERT_NEAR (m, 0.25, 1.0e-6);
        // A single CONSTANT route's sum is its amount unchanged.
        EXPECT_EQ (matrix->getDestinationSum (d), m);

        const double v = value (d);

        if (row.value == Row::Value::stored)
        {
            EXPECT_EQ (v, std::clamp (atRest[(size_t) d] + row.scale * m, row.lo, row.hi));
        }

        if (row.value != Row::Value::sumOnly)
        {
            // Every row except sumOnly ones keeps its value inside lo..hi.
            EXPECT_TRUE (row.lo <= v && v <= row.hi);
        }

        switch (row.handOn)
        {
            case Row::HandOn::smoother:
                EXPECT_EQ (smootherOf (row.target).getTargetValue(), (float) v);
                break;
            case Row::HandOn::lfoLevel:
                EXPECT_EQ (matrix->lfo (row.target).level, (float) v);
                break;
            case Row::HandOn::envelopeTime:
                // The same 4 x value rule as in envelopeTimeFactors.
                EXPECT_EQ (matrix->getModulators().envelopes[(size_t) row.target].timeFactor, (float) (4.0 * v));
                break;
            case Row::HandOn::oscMix:
                // For the oscillator mix only a change from the resting target is checked.
                EXPECT_NE (matrix->oscMixLevel1.getTargetValue(), mixAtRest);
                break;
            case Row::HandOn::none:
                break;
        }

        // Zeroed so the next column is tested alone.
        amount (S::constant, d, 0.0f);
    }

    // The render's groups and the modules' columns come from the same rows.
    for (int n = 0; n < 2; ++n)
    {
        // Each slot of oscillator n's columns must be a real column whose row names that same
        // slot.
        const auto columns = ModDestinationTable::moduleColumns (n);

        for (size_t slot = 0; slot < columns.size(); ++slot)
        {
            ASSERT_GE (columns[slot], 0) << "oscillator " << n << ", slot " << slot;
            EXPECT_EQ (ModDestinationTable::row (columns[slot]).moduleSlot, (int) slot);
        }
    }
}

// At note start the START and INDEX sums are limited to 0..1, per block to -1..1.
TEST_F (VoiceModMatrixFixture, startAndIndexSumsReachThePlayStates)
{
    // The note start is run by hand, without processBlock, to see the play states straight after
    // startNote.
    amount (S::constant, D::start1, 0.5f);
    amount (S::constant, D::start2, -0.5f);
    amount (S::velocity, D::index1, 1.0f);
    globalVoice->scanModMatrix();
    matrix->takeWaitingSteps();
    matrix->getModulators().updateEnvelopes();
    matrix->startNote (playState1, playState2, 0.75, 60);

    EXPECT_EQ (playState1.startModulation, 0.5);
    // -0.5 is limited to 0 at note start; INDEX 1 gets the velocity 0.75 x 1.
    EXPECT_EQ (playState2.startModulation, 0.0);
    EXPECT_EQ (playState1.indexModulation, 0.75);
    EXPECT_EQ (playState2.indexModulation, 0.0);

    matrix->processBlock();
    block();
    // After a processBlock and one block the per-block limit of -1..1 lets -0.5 through.
    EXPECT_EQ (playState2.startModulation, -0.5);
}

TEST_F (VoiceModMatrixFixture, smoothedValuesAtNoteStart)
{
    set (ids::FIL_CUTOFF1, 0.3f);
    set (ids::OSC_MIX, 0.25f);
    play (60, 1.0); // the first note's cutoff starts from the previous (initial) value

    // The cutoff changes between notes; the second note must not glide from 0.3.
    set (ids::FIL_CUTOFF1, 0.6f);
    block();
    play (60, 1.0);
    EXPECT_NEAR (matrix->cutoff1.getCurrentValue(), 0.6f, 1.0e-5f) << "jumps to CUT 1 at note start";
    EXPECT_FALSE (matrix->cutoff1.isSmoothing());

    // OSC MIX: p = 1 - OSC_MIX = 0.75; the second level has no smoothing.
    EXPECT_NEAR (matrix->oscMixLevel2.getCurrentValue(), std::sqrt (0.25f), 1.0e-3f);
    EXPECT_NEAR (matrix->oscMixLevel1.getTargetValue(), std::sqrt (0.75f), 1.0e-3f);

    // The amplitude-envelope value starts at 0 and ramps over 4 samples (0.1 ms at 44.1 kHz).
    ASSERT_EQ (matrix->ampEnvelopeValue1.getCurrentValue(), 0.0f);
    const float target = matrix->ampEnvelopeValue1.getTargetValue();
    ASSERT_GT (target, 0.0f);
    // Three steps leave the value below target, and the fourth lands on it exactly.
    for (int i = 0; i < 3; ++i)
        matrix->ampEnvelopeValue1.getNextValue();
    EXPECT_LT (matrix->ampEnvelopeValue1.getCurrentValue(), target);
    EXPECT_EQ (matrix->ampEnvelopeValue1.getNextValue(), target);
}

// Sources no route reads only step; a route added between render calls must find them where
// they would be had it been there from the note start, and each call takes the destinations'
// base values anew.
TEST (VoiceModMatrixRoutes, aRouteAddedMidNoteFindsItsSourcesWhereTheyWouldBe)
{
    // Both rigs get identical settings, so the route timing is the only difference between them.
    const auto configure = [] (MatrixRig& f)
    {
        f.set (ids::LFO1_MONO, 0.0f);
        f.set (ids::LFO1_FREQ, 1.0f);
        f.set (ids::LFO1_MULTI, 64.0f);
        f.set (ids::LFO1_RESET, 1.0f);
        f.set (ids::LFO1_FADE, 1.0f); // a fade-in still running when the route arrives
        f.set (ids::LFO2_MONO, 0.0f); // no fade: only its phase moves until the route arrives
        f.set (ids::LFO2_FADE, 0.0f);
        f.set (ids::LFO2_FREQ, 1.0f);
        f.set (ids::LFO2_MULTI, 64.0f);
        f.set (ids::ENV4_ATTACK, 0.0f); // held early, a new sustain level (block 4), released (5)
        f.set (ids::ENV4_DECAY, 0.0f);
        f.set (ids::ENV4_SUSTAIN, 0.5f);
        f.set (ids::ENV3_ATTACK, 0.3f);
        f.set (ids::ENV3_SUSTAIN, 0.4f);
        f.set (ids::FIL_ATTACK, 0.2f);
        f.set (ids::VELO_FIL1, 1.0f);
    };

    // Routes from two per-voice LFOs and three envelopes, covering fades, phases and envelope
    // stages.
    const std::pair<int, int> routes[] = { { S::lfo1, D::pitch1 }, { S::lfo2, D::pitch2 }, { S::envelope3, D::cut1 }, { S::filterEnvelope, D::levelLfo3 }, { S::envelope4, D::tri1 } };

    MatrixRig fromStart, later;
    configure (fromStart);
    configure (later);

    for (const auto& [source, destination] : routes)
        fromStart.amount (source, destination, 0.5f);

    // Both notes start together with the same velocity; only fromStart has routes yet.
    fromStart.play (60, 0.6);
    later.play (60, 0.6);

    for (int b = 0; b < 20; ++b)
    {
        // The routes arrive at block 7, after the sustain change at block 4 and the note-off at
        // block 5.
        if (b == 7)
        {
            for (const auto& [source, destination] : routes)
                later.amount (source, destination, 0.5f);
            // Rebuilt at once; without this, the lists stay as they were and the routes stay
            // unread.
            later.globalVoice->scanModMatrix();
        }

        if (b == 4)
        {
            fromStart.set (ids::ENV4_SUSTAIN, 0.25f);
            later.set (ids::ENV4_SUSTAIN, 0.25f);
        }

        if (b == 5)
        {
            fromStart.matrix->noteOff();
            later.matrix->noteOff();
        }

        if (b == 12)
        {
            fromStart.set (ids::FIL_CUTOFF1, 0.3f);
            later.set (ids::FIL_CUTOFF1, 0.3f);
        }

        fromStart.block();
        later.block();

        // 64 samples a block for both rigs, in step.
        for (int i = 0; i < 64; ++i)
        {
            fromStart.sample();
            later.sample();
        }

        // From block 7 on, sources and destinations must match exactly, not just nearly.
        if (b < 7)
            continue;

        for (const auto& [source, destination] : routes)
        {
            ASSERT_EQ (later.matrix->getSourceValue (source), fromStart.matrix->getSourceValue (source)) << "block " << b;
            ASSERT_EQ (later.value (destination), fromStart.value (destination)) << "block " << b;
        }

        // The base cutoff GlobalVoice holds; from block 12 it is 0.3.
        const double base = later.globalVoice->filterCutoff[0].load();
        if (b >= 12)
        {
            ASSERT_NEAR (base, 0.3, 1.0e-6);
        }

        // CUT 1 is rebuilt each call from the current base plus the sum, limited to 0..1, so the
        // change at block 12 is taken up.
        EXPECT_EQ (later.value (D::cut1), std::clamp (base + later.matrix->getDestinationSum (D::cut1), 0.0, 1.0)) << "block " << b;
    }
}

// Destinations with different numbers of routes (and an odd number of destinations) sum their
// terms exactly as one sum per destination in source order would.
TEST_F (VoiceModMatrixFixture, everyDestinationSumsItsTermsInSourceOrder)
{
    // Per-voice LFOs change every sample, so each sample tests a new sum.
    set (ids::LFO1_MONO, 0.0f);
    set (ids::LFO2_MONO, 0.0f);
    set (ids::LFO4_MONO, 0.0f);

    // CUT 1 has four routes, TRI 2 three, DETUNE 1 two, and RESO 2 and PITCH 1 one each: five
    // destinations in all.
    const std::tuple<int, int, float> cells[] = {
        { S::lfo1, D::cut1, 0.3f },
        { S::filterEnvelope, D::cut1, -0.7f },
        { S::key, D::cut1, 0.45f },
        { S::lfo4, D::cut1, 0.9f },
        { S::lfo2, D::reso2, 0.6f },
        { S::envelope3, D::detune1, 0.35f },
        { S::velocity, D::detune1, -0.2f },
        { S::lfo4, D::tri2, -0.55f },
        { S::noise, D::tri2, 0.15f },
        { S::constant, D::tri2, 0.05f },
        { S::lfo2, D::pitch1, 0.25f },
    };

    for (const auto& [source, destination, value] : cells)
        amount (source, destination, value);

    play (64, 0.8);

    for (int b = 0; b < 4; ++b)
    {
        block();

        for (int i = 0; i < 32; ++i)
        {
            sample();

            // Read each sample, in case the lists are swapped.
            const auto lists = globalVoice->readModMatrixLists();

            for (const int d : lists->activeDestinations)
            {
                double sum = 0.0;

                for (const int s : lists->activeSources)
                    if (const double a = globalVoice->getAmount (s, d); a != 0.0)
                        sum = sum + matrix->getSourceValue (s) * VoiceModMatrix::sourceWeight (s) * a;

                // The sum is limited to -1..1 after all terms are added, not term by term.
                ASSERT_EQ (matrix->getDestinationSum (d), std::clamp (sum, -1.0, 1.0)) << "destination " << d << ", block " << b << ", sample " << i;
            }
        }
    }
}

// The noise source takes one output of the shared generator per sample, read or not, so the
// voices after it draw the same numbers either way.
TEST (VoiceModMatrixRoutes, theNoiseSourceDrawsOncePerSampleWhetherReadOrNot)
{
    const auto nextDrawAfterSamples = [] (bool routed)
    {
        std::uint32_t next = 0;
        // Each run is on its own thread and reads the generator from that thread before the join.
        std::thread ([&]
                     {
                         MatrixRig f;
                         if (routed)
                             f.amount (S::noise, D::pitch1, 1.0f);
                         f.play (60, 1.0);
                         for (int i = 0; i < 100; ++i)
                             f.sample();
                         // The first draw after 100 samples; the two runs must agree whether or
                         // not NOISE is routed.
                         next = RandomSources::generator (RandomSources::Kind::modulation)(); })
            .join();
        return next;
    };

    EXPECT_EQ (nextDrawAfterSamples (false), nextDrawAfterSamples (true));
}
