/*
 * Computes one voice's modulation: each source gets a value, active sources are weighted and
 * summed per active destination, and each sum is added to that destination's base setting,
 * clamped, then stored in destinationValues or set as a smoothed target. startNote zeroes sums and
 * sources, seeds velocity and key, restarts envelopes and LFOs, samples the sources once and sets
 * sample start and index modulation. processBlock advances the amp envelopes and warble LFO,
 * re-sums, and reapplies active destinations. sumSources reads whatever updateLevels last wrote.
 * Base values come from the shared GlobalVoice and both oscillator caches.
 */
#include "engine/VoiceModMatrix.h"

#include "engine/GlobalVoice.h"
#include "engine/ModulationIndices.h"
#include "engine/ZQ_SampleOscillator.h"
#include "processor/Identifiers.h"
#include "processor/RandomSources.h"

#include <random>

namespace
{
    // The lower bound is tested first, so lo wins if lo > hi. A NaN fails both comparisons and
    // comes back unchanged.
    inline double clampTo (double x, double lo, double hi) noexcept
    {
        return x < lo ? lo : (x > hi ? hi : x);
    }
}

VoiceModMatrix::VoiceModMatrix (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                                std::shared_ptr<GlobalVoice> sharedVoiceState,
                                juce::ValueTree customDataTree,
                                double sampleRate,
                                std::shared_ptr<ZQ_SampleOscillator> oscillator1,
                                std::shared_ptr<ZQ_SampleOscillator> oscillator2)
    : sourceValues ((size_t) numSources, 0.0)
    , destinationSums ((size_t) numDestinations, 0.0)
    , destinationValues (std::make_shared<std::vector<double>> ((size_t) numDestinations, 0.0))
    , parameters (std::move (parameterState))
    , globalVoice (std::move (sharedVoiceState))
    , customData (std::move (customDataTree))
    , oscillators { { std::move (oscillator1), std::move (oscillator2) } }
{
    // Built in the body after the member initialisers, because prepare() below calls setSampleRate
    // on it.
    modulators = std::make_unique<ZQ_VoiceModulators> (parameters, globalVoice, customData, sampleRate);

    // Index 0 is LFO 1, index 1 is LFO 3 and index 2 is LFO 4. startNote reads them as the base
    // levels that the levelLfo destinations add to.
    lfoLevelValues = { parameters->getRawParameterValue (ids::LFO1_LEVEL),
                       parameters->getRawParameterValue (ids::LFO3_LEVEL),
                       parameters->getRawParameterValue (ids::LFO4_LEVEL) };

    prepare (sampleRate);
}

VoiceModMatrix::~VoiceModMatrix() = default;

void VoiceModMatrix::prepare (double sampleRate)
{
    modulators->setSampleRate (sampleRate);

    const auto setUp = [sampleRate] (Smoothed& value, double seconds)
    {
        // The ramp length in samples is floor (seconds * sampleRate). At 48000 Hz, 0.002 s gives
        // 96 steps and 0.0001 s gives 4 (4.8 floored).
        value.reset ((int) std::floor (seconds * sampleRate));
        // Keeps the target but drops any ramp in progress, so each value sits at its target with
        // the new ramp length.
        value.setCurrentAndTargetValue (value.getTargetValue());
    };

    setUp (satLevel, 0.01);
    setUp (cutoff1, 0.002);
    setUp (cutoff2, 0.002);
    setUp (resonance1, 0.002);
    setUp (resonance2, 0.002);
    setUp (envelopeValue1, 0.0001);
    setUp (envelopeValue2, 0.0001);
    setUp (outputLevel, 0.0001);
    setUp (oscMixLevel1, 0.0001);
    // Zero steps means each setTargetValue on oscMixLevel2 jumps straight to the target, while
    // oscMixLevel1 ramps over 0.0001 s.
    setUp (oscMixLevel2, 0.0);
}

