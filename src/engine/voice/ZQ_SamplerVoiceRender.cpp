// ZQ_SamplerVoice: the render of a sounding voice (audio thread, under the synthesiser's lock).

#include "engine/voice/ZQ_SamplerVoice.h"

#include "engine/modulation/ModulationIndices.h"
#include "engine/modulation/VoiceModMatrix.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/support/StereoPair.h"
#include "engine/voice/FilterRouting.h"
#include "engine/voice/GlobalVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
using zq::lanes::Double2;
using zq::lanes::Float4;

// Limits to +-0.99; NaN and infinities give 0 (written without branches: the same result).
inline float sanitise (float x) noexcept
{
    const float limited = std::min (std::max (x, -0.99f), 0.99f);
    return std::abs (x) <= std::numeric_limits<float>::max() ? limited : 0.0f;
}

// sanitise in each of four lanes: NaN and infinities fail the finite test.
inline Float4 sanitiseLanes (Float4 x) noexcept
{
    const Float4 limited = Float4::min (Float4::max (x, Float4::both (-0.99f)), Float4::both (0.99f));
    const Float4 finite = Float4::lessOrEqual (Float4::andNot (Float4::both (-0.0f), x), Float4::both (std::numeric_limits<float>::max()));
    return finite & limited;
}

// signal[j] = sanitise (signal[j] * gain[j]) for count samples.
inline void applyGain (float* signal, const float* gain, int count) noexcept
{
    int j = 0;

    for (; j + 4 <= count; j += 4)
        sanitiseLanes (Float4::loadUnaligned (signal + j) * Float4::loadUnaligned (gain + j)).storeUnaligned (signal + j);

    for (; j < count; ++j)
        signal[j] = sanitise (signal[j] * gain[j]);
}

// Both sides of an oscillator from a unison reader's sums: 0 past the pulse width's cut
// (positions[k] > ends[k]) when cutting, then, withGain, times the gain and sanitised as by
// applyGain.
template <bool cutting, bool withGain>
inline void takeSums (const float* sumLeft, const float* sumRight, const double* positions, const double* ends, const float* gain, float* left, float* right, int count) noexcept
{
    int k = 0;

    // Four samples at a time, each lane as below.
    for (; k + 4 <= count; k += 4)
    {
        Float4 l = Float4::loadUnaligned (sumLeft + k), r = Float4::loadUnaligned (sumRight + k);

        if constexpr (cutting)
        {
            const Double2 cut01 = Double2::greaterThan (Double2::loadUnaligned (positions + k), Double2::loadUnaligned (ends + k));
            const Double2 cut23 = Double2::greaterThan (Double2::loadUnaligned (positions + k + 2), Double2::loadUnaligned (ends + k + 2));
            const Float4 cut = Float4::ofMasks (cut01, cut23);
            l = Float4::andNot (cut, l);
            r = Float4::andNot (cut, r);
        }

        if constexpr (withGain)
        {
            const Float4 g = Float4::loadUnaligned (gain + k);
            l = sanitiseLanes (l * g);
            r = sanitiseLanes (r * g);
        }

        l.storeUnaligned (left + k);
        r.storeUnaligned (right + k);
    }

    for (; k < count; ++k)
    {
        const bool cut = cutting && positions[k] > ends[k];
        float l = cut ? 0.0f : sumLeft[k];
        float r = cut ? 0.0f : sumRight[k];

        if constexpr (withGain)
        {
            l = sanitise (l * gain[k]);
            r = sanitise (r * gain[k]);
        }

        left[k] = l;
        right[k] = r;
    }
}

// The voice's output times its level, added to the output buffer (mono: the mean of both sides).
inline void addToOutput (const float* left, const float* right, const float* level, int count, float* targetLeft, float* targetRight) noexcept
{
    int j = 0;

    // Four samples at a time, each lane as below.
    for (; j + 4 <= count; j += 4)
    {
        const Float4 g = Float4::loadUnaligned (level + j);
        const Float4 l = Float4::loadUnaligned (left + j) * g;
        const Float4 r = Float4::loadUnaligned (right + j) * g;

        if (targetRight != nullptr)
        {
            (Float4::loadUnaligned (targetLeft + j) + l).storeUnaligned (targetLeft + j);
            (Float4::loadUnaligned (targetRight + j) + r).storeUnaligned (targetRight + j);
        }
        else
        {
            (Float4::loadUnaligned (targetLeft + j) + Float4::both (0.5f) * (l + r)).storeUnaligned (targetLeft + j);
        }
    }

    for (; j < count; ++j)
    {
        const float l = left[j] * level[j];
        const float r = right[j] * level[j];

        if (targetRight != nullptr)
        {
            targetLeft[j] += l;
            targetRight[j] += r;
        }
        else
        {
            targetLeft[j] += 0.5f * (l + r);
        }
    }
}
} // namespace

