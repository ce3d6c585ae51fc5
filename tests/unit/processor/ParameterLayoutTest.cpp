/*
 * Checks the parameter layout through a ParameterLayoutHost: the number and kind of parameters,
 * their host order, float ranges and start values, and int and bool defaults. It also checks the
 * modulation matrix index tree and table that are built beside them. The fixture builds one host
 * for the whole suite and deletes it at the end, so every TEST_F reads the same parameters. The
 * reset test moves two parameters and then sets them back to their defaults, which are also the
 * start values that floatRangesAndDefaults expects. The last test calls createParameterLayout
 * directly to show that it refills the tree and table it is given.
 */
#include "processor/ParameterLayout.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// Returns the ID of the parameter at a host index, or empty text when that parameter has no ID, so
// an order check fails as a readable mismatch.
juce::String idAt (ParameterLayoutHost& host, int index)
{
    auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (host.getParameters()[index]);
    return p != nullptr ? p->paramID : juce::String();
}

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Built once in SetUpTestSuite and shared by every test of the fixture; TearDownTestSuite
    // deletes it and clears the pointer.
    static void SetUpTestSuite() { host = new ParameterLayoutHost(); }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    static ParameterLayoutHost* host;
};

ParameterLayoutHost* ParameterLayoutTest::host = nullptr;
} // namespace

TEST_F (ParameterLayoutTest, countsAndKinds)
{
    const auto& params = host->getParameters();
    // numParameters is the total count, matrix amounts included.
    ASSERT_EQ (params.size(), numParameters);

    int floats = 0, bools = 0, ints = 0;
    juce::StringArray allIds;
    for (auto* p : params)
    {
        // Each successful cast adds one, because the comparison's bool converts to 0 or 1.
        floats += dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        bools += dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        ints += dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;

        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_TRUE (withId->getLabel().isEmpty());
        allIds.add (withId->paramID);
    }
    // 154 float parameters outside the matrix, plus one float per matrix amount.
    EXPECT_EQ (floats, 154 + numMatrixAmounts);
    EXPECT_EQ (bools, 39);
    EXPECT_EQ (ints, 11);

    // removeDuplicates(false) compares with case; if no ID repeats, the count stays at
    // numParameters.
    allIds.removeDuplicates (false);
    EXPECT_EQ (allIds.size(), numParameters);
}

TEST_F (ParameterLayoutTest, hostOrder)
{
    // Spot checks of host order. Oscillator parameters come first, then shared ones up to
    // CUTOFF_LINK at 167. Matrix amounts start at 168, and more per-oscillator parameters follow
    // from 2184. Matrix cells are at 168 + 72 × source + destination: MATRIX_13_37 is at 168 + 936
    // + 37 = 1141, and MATRIX_27_71 at 168 + 1944 + 71 = 2183.
    const std::pair<int, const char*> expected[] = {
        { 0, "SAMPLE_START1" },
        { 29, "FINE_TUNE1" },
        { 30, "SAMPLE_START2" },
        { 60, "FIL_CUTOFF1" },
        { 73, "REV_DAMP" },
        { 92, "LFO1_FREQ" },
        { 120, "MOD1_FREQ" },
        { 153, "ENV3_ATTACK" },
        { 167, "CUTOFF_LINK" },
        { 168, "MATRIX_0_0" },
        { 239, "MATRIX_0_71" },
        { 240, "MATRIX_1_0" },
        { 168 + 72 * 13 + 37, "MATRIX_13_37" },
        { 2183, "MATRIX_27_71" },
        { 2184, "VELO_FIL1" },
        { 2194, "TRIOSC_VOL_SIN1" },
        { 2219, "TRIOSC_MASTER2" },
    };
    for (auto& [index, id] : expected)
        EXPECT_EQ (idAt (*host, index), juce::String (id)) << "index " << index;

    // Checks every matrix cell at numParametersBeforeMatrix + numModDestinations × source +
    // destination, the same formula the spot checks above use with 168 and 72.
    for (int s = 0; s < numModSources; ++s)
        for (int d = 0; d < numModDestinations; ++d)
            ASSERT_EQ (idAt (*host, numParametersBeforeMatrix + numModDestinations * s + d), matrixAmountId (s, d));
}

namespace
{
struct FloatCase
{
    const char* id;
    const char* name;
    float minimum, maximum, interval, skew;
    float startValue; // the value the parameter state starts with (a default limited to the range)
};
} // namespace

