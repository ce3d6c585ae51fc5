/*
 * Checks OscillatorIds, the set of names for one oscillator's parameters and properties. After
 * initOscillatorIds fills two instances, each member must read as its member name followed by 1 or
 * 2. A macro table pairs each member's name with a getter, so one loop checks them all. A second
 * test fixes what a default-built instance holds, and that a copy is independent of its source.
 */
#include "processor/OscillatorIds.h"
#include "processor/Identifiers.h"
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

// Compile-time checks fix which members are juce::Identifier and which are juce::String; the text
// overloads and equality checks below rely on these types.
static_assert (std::is_same_v<decltype (OscillatorIds::SAMPLE_PATH), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::SAMPLE_PATH_RELATIVE), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::WAVESAN_LENGTH), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::UPDATE_WAVESCAN), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::WAVESCAN_STACK), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::WAVESCAN_SPREAD), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::STACK_TREE), juce::Identifier>);
static_assert (std::is_same_v<decltype (OscillatorIds::LAST_USED_PATH), juce::String>);
static_assert (std::is_same_v<decltype (OscillatorIds::PLAYHEADS), juce::String>);

namespace
{
// Two overloads turn either member type into plain text, so every getter in the table can be
// written the same way.
juce::String text (const juce::String& s) { return s; }
juce::String text (const juce::Identifier& i) { return i.toString(); }

struct Member
{
    const char* name;
    // Reads one member of a given instance, as text.
    std::function<juce::String (const OscillatorIds&)> get;
};

// Every member, named after its text without the oscillator's digit.
// clang-format off
#define M(m) Member { #m, [] (const OscillatorIds& o) { return text (o.m); } }
// clang-format on
const std::vector<Member> allMembers {
    M (SAMPLE_START),
    M (LOOP_START),
    M (LOOP_LENGTH),
    M (LOOP_XFADE),
    M (ENABLE_LOOP),
    M (ENABLE_REVERSE),
    M (ENABLE_XFADE),
    M (VOL_ATTACK),
    M (VOL_DECAY),
    M (VOL_SUSTAIN),
    M (VOL_RELEASE),
    M (VOL_SCALE),
    M (VOL_LOOP_MODE),
    M (VOL_SHAPE),
    M (VELO_VOL),
    M (FILTER_MIX),
    M (UNI_AMT),
    M (UNI_DETUNE),
    M (UNI_SPREAD),
    M (UNI_MODE),
    M (SLICE_INDEXA),
    M (IDX_SLICE_TOTAL),
    M (SLICE_INDEXB),
    M (SLICE_SCALE),
    M (FADE_ATTACK),
    M (FADE_DECAY),
    M (FADE_MODE),
    M (NORMALIZE),
    M (FADE_EDGES),
    M (PULSE_WIDTH),
    M (PULSE_WIDTH_MOD),
    M (WAV_MODE),
    M (LAST_USED_PATH),
    M (FILE_SAMPLERATE),
    M (PLAYHEADS),
    M (SEMITONE),
    M (FINE_TUNE),
    M (FIL_CUTOFF),
    M (FIL_RESO),
    M (FIL_MODE),
    M (FIL_ENVAMT),
    M (OSC_ENABLE),
    M (UNI_SYNC),
    M (AUTO_MODE),
    M (ROOT_NOTE),
    M (SAMPLE_PATH),
    M (SAMPLE_PATH_RELATIVE),
    M (WAVESCAN_SIZE),
    M (WAVESAN_LENGTH),
    M (UPDATE_WAVESCAN),
    M (WAVESCAN_STACK),
    M (WAVESCAN_SPREAD),
    M (STACK_TREE),
    M (TRIOSC_VOL_SIN),
    M (TRIOSC_VOL_SAW),
    M (TRIOSC_VOL_SQU),
    M (TRIOSC_VOL_SUB),
    M (TRIOSC_PHA_SIN),
    M (TRIOSC_PHA_SAW),
    M (TRIOSC_PHA_SQU),
    M (TRIOSC_MODE),
    M (TRIOSC_FM_FREQ),
    M (TRIOSC_FM_VOL),
    M (TRIOSC_FM_MODE),
    M (TRIOSC_FM_PURE),
    M (TRIOSC_MASTER),
};
#undef M
} // namespace

TEST (OscillatorIds, bothSetsHoldTheirSuffixedNames)
{
    // Fixes the table at 66 entries, so an entry dropped from or added to the table is noticed.
    ASSERT_EQ (allMembers.size(), 66u);

    OscillatorIds set1, set2;
    initOscillatorIds (set1, set2);

    for (const auto& m : allMembers)
    {
        // For example, the SAMPLE_START entry must read SAMPLE_START1 in set1 and SAMPLE_START2 in
        // set2.
        EXPECT_EQ (m.get (set1), juce::String (m.name) + "1");
        EXPECT_EQ (m.get (set2), juce::String (m.name) + "2");
    }

    // Members also equal the matching constants in ids, so both sources of a name agree.
    EXPECT_EQ (set1.FIL_CUTOFF, ids::FIL_CUTOFF1);
    EXPECT_EQ (set2.SAMPLE_START, juce::String ("SAMPLE_START2"));
    EXPECT_EQ (set1.WAVESAN_LENGTH.toString(), juce::String ("WAVESAN_LENGTH1"));
    EXPECT_EQ (set2.SAMPLE_PATH, ids::SAMPLE_PATH2);

    // Identifier members built from a parameter ID are the same key as the interned text.
    EXPECT_EQ (set1.WAVESCAN_STACK, juce::Identifier ("WAVESCAN_STACK1"));
    // Equal buffer addresses show that an Identifier built from a parameter ID is still the pooled
    // key.
    EXPECT_EQ (set2.WAVESCAN_SPREAD.getCharPointer().getAddress(), juce::Identifier ("WAVESCAN_SPREAD2").getCharPointer().getAddress());
}

TEST (OscillatorIds, defaultsAndCopies)
{
    const OscillatorIds blank;
    EXPECT_EQ (blank.SAMPLE_PATH.toString(), juce::String ("none"));
    EXPECT_EQ (blank.SAMPLE_PATH_RELATIVE.toString(), juce::String ("none"));
    // Identifier members other than the sample paths start null, and a null Identifier reads as
    // empty text in the loop below.
    EXPECT_TRUE (blank.WAVESAN_LENGTH.isNull());
    EXPECT_TRUE (blank.STACK_TREE.isNull());
    for (const auto& m : allMembers)
    {
        const juce::String name (m.name);
        // Only the two members starting SAMPLE_PATH default to none; every other member reads
        // empty.
        EXPECT_EQ (m.get (blank), name.startsWith ("SAMPLE_PATH") ? juce::String ("none") : juce::String()) << m.name;
    }

    OscillatorIds set1, set2;
    initOscillatorIds (set1, set2);
    OscillatorIds copy (set1);
    for (const auto& m : allMembers)
        EXPECT_EQ (m.get (copy), m.get (set1)) << m.name;

    // The copy is independent of its source.
    set1.SAMPLE_START = "changed";
    EXPECT_EQ (copy.SAMPLE_START, juce::String ("SAMPLE_START1"));
}