//==============================================================================
void ZQ_SamplerVoice::takeUnisonSettings (int oscillator)
{
    const auto n = (size_t) oscillator;
    const auto& sampleOscillator = *sampleOscillators[n];
    unisonCount[n] = sampleOscillator.getUnisonCount();

    for (int m = 0; m < SamplePlayState::maxUnison; ++m)
    {
        memberLeftGains[n][(size_t) m] = sampleOscillator.getLeftGain (m);
        memberRightGains[n][(size_t) m] = sampleOscillator.getRightGain (m);
    }
}

void ZQ_SamplerVoice::takePlaySettings (int oscillator, CallSettings& call)
{
    takeUnisonSettings (oscillator);

    const auto n = (size_t) oscillator;
    const auto& sampleOscillator = *sampleOscillators[n];
    const auto& state = playStates[n];
    const int members = unisonCount[n];
    const int mode = sampleOscillator.getWaveMode();
    call.members[n] = members;
    call.waveModes[n] = mode;
    call.enabled[n] = globalVoice->oscEnable[n].load();
    call.pulseCut[n] = mode == ZQ_SampleOscillator::waveScan || mode == ZQ_SampleOscillator::cycle;
    call.pulseWidthModes[n] = call.pulseCut[n] || mode == ZQ_SampleOscillator::lofiOsc;

    // Where each member's position jumps when it leaves its range.
    const auto& cache = sampleOscillator.getCache();
    const bool stacked = mode == ZQ_SampleOscillator::waveScan && cache.wavescanStack.load();
    const bool looped = mode == ZQ_SampleOscillator::cycle || mode == ZQ_SampleOscillator::waveScan || cache.enableLoop.load();
    UnisonBlockReader::Wrap wrap;
    wrap.reverse = globalVoice->pitchRate.load() < 0.0;

    for (int m = 0; m < members; ++m)
    {
        const auto i = (size_t) m;

        if (stacked || looped)
        {
            // Loops jump to the other end of the region.
            const int startFrame = stacked ? sampleOscillator.getWavescanFrameStart (m) : state.regionStart;
            const int endFrame = stacked ? sampleOscillator.getWavescanFrameEnd (m) : state.regionEnd;
            const double start = (double) (float) startFrame;
            const double end = (double) (float) endFrame;
            wrap.limit[i] = wrap.reverse ? start : end;
            wrap.jump[i] = wrap.reverse ? end : start;
        }
        else
        {
            // Without a loop the position stays at the end it reached.
            wrap.limit[i] = wrap.jump[i] = wrap.reverse ? 0.0 : (double) state.sampleEnd;
        }
    }

    // Once the start fade is over the members are read a block at a time; an oscillator that
    // is off only moves its positions. LOFI OSC positions move without wrapping.
    const bool lofi = mode == ZQ_SampleOscillator::lofiOsc;
    call.readInBlocks[n] = ! lofi && (! call.enabled[n] || state.sampleCounter >= startFadeEnd);
    unisonReaders[n].begin ({ call.sourceLeft[n], call.sourceRight[n], call.sourceLength[n] }, wrap, members, memberLeftGains[n].data(), memberRightGains[n].data(), call.enabled[n]);
}

void ZQ_SamplerVoice::applySliceRefresh (int oscillator, int request)
{
    const auto n = (size_t) oscillator;
    auto& sampleOscillator = *sampleOscillators[n];
    auto& state = playStates[n];

    sampleOscillator.updateSlice (state);

    if (request != refreshSliceAndPositions)
        return;

    const int members = sampleOscillator.getUnisonCount();
    for (int m = 0; m < members; ++m)
        state.positions[(size_t) m] = (double) sampleOscillator.getWavescanFrameStart (m);
}

void ZQ_SamplerVoice::takeModuleParameters() noexcept
{
    for (size_t n = 0; n < numOscillators; ++n)
    {
        auto& module = *oscModules[n];
        const auto& moduleIds = ZQ_Oscillator::followedParameterIds ((int) n + 1);
        moduleReaders[n].take ([&] (int index, float value)
                               { module.parameterChanged (moduleIds[index], value); });
    }
}

void ZQ_SamplerVoice::applyPendingChanges()
{
    takeModuleParameters();

    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (const int request = refreshRequests[n].exchange (noRefresh); request != noRefresh)
            applySliceRefresh ((int) n, request);

        if (int mode = 0; moduleModes[n].take (mode))
            playStates[n].oscModuleMode = mode;
    }

    effectStages->updateVoiceFxOrder();
}