TEST_F (ParameterLayoutTest, floatRangesAndDefaults)
{
    // Each case gives an ID with its display name, range, step, skew and start value. VOL_RELEASE1
    // starts at its minimum, 0.006, and LOOP_XFADE1 at its maximum, 0.999; the reset test checks
    // these same values.
    const FloatCase cases[] = {
        { "SAMPLE_START1", "Start", 0.0f, 1.0f, 0.00001f, 1.0f, 0.0f },
        { "LOOP_LENGTH2", "Length", 0.003f, 1.0f, 0.00001f, 1.0f, 0.8f },
        { "LOOP_XFADE1", "Xfade", 0.0f, 0.999f, 0.00001f, 1.0f, 0.999f },
        { "VOL_RELEASE1", "Release", 0.006f, 1.0f, 0.00001f, 0.5f, 0.006f },
        { "ENV4_RELEASE", "Release", 0.006f, 1.0f, 0.00001f, 0.5f, 0.006f },
        { "FADE_ATTACK2", "ATTACK", 0.0001f, 1.0f, 0.00001f, 1.0f, 0.0001f },
        { "VOL_SCALE1", "BEATS", 1.0f, 256.0f, 1.0f, 1.0f, 8.0f },
        { "VOL_SHAPE2", "SHAPE", 0.5f, 8.0f, 0.00001f, 0.28f, 1.0f },
        { "UNI_DETUNE1", "Detune", 0.0f, 1.0f, 0.00001f, 0.5f, 0.2f },
        { "UNI_DETUNE2", "Detune", 0.0f, 1.0f, 0.00001f, 0.5f, 0.4f },
        { "FIL_CUTOFF2", "Cutoff", 0.0f, 1.0f, 0.00001f, 1.2f, 0.5f },
        { "FIL_RESO1", "RESO", 0.025f, 1.0f, 0.00001f, 0.5f, 0.1f },
        { "FIL_ATTACK", "Attack", 0.000001f, 1.0f, 0.00001f, 1.0f, 0.001f },
        { "FIL_DECAY", "Decay", 0.0001f, 1.0f, 0.0001f, 0.5f, 1.0f },
        { "FIL_SCALE", "BEATS", 1.0f, 256.0f, 1.0f, 1.0f, 8.0f },
        { "ENV3_SCALE", "BEATS", 1.0f, 256.0f, 1.0f, 1.0f, 8.0f },
        { "FILTER_MIX", "VELOCITY", 0.0f, 1.0f, 0.00001f, 1.0f, 0.5f },
        { "LFO1_FREQ", "Freq", 0.0001f, 1.0f, 0.00001f, 0.2f, 1.0f },
        { "LFO1_MULTI", "BEATS", 1.0f, 512.0f, 1.0f, 1.0f, 16.0f },
        { "LFO3_MULTI", "BEATS", 1.0f, 512.0f, 1.0f, 1.0f, 8.0f },
        { "MOD1_FBK", "Feedback", -0.9999f, 0.9999f, 0.00001f, 1.0f, 0.5f },
        { "MOD2_BPM", "BEATS", 1.0f, 512.0f, 1.0f, 1.0f, 8.0f },
        { "REVERB_TIME", "TIME", 0.5f, 20.0f, 0.00001f, 1.0f, 0.5f },
        { "DEL_TIMEL", "Beats", 1.0f, 512.0f, 1.0f, 1.0f, 16.0f },
        { "DEL_TIMER", "Offset", 0.5f, 2.0f, 0.1f, 1.0f, 1.5f },
        { "DEL_TIME", "Feedback", 0.01f, 1.0f, 0.00001f, 1.0f, 0.5f },
        { "RED_BIT", "Bit Depth", 0.01f, 16.0f, 0.00001f, 0.5f, 16.0f },
        { "LOW_CUT", "Low Cut", 0.0025f, 0.5f, 0.00001f, 0.4f, 0.01f },
        { "PITCH_RATE", "Rate", -12.0f, 12.0f, 0.00001f, 1.0f, 1.0f },
        { "MECHANICS", "Strain", 0.0f, 0.1f, 0.00001f, 1.0f, 0.0f },
        { "WARBLE_FREQ", "freq", 0.0001f, 1.0f, 0.00001f, 0.5f, 0.4f },
        { "MASTER_VOL", "Master", 0.0f, 1.0f, 0.00001f, 1.0f, 0.5f },
        { "WAVESCAN_SIZE1", "SIZE", 0.0f, 1.0f, 0.00001f, 1.0f, 0.09019f },
        { "TRIOSC_FM_FREQ2", "MOD FREQ", 0.0f, 1.0f, 0.00001f, 0.5f, 0.0f },
        { "TRIOSC_FM_MODE1", "MOD MODE", 0.0f, 1.0f, 0.00001f, 1.0f, 0.0f },
        { "TRIOSC_MASTER2", "LEVEL", 0.0f, 1.0f, 0.00001f, 1.0f, 0.8f },
        { "MATRIX_13_37", "Modulation Amount", -1.0f, 1.0f, 0.00001f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Looks the parameter up by ID; a missing ID, or one that is not a float parameter, stops
        // the case here.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (host->parameters->getParameter (c.id));
        ASSERT_NE (p, nullptr);
        // getName(100) allows up to 100 characters, enough for the full name.
        EXPECT_EQ (p->getName (100), juce::String (c.name));

        const auto& r = p->range;
        EXPECT_FLOAT_EQ (r.start, c.minimum);
        EXPECT_FLOAT_EQ (r.end, c.maximum);
        EXPECT_FLOAT_EQ (r.interval, c.interval);
        EXPECT_FLOAT_EQ (r.skew, c.skew);
        // A false symmetricSkew means the skew runs from the range start, not out from its middle.
        EXPECT_FALSE (r.symmetricSkew);

        // The raw value is the plain value the state holds now, compared within 1e-5.
        EXPECT_NEAR (host->parameters->getRawParameterValue (c.id)->load(), c.startValue, 1.0e-5f);
        // getDefaultValue is normalised to 0..1; mapped back through the range, it must give the
        // same start value, so resetting and the first state agree.
        EXPECT_NEAR (r.convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue()), c.startValue, 1.0e-5f);
    }
}

