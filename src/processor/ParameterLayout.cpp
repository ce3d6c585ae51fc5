/*
 * Builds the synthesizer's full parameter list in one fixed order, and alongside it the modulation
 * matrix's lookup tree and table. Three small helpers each append one owned float, bool or int
 * parameter to a growing vector. Repeated groups (the two oscillators, the four LFOs, envelopes 3
 * and 4) come from loops over small structs that bind each group's ID strings and the defaults
 * that differ. The matrix section makes one amount per source and destination and records it three
 * ways: as a parameter, as a cell of the caller's table and as a child of the caller's index tree.
 * At the end the count is checked against the header's constants and the vector is handed to the
 * framework's layout.
 */
#include "processor/ParameterLayout.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"

// The range is built with symmetric skew off, so a skew below 1 gives more knob travel to the low
// end and a skew above 1 gives more to the high end. For example, with skew 0.5 on 0..1 the knob's
// midpoint maps to 0.5^(1/0.5) = 0.25. Values snap to multiples of `interval` counted from
// `minimum`.
void addFloatParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, float defaultValue, float skew, float minimum, float maximum, float interval)
{
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                       name,
                                                                       juce::NormalisableRange<float> (minimum, maximum, interval, skew, false),
                                                                       defaultValue));
}

// A bool parameter takes no range arguments, so its default is the only choice made here.
void addBoolParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, bool defaultValue)
{
    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

// Takes minimum, maximum, default in that order, unlike the float helper where the default comes
// first. All three are ints, so swapping them still compiles.
void addIntParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue)
{
    parameters.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue));
}