//==============================================================================
float VoiceModMatrix::velocityCurve (double s, double v) noexcept
{
    // For s >= 0, with v <= 1, the result is max (1 - s, v). For s = 0.25, v = 0.5 gives 0.75 and
    // v = 0.9 gives 0.9. s = 1 gives v, and s = 0 gives 1.
    if (s >= 0.0)
        return (float) (1.0 - s > v ? 1.0 - s : std::min (1.0, v));

    // For s < 0, the curve is inverted to 1 - max (s + 1, v). For s = -0.25, v = 0.5 gives 0.25
    // and v = 0.9 gives 0.1, so higher velocity lowers the gain. s = -1 gives 1 - v.
    const double t = s + 1.0 > v ? s + 1.0 : std::min (1.0, v);
    return (float) (1.0 - t);
}

double VoiceModMatrix::sourceWeight (int source) noexcept
{
    // The weight scales a source before its amount is applied. An LFO 1 value of 1 with amount 1
    // adds 0.5 to a destination, and LFO 4 adds 0.8.
    switch (source)
    {
        case ModSource::lfo1: return 0.5;
        case ModSource::lfo2: return 0.5;
        case ModSource::lfo3: return 1.0;
        case ModSource::lfo4: return 0.8;
        default: return 1.0;
    }
}

void VoiceModMatrix::updateLevels() noexcept
{
    auto& gv = *globalVoice;
    const double v = (double) velocity;

    velocityGain1 = velocityCurve ((double) oscillators[0]->getCache().veloVol.load(), v);
    // With envelopeLink set, oscillator 2 reuses oscillator 1's velocity gain and ignores its own
    // veloVol.
    velocityGain2 = gv.envelopeLink.load() ? velocityGain1 : velocityCurve ((double) oscillators[1]->getCache().veloVol.load(), v);
    filterVelocityGain = velocityCurve ((double) gv.velocityFilter.load(), v);

    auto& s = sourceValues;
    s[ModSource::constant] = 1.0;
    s[ModSource::aftertouch] = gv.pressure.load();
    s[ModSource::modWheel] = gv.getControllerValue (1);
    s[ModSource::pitchBend] = gv.pitchWheel.load();
    // One fresh value in [-1, 1) per call, taken from the shared modulation generator, so the
    // source holds steady until the next updateLevels.
    s[ModSource::noise] = (double) std::uniform_real_distribution<float> (-1.0f, 1.0f) (RandomSources::generator (RandomSources::Kind::modulation));

    auto& m = *modulators;
    // Each call advances the filter envelope, envelopes 3 and 4 and every non-mono LFO by one
    // sample. The filter envelope is scaled by filterVelocityGain.
    s[ModSource::filterEnvelope] = (double) (m.envelopes[ZQ_VoiceModulators::filterEnvelope].getNextSample() * filterVelocityGain);

    // A mono LFO takes the shared global value, and this voice's own LFO n is not advanced for it.
    for (int n = 0; n < 4; ++n)
        s[(size_t) (ModSource::lfo1 + n)] = gv.lfoMono[(size_t) n].load() ? gv.globalLfoValues[(size_t) n].load()
                                                                          : (double) m.lfos[(size_t) n].getNextSample();

    s[ModSource::envelope3] = (double) m.envelopes[ZQ_VoiceModulators::envelope3].getNextSample();
    s[ModSource::envelope4] = (double) m.envelopes[ZQ_VoiceModulators::envelope4].getNextSample();
}

void VoiceModMatrix::sumSources() noexcept
{
    // Only active pairs are summed. A destination missing from the list keeps its last sum, which
    // startNote zeroes.
    const auto lists = globalVoice->readModMatrixLists();
    const auto& gv = *globalVoice;

    for (const int d : lists->activeDestinations)
    {
        double sum = 0.0;
        for (const int s : lists->activeSources)
            sum += sourceValues[(size_t) s] * sourceWeight (s) * gv.getAmount (s, d);

        // Example: two contributions of 0.8 and 0.6 give 1.4, which is stored as 1.0. Every sum
        // stays within [-1, 1].
        destinationSums[(size_t) d] = clampTo (sum, -1.0, 1.0);
    }
}