TEST_F (ParameterLayoutTest, intAndBoolParameters)
{
    struct IntCase
    {
        const char* id;
        const char* name;
        int minimum, maximum, defaultValue;
    };
    const IntCase ints[] = {
        { "SEMITONE1", "SemiTone", -48, 48, 0 },
        { "LFO1_FADE", "Fade", -128, 128, 0 },
        { "IDX_SLICE_TOTAL1", "SLICES", 1, 64, 16 },
        { "UNI_AMT1", "Uni Amt", 1, 9, 1 },
        { "PITCH_BEND", "P Bend", 0, 48, 2 },
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterInt*> (host->parameters->getParameter (c.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), juce::String (c.name));
        EXPECT_EQ (p->getRange().getStart(), c.minimum);
        EXPECT_EQ (p->getRange().getEnd(), c.maximum);
        // get() returns the current plain integer, which is the default as long as nothing has
        // changed it.
        EXPECT_EQ (p->get(), c.defaultValue);
    }

    struct BoolCase
    {
        const char* id;
        const char* name;
        bool defaultValue;
    };
    const BoolCase bools[] = {
        { "ENABLE_LOOP1", "LOOP", true },
        { "ENABLE_REVERSE2", "<>", false },
        { "UNI_SYNC2", "SYNC", true },
        { "LFO1_RESET", "T", true },
        { "LFO2_RESET", "T", false },
        { "LFO1_MONO", "M", false },
        { "LFO2_MONO", "M", true },
        { "OSC_ENABLE1", "A", true },
        { "OSC_ENABLE2", "B", true },
        { "DEL_BYPASS", "Bypass", false },
        { "CUTOFF_LINK", "LINK", false },
        { "WAVESCAN_STACK1", "STACK", true },
        { "TRIOSC_FM_PURE2", "PURE", false },
    };
    for (const auto& c : bools)
    {
        SCOPED_TRACE (c.id);
        auto* p = dynamic_cast<juce::AudioParameterBool*> (host->parameters->getParameter (c.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), juce::String (c.name));
        EXPECT_EQ (p->get(), c.defaultValue);
    }

    // Settings that are not parameters, and IDs that do not exist.
    EXPECT_EQ (host->parameters->getParameter (ids::WAV_MODE1), nullptr);
    EXPECT_EQ (host->parameters->getParameter (ids::POLY_TOTAL), nullptr);
    EXPECT_EQ (host->parameters->getParameter ("MATRIX_28_0"), nullptr);
    EXPECT_EQ (host->parameters->getParameter ("MATRIX_0_72"), nullptr);
}

