/*
 * Hosts the effects chain: a reverb, a delay and two modulation units, run through four chain
 * slots whose order comes from the FX_ORDER property. The result is then blended with a copy of
 * the dry input by the FX_MIX ramp. Parameter and value-tree listeners only record changes:
 * parameter values go into pendingParameters, and properties go into atomics plus bits in
 * pendingProperties. applyPendingChanges() applies them at the start of each process() and at the
 * end of prepare(). process() uses the block size and channel count saved by prepare().
 */
#include "effects/ZQ_FX.h"

#include "engine/modulation/LfoGenerator.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier fxOrderId { ids::FX_ORDER };
const juce::Identifier mod1ModeId { ids::MOD1_MODE };
const juce::Identifier mod2ModeId { ids::MOD2_MODE };
const juce::Identifier mod1ShapeId { ids::MOD1_SHAPE };
const juce::Identifier mod2ShapeId { ids::MOD2_SHAPE };
const juce::Identifier delClearId { ids::DEL_CLEAR };

// A stored selector from 1 to its highest value; any other value reads as a missing one, 0:
// the first effect order, a bypassed unit, an LFO that yields 0.
int storedFxSelector (const juce::ValueTree& tree, const juce::Identifier& id, int highest) noexcept
{
    return StoredNumber::toInt (tree.getProperty (id), 1, highest, 0);
}

constexpr int orderCount = 6;
constexpr int lastShape = LfoGenerator::meander;
} // namespace

// A parameter's position in this table is the index that parameterChanged() queues and
// applyParameter() switches on. The table and the index constants must therefore stay in the same
// order.
const juce::String& ZQ_FX::parameterId (int index) noexcept
{
    // Registration order; pending changes are applied in this order too.
    static const juce::String* const table[numParams] = {
        &ids::REV_MIX, &ids::REV_DAMP, &ids::REV_SIZE, &ids::REV_WIDTH, &ids::DEL_TIMEL, &ids::DEL_TIMER, &ids::DEL_TIME, &ids::DEL_MIX, &ids::DEL_MOD, &ids::DEL_FREQ, &ids::MOD1_FREQ, &ids::MOD1_DEPTH, &ids::MOD1_CENTRE, &ids::MOD1_FBK, &ids::MOD1_MIX, &ids::MOD2_FREQ, &ids::MOD2_DEPTH, &ids::MOD2_CENTRE, &ids::MOD2_FBK, &ids::MOD2_MIX, &ids::FX_MIX, &ids::DEL_BYPASS, &ids::DEL_COMB, &ids::REVERB_TIME, &ids::MOD1_BPM, &ids::MOD2_BPM
    };

    return *table[index];
}

ZQ_FX::ZQ_FX (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse,
              float sampleRate,
              juce::ValueTree customDataToUse,
              std::shared_ptr<GlobalVoice> globalVoiceToUse)
    : currentSampleRate (sampleRate)
    , reverb (reverbSettings, 1.0f, 44100.0)
    , parameters (std::move (parametersToUse))
    , customData (std::move (customDataToUse))
    , globalVoice (std::move (globalVoiceToUse))
{
    reverb.reserveLines (44100.0);
    // setParameters() comes before setSampleRate(), so the ramp reset jumps straight to these
    // targets with no glide.
    reverb.setParameters (reverbSettings);
    reverb.setSampleRate();

    // Without a parameter state, rawValues stays null and value() reads 0 for every parameter.
    if (parameters != nullptr)
    {
        for (int i = 0; i < numParams; ++i)
        {
            // The atomic is cached, so value() can read on the audio thread without a lookup.
            rawValues[(size_t) i] = parameters->getRawParameterValue (parameterId (i));
            parameters->addParameterListener (parameterId (i), this);
        }
    }

    cacheProperties();
    customData.addListener (this);

    // Entries: 0 bypass, 1 reverb, 2 unit 2, 3 unit 1, 4 delay. updateFxOrder() relies on these
    // positions. Every slot stays bypassed until it runs.
    stageTable = { bypassStage, reverbStage, modulation2Stage, modulation1Stage, delayStage };
    chainSlots.fill (bypassStage);
}

ZQ_FX::~ZQ_FX()
{
    memoryTrimmer.stopTimer();

    if (parameters != nullptr)
        for (int i = 0; i < numParams; ++i)
            parameters->removeParameterListener (parameterId (i), this);

    customData.removeListener (this);
}

