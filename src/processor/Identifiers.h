#pragma once

// The program's vocabulary: the names by which components talk to each other through value
// trees, parameters and files. Every constant is created during static initialisation and
// never changes. A constant whose text is a name is named by its own text.

#include <JuceHeader.h>

namespace ids
{
// Band 1: tree types, property names and requests.

inline const juce::Identifier CUSTOM_DATA { "CUSTOM_DATA" };
// Each juce::Identifier here is built once from its text. Comparing two Identifiers compares their
// pooled names rather than walking their characters, which keeps value-tree property lookups
// cheap. Two Identifiers made from the same text compare equal wherever they were created, so an
// Identifier built elsewhere from an identical text addresses the same tree property as the
// constant here.
inline const juce::Identifier RECEIVE_DATA { "RECEIVE_DATA" };
// Each constant is built by a constructor call at start-up. C++ gives no order between these and
// unrelated static objects in other translation units, so another file's static object that reads
// one of them while it is being constructed may see it not yet built. Reads that belong to
// start-up should therefore happen inside functions that run after static initialisation has
// finished.
inline const juce::Identifier OPTIONS { "OPTIONS" };
inline const juce::Identifier MESSAGE_CARRIER { "MESSAGE_CARRIER" };
inline const juce::Identifier BROWSER_MESSAGE { "BROWSER_MESSAGE" };
inline const juce::Identifier MOD_MATRIX_INDEX { "MOD_MATRIX_INDEX" };
// out and in, like value and name further down, are lower-case texts. Identifier matching is
// exact, so OUT or In would name a different property and a lookup through these constants would
// not find it.
inline const juce::Identifier out { "out" };
inline const juce::Identifier in { "in" };
inline const juce::Identifier VERSION_NUMBER { "VERSION_NUMBER" };
inline const juce::Identifier HELP_ENABLE { "HELP_ENABLE" };
inline const juce::Identifier GLOBAL_WIDTH { "GLOBAL_WIDTH" };
inline const juce::Identifier GLOBAL_HEIGHT { "GLOBAL_HEIGHT" };
inline const juce::Identifier ECONOMY_VALUE { "ECONOMY_VALUE" };
inline const juce::Identifier MIDI_LEARN { "MIDI_LEARN" };
inline const juce::Identifier CC_NUMBER { "CC_NUMBER" };
inline const juce::Identifier CTRL_ID { "CTRL_ID" };
inline const juce::Identifier SHORTCUTS { "SHORTCUTS" };
inline const juce::Identifier SAMPLE { "SAMPLE" };
inline const juce::Identifier PRESET { "PRESET" };
inline const juce::Identifier THEME { "THEME" };
inline const juce::Identifier SHORTCUT { "SHORTCUT" };
inline const juce::Identifier PATH { "PATH" };
inline const juce::Identifier NAME { "NAME" };
inline const juce::Identifier THEME_NAME { "THEME_NAME" };
inline const juce::Identifier THEME_SET { "THEME_SET" };
// The trailing digit is part of each text. Code that builds one of these names from a base and a
// number must produce exactly this text for its Identifier to match: for example, SAMPLE_PATH plus
// 1 gives SAMPLE_PATH1, which equals this constant. A property written under the 1 form is never
// returned by a lookup with the 2 form.
inline const juce::Identifier SAMPLE_PATH1 { "SAMPLE_PATH1" };
inline const juce::Identifier SAMPLE_PATH2 { "SAMPLE_PATH2" };
inline const juce::Identifier SAMPLE_PATH_RELATIVE1 { "SAMPLE_PATH_RELATIVE1" };
inline const juce::Identifier SAMPLE_PATH_RELATIVE2 { "SAMPLE_PATH_RELATIVE2" };
inline const juce::Identifier LAST_USED_PATH1 { "LAST_USED_PATH1" };
inline const juce::Identifier LAST_USED_PATH2 { "LAST_USED_PATH2" };
inline const juce::Identifier FILE_SAMPLERATE1 { "FILE_SAMPLERATE1" };
inline const juce::Identifier FILE_SAMPLERATE2 { "FILE_SAMPLERATE2" };
inline const juce::Identifier WAVESAN_LENGTH1 { "WAVESAN_LENGTH1" };
inline const juce::Identifier WAVESAN_LENGTH2 { "WAVESAN_LENGTH2" };
inline const juce::Identifier UPDATE_WAVESCAN1 { "UPDATE_WAVESCAN1" };
inline const juce::Identifier UPDATE_WAVESCAN2 { "UPDATE_WAVESCAN2" };
inline const juce::Identifier PLAYHEADS1 { "PLAYHEADS1" };
inline const juce::Identifier PLAYHEADS2 { "PLAYHEADS2" };
inline const juce::Identifier SLICES1 { "SLICES1" };
inline const juce::Identifier SLICES2 { "SLICES2" };
inline const juce::Identifier IDX_SLICES1 { "IDX_SLICES1" };
inline const juce::Identifier IDX_SLICES2 { "IDX_SLICES2" };
inline const juce::Identifier SLICE { "SLICE" };
inline const juce::Identifier SLICE_TOTAL { "SLICE_TOTAL" };
inline const juce::Identifier PERCENTAGE { "PERCENTAGE" };
inline const juce::Identifier SCALED_MAX { "SCALED_MAX" };
inline const juce::Identifier value { "value" };
inline const juce::Identifier STACK_TREE1 { "STACK_TREE1" };
inline const juce::Identifier STACK_TREE2 { "STACK_TREE2" };
inline const juce::Identifier AUDIO_DATA1 { "AUDIO_DATA1" };
inline const juce::Identifier AUDIO_DATA2 { "AUDIO_DATA2" };
// ids::SAMPLES is an Identifier, while ids::names::SAMPLES further down is a String with the same
// text. Inside namespace names the unqualified name SAMPLES means that String, so code written
// there that needs this Identifier must spell it ids::SAMPLES.
inline const juce::Identifier DATA { "DATA" };
inline const juce::Identifier CHANNELS { "CHANNELS" };
inline const juce::Identifier SAMPLES { "SAMPLES" };
inline const juce::Identifier SAMPLERATE { "SAMPLERATE" };
inline const juce::Identifier SAVE_PRESET { "SAVE_PRESET" };
inline const juce::Identifier LOAD_PRESET { "LOAD_PRESET" };
inline const juce::Identifier SAVE_THEME { "SAVE_THEME" };
inline const juce::Identifier LOAD_THEME { "LOAD_THEME" };
inline const juce::Identifier SAVE_PRESET_TRIG { "SAVE_PRESET_TRIG" };
inline const juce::Identifier LOAD_PRESET_TRIG { "LOAD_PRESET_TRIG" };
inline const juce::Identifier SAVE_THEME_TRIG { "SAVE_THEME_TRIG" };
inline const juce::Identifier LOAD_THEME_TRIG { "LOAD_THEME_TRIG" };
inline const juce::Identifier OPEN_MANUAL { "OPEN_MANUAL" };
inline const juce::Identifier MIDI_LEARN_TRIG { "MIDI_LEARN_TRIG" };
// This Identifier's text ends in 1, so it never equals the band-2 String MIDI_LEARN_CLEAR.
// MIDI_LEARN_ENABLE and MIDI_LEARN_CLEAR are also Strings, not Identifiers, so comparing them with
// the Identifiers here first needs one side converted to the other's type.
inline const juce::Identifier MIDI_LEARN_CLEAR1 { "MIDI_LEARN_CLEAR1" };
inline const juce::Identifier LAST_KNOB_IDX { "LAST_KNOB_IDX" };
inline const juce::Identifier DEFAULT_TRIGGER { "DEFAULT_TRIGGER" };
inline const juce::Identifier RANDOM_TRIGGER { "RANDOM_TRIGGER" };
inline const juce::Identifier PRESETS_PATH { "PRESETS_PATH" };
inline const juce::Identifier THEMES_PATH { "THEMES_PATH" };
inline const juce::Identifier SAVE_SETTINGS { "SAVE_SETTINGS" };
inline const juce::Identifier WAVE_REFRESH { "WAVE_REFRESH" };
inline const juce::Identifier REFRESH_BROWSER { "REFRESH_BROWSER" };
inline const juce::Identifier MESSAGE { "MESSAGE" };
// modInput and modOutput mix upper and lower case. Because matching is exact, a property written
// as modinput or MOD_INPUT is a different property and is not found through these constants.
inline const juce::Identifier modInput { "modInput" };
inline const juce::Identifier modOutput { "modOutput" };
inline const juce::Identifier RESET_MATRIX_ROW_ID { "RESET_MATRIX_ROW_ID" };
inline const juce::Identifier RESET_MATRIX_COL_ID { "RESET_MATRIX_COL_ID" };
inline const juce::Identifier RESET_MATRIX_ROW_TRIG { "RESET_MATRIX_ROW_TRIG" };
inline const juce::Identifier RESET_MATRIX_COL_TRIG { "RESET_MATRIX_COL_TRIG" };
inline const juce::Identifier MATRIX_PANEL_ID { "MATRIX_PANEL_ID" };
inline const juce::Identifier WAVE_PANEL { "WAVE_PANEL" };
// SAMPLE_1 and SAMPLE_2 have an underscore before the digit, unlike SAMPLE_PATH1 and its kin. A
// name assembled from a base and a number must add the underscore for these and leave it out for
// those, or the built Identifier matches nothing.
inline const juce::Identifier SAMPLE_1 { "SAMPLE_1" };
inline const juce::Identifier SAMPLE_2 { "SAMPLE_2" };
inline const juce::Identifier PRESET_1 { "PRESET_1" };
inline const juce::Identifier THEME_1 { "THEME_1" };
// name and NAME are two distinct Identifiers, because the case of their texts differs. A property
// stored under one is not returned when looking up the other.
inline const juce::Identifier name { "name" };

// Unlike THEME_EXTENSION in band 5, this text includes the leading dot, so appending it to a base
// name gives a full file name directly. juce::File::withFileExtension accepts an extension with or
// without the dot. presetFilter in namespace browser repeats this extension inside a wildcard, so
// a change here must be matched there.
inline const juce::String PRESET_EXTENSION { ".quarnel" };
// These contain spaces and are held as String. They are used as texts, not as names:
// juce::Identifier::isValidIdentifier rejects spaces, so they should not be turned into tree
// property names.
inline const juce::String DEFAULT_THEME_NAME { "Default Theme" };
inline const juce::String DEFAULT_SET_NAME { "Default Set" };

// Band 2: parameter IDs and the settings named like them, in declaration order.

inline const juce::String ROOT_NOTE1 { "ROOT_NOTE1" };
// Band 2 holds juce::String, not Identifier, so comparisons on these walk the characters. Code
// that needs an Identifier from one of them, for a tree property for example, must construct it,
// and each construction looks the text up in the shared name pool. Most IDs come in pairs that
// differ only in the final 1 or 2.
inline const juce::String ROOT_NOTE2 { "ROOT_NOTE2" };
inline const juce::String SAMPLE_START1 { "SAMPLE_START1" };
inline const juce::String LOOP_START1 { "LOOP_START1" };
inline const juce::String LOOP_LENGTH1 { "LOOP_LENGTH1" };
inline const juce::String LOOP_XFADE1 { "LOOP_XFADE1" };
inline const juce::String ENABLE_LOOP1 { "ENABLE_LOOP1" };
inline const juce::String ENABLE_REVERSE1 { "ENABLE_REVERSE1" };
inline const juce::String ENABLE_XFADE1 { "ENABLE_XFADE1" };
inline const juce::String VOL_ATTACK1 { "VOL_ATTACK1" };
inline const juce::String VOL_DECAY1 { "VOL_DECAY1" };
inline const juce::String VOL_SUSTAIN1 { "VOL_SUSTAIN1" };
inline const juce::String VOL_RELEASE1 { "VOL_RELEASE1" };
inline const juce::String VOL_SCALE1 { "VOL_SCALE1" };
inline const juce::String VOL_LOOP_MODE1 { "VOL_LOOP_MODE1" };
inline const juce::String VOL_SHAPE1 { "VOL_SHAPE1" };
inline const juce::String VELO_VOL1 { "VELO_VOL1" };
inline const juce::String UNI_AMT1 { "UNI_AMT1" };
inline const juce::String UNI_DETUNE1 { "UNI_DETUNE1" };
inline const juce::String UNI_SPREAD1 { "UNI_SPREAD1" };
inline const juce::String UNI_MODE1 { "UNI_MODE1" };
// The slice IDs put a letter before the digit, as in SLICE_INDEXB2. Code that builds these texts
// must place the A or B first and the digit last. IDX_SLICE_TOTAL and SLICE_SCALE carry only the
// digit.
inline const juce::String SLICE_INDEXA1 { "SLICE_INDEXA1" };
inline const juce::String SLICE_INDEXB1 { "SLICE_INDEXB1" };
inline const juce::String SLICE_INDEXA2 { "SLICE_INDEXA2" };
inline const juce::String SLICE_INDEXB2 { "SLICE_INDEXB2" };
inline const juce::String IDX_SLICE_TOTAL1 { "IDX_SLICE_TOTAL1" };
inline const juce::String IDX_SLICE_TOTAL2 { "IDX_SLICE_TOTAL2" };
inline const juce::String SLICE_SCALE1 { "SLICE_SCALE1" };
inline const juce::String SLICE_SCALE2 { "SLICE_SCALE2" };
inline const juce::String FADE_ATTACK1 { "FADE_ATTACK1" };
inline const juce::String FADE_DECAY1 { "FADE_DECAY1" };
inline const juce::String FADE_MODE1 { "FADE_MODE1" };
inline const juce::String NORMALIZE1 { "NORMALIZE1" };
inline const juce::String FADE_EDGES1 { "FADE_EDGES1" };
inline const juce::String PULSE_WIDTH1 { "PULSE_WIDTH1" };
inline const juce::String PULSE_WIDTH_MOD1 { "PULSE_WIDTH_MOD1" };
inline const juce::String WAV_MODE1 { "WAV_MODE1" };
inline const juce::String SEMITONE1 { "SEMITONE1" };
inline const juce::String FINE_TUNE1 { "FINE_TUNE1" };
inline const juce::String WAV_NEXT1 { "WAV_NEXT1" };
inline const juce::String WAV_PREV1 { "WAV_PREV1" };
inline const juce::String SAMPLE_START2 { "SAMPLE_START2" };
inline const juce::String LOOP_START2 { "LOOP_START2" };
inline const juce::String LOOP_LENGTH2 { "LOOP_LENGTH2" };
inline const juce::String LOOP_XFADE2 { "LOOP_XFADE2" };
inline const juce::String ENABLE_LOOP2 { "ENABLE_LOOP2" };
inline const juce::String ENABLE_REVERSE2 { "ENABLE_REVERSE2" };
inline const juce::String ENABLE_XFADE2 { "ENABLE_XFADE2" };
inline const juce::String VOL_ATTACK2 { "VOL_ATTACK2" };
inline const juce::String VOL_DECAY2 { "VOL_DECAY2" };
inline const juce::String VOL_SUSTAIN2 { "VOL_SUSTAIN2" };
inline const juce::String VOL_RELEASE2 { "VOL_RELEASE2" };
inline const juce::String VOL_SCALE2 { "VOL_SCALE2" };
inline const juce::String VOL_LOOP_MODE2 { "VOL_LOOP_MODE2" };
inline const juce::String VOL_SHAPE2 { "VOL_SHAPE2" };
inline const juce::String VELO_VOL2 { "VELO_VOL2" };
inline const juce::String VELO_FIL1 { "VELO_FIL1" };
inline const juce::String UNI_AMT2 { "UNI_AMT2" };
inline const juce::String UNI_DETUNE2 { "UNI_DETUNE2" };
inline const juce::String UNI_SPREAD2 { "UNI_SPREAD2" };
inline const juce::String UNI_MODE2 { "UNI_MODE2" };
inline const juce::String FADE_ATTACK2 { "FADE_ATTACK2" };
inline const juce::String FADE_DECAY2 { "FADE_DECAY2" };
inline const juce::String FADE_MODE2 { "FADE_MODE2" };
inline const juce::String NORMALIZE2 { "NORMALIZE2" };
inline const juce::String FADE_EDGES2 { "FADE_EDGES2" };
inline const juce::String PULSE_WIDTH2 { "PULSE_WIDTH2" };
inline const juce::String PULSE_WIDTH_MOD2 { "PULSE_WIDTH_MOD2" };
inline const juce::String WAV_MODE2 { "WAV_MODE2" };
inline const juce::String SEMITONE2 { "SEMITONE2" };
inline const juce::String FINE_TUNE2 { "FINE_TUNE2" };
inline const juce::String WAV_NEXT2 { "WAV_NEXT2" };
inline const juce::String WAV_PREV2 { "WAV_PREV2" };
inline const juce::String UNI_SYNC1 { "UNI_SYNC1" };
inline const juce::String UNI_SYNC2 { "UNI_SYNC2" };
inline const juce::String FIL_CUTOFF1 { "FIL_CUTOFF1" };
inline const juce::String FIL_RESO1 { "FIL_RESO1" };
inline const juce::String FIL_MODE1 { "FIL_MODE1" };
inline const juce::String FIL_ENVAMT1 { "FIL_ENVAMT1" };
inline const juce::String FIL_CUTOFF2 { "FIL_CUTOFF2" };
inline const juce::String FIL_RESO2 { "FIL_RESO2" };
inline const juce::String FIL_MODE2 { "FIL_MODE2" };
inline const juce::String FIL_ENVAMT2 { "FIL_ENVAMT2" };
// From FIL_DRIVE on, many IDs have no 1 or 2 suffix, so each names one control rather than one of
// a pair. Code that loops over the two digits must skip these.
inline const juce::String FIL_DRIVE { "FIL_DRIVE" };
inline const juce::String SATURATION { "SATURATION" };
inline const juce::String FIL_ATTACK { "FIL_ATTACK" };
inline const juce::String FIL_DECAY { "FIL_DECAY" };
inline const juce::String FIL_SUSTAIN { "FIL_SUSTAIN" };
inline const juce::String FIL_RELEASE { "FIL_RELEASE" };
inline const juce::String FIL_SCALE { "FIL_SCALE" };
inline const juce::String POLY_TOTAL { "POLY_TOTAL" };
inline const juce::String REV_DAMP { "REV_DAMP" };
inline const juce::String REV_SIZE { "REV_SIZE" };
inline const juce::String REV_MIX { "REV_MIX" };
inline const juce::String REV_WIDTH { "REV_WIDTH" };
inline const juce::String MASTER_VOL { "MASTER_VOL" };
// DEL_TIME is a prefix of both DEL_TIMEL and DEL_TIMER. A match on the start of a text, as with
// String::startsWith, would accept all three for DEL_TIME, so these IDs must be compared whole.
inline const juce::String DEL_TIMEL { "DEL_TIMEL" };
inline const juce::String DEL_TIMER { "DEL_TIMER" };
inline const juce::String DEL_TIME { "DEL_TIME" };
inline const juce::String DEL_MIX { "DEL_MIX" };
inline const juce::String DEL_MOD { "DEL_MOD" };
inline const juce::String DEL_FREQ { "DEL_FREQ" };
inline const juce::String RED_BIT { "RED_BIT" };
inline const juce::String RED_MIX { "RED_MIX" };
inline const juce::String LOW_CUT { "LOW_CUT" };
inline const juce::String PITCH_BEND { "PITCH_BEND" };
inline const juce::String PITCH_RATE { "PITCH_RATE" };
inline const juce::String MECHANICS { "MECHANICS" };
inline const juce::String WARBLE { "WARBLE" };
inline const juce::String WARBLE_FREQ { "WARBLE_FREQ" };
// ENV3 and ENV4 each have the same seven suffixes as the VOL groups, ATTACK through SHAPE. Here
// the number sits after ENV (ENV3_ATTACK), while the VOL forms end in the digit (VOL_ATTACK1).
// Code that builds envelope IDs from a group and a suffix therefore needs two patterns.
inline const juce::String ENV3_ATTACK { "ENV3_ATTACK" };
inline const juce::String ENV3_DECAY { "ENV3_DECAY" };
inline const juce::String ENV3_SUSTAIN { "ENV3_SUSTAIN" };
inline const juce::String ENV3_RELEASE { "ENV3_RELEASE" };
inline const juce::String ENV3_SCALE { "ENV3_SCALE" };
inline const juce::String ENV3_LOOP_MODE { "ENV3_LOOP_MODE" };
inline const juce::String ENV3_SHAPE { "ENV3_SHAPE" };
inline const juce::String ENV4_ATTACK { "ENV4_ATTACK" };
inline const juce::String ENV4_DECAY { "ENV4_DECAY" };
inline const juce::String ENV4_SUSTAIN { "ENV4_SUSTAIN" };
inline const juce::String ENV4_RELEASE { "ENV4_RELEASE" };
inline const juce::String ENV4_SCALE { "ENV4_SCALE" };
inline const juce::String ENV4_LOOP_MODE { "ENV4_LOOP_MODE" };
inline const juce::String ENV4_SHAPE { "ENV4_SHAPE" };
// The four LFO groups share eight suffixes in the same order, FREQ to MONO. For LFO n the text is
// LFO, then n, then an underscore and the suffix: n = 3 with MULTI gives LFO3_MULTI.
inline const juce::String LFO1_FREQ { "LFO1_FREQ" };
inline const juce::String LFO1_SHAPE { "LFO1_SHAPE" };
inline const juce::String LFO1_RESET { "LFO1_RESET" };
inline const juce::String LFO1_SYNC { "LFO1_SYNC" };
inline const juce::String LFO1_MULTI { "LFO1_MULTI" };
inline const juce::String LFO1_FADE { "LFO1_FADE" };
inline const juce::String LFO1_LEVEL { "LFO1_LEVEL" };
inline const juce::String LFO1_MONO { "LFO1_MONO" };
inline const juce::String LFO2_FREQ { "LFO2_FREQ" };
inline const juce::String LFO2_SHAPE { "LFO2_SHAPE" };
inline const juce::String LFO2_RESET { "LFO2_RESET" };
inline const juce::String LFO2_SYNC { "LFO2_SYNC" };
inline const juce::String LFO2_MULTI { "LFO2_MULTI" };
inline const juce::String LFO2_FADE { "LFO2_FADE" };
inline const juce::String LFO2_LEVEL { "LFO2_LEVEL" };
inline const juce::String LFO2_MONO { "LFO2_MONO" };
inline const juce::String LFO3_FREQ { "LFO3_FREQ" };
inline const juce::String LFO3_SHAPE { "LFO3_SHAPE" };
inline const juce::String LFO3_RESET { "LFO3_RESET" };
inline const juce::String LFO3_SYNC { "LFO3_SYNC" };
inline const juce::String LFO3_MULTI { "LFO3_MULTI" };
inline const juce::String LFO3_FADE { "LFO3_FADE" };
inline const juce::String LFO3_LEVEL { "LFO3_LEVEL" };
inline const juce::String LFO3_MONO { "LFO3_MONO" };
inline const juce::String LFO4_FREQ { "LFO4_FREQ" };
inline const juce::String LFO4_SHAPE { "LFO4_SHAPE" };
inline const juce::String LFO4_RESET { "LFO4_RESET" };
inline const juce::String LFO4_SYNC { "LFO4_SYNC" };
inline const juce::String LFO4_MULTI { "LFO4_MULTI" };
inline const juce::String LFO4_FADE { "LFO4_FADE" };
inline const juce::String LFO4_LEVEL { "LFO4_LEVEL" };
inline const juce::String LFO4_MONO { "LFO4_MONO" };
// MOD1 and MOD2 each get five IDs here, FREQ to MIX, and three more further down: MODE, BPM and
// SHAPE. FX_ORDER, declared between the two groups, and FX_MIX after MOD2_MIX belong to neither
// group.
inline const juce::String MOD1_FREQ { "MOD1_FREQ" };
inline const juce::String MOD1_DEPTH { "MOD1_DEPTH" };
inline const juce::String MOD1_CENTRE { "MOD1_CENTRE" };
inline const juce::String MOD1_FBK { "MOD1_FBK" };
inline const juce::String MOD1_MIX { "MOD1_MIX" };
inline const juce::String FX_ORDER { "FX_ORDER" };
inline const juce::String MOD2_FREQ { "MOD2_FREQ" };
inline const juce::String MOD2_DEPTH { "MOD2_DEPTH" };
inline const juce::String MOD2_CENTRE { "MOD2_CENTRE" };
inline const juce::String MOD2_FBK { "MOD2_FBK" };
inline const juce::String MOD2_MIX { "MOD2_MIX" };
inline const juce::String FX_MIX { "FX_MIX" };
inline const juce::String DEL_BYPASS { "DEL_BYPASS" };
inline const juce::String DEL_CLEAR { "DEL_CLEAR" };
inline const juce::String VIB_FREQ { "VIB_FREQ" };
inline const juce::String VIB_MW { "VIB_MW" };
inline const juce::String VIB_AMT { "VIB_AMT" };
inline const juce::String VIB_DELAY { "VIB_DELAY" };
inline const juce::String DEL_COMB { "DEL_COMB" };
// With FIL_LOOP_MODE here and FIL_SHAPE a few lines down, the unsuffixed filter envelope group
// reaches the same seven suffixes as ENV3, ATTACK to SHAPE, though its IDs are spread across the
// band.
inline const juce::String FIL_LOOP_MODE { "FIL_LOOP_MODE" };
inline const juce::String AUTO_MODE1 { "AUTO_MODE1" };
inline const juce::String AUTO_MODE2 { "AUTO_MODE2" };
inline const juce::String FIL_SHAPE { "FIL_SHAPE" };
inline const juce::String REVERB_TIME { "REVERB_TIME" };
inline const juce::String NOISE_LEVEL1 { "NOISE_LEVEL1" };
inline const juce::String NOISE_LEVEL2 { "NOISE_LEVEL2" };
inline const juce::String CURRENT_PANEL { "CURRENT_PANEL" };
inline const juce::String MOD1_MODE { "MOD1_MODE" };
inline const juce::String MOD2_MODE { "MOD2_MODE" };
inline const juce::String MOD1_BPM { "MOD1_BPM" };
inline const juce::String MOD2_BPM { "MOD2_BPM" };
inline const juce::String MOD1_SHAPE { "MOD1_SHAPE" };
inline const juce::String MOD2_SHAPE { "MOD2_SHAPE" };
inline const juce::String GLOBAL_SAMPLE_TO_CHUNK { "GLOBAL_SAMPLE_TO_CHUNK" };
inline const juce::String MIDI_LEARN_ENABLE { "MIDI_LEARN_ENABLE" };
inline const juce::String MIDI_LEARN_CLEAR { "MIDI_LEARN_CLEAR" };
inline const juce::String OSC_MIX { "OSC_MIX" };
inline const juce::String OSC_MASTER { "OSC_MASTER" };
inline const juce::String INTERP_MODE { "INTERP_MODE" };
inline const juce::String ENVELOPE_LINK { "ENVELOPE_LINK" };
// FILTER_MIX, declared further down, is a separate ID, not a shared form of these two. Stripping
// the digit from FILTER_MIX1 lands on that other ID's text rather than on anything common to both.
inline const juce::String FILTER_MIX1 { "FILTER_MIX1" };
inline const juce::String FILTER_MIX2 { "FILTER_MIX2" };
inline const juce::String FILTER_ROUTING { "FILTER_ROUTING" };
inline const juce::String OSC_SPREAD { "OSC_SPREAD" };
inline const juce::String OSC_ENABLE1 { "OSC_ENABLE1" };
inline const juce::String OSC_ENABLE2 { "OSC_ENABLE2" };
inline const juce::String SAVE_DEFAULT { "SAVE_DEFAULT" };
inline const juce::String LOAD_DEFAULT { "LOAD_DEFAULT" };
inline const juce::String OPEN_COLOURS { "OPEN_COLOURS" };
inline const juce::String SAVE_DEFAULT_THEME { "SAVE_DEFAULT_THEME" };
inline const juce::String LOAD_DEFAULT_THEME { "LOAD_DEFAULT_THEME" };
inline const juce::String RANDOM_WAVE1 { "RANDOM_WAVE1" };
inline const juce::String RANDOM_WAVE2 { "RANDOM_WAVE2" };
inline const juce::String FILTER_MIX { "FILTER_MIX" };
inline const juce::String CUTOFF_LINK { "CUTOFF_LINK" };
inline const juce::String MATRIX_RESET { "MATRIX_RESET" };
inline const juce::String WAVESCAN_SIZE1 { "WAVESCAN_SIZE1" };
inline const juce::String WAVESCAN_SIZE2 { "WAVESCAN_SIZE2" };
inline const juce::String WAVESCAN_STACK1 { "WAVESCAN_STACK1" };
inline const juce::String WAVESCAN_STACK2 { "WAVESCAN_STACK2" };
inline const juce::String WAVESCAN_SPREAD1 { "WAVESCAN_SPREAD1" };
inline const juce::String WAVESCAN_SPREAD2 { "WAVESCAN_SPREAD2" };
// TRIOSC IDs end in the digit after a part name such as VOL_SIN. The VOL_ forms alternate 1 and 2
// line by line, while the PHA_ forms list SIN, SAW and SQU for 1 and then for 2, so declaration
// order gives no index into them.
inline const juce::String TRIOSC_VOL_SIN1 { "TRIOSC_VOL_SIN1" };
inline const juce::String TRIOSC_VOL_SIN2 { "TRIOSC_VOL_SIN2" };
inline const juce::String TRIOSC_VOL_SAW1 { "TRIOSC_VOL_SAW1" };
inline const juce::String TRIOSC_VOL_SAW2 { "TRIOSC_VOL_SAW2" };
inline const juce::String TRIOSC_VOL_SQU1 { "TRIOSC_VOL_SQU1" };
inline const juce::String TRIOSC_VOL_SQU2 { "TRIOSC_VOL_SQU2" };
inline const juce::String TRIOSC_PHA_SIN1 { "TRIOSC_PHA_SIN1" };
inline const juce::String TRIOSC_PHA_SAW1 { "TRIOSC_PHA_SAW1" };
inline const juce::String TRIOSC_PHA_SQU1 { "TRIOSC_PHA_SQU1" };
inline const juce::String TRIOSC_PHA_SIN2 { "TRIOSC_PHA_SIN2" };
inline const juce::String TRIOSC_PHA_SAW2 { "TRIOSC_PHA_SAW2" };
inline const juce::String TRIOSC_PHA_SQU2 { "TRIOSC_PHA_SQU2" };
inline const juce::String TRIOSC_VOL_SUB1 { "TRIOSC_VOL_SUB1" };
inline const juce::String TRIOSC_VOL_SUB2 { "TRIOSC_VOL_SUB2" };
inline const juce::String TRIOSC_MODE1 { "TRIOSC_MODE1" };
inline const juce::String TRIOSC_MODE2 { "TRIOSC_MODE2" };
// DECIMATE_AMT and DECIMATE_FREQ have no digit, so each names a single control.
inline const juce::String DECIMATE_AMT { "DECIMATE_AMT" };
inline const juce::String DECIMATE_FREQ { "DECIMATE_FREQ" };
inline const juce::String TRIOSC_FM_FREQ1 { "TRIOSC_FM_FREQ1" };
inline const juce::String TRIOSC_FM_FREQ2 { "TRIOSC_FM_FREQ2" };
inline const juce::String TRIOSC_FM_VOL1 { "TRIOSC_FM_VOL1" };
inline const juce::String TRIOSC_FM_VOL2 { "TRIOSC_FM_VOL2" };
inline const juce::String TRIOSC_FM_MODE1 { "TRIOSC_FM_MODE1" };
inline const juce::String TRIOSC_FM_MODE2 { "TRIOSC_FM_MODE2" };
inline const juce::String TRIOSC_FM_PURE1 { "TRIOSC_FM_PURE1" };
inline const juce::String TRIOSC_FM_PURE2 { "TRIOSC_FM_PURE2" };
inline const juce::String TRIOSC_MASTER1 { "TRIOSC_MASTER1" };
inline const juce::String TRIOSC_MASTER2 { "TRIOSC_MASTER2" };
// Three different constants are named VOICE_FX_ORDER: this ID, a caption in names and a help line
// in help, each with its own text. Inside a nested namespace the unqualified name means that
// namespace's constant, so code there that needs this ID must write ids::VOICE_FX_ORDER.
inline const juce::String VOICE_FX_ORDER { "VOICE_FX_ORDER" };

// These two display texts sit directly in ids rather than in names or help, so they are reached as
// ids::MATRIX_AMOUNT_NAME and ids::MATRIX_AMOUNT_HELP.
inline const juce::String MATRIX_AMOUNT_NAME { "Modulation Amount" };
inline const juce::String MATRIX_AMOUNT_HELP { "Amount of Modulation" };

// Band 3: parameter display names and control captions, in declaration order. One constant
// per kind of control; where a caption text is used by more than one constant, the name adds
// what it labels. Captions that no parameter carries are editor labels only.
namespace names
{
    // Look up captions by constant, never by text. Several captions hold equal text, such as
    // Cutoff_Filter1 and Cutoff_Filter2, and equal Strings compare equal, so searching controls by
    // caption text would return every control that shares it.
    inline const juce::String Start { "Start" }; // SAMPLE_START1, SAMPLE_START2
    inline const juce::String Loop_ST { "Loop ST" }; // LOOP_START1, LOOP_START2
    inline const juce::String Length { "Length" }; // LOOP_LENGTH1, LOOP_LENGTH2
    inline const juce::String Xfade { "Xfade" }; // LOOP_XFADE1, LOOP_XFADE2
    inline const juce::String LOOP_Sample { "LOOP" }; // ENABLE_LOOP1, ENABLE_LOOP2
    inline const juce::String LessGreater { "<>" }; // ENABLE_REVERSE1, ENABLE_REVERSE2
    inline const juce::String XFADE { "XFADE" }; // ENABLE_XFADE1, ENABLE_XFADE2
    inline const juce::String Attack_Env { "Attack" }; // VOL_ATTACK1, VOL_ATTACK2, ENV3_ATTACK, ENV4_ATTACK
    inline const juce::String Decay_Env { "Decay" }; // VOL_DECAY1, VOL_DECAY2, ENV3_DECAY, ENV4_DECAY
    inline const juce::String Sustain_Env { "Sustain" }; // VOL_SUSTAIN1, VOL_SUSTAIN2, ENV3_SUSTAIN, ENV4_SUSTAIN
    inline const juce::String Release_Env { "Release" }; // VOL_RELEASE1, VOL_RELEASE2, ENV3_RELEASE, ENV4_RELEASE
    inline const juce::String BEATS_Env { "BEATS" }; // VOL_SCALE1, VOL_SCALE2, ENV3_SCALE, ENV4_SCALE
    inline const juce::String Cutoff_Filter1 { "Cutoff" }; // FIL_CUTOFF1
    inline const juce::String RESO_Filter1 { "RESO" }; // FIL_RESO1
    inline const juce::String Mode_Filter1 { "Mode" }; // editor label only: FIL_MODE1
    inline const juce::String ENV_AMT_Filter1 { "ENV AMT" }; // FIL_ENVAMT1
    // Each caption is its own object even when its text equals another's. Changing Cutoff_Filter2
    // or RESO_Filter2 leaves the Filter1 captions as they were.
    inline const juce::String Cutoff_Filter2 { "Cutoff" }; // FIL_CUTOFF2
    inline const juce::String RESO_Filter2 { "RESO" }; // FIL_RESO2
    inline const juce::String Mode_Filter2 { "Mode" }; // editor label only: FIL_MODE2
    inline const juce::String ENV_AMT_Filter2 { "ENV AMT" }; // FIL_ENVAMT2
    inline const juce::String Drive { "Drive" }; // FIL_DRIVE
    inline const juce::String SATURATE { "SATURATE" }; // SATURATION
    inline const juce::String Attack_Filter { "Attack" }; // FIL_ATTACK
    inline const juce::String Decay_Filter { "Decay" }; // FIL_DECAY
    inline const juce::String Sustain_Filter { "Sustain" }; // FIL_SUSTAIN
    inline const juce::String Release_Filter { "Release" }; // FIL_RELEASE
    inline const juce::String BEATS_Filter { "BEATS" }; // FIL_SCALE
    inline const juce::String POLY { "POLY" }; // editor label only: POLY_TOTAL
    inline const juce::String Damp { "Damp" }; // REV_DAMP
    inline const juce::String Size { "Size" }; // REV_SIZE
    inline const juce::String Mix_Reverb { "Mix" }; // REV_MIX
    inline const juce::String Width { "Width" }; // REV_WIDTH
    inline const juce::String Master { "Master" }; // MASTER_VOL
    inline const juce::String Beats { "Beats" }; // DEL_TIMEL
    inline const juce::String Offset { "Offset" }; // DEL_TIMER
    inline const juce::String Feedback_Delay { "Feedback" }; // DEL_TIME
    inline const juce::String MIX_Delay { "MIX" }; // DEL_MIX
    inline const juce::String Mod { "Mod" }; // DEL_MOD
    inline const juce::String Freq_Delay { "Freq" }; // DEL_FREQ
    inline const juce::String Bit_Depth { "Bit Depth" }; // RED_BIT
    inline const juce::String BD_Mix { "BD Mix" }; // RED_MIX
    inline const juce::String Low_Cut { "Low Cut" }; // LOW_CUT
    inline const juce::String SemiTone { "SemiTone" }; // SEMITONE1, SEMITONE2
    inline const juce::String Fine_Tune { "Fine Tune" }; // FINE_TUNE1, FINE_TUNE2
    inline const juce::String P_Bend { "P Bend" }; // PITCH_BEND
    inline const juce::String Rate { "Rate" }; // PITCH_RATE
    inline const juce::String VELOCITY { "VELOCITY" }; // VELO_VOL1, VELO_VOL2, VELO_FIL1, FILTER_MIX
    inline const juce::String Uni_Amt { "Uni Amt" }; // UNI_AMT1, UNI_AMT2
    inline const juce::String Detune { "Detune" }; // UNI_DETUNE1, UNI_DETUNE2
    inline const juce::String Spread { "Spread" }; // UNI_SPREAD1, UNI_SPREAD2
    inline const juce::String Mode_Unison { "Mode" }; // editor label only: UNI_MODE1, UNI_MODE2
    inline const juce::String Strain { "Strain" }; // MECHANICS
    inline const juce::String Warble { "Warble" }; // WARBLE
    // freq is lower-case and so is not equal to the Freq captions under String's ==, which is
    // case-sensitive. Only equalsIgnoreCase would treat them alike.
    inline const juce::String freq { "freq" }; // WARBLE_FREQ
    // Freq_Lfo, Freq_Delay, Freq_Mod1 and Freq_Mod2 all hold the same text. Changing one leaves
    // the rest unchanged, so a caption change meant for every frequency control must touch each of
    // them.
    inline const juce::String Freq_Lfo { "Freq" }; // LFO1_FREQ, LFO2_FREQ, LFO3_FREQ, LFO4_FREQ
    inline const juce::String Shape { "Shape" }; // editor label only: LFO1_SHAPE to LFO4_SHAPE
    inline const juce::String T { "T" }; // LFO1_RESET, LFO2_RESET, LFO3_RESET, LFO4_RESET
    inline const juce::String Sync { "Sync" }; // LFO1_SYNC, LFO2_SYNC, LFO3_SYNC, LFO4_SYNC
    inline const juce::String BEATS_Lfo { "BEATS" }; // LFO1_MULTI, LFO2_MULTI, LFO3_MULTI, LFO4_MULTI
    inline const juce::String Fade { "Fade" }; // LFO1_FADE, LFO2_FADE, LFO3_FADE, LFO4_FADE
    inline const juce::String Level { "Level" }; // LFO1_LEVEL, LFO2_LEVEL, LFO3_LEVEL, LFO4_LEVEL
    inline const juce::String M { "M" }; // LFO1_MONO, LFO2_MONO, LFO3_MONO, LFO4_MONO
    inline const juce::String Freq_Mod1 { "Freq" }; // MOD1_FREQ
    inline const juce::String Depth_Mod1 { "Depth" }; // MOD1_DEPTH
    inline const juce::String Centre_Mod1 { "Centre" }; // MOD1_CENTRE
    inline const juce::String Feedback_Mod1 { "Feedback" }; // MOD1_FBK
    inline const juce::String Mix_Mod1 { "Mix" }; // MOD1_MIX
    inline const juce::String FX_Order { "FX Order" }; // editor label only: FX_ORDER
    inline const juce::String Freq_Mod2 { "Freq" }; // MOD2_FREQ
    inline const juce::String Depth_Mod2 { "Depth" }; // MOD2_DEPTH
    inline const juce::String Centre_Mod2 { "Centre" }; // MOD2_CENTRE
    inline const juce::String Feedback_Mod2 { "Feedback" }; // MOD2_FBK
    inline const juce::String Mix_Mod2 { "Mix" }; // MOD2_MIX
    inline const juce::String FX_Mix { "FX Mix" }; // FX_MIX
    inline const juce::String Bypass { "Bypass" }; // DEL_BYPASS
    inline const juce::String Clear { "Clear" }; // editor label only: DEL_CLEAR
    inline const juce::String Vib_Freq { "Vib Freq" }; // VIB_FREQ
    inline const juce::String Wheel { "Wheel" }; // VIB_MW
    inline const juce::String Vibrato { "Vibrato" }; // VIB_AMT
    inline const juce::String Delay { "Delay" }; // VIB_DELAY
    inline const juce::String Greater { ">" }; // editor label only: WAV_NEXT1, WAV_NEXT2
    inline const juce::String Less { "<" }; // editor label only: WAV_PREV1, WAV_PREV2
    inline const juce::String WAVE_MODE { "WAVE MODE" }; // editor label only: WAV_MODE1, WAV_MODE2
    inline const juce::String COMB { "COMB" }; // DEL_COMB
    // LOOP_Sample, LOOP_VolEnv and LOOP_ModEnv share one text but are three objects, so each can
    // be changed without affecting the other two.
    inline const juce::String LOOP_VolEnv { "LOOP" }; // VOL_LOOP_MODE1, VOL_LOOP_MODE2
    inline const juce::String LOOP_ModEnv { "LOOP" }; // FIL_LOOP_MODE, ENV3_LOOP_MODE, ENV4_LOOP_MODE
    // INDEX_A and INDEX_B show the same text, so on screen the two slice-index controls are told
    // apart only by position, not by caption.
    inline const juce::String INDEX_A { "INDEX" }; // SLICE_INDEXA1, SLICE_INDEXA2
    inline const juce::String SLICES { "SLICES" }; // IDX_SLICE_TOTAL1, IDX_SLICE_TOTAL2
    inline const juce::String INDEX_B { "INDEX" }; // SLICE_INDEXB1, SLICE_INDEXB2
    inline const juce::String AUTO { "AUTO" }; // AUTO_MODE1, AUTO_MODE2
    inline const juce::String ATTACK { "ATTACK" }; // FADE_ATTACK1, FADE_ATTACK2
    inline const juce::String DECAY { "DECAY" }; // FADE_DECAY1, FADE_DECAY2
    inline const juce::String FADE { "FADE" }; // FADE_MODE1, FADE_MODE2
    inline const juce::String SCALE { "SCALE" }; // SLICE_SCALE1, SLICE_SCALE2
    inline const juce::String SHAPE_Env { "SHAPE" }; // VOL_SHAPE1, VOL_SHAPE2, ENV3_SHAPE, ENV4_SHAPE
    inline const juce::String SHAPE_Filter { "SHAPE" }; // FIL_SHAPE
    inline const juce::String Caret { "^" }; // editor label only: NORMALIZE1, NORMALIZE2
    inline const juce::String EDGES { "EDGES" }; // FADE_EDGES1, FADE_EDGES2
    inline const juce::String TIME { "TIME" }; // REVERB_TIME
    inline const juce::String NOISE { "NOISE" }; // NOISE_LEVEL1, NOISE_LEVEL2
    inline const juce::String MODE_Mod1 { "MODE" }; // editor label only: MOD1_MODE
    inline const juce::String MODE_Mod2 { "MODE" }; // editor label only: MOD2_MODE
    inline const juce::String BEATS_Mod1 { "BEATS" }; // MOD1_BPM
    inline const juce::String BEATS_Mod2 { "BEATS" }; // MOD2_BPM
    inline const juce::String SHAPE_Mod1 { "SHAPE" }; // editor label only: MOD1_SHAPE
    inline const juce::String SHAPE_Mod2 { "SHAPE" }; // editor label only: MOD2_SHAPE
    inline const juce::String SAVE_SAMPLE { "SAVE SAMPLE" }; // editor label only: GLOBAL_SAMPLE_TO_CHUNK
    inline const juce::String PW { "PW" }; // PULSE_WIDTH1, PULSE_WIDTH2
    inline const juce::String PWM { "PWM" }; // PULSE_WIDTH_MOD1, PULSE_WIDTH_MOD2
    // Inside names, OSC_MIX is this caption and hides the ID ids::OSC_MIX of the same name. The
    // ID's text has an underscore where this one has a space.
    inline const juce::String OSC_MIX { "OSC MIX" }; // OSC_MIX
    inline const juce::String LEVEL_Osc { "LEVEL" }; // OSC_MASTER
    inline const juce::String QUALITY { "QUALITY" }; // editor label only: INTERP_MODE
    inline const juce::String LINK_Envelope { "LINK" }; // editor label only: ENVELOPE_LINK
    inline const juce::String FILTER_Mix1 { "FILTER" }; // FILTER_MIX1
    inline const juce::String FILTER_Mix2 { "FILTER" }; // FILTER_MIX2
    inline const juce::String ROUTING { "ROUTING" }; // editor label only: FILTER_ROUTING
    inline const juce::String SPREAD_Osc { "SPREAD" }; // OSC_SPREAD
    inline const juce::String A { "A" }; // OSC_ENABLE1
    inline const juce::String B { "B" }; // OSC_ENABLE2
    inline const juce::String LOAD_DEF { "LOAD DEF" }; // editor label only: LOAD_DEFAULT
    inline const juce::String W { "W" }; // editor label only: RANDOM_WAVE1, RANDOM_WAVE2
    inline const juce::String SYNC { "SYNC" }; // UNI_SYNC1, UNI_SYNC2
    inline const juce::String MIX_FilterMix { "MIX" }; // editor label only: FILTER_MIX
    inline const juce::String LINK_Cutoff { "LINK" }; // CUTOFF_LINK
    inline const juce::String RESET { "RESET" }; // editor label only: MATRIX_RESET
    inline const juce::String SIZE { "SIZE" }; // WAVESCAN_SIZE1, WAVESCAN_SIZE2
    inline const juce::String STACK { "STACK" }; // WAVESCAN_STACK1, WAVESCAN_STACK2
    inline const juce::String SPREAD_WaveScan { "SPREAD" }; // WAVESCAN_SPREAD1, WAVESCAN_SPREAD2
    inline const juce::String TRI { "TRI" }; // TRIOSC_VOL_SIN1, TRIOSC_VOL_SIN2
    inline const juce::String SAW { "SAW" }; // TRIOSC_VOL_SAW1, TRIOSC_VOL_SAW2
    inline const juce::String SQUARE { "SQUARE" }; // TRIOSC_VOL_SQU1, TRIOSC_VOL_SQU2
    inline const juce::String SUB { "SUB" }; // TRIOSC_VOL_SUB1, TRIOSC_VOL_SUB2
    inline const juce::String PHASE_Tri { "PHASE" }; // TRIOSC_PHA_SIN1, TRIOSC_PHA_SIN2
    inline const juce::String PHASE_Saw { "PHASE" }; // TRIOSC_PHA_SAW1, TRIOSC_PHA_SAW2
    inline const juce::String PHASE_Square { "PHASE" }; // TRIOSC_PHA_SQU1, TRIOSC_PHA_SQU2
    inline const juce::String MODE_OscModule { "MODE" }; // editor label only: TRIOSC_MODE1, TRIOSC_MODE2
    inline const juce::String DEC_MIX { "DEC MIX" }; // DECIMATE_AMT
    inline const juce::String DECIMATE { "DECIMATE" }; // DECIMATE_FREQ
    inline const juce::String MOD_FREQ { "MOD FREQ" }; // TRIOSC_FM_FREQ1, TRIOSC_FM_FREQ2
    inline const juce::String MOD_LEVEL { "MOD LEVEL" }; // TRIOSC_FM_VOL1, TRIOSC_FM_VOL2
    inline const juce::String MOD_MODE { "MOD MODE" }; // TRIOSC_FM_MODE1, TRIOSC_FM_MODE2
    inline const juce::String PURE { "PURE" }; // TRIOSC_FM_PURE1, TRIOSC_FM_PURE2
    inline const juce::String LEVEL_OscModule { "LEVEL" }; // TRIOSC_MASTER1, TRIOSC_MASTER2
    inline const juce::String VOICE_FX_ORDER { "VOICE FX ORDER" }; // editor label only: VOICE_FX_ORDER
    // Panel, wave-panel and matrix-page buttons; section group titles.
    inline const juce::String EFFECTS { "EFFECTS" };
    // These titles are not tied to any parameter ID. names::OPTIONS and names::SAMPLES share their
    // texts with Identifiers in ids, but as Strings in a nested namespace they hide those
    // Identifiers for unqualified use inside names.
    inline const juce::String MODS { "MODS" };
    inline const juce::String OPTIONS { "OPTIONS" };
    inline const juce::String SAMPLES { "SAMPLES" };
    inline const juce::String PRESETS { "PRESETS" };
    inline const juce::String MOD_MATRIX { "MOD MATRIX" };
    inline const juce::String THEMES { "THEMES" };
    inline const juce::String WAVE_A { "WAVE A" };
    inline const juce::String WAVE_B { "WAVE B" };
    inline const juce::String DUAL { "DUAL" };
    inline const juce::String DUAL_F { "DUAL F" };
    // The trailing space is part of the text, so the page number can be appended directly:
    // MATRIX_PAGE + String (2) gives "MATRIX 2". Trimming the space would run the number into the
    // word.
    inline const juce::String MATRIX_PAGE { "MATRIX " }; // followed by the page number
    inline const juce::String MASTER { "MASTER" };
    // LFO1 and LFO2 have no space before the digit, while LFO_3 and LFO_4 do. Code that builds an
    // LFO title from a number matches only one of the two forms.
    inline const juce::String LFO1 { "LFO1" };
    inline const juce::String LFO2 { "LFO2" };
    inline const juce::String DELAY_LOOPER { "DELAY/LOOPER" };
    inline const juce::String REVERB { "REVERB" };
    inline const juce::String OSC_A { "OSC A" };
    inline const juce::String OSC_B { "OSC B" };
    inline const juce::String PANEL { "PANEL" };
    inline const juce::String SETTINGS { "SETTINGS" };
    inline const juce::String LOAD_WAVE_A { "LOAD WAVE A" };
    inline const juce::String LOAD_WAVE_B { "LOAD WAVE B" };
    inline const juce::String LFO_3 { "LFO 3" };
    inline const juce::String LFO_4 { "LFO 4" };
    inline const juce::String ENV_3 { "ENV 3" };
    inline const juce::String ENV_4 { "ENV 4" };
    inline const juce::String Welcome { "Welcome" }; // the info bar's text when a window opens
} // namespace names

// Band 4: help texts of the controls, in declaration order, spelt exactly as the controls
// show them. Each is named after the kind of control it describes.
namespace help
{
    // A help constant without a digit describes a kind of control whose IDs in band 2 come as a 1
    // and 2 pair, such as SAMPLE_START beside SAMPLE_START1 and SAMPLE_START2.
    inline const juce::String SAMPLE_START { "The Start Position of sample playback in % of the entire file, in loop mode if after loop End Loop Start will be used" };
    inline const juce::String LOOP_START { "Loop Start defines the start position of the loop in % that will be used if Loop is enabled" };
    inline const juce::String LOOP_LENGTH { "Loop Length defines the end off the loop in % of the post loop start portion of the file" };
    inline const juce::String LOOP_XFADE { "If Xfade is enabled this value decides how much of the pre loop section will be used to apply a crossfade to the end loop, it is in percentage of the pre loop section" };
    inline const juce::String ENABLE_LOOP { "Loop Mode loops the selected loop area, if disabled samples will play once from the start Position" };
    inline const juce::String ENABLE_REVERSE { "This reverses the audio Buffer" };
    inline const juce::String ENABLE_XFADE { "Decides if the loop section will be cross faded in Loop Mode" };
    inline const juce::String VOL_ATTACK { "Time taken to go from zero to the maximum level" };
    inline const juce::String VOL_DECAY { "Time taken to go from the highest level to the Sustain level" };
    inline const juce::String VOL_SUSTAIN { "After the Attack and Decay stages, this represents the level the envelope will hold at until the Note is released" };
    inline const juce::String VOL_RELEASE { "Time of Release phase of the envelope with fades out the sound after a Note is released" };
    inline const juce::String VOL_SCALE { "Overall time scale of the Attack & Decay stages of the envelope with a maximum of 30 seconds" };
    inline const juce::String FIL_CUTOFF { "The Cutoff Frequency of the Filter" };
    inline const juce::String FIL_RESO { "The Resonance Peak of the Filter" };
    inline const juce::String FIL_MODE { "Which Filter is currently active" };
    inline const juce::String FIL_DRIVE { "Filter Drive for the Ladder Filter" };
    inline const juce::String SATURATION { "This mixes in Saturation of the audio signal, it can be Pe of Post Filter depending on the Pre/Post Button" };
    inline const juce::String FIL_ENVAMT { "The amount of Filter Envelope applied to the Fiter Cutoff" };
    // FIL_ATTACK and VOL_ATTACK hold equal texts, as do the other filter and volume envelope help
    // lines. They are separate objects, so editing one help line leaves its twin unchanged.
    inline const juce::String FIL_ATTACK { "Time taken to go from zero to the maximum level" };
    inline const juce::String FIL_DECAY { "Time taken to go from the highest level to the Sustain level" };
    inline const juce::String FIL_SUSTAIN { "After the Attack and Decay stages, this represents the level the envelope will hold at until the Note is released" };
    inline const juce::String FIL_RELEASE { "Time of Release phase of the envelope with fades out the sound after a Note is released" };
    inline const juce::String FIL_SCALE { "Overall time scale of the Attack & Decay stages of the envelope" };
    inline const juce::String POLY_TOTAL { "Overall Polyphony of the instrument" };
    inline const juce::String REV_DAMP { "How much the sound of the Reverb is dulled" };
    inline const juce::String REV_SIZE { "Size of the Reverb" };
    inline const juce::String REV_MIX { "Dry to wet Mix of the Reverb" };
    inline const juce::String REV_WIDTH { "Stereo Width of the Reveb" };
    inline const juce::String MASTER_VOL { "The final Level Amount leaving the Synth" };
    inline const juce::String DEL_TIMEL { "BPM base time of the Delay, if can be very long and can be used as a looper" };
    inline const juce::String DEL_TIMER { "This decides the Right channel as a percentage of the Left Time" };
    inline const juce::String DEL_TIME { "How much the signal will feedback into itself, 100% can be used to get looper type behaviour" };
    inline const juce::String DEL_MIX { "Overall Level of the Reverb" };
    inline const juce::String DEL_MOD { "This uses an LFO to modulate the pitch of the delay" };
    inline const juce::String DEL_FREQ { "The Frequency of the Modulation LFO" };
    inline const juce::String RED_BIT { "This can be used to decrease the Bit Depth of the sound, iit can be Pre/Post filter determind by the Pre/Post Button" };
    inline const juce::String RED_MIX { "This blends the Bit Reduction with the dry signal between 100% dry and 100% wet" };
    inline const juce::String LOW_CUT { "This is a High Pass Filter used to tame the Bass end of the output" };
    inline const juce::String SEMITONE { "Allows detuning the Oscillator in Semitones" };
    inline const juce::String FINE_TUNE { "Allows fine tuning over a Semitone" };
    inline const juce::String PITCH_BEND { "How many Semitones the Pitch Bend will apply" };
    inline const juce::String PITCH_RATE { "This works like a Tape Stop on the Oscillator Pitch, 1 = normal, above 1 speeds it up, less than 1 slows it down and below zero reverse the signal" };
    inline const juce::String VELO_VOL { "Velocity Sensitivity of the Volume" };
    inline const juce::String UNI_AMT { "The oscillator has a Unison mode with up to 9 voices, this sets the amount. In non Unison Modes it will be used to decide how many pitch based voices to use for the selected mode" };
    inline const juce::String UNI_DETUNE { "In Unison Mode this decides how much the Unison Voices are detuned" };
    inline const juce::String UNI_SPREAD { "The Stereo Spread of the unison Voices" };
    inline const juce::String UNI_MODE { "Other than Unison which is the default, there are also pitch based modes such as Octaves & Major etc which can be used to stack multiple voices in interesting ways" };
    inline const juce::String MECHANICS { "This emulates the motor Strain of a Mellotron and so will detune the whole pitch based on this value and how many voices are currenty playing" };
    inline const juce::String WARBLE { "Uses a Meandering LFO to add pitch variation which gives a melanchold/old/slightly broken feeling to the sound" };
    inline const juce::String WARBLE_FREQ { "The frequency of the LFO used for the Warble modulation" };
    inline const juce::String LFO_FREQ { "The Frequency of the LFO as a percentage of the BPM Multiple Setting which will determine the Maximum Frequency" };
    inline const juce::String LFO_MONO { "Makes the LFO a Global Free running LFO rather than polyphonic. reTrigger does not work when mono." };
    inline const juce::String LFO_SHAPE { "Selects which shape the LFO will use" };
    inline const juce::String LFO_RESET { "LFO1 is polyphonic & so this decides if the LFO will reset when the note is triggered" };
    inline const juce::String LFO_SYNC { "Current;y unused" };
    inline const juce::String LFO_MULTI { "This is the BPM based Multiplier of the LFO Frequency, this forms the maximum Frequency the 'Frequency' Parameter will use" };
    inline const juce::String LFO_FADE { "Acts as Either a Decay Time or Attack Time when the LFO is in Reset Mode." };
    // help::MOD1_FREQ has the same name as the ID ids::MOD1_FREQ. Inside namespace help the
    // unqualified name means the help text, so code there that needs the ID must qualify it. Code
    // outside must write help::MOD1_FREQ to get the text. The same holds for each help constant
    // that repeats a band-2 name, such as FX_ORDER or OSC_MIX.
    inline const juce::String MOD1_FREQ { "The Frequency of the Modulation LFO" };
    inline const juce::String MOD1_DEPTH { "The Depth of the Modulation" };
    inline const juce::String MOD1_CENTRE { "The Centre Frequency of the effect" };
    inline const juce::String MOD1_FBK { "The Feedback of the Effect" };
    inline const juce::String MOD1_MIX { "The Dry/Wet Mix of the effect between 100% dry and 100% wet" };
    inline const juce::String FX_ORDER { "This decides the order of the Effects section, R = Reverb, D = delay F = Flanger/Chorus and P = phaser" };
    inline const juce::String MOD2_FREQ { "The Frequency of the Modulation LFO" };
    inline const juce::String MOD2_DEPTH { "The Depth of the Modulation" };
    inline const juce::String MOD2_CENTRE { "The Centre Frequency of the effect" };
    inline const juce::String MOD2_FBK { "The Feedback of the Effect" };
    inline const juce::String MOD2_MIX { "The Dry/Wet Mix of the effect between 100% dry and 100% wet" };
    inline const juce::String FX_MIX { "The Dry/Wet Mix of the entire effects section between 100% dry and 100% wet, usually you will want it to be 100% wet" };
    inline const juce::String DEL_BYPASS { "Prevents incoming audio being added to the delay line which means you can play other the looping audio giving basic looper functionality" };
    inline const juce::String DEL_CLEAR { "Clears the delay Buffers instantly" };
    inline const juce::String VIB_FREQ { "Vibrato LFO Frequency" };
    inline const juce::String VIB_MW { "When enabled, Vibrato will only be enabled when using the Mod Wheel which acts as a % between none and the Vibrato Level value" };
    inline const juce::String VIB_AMT { "The Amount/Depth of the Vibrato Effect" };
    inline const juce::String VIB_DELAY { "" };
    inline const juce::String WAV_NEXT { "Loads the next WAV in the current folder if one exists" };
    inline const juce::String WAV_PREV { "Loads the previous WAV in the current Folder if one exists" };
    inline const juce::String WAV_MODE { "Which Mode is used for playback, usually automatically set when loading a file" };
    inline const juce::String DEL_COMB { "Uses tight Comb Delays for ringing, Flange type effects" };
    inline const juce::String VOL_LOOP_MODE { "Loops the Attack/Decay Section" };
    inline const juce::String FIL_LOOP_MODE { "Loops the Attack/Decay Section" };
    inline const juce::String SLICE_INDEXA { "In CHAIN IDX Mode this is used to select the current slice" };
    inline const juce::String IDX_SLICE_TOTAL { "In the custom slice modes, this can be used to divide into equal time based slices" };
    inline const juce::String SLICE_INDEXB { "In the custom slice modes, this can be used to divide into equal time based slices" };
    inline const juce::String AUTO_MODE { "When loading a new file, the most appropriate Play Mode will be chosen" };
    inline const juce::String FADE_ATTACK { "applies a hard Fade in to each slice" };
    inline const juce::String FADE_DECAY { "applies a hard fade out to each slice" };
    inline const juce::String FADE_MODE { "Selects Fade type, OFF mode will fade across the whole slice whereas ON will act more like an Envelope" };
    inline const juce::String SLICE_SCALE { "100% is the entire file any less can shorten it, useful for clearing a fade out" };
    inline const juce::String VOL_SHAPE { "< Concave | Linear | Convex >" };
    inline const juce::String NORMALIZE { "When enabled each of the slices will be Normalized individually, may produce artifacts on very quiet audio which can be good!" };
    inline const juce::String FADE_EDGES { "Adds a subtle Fade in/out to create zero crossings" };
    inline const juce::String REVERB_TIME { "Time / Predelay of the reverb" };
    inline const juce::String NOISE_LEVEL { "Positive of centre adds White noise, Negative of centre multiplies the signal level with white noise" };
    inline const juce::String MOD1_MODE { "Choose the Mode used by this Modulator" };
    inline const juce::String MOD2_MODE { "Choose the Mode used by this Modulator" };
    // MOD_BPM and MOD_SHAPE have no digit, so each is one text for both modulators. MOD1_MODE and
    // MOD2_MODE, by contrast, are two constants with equal texts.
    inline const juce::String MOD_BPM { "This is the BPM Multiplier of the LFO Frequency, this forms the maximum Frequency the 'Frequency' Parameter will use" };
    inline const juce::String MOD_SHAPE { "Selects which shape the LFO will use" };
    inline const juce::String GLOBAL_SAMPLE_TO_CHUNK { "When this is enabled the samples used will be saved with the project data instaed of just the file path pointing toi their location" };
    inline const juce::String PULSE_WIDTH { "Defines the PulseWidth of the Oscillator" };
    inline const juce::String PULSE_WIDTH_MOD { "Use LFO 1 to Modulate the Pulse Width" };
    inline const juce::String OSC_MIX { "Balance between the 2 Oscillators" };
    inline const juce::String OSC_MASTER { "Master Oscillator Level" };
    inline const juce::String INTERP_MODE { "Type of Sample Interpolation" };
    inline const juce::String ENVELOPE_LINK { "Use the same Volume Envelope for both Oscillators" };
    inline const juce::String FILTER_MIX1 { "Centre sends to both Filters, Left to Filter 1 and Right to Filter 2" };
    inline const juce::String FILTER_ROUTING { "Decides how the filters are routed, they can be serial or parallel" };
    inline const juce::String OSC_SPREAD { "PANS THE OSCILLATORS" };
    inline const juce::String OSC_ENABLE { "Enables the Oscillator" };
    inline const juce::String LOAD_DEFAULT { "Loads the default preset state" };
    inline const juce::String RANDOM_WAVE { "Loads a Random Wave from the directory of the current Wav" };
    inline const juce::String LFO_LEVEL { "Overall Level of the LFO output" };
    inline const juce::String UNI_SYNC { "All Unison voices will start at the same start point" };
    inline const juce::String FILTER_MIX { "Mixes between the Volumes of Filter 1 & 2" };
    inline const juce::String CUTOFF_LINK { "Makes the Filter 1 Cutoff knob also apply an offest to Filter 2 cutoff" };
    inline const juce::String MATRIX_RESET { "Resets all Mod Matrix assignment values to zero" };
    inline const juce::String WAVESCAN_SIZE { "The Size of the cycle" };
    inline const juce::String WAVESCAN_STACK { "Unison will stack consecutive Loops from the WAV if there is enough data" };
    inline const juce::String WAVESCAN_SPREAD { "A percentage of the remaining Data after the Start Position which will be used for Stacks" };
    inline const juce::String TRIOSC_VOL_SIN { "The Volume of the Triangle Wave" };
    inline const juce::String TRIOSC_VOL_SAW { "The Volume of the Saw Wave" };
    inline const juce::String TRIOSC_VOL_SQU { "The Volume of the Square Wave" };
    inline const juce::String TRIOSC_VOL_SUB { "The Volume of the Sub Sine Wave" };
    inline const juce::String TRIOSC_PHA_SIN { "The Start Phase of the Triangle Wave" };
    inline const juce::String TRIOSC_PHA_SAW { "The Start Phase of the Saw Wave" };
    inline const juce::String TRIOSC_PHA_SQU { "The Start Phase of the Square Wave" };
    inline const juce::String TRIOSC_MODE { "Selects the Mode used by the 4 Oscillator Module" };
    inline const juce::String DECIMATE_AMT { "The Amount of Decimation Mixed with the source signal" };
    inline const juce::String DECIMATE_FREQ { "The Frequency of Decimation" };
    inline const juce::String TRIOSC_FM_FREQ { "The Frequency of the FM Carrier" };
    inline const juce::String TRIOSC_FM_VOL { "The Volume of the FM Carrier" };
    inline const juce::String TRIOSC_FM_MODE { "Determines the Mode used by the Modulation Module" };
    inline const juce::String TRIOSC_FM_PURE { "Pure Disables the Volume Level so the Modulation is 100%" };
    inline const juce::String VOICE_FX_ORDER { "The Order of the Voice FX" };
    inline const juce::String TRIOSC_MASTER { "Overall Level of the Oscillator module" };
    inline const juce::String SAVE_SAMPLE { "Used Samples are stored in the DAW project instead of just path to file, path is also stored" };
    // These describe panel buttons, not parameters. Their names, with PANEL_ and WAVE_PANEL_
    // prefixes, therefore match no band-2 ID and no constant in names.
    inline const juce::String PANEL_EFFECTS { "This shows the Effects section" };
    inline const juce::String WAVE_PANEL_A { "Shows all controls for Waveform/Oscillator A" };
    inline const juce::String WAVE_PANEL_B { "Shows all controls for Waveform/Oscillator B" };
    inline const juce::String WAVE_PANEL_DUAL { "Shows Both Waveform/Oscillators" };
    inline const juce::String WAVE_PANEL_DUAL_F { "Shows Both Waveform + Filters" };
    // This help line and names::MATRIX_PAGE share a name but not a text. The caption ends in a
    // space for the page number; the help line takes nothing appended.
    inline const juce::String MATRIX_PAGE { "Which Matrix to display" };
} // namespace help

// Band 5: theme names and keys (those not already named above).

inline const juce::Identifier REFRESH_THEME { "REFRESH_THEME" };
// The REPAINT_ Identifiers differ only in their last word. Each is a separate property name, so a
// tree listener that tests for one of them does not react to the other two.
inline const juce::Identifier REPAINT_INC { "REPAINT_INC" };
inline const juce::Identifier REPAINT_DEF { "REPAINT_DEF" };
inline const juce::Identifier REPAINT_RAND { "REPAINT_RAND" };
inline const juce::Identifier KNOB { "KNOB" };
inline const juce::Identifier KNOB_DIGITAL { "KNOB_DIGITAL" };
inline const juce::Identifier BUTTON { "BUTTON" };
inline const juce::Identifier COMBO { "COMBO" };
inline const juce::Identifier BACKGROUND { "BACKGROUND" };
inline const juce::Identifier WAVEFORM { "WAVEFORM" };
inline const juce::Identifier LOGO { "LOGO" };
inline const juce::Identifier MOD_LABELS { "MOD_LABELS" };
inline const juce::Identifier COLOURS { "COLOURS" };
inline const juce::Identifier COLOUR { "COLOUR" };
// ctrlId and CTRL_ID in band 1 differ in case and in the underscore, so they are two properties. A
// value written under one is not read back through the other.
inline const juce::Identifier ctrlId { "ctrlId" };
inline const juce::Identifier Lock { "Lock" };
inline const juce::Identifier FONT_ID { "FONT_ID" };
inline const juce::Identifier back { "back" };
inline const juce::Identifier movable { "movable" };
inline const juce::Identifier pointer { "pointer" };
// The colour keys from here on are camelCase texts. A theme tree or file written with them is read
// back only through the same spelling, so renaming a key leaves values stored under the old key
// unread.
inline const juce::Identifier colourLabelText { "colourLabelText" };
inline const juce::Identifier colourLabelBack { "colourLabelBack" };
inline const juce::Identifier colourButtonOff { "colourButtonOff" };
inline const juce::Identifier colourButtonOn { "colourButtonOn" };
inline const juce::Identifier colourButtonTextOff { "colourButtonTextOff" };
inline const juce::Identifier colourButtonTextOn { "colourButtonTextOn" };
inline const juce::Identifier comboBack { "comboBack" };
inline const juce::Identifier comboText { "comboText" };
inline const juce::Identifier groupBack { "groupBack" };
inline const juce::Identifier backHover { "backHover" };
// text, wave, loop, playhead, start and border are single lower-case words. They do not equal
// captions such as names::Start, whose texts are capitalised, and their type is Identifier, not
// String.
inline const juce::Identifier text { "text" };
inline const juce::Identifier wave { "wave" };
inline const juce::Identifier loop { "loop" };
inline const juce::Identifier playhead { "playhead" };
inline const juce::Identifier start { "start" };
inline const juce::Identifier border { "border" };

// This text has no leading dot, unlike PRESET_EXTENSION. Joining it to a base name by hand
// therefore needs the dot added between them, while juce::File::withFileExtension takes it as it
// is. themeFilter repeats the extension inside a wildcard and must stay in step with it.
inline const juce::String THEME_EXTENSION { "qnTheme" };

// Band 6: the file browsers' texts, component names and drag descriptions.

namespace browser
{
    // browser::LOAD_DEF and names::LOAD_DEF hold the same text but are separate objects in
    // different namespaces. Changing one caption leaves the other as it is.
    inline const juce::String SAVE { "SAVE" };
    inline const juce::String SAVE_DEF { "SAVE DEF" };
    inline const juce::String LOAD_DEF { "LOAD DEF" };
    inline const juce::String RENAME { "RENAME" };
    inline const juce::String DELETE { "DELETE" };
    // browser::COLOURS is a String with the same text as the Identifier ids::COLOURS. Inside
    // namespace browser the unqualified name means this String.
    inline const juce::String COLOURS { "COLOURS" };
    inline const juce::String Filename { "Filename" };
    inline const juce::String Theme_Set { "Theme Set" };
    // filenameHint is lower-case while Filename is capitalised, so the two never compare equal
    // under String's ==.
    inline const juce::String filenameHint { "filename" };