void VoiceModMatrix::processBlock() noexcept
{
    auto& m = *modulators;
    // The warble LFO is scaled by 10 and the warble amount. A sample of 0.5 with warble 0.2 gives
    // 1.0.
    warbleOffset = (double) m.warbleLfo.getNextSample() * 10.0 * globalVoice->warble.load();

    // Summed first so that applyDestinationB below uses this block's sums.
    sumSources();

    const float e1 = m.envelopes[ZQ_VoiceModulators::ampEnvelope1].getNextSample();
    envelopeValue1.setTargetValue (e1);
    // Envelope 2 is advanced even when linked, so it stays in step if envelopeLink is later
    // cleared.
    const float e2 = m.envelopes[ZQ_VoiceModulators::ampEnvelope2].getNextSample();
    envelopeValue2.setTargetValue (globalVoice->envelopeLink.load() ? e1 : e2);

    // Only active destinations are rewritten. Others keep what applyDestination or an earlier
    // block left.
    const auto lists = globalVoice->readModMatrixLists();
    for (const int d : lists->activeDestinations)
        applyDestinationB (d);
}

//==============================================================================
void VoiceModMatrix::setTimeFactor (int envelope, double value) noexcept
{
    // The envelope index is the destination's offset from timeEnv1. The factor is 4 × value, so 1
    // gives 4 and 0.25 gives 1.
    modulators->envelopes[(size_t) envelope].setTimeFactor ((float) (4.0 * value));
}