void ZQ_SamplerVoice::clearSignalState() noexcept
{
    for (auto& filter : filters)
        filter->reset();

    effectStages->clearDecimators();
    dcBlocker.clear();
}

//==============================================================================
// The stages of the render over one sub-block, in signal order.

void ZQ_SamplerVoice::followPulseWidth (size_t oscillator, double width) noexcept
{
    auto& state = playStates[oscillator];
    if (state.pulseEnd + width != lastPulseSum[oscillator])
    {
        sampleOscillators[oscillator]->setPulseWidth (width, state);
        lastPulseSum[oscillator] = state.pulseEnd + width;
    }
}

void ZQ_SamplerVoice::recordDestinations (const std::vector<double>& destinations, int sample) noexcept
{
    auto& b = subBlock;
    const auto j = (size_t) sample;
    b.bitDepth[j] = (float) destinations[ModDestination::bitReduction];
    b.noise1[j] = (float) destinations[ModDestination::noise1];
    b.filterMix1[j] = destinations[ModDestination::filterMix1];
    b.filterMix2[j] = destinations[ModDestination::filterMix2];
    b.decimateAmount[j] = destinations[ModDestination::decimateAmount];
    b.decimateFreq[j] = destinations[ModDestination::decimateFreq];
}

void ZQ_SamplerVoice::planSubBlocks (CallSettings& call, const ModMatrixLists& lists) noexcept
{
    auto& matrix = *modMatrix;
    const auto& destinations = *call.destinations;
    auto& b = subBlock;

    // Only a destination on the active list changes during the call.
    using Row = ModDestinationRow;
    std::array<bool, (size_t) numModDestinations> changing {};
    unsigned changingGroups = 0;

    for (const int d : lists.activeDestinations)
    {
        if (d >= 0 && d < numModDestinations)
        {
            changing[(size_t) d] = true;
            changingGroups |= ModDestinationTable::row (d).groups;
        }
    }

    namespace D = ModDestination;

    // A pulse width that stays put is followed once, for the whole call.
    for (size_t n = 0; n < numOscillators; ++n)
    {
        const int width = n == 0 ? D::pulseWidth1 : D::pulseWidth2;
        call.followPulse[n] = call.pulseWidthModes[n] && changing[(size_t) width];

        if (call.pulseWidthModes[n] && ! call.followPulse[n])
            followPulseWidth (n, destinations[(size_t) width]);

        if (! call.followPulse[n])
            b.pulseEnds[n].fill (playStates[n].pulseEnd);
    }

    // A smoother that is at its target and whose destination stays put gives its target for
    // every sample of the call (its next value changes nothing).
    const juce::SmoothedValue<float>* smoothers[] = { &matrix.satLevel, &matrix.cutoff1, &matrix.resonance1, &matrix.cutoff2, &matrix.resonance2, &matrix.outputLevel };
    call.stepSmoothers = (changingGroups & Row::smoothed) != 0
                         || std::any_of (std::begin (smoothers), std::end (smoothers), [] (const auto* s)
                                         { return s->isSmoothing(); });

    if (! call.stepSmoothers)
    {
        b.saturation.fill (matrix.satLevel.getTargetValue());
        b.cutoff1.fill (matrix.cutoff1.getTargetValue());
        b.resonance1.fill (matrix.resonance1.getTargetValue());
        b.cutoff2.fill (matrix.cutoff2.getTargetValue());
        b.resonance2.fill (matrix.resonance2.getTargetValue());
        b.outputLevel.fill (matrix.outputLevel.getTargetValue());
    }

    call.recordDestinations = (changingGroups & Row::recorded) != 0;

    // The classic-waveform module reads its destination values itself, as its sample's
    // modulation left them: while one of them is modulated, every sub-block is a single sample.
    call.longestSubBlock = subBlockLength;

    for (size_t n = 0; n < numOscillators; ++n)
    {
        const bool moduleModulated = (changingGroups & (n == 0 ? Row::module1 : Row::module2)) != 0;

        if (call.enabled[n] && call.waveModes[n] == ZQ_SampleOscillator::lofiOsc && moduleModulated)
            call.longestSubBlock = 1;
    }

    if (! call.recordDestinations)
        for (int j = 0; j < subBlockLength; ++j)
            recordDestinations (destinations, j);
}

