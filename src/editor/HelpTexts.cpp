/*
 * Builds one map from control name to help text on first use and answers lookups from it.
 * buildTable fills the map with loops that add a number as a suffix or prefix to base names, so
 * each numbered control gets its own key while several keys share one text from ids::help. table
 * keeps the finished map in a function-local static. forControl and contains both read it through
 * table, and nothing changes the map after it is built.
 */
#include "editor/HelpTexts.h"

#include "processor/Identifiers.h"

namespace
{
// Returns the whole map by value. std::map::operator[] inserts each key on first use, and a second
// assignment to the same key would replace the first text.
std::map<juce::String, juce::String> buildTable()
{
    namespace h = ids::help;
    std::map<juce::String, juce::String> t;

    // Each pass appends the oscillator number to the base name. For example, "SAMPLE_START" yields
    // "SAMPLE_START1" and "SAMPLE_START2", and both hold h::SAMPLE_START. The loop variable is a
    // juce::String built from each literal, so + concatenates instead of doing pointer arithmetic.
    for (const juce::String n : { "1", "2" })
    {
        // Wave sections.
        t["SAMPLE_START" + n] = h::SAMPLE_START;
        // The loop keys must equal the parameter ids the editor builds as base name plus number. A
        // key that does not match leaves that control with an empty help text, not an error.
        t["LOOP_START" + n] = h::LOOP_START;
        t["LOOP_LENGTH" + n] = h::LOOP_LENGTH;
        t["LOOP_XFADE" + n] = h::LOOP_XFADE;
        t["ENABLE_REVERSE" + n] = h::ENABLE_REVERSE;
        t["ENABLE_LOOP" + n] = h::ENABLE_LOOP;
        t["ENABLE_XFADE" + n] = h::ENABLE_XFADE;
        t["WAV_PREV" + n] = h::WAV_PREV;
        t["WAV_NEXT" + n] = h::WAV_NEXT;
        t["WAV_MODE" + n] = h::WAV_MODE;
        t["SLICE_INDEXA" + n] = h::SLICE_INDEXA;
        t["IDX_SLICE_TOTAL" + n] = h::IDX_SLICE_TOTAL;
        t["SLICE_INDEXB" + n] = h::SLICE_INDEXB;
        t["FADE_ATTACK" + n] = h::FADE_ATTACK;
        t["FADE_DECAY" + n] = h::FADE_DECAY;
        t["FADE_MODE" + n] = h::FADE_MODE;
        t["SLICE_SCALE" + n] = h::SLICE_SCALE;
        t["NORMALIZE" + n] = h::NORMALIZE;
        t["FADE_EDGES" + n] = h::FADE_EDGES;
        t["PULSE_WIDTH" + n] = h::PULSE_WIDTH;
        t["RANDOM_WAVE" + n] = h::RANDOM_WAVE;
        t["AUTO_MODE" + n] = h::AUTO_MODE;
        t["WAVESCAN_SIZE" + n] = h::WAVESCAN_SIZE;
        t["WAVESCAN_STACK" + n] = h::WAVESCAN_STACK;
        t["WAVESCAN_SPREAD" + n] = h::WAVESCAN_SPREAD;
        t["TRIOSC_VOL_SIN" + n] = h::TRIOSC_VOL_SIN;
        t["TRIOSC_VOL_SAW" + n] = h::TRIOSC_VOL_SAW;
        t["TRIOSC_VOL_SQU" + n] = h::TRIOSC_VOL_SQU;
        t["TRIOSC_VOL_SUB" + n] = h::TRIOSC_VOL_SUB;
        t["TRIOSC_PHA_SIN" + n] = h::TRIOSC_PHA_SIN;
        t["TRIOSC_PHA_SAW" + n] = h::TRIOSC_PHA_SAW;
        t["TRIOSC_PHA_SQU" + n] = h::TRIOSC_PHA_SQU;
        t["TRIOSC_MODE" + n] = h::TRIOSC_MODE;
        t["TRIOSC_FM_VOL" + n] = h::TRIOSC_FM_VOL;
        t["TRIOSC_FM_FREQ" + n] = h::TRIOSC_FM_FREQ;
        t["TRIOSC_FM_MODE" + n] = h::TRIOSC_FM_MODE;
        t["TRIOSC_FM_PURE" + n] = h::TRIOSC_FM_PURE;
        t["TRIOSC_MASTER" + n] = h::TRIOSC_MASTER;

        // Filters.
        t["FIL_CUTOFF" + n] = h::FIL_CUTOFF;
        // Only the cutoff, resonance and type controls are numbered here. The envelope amount
        // knobs are found under their matrix field names further down.
        t["FIL_RESO" + n] = h::FIL_RESO;
        t["FIL_MODE" + n] = h::FIL_MODE;

        // Oscillator sections and amplitude envelopes.
        t["SEMITONE" + n] = h::SEMITONE;
        // FILTER_MIX1 and FILTER_MIX2 come from the explicit entries below, not from this loop.
        t["FINE_TUNE" + n] = h::FINE_TUNE;
        t["UNI_AMT" + n] = h::UNI_AMT;
        t["UNI_DETUNE" + n] = h::UNI_DETUNE;
        t["UNI_SPREAD" + n] = h::UNI_SPREAD;
        t["NOISE_LEVEL" + n] = h::NOISE_LEVEL;
        t["VOL_LOOP_MODE" + n] = h::VOL_LOOP_MODE;
        t["UNI_MODE" + n] = h::UNI_MODE;
        t["UNI_SYNC" + n] = h::UNI_SYNC;
        t["VOL_ATTACK" + n] = h::VOL_ATTACK;
        t["VOL_DECAY" + n] = h::VOL_DECAY;
        t["VOL_SUSTAIN" + n] = h::VOL_SUSTAIN;
        t["VOL_RELEASE" + n] = h::VOL_RELEASE;
        t["VOL_SCALE" + n] = h::VOL_SCALE;
        t["VOL_SHAPE" + n] = h::VOL_SHAPE;
        t["VELO_VOL" + n] = h::VELO_VOL;
        t["OSC_ENABLE" + n] = h::OSC_ENABLE;
    }

    // Knobs bound to matrix amounts show the text of the setting they stand for.
    t["MATRIX_5_18"] = t["MATRIX_5_19"] = h::PULSE_WIDTH_MOD;
    // In ModMatrixNames, row 5 is LFO 1, columns 18 and 19 are PW 1 and PW 2, row 9 is FILTER ENV,
    // and columns 0 and 1 are CUT 1 and CUT 2. The chained assignment gives both keys of a pair
    // the same text. These keys must equal the names getMatrixField gives those fields, since the
    // editor looks the knobs up by those names.
    t["MATRIX_9_0"] = t["MATRIX_9_1"] = h::FIL_ENVAMT;

    // FILTER_MIX is the filter section's knob. FILTER_MIX1 and FILTER_MIX2 are the per-oscillator
    // knobs built with the oscillator controls.
    t["FILTER_MIX"] = h::FILTER_MIX;
    t["FILTER_MIX1"] = h::FILTER_MIX1;
    t["FILTER_MIX2"] = h::FILTER_MIX;
    // The filter envelope's controls have their own names but point at the volume envelope texts,
    // apart from FIL_SCALE.
    t["FIL_ATTACK"] = h::VOL_ATTACK;
    t["FIL_DECAY"] = h::VOL_DECAY;
    t["FIL_SUSTAIN"] = h::VOL_SUSTAIN;
    t["FIL_RELEASE"] = h::VOL_RELEASE;
    t["FIL_SCALE"] = h::FIL_SCALE;
    t["FIL_SHAPE"] = h::VOL_SHAPE;
    t["VELO_FIL1"] = h::VELO_VOL;
    t["FILTER_ROUTING"] = h::FILTER_ROUTING;
    t["FIL_LOOP_MODE"] = h::VOL_LOOP_MODE;
    t["CUTOFF_LINK"] = h::CUTOFF_LINK;
    t["INTERP_MODE"] = h::INTERP_MODE;

    t["VIB_AMT"] = h::VIB_AMT;
    t["VIB_FREQ"] = h::VIB_FREQ;
    t["MECHANICS"] = h::MECHANICS;
    t["WARBLE"] = h::WARBLE;
    t["WARBLE_FREQ"] = h::WARBLE_FREQ;
    t["MASTER_VOL"] = h::MASTER_VOL;
    t["LOW_CUT"] = h::LOW_CUT;
    t["VIB_MW"] = h::VIB_MW;
    t["RED_BIT"] = h::RED_BIT;
    t["RED_MIX"] = h::RED_MIX;
    t["SATURATION"] = h::SATURATION;
    t["DECIMATE_AMT"] = h::DECIMATE_AMT;
    t["DECIMATE_FREQ"] = h::DECIMATE_FREQ;
    t["FIL_DRIVE"] = h::FIL_DRIVE;
    t["PITCH_BEND"] = h::PITCH_BEND;
    t["POLY_TOTAL"] = h::POLY_TOTAL;
    t["VOICE_FX_ORDER"] = h::VOICE_FX_ORDER;

    t["FX_MIX"] = h::FX_MIX;
    t["FX_ORDER"] = h::FX_ORDER;
    t["REV_MIX"] = h::REV_MIX;
    t["REV_DAMP"] = h::REV_DAMP;
    t["REV_SIZE"] = h::REV_SIZE;
    t["REV_WIDTH"] = h::REV_WIDTH;
    t["REVERB_TIME"] = h::REVERB_TIME;
    t["DEL_MIX"] = h::DEL_MIX;
    t["DEL_TIMEL"] = h::DEL_TIMEL;
    t["DEL_TIMER"] = h::DEL_TIMER;
    t["DEL_TIME"] = h::DEL_TIME;
    t["DEL_MOD"] = h::DEL_MOD;
    t["DEL_FREQ"] = h::DEL_FREQ;
    t["DEL_BYPASS"] = h::DEL_BYPASS;
    t["DEL_CLEAR"] = h::DEL_CLEAR;
    t["DEL_COMB"] = h::DEL_COMB;
    t["ENVELOPE_LINK"] = h::ENVELOPE_LINK;

    // Each prefix carries the LFO number, so this loop yields LFO1_FREQ through LFO4_MONO, 32 keys
    // sharing 8 texts.
    for (const juce::String lfo : { "LFO1_", "LFO2_", "LFO3_", "LFO4_" })
    {
        t[lfo + "FREQ"] = h::LFO_FREQ;
        t[lfo + "MULTI"] = h::LFO_MULTI;
        t[lfo + "FADE"] = h::LFO_FADE;
        t[lfo + "LEVEL"] = h::LFO_LEVEL;
        t[lfo + "RESET"] = h::LFO_RESET;
        t[lfo + "SYNC"] = h::LFO_SYNC;
        t[lfo + "SHAPE"] = h::LFO_SHAPE;
        t[lfo + "MONO"] = h::LFO_MONO;
    }

    // Both modulation units read the MOD1_ texts. Their SHAPE key points at the LFO shape text,
    // because both use the same shape list.
    for (const juce::String unit : { "MOD1_", "MOD2_" })
    {
        t[unit + "MIX"] = h::MOD1_MIX;
        t[unit + "FREQ"] = h::MOD1_FREQ;
        t[unit + "DEPTH"] = h::MOD1_DEPTH;
        t[unit + "CENTRE"] = h::MOD1_CENTRE;
        t[unit + "FBK"] = h::MOD1_FBK;
        t[unit + "MODE"] = h::MOD1_MODE;
        t[unit + "SHAPE"] = h::LFO_SHAPE;
        t[unit + "BPM"] = h::MOD_BPM;
    }

    // Envelopes 3 and 4 reuse every volume envelope text, including the loop mode text.
    for (const juce::String env : { "ENV3_", "ENV4_" })
    {
        t[env + "ATTACK"] = h::VOL_ATTACK;
        t[env + "DECAY"] = h::VOL_DECAY;
        t[env + "SUSTAIN"] = h::VOL_SUSTAIN;
        t[env + "RELEASE"] = h::VOL_RELEASE;
        t[env + "SCALE"] = h::VOL_SCALE;
        t[env + "SHAPE"] = h::VOL_SHAPE;
        t[env + "LOOP_MODE"] = h::VOL_LOOP_MODE;
    }

    // Panel buttons are looked up as PANELn_panel. Only button 1 gets a text. Buttons 2 to 7 are
    // inserted with empty strings, so contains returns true for them while forControl returns an
    // empty text.
    t["PANEL1_panel"] = h::PANEL_EFFECTS;
    for (int panel = 2; panel <= 7; ++panel)
        t["PANEL" + juce::String (panel) + "_panel"] = {};
    t["WAVE_PANEL1_panel"] = h::WAVE_PANEL_A;
    t["WAVE_PANEL2_panel"] = h::WAVE_PANEL_B;
    t["WAVE_PANEL3_panel"] = h::WAVE_PANEL_DUAL;
    t["WAVE_PANEL4_panel"] = h::WAVE_PANEL_DUAL_F;
    // All four matrix page buttons share one text.
    for (int page = 1; page <= 4; ++page)
        t["MATRIX" + juce::String (page) + "_panel"] = h::MATRIX_PAGE;
    t["MATRIX_RESET"] = h::MATRIX_RESET;

    t["PITCH_RATE"] = h::PITCH_RATE;
    t["OSC_SPREAD"] = h::OSC_SPREAD;
    t["OSC_MIX"] = h::OSC_MIX;
    t["OSC_MASTER"] = h::OSC_MASTER;
    t["LOAD_DEFAULT"] = h::LOAD_DEFAULT;
    // The key is the settings property used for the sample-embedding switch, not a parameter id.
    t["GLOBAL_SAMPLE_TO_CHUNK"] = h::SAVE_SAMPLE;
    return t;
}
} // namespace

// The static is built on the first call. C++11 makes that initialisation run once even if two
// threads make the first call together, and the returned reference stays valid until the program
// ends.
const std::map<juce::String, juce::String>& HelpTexts::table()
{
    static const auto texts = buildTable();
    return texts;
}

const juce::String& HelpTexts::forControl (const juce::String& controlName)
{
    // A miss returns a reference to this static empty string, so callers never receive a reference
    // to a temporary.
    static const juce::String none;
    const auto& texts = table();
    const auto found = texts.find (controlName);
    return found != texts.end() ? found->second : none;
}

bool HelpTexts::contains (const juce::String& controlName)
{
    // On a std::map count can only return 0 or 1.
    return table().count (controlName) > 0;
}