// Sets each destination to its unmodulated base, writing the same slots of destinationValues as
// applyDestinationB, or its smoothed target.
void VoiceModMatrix::applyDestination (int index) noexcept
{
    auto& gv = *globalVoice;
    auto& v = *destinationValues;
    const auto& c1 = oscillators[0]->getCache();
    const auto& c2 = oscillators[1]->getCache();

    switch (index)
    {
        case ModDestination::cut1: v[0] = gv.filterCutoff[0].load(); cutoff1.setTargetValue ((float) v[0]); break;
        case ModDestination::cut2:
            // When linked, cutoff 2 is offset from cutoff 1 around 0.5. cut1 = 0.7 and cut2 = 0.6
            // give 0.8, and cut2 = 0.5 makes it follow cut1 exactly.
            v[1] = gv.cutoffLink.load() ? clampTo (gv.filterCutoff[0].load() - 0.5 + gv.filterCutoff[1].load(), 0.0, 1.0) : gv.filterCutoff[1].load();
            cutoff2.setTargetValue ((float) v[1]);
            break;
        case ModDestination::reso1: v[2] = gv.filterResonance[0].load(); resonance1.setTargetValue ((float) v[2]); break;
        case ModDestination::reso2: v[3] = gv.filterResonance[1].load(); resonance2.setTargetValue ((float) v[3]); break;
        case ModDestination::volume: outputLevel.setTargetValue ((float) gv.oscMaster.load()); break;
        case ModDestination::oscMix:
        {
            const double p = gv.oscMix.load();
            // Oscillator 1 takes p and oscillator 2 takes 1 - p, so moving p shifts gain from one
            // oscillator to the other.
            oscMixLevel1.setTargetValue (gv.getEqualPowerGain ((float) p));
            oscMixLevel2.setTargetValue (gv.getEqualPowerGain ((float) (1.0 - p)));
            break;
        }
        case ModDestination::noise1: v[7] = gv.noiseLevel[0].load(); break;
        case ModDestination::saturation: satLevel.setTargetValue ((float) gv.saturation.load()); break;
        case ModDestination::bitReduction: v[9] = gv.reduceBits.load(); break;
        case ModDestination::pitch1: v[10] = 0.0; break;
        case ModDestination::pitch2: v[11] = 0.0; break;
        case ModDestination::detune1: v[16] = c1.uniDetune.load(); break;
        case ModDestination::detune2: v[17] = c2.uniDetune.load(); break;
        case ModDestination::pulseWidth1: v[18] = c1.pulseWidth.load(); break;
        case ModDestination::pulseWidth2: v[19] = c2.pulseWidth.load(); break;
        case ModDestination::filterMix1: v[20] = gv.filterMixes[0].load(); break;
        case ModDestination::filterMix2: v[21] = gv.filterMixes[1].load(); break;
        case ModDestination::freqLfo3: v[22] = gv.lfoFrequency[2].load(); break;
        case ModDestination::freqLfo4: v[23] = gv.lfoFrequency[3].load(); break;
        case ModDestination::freqLfo1: v[24] = gv.lfoFrequency[0].load(); break;
        case ModDestination::timeEnv1:
        case ModDestination::timeEnv2:
        case ModDestination::timeFilterEnv:
        case ModDestination::timeEnv3:
        case ModDestination::timeEnv4:
            // The neutral value 1 gives setTimeFactor a factor of 4, the same as a zero modulation
            // sum in applyDestinationB.
            v[(size_t) index] = 1.0;
            setTimeFactor (index - ModDestination::timeEnv1, 1.0);
            break;
        // The LFO levels go back to the bases read at startNote.
        case ModDestination::levelLfo1: modulators->lfos[0].level = (float) modulators->lfo1LevelBase; break;
        case ModDestination::levelLfo3: modulators->lfos[2].level = (float) modulators->lfo3LevelBase; break;
        case ModDestination::levelLfo4: modulators->lfos[3].level = (float) modulators->lfo4LevelBase; break;
        case ModDestination::decimateAmount: v[33] = gv.decimateAmount.load(); break;
        case ModDestination::decimateFreq: v[34] = gv.decimateFrequency.load(); break;
        case ModDestination::tri1: v[36] = (double) c1.triOscVolSin.load(); break;
        case ModDestination::saw1: v[37] = (double) c1.triOscVolSaw.load(); break;
        case ModDestination::square1: v[38] = (double) c1.triOscVolSqu.load(); break;
        case ModDestination::sub1: v[39] = (double) c1.triOscVolSub.load(); break;
        case ModDestination::tri2: v[40] = (double) c2.triOscVolSin.load(); break;
        case ModDestination::saw2: v[41] = (double) c2.triOscVolSaw.load(); break;
        case ModDestination::square2: v[42] = (double) c2.triOscVolSqu.load(); break;
        case ModDestination::sub2: v[43] = (double) c2.triOscVolSub.load(); break;
        case ModDestination::fmLevel1: v[44] = c1.triOscFmVol.load(); break;
        case ModDestination::fmLevel2: v[45] = c2.triOscFmVol.load(); break;
        case ModDestination::fmFreq1: v[46] = c1.triOscFmFreq.load(); break;
        case ModDestination::fmFreq2: v[47] = c2.triOscFmFreq.load(); break;
        default: break;
    }
}

