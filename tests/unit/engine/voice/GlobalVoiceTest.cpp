/*
 * Tests GlobalVoice, the object that caches synth parameters, custom-data selectors and the
 * modulation-matrix amounts in atomics that voices read. Each fixture test builds a fresh
 * parameter state from the listed IDs, a custom-data tree and a shared 128-entry controller table,
 * then calls make(). Values set before make() are read at construction, and later changes arrive
 * through listeners. The matrix lists are published as snapshots. They are rebuilt only after
 * twelve timer ticks with no new amount change, or when scanModMatrix() is called directly.
 */
#include "engine/voice/GlobalVoice.h"
#include "processor/ParameterLayout.h"
#include "unit/support/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>

namespace
{
// The parameter IDs that the fixture's state holds. The first test sets and reads back each one of
// them.
const juce::StringArray cachedIds {
    "PITCH_RATE",
    "MECHANICS",
    "VIB_AMT",
    "VIB_MW",
    "WARBLE",
    "WARBLE_FREQ",
    "FIL_CUTOFF1",
    "FIL_CUTOFF2",
    "FIL_RESO1",
    "FIL_RESO2",
    "CUTOFF_LINK",
    "PITCH_BEND",
    "NOISE_LEVEL1",
    "NOISE_LEVEL2",
    "RED_BIT",
    "RED_MIX",
    "OSC_MASTER",
    "OSC_MIX",
    "SATURATION",
    "FILTER_MIX1",
    "FILTER_MIX2",
    "FILTER_MIX",
    "OSC_SPREAD",
    "OSC_ENABLE1",
    "OSC_ENABLE2",
    "VELO_FIL1",
    "LFO1_FREQ",
    "LFO2_FREQ",
    "LFO3_FREQ",
    "LFO4_FREQ",
    "LFO1_MULTI",
    "LFO2_MULTI",
    "LFO3_MULTI",
    "LFO4_MULTI",
    "LFO1_RESET",
    "LFO2_RESET",
    "LFO3_RESET",
    "LFO4_RESET",
    "LFO1_MONO",
    "LFO2_MONO",
    "LFO3_MONO",
    "LFO4_MONO",
    "DECIMATE_AMT",
    "DECIMATE_FREQ"
};

// A test that sets state before calling make() checks construction. A test that sets it afterwards
// checks the listeners.
struct GlobalVoiceFixture : ::testing::Test
{
    synthtest::TestParameters params { cachedIds, true };
    juce::ValueTree customData { ids::CUSTOM_DATA };
    // The GlobalVoice keeps this same pointer rather than its own table, so a write to an entry
    // here is seen through getControllerValue().
    std::shared_ptr<std::vector<double>> controllers = std::make_shared<std::vector<double>> (128, 0.0);

    // The test's state must be in place before this call: the selectors, parameter values and
    // matrix amounts are all read in the constructor.
    std::unique_ptr<GlobalVoice> make()
    {
        return std::make_unique<GlobalVoice> (params.state, customData, controllers, juce::ValueTree ("DATA"), params.table, params.modMatrixIndex);
    }

    // Runs the rebuild timer's callback by hand, so the tick count is exact.
    static void tick (GlobalVoice& gv, int times)
    {
        for (int i = 0; i < times; ++i)
            gv.timerCallback();
    }

    static std::vector<int> copy (const std::vector<int>& v) { return v; }
};
} // namespace