    // These status texts are complete sentences, shown as they stand with nothing appended, unlike
    // the failure texts that follow.
    inline const juce::String enterFilename { "You must first enter a filename!" };
    inline const juce::String presetSaved { "Preset Saved!" };
    inline const juce::String themeSaved { "Theme Saved!" };
    inline const juce::String defaultPresetSaved { "Default Preset Saved!" };
    inline const juce::String defaultPresetLoaded { "Default Preset Loaded!" };
    inline const juce::String presetRenamed { "Preset Renamed!" };
    inline const juce::String themeRenamed { "Theme Renamed!" };
    inline const juce::String themeDeleted { "Theme Deleted!" };
    inline const juce::String loading { "Loading..." };
    // Failures: the file's name follows the first part.
    inline const juce::String couldNotSave { "Could not save " };
    inline const juce::String couldNotRename { "Could not rename " };
    inline const juce::String couldNotDelete { "Could not delete " };
    // Here the space leads, because the name comes first: "Bass" + alreadyExists gives "Bass
    // already exists!".
    inline const juce::String alreadyExists { " already exists!" };
    inline const juce::String noFileSelected { "Select a file first!" };

    // Delete_File, Show_in_Explorer, Remove_Item and Open_in_File_Browser are item texts. Their
    // constant names repeat the words with underscores, but the texts use spaces.
    inline const juce::String Delete_File { "Delete File" };
    inline const juce::String Show_in_Explorer { "Show in Explorer/Finder" };
    inline const juce::String Remove_Item { "Remove Item" };
    inline const juce::String Open_in_File_Browser { "Open in File Browser" };

