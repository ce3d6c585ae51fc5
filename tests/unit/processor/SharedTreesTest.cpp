/*
 * Checks the helpers that fill the shared ValueTrees with defaults: the two set-if-empty helpers,
 * createDefaultCustomData and createReceiveData. createDefaultCustomData fills the custom-data and
 * options trees and hands back its four slice lists through reference parameters. expectProperties
 * compares a tree against an ordered list, checking each property's name, var type and text. The
 * fixture holds one set of paths and trees, and each test calls build(), sometimes after
 * preloading the trees. This shows that existing custom data is filled in place, while the options
 * tree is replaced.
 */
#include "processor/SharedTrees.h"
#include "processor/Identifiers.h"
#include <gtest/gtest.h>

namespace
{
// The var type a property must hold: text, integer and real are checked with isString, isInt and
// isDouble in expectProperties.
enum class Kind
{
    text,
    integer,
    real
};

// One expected property: its name, the var type it must hold and the value it must show.
struct Expected
{
    const char* property;
    Kind kind;
    // Compared only through toString, so 7 and "7" match here; kind is what tells an int from
    // text.
    juce::var value;
};

// Fails if the counts differ, then checks each index in turn for name, type and text. For example,
// "WAV_MODE1" must be a string holding "1", and an int 1 would fail the isString check even though
// its text matches.
void expectProperties (const juce::ValueTree& tree, const std::vector<Expected>& expected)
{
    // ASSERT ends the helper on a count mismatch, so the loop never reads an index the tree lacks.
    ASSERT_EQ (tree.getNumProperties(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        const auto& e = expected[(size_t) i];
        // Labels every failure below with the property being checked.
        SCOPED_TRACE (e.property);
        // getPropertyName (i) follows the order in which properties were first set, so this pins
        // the order in which the defaults are written.
        EXPECT_EQ (tree.getPropertyName (i).toString(), juce::String (e.property)); // creation order
        // Looked up by name, so a property at the wrong index fails only the name check above, not
        // the type and value checks.
        const auto& v = tree[e.property];
        switch (e.kind)
        {
            case Kind::text:
                EXPECT_TRUE (v.isString());
                break;
            case Kind::integer:
                EXPECT_TRUE (v.isInt());
                break;
            case Kind::real:
                EXPECT_TRUE (v.isDouble());
                break;
        }
        EXPECT_EQ (v.toString(), e.value.toString());
    }
}

// Fixture with fixed paths and the six trees createDefaultCustomData fills; the paths are not read
// from disk here.
struct SharedTreesDefaults : ::testing::Test
{
    const juce::File dataFolder { "/home/someone/Documents/Fernhollow/Quarnel" };
    // Both samples lie under dataFolder, so the relative paths expected later are their paths from
    // that folder.
    const juce::File sample1 = dataFolder.getChildFile ("Samples/Factory Samples/Keys/first.wav");
    const juce::File sample2 = dataFolder.getChildFile ("Samples/Factory Samples/Pads/second.wav");
    const juce::String documents { "/home/someone/Documents" };

    // Default-constructed (invalid) trees unless a test fills them before build(); the four slice
    // handles are checked against customData's children.
    juce::ValueTree customData, options, slices1, idxSlices1, slices2, idxSlices2;

    void build()
    {
        // The slice handles are passed as slices1, idxSlices1, slices2, idxSlices2, which differs
        // from their child order in customData.
        createDefaultCustomData (customData, options, slices1, idxSlices1, slices2, idxSlices2, dataFolder, dataFolder.getChildFile ("Presets"), dataFolder.getChildFile ("Themes"), sample1, sample2, documents);
    }
};
} // namespace

// Only a missing property or one holding empty text counts as empty; "0", int 0 and false are all
// kept.
TEST (SharedTrees, setIfEmptyTouchesOnlyEmptyValues)
{
    juce::ValueTree t ("T");
    t.setProperty ("EMPTY", "", nullptr);
    t.setProperty ("ZERO_TEXT", "0", nullptr);
    t.setProperty ("ZERO_INT", 0, nullptr);
    t.setProperty ("FALSE", false, nullptr);
    t.setProperty ("TEXT", "3", nullptr);

    // Every name is tried, including one that was never set.
    for (auto* name : { "MISSING", "EMPTY", "ZERO_TEXT", "ZERO_INT", "FALSE", "TEXT" })
        setPropertyIfEmpty (t, name, "x");

    EXPECT_EQ (t["MISSING"].toString(), juce::String ("x"));
    EXPECT_EQ (t["EMPTY"].toString(), juce::String ("x"));
    // Text "0" survives, so emptiness is judged by the text, not by the numeric value.
    EXPECT_EQ (t["ZERO_TEXT"].toString(), juce::String ("0"));
    // The type checks show that int 0 and false were not overwritten by the string "x".
    EXPECT_TRUE (t["ZERO_INT"].isInt());
    EXPECT_TRUE (t["FALSE"].isBool());
    EXPECT_EQ (t["TEXT"].toString(), juce::String ("3"));

    // EMPTY is reset to empty text so the int variant has an empty value to fill.
    t.setProperty ("EMPTY", "", nullptr);
    // The int variant writes an int var, so EMPTY becomes int 7 rather than the text "7".
    setIntPropertyIfEmpty (t, "EMPTY", 7);
    setIntPropertyIfEmpty (t, "NEW", 1);
    setIntPropertyIfEmpty (t, "TEXT", 9);
    EXPECT_TRUE (t["EMPTY"].isInt());
    EXPECT_EQ ((int) t["EMPTY"], 7);
    EXPECT_TRUE (t["NEW"].isInt());
    // Text "3" is not empty, so the int variant leaves it as it is.
    EXPECT_EQ (t["TEXT"].toString(), juce::String ("3"));
}

TEST_F (SharedTreesDefaults, freshCustomDataHasEveryDefaultInOrder)
{
    build();
    // ids::CUSTOM_DATA is compared as an identifier; every other name in this test is given as a
    // plain string.
    EXPECT_EQ (customData.getType(), ids::CUSTOM_DATA);

    expectProperties (customData,
                      {
                          { "SAMPLE_PATH1", Kind::text, sample1.getFullPathName() },
                          { "SAMPLE_PATH2", Kind::text, sample2.getFullPathName() },
                          { "SAMPLE_PATH_RELATIVE1", Kind::text, "Samples/Factory Samples/Keys/first.wav" },
                          { "SAMPLE_PATH_RELATIVE2", Kind::text, "Samples/Factory Samples/Pads/second.wav" },
                          { "FIL_MODE1", Kind::integer, 7 },
                          { "FIL_MODE2", Kind::integer, 7 },
                          { "UNI_MODE1", Kind::integer, 1 },
                          { "UNI_MODE2", Kind::integer, 1 },
                          { "LFO1_SHAPE", Kind::integer, 1 },
                          { "LFO2_SHAPE", Kind::integer, 1 },
                          { "LFO3_SHAPE", Kind::integer, 1 },
                          { "LFO4_SHAPE", Kind::integer, 1 },
                          { "FX_ORDER", Kind::integer, 1 },
                          { "MESSAGE", Kind::text, "WELCOME!" },
                          { "WAV_MODE1", Kind::text, "1" },
                          { "WAV_MODE2", Kind::text, "2" },
                          { "FADE_MODE1", Kind::text, "1" },
                          { "FADE_MODE2", Kind::text, "1" },
                          { "NORMALIZE1", Kind::text, "1" },
                          { "NORMALIZE2", Kind::text, "2" },
                          { "FILE_SAMPLERATE1", Kind::text, "44100" },
                          { "FILE_SAMPLERATE2", Kind::text, "44100" },
                          { "LAST_USED_PATH1", Kind::text, "/home/someone/Documents" },
                          { "LAST_USED_PATH2", Kind::text, "/home/someone/Documents" },
                          { "CURRENT_PANEL", Kind::text, "1" },
                          { "MOD1_MODE", Kind::text, "2" },
                          { "MOD2_MODE", Kind::text, "3" },
                          { "MOD1_SHAPE", Kind::text, "1" },
                          { "MOD2_SHAPE", Kind::text, "1" },
                          { "WAVE_PANEL", Kind::text, "1" },
                          { "INTERP_MODE", Kind::text, "2" },
                          { "ENVELOPE_LINK", Kind::text, "1" },
                          { "FILTER_ROUTING", Kind::text, "1" },
                          { "REFRESH_BROWSER", Kind::text, "1" },
                          { "MATRIX_PANEL_ID", Kind::text, "1" },
                          { "ROOT_NOTE1", Kind::text, "60" },
                          { "ROOT_NOTE2", Kind::text, "60" },
                          { "TRIOSC_MODE1", Kind::text, "1" },
                          { "TRIOSC_MODE2", Kind::text, "1" },
                          { "TRIOSC_FM_MODE1", Kind::text, "1" },
                          { "TRIOSC_FM_MODE2", Kind::text, "1" },
                          { "VOICE_FX_ORDER", Kind::text, "1" },
                          { "POLY_TOTAL", Kind::text, "8" },
                          { "WAVE_REFRESH", Kind::integer, 100 },
                      });

    // The four slice lists, in order, and the handles are those very children.
    ASSERT_EQ (customData.getNumChildren(), 4);
    // Listed in child order: both SLICES lists first, then both IDX lists.
    const juce::ValueTree* handles[] = { &slices1, &slices2, &idxSlices1, &idxSlices2 };
    const char* types[] = { "SLICES1", "SLICES2", "IDX_SLICES1", "IDX_SLICES2" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (types[i]);
        const auto child = customData.getChild (i);
        EXPECT_EQ (child.getType().toString(), juce::String (types[i]));
        // ValueTree equality means the same shared object, so each handle is the child itself, not
        // a copy.
        EXPECT_EQ (*handles[i], child);
        // The first two children are the SLICES lists with only SLICE_TOTAL; the IDX lists also
        // carry SCALED_MAX as a real 1.0.
        if (i < 2)
            expectProperties (child, { { "SLICE_TOTAL", Kind::integer, 0 } });
        else
            expectProperties (child, { { "SLICE_TOTAL", Kind::integer, 0 }, { "SCALED_MAX", Kind::real, 1.0 } });
    }
}

TEST_F (SharedTreesDefaults, optionsAndStackTrees)
{
    build();
    EXPECT_EQ (options.getType(), ids::OPTIONS);
    expectProperties (options,
                      {
                          { "PRESETS_PATH", Kind::text, "/home/someone/Documents/Fernhollow/Quarnel/Presets" },
                          { "THEMES_PATH", Kind::text, "/home/someone/Documents/Fernhollow/Quarnel/Themes" },
                          { "LAST_KNOB_IDX", Kind::text, "-1" },
                          { "SAVE_SETTINGS", Kind::text, "1" },
                          { "REFRESH_THEME", Kind::integer, 1 },
                          { "WAVESAN_LENGTH1", Kind::integer, 0 },
                          { "WAVESAN_LENGTH2", Kind::integer, 0 },
                      });
    // This property is not among the defaults, so a fresh options tree must not contain it.
    EXPECT_FALSE (options.hasProperty ("MIDI_LEARN_ENABLE"));

    // Two stack trees, each with nine children named STACK0 to STACK8, and each child holds a real
    // "value" of 0.0.
    ASSERT_EQ (options.getNumChildren(), 2);
    EXPECT_EQ (options.getChild (0).getType(), ids::STACK_TREE1);
    EXPECT_EQ (options.getChild (1).getType(), ids::STACK_TREE2);
    for (int t = 0; t < 2; ++t)
    {
        const auto stack = options.getChild (t);
        ASSERT_EQ (stack.getNumChildren(), 9);
        for (int i = 0; i < 9; ++i)
        {
            // Child i must be named "STACK" followed by i, so order and names are checked
            // together.
            EXPECT_EQ (stack.getChild (i).getType().toString(), "STACK" + juce::String (i));
            expectProperties (stack.getChild (i), { { "value", Kind::real, 0.0 } });
        }
    }
}

TEST_F (SharedTreesDefaults, existingCustomDataKeepsItsValuesAndOptionsStartsAfresh)
{
    // The tree is preloaded as a restored document would leave it; only SLICES1 of the four slice
    // lists is present.
    customData = juce::ValueTree (ids::CUSTOM_DATA);
    customData.setProperty (ids::FIL_MODE1, "3", nullptr); // as a restored document gives it
    customData.setProperty (ids::MESSAGE, "", nullptr); // empty text counts as missing
    // Stored as 5 but expected as 100 after build(), unlike FIL_MODE1 and its "3".
    customData.setProperty (ids::WAVE_REFRESH, 5, nullptr);
    juce::ValueTree oldSlices (ids::SLICES1);
    oldSlices.setProperty (ids::SLICE_TOTAL, 4, nullptr);
    customData.appendChild (oldSlices, nullptr);

    options = juce::ValueTree (ids::OPTIONS);
    options.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    // Keeps a handle to the old options object, so the check at the end can show that build() did
    // not reuse it.
    const auto oldOptions = options;

    // A second handle to the same object, used to prove that build() filled this tree rather than
    // replacing it.
    const auto sameTree = customData;
    build();

    EXPECT_EQ (customData, sameTree);
    EXPECT_EQ (customData[ids::FIL_MODE1].toString(), juce::String ("3"));
    // The stored text "3" is kept and still reads as 3, so the int default 7 was not written over
    // it.
    EXPECT_EQ ((int) customData[ids::FIL_MODE1], 3);
    EXPECT_EQ (customData[ids::MESSAGE].toString(), juce::String ("WELCOME!"));
    // WAVE_REFRESH is set to 100 whatever was stored, unlike the fill-if-empty values above.
    EXPECT_EQ ((int) customData[ids::WAVE_REFRESH], 100);

    // The existing SLICES1 child becomes the slices1 handle and keeps its SLICE_TOTAL of 4.
    EXPECT_EQ (slices1, oldSlices);
    EXPECT_EQ ((int) slices1[ids::SLICE_TOTAL], 4);
    // The three missing slice lists are added beside the existing one, giving four children.
    EXPECT_EQ (customData.getNumChildren(), 4);

    // Options is a new object, so LAST_KNOB_IDX "FIL_CUTOFF1" is dropped and replaced by the
    // default "-1".
    EXPECT_NE (options, oldOptions);
    EXPECT_EQ (options[ids::LAST_KNOB_IDX].toString(), juce::String ("-1"));
}

// Request fields start as empty text, the default, random and MIDI-learn triggers as -1, and every
// other trigger as int 1.
TEST (SharedTrees, receiveDataRequests)
{
    const auto r = createReceiveData();
    EXPECT_EQ (r.getType(), ids::RECEIVE_DATA);
    expectProperties (r,
                      {
                          { "SAVE_PRESET", Kind::text, "" },
                          { "LOAD_PRESET", Kind::text, "" },
                          { "SAVE_THEME", Kind::text, "" },
                          { "LOAD_THEME", Kind::text, "" },
                          { "DEFAULT_TRIGGER", Kind::integer, -1 },
                          { "RANDOM_TRIGGER", Kind::integer, -1 },
                          { "MIDI_LEARN_TRIG", Kind::integer, -1 },
                          { "SAVE_THEME_TRIG", Kind::integer, 1 },
                          { "SAVE_PRESET_TRIG", Kind::integer, 1 },
                          { "LOAD_THEME_TRIG", Kind::integer, 1 },
                          { "LOAD_PRESET_TRIG", Kind::integer, 1 },
                          { "OPEN_MANUAL", Kind::integer, 1 },
                          { "UPDATE_WAVESCAN1", Kind::integer, 1 },
                          { "UPDATE_WAVESCAN2", Kind::integer, 1 },
                          { "REFRESH_THEME", Kind::integer, 1 },
                          { "REPAINT_INC", Kind::integer, 1 },
                          { "REPAINT_DEF", Kind::integer, 1 },
                          { "REPAINT_RAND", Kind::integer, 1 },
                      });
}