// Each case sets a real (denormalised) value and reads the cached atomic straight away, with no
// tick. So every one of these parameters is pushed into the cache by its listener.
TEST_F (GlobalVoiceFixture, cachesEachParameterInTheFormTheVoicesUse)
{
    auto gv = make();
    using Read = std::function<double (const GlobalVoice&)>;

    struct Case
    {
        const char* id;
        float value;
        Read read;
        double expected;
    };

    // Most entries are stored as set. OSC_MIX, FILTER_MIX1 and FILTER_MIX2 are stored as 1 minus
    // the value (0.25 gives 0.75), while FILTER_MIX is not inverted. Cutoff and resonance expect
    // the float widened to double, because they are cached at float precision.
    const Case cases[] = {
        { "PITCH_RATE", 3.0f, [] (auto& g)
          { return g.pitchRate.load(); },
          3.0 },
        { "MECHANICS", 0.25f, [] (auto& g)
          { return g.mechanics.load(); },
          0.25 },
        { "VIB_AMT", 0.5f, [] (auto& g)
          { return g.vibratoAmount.load(); },
          0.5 },
        { "VIB_MW", 0.0f, [] (auto& g)
          { return g.vibratoModWheel.load(); },
          0.0 },
        { "WARBLE", 0.75f, [] (auto& g)
          { return g.warble.load(); },
          0.75 },
        { "WARBLE_FREQ", 2.0f, [] (auto& g)
          { return g.warbleFrequency.load(); },
          2.0 },
        { "FIL_CUTOFF1", 0.1f, [] (auto& g)
          { return g.filterCutoff[0].load(); },
          (double) 0.1f },
        { "FIL_CUTOFF2", 0.2f, [] (auto& g)
          { return g.filterCutoff[1].load(); },
          (double) 0.2f },
        { "FIL_RESO1", 0.3f, [] (auto& g)
          { return g.filterResonance[0].load(); },
          (double) 0.3f },
        { "FIL_RESO2", 0.4f, [] (auto& g)
          { return g.filterResonance[1].load(); },
          (double) 0.4f },
        { "CUTOFF_LINK", 1.0f, [] (auto& g)
          { return (double) g.cutoffLink.load(); },
          1.0 },
        { "PITCH_BEND", 12.0f, [] (auto& g)
          { return g.pitchBendRange.load(); },
          12.0 },
        { "NOISE_LEVEL1", 0.5f, [] (auto& g)
          { return g.noiseLevel[0].load(); },
          0.5 },
        { "NOISE_LEVEL2", 0.25f, [] (auto& g)
          { return g.noiseLevel[1].load(); },
          0.25 },
        { "RED_BIT", 8.0f, [] (auto& g)
          { return g.reduceBits.load(); },
          8.0 },
        { "RED_MIX", 0.5f, [] (auto& g)
          { return g.reduceMix.load(); },
          0.5 },
        { "OSC_MASTER", 0.75f, [] (auto& g)
          { return g.oscMaster.load(); },
          0.75 },
        { "OSC_MIX", 0.25f, [] (auto& g)
          { return g.oscMix.load(); },
          0.75 },
        { "SATURATION", 0.5f, [] (auto& g)
          { return g.saturation.load(); },
          0.5 },
        { "FILTER_MIX1", 0.25f, [] (auto& g)
          { return g.filterMixes[0].load(); },
          0.75 },
        { "FILTER_MIX2", 0.75f, [] (auto& g)
          { return g.filterMixes[1].load(); },
          0.25 },
        { "FILTER_MIX", 0.25f, [] (auto& g)
          { return g.filterMix.load(); },
          0.25 },
        { "OSC_ENABLE1", 0.0f, [] (auto& g)
          { return (double) g.oscEnable[0].load(); },
          0.0 },
        { "OSC_ENABLE2", 0.0f, [] (auto& g)
          { return (double) g.oscEnable[1].load(); },
          0.0 },
        { "VELO_FIL1", 0.5f, [] (auto& g)
          { return (double) g.velocityFilter.load(); },
          0.5 },
        { "LFO1_FREQ", 2.0f, [] (auto& g)
          { return g.lfoFrequency[0].load(); },
          2.0 },
        { "LFO2_FREQ", 3.0f, [] (auto& g)
          { return g.lfoFrequency[1].load(); },
          3.0 },
        { "LFO3_FREQ", 4.0f, [] (auto& g)
          { return g.lfoFrequency[2].load(); },
          4.0 },
        { "LFO4_FREQ", 5.0f, [] (auto& g)
          { return g.lfoFrequency[3].load(); },
          5.0 },
        { "LFO1_MULTI", 16.0f, [] (auto& g)
          { return g.lfoMultiplier[0].load(); },
          16.0 },
        { "LFO2_MULTI", 8.0f, [] (auto& g)
          { return g.lfoMultiplier[1].load(); },
          8.0 },
        { "LFO3_MULTI", 4.0f, [] (auto& g)
          { return g.lfoMultiplier[2].load(); },
          4.0 },
        { "LFO4_MULTI", 2.0f, [] (auto& g)
          { return g.lfoMultiplier[3].load(); },
          2.0 },
        { "LFO1_RESET", 0.0f, [] (auto& g)
          { return (double) g.lfoReset[0].load(); },
          0.0 },
        { "LFO2_RESET", 0.0f, [] (auto& g)
          { return (double) g.lfoReset[1].load(); },
          0.0 },
        { "LFO3_RESET", 0.0f, [] (auto& g)
          { return (double) g.lfoReset[2].load(); },
          0.0 },
        { "LFO4_RESET", 0.0f, [] (auto& g)
          { return (double) g.lfoReset[3].load(); },
          0.0 },
        { "LFO1_MONO", 1.0f, [] (auto& g)
          { return (double) g.lfoMono[0].load(); },
          1.0 },
        { "LFO2_MONO", 0.0f, [] (auto& g)
          { return (double) g.lfoMono[1].load(); },
          0.0 },
        { "LFO3_MONO", 1.0f, [] (auto& g)
          { return (double) g.lfoMono[2].load(); },
          1.0 },
        { "LFO4_MONO", 1.0f, [] (auto& g)
          { return (double) g.lfoMono[3].load(); },
          1.0 },
        { "DECIMATE_AMT", 0.5f, [] (auto& g)
          { return g.decimateAmount.load(); },
          0.5 },
        { "DECIMATE_FREQ", 0.25f, [] (auto& g)
          { return g.decimateFrequency.load(); },
          0.25 },
    };

    for (const auto& c : cases)
    {
        params.set (c.id, c.value);
        // The 1e-4 tolerance covers the round trip through the normalised range. The id is printed
        // so that a failing case is named.
        EXPECT_NEAR (c.read (*gv), c.expected, 1.0e-4) << c.id; // within the normalised round trip
    }
}

