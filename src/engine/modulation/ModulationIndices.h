#pragma once

// Row (source) and column (destination) numbers of the modulation matrix. The numbers are
// part of the parameter IDs ("MATRIX_<source>_<destination>") and so of every stored preset.
namespace ModSource
{
enum : int
{
    velocity = 0,
    key = 1,
    modWheel = 2,
    pitchBend = 3,
    aftertouch = 4,
    lfo1 = 5,
    lfo2 = 6,
    lfo3 = 7,
    lfo4 = 8,
    filterEnvelope = 9,
    envelope3 = 10,
    envelope4 = 11,
    noise = 12,
    constant = 13
    // 14 to 27: rows without a source, always 0
};
}

namespace ModDestination
{
enum : int
{
    cut1 = 0,
    cut2 = 1,
    reso1 = 2,
    reso2 = 3,
    volume = 4,
    oscMix = 5,
    filterMix = 6,
    noise1 = 7,
    saturation = 8,
    bitReduction = 9,
    pitch1 = 10,
    pitch2 = 11,
    start1 = 12,
    start2 = 13,
    index1 = 14,
    index2 = 15,
    detune1 = 16,
    detune2 = 17,
    pulseWidth1 = 18,
    pulseWidth2 = 19,
    filterMix1 = 20,
    filterMix2 = 21,
    freqLfo3 = 22,
    freqLfo4 = 23,
    freqLfo1 = 24,
    timeEnv1 = 25,
    timeEnv2 = 26,
    timeFilterEnv = 27,
    timeEnv3 = 28,
    timeEnv4 = 29,
    levelLfo1 = 30,
    levelLfo3 = 31,
    levelLfo4 = 32,
    decimateAmount = 33,
    decimateFreq = 34,
    // 35: no destination
    tri1 = 36,
    saw1 = 37,
    square1 = 38,
    sub1 = 39,
    tri2 = 40,
    saw2 = 41,
    square2 = 42,
    sub2 = 43,
    fmLevel1 = 44,
    fmLevel2 = 45,
    fmFreq1 = 46,
    fmFreq2 = 47
    // 48 to 71: no destination
};
}
