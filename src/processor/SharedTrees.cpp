/*
 * Fills the processor's non-parameter trees with their defaults. The two IfEmpty setters give each
 * property its default only when nothing usable is there, so values loaded from a preset or host
 * state survive. createDefaultCustomData creates CUSTOM_DATA when needed, rebuilds OPTIONS and
 * hands back handles on the four slice lists. createReceiveData builds a fresh request tree. No
 * call passes an undo manager.
 */
#include "processor/SharedTrees.h"
#include "processor/Identifiers.h"

void setPropertyIfEmpty (juce::ValueTree& tree, const juce::Identifier& property, const juce::String& text)
{
    // A missing property reads as void and so as empty text. A stored int 0 reads as "0" and is
    // kept.
    if (tree[property].toString().isEmpty())
        tree.setProperty (property, text, nullptr);
}

void setIntPropertyIfEmpty (juce::ValueTree& tree, const juce::Identifier& property, int number)
{
    // Uses the same emptiness test, but stores an int var rather than text.
    if (tree[property].toString().isEmpty())
        tree.setProperty (property, number, nullptr);
}

namespace
{
// Makes nine children, STACK0 to STACK8, each with value 0.0. Each call builds new nodes, so the
// two OPTIONS children never share a node, since one node cannot have two parents.
juce::ValueTree makeStackTree (const juce::Identifier& type)
{
    juce::ValueTree stack (type);
    for (int i = 0; i < 9; ++i)
    {
        juce::ValueTree member ("STACK" + juce::String (i));
        member.setProperty (ids::value, 0.0, nullptr);
        stack.appendChild (member, nullptr);
    }
    return stack;
}

// An existing child is returned as it stands, contents untouched. Only a missing one is created,
// with SLICE_TOTAL 0, plus SCALED_MAX 1.0 for the index lists. The returned handle refers to the
// node inside customData, so edits through it appear there.
juce::ValueTree findOrAddSliceList (juce::ValueTree& customData, const juce::Identifier& type, bool withScaledMax)
{
    auto child = customData.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        child.setProperty (ids::SLICE_TOTAL, 0, nullptr);
        if (withScaledMax)
            child.setProperty (ids::SCALED_MAX, 1.0, nullptr);
        customData.appendChild (child, nullptr);
    }
    return child;
}
} // namespace