// With no parameters and no selectors in the state, every field keeps the value it starts with. No
// amount is active, so the destination list is empty.
TEST (GlobalVoice, keepsItsInitialValuesForParametersTheStateLacks)
{
    // An empty ID list with false as the second argument. This state is the one the comment above
    // calls lacking every parameter.
    synthtest::TestParameters bare ({}, false);
    GlobalVoice gv (bare.state, juce::ValueTree (ids::CUSTOM_DATA), std::make_shared<std::vector<double>> (128, 0.0), {}, bare.table, bare.modMatrixIndex);
    EXPECT_EQ (gv.pitchRate.load(), 1.0);
    EXPECT_EQ (gv.vibratoModWheel.load(), 1.0);
    EXPECT_EQ (gv.warbleFrequency.load(), 0.5);
    EXPECT_EQ (gv.filterCutoff[1].load(), 1.0);
    EXPECT_EQ (gv.pitchBendRange.load(), 2.0);
    EXPECT_EQ (gv.oscMaster.load(), 0.5);
    EXPECT_EQ (gv.oscMix.load(), 1.0);
    EXPECT_EQ (gv.filterMixes[0].load(), 0.5);
    EXPECT_EQ (gv.velocityFilter.load(), 1.0f);
    EXPECT_TRUE (gv.oscEnable[0].load() && gv.oscEnable[1].load());
    EXPECT_TRUE (gv.lfoReset[0].load() && gv.lfoReset[3].load());
    EXPECT_FALSE (gv.lfoMono[0].load());
    EXPECT_TRUE (gv.lfoMono[1].load());
    EXPECT_EQ (gv.filterMode[0].load(), 2);
    EXPECT_EQ (gv.filterRouting.load(), 1);
    EXPECT_TRUE (gv.envelopeLink.load());
    EXPECT_TRUE (gv.readModMatrixLists()->activeDestinations.empty());
}