int ZQ_SamplerVoice::modulateSubBlock (const CallSettings& call, int count, bool& ended) noexcept
{
    auto& matrix = *modMatrix;
    const auto& destinations = *call.destinations;
    auto& b = subBlock;

    // The note ends after the sample at which its amplitude envelope(s) went idle.
    const auto envelopesIdle = [&call]
    { return call.ampEnvelope1->state == EnvelopeGenerator::idle && (call.envelopeLink || call.ampEnvelope2->state == EnvelopeGenerator::idle); };

    // Amp envelope x velocity x mix.
    const auto nextGain = [] (juce::SmoothedValue<float>& envelope, float velocityGain, juce::SmoothedValue<float>& mix)
    { return envelope.getNextValue() * velocityGain * mix.getNextValue(); };

    // Sample j's values of the filter stage's smoothers, while they move.
    const auto takeSmoothers = [&matrix, &b] (size_t j)
    {
        b.saturation[j] = matrix.satLevel.getNextValue();
        b.cutoff1[j] = matrix.cutoff1.getNextValue();
        b.resonance1[j] = matrix.resonance1.getNextValue();
        b.cutoff2[j] = matrix.cutoff2.getNextValue();
        b.resonance2[j] = matrix.resonance2.getNextValue();
        b.outputLevel[j] = matrix.outputLevel.getNextValue();
    };

    // A held note whose modulation only counts steps (nothing routed, the amplitude envelopes
    // still): the matrix takes the sub-block's steps at once, and the gains are worked out per
    // sample only while a smoother moves.
    if (! call.followPulse[0] && ! call.followPulse[1] && ! call.recordDestinations && matrix.onlyCountsSteps())
    {
        // The envelopes do not move: the note ends after the first sample or not here.
        const bool ends = envelopesIdle();
        const int n = ends ? std::min (count, 1) : count;
        matrix.skipSamples (n);

        const auto takeGains = [n, &nextGain] (SubBlock::Samples<float>& gains, juce::SmoothedValue<float>& envelope, float velocityGain, juce::SmoothedValue<float>& mix)
        {
            // Resting smoothers: one product (the samples past n are not read).
            if (! envelope.isSmoothing() && ! mix.isSmoothing())
                gains.fill (envelope.getTargetValue() * velocityGain * mix.getTargetValue());
            else
                for (size_t j = 0; j < (size_t) n; ++j)
                    gains[j] = nextGain (envelope, velocityGain, mix);
        };

        if (call.enabled[0])
            takeGains (b.gains[0], matrix.ampEnvelopeValue1, matrix.getVelocityGain1(), matrix.oscMixLevel1);
        if (call.enabled[1])
            takeGains (b.gains[1], matrix.ampEnvelopeValue2, matrix.getVelocityGain2(), matrix.oscMixLevel2);

        if (call.stepSmoothers)
            for (size_t j = 0; j < (size_t) n; ++j)
                takeSmoothers (j);

        ended = ends && n > 0;
        return n;
    }

    for (int j = 0; j < count; ++j)
    {
        const auto i = (size_t) j;
        matrix.updateLevels();
        matrix.processBlock();

        if (call.followPulse[0] || call.followPulse[1])
        {
            for (size_t n = 0; n < numOscillators; ++n)
            {
                if (call.followPulse[n])
                {
                    followPulseWidth (n, destinations[n == 0 ? ModDestination::pulseWidth1 : ModDestination::pulseWidth2]);
                    b.pulseEnds[n][i] = playStates[n].pulseEnd;
                }
            }
        }

        if (call.enabled[0])
            b.gains[0][i] = nextGain (matrix.ampEnvelopeValue1, matrix.getVelocityGain1(), matrix.oscMixLevel1);
        if (call.enabled[1])
            b.gains[1][i] = nextGain (matrix.ampEnvelopeValue2, matrix.getVelocityGain2(), matrix.oscMixLevel2);

        if (call.stepSmoothers)
            takeSmoothers (i);

        if (call.recordDestinations)
            recordDestinations (destinations, j);

        if (envelopesIdle())
        {
            ended = true;
            return j + 1;
        }
    }

    return count;
}