    // Both wildcards start with "*.", which matches any base name with the given extension. A
    // preset or theme saved under an extension that differs from these patterns would not be
    // listed by a filter built from them.
    inline const juce::String presetFilter { "*.quarnel" };
    inline const juce::String themeFilter { "*.qnTheme" };
    // juce::WildcardFileFilter splits a pattern list on commas or semicolons, so this one text
    // gives four patterns. Adding a format means adding another "*.ext" entry with a separating
    // comma.
    inline const juce::String sampleFilter { "*.wav,*.ot,*.aif,*.aiff" };
    inline const juce::String Wave_Files { "Wave Files" };
    inline const juce::String Quarnel_Presets { "Quarnel Presets" };
    inline const juce::String Quarnel_Theme { "Quarnel Theme" };
    inline const juce::String Themes { "Themes" };

    // A drop target that compares a drag description with File or Item should use these constants.
    // String's == is case-sensitive, so a description of "file" would not match.
    inline const juce::String File { "File" }; // drag of a file list's highlighted item
    inline const juce::String Item { "Item" }; // drag of a shortcut row
    // browser::PRESET and ids::PRESET are two Identifier objects built from the same text, so they
    // compare equal and name the same property.
    inline const juce::Identifier PRESET { "PRESET" }; // file list property read by the layout
    inline const juce::String Browser { "Browser" };
    // browser::SHORTCUTS is a String and ids::SHORTCUTS an Identifier, both built from the same
    // text. Inside namespace browser the unqualified name means this String.
    inline const juce::String SHORTCUTS { "SHORTCUTS" };
    inline const juce::String Remove { "Remove" };
} // namespace browser

// Section groups' default and random buttons, the logo's text line.
inline const juce::String GROUP_DEFAULT_BUTTON { "default" };
// Each section button has three independent texts: a lower-case name, a one-letter caption and a
// help line. Changing the caption leaves the name unchanged, so code that finds the button by name
// keeps working.
inline const juce::String GROUP_RANDOM_BUTTON { "random" };
inline const juce::String GROUP_DEFAULT_CAPTION { "D" };
inline const juce::String GROUP_RANDOM_CAPTION { "R" };
inline const juce::String GROUP_DEFAULT_HELP { "Set this section to default settings" };
inline const juce::String GROUP_RANDOM_HELP { "Randomize this section" };
// The prefix ends straight after the v with no space, so the version text is appended with nothing
// in between.
inline const juce::String LOGO_VERSION_PREFIX { "BETA v" };
inline const juce::String MAKER_WEB_ADDRESS { "www.fernhollow.example" };

// Band 7: the waveform view's menu captions, metadata keys and status texts.

namespace wavemenu
{
    // The two send captions differ only in their final letter. Each is its own object, so each
    // menu item's text can be changed alone.
    inline const juce::String SendToOscB { "Send WAV to Osc B" };
    inline const juce::String SendToOscA { "Send WAV to Osc A" };
    inline const juce::String META { "META" };
    inline const juce::String CurrentRootNote { "Current Root Note" };
    inline const juce::String SaveMetaToWav { "Save Meta to WAV" };
    // The destructive-write warning is split into two texts, WarningDestructive and
    // ReplacesExisting, each shown as given. Changing one leaves the other as it is.
    inline const juce::String WarningDestructive { "WARNING DESTRUCTIVE!" };
    inline const juce::String ReplacesExisting { "REPLACES EXISTING META/WAV DATA!" };
    // RootNoteMeta, RootLoopMeta and RootLoopXfadeWav name three choices; ToCurrentWav and
    // ToAllInFolder name two targets. The texts are separate, so a combined line must be joined
    // where it is built.
    inline const juce::String RootNoteMeta { "ROOT NOTE META" };
    inline const juce::String RootLoopMeta { "ROOT+LOOP META" };
    inline const juce::String RootLoopXfadeWav { "ROOT+LOOP+XFADE WAV" };
    inline const juce::String ToCurrentWav { "to current WAV" };
    inline const juce::String ToAllInFolder { "to ALL in Current Folder" };
    // ShowInExplorer holds the same text as browser::Show_in_Explorer. They are two objects, so a
    // change to one does not reach the other.
    inline const juce::String ShowInExplorer { "Show in Explorer/Finder" };
    // wavemenu::THEME is a String and ids::THEME an Identifier with the same text. Inside
    // namespace wavemenu the unqualified name means this String.
    inline const juce::String THEME { "THEME" };
    inline const juce::String BackColour { "Back Colour" };
    inline const juce::String WaveColour { "wave Colour" };
    inline const juce::String LoopColour { "Loop Colour" };
    inline const juce::String HeadColour { "Head Colour" };
    inline const juce::String StartColour { "Start Colour" };
    inline const juce::String BorderColour { "Border Colour" };
    inline const juce::String CopyToAll { "Copy to All" };
    inline const juce::String BackupFolder { "_preXfade" };
    // WAVEFORM_1 and WAVEFORM_2 are Strings whose texts carry an underscore and a digit. Neither
    // equals the Identifier ids::WAVEFORM, whose text has neither.
    inline const juce::String WAVEFORM_1 { "WAVEFORM_1" };
    inline const juce::String WAVEFORM_2 { "WAVEFORM_2" };

    // Status of a metadata write: "<n> of <m> written", then ": <reason>" of the first failure.
    inline const juce::String Of { " of " };
    // The spaces live in these constants, so the counts join without padding: String (3) + Of +
    // String (5) + Written gives "3 of 5 written".
    inline const juce::String Written { " written" };
} // namespace wavemenu

namespace wavmeta
{
    // These are metadata key texts and match only keys spelt exactly the same. If they are looked
    // up in a juce::StringPairArray with getValue, an absent key returns the supplied default
    // instead of failing, so a key that differs here reads as missing data rather than as an
    // error.
    inline const juce::String MidiUnityNote { "MidiUnityNote" };
    inline const juce::String MidiPitchFraction { "MidiPitchFraction" };
    inline const juce::String MetaDataSource { "MetaDataSource" };
    inline const juce::String Loop0Type { "Loop0Type" };
    inline const juce::String Loop0Identifier { "Loop0Identifier" };
    inline const juce::String SamplerData { "SamplerData" };
    inline const juce::String NumSampleLoops { "NumSampleLoops" };
    inline const juce::String Loop0Start { "Loop0Start" };
    inline const juce::String Loop0End { "Loop0End" };
} // namespace wavmeta
} // namespace ids