float ZQ_FX::value (int index) const noexcept
{
    const auto* raw = rawValues[(size_t) index];
    // Relaxed loading is enough because only the value is needed, not ordering with other data.
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
}

//==============================================================================
void ZQ_FX::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Ids that are not in the table are ignored.
    for (int i = 0; i < numParams; ++i)
    {
        if (parameterID == parameterId (i))
        {
            // The value is only queued by index here; the effects are changed later, in
            // applyPendingChanges().
            pendingParameters.set ((size_t) i, newValue);
            return;
        }
    }
}

void ZQ_FX::postAllParameters()
{
    // Every current value is re-posted, so the next applyPendingChanges() re-applies all
    // parameters.
    for (int i = 0; i < numParams; ++i)
        pendingParameters.set ((size_t) i, value (i));
}

void ZQ_FX::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Each property, the atomic it is cached in (DEL_CLEAR carries no value) and its mark.
    const struct
    {
        const juce::Identifier& id;
        std::atomic<int>* value;
        int highest;
        std::uint32_t mark;
    } properties[] {
        { fxOrderId, &fxOrderValue, orderCount, orderMark },
        { mod1ModeId, &mode1Value, ModulationEffect::phaserMode, mode1Mark },
        { mod2ModeId, &mode2Value, ModulationEffect::phaserMode, mode2Mark },
        { mod1ShapeId, &shape1Value, lastShape, shape1Mark },
        { mod2ShapeId, &shape2Value, lastShape, shape2Mark },
        { delClearId, nullptr, 0, clearMark },
    };

    for (const auto& p : properties)
    {
        if (property == p.id)
        {
            // DEL_CLEAR has no value to cache; only its mark is set.
            if (p.value != nullptr)
                *p.value = storedFxSelector (customData, p.id, p.highest);
            // The release pairs with the acquire exchange in applyPendingChanges(), so the value
            // stored above is seen once the mark is.
            pendingProperties.fetch_or (p.mark, std::memory_order_release);
            return;
        }
    }
}

// Message thread. A shape that the tree does not hold leaves the LFO's own.
void ZQ_FX::cacheProperties()
{
    // A missing mode reads as 0, which bypasses the unit, and a missing order reads as the first
    // row.
    fxOrderValue = storedFxSelector (customData, fxOrderId, orderCount);
    mode1Value = storedFxSelector (customData, mod1ModeId, ModulationEffect::phaserMode);
    mode2Value = storedFxSelector (customData, mod2ModeId, ModulationEffect::phaserMode);

    if (customData.hasProperty (mod1ShapeId))
        shape1Value = storedFxSelector (customData, mod1ShapeId, lastShape);
    if (customData.hasProperty (mod2ShapeId))
        shape2Value = storedFxSelector (customData, mod2ShapeId, lastShape);
}

void ZQ_FX::applyAllSettings()
{
    cacheProperties();
    // modeRefreshMark is set instead of the mode marks, so a unit is re-set only if its mode
    // actually differs; setMode() clears the engines.
    pendingProperties.fetch_or (orderMark | shape1Mark | shape2Mark | modeRefreshMark, std::memory_order_release);
    postAllParameters();
}