void VoiceModMatrix::applyDestinationB (int index) noexcept
{
    auto& gv = *globalVoice;
    auto& v = *destinationValues;
    const auto& c1 = oscillators[0]->getCache();
    const auto& c2 = oscillators[1]->getCache();
    // m is the clamped sum from sumSources, always within [-1, 1].
    const double m = destinationSums[(size_t) index];
    const auto i = (size_t) index;

    switch (index)
    {
        case ModDestination::cut1: v[0] = clampTo (gv.filterCutoff[0].load() + m, 0.0, 1.0); cutoff1.setTargetValue ((float) v[0]); break;
        case ModDestination::cut2:
            v[1] = gv.cutoffLink.load() ? clampTo (gv.filterCutoff[0].load() - 0.5 + gv.filterCutoff[1].load() + m, 0.0, 1.0)
                                        : clampTo (gv.filterCutoff[1].load() + m, 0.0, 1.0);
            cutoff2.setTargetValue ((float) v[1]);
            break;
        // Resonance never drops below 0.1. A base of 0.2 with m = -0.5 gives 0.1.
        case ModDestination::reso1: v[2] = clampTo (gv.filterResonance[0].load() + m, 0.1, 1.0); resonance1.setTargetValue ((float) v[2]); break;
        case ModDestination::reso2: v[3] = clampTo (gv.filterResonance[1].load() + m, 0.1, 1.0); resonance2.setTargetValue ((float) v[3]); break;
        case ModDestination::volume: v[4] = clampTo (gv.oscMaster.load() + m, -1.0, 1.0); outputLevel.setTargetValue ((float) v[4]); break;
        case ModDestination::oscMix:
        {
            const double p = gv.oscMix.load();
            // Positive m moves the mix toward oscillator 2. p = 0.5 with m = 0.2 gives positions
            // 0.3 and 0.7.
            oscMixLevel1.setTargetValue (gv.getEqualPowerGain ((float) clampTo (p - m, 0.0, 1.0)));
            oscMixLevel2.setTargetValue (gv.getEqualPowerGain ((float) clampTo (1.0 - p + m, 0.0, 1.0)));
            break;
        }
        case ModDestination::noise1: v[7] = clampTo (gv.noiseLevel[0].load() + m, -1.0, 1.0); break;
        case ModDestination::saturation: v[8] = clampTo (gv.saturation.load() + m, 0.0, 1.0); satLevel.setTargetValue ((float) v[8]); break;
        // The sum is scaled to 16 bits' range. A base of 8 with m = 0.25 gives 12, and the result
        // is held between 1 and 16.
        case ModDestination::bitReduction: v[9] = clampTo (gv.reduceBits.load() + 16.0 * m, 1.0, 16.0); break;
        case ModDestination::pitch1:
        // There is no base value here, so a full sum of ±1 gives ±36.
        case ModDestination::pitch2: v[i] = 36.0 * m; break;
        case ModDestination::detune1: v[16] = clampTo (c1.uniDetune.load() + m, 0.0, 1.0); break;
        case ModDestination::detune2: v[17] = clampTo (c2.uniDetune.load() + m, 0.0, 1.0); break;
        case ModDestination::pulseWidth1: v[18] = clampTo (c1.pulseWidth.load() + m, 0.0, 1.0); break;
        case ModDestination::pulseWidth2: v[19] = clampTo (c2.pulseWidth.load() + m, 0.0, 1.0); break;
        case ModDestination::filterMix1: v[20] = clampTo (gv.filterMixes[0].load() + m, 0.0, 1.0); break;
        case ModDestination::filterMix2: v[21] = clampTo (gv.filterMixes[1].load() + m, 0.0, 1.0); break;
        case ModDestination::freqLfo3: v[22] = clampTo (gv.lfoFrequency[2].load() + m, 0.0, 1.0); break;
        case ModDestination::freqLfo4: v[23] = clampTo (gv.lfoFrequency[3].load() + m, 0.0, 1.0); break;
        case ModDestination::freqLfo1: v[24] = clampTo (gv.lfoFrequency[0].load() + m, 0.0, 1.0); break;
        case ModDestination::timeEnv1:
        case ModDestination::timeEnv2:
        case ModDestination::timeFilterEnv:
        case ModDestination::timeEnv3:
        case ModDestination::timeEnv4:
            // Only positive sums count. m = 0.25 gives 0.75, so the factor is 3, while any m <= 0
            // keeps the value at 1 and the factor at 4.
            v[i] = 1.0 - clampTo (m, 0.0, 1.0);
            setTimeFactor (index - ModDestination::timeEnv1, v[i]);
            break;
        // The level is the note-start base plus m, clamped, and is written straight into the LFO
        // as well as into destinationValues.
        case ModDestination::levelLfo1: v[30] = clampTo (m + modulators->lfo1LevelBase, 0.0, 1.0); modulators->lfos[0].level = (float) v[30]; break;
        case ModDestination::levelLfo3: v[31] = clampTo (m + modulators->lfo3LevelBase, 0.0, 1.0); modulators->lfos[2].level = (float) v[31]; break;
        case ModDestination::levelLfo4: v[32] = clampTo (m + modulators->lfo4LevelBase, 0.0, 1.0); modulators->lfos[3].level = (float) v[32]; break;
        case ModDestination::decimateAmount: v[33] = clampTo (gv.decimateAmount.load() + m, 0.0, 1.0); break;
        case ModDestination::decimateFreq: v[34] = clampTo (gv.decimateFrequency.load() + m, 0.0, 1.0); break;
        case ModDestination::tri1: v[i] = clampTo ((double) c1.triOscVolSin.load() + m, 0.0, 1.0); break;
        case ModDestination::saw1: v[i] = clampTo ((double) c1.triOscVolSaw.load() + m, 0.0, 1.0); break;
        case ModDestination::square1: v[i] = clampTo ((double) c1.triOscVolSqu.load() + m, 0.0, 1.0); break;
        case ModDestination::sub1: v[i] = clampTo ((double) c1.triOscVolSub.load() + m, 0.0, 1.0); break;
        case ModDestination::tri2: v[i] = clampTo ((double) c2.triOscVolSin.load() + m, 0.0, 1.0); break;
        case ModDestination::saw2: v[i] = clampTo ((double) c2.triOscVolSaw.load() + m, 0.0, 1.0); break;
        case ModDestination::square2: v[i] = clampTo ((double) c2.triOscVolSqu.load() + m, 0.0, 1.0); break;
        case ModDestination::sub2: v[i] = clampTo ((double) c2.triOscVolSub.load() + m, 0.0, 1.0); break;
        case ModDestination::fmLevel1: v[i] = clampTo (c1.triOscFmVol.load() + m, 0.0, 1.0); break;
        case ModDestination::fmLevel2: v[i] = clampTo (c2.triOscFmVol.load() + m, 0.0, 1.0); break;
        case ModDestination::fmFreq1: v[i] = clampTo (c1.triOscFmFreq.load() + m, 0.0, 1.0); break;
        case ModDestination::fmFreq2: v[i] = clampTo (c2.triOscFmFreq.load() + m, 0.0, 1.0); break;
        default: break;
    }
}