void ZQ_SamplerVoice::readOscillatorsOverSubBlock (const CallSettings& call, int first, int count, int samplesToRender) noexcept
{
    auto& b = subBlock;

    for (size_t n = 0; n < numOscillators; ++n)
    {
        auto& state = playStates[n];
        auto& left = b.left[n];
        auto& right = b.right[n];

        if (call.readInBlocks[n])
        {
            auto& reader = unisonReaders[n];
            const bool reading = call.enabled[n];
            const bool pulseCut = call.pulseCut[n];

            // Without the voice noise, which comes between, the gain is applied here too.
            const bool gainHere = ! call.noise[n];

            // The reader's sums, as many at a time as its block holds.
            for (int j = 0; j < count;)
            {
                const auto samples = reader.take (state, samplesToRender - first - j, count - j);
                const auto* positions = samples.firstPositions;
                const auto* ends = b.pulseEnds[n].data() + j;
                const auto* gains = b.gains[n].data() + j;
                const auto take = [&] (auto cutting, auto withGain)
                {
                    takeSums<decltype (cutting)::value, decltype (withGain)::value> (samples.left, samples.right, positions, ends, gains, left.data() + j, right.data() + j, samples.length);
                };

                if (reading)
                {
                    if (pulseCut) // past the pulse width's cut the oscillator is silent
                        gainHere ? take (std::true_type {}, std::true_type {}) : take (std::true_type {}, std::false_type {});
                    else
                        gainHere ? take (std::false_type {}, std::true_type {}) : take (std::false_type {}, std::false_type {});
                }

                j += samples.length;
            }

            continue;
        }

        const bool lofi = call.waveModes[n] == ZQ_SampleOscillator::lofiOsc;

        for (int j = 0; j < count; ++j)
        {
            if (call.enabled[n])
            {
                if (lofi)
                {
                    // The module reads its sample's pulse width from the play state and adds
                    // its units into the sample.
                    state.pulseEnd = b.pulseEnds[n][(size_t) j];
                    left[(size_t) j] = right[(size_t) j] = 0.0f;
                    oscModules[n]->renderSample (state, left[(size_t) j], right[(size_t) j]);
                }
                else
                    readSample (call, (int) n, b.pulseEnds[n][(size_t) j], left[(size_t) j], right[(size_t) j]);
            }

            for (int m = 0; m < call.members[n]; ++m)
                state.positions[(size_t) m] += state.ratios[(size_t) m];

            if (! lofi)
                wrapPositions (unisonReaders[n].getWrap(), call.members[n], state);
        }
    }

    // The voice noise, sample by sample in oscillator order: both draw from one generator.
    if (call.noise[0] || call.noise[1])
    {
        for (int j = 0; j < count; ++j)
        {
            const auto i = (size_t) j;

            if (call.noise[0])
                effectStages->applyNoise (b.noise1[i], b.left[0][i], b.right[0][i]);
            if (call.noise[1])
                effectStages->applyNoise (call.noiseLevel2, b.left[1][i], b.right[1][i]);
        }
    }

    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (call.enabled[n] && ! (call.readInBlocks[n] && ! call.noise[n]))
        {
            applyGain (b.left[n].data(), b.gains[n].data(), count);
            applyGain (b.right[n].data(), b.gains[n].data(), count);
        }
    }
}

void ZQ_SamplerVoice::saturate (float amount) noexcept
{
    // The saturation's gain is a 64th power: worked out again only when the amount moved.
    if (amount != appliedSaturation)
    {
        effectStages->setSaturation (amount);
        appliedSaturation = amount;
    }
}

template <bool smoothersMove, bool destinationsMove>
void ZQ_SamplerVoice::handOnSampleSettings (void* owner, int sample) noexcept
{
    auto& settings = *static_cast<MovingSettings*> (owner);
    auto& voice = settings.voice;
    const auto& b = voice.subBlock;
    const auto i = (size_t) (settings.first + sample);

    if constexpr (smoothersMove)
    {
        voice.saturate (b.saturation[i]);
        voice.filters[0]->setCutoffAndResonance (b.cutoff1[i], b.resonance1[i]);
        voice.filters[1]->setCutoffAndResonance (b.cutoff2[i], b.resonance2[i]);
    }

    if constexpr (destinationsMove)
    {
        voice.effectStages->setBitDepth (b.bitDepth[i]);
        voice.effectStages->readDecimationFrom (&b.decimateAmount[i], &b.decimateFreq[i]);
    }
}