//==============================================================================
void ZQ_FX::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double rate = spec.sampleRate;

    // No glide at preparation: both ramps start on their parameter's value.
    fxMixRamp.reset (rate, 0.01);
    // The ramp is reset first, then set to start and end on the parameter's value.
    fxMixRamp.setCurrentAndTargetValue (value (fxMix));
    reverbMixRamp.reset (rate, 0.01);
    reverbMixRamp.setCurrentAndTargetValue (value (revMix));

    // The rate is stored so setTempoAndRate() sees no change for this rate.
    currentSampleRate = (float) rate;

    reverb.setRate (rate);
    // Storage is reserved for size factor 20 at this rate before the lines are sized, so later
    // REVERB_TIME changes at this rate fit within it.
    reverb.reserveLines (rate);
    reverb.setSampleRate();

    const float mix = value (revMix);
    // For example, a reverb mix of 0.4 gives wetLevel 0.2 and dryLevel 0.3. setParameters() then
    // turns these into gains of 0.6 and 0.6.
    reverbSettings = { value (revSize), value (revDamp), mix * 0.5f, (1.0f - mix) * 0.5f, value (revWidth) };
    reverb.setParameters (reverbSettings);

    delay.reserveLineLength (DelayLooper::lineLengthFor (rate));
    delay.setSampleRate (rate);
    // The delay's parameters are applied directly here rather than queued.
    for (int p : { delTime, delTimeL, delTimeR, delMix, delFreq, delMod, delBypass })
        applyParameter (p, value (p));

    // The region the delay will wrap in at the tempo of the last block (120 before any) is
    // backed now, not page by page on the audio thread.
    delay.prepareWorkingRegion (globalVoice != nullptr ? globalVoice->tempo.load() : 120.0);
    memoryTrimmer.startTimer (500);

    cacheProperties();
    // The units are not yet prepared when this first runs, so only their stage is chosen.
    modulation1.setMode (mode1Value);
    modulation2.setMode (mode2Value);

    // A block size or channel count of zero is raised to 1, so the units and dryBuffer always get
    // a real size.
    const juce::dsp::ProcessSpec unitSpec { rate, juce::jmax (1u, spec.maximumBlockSize), juce::jmax (1u, spec.numChannels) };
    modulation1.prepare (unitSpec);
    modulation2.prepare (unitSpec);

    // process() clamps channels to this count and splits longer blocks at this size.
    preparedBlockSize = (int) unitSpec.maximumBlockSize;
    preparedChannels = (int) unitSpec.numChannels;
    // dryBuffer matches the prepared limits, so the per-chunk copy always fits.
    dryBuffer.setSize (preparedChannels, preparedBlockSize);

    // Everything else the effects hold, and the chain.
    pendingProperties.fetch_or (orderMark | shape1Mark | shape2Mark | modeRefreshMark);
    postAllParameters();
    applyPendingChanges();
}

void ZQ_FX::setTempoAndRate (double bpm, double sampleRate)
{
    // The tempo is compared as a float. For example, 120 bpm gives 1920 per minute and 32 per
    // second for the delay.
    if ((float) bpm != currentTempo)
    {
        currentTempo = (float) bpm;
        delay.tempoPerMinute = bpm * 16.0;
        delay.tempoPerSecond = bpm * 16.0 / 60.0;
        delay.updateDelayTimes();
    }

    // Only the delay follows a rate change here; the reverb and the units keep the rate from
    // prepare().
    if ((float) sampleRate != currentSampleRate)
    {
        currentSampleRate = (float) sampleRate;
        delay.setSampleRate (sampleRate);
    }
}

//==============================================================================
void ZQ_FX::applyPendingChanges() noexcept
{
    // All marks are taken in one exchange; marks set after this point wait for the next block.
    const auto properties = pendingProperties.exchange (0, std::memory_order_acquire);

    if ((properties & clearMark) != 0)
        delay.clear();

    const bool refresh = (properties & modeRefreshMark) != 0;
    // Each mode atomic is read once, so the comparison and setMode() see the same value.
    const int mode1 = mode1Value, mode2 = mode2Value;

    // A refresh re-sets a unit only when its mode differs; an explicit mark always re-sets it.
    if ((properties & mode1Mark) != 0 || (refresh && modulation1.getMode() != mode1))
        modulation1.setMode (mode1);
    if ((properties & mode2Mark) != 0 || (refresh && modulation2.getMode() != mode2))
        modulation2.setMode (mode2);

    if ((properties & shape1Mark) != 0)
        modulation1.getLfo().shape = shape1Value;
    if ((properties & shape2Mark) != 0)
        modulation2.getLfo().shape = shape2Value;

    bool changed = false;
    // Every queued parameter is applied by index, in the table's order.
    pendingParameters.takeAll ([this, &changed] (size_t index, float v)
                               {
                                   applyParameter ((int) index, v);
                                   changed = true; });

    // Any parameter change rebuilds the chain, because the slot mixes and FX_MIX decide which
    // slots are bypassed.
    if (changed || (properties & orderMark) != 0)
        updateFxOrder();
}

