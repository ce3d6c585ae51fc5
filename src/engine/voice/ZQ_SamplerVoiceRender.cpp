// ZQ_SamplerVoice: the render of a sounding voice (audio thread, under the synthesiser's lock).

#include "engine/voice/ZQ_SamplerVoice.h"

#include "engine/modulation/ModulationIndices.h"
#include "engine/modulation/VoiceModMatrix.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/voice/FilterRouting.h"
#include "engine/voice/GlobalVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
// Limits to +-0.99; NaN and infinities give 0 (written without branches: the same result).
inline float sanitise (float x) noexcept
{
    const float limited = std::min (std::max (x, -0.99f), 0.99f);
    return std::abs (x) <= std::numeric_limits<float>::max() ? limited : 0.0f;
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
    dcLastInput = { 0.0f, 0.0f };
    dcLastOutput = { 0.0f, 0.0f };
}

//==============================================================================
// The per-sample stages of the render, in signal order.

void ZQ_SamplerVoice::stepModulation (const CallSettings& call) noexcept
{
    auto& matrix = *modMatrix;
    const auto& destinations = *call.destinations;

    matrix.updateLevels();
    matrix.processBlock();

    // The saturation's gain is a 64th power: worked out again only when the amount moved.
    const float saturation = matrix.satLevel.getNextValue();
    if (saturation != appliedSaturation)
    {
        effectStages->setSaturation (saturation);
        appliedSaturation = saturation;
    }

    effectStages->setBitDepth ((float) destinations[ModDestination::bitReduction]);

    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (call.pulseWidthModes[n])
        {
            const double width = destinations[n == 0 ? ModDestination::pulseWidth1 : ModDestination::pulseWidth2];
            if (playStates[n].pulseEnd + width != lastPulseSum[n])
            {
                sampleOscillators[n]->setPulseWidth (width, playStates[n]);
                lastPulseSum[n] = playStates[n].pulseEnd + width;
            }
        }
    }
}

void ZQ_SamplerVoice::readOscillators (const CallSettings& call, int samplesLeft, std::array<float, numOscillators>& left, std::array<float, numOscillators>& right) noexcept
{
    auto& matrix = *modMatrix;
    const auto& destinations = *call.destinations;

    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (call.readInBlocks[n])
            unisonReaders[n].prepareNext (playStates[n], samplesLeft);

        if (! call.enabled[n])
            continue;

        if (call.waveModes[n] == ZQ_SampleOscillator::lofiOsc)
        {
            oscModules[n]->renderSample (playStates[n], left[n], right[n]);
        }
        else if (call.readInBlocks[n])
        {
            // Past the pulse width's cut the oscillator is silent.
            const auto& reader = unisonReaders[n];
            const bool cut = call.pulseCut[n] && reader.getFirstPosition() > playStates[n].pulseEnd;
            left[n] = cut ? 0.0f : reader.getLeft();
            right[n] = cut ? 0.0f : reader.getRight();
        }
        else
        {
            readSample (call, (int) n, left[n], right[n]);
        }

        const float noiseAmount = n == 0 ? (float) destinations[ModDestination::noise1] : call.noiseLevel2;
        effectStages->runNoise ((int) n, noiseAmount, left[n], right[n]);

        auto& envelopeValue = n == 0 ? matrix.ampEnvelopeValue1 : matrix.ampEnvelopeValue2;
        auto& mixLevel = n == 0 ? matrix.oscMixLevel1 : matrix.oscMixLevel2;
        const float velocityGain = n == 0 ? matrix.getVelocityGain1() : matrix.getVelocityGain2();
        const float gain = envelopeValue.getNextValue() * velocityGain * mixLevel.getNextValue();

        left[n] = sanitise (left[n] * gain);
        right[n] = sanitise (right[n] * gain);
    }
}

FilterRouting::Paths ZQ_SamplerVoice::spreadIntoFilterPaths (const CallSettings& call, const std::array<float, numOscillators>& left, const std::array<float, numOscillators>& right) noexcept
{
    auto& matrix = *modMatrix;
    const auto& destinations = *call.destinations;
    const double t = call.spreadOwnSide, u = call.spreadOtherSide;

    filters[0]->setCutoffAndResonance (matrix.cutoff1.getNextValue(), matrix.resonance1.getNextValue());
    filters[1]->setCutoffAndResonance (matrix.cutoff2.getNextValue(), matrix.resonance2.getNextValue());

    // Stereo spread: oscillator 1 keeps its left side, oscillator 2 its right. Then path A takes
    // FILTER_MIX1 of oscillator 1 and FILTER_MIX2 of oscillator 2, path B the rest.
    const double m1 = destinations[ModDestination::filterMix1];
    const double m2 = destinations[ModDestination::filterMix2];
    FilterRouting::Paths paths { *effectStages, *filters[0], *filters[1], call.filterMix, 0.0f, 0.0f, 0.0f, 0.0f };

#if defined(__SSE2__)
    // Left and right side by side, each lane the double arithmetic of its channel.
    const auto pairOf = [] (float l, float r) noexcept
    { return _mm_cvtps_pd (StereoPair::of (l, r).v); };
    const auto rounded = [] (__m128d x) noexcept
    { return _mm_cvtps_pd (_mm_cvtpd_ps (x)); };

    const __m128d o1 = rounded (_mm_mul_pd (pairOf (left[0], right[0]), _mm_setr_pd (t, u)));
    const __m128d o2 = rounded (_mm_mul_pd (pairOf (left[1], right[1]), _mm_setr_pd (u, t)));
    const __m128d a = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (m1), o1), _mm_mul_pd (_mm_set1_pd (m2), o2));
    const __m128d b = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (1.0 - m2), o2), _mm_mul_pd (_mm_set1_pd (1.0 - m1), o1));

    StereoPair::takeFour (_mm_movelh_ps (_mm_cvtpd_ps (a), _mm_cvtpd_ps (b)), paths.al, paths.ar, paths.bl, paths.br);