//==============================================================================
void VoiceModMatrix::setLfoRates (bool includeWarble) noexcept
{
    auto& gv = *globalVoice;
    auto& m = *modulators;
    const auto& v = *destinationValues;
    // Example with beats = 120: multiplier 1 and frequency 0.5 give 1.0, and warbleFrequency 0.01
    // gives a warble rate of 120 × 16 × 0.5 / 60 = 16.
    const double beats = gv.tempo.load() / LfoGenerator::tempoDivisor;
    const double rateBase = beats * 0.5 / 60.0;

    const auto set = [rateBase] (LfoGenerator& lfo, double frequency)
    {
        lfo.rateBase = rateBase;
        lfo.frequency = frequency;
        // The increment is the per-sample phase step derived from the frequency and the LFO's own
        // sampleRate.
        lfo.increment = frequency / lfo.sampleRate;
    };

    if (includeWarble)
        set (m.warbleLfo, beats * 16.0 * (gv.warbleFrequency.load() * 50.0) / 60.0);

    // LFOs 1, 3 and 4 use the modulated frequencies in destinationValues, while LFO 2 reads its
    // global frequency directly. At note start those slots still hold what the last destination
    // update wrote.
    set (m.lfos[0], beats * gv.lfoMultiplier[0].load() * v[ModDestination::freqLfo1] / 60.0);
    set (m.lfos[1], beats * gv.lfoMultiplier[1].load() * gv.lfoFrequency[1].load() / 60.0);
    set (m.lfos[2], beats * gv.lfoMultiplier[2].load() * v[ModDestination::freqLfo3] / 60.0);
    set (m.lfos[3], beats * gv.lfoMultiplier[3].load() * v[ModDestination::freqLfo4] / 60.0);
}