void ZQ_FX::applyParameter (int index, float v) noexcept
{
    switch (index)
    {
        case revSize:
            // The room size, damping and width changes go to the reverb's ramps as new targets.
            reverbSettings.roomSize = v;
            reverb.setParameters (reverbSettings);
            break;
        case revDamp:
            reverbSettings.damping = v;
            reverb.setParameters (reverbSettings);
            break;
        case revWidth:
            reverbSettings.width = v;
            reverb.setParameters (reverbSettings);
            break;
        case revMix:
            // The reverb mix is not sent here; processChunk() turns the ramp into wet and dry
            // levels each chunk.
            reverbMixRamp.setTargetValue (v);
            break;
        case reverbTime:
            reverb.setSizeFactor (v);
            // The lengths are recomputed and every line is cleared, so a REVERB_TIME change cuts
            // off the tail.
            reverb.setSampleRate();
            break;

        case delTimeL:
            delay.setTime (v);
            delay.updateDelayTimes();
            break;
        case delTimeR:
            delay.setRightFactor (v);
            delay.updateDelayTimes();
            break;
        case delTime:
            // The delTime value is passed to the delay's feedback; the time itself comes from
            // delTimeL.
            delay.setFeedback (v);
            break;
        case delMix:
            delay.setMix (v);
            break;
        case delFreq:
            // For example, 0.5 gives a rate of 10 here and a modulation depth of 15 below.
            delay.setModulationRate ((double) v * 20.0);
            break;
        case delMod:
            delay.setModulationDepth ((double) v * 30.0);
            break;
        case delBypass:
            // Any nonzero value counts as on.
            delay.setHold (v != 0.0f);
            break;
        case delComb:
            delay.setComb (v != 0.0f);
            delay.updateDelayTimes();
            break;

        case mod1Freq:
        case mod1Bpm:
            // Both parameters recompute the rate from their current stored values, not from v.
            updateLfoRate (1);
            break;
        case mod2Freq:
        case mod2Bpm:
            updateLfoRate (2);
            break;
        case mod1Depth:
            modulation1.setDepth (v);
            break;
        case mod2Depth:
            modulation2.setDepth (v);
            break;
        case mod1Centre:
            modulation1.setCentre (v);
            break;
        case mod2Centre:
            modulation2.setCentre (v);
            break;
        case mod1Fbk:
            modulation1.setFeedback (v);
            break;
        case mod2Fbk:
            modulation2.setFeedback (v);
            break;
        case mod1Mix:
            modulation1.setMix (v);
            break;
        case mod2Mix:
            modulation2.setMix (v);
            break;

        case fxMix:
            fxMixRamp.setTargetValue (v);
            break;
        default:
            break;
    }
}

// MODn_BPM x MODn_FREQ LFO cycles per 16 beats of the tempo in force now; a later tempo
// change leaves the rate until one of the two changes again.
void ZQ_FX::updateLfoRate (int unit) noexcept
{
    const double tempo = globalVoice != nullptr ? globalVoice->tempo.load() : 120.0;
    // A zero, negative, NaN or infinite tempo leaves the LFO rate unchanged.
    if (! (tempo > 0.0) || ! std::isfinite (tempo))
        return;

    auto& lfo = getUnit (unit).getLfo();
    const double bpmValue = value (unit == 1 ? mod1Bpm : mod2Bpm);
    const double freqValue = value (unit == 1 ? mod1Freq : mod2Freq);
    const double base = tempo / LfoGenerator::tempoDivisor;

    lfo.rateBase = base * 0.5 / 60.0;
    lfo.frequency = bpmValue * freqValue * base / 60.0;
    // The increment is the LFO's step per sample at its current rate.
    lfo.increment = lfo.frequency / lfo.sampleRate;
}