template <bool smoothersMove, bool destinationsMove>
void ZQ_SamplerVoice::filterSubBlock (const CallSettings& call, int count, float* targetLeft, float* targetRight) noexcept
{
    auto& b = subBlock;
    auto& stages = *effectStages;
    auto& filter1 = *filters[0];
    auto& filter2 = *filters[1];

    spreadOntoPaths<destinationsMove> (call, count);

    FilterRouting::Paths paths { stages, filter1, filter2, dcBlocker, call.filterMix };
    MovingSettings moving { *this, 0 };

    // What moves is handed on before each sample; what stays fixed for the call is handed on
    // once per sub-block. The filters then keep their coefficients but for a clear of the
    // signal state (below).
    if constexpr (smoothersMove || destinationsMove)
    {
        paths.beforeSample = &ZQ_SamplerVoice::handOnSampleSettings<smoothersMove, destinationsMove>;
        paths.owner = &moving;
    }

    if constexpr (! smoothersMove)
    {
        saturate (b.saturation[0]);
        filter1.setCutoffAndResonance (b.cutoff1[0], b.resonance1[0]);
        filter2.setCutoffAndResonance (b.cutoff2[0], b.resonance2[0]);
    }

    if constexpr (! destinationsMove)
    {
        stages.setBitDepth (b.bitDepth[0]);
        stages.readDecimationFrom (&b.decimateAmount[0], &b.decimateFreq[0]);
    }

    // The route runs over the sub-block in one go, but for a sample whose output is not a
    // number or infinite: that sample clears the signal state and gives silence, and the
    // cleared filters work out their coefficients again before the next sample.
    for (int j = 0; j < count;)
    {
        const auto i = (size_t) j;
        moving.first = j;
        j += call.route (paths, b.paths.data() + 4 * i, b.outLeft.data() + i, b.outRight.data() + i, count - j);

        const auto last = (size_t) (j - 1);

        if (! (std::isfinite (b.outLeft[last]) && std::isfinite (b.outRight[last])))
        {
            clearSignalState();
            b.outLeft[last] = b.outRight[last] = 0.0f;

            if constexpr (! smoothersMove)
            {
                filter1.setCutoffAndResonance (b.cutoff1[0], b.resonance1[0]);
                filter2.setCutoffAndResonance (b.cutoff2[0], b.resonance2[0]);
            }
        }
    }

    addToOutput (b.outLeft.data(), b.outRight.data(), b.outputLevel.data(), count, targetLeft, targetRight);
}

template <bool destinationsMove>
void ZQ_SamplerVoice::spreadOntoPaths (const CallSettings& call, int count) noexcept
{
    auto& b = subBlock;
    const double t = call.spreadOwnSide, u = call.spreadOtherSide;
    const bool plainSpread = t == 1.0 && u == 1.0;

    // Every sample of the sub-block holds the same values when the destinations stay put.
    const double fixedMix1 = b.filterMix1[0], fixedMix2 = b.filterMix2[0];

    for (int j = 0; j < count; ++j)
    {
        const auto i = (size_t) j;
        float* const four = b.paths.data() + 4 * i;

        // Stereo spread: oscillator 1 keeps its left side, oscillator 2 its right. Then path A
        // takes FILTER_MIX1 of oscillator 1 and FILTER_MIX2 of oscillator 2, path B the rest.
        const double m1 = destinationsMove ? b.filterMix1[i] : fixedMix1;
        const double m2 = destinationsMove ? b.filterMix2[i] : fixedMix2;
        const float left1 = b.left[0][i], right1 = b.right[0][i];
        const float left2 = b.left[1][i], right2 = b.right[1][i];

        // Left and right side by side, each lane the double arithmetic of its channel.
        const auto pairOf = [] (float l, float r) noexcept
        { return Double2::ofLow (StereoPair::of (l, r).v); };
        const auto rounded = [] (Double2 x) noexcept
        { return Double2::ofLow (Float4::ofDoubles (x)); };

        // Gains of 1 leave the sides as they are (a float times 1 in double is that float).
        const Double2 o1 = plainSpread ? pairOf (left1, right1) : rounded (pairOf (left1, right1) * Double2::of (t, u));
        const Double2 o2 = plainSpread ? pairOf (left2, right2) : rounded (pairOf (left2, right2) * Double2::of (u, t));
        const Double2 pathA = Double2::both (m1) * o1 + Double2::both (m2) * o2;
        const Double2 pathB = Double2::both (1.0 - m2) * o2 + Double2::both (1.0 - m1) * o1;

        Float4::ofDoubles (pathA, pathB).store (four);
    }
}

void ZQ_SamplerVoice::finishPositions() noexcept
{
    for (size_t n = 0; n < numOscillators; ++n)
        unisonReaders[n].finish (playStates[n]);
}