void VoiceModMatrix::updateLfoRates (SamplePlayState& playState1, SamplePlayState& playState2) noexcept
{
    modulators->applyPendingChanges();
    setLfoRates (true);

    // The range here is [-1, 1], while startNote clamps the same sums to [0, 1].
    playState1.startModulation = clampTo (destinationSums[ModDestination::start1], -1.0, 1.0);
    playState2.startModulation = clampTo (destinationSums[ModDestination::start2], -1.0, 1.0);
    playState1.indexModulation = clampTo (destinationSums[ModDestination::index1], -1.0, 1.0);
    playState2.indexModulation = clampTo (destinationSums[ModDestination::index2], -1.0, 1.0);
}

void VoiceModMatrix::noteOff() noexcept
{
    // Only the envelopes get noteOff, and the LFOs keep running.
    for (auto& e : modulators->envelopes)
        e.noteOff();
}

void VoiceModMatrix::reset() noexcept
{
    auto& m = *modulators;
    for (auto& e : m.envelopes)
        e.reset();

    // Each LFO's retrig flag is copied from the global setting before retrigger(), while the
    // warble LFO's flag is always forced true.
    for (size_t n = 0; n < 4; ++n)
        m.lfos[n].retrig = globalVoice->lfoReset[n].load();

    m.warbleLfo.retrig = true;
    m.warbleLfo.retrigger();
    for (auto& lfo : m.lfos)
        lfo.retrigger();
}

void VoiceModMatrix::startNote (SamplePlayState& playState1, SamplePlayState& playState2, double newVelocity, int newNote)
{
    note = newNote;
    velocity = (float) newVelocity;
    // Stays 0 until the first processBlock advances the warble LFO.
    warbleOffset = 0.0;

    reset();

    // Zeroed so destinations and sources that this note never updates contribute nothing.
    std::fill (destinationSums.begin(), destinationSums.end(), 0.0);
    std::fill (sourceValues.begin(), sourceValues.end(), 0.0);
    sourceValues[ModSource::velocity] = newVelocity;
    // This reduces to (note - 60) / 60. Note 60 gives 0, 120 gives 1, and 0 gives -1.
    sourceValues[ModSource::key] = 1.0 - ((double) (60 - newNote) + 60.0) * 2.0 / 120.0;

    // false leaves the warble LFO's rate unchanged. The other LFOs' frequencies come from
    // destinationValues as they stand before this note's first update.
    setLfoRates (false);

    // The bases are snapshots, so a level change during the note takes effect only at the next
    // startNote.
    modulators->lfo1LevelBase = (double) lfoLevelValues[0]->load();
    modulators->lfo3LevelBase = (double) lfoLevelValues[1]->load();
    modulators->lfo4LevelBase = (double) lfoLevelValues[2]->load();

    updateLevels();

    for (auto& e : modulators->envelopes)
        e.start();

    const auto& v = *destinationValues;
    // The filter smoothers jump to the stored values so the note does not glide from the previous
    // note's ramp, and both amp envelope values start from 0.
    cutoff1.setCurrentAndTargetValue ((float) v[0]);
    cutoff2.setCurrentAndTargetValue ((float) v[1]);
    resonance1.setCurrentAndTargetValue ((float) v[2]);
    resonance2.setCurrentAndTargetValue ((float) v[3]);
    envelopeValue1.setCurrentAndTargetValue (0.0f);
    envelopeValue2.setCurrentAndTargetValue (0.0f);

    // Rounded through float before the envelopes store it as a double.
    const auto thirtySecond = (double) (float) globalVoice->thirtySecondNote.load();
    for (auto& e : modulators->envelopes)
    {
        e.thirtySecondLength = thirtySecond;
        e.recalculateRates();
    }

    // One summation at note start so start and index modulation reflect this note's velocity, key
    // and first source values.
    sumSources();

    // Clamped to [0, 1] here, so a negative sum at note start gives 0.
    playState1.startModulation = clampTo (destinationSums[ModDestination::start1], 0.0, 1.0);
    playState2.startModulation = clampTo (destinationSums[ModDestination::start2], 0.0, 1.0);
    playState1.indexModulation = clampTo (destinationSums[ModDestination::index1], 0.0, 1.0);
    playState2.indexModulation = clampTo (destinationSums[ModDestination::index2], 0.0, 1.0);
}