namespace
{
// The five stage parameters every envelope has (amplitude envelopes of the oscillators,
// envelopes 3 and 4), in host order.
void addEnvelopeStages (ParameterList& parameters, const juce::String& attack, const juce::String& decay, const juce::String& sustain, const juce::String& release, const juce::String& scale)
{
    // Attack, decay and release use skew 0.5, so half the knob's travel reaches a quarter of the
    // range; sustain is linear. The scale is a whole number from 1 to 256 (interval 1), default 8.
    addFloatParameter (parameters, attack, ids::names::Attack_Env, 0.0f, 0.5f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (parameters, decay, ids::names::Decay_Env, 0.5f, 0.5f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (parameters, sustain, ids::names::Sustain_Env, 0.8f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (parameters, release, ids::names::Release_Env, 0.002f, 0.5f, 0.006f, 1.0f, 0.00001f);
    addFloatParameter (parameters, scale, ids::names::BEATS_Env, 8.0f, 1.0f, 1.0f, 256.0f, 1.0f);
}
} // namespace

// juce::String(int) gives plain decimal text, so (3, 71) yields "MATRIX_3_71". The parameter, the
// table cell and the index tree all key on this exact text, so changing the format renames every
// matrix parameter.
juce::String matrixAmountId (int source, int destination)
{
    return "MATRIX_" + juce::String (source) + "_" + juce::String (destination);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (juce::ValueTree& modMatrixIndex, std::vector<ModMatrixRow>& modMatrixTable)
{
    ParameterList params;
    // Reserving all 2220 slots up front keeps the vector from reallocating while it fills.
    params.reserve ((size_t) numParameters);

    // Float: id, name, default, skew, minimum, maximum, interval. Int: id, name, minimum, maximum, default.

    // Oscillators 1 and 2: the same group, with the defaults that differ per oscillator.
    OscillatorIds oscillatorIds1, oscillatorIds2;
    // Both sets are filled before the loop reads them through references. Set 1's thirty
    // parameters come first (indices 0 to 29), then set 2's (30 to 59).
    initOscillatorIds (oscillatorIds1, oscillatorIds2);

    // Holds a reference to one ID set, not a copy. Both sets live until the function returns, so
    // the references stay valid for the whole loop.
    struct OscillatorGroup
    {
        const OscillatorIds& ids;
        float uniDetune;
    };

    // The braced list is a std::initializer_list of two groups. Only the unison detune default
    // differs between them: 0.2 for set 1 and 0.4 for set 2.
    for (const auto& oscillator : { OscillatorGroup { oscillatorIds1, 0.2f }, OscillatorGroup { oscillatorIds2, 0.4f } })
    {
        const auto& o = oscillator.ids;
        addFloatParameter (params, o.SAMPLE_START, ids::names::Start, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.LOOP_START, ids::names::Loop_ST, 0.3f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.LOOP_LENGTH, ids::names::Length, 0.8f, 1.0f, 0.003f, 1.0f, 0.00001f);
        addFloatParameter (params, o.LOOP_XFADE, ids::names::Xfade, 1.0f, 1.0f, 0.0f, 0.999f, 0.00001f);
        // The five envelope stages follow the four loop parameters, at indices 4 to 8 for set 1
        // and 34 to 38 for set 2.
        addEnvelopeStages (params, o.VOL_ATTACK, o.VOL_DECAY, o.VOL_SUSTAIN, o.VOL_RELEASE, o.VOL_SCALE);
        addBoolParameter (params, o.ENABLE_LOOP, ids::names::LOOP_Sample, true);
        addBoolParameter (params, o.ENABLE_REVERSE, ids::names::LessGreater, false);
        addBoolParameter (params, o.ENABLE_XFADE, ids::names::XFADE, true);
        addFloatParameter (params, o.VELO_VOL, ids::names::VELOCITY, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
        addIntParameter (params, o.UNI_AMT, ids::names::Uni_Amt, 1, 9, 1);
        addFloatParameter (params, o.UNI_DETUNE, ids::names::Detune, oscillator.uniDetune, 0.5f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.UNI_SPREAD, ids::names::Spread, 0.5f, 1.0f, 0.5f, 1.0f, 0.00001f);
        addFloatParameter (params, o.FADE_ATTACK, ids::names::ATTACK, 0.0f, 1.0f, 0.0001f, 1.0f, 0.00001f);
        addFloatParameter (params, o.FADE_DECAY, ids::names::DECAY, 0.0f, 1.0f, 0.0001f, 1.0f, 0.00001f);
        addBoolParameter (params, o.FADE_MODE, ids::names::FADE, true);
        addFloatParameter (params, o.SLICE_SCALE, ids::names::SCALE, 1.0f, 1.0f, 0.25f, 1.0f, 0.00001f);
        addFloatParameter (params, o.VOL_SHAPE, ids::names::SHAPE_Env, 1.0f, 0.28f, 0.5f, 8.0f, 0.00001f);
        addBoolParameter (params, o.VOL_LOOP_MODE, ids::names::LOOP_VolEnv, false);
        addFloatParameter (params, o.SLICE_INDEXA, ids::names::INDEX_A, 0.25f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addIntParameter (params, o.IDX_SLICE_TOTAL, ids::names::SLICES, 1, 64, 16);
        addFloatParameter (params, o.SLICE_INDEXB, ids::names::INDEX_B, 0.25f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.FADE_EDGES, ids::names::EDGES, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.PULSE_WIDTH, ids::names::PW, 1.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addFloatParameter (params, o.PULSE_WIDTH_MOD, ids::names::PWM, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
        // The semitone offset is a whole number from -48 to 48, four octaves either way, default
        // 0.
        addIntParameter (params, o.SEMITONE, ids::names::SemiTone, -48, 48, 0);
        addFloatParameter (params, o.FINE_TUNE, ids::names::Fine_Tune, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    }

    // Voice filters and the filter envelope
    addFloatParameter (params, ids::FIL_CUTOFF1, ids::names::Cutoff_Filter1, 0.5f, 1.2f, 0.0f, 1.0f, 0.00001f);
    // Resonance starts at 0.025 and so never reaches zero. With skew 0.5 the knob's midpoint gives
    // about 0.27 (0.025 + 0.975 * 0.25).
    addFloatParameter (params, ids::FIL_RESO1, ids::names::RESO_Filter1, 0.1f, 0.5f, 0.025f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_ENVAMT1, ids::names::ENV_AMT_Filter1, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    // Cutoff uses skew 1.2, above 1, so the knob's midpoint gives about 0.561 (0.5^(1/1.2)) rather
    // than 0.5, leaving more travel near the top of the range.
    addFloatParameter (params, ids::FIL_CUTOFF2, ids::names::Cutoff_Filter2, 0.5f, 1.2f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_RESO2, ids::names::RESO_Filter2, 0.1f, 0.5f, 0.025f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_ENVAMT2, ids::names::ENV_AMT_Filter2, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_DRIVE, ids::names::Drive, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::SATURATION, ids::names::SATURATE, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_ATTACK, ids::names::Attack_Filter, 0.001f, 1.0f, 0.000001f, 1.0f, 0.00001f);
    // The filter decay alone in this group snaps to steps of 0.0001; its float neighbours use
    // 0.00001.
    addFloatParameter (params, ids::FIL_DECAY, ids::names::Decay_Filter, 1.0f, 0.5f, 0.0001f, 1.0f, 0.0001f);
    addFloatParameter (params, ids::FIL_SUSTAIN, ids::names::Sustain_Filter, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_RELEASE, ids::names::Release_Filter, 0.5f, 0.5f, 0.006f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FIL_SCALE, ids::names::BEATS_Filter, 8.0f, 1.0f, 1.0f, 256.0f, 1.0f);

    // Reverb, delay, bit reduction, master and pitch
    addFloatParameter (params, ids::REV_DAMP, ids::names::Damp, 0.2f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::REV_SIZE, ids::names::Size, 0.7f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::REV_MIX, ids::names::Mix_Reverb, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::REV_WIDTH, ids::names::Width, 0.8f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MASTER_VOL, ids::names::Master, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    // The delay's beat count runs from 1 to 512 in whole steps, default 16. The next parameter
    // runs from 0.5 to 2.0 in steps of 0.1, default 1.5.
    addFloatParameter (params, ids::DEL_TIMEL, ids::names::Beats, 16.0f, 1.0f, 1.0f, 512.0f, 1.0f);
    addFloatParameter (params, ids::DEL_TIMER, ids::names::Offset, 1.5f, 1.0f, 0.5f, 2.0f, 0.1f);
    addFloatParameter (params, ids::DEL_TIME, ids::names::Feedback_Delay, 0.5f, 1.0f, 0.01f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::DEL_MIX, ids::names::MIX_Delay, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::DEL_MOD, ids::names::Mod, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::DEL_FREQ, ids::names::Freq_Delay, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    // Bit depth runs from 0.01 to 16 and defaults to the top of that range. With skew 0.5 the
    // knob's midpoint gives about 4.0 (0.01 + 15.99 * 0.25).
    addFloatParameter (params, ids::RED_BIT, ids::names::Bit_Depth, 16.0f, 0.5f, 0.01f, 16.0f, 0.00001f);
    addFloatParameter (params, ids::RED_MIX, ids::names::BD_Mix, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    // Skew 0.4 on 0.0025..0.5 puts about 0.09 at the knob's midpoint (0.0025 + 0.4975 * 0.5^2.5).
    addFloatParameter (params, ids::LOW_CUT, ids::names::Low_Cut, 0.01f, 0.4f, 0.0025f, 0.5f, 0.00001f);
    // Pitch bend is a whole number from 0 to 48, default 2.
    addIntParameter (params, ids::PITCH_BEND, ids::names::P_Bend, 0, 48, 2);
    addFloatParameter (params, ids::PITCH_RATE, ids::names::Rate, 1.0f, 1.0f, -12.0f, 12.0f, 0.00001f);
    // Strain and warble both top out at 0.1, not 1.
    addFloatParameter (params, ids::MECHANICS, ids::names::Strain, 0.0f, 1.0f, 0.0f, 0.1f, 0.00001f);
    addFloatParameter (params, ids::WARBLE, ids::names::Warble, 0.0f, 0.5f, 0.0f, 0.1f, 0.00001f);
    addFloatParameter (params, ids::WARBLE_FREQ, ids::names::freq, 0.4f, 0.5f, 0.0001f, 1.0f, 0.00001f);

    // LFOs 1 to 4: the same group, with the defaults that differ per LFO.
    struct LfoGroup
    {
        const juce::String &freq, &reset, &sync, &multi, &fade, &level, &mono;
        bool resetDefault;
        float multiDefault;
        bool monoDefault;
    };

    // These are references into the ids:: strings, one row per LFO, followed by the defaults that
    // differ. LFO 1 resets by default and uses 16 beats, LFO 2 defaults to mono, and LFOs 3 and 4
    // take neither.
    const LfoGroup lfoGroups[] = {
        { ids::LFO1_FREQ, ids::LFO1_RESET, ids::LFO1_SYNC, ids::LFO1_MULTI, ids::LFO1_FADE, ids::LFO1_LEVEL, ids::LFO1_MONO, true, 16.0f, false },
        { ids::LFO2_FREQ, ids::LFO2_RESET, ids::LFO2_SYNC, ids::LFO2_MULTI, ids::LFO2_FADE, ids::LFO2_LEVEL, ids::LFO2_MONO, false, 8.0f, true },
        { ids::LFO3_FREQ, ids::LFO3_RESET, ids::LFO3_SYNC, ids::LFO3_MULTI, ids::LFO3_FADE, ids::LFO3_LEVEL, ids::LFO3_MONO, false, 8.0f, false },
        { ids::LFO4_FREQ, ids::LFO4_RESET, ids::LFO4_SYNC, ids::LFO4_MULTI, ids::LFO4_FADE, ids::LFO4_LEVEL, ids::LFO4_MONO, false, 8.0f, false },
    };

    // Each LFO adds seven parameters in the same order, so the four groups fill indices 92 to 119,
    // with LFO n starting at 92 + 7 * (n - 1).
    for (const auto& lfo : lfoGroups)
    {
        // Frequency skew 0.2 puts about 0.031 (0.5^5 of the range) at the knob's midpoint, leaving
        // most of the travel for the low end.
        addFloatParameter (params, lfo.freq, ids::names::Freq_Lfo, 1.0f, 0.2f, 0.0001f, 1.0f, 0.00001f);
        addBoolParameter (params, lfo.reset, ids::names::T, lfo.resetDefault);
        addBoolParameter (params, lfo.sync, ids::names::Sync, false);
        addFloatParameter (params, lfo.multi, ids::names::BEATS_Lfo, lfo.multiDefault, 1.0f, 1.0f, 512.0f, 1.0f);
        // Fade is a whole number from -128 to 128, centred at its default of 0.
        addIntParameter (params, lfo.fade, ids::names::Fade, -128, 128, 0);
        addFloatParameter (params, lfo.level, ids::names::Level, 1.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
        addBoolParameter (params, lfo.mono, ids::names::M, lfo.monoDefault);
    }

    // Modulation units, effects mix, vibrato and later additions
    addFloatParameter (params, ids::MOD1_FREQ, ids::names::Freq_Mod1, 1.0f, 0.2f, 0.0001f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD1_DEPTH, ids::names::Depth_Mod1, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD1_CENTRE, ids::names::Centre_Mod1, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    // Feedback stops at plus or minus 0.9999 and never reaches 1 in either direction.
    addFloatParameter (params, ids::MOD1_FBK, ids::names::Feedback_Mod1, 0.5f, 1.0f, -0.9999f, 0.9999f, 0.00001f);
    addFloatParameter (params, ids::MOD1_MIX, ids::names::Mix_Mod1, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD2_FREQ, ids::names::Freq_Mod2, 1.0f, 0.2f, 0.0001f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD2_DEPTH, ids::names::Depth_Mod2, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD2_CENTRE, ids::names::Centre_Mod2, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD2_FBK, ids::names::Feedback_Mod2, 0.5f, 1.0f, -0.9999f, 0.9999f, 0.00001f);
    addFloatParameter (params, ids::MOD2_MIX, ids::names::Mix_Mod2, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FX_MIX, ids::names::FX_Mix, 1.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::DEL_BYPASS, ids::names::Bypass, false);
    addFloatParameter (params, ids::VIB_FREQ, ids::names::Vib_Freq, 0.2f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::VIB_MW, ids::names::Wheel, true);
    addFloatParameter (params, ids::VIB_AMT, ids::names::Vibrato, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::VIB_DELAY, ids::names::Delay, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::DEL_COMB, ids::names::COMB, false);
    addBoolParameter (params, ids::FIL_LOOP_MODE, ids::names::LOOP_ModEnv, false);
    addBoolParameter (params, ids::AUTO_MODE1, ids::names::AUTO, true);
    // AUTO_MODE1 and AUTO_MODE2 share the display name AUTO, as do several pairs below. Only the
    // IDs have to differ.
    addBoolParameter (params, ids::AUTO_MODE2, ids::names::AUTO, true);
    addFloatParameter (params, ids::FIL_SHAPE, ids::names::SHAPE_Filter, 1.0f, 0.28f, 0.5f, 8.0f, 0.00001f);
    // Reverb time runs from 0.5 to 20 and defaults to its minimum.
    addFloatParameter (params, ids::REVERB_TIME, ids::names::TIME, 0.5f, 1.0f, 0.5f, 20.0f, 0.00001f);
    addFloatParameter (params, ids::NOISE_LEVEL1, ids::names::NOISE, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::NOISE_LEVEL2, ids::names::NOISE, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::MOD1_BPM, ids::names::BEATS_Mod1, 8.0f, 1.0f, 1.0f, 512.0f, 1.0f);
    addFloatParameter (params, ids::MOD2_BPM, ids::names::BEATS_Mod2, 8.0f, 1.0f, 1.0f, 512.0f, 1.0f);
    addFloatParameter (params, ids::OSC_MIX, ids::names::OSC_MIX, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::OSC_MASTER, ids::names::LEVEL_Osc, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FILTER_MIX1, ids::names::FILTER_Mix1, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::FILTER_MIX2, ids::names::FILTER_Mix2, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::OSC_SPREAD, ids::names::SPREAD_Osc, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    // These two are the last before the envelope groups, at indices 151 and 152.
    addBoolParameter (params, ids::OSC_ENABLE1, ids::names::A, true);
    addBoolParameter (params, ids::OSC_ENABLE2, ids::names::B, true);

    // Envelopes 3 and 4: the same group.
    struct EnvelopeGroup
    {
        const juce::String &attack, &decay, &sustain, &release, &scale, &shape, &loopMode;
    };

    const EnvelopeGroup envelopeGroups[] = {
        { ids::ENV3_ATTACK, ids::ENV3_DECAY, ids::ENV3_SUSTAIN, ids::ENV3_RELEASE, ids::ENV3_SCALE, ids::ENV3_SHAPE, ids::ENV3_LOOP_MODE },
        { ids::ENV4_ATTACK, ids::ENV4_DECAY, ids::ENV4_SUSTAIN, ids::ENV4_RELEASE, ids::ENV4_SCALE, ids::ENV4_SHAPE, ids::ENV4_LOOP_MODE },
    };

    // Each envelope adds its five stages, then shape and loop mode. Envelope 3 takes indices 153
    // to 159 and envelope 4 takes 160 to 166, so the cutoff link that follows is index 167.
    for (const auto& e : envelopeGroups)
    {
        addEnvelopeStages (params, e.attack, e.decay, e.sustain, e.release, e.scale);
        // Skew 0.28 on 0.5..8 puts about 1.13 at the knob's midpoint, so the default of 1.0 sits
        // just below the middle of the knob's travel.
        addFloatParameter (params, e.shape, ids::names::SHAPE_Env, 1.0f, 0.28f, 0.5f, 8.0f, 0.00001f);
        addBoolParameter (params, e.loopMode, ids::names::LOOP_ModEnv, false);
    }

    // Cutoff link
    addBoolParameter (params, ids::CUTOFF_LINK, ids::names::LINK_Cutoff, false);

    // The matrix amounts, source by source: amount (s, d) has index 168 + 72 * s + d.
    modMatrixIndex = juce::ValueTree (ids::MOD_MATRIX_INDEX);
    // Discards any earlier rows and makes 28 rows with zeroed amounts and flags. Only each cell's
    // identity is set below.
    modMatrixTable.assign ((size_t) numModSources, ModMatrixRow {});

    // The outer loop is on source and the inner on destination, so parameters, table cells and
    // tree children share one source-major order. Child k of the tree is source k / 72,
    // destination k % 72.
    for (int s = 0; s < numModSources; ++s)
    {
        for (int d = 0; d < numModDestinations; ++d)
        {
            // For s = 2, d = 5 this gives "MATRIX_2_5", parameter index 317. The global pool hands
            // back a shared copy of each of the 2016 ID texts, and the Identifier made below draws
            // on the same pool.
            const auto id = juce::StringPool::getGlobalPool().getPooledString (matrixAmountId (s, d));

            // Every amount is a bipolar -1..1 float, default 0, and all of them share one display
            // name, so only the ID tells them apart.
            addFloatParameter (params, id, ids::MATRIX_AMOUNT_NAME, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);

            // The cell keeps the same ID together with its numeric coordinates, so a row can be
            // walked without parsing IDs.
            modMatrixTable[(size_t) s].cells[(size_t) d] = ModMatrixCell { id, s, d };

            // The child's type is the amount's ID, so getChildWithName finds it by ID. The `out`
            // and `in` properties give the destination and source back as numbers.
            juce::ValueTree child { juce::Identifier (id) };
            child.setProperty (ids::out, d, nullptr);
            child.setProperty (ids::in, s, nullptr);
            modMatrixIndex.appendChild (child, nullptr);
        }
    }

    // The rest of the named parameters.
    addFloatParameter (params, ids::VELO_FIL1, ids::names::VELOCITY, 0.0f, 1.0f, -1.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::UNI_SYNC1, ids::names::SYNC, true);
    addBoolParameter (params, ids::UNI_SYNC2, ids::names::SYNC, true);
    addFloatParameter (params, ids::FILTER_MIX, ids::names::VELOCITY, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::WAVESCAN_SIZE1, ids::names::SIZE, 0.09019f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::WAVESCAN_SIZE2, ids::names::SIZE, 0.09019f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::WAVESCAN_STACK1, ids::names::STACK, true);
    addBoolParameter (params, ids::WAVESCAN_STACK2, ids::names::STACK, true);
    addFloatParameter (params, ids::WAVESCAN_SPREAD1, ids::names::SPREAD_WaveScan, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::WAVESCAN_SPREAD2, ids::names::SPREAD_WaveScan, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SIN1, ids::names::TRI, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SAW1, ids::names::SAW, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SQU1, ids::names::SQUARE, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SUB1, ids::names::SUB, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SIN2, ids::names::TRI, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SAW2, ids::names::SAW, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SQU2, ids::names::SQUARE, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_VOL_SUB2, ids::names::SUB, 0.5f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SIN1, ids::names::PHASE_Tri, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SAW1, ids::names::PHASE_Saw, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SQU1, ids::names::PHASE_Square, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SIN2, ids::names::PHASE_Tri, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SAW2, ids::names::PHASE_Saw, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_PHA_SQU2, ids::names::PHASE_Square, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::DECIMATE_AMT, ids::names::DEC_MIX, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::DECIMATE_FREQ, ids::names::DECIMATE, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_FREQ1, ids::names::MOD_FREQ, 0.0f, 0.5f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_FREQ2, ids::names::MOD_FREQ, 0.0f, 0.5f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_VOL1, ids::names::MOD_LEVEL, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_VOL2, ids::names::MOD_LEVEL, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_MODE1, ids::names::MOD_MODE, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_FM_MODE2, ids::names::MOD_MODE, 0.0f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addBoolParameter (params, ids::TRIOSC_FM_PURE1, ids::names::PURE, false);
    addBoolParameter (params, ids::TRIOSC_FM_PURE2, ids::names::PURE, false);
    addFloatParameter (params, ids::TRIOSC_MASTER1, ids::names::LEVEL_OscModule, 0.8f, 1.0f, 0.0f, 1.0f, 0.00001f);
    addFloatParameter (params, ids::TRIOSC_MASTER2, ids::names::LEVEL_OscModule, 0.8f, 1.0f, 0.0f, 1.0f, 0.00001f);

    // This is checked only in debug builds. Adding or removing any line changes the count from
    // 2220, and the header's constants must then be changed to match.
    jassert (params.size() == (size_t) numParameters);
    // A unique_ptr cannot be copied, so the layout moves each parameter out of the range and takes
    // ownership of it, leaving the local vector's entries empty when it is destroyed.
    return { params.begin(), params.end() };
}