// GlobalVoice is built on the full parameter layout. Each check compares a cached field with the
// raw parameter value in the same form that the first test shows, including OSC_MIX's inversion.
TEST (GlobalVoice, startsFromTheParameterValuesOfTheRealLayout)
{
    // Where the layout's defaults differ from the initial values, the cache follows the
    // parameters even when no notification ever comes (no preset loaded).
    ParameterLayoutHost host;
    auto state = host.parameters;
    GlobalVoice gv (state, juce::ValueTree (ids::CUSTOM_DATA), std::make_shared<std::vector<double>> (128, 0.0), {}, host.modMatrixTable, host.modMatrixIndex);

    EXPECT_DOUBLE_EQ (gv.vibratoAmount.load(), (double) state->getRawParameterValue (ids::VIB_AMT)->load());
    EXPECT_DOUBLE_EQ (gv.reduceBits.load(), (double) state->getRawParameterValue (ids::RED_BIT)->load());
    EXPECT_DOUBLE_EQ (gv.oscMix.load(), 1.0 - state->getRawParameterValue (ids::OSC_MIX)->load());
    EXPECT_DOUBLE_EQ (gv.lfoMultiplier[0].load(), (double) state->getRawParameterValue (ids::LFO1_MULTI)->load());
    EXPECT_EQ (gv.lfoReset[1].load(), state->getRawParameterValue (ids::LFO2_RESET)->load() != 0.0f);
    EXPECT_EQ (gv.lfoMono[1].load(), state->getRawParameterValue (ids::LFO2_MONO)->load() != 0.0f);
    EXPECT_FLOAT_EQ (gv.velocityFilter.load(), state->getRawParameterValue (ids::VELO_FIL1)->load());

    // The real matrix: every amount is listened to and found by its ID.
    auto* amount = state->getParameter ("MATRIX_27_71");
    // setValueNotifyingHost takes a 0 to 1 value, so the real amount 0.5 is converted first.
    amount->setValueNotifyingHost (amount->convertTo0to1 (0.5f));
    // The amount reaches getAmount through its listener at once. The active lists change only
    // after the scanModMatrix() call below.
    EXPECT_NEAR (gv.getAmount (27, 71), 0.5, 1.0e-5);
    gv.scanModMatrix();
    EXPECT_EQ (gv.readModMatrixLists()->activeSources, (std::vector<int> { 27 }));
}

// Spread 0.5 keeps gain 1 on the first oscillator and scales the second by 1 - 0.5 = 0.5. A
// negative spread swaps the roles. A spread of 0 leaves both gains at 1.
TEST_F (GlobalVoiceFixture, splitsTheSpreadIntoTwoGains)
{
    auto gv = make();
    const std::pair<float, std::pair<double, double>> spreads[] = {
        { 0.5f, { 1.0, 0.5 } },
        { -0.5f, { 0.5, 1.0 } },
        { 0.0f, { 1.0, 1.0 } },
    };

    for (const auto& [value, gains] : spreads)
    {
        params.set ("OSC_SPREAD", value);
        EXPECT_NEAR (gv->oscSpreadGains[0].load(), gains.first, 1.0e-4) << value;
        EXPECT_NEAR (gv->oscSpreadGains[1].load(), gains.second, 1.0e-4) << value;
    }
}

// These selectors live in the custom-data tree, not in the parameters, so they are read from tree
// properties.
TEST_F (GlobalVoiceFixture, readsTheCustomDataSelectorsAtConstructionAndOnChange)
{
    // Values as text, the way documents bring them back.
    customData.setProperty (ids::FIL_MODE1, "5", nullptr);
    customData.setProperty (ids::FILTER_ROUTING, "7", nullptr);
    customData.setProperty (ids::ENVELOPE_LINK, "0", nullptr);
    // The values are set before construction and stored as text. The constructor must therefore
    // turn "5" into the integer 5 and "0" into false.
    auto gv = make();
    EXPECT_EQ (gv->filterMode[0].load(), 5);
    // FIL_MODE2 was never set, so it keeps its starting value of 2.
    EXPECT_EQ (gv->filterMode[1].load(), 2);
    EXPECT_EQ (gv->filterRouting.load(), 7);
    EXPECT_FALSE (gv->envelopeLink.load());

    // Changes after construction are picked up by the tree listener immediately, whether the value
    // is an int, a bool or text.
    customData.setProperty (ids::FIL_MODE2, 3, nullptr);
    customData.setProperty (ids::ENVELOPE_LINK, true, nullptr);
    customData.setProperty (ids::FILTER_ROUTING, "9", nullptr);
    EXPECT_EQ (gv->filterMode[1].load(), 3);
    EXPECT_TRUE (gv->envelopeLink.load());
    EXPECT_EQ (gv->filterRouting.load(), 9);
}