//==============================================================================
void ZQ_SamplerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (getSampleRate() < 1.0 || ! sounding || ! buffersReady())
        return;

    const int numOutputChannels = outputBuffer.getNumChannels();
    if (numOutputChannels < 1 || numSamples < 0 || startSample < 0 || startSample + numSamples > outputBuffer.getNumSamples())
        return;

    juce::ScopedNoDenormals noDenormals;

    // One view of the matrix's active lists for the whole call.
    const auto lists = globalVoice->readModMatrixLists();

    // What stays fixed for the whole call.
    CallSettings call;

    for (size_t n = 0; n < numOscillators; ++n)
    {
        const auto& buffer = sampleOscillators[n]->getPlayBuffer();
        call.sourceLeft[n] = buffer.getReadPointer (0);
        call.sourceRight[n] = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
        call.sourceLength[n] = buffer.getNumSamples();
    }

    float* targetLeft = outputBuffer.getWritePointer (0, startSample);
    float* targetRight = numOutputChannels > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    applyPendingChanges();

    auto& matrix = *modMatrix;
    const auto destinationValues = matrix.getDestinationValues(); // held for the call
    const auto& destinations = *destinationValues;
    call.destinations = &destinations;
    auto& stages = *effectStages;
    auto& gv = *globalVoice;
    auto& osc1 = *sampleOscillators[0];
    auto& osc2 = *sampleOscillators[1];

    // Once per call.
    matrix.updateLfoRates (playStates[0], playStates[1]);

    const double noiseLevel1 = gv.noiseLevel[0].load();
    const double noiseLevel2 = gv.noiseLevel[1].load();
    stages.updateNoiseSlots ((double) (float) noiseLevel1, (double) (float) noiseLevel2);

    osc1.setPulseWidth (destinations[ModDestination::pulseWidth1], playStates[0]);
    osc2.setPulseWidth (destinations[ModDestination::pulseWidth2], playStates[1]);

    updatePitch (rootNote[0], pitch[0], rateRatio[0], osc1, playStates[0], destinations[ModDestination::pitch1], matrix.getWarbleOffset());
    updatePitch (rootNote[1], pitch[1], rateRatio[1], osc2, playStates[1], destinations[ModDestination::pitch2], matrix.getWarbleOffset());

    const bool envelopeLink = gv.envelopeLink.load();
    updatePlayHead (*playHeads[0], playStates[0], osc1, matrix.ampEnvelopeValue1.getCurrentValue());
    updatePlayHead (*playHeads[1], playStates[1], osc2, envelopeLink ? matrix.ampEnvelopeValue1.getCurrentValue() : matrix.ampEnvelopeValue2.getCurrentValue());

    stages.setBitMix ((float) gv.reduceMix.load());

    osc1.computeUnisonRatios ((float) pitch[0], (float) rateRatio[0], playStates[0], destinations[ModDestination::detune1]);
    osc2.computeUnisonRatios ((float) pitch[1], (float) rateRatio[1], playStates[1], destinations[ModDestination::detune2]);

    for (size_t n = 0; n < numOscillators; ++n)
        takePlaySettings ((int) n, call);

    if (call.enabled[0] && call.enabled[1])
    {
        call.spreadOwnSide = gv.oscSpreadGains[0].load();
        call.spreadOtherSide = gv.oscSpreadGains[1].load();
    }

    matrix.applyRestingDestinations (lists->inactiveDestinations);

    call.route = FilterRouting::forRouting (gv.filterRouting.load(), stages.getOrderInForce());
    call.filterMix = gv.filterMix.load();
    call.moduleLevels = { { osc1.getCache().triOscMaster.load(), osc2.getCache().triOscMaster.load() } };

    for (size_t n = 0; n < numOscillators; ++n)
        if (call.enabled[n])
            oscModules[n]->setOutputLevel (call.moduleLevels[n]);

    call.noiseLevel2 = (float) noiseLevel2;
    call.envelopeLink = envelopeLink;
    call.ampEnvelope1 = &matrix.ampEnvelope1();
    call.ampEnvelope2 = &matrix.ampEnvelope2();

    // The voice noise runs only while its plain NOISE_LEVEL is not about 0.
    for (size_t n = 0; n < numOscillators; ++n)
        call.noise[n] = call.enabled[n] && stages.getNoiseSlot ((int) n) == &VoiceEffectStages::applyNoise;

    // An oscillator that is off adds silence.
    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (! call.enabled[n])
        {
            subBlock.left[n].fill (0.0f);
            subBlock.right[n].fill (0.0f);
        }
    }

    // While a playback buffer is being replaced the voice does nothing. The replacement holds
    // the synthesiser's lock, as the render does, so this holds for the whole call.
    const int samplesToRender = osc1.isReplacingBuffer() || osc2.isReplacingBuffer() ? 0 : numSamples;

    if (samplesToRender > 0)
        planSubBlocks (call, *lists);

    // The signal a sub-block at a time: modulation, oscillators (noise, gain and clip), stereo
    // spread onto the filter paths, then the filter routing with the voice effects and the DC
    // blocker sample by sample in one run, and the output level.
    bool ended = false;

    for (int s = 0; s < samplesToRender && ! ended;)
    {
        const int count = modulateSubBlock (call, std::min (call.longestSubBlock, samplesToRender - s), ended);
        readOscillatorsOverSubBlock (call, s, count, samplesToRender);
        float* const right = targetRight != nullptr ? targetRight + s : nullptr;

        if (call.stepSmoothers)
        {
            if (call.recordDestinations)
                filterSubBlock<true, true> (call, count, targetLeft + s, right);
            else
                filterSubBlock<true, false> (call, count, targetLeft + s, right);
        }
        else
        {
            if (call.recordDestinations)
                filterSubBlock<false, true> (call, count, targetLeft + s, right);
            else
                filterSubBlock<false, false> (call, count, targetLeft + s, right);
        }

        s += count;
    }

    stages.readDecimationFrom (destinations.data() + ModDestination::decimateAmount, destinations.data() + ModDestination::decimateFreq);
    finishPositions();

    if (ended)
        stopNote (0.0f, false);
}

