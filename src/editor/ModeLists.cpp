/*
 * Fills every mode combo's item list once, at construction. GuiHelpers::fillComboItems then turns
 * each list into combo entries. The order on screen and the stored id are independent: in waveMode
 * POLY is id 1 and appears first, but WAVE SCAN is id 8 and appears fourth. The id, not the
 * position, is what the combo's CUSTOM_DATA property holds.
 */
#include "editor/ModeLists.h"

ModeLists::ModeLists()
{
    waveMode = { { "SAMPLE BASED", heading }, { "POLY", 1 }, { "CYCLE", 2 }, { "WAVE SCAN", 8 }, { "CHROMATIC", 7 }, { "IDX SPLIT", 5 }, { "MAP SPLIT", 6 }, { "OSCILLATORS", heading }, { "LOFI OSC ", 9 }, { "SAMPLE CHAIN/CUE WAV", heading }, { "CHAIN MAP", 4 }, { "CHAIN IDX", 3 } };

    fadeMode = { { "FADE MODES", heading }, { "EDGES", 1 }, { "SHAPE", 2 }, { "ENVELOPE", 3 }, { "XFADE", 4 } };

    filterType = { { "FILTER TYPES", heading }, { "BYPASS", 1 }, { "SVF LP", 3 }, { "LP24", 7 }, { "SVF HP", 4 }, { "SVF BP", 5 }, { "NOTCH", 6 } };

    // The headings group the ids out of numeric order: SINGLE holds 4 and 5, SERIAL holds 1, 2 and
    // 6 to 9, and PARALLEL holds 3.
    filterRouting = { { "SINGLE", heading }, { "PRE | 1 | POST", 4 }, { "PRE | 2 | POST", 5 }, { "SERIAL", heading }, { "PRE | 1 | 2 | POST", 1 }, { "PRE | 2 | 1 | POST", 2 }, { "PRE | 1 | POST | 2", 6 }, { "PRE | 2 | POST | 1", 7 }, { "1 | PRE | 2 | POST", 8 }, { "2 | PRE | 1 | POST", 9 }, { "PARALLEL", heading }, { "PRE | PARA | POST", 3 } };

    // Four groups of three effect orders; in each the filter section moves from last to first.
    const char* voiceOrders[] = { "DEC | BD | SAT | F", "DEC | BD | F | SAT", "DEC | F | BD | SAT", "F | DEC | BD | SAT", "DEC | SAT | BD | F", "DEC | SAT | F | BD", "DEC | F | SAT | BD", "F | DEC | SAT | BD", "SAT | BD | DEC | F", "SAT | BD | F | DEC", "SAT | F | DEC | BD", "F | SAT | DEC | BD", "BD | DEC | SAT | F", "BD | DEC | F | SAT", "BD | F | DEC | SAT", "F | BD | DEC | SAT", "BD | SAT | DEC | F", "BD | SAT | F | DEC", "BD | F | SAT | DEC", "F | BD | SAT | DEC" };
    // The list opens with its heading. Ids 1 to 20 then take their text from voiceOrders[id - 1].
    // A separator follows ids 4, 8, 12 and 16 but not 20, which gives five runs of four items and
    // 25 entries in all.
    voiceFxOrder = { { "VOICE FX ORDER", heading } };
    for (int id = 1; id <= 20; ++id)
    {
        voiceFxOrder.push_back ({ voiceOrders[id - 1], id });
        if (id % 4 == 0 && id < 20)
            voiceFxOrder.push_back ({ {}, separator });
    }

    interpolation = { { "INTERPOLATION MODES", heading }, { "NO INTERPOLATION", 1 }, { "LINEAR", 2 }, { "BILINEAR", 3 }, { "CUBIC", 4 }, { "HERMITE", 5 } };

    fxOrder = { { "FX ORDER", heading }, { "FPDR", 1 }, { "PFDR", 2 }, { "FDRP", 3 }, { "DRPF", 4 }, { "RFDP", 5 }, { "FPRD", 6 } };

    unisonMode = { { "UNISON MODES", heading }, { "UNISON", 1 }, { "OCTAVES 1", 2 }, { "OCTAVES 2", 3 }, { "MAJOR", 4 }, { "MINOR", 5 }, { "MAJ 7th", 6 }, { "MIN 7th", 7 }, { "3RD", 8 }, { "5TH", 9 } };

    lfoShape = { { "LFO SHAPES", heading }, { "SINE", 1 }, { "TRIANGLE", 2 }, { "SAW", 3 }, { "RAMP", 4 }, { "SQUARE", 5 }, { "RANDOM MODES", heading }, { "RANDOM", 6 }, { "MEANDER", 7 } };

    modulatorType = { { "MODULATOR TYPES", heading }, { "BYPASS", 1 }, { "CHORUS/FLANGER", 2 }, { "PHASER", 3 } };

    oscModuleMode = { { "SINGLE OSCILLATORS", heading }, { "TRIANGLE", 2 }, { "SAW", 3 }, { "SQUARE", 4 }, { "SUB", 5 }, { "MULTI OSCILLATORS", heading }, { "4 OSC", 1 }, { "TRI/SAW/SQUARE", 12 }, { "DUAL OSCILLATORS", heading }, { "TRI/SAW", 6 }, { "TRI/SQUARE", 7 }, { "TRI/SUB", 8 }, { "SAW/SQUARE", 9 }, { "SAW/SUB", 10 }, { "SQUARE/SUB", 11 } };

    // This list starts with a selectable OFF (id 1) before any heading. Each empty-text separator
    // entry draws a divider between the numbered variants and the TRI/SUB ones.
    oscModuleModulation = { { "OFF", 1 }, { "FREQUENCY MODULATION", heading }, { "FM TRACK 1", 2 }, { "FM TRACK 2", 3 }, { "FM STATIC 1", 4 }, { "FM STATIC 2", 5 }, { {}, separator }, { "FM TR TRI/SUB", 6 }, { "FM ST TRI/SUB", 7 }, { "RING MODULATION", heading }, { "RM TRACK 1", 8 }, { "RM TRACK 2", 9 }, { "RM STATIC 1", 10 }, { "RM STATIC 2", 11 }, { {}, separator }, { "RM TR TRI/SUB", 12 }, { "RM ST TRI/SUB", 13 }, { "SYNC MODES", heading }, { "SYNC ALL", 14 }, { "SYNC TRI", 15 }, { "SYNC SAW", 16 }, { "SYNC SQUARE", 17 }, { "SYNC SUB", 18 } };

    // Each voice count is both the text and the id, so the stored value is the count itself (24
    // voices is stored as 24). Fourteen items follow the heading.
    polyphony = { { "GLOBAL POLYPHONY", heading } };
    for (int voices : { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64 })
        polyphony.push_back ({ juce::String (voices), voices });
}