// An amount that is already non-zero at construction gives built lists without any tick.
TEST_F (GlobalVoiceFixture, amountsHeldAtConstructionAreActiveAtOnce)
{
    params.set ("MATRIX_2_5", 0.25f);
    auto gv = make();
    const auto lists = gv->readModMatrixLists();
    EXPECT_EQ (lists->activeSources, (std::vector<int> { 2 }));
    EXPECT_EQ (lists->activeDestinations, (std::vector<int> { 5 }));
    // 72 destination columns minus the one active column 5 leaves 71 inactive.
    EXPECT_EQ (lists->inactiveDestinations.size(), 71u);
}

// Each amount change restarts a count of timer ticks. The rebuild happens on the twelfth tick
// after the latest change, and an idle timer does nothing.
TEST_F (GlobalVoiceFixture, matrixAmountEntersTheActiveListsOnTheTwelfthTick)
{
    auto gv = make();
    // Built at construction from the amounts the state holds: none active, all 72 inactive.
    EXPECT_TRUE (gv->readModMatrixLists()->activeSources.empty());
    EXPECT_EQ (gv->readModMatrixLists()->inactiveDestinations.size(), 72u);

    params.set ("MATRIX_3_10", 0.5f);
    // getAmount follows the parameter at once. Only the published lists wait for the ticks.
    EXPECT_DOUBLE_EQ (gv->getAmount (3, 10), 0.5);

    tick (*gv, 11);
    EXPECT_TRUE (gv->readModMatrixLists()->activeSources.empty()) << "rebuilt before the 12th tick";

    // A second change restarts the count.
    params.set ("MATRIX_27_71", -0.25f);
    tick (*gv, 11);
    EXPECT_TRUE (gv->readModMatrixLists()->activeSources.empty());
    tick (*gv, 1);

    {
        const auto lists = gv->readModMatrixLists();
        // The lists are sorted ascending: sources {3, 27} and destinations {10, 71}. This leaves
        // 70 inactive destinations, starting at column 0.
        EXPECT_EQ (lists->activeSources, (std::vector<int> { 3, 27 }));
        EXPECT_EQ (lists->activeDestinations, (std::vector<int> { 10, 71 }));
        EXPECT_EQ (lists->inactiveDestinations.size(), 70u);
        EXPECT_EQ (lists->inactiveDestinations.front(), 0);
    }

    // Back to 0: the column leaves the active list at the next rebuild only.
    params.set ("MATRIX_3_10", 0.0f);
    EXPECT_EQ (gv->readModMatrixLists()->activeDestinations, (std::vector<int> { 10, 71 }));
    tick (*gv, 12);
    EXPECT_EQ (gv->readModMatrixLists()->activeSources, (std::vector<int> { 27 }));
    EXPECT_EQ (gv->readModMatrixLists()->activeDestinations, (std::vector<int> { 71 }));
    EXPECT_EQ (gv->readModMatrixLists()->inactiveDestinations.size(), 71u);

    // Idle timer: no further rebuilds without a change.
    tick (*gv, 50);
    EXPECT_EQ (gv->readModMatrixLists()->activeSources, (std::vector<int> { 27 }));
}