//==============================================================================
void ZQ_SamplerVoice::readSample (const CallSettings& call, int oscillator, double pulseEnd, float& outLeft, float& outRight)
{
    outLeft = outRight = 0.0f;

    const auto n = (size_t) oscillator;
    auto& playState = playStates[n];

    if (call.pulseCut[n] && playState.positions[0] > pulseEnd)
        return;

    const UnisonBlockReader::Source source { call.sourceLeft[n], call.sourceRight[n], call.sourceLength[n] };
    const int members = call.members[n];
    const int c = playState.sampleCounter;

    for (int m = 0; m < members; ++m)
    {
        float sampleLeft = 0.0f, sampleRight = 0.0f;
        UnisonBlockReader::readFrame (source, playState.positions[(size_t) m], sampleLeft, sampleRight);

        const double gainLeft = memberLeftGains[n][(size_t) m];
        const double gainRight = memberRightGains[n][(size_t) m];

        if (c < startFadeSilent)
            continue;

        if (c < startFadeEnd)
        {
            const double g = (double) (c - startFadeSilent) * startFadeStep;
            outLeft = (float) ((double) outLeft + (double) sampleLeft * g * gainLeft);
            outRight = (float) ((double) outRight + (double) sampleRight * g * gainRight);
        }
        else
        {
            outLeft = (float) ((double) outLeft + (double) sampleLeft * gainLeft);
            outRight = (float) ((double) outRight + (double) sampleRight * gainRight);
        }
    }

    if (c < startFadeEnd)
        playState.sampleCounter = c + 1;
}

void ZQ_SamplerVoice::updatePitch (int rootNoteNumber, double& pitchOut, double& rateRatioOut, const ZQ_SampleOscillator& sampleOscillator, const SamplePlayState& playState, double pitchModulation, double warble) const
{
    const auto& gv = *globalVoice;
    const auto& cache = sampleOscillator.getCache();

    float vibrato = (float) (gv.vibratoAmount.load() * gv.vibratoValue.load());
    if (gv.vibratoModWheel.load() != 0.0)
        vibrato = (float) ((double) vibrato * gv.getControllerValue (1));

    const int heldKeys = heldKeyCount != nullptr ? *heldKeyCount : 0;
    const float mechanics = (float) ((double) (float) (heldKeys - 1) * gv.mechanics.load());

    rateRatioOut = (double) sampleOscillator.getFileSampleRate() / getSampleRate();

    const double base = (double) (cache.semitone.load() + playState.pitchNote) + cache.fineTune.load() + gv.pitchWheel.load() * gv.pitchBendRange.load();

    if (sampleOscillator.getWaveMode() == ZQ_SampleOscillator::lofiOsc)
        pitchOut = base - (double) mechanics + (double) vibrato + pitchModulation + warble - 8.0 + 0.4;
    else
        pitchOut = base - (double) rootNoteNumber - (double) mechanics + (double) vibrato + pitchModulation + warble;
}

void ZQ_SamplerVoice::updatePlayHead (playHeadData& record, const SamplePlayState& playState, const ZQ_SampleOscillator& sampleOscillator, float level) const
{
    const int mode = sampleOscillator.getWaveMode();
    const bool slices = mode == ZQ_SampleOscillator::idxSplit || mode == ZQ_SampleOscillator::mapSplit || mode == ZQ_SampleOscillator::chromatic;
    const int divisor = slices ? sampleOscillator.getIndexSlicesEnd() : sampleOscillator.getSampleLength();

    // Without equal-division slices (or a sample) there is no length to show a position in.
    const double fraction = divisor != 0 ? playState.positions[0] / (double) divisor : 0.0;

    record.position = std::isfinite (fraction) ? (float) fraction : 0.0f;
    record.active = true;
    record.level = level;
}

void ZQ_SamplerVoice::wrapPositions (const UnisonBlockReader::Wrap& wrap, int members, SamplePlayState& playState) noexcept
{
    for (int m = 0; m < members; ++m)
        wrap.apply (m, playState.positions[(size_t) m]);
}