TEST_F (ParameterLayoutTest, resetToDefaultLimitsOutOfRangeDefaults)
{
    auto* release = host->parameters->getParameter (ids::VOL_RELEASE1);
    auto* xfade = host->parameters->getParameter (ids::LOOP_XFADE1);
    // Both are moved away from their defaults first, so the check below shows that the reset moved
    // them back.
    release->setValueNotifyingHost (0.7f);
    xfade->setValueNotifyingHost (0.1f);

    // Setting each to its own normalised default must give the plain start values, one at its
    // range minimum and one at its maximum.
    release->setValueNotifyingHost (release->getDefaultValue());
    xfade->setValueNotifyingHost (xfade->getDefaultValue());
    EXPECT_NEAR (host->parameters->getRawParameterValue (ids::VOL_RELEASE1)->load(), 0.006f, 1.0e-6f);
    EXPECT_NEAR (host->parameters->getRawParameterValue (ids::LOOP_XFADE1)->load(), 0.999f, 1.0e-6f);
}

TEST_F (ParameterLayoutTest, matrixIndexTreeAndTable)
{
    // modMatrixIndex holds one child per matrix amount, typed by the amount's ID, with in as the
    // source and out as the destination.
    const auto& tree = host->modMatrixIndex;
    EXPECT_EQ (tree.getType(), ids::MOD_MATRIX_INDEX);
    ASSERT_EQ (tree.getNumChildren(), numMatrixAmounts);

    const auto child = tree.getChildWithName ("MATRIX_5_40");
    ASSERT_TRUE (child.isValid());
    // isInt confirms that out is stored as an integer var, not as text.
    EXPECT_TRUE (child[ids::out].isInt());
    EXPECT_EQ ((int) child[ids::out], 40);
    EXPECT_EQ ((int) child[ids::in], 5);
    // Children are in row order: source 5, destination 40 sits at 5 × 72 + 40 = 400.
    EXPECT_EQ (tree.indexOf (child), 5 * 72 + 40);
    EXPECT_EQ (tree.getChild (0).getType().toString(), juce::String ("MATRIX_0_0"));
    EXPECT_EQ (tree.getChild (numMatrixAmounts - 1).getType().toString(), juce::String ("MATRIX_27_71"));

    // modMatrixTable has one row per source; each row has per-destination cells, two value arrays
    // and flags.
    const auto& table = host->modMatrixTable;
    ASSERT_EQ (table.size(), (size_t) numModSources);
    EXPECT_EQ (table[27].cells[71].id, juce::String ("MATRIX_27_71"));
    EXPECT_EQ (table[27].cells[71].source, 27);
    EXPECT_EQ (table[27].cells[71].destination, 71);

    for (int s = 0; s < numModSources; ++s)
    {
        const auto& row = table[(size_t) s];
        for (int d = 0; d < numModDestinations; ++d)
        {
            ASSERT_EQ (row.cells[(size_t) d].id, matrixAmountId (s, d));
            ASSERT_EQ (row.cells[(size_t) d].source, s);
            ASSERT_EQ (row.cells[(size_t) d].destination, d);
            // A fresh table starts with both values at zero and every flag clear.
            ASSERT_EQ (row.values[(size_t) d], 0.0);
            ASSERT_EQ (row.secondValues[(size_t) d], 0.0);
            ASSERT_FALSE (row.flags[(size_t) d]);
        }
    }
}

// createParameterLayout takes the index tree and the table by reference and rebuilds both. Here
// the tree has the wrong type and a stale child, and the table has three rows with values set.
TEST (ParameterLayout, rebuildReplacesTreeAndTable)
{
    // Leftovers in the members are replaced, not appended to.
    juce::ValueTree index ("SOMETHING_ELSE");
    index.appendChild (juce::ValueTree ("OLD"), nullptr);
    std::vector<ModMatrixRow> table (3);
    table[0].values[0] = 5.0;
    table[0].flags[0] = true;

    // Given stale containers, the rebuild must reset the tree's type and children, the row count
    // and every value, not append to them.
    auto layout = createParameterLayout (index, table);
    EXPECT_EQ (index.getType(), ids::MOD_MATRIX_INDEX);
    EXPECT_EQ (index.getNumChildren(), numMatrixAmounts);
    ASSERT_EQ (table.size(), (size_t) numModSources);
    EXPECT_EQ (table[0].values[0], 0.0);
    EXPECT_FALSE (table[0].flags[0]);
}