void createDefaultCustomData (juce::ValueTree& customData,
                              juce::ValueTree& options,
                              juce::ValueTree& slices1,
                              juce::ValueTree& idxSlices1,
                              juce::ValueTree& slices2,
                              juce::ValueTree& idxSlices2,
                              const juce::File& dataFolder,
                              const juce::File& presetsFolder,
                              const juce::File& themesFolder,
                              const juce::File& defaultSampleFile1,
                              const juce::File& defaultSampleFile2,
                              const juce::String& documentsFolder)
{
    // With no loaded tree a new one is made. A valid one keeps every value it holds.
    if (! customData.isValid())
        customData = juce::ValueTree (ids::CUSTOM_DATA);

    auto& c = customData;
    setPropertyIfEmpty (c, ids::SAMPLE_PATH1, defaultSampleFile1.getFullPathName());
    setPropertyIfEmpty (c, ids::SAMPLE_PATH2, defaultSampleFile2.getFullPathName());
    // The relative form is taken against dataFolder. Both path forms are set only when empty, so a
    // loaded document's paths win.
    setPropertyIfEmpty (c, ids::SAMPLE_PATH_RELATIVE1, defaultSampleFile1.getRelativePathFrom (dataFolder));
    setPropertyIfEmpty (c, ids::SAMPLE_PATH_RELATIVE2, defaultSampleFile2.getRelativePathFrom (dataFolder));
    setIntPropertyIfEmpty (c, ids::FIL_MODE1, 7);
    setIntPropertyIfEmpty (c, ids::FIL_MODE2, 7);
    setIntPropertyIfEmpty (c, ids::UNI_MODE1, 1);
    setIntPropertyIfEmpty (c, ids::UNI_MODE2, 1);
    setIntPropertyIfEmpty (c, ids::LFO1_SHAPE, 1);
    setIntPropertyIfEmpty (c, ids::LFO2_SHAPE, 1);
    setIntPropertyIfEmpty (c, ids::LFO3_SHAPE, 1);
    setIntPropertyIfEmpty (c, ids::LFO4_SHAPE, 1);
    setIntPropertyIfEmpty (c, ids::FX_ORDER, 1);
    setPropertyIfEmpty (c, ids::MESSAGE, "WELCOME!");
    setPropertyIfEmpty (c, ids::WAV_MODE1, "1");
    setPropertyIfEmpty (c, ids::WAV_MODE2, "2");
    setPropertyIfEmpty (c, ids::FADE_MODE1, "1");
    setPropertyIfEmpty (c, ids::FADE_MODE2, "1");
    setPropertyIfEmpty (c, ids::NORMALIZE1, "1");
    setPropertyIfEmpty (c, ids::NORMALIZE2, "2");
    setPropertyIfEmpty (c, ids::FILE_SAMPLERATE1, "44100");
    setPropertyIfEmpty (c, ids::FILE_SAMPLERATE2, "44100");
    setPropertyIfEmpty (c, ids::LAST_USED_PATH1, documentsFolder);
    setPropertyIfEmpty (c, ids::LAST_USED_PATH2, documentsFolder);
    setPropertyIfEmpty (c, ids::CURRENT_PANEL, "1");
    setPropertyIfEmpty (c, ids::MOD1_MODE, "2");
    setPropertyIfEmpty (c, ids::MOD2_MODE, "3");
    setPropertyIfEmpty (c, ids::MOD1_SHAPE, "1");
    setPropertyIfEmpty (c, ids::MOD2_SHAPE, "1");
    setPropertyIfEmpty (c, ids::WAVE_PANEL, "1");
    setPropertyIfEmpty (c, ids::INTERP_MODE, "2");
    setPropertyIfEmpty (c, ids::ENVELOPE_LINK, "1");
    setPropertyIfEmpty (c, ids::FILTER_ROUTING, "1");
    setPropertyIfEmpty (c, ids::REFRESH_BROWSER, "1");
    setPropertyIfEmpty (c, ids::MATRIX_PANEL_ID, "1");
    setPropertyIfEmpty (c, ids::ROOT_NOTE1, "60");
    setPropertyIfEmpty (c, ids::ROOT_NOTE2, "60");
    setPropertyIfEmpty (c, ids::TRIOSC_MODE1, "1");
    setPropertyIfEmpty (c, ids::TRIOSC_MODE2, "1");
    setPropertyIfEmpty (c, ids::TRIOSC_FM_MODE1, "1");
    setPropertyIfEmpty (c, ids::TRIOSC_FM_MODE2, "1");
    setPropertyIfEmpty (c, ids::VOICE_FX_ORDER, "1");
    setPropertyIfEmpty (c, ids::POLY_TOTAL, "8");

    // OPTIONS is never saved and always starts afresh.
    options = juce::ValueTree (ids::OPTIONS);
    // OPTIONS was just replaced, so these IfEmpty checks always set their values.
    setPropertyIfEmpty (options, ids::PRESETS_PATH, presetsFolder.getFullPathName());
    setPropertyIfEmpty (options, ids::THEMES_PATH, themesFolder.getFullPathName());
    setPropertyIfEmpty (options, ids::LAST_KNOB_IDX, "-1");
    setPropertyIfEmpty (options, ids::SAVE_SETTINGS, "1");
    setIntPropertyIfEmpty (options, ids::REFRESH_THEME, 1);
    setIntPropertyIfEmpty (options, ids::WAVESAN_LENGTH1, 0);
    setIntPropertyIfEmpty (options, ids::WAVESAN_LENGTH2, 0);
    // Since options is new, it ends up with exactly these two stack children.
    options.appendChild (makeStackTree (ids::STACK_TREE1), nullptr);
    options.appendChild (makeStackTree (ids::STACK_TREE2), nullptr);

    // Must run after customData is valid. The four outputs alias its children rather than copy
    // them.
    slices1 = findOrAddSliceList (c, ids::SLICES1, false);
    slices2 = findOrAddSliceList (c, ids::SLICES2, false);
    idxSlices1 = findOrAddSliceList (c, ids::IDX_SLICES1, true);
    idxSlices2 = findOrAddSliceList (c, ids::IDX_SLICES2, true);

    // Unlike the other properties, this is overwritten whatever value was loaded.
    c.setProperty (ids::WAVE_REFRESH, 100, nullptr);
}

juce::ValueTree createReceiveData()
{
    // Text requests start empty. DEFAULT_TRIGGER, RANDOM_TRIGGER and MIDI_LEARN_TRIG start at -1,
    // and the other triggers at 1.
    juce::ValueTree r (ids::RECEIVE_DATA);
    r.setProperty (ids::SAVE_PRESET, juce::String(), nullptr);
    r.setProperty (ids::LOAD_PRESET, juce::String(), nullptr);
    r.setProperty (ids::SAVE_THEME, juce::String(), nullptr);
    r.setProperty (ids::LOAD_THEME, juce::String(), nullptr);
    r.setProperty (ids::DEFAULT_TRIGGER, -1, nullptr);
    r.setProperty (ids::RANDOM_TRIGGER, -1, nullptr);
    r.setProperty (ids::MIDI_LEARN_TRIG, -1, nullptr);
    r.setProperty (ids::SAVE_THEME_TRIG, 1, nullptr);
    r.setProperty (ids::SAVE_PRESET_TRIG, 1, nullptr);
    r.setProperty (ids::LOAD_THEME_TRIG, 1, nullptr);
    r.setProperty (ids::LOAD_PRESET_TRIG, 1, nullptr);
    r.setProperty (ids::OPEN_MANUAL, 1, nullptr);
    r.setProperty (ids::UPDATE_WAVESCAN1, 1, nullptr);
    r.setProperty (ids::UPDATE_WAVESCAN2, 1, nullptr);
    // On this brand-new tree the IfEmpty test always passes, so these four lines act as plain
    // setProperty calls.
    setIntPropertyIfEmpty (r, ids::REFRESH_THEME, 1);
    setIntPropertyIfEmpty (r, ids::REPAINT_INC, 1);
    setIntPropertyIfEmpty (r, ids::REPAINT_DEF, 1);
    setIntPropertyIfEmpty (r, ids::REPAINT_RAND, 1);
    return r;
}