void ZQ_FX::updateFxOrder() noexcept
{
    enum Unit
    {
        unit1,
        unit2,
        delayUnit,
        reverbUnit
    };

    // The chain of each FX_ORDER, slot 1 to slot 4; any value other than 2 to 6 takes the
    // first row. F is modulation unit 1, P unit 2, D the delay, R the reverb.
    static constexpr std::array<std::array<Unit, 4>, orderCount> orders { {
        { unit1, unit2, delayUnit, reverbUnit }, // 1 "FPDR"
        { unit2, unit1, delayUnit, reverbUnit }, // 2 "PFDR"
        { unit1, delayUnit, unit2, reverbUnit }, // 3 "FDRP" (unit 2 runs before the reverb)
        { delayUnit, reverbUnit, unit2, unit1 }, // 4 "DRPF"
        { reverbUnit, unit1, delayUnit, unit2 }, // 5 "RFDP"
        { unit1, unit2, reverbUnit, delayUnit }, // 6 "FPRD"
    } };

    // These stages are indexed by Unit: unit 1 runs modulation1, unit 2 runs modulation2, then the
    // delay and the reverb.
    const std::array<Stage, 4> stages { { stageTable[3], stageTable[2], stageTable[4], stageTable[1] } };
    // Each slot is bypassed when the mix parameter of its unit is below 0.01.
    static constexpr std::array<int, 4> mixes { { mod1Mix, mod2Mix, delMix, revMix } };

    effectOrder = fxOrderValue;

    // Without FX_MIX nothing of the chain runs; the slots still go through setChainSlot.
    const bool chainOn = value (fxMix) > 0.001f;
    // Values outside 2 to 6, including 0 for a missing property, take the first row.
    const auto& order = orders[(size_t) (effectOrder >= 2 && effectOrder <= 6 ? effectOrder - 1 : 0)];

    for (size_t slot = 0; slot < order.size(); ++slot)
    {
        // With the chain off, the slot index stands in for the unit only to pick a mix; the stage
        // is bypass either way.
        const auto unit = chainOn ? (size_t) order[slot] : slot;
        setChainSlot ((int) slot, chainOn ? stages[unit] : bypassStage, mixes[unit]);
    }
}

void ZQ_FX::setChainSlot (int slot, Stage stage, int mixParameter) noexcept
{
    // For example, a reverb mix of 0.005 bypasses the reverb's slot even with the chain on.
    chainSlots[(size_t) slot] = value (mixParameter) < 0.01f ? bypassStage : stage;
}

//==============================================================================
void ZQ_FX::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    // Pending changes are applied before anything else, even when the block is then skipped.
    applyPendingChanges();

    const int channels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    const int numSamples = buffer.getNumSamples();

    if (channels <= 0 || preparedBlockSize <= 0)
        return;

    // A block longer than prepared (hosts should not send one) runs in prepared-size pieces,
    // each one a block of the chain. Channels past the prepared count pass unchanged.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // This JUCE constructor refers to the buffer's own channel data from `start` on, without
        // copying. For example, 1000 samples with a prepared size of 512 run as 512 then 488.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), channels, start, juce::jmin (preparedBlockSize, numSamples - start));
        processChunk (piece);
    }
}

void ZQ_FX::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    // The input is copied before the chain runs, for the final FX_MIX blend.
    for (int c = 0; c < channels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, n);

    // The ramp advances one step per chunk, not per sample, so its 10 ms of steps are spent one
    // per chunk. The reverb's own ramps then glide per sample toward the levels set here.
    const float r = reverbMixRamp.getNextValue();
    reverbSettings.wetLevel = r * 0.5f;
    reverbSettings.dryLevel = (1.0f - r) * 0.5f;
    reverb.setParameters (reverbSettings);

    juce::dsp::AudioBlock<float> block (buffer);
    // The slots run in order, each in place on the same buffer.
    for (auto stage : chainSlots)
        stage (*this, buffer, block);

    // The FX_MIX ramp advances even when every slot is bypassed.
    const float m = fxMixRamp.getNextValue();

    // With every slot bypassed the processed signal is the input: leave it exact.
    if (std::all_of (chainSlots.begin(), chainSlots.end(), [] (Stage s)
                     { return s == bypassStage; }))
        return;

    for (int c = 0; c < channels; ++c)
    {
        float* out = buffer.getWritePointer (c);
        const float* dry = dryBuffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            out[i] = m * out[i] + (1.0f - m) * dry[i];
    }
}

//==============================================================================
void ZQ_FX::reverbStage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>&) noexcept
{
    // Only mono or stereo buffers get reverb; other channel counts pass unchanged.
    if (buffer.getNumChannels() == 1)
        fx.reverb.processMono (buffer.getWritePointer (0), buffer.getNumSamples());
    else if (buffer.getNumChannels() == 2)
        fx.reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void ZQ_FX::modulation2Stage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept
{
    fx.modulation2.process (buffer, block);
}

void ZQ_FX::modulation1Stage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept
{
    fx.modulation1.process (buffer, block);
}

void ZQ_FX::delayStage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>&) noexcept
{
    // The delay gets the whole buffer rather than the block.
    fx.delay.process (buffer);
}