#else
    const float o1l = (float) ((double) left[0] * t), o1r = (float) ((double) right[0] * u);
    const float o2l = (float) ((double) left[1] * u), o2r = (float) ((double) right[1] * t);

    paths.al = (float) (m1 * o1l + m2 * o2l);
    paths.ar = (float) (m1 * o1r + m2 * o2r);
    paths.bl = (float) ((1.0 - m2) * o2l + (1.0 - m1) * o1l);
    paths.br = (float) ((1.0 - m2) * o2r + (1.0 - m1) * o1r);
#endif

    return paths;
}

void ZQ_SamplerVoice::blockDc (float& sl, float& sr) noexcept
{
    const float yl = dcCoefficient * ((sl + dcLastOutput[0]) - dcLastInput[0]);
    const float yr = dcCoefficient * ((sr + dcLastOutput[1]) - dcLastInput[1]);
    dcLastInput = { sl, sr };
    dcLastOutput = { yl, yr };
    sl = yl;
    sr = yr;

    // Nothing that is not a number may stay in the voice's memory or reach the output.
    if (! (std::isfinite (sl) && std::isfinite (sr)))
    {
        clearSignalState();
        sl = sr = 0.0f;
    }
}

void ZQ_SamplerVoice::advancePositions (const CallSettings& call) noexcept
{
    for (size_t n = 0; n < numOscillators; ++n)
    {
        if (call.readInBlocks[n])
        {
            unisonReaders[n].advance();
            continue;
        }

        auto& state = playStates[n];
        for (int m = 0; m < call.members[n]; ++m)
            state.positions[(size_t) m] += state.ratios[(size_t) m];

        if (call.waveModes[n] != ZQ_SampleOscillator::lofiOsc)
            wrapPositions (unisonReaders[n].getWrap(), call.members[n], state);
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

    for (const int d : lists->inactiveDestinations)
        matrix.applyDestination (d);

    call.route = FilterRouting::forRouting (gv.filterRouting.load(), stages.getOrderInForce());
    call.filterMix = gv.filterMix.load();
    call.moduleLevels = { { osc1.getCache().triOscMaster.load(), osc2.getCache().triOscMaster.load() } };

    for (size_t n = 0; n < numOscillators; ++n)
        if (call.enabled[n])
            oscModules[n]->setOutputLevel (call.moduleLevels[n]);

    call.noiseLevel2 = (float) noiseLevel2;
    const auto& ampEnvelope1 = matrix.ampEnvelope1();
    const auto& ampEnvelope2 = matrix.ampEnvelope2();

    // While a playback buffer is being replaced the voice does nothing. The replacement holds
    // the synthesiser's lock, as the render does, so this holds for the whole call.
    const int samplesToRender = osc1.isReplacingBuffer() || osc2.isReplacingBuffer() ? 0 : numSamples;

    // The signal, sample by sample: modulation, oscillators, stereo spread and filter paths,
    // filter routing with the voice effects, DC blocker, output level, play positions.
    for (int s = 0; s < samplesToRender; ++s)
    {
        stepModulation (call);

        std::array<float, numOscillators> left {}, right {};
        readOscillators (call, samplesToRender - s, left, right);

        auto paths = spreadIntoFilterPaths (call, left, right);
        call.route (paths);

        float sl = paths.sl, sr = paths.sr;
        blockDc (sl, sr);

        const float level = matrix.outputLevel.getNextValue();
        sl *= level;
        sr *= level;

        if (targetRight != nullptr)
        {
            targetLeft[s] += sl;
            targetRight[s] += sr;
        }
        else
        {
            targetLeft[s] += 0.5f * (sl + sr);
        }

        advancePositions (call);

        if (ampEnvelope1.state == EnvelopeGenerator::idle && (envelopeLink || ampEnvelope2.state == EnvelopeGenerator::idle))
        {
            finishPositions();
            stopNote (0.0f, false);
            return;
        }
    }

    finishPositions();
}

//==============================================================================
void ZQ_SamplerVoice::readSample (const CallSettings& call, int oscillator, float& outLeft, float& outRight)
{
    outLeft = outRight = 0.0f;

    const auto n = (size_t) oscillator;
    auto& playState = playStates[n];

    if (call.pulseCut[n] && playState.positions[0] > playState.pulseEnd)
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