// Here no ticks are given by hand. The timer started by the change must rebuild the lists while
// the message loop is pumped.
TEST_F (GlobalVoiceFixture, runningTimerRebuildsOnTheMessageThread)
{
    auto gv = make();
    params.set ("MATRIX_5_40", 1.0f);
    EXPECT_TRUE (synthtest::pumpUntil ([&]
                                       { return ! gv->readModMatrixLists()->activeSources.empty(); }));
    EXPECT_EQ (gv->readModMatrixLists()->activeSources, (std::vector<int> { 5 }));
    EXPECT_EQ (gv->readModMatrixLists()->activeDestinations, (std::vector<int> { 40 }));
}

// readModMatrixLists() returns a handle that pins one snapshot. A rebuild publishes new lists and
// never writes into a snapshot that is still held.
TEST_F (GlobalVoiceFixture, readerKeepsItsListsWhileNewerOnesArePublished)
{
    auto gv = make();
    params.set ("MATRIX_1_1", 0.5f);
    gv->scanModMatrix();

    const auto reader = gv->readModMatrixLists();
    const auto* seen = &*reader;

    // Several rebuilds while the reader lives never write into the lists it holds.
    for (int i = 2; i < 8; ++i)
    {
        params.set ("MATRIX_" + juce::String (i) + "_" + juce::String (i), 0.5f);
        gv->scanModMatrix();
        EXPECT_EQ (seen->activeSources, (std::vector<int> { 1 }));
        EXPECT_EQ (seen->activeDestinations, (std::vector<int> { 1 }));

        const auto nested = gv->readModMatrixLists();
        // While the outer handle is alive, a new read returns the very same snapshot, not the
        // newer lists.
        EXPECT_EQ (&*nested, seen) << "a nested reader shares the held lists";
    }

    // Seven amounts are now non-zero, yet the reader still sees one source, because the outer
    // reader still holds its snapshot.
    EXPECT_EQ (gv->readModMatrixLists()->activeSources.size(), 1u) << "still inside the outer reader";
}

// getAmount indexes sources 0 to 27 and destinations 0 to 71. Indices outside that range (28 or
// 72) return 0 instead of reading the table.
TEST_F (GlobalVoiceFixture, readsMatrixAmountsAtConstruction)
{
    params.set ("MATRIX_0_0", 0.75f);
    auto gv = make();
    EXPECT_DOUBLE_EQ (gv->getAmount (0, 0), (double) params.get ("MATRIX_0_0"));
    EXPECT_EQ (gv->getAmount (28, 0), 0.0);
    EXPECT_EQ (gv->getAmount (0, 72), 0.0);
}

// thirtySecondNote is the number of samples in a 32nd note. For 120 BPM at 44100 Hz, one beat is
// 44100 × 60 / 120 = 22050 samples, and one eighth of that is 2756.25. For 60 BPM at 48000 Hz, the
// result is 48000 / 8 = 6000.
TEST_F (GlobalVoiceFixture, tempoGivesTheThirtySecondNote)
{
    auto gv = make();
    gv->setTempoInfo (120.0, 44100.0);
    EXPECT_DOUBLE_EQ (gv->thirtySecondNote.load(), 2756.25);
    gv->setTempoInfo (60.0, 48000.0);
    EXPECT_DOUBLE_EQ (gv->thirtySecondNote.load(), 6000.0);
    EXPECT_EQ (gv->tempo.load(), 60.0);
    EXPECT_EQ (gv->sampleRate.load(), 48000.0);
}

// Before rebuildCutoffTable, the top of the table gives about 1534 Hz. After it, 0 maps to about
// 15 Hz and 1 maps to Nyquist, and both ends scale with the rate (15.2 × 48000 / 44100 ≈ 16.6).
// Inputs outside 0 to 1 are clamped.
TEST_F (GlobalVoiceFixture, cutoffTableRunsFromAboutFifteenHertzToNyquist)
{
    auto gv = make();
    // Before the first rebuild the factor is 1.
    EXPECT_NEAR (gv->getCutoffFrequency (1.0f), 1534.27f, 0.5f);

    struct Case
    {
        double rate;
        float low, high;
    };

    for (const auto& c : { Case { 44100.0, 15.2f, 22050.0f }, Case { 48000.0, 16.6f, 24000.0f } })
    {
        // The rebuild also stores the rate in sampleRate.
        gv->rebuildCutoffTable (c.rate);
        EXPECT_EQ (gv->sampleRate.load(), c.rate);
        EXPECT_NEAR (gv->getCutoffFrequency (0.0f), c.low, 0.1f) << c.rate;
        EXPECT_NEAR (gv->getCutoffFrequency (1.0f), c.high, c.high * 1.0e-4f) << c.rate;
        EXPECT_EQ (gv->getCutoffFrequency (1.5f), gv->getCutoffFrequency (1.0f));
        EXPECT_EQ (gv->getCutoffFrequency (-0.5f), gv->getCutoffFrequency (0.0f));
        // One semitone per 1/126 of the range.
        EXPECT_NEAR (gv->getCutoffFrequency (64.0f / 126.0f) / gv->getCutoffFrequency (52.0f / 126.0f), 2.0f, 0.002f);
    }

    // 0.25 gives 0.5, and anything above 1 is clamped to the gain at 1.
    EXPECT_NEAR (gv->getEqualPowerGain (0.25f), 0.5f, 1.0e-4f);
    EXPECT_EQ (gv->getEqualPowerGain (2.0f), gv->getEqualPowerGain (1.0f));
}

// A bad oscillator-mix sum reaches the table through a clamp that passes NaN on: it gives
// silence, never a read outside the table (the sanitizer build checks the read).
TEST_F (GlobalVoiceFixture, equalPowerGainOfABadSumIsSilenceOrTheClampedGain)
{
    // NaN of either sign, -infinity and negative values all give 0. +infinity and 7 give the same
    // result as 1, so every case stays inside the table.
    auto gv = make();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float x, gain;
    };
    for (const auto& c : { Case { nan, 0.0f }, Case { -nan, 0.0f }, Case { -inf, 0.0f }, Case { -0.5f, 0.0f }, Case { inf, gv->getEqualPowerGain (1.0f) }, Case { 7.0f, gv->getEqualPowerGain (1.0f) } })
        EXPECT_EQ (gv->getEqualPowerGain (c.x), c.gain) << c.x;
}

// The unison table has 10 modes of 10 members. Modes 0 and 1 are all zero, and members 0 and 9 are
// zero in every mode. A mode outside 0 to 9 (10 or -1) returns 0.
TEST_F (GlobalVoiceFixture, unisonRowsHoldTheIntervals)
{
    auto gv = make();

    for (int member = 0; member < 10; ++member)
    {
        EXPECT_EQ (gv->getUnisonInterval (0, member), 0.0f);
        EXPECT_EQ (gv->getUnisonInterval (1, member), 0.0f);
    }

    for (int mode = 0; mode < 10; ++mode)
    {
        EXPECT_EQ (gv->getUnisonInterval (mode, 0), 0.0f);
        EXPECT_EQ (gv->getUnisonInterval (mode, 9), 0.0f);
    }

    // These intervals are in semitones. For example, mode 3, member 8 is four octaves down at -48,
    // and mode 9, member 8 is three octaves up at 36.
    EXPECT_EQ (gv->getUnisonInterval (2, 1), -12.0f);
    EXPECT_EQ (gv->getUnisonInterval (3, 8), -48.0f);
    EXPECT_EQ (gv->getUnisonInterval (6, 3), 10.0f);
    EXPECT_EQ (gv->getUnisonInterval (8, 5), -14.0f);
    EXPECT_EQ (gv->getUnisonInterval (9, 8), 36.0f);
    EXPECT_EQ (gv->getUnisonInterval (10, 1), 0.0f);
    EXPECT_EQ (gv->getUnisonInterval (-1, 1), 0.0f);
}

// getControllerValues() returns the same shared pointer that was passed in. Index 128 lies past
// the 128 entries and reads as 0.0.
TEST_F (GlobalVoiceFixture, sharesTheControllerTable)
{
    auto gv = make();
    (*controllers)[74] = 0.5;
    EXPECT_EQ (gv->getControllerValue (74), 0.5);
    EXPECT_EQ (gv->getControllerValues(), controllers);
    EXPECT_EQ (gv->getControllerValue (128), 0.0);
}
