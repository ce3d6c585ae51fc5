// ZQ_SamplerVoice: construction, preparation, note start and stop, listeners and the 2 ms tick.
// The render is in ZQ_SamplerVoiceRender.cpp.

#include "engine/voice/ZQ_SamplerVoice.h"

#include "engine/modulation/VoiceModMatrix.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/synth/ZQ_SamplerSound.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace
{
// The stored selectors the voice reads, each from 1 to its highest value; any other value reads
// as a missing one, 0: the first FM and module mode, a filter that passes the signal, every
// voice effect bypassed.
int storedVoiceSelector (const juce::var& value, int highest) noexcept { return StoredNumber::toInt (value, 1, highest, 0); }
int storedFilterType (const juce::var& value) noexcept { return StoredNumber::toInt (value, ZQ_FilterStereo::bypass, ZQ_FilterStereo::lowPass24, 0); }

// The parameters the voice itself follows (in its timer), both oscillators' names.
const juce::StringArray& voiceParameterIds()
{
    // timerCallback maps a Reader index back to its ID through this list, so timerReader must
    // follow exactly this list in this order.
    static const juce::StringArray list { ids::WAVESCAN_SPREAD1, ids::WAVESCAN_SIZE1, ids::SAMPLE_START1, ids::UNI_AMT1, ids::WAVESCAN_SPREAD2, ids::WAVESCAN_SIZE2, ids::SAMPLE_START2, ids::UNI_AMT2, ids::TRIOSC_FM_PURE1, ids::TRIOSC_FM_PURE2 };
    return list;
}
} // namespace

juce::StringArray ZQ_SamplerVoice::followedParameterIds()
{
    // The voice's own IDs come first, then both modules' lists and the modulators' list. An ID
    // that appears in more than one list still gets a single field, because the fan-out drops
    // duplicates.
    juce::StringArray list (voiceParameterIds());

    for (const auto* moduleIds : { &ZQ_Oscillator::followedParameterIds (1), &ZQ_Oscillator::followedParameterIds (2) })
        list.addArray (*moduleIds);

    list.addArray (ZQ_VoiceModulators::followedParameterIds());
    return list;
}

ZQ_SamplerVoice::ZQ_SamplerVoice (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                                  int index,
                                  const int* heldKeys,
                                  std::shared_ptr<GlobalVoice> sharedVoiceState,
                                  juce::ValueTree settings,
                                  juce::ValueTree customDataTree,
                                  std::shared_ptr<ZQ_SampleOscillator> oscillator1,
                                  std::shared_ptr<ZQ_SampleOscillator> oscillator2,
                                  OscillatorIds oscillatorIds1,
                                  OscillatorIds oscillatorIds2,
                                  std::shared_ptr<playHeadData> playHead1,
                                  std::shared_ptr<playHeadData> playHead2)
    : parameters (std::move (parameterState))
    , voiceIndex (index)
    , heldKeyCount (heldKeys)
    , globalVoice (std::move (sharedVoiceState))
    , settingsTree (std::move (settings))
    , customData (std::move (customDataTree))
    , sampleOscillators { { std::move (oscillator1), std::move (oscillator2) } }
    , oscillatorIds { { std::move (oscillatorIds1), std::move (oscillatorIds2) } }
    , playHeads { { std::move (playHead1), std::move (playHead2) } }
{
    // Both oscillators and both play heads are used without further checks below, and in
    // buffersReady, stopNote and freeVoice.
    jassert (sampleOscillators[0] != nullptr && sampleOscillators[1] != nullptr);
    jassert (playHeads[0] != nullptr && playHeads[1] != nullptr);

    // The matrix is built first: the oscillator modules and the effect stages take its destination
    // values.
    modMatrix = std::make_unique<VoiceModMatrix> (parameters, globalVoice, customData, getSampleRate());

    // Play states hold their nine unison entries already (fixed-size arrays).
    for (size_t n = 0; n < numOscillators; ++n)
    {
        // The unison settings and the stored FM and module modes are read before createOscillator
        // builds the modules that use these play states.
        takeUnisonSettings ((int) n);
        fmModes[n] = storedVoiceSelector (customData.getProperty (n == 0 ? ids::TRIOSC_FM_MODE1 : ids::TRIOSC_FM_MODE2), ZQ_Oscillator::numFmModes);
        // The mode is posted rather than applied; startRealNote takes the latest posted mode into
        // the play state when a note begins.
        moduleModes[n].post (storedVoiceSelector (customData.getProperty (n == 0 ? ids::TRIOSC_MODE1 : ids::TRIOSC_MODE2), ZQ_Oscillator::numModuleModes));
    }

    for (size_t n = 0; n < numOscillators; ++n)
        createOscillator ((int) n, oscillatorIds[n], sampleOscillators[n], playStates[n], modMatrix->getDestinationValues(), moduleDestinations[n]);

    for (auto& interpolator : interpolators)
    {
        interpolator = std::make_unique<ZQ_Interpolator> (customData);
        interpolator->setMode (4);
    }

    for (auto& record : playHeads)
        record->clear();

    filters[0] = std::make_unique<ZQ_FilterStereo> (parameters, getSampleRate(), globalVoice, customData, juce::Identifier (ids::FIL_MODE1));
    filters[1] = std::make_unique<ZQ_FilterStereo> (parameters, getSampleRate(), globalVoice, customData, juce::Identifier (ids::FIL_MODE2));

    effectStages = std::make_unique<VoiceEffectStages> (modMatrix->getDestinationValues(),
                                                        storedVoiceSelector (customData.getProperty (ids::VOICE_FX_ORDER), VoiceEffectStages::numOrders));

    // prepare calls into the matrix, effect stages, filters and modules, so it can only run once
    // all of them exist.
    prepare();

    // One listener per parameter serves all voices: the voice reads the shared values.
    auto& shared = globalVoice->getVoiceParameters();
    // The readers begin following here and hand on only later changes. The values as they stand
    // now come from the constructor's own reads and the fan-out's current fields.
    timerReader.follow (shared, voiceParameterIds());
    // The oscillator parameter lists are numbered 1 and 2, hence n + 1.
    for (size_t n = 0; n < numOscillators; ++n)
        moduleReaders[n].follow (shared, ZQ_Oscillator::followedParameterIds ((int) n + 1));

    // add also wakes the ticker, so this voice's first tick comes 2 ms later.
    globalVoice->getVoiceTicker().add (*this);

    // The stored order is requested and the stages apply it at once; startRealNote calls the
    // stages' update again at each note.
    updateVoiceFxOrder();
    effectStages->updateVoiceFxOrder();

    // The listener is registered last, so a property change never reaches a voice whose parts are
    // still being built.
    customData.addListener (this);
}

ZQ_SamplerVoice::~ZQ_SamplerVoice()
{
    // Leaving the ticker takes the client lock that the ticker holds while ticking, so no tick
    // runs on this voice once removal returns.
    globalVoice->getVoiceTicker().remove (*this);
    customData.removeListener (this);
}

void ZQ_SamplerVoice::createOscillator (int slot, const OscillatorIds& ids, std::shared_ptr<ZQ_SampleOscillator> sampleOscillator, SamplePlayState& playState, std::shared_ptr<std::vector<double>> destinations, const ModuleDestinations& destinationIndices)
{
    oscModules[(size_t) slot] = std::make_unique<ZQ_Oscillator> (parameters, customData, ids, std::move (sampleOscillator), playState, std::move (destinations), destinationIndices);
}

//==============================================================================
void ZQ_SamplerVoice::prepare()
{
    // On every call the filters are reset and their type is re-read from the stored mode, which
    // storedFilterType limits to bypass..lowPass24.
    const double r = getSampleRate();

    modMatrix->prepare (r);
    effectStages->prepare (r);

    filters[0]->prepare (r);
    filters[0]->reset();
    filters[0]->setType (storedFilterType (customData.getProperty (ids::FIL_MODE1)));
    filters[1]->prepare (r);
    filters[1]->reset();
    filters[1]->setType (storedFilterType (customData.getProperty (ids::FIL_MODE2)));

    dcBlocker.prepare (r);

    for (auto& module : oscModules)
        module->prepare (r);
}

bool ZQ_SamplerVoice::canPlaySound (zq::SynthesiserSound* sound)
{
    // Only a ZQ_SamplerSound is accepted; a null sound also fails the cast.
    return dynamic_cast<ZQ_SamplerSound*> (sound) != nullptr;
}

bool ZQ_SamplerVoice::buffersReady() const noexcept
{
    for (const auto& oscillator : sampleOscillators)
    {
        const auto& buffer = oscillator->getPlayBuffer();
        // Both oscillators must hold a buffer with at least one channel and one sample; either
        // empty buffer refuses the note.
        if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
            return false;
    }

    return true;
}

//==============================================================================
void ZQ_SamplerVoice::startNote (int midiNoteNumber, float velocity, zq::SynthesiserSound* sound, int)
{
    // With no sample to play the voice gives the note back at once; it would otherwise stay
    // taken (and, while still sounding, never reach the end of its envelopes).
    if (! buffersReady())
    {
        freeVoice();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    // A voice that is still sounding is stolen: the new note is parked and both amp envelopes
    // release quickly. A later stopNote without tail-off then starts the parked note.
    if (sounding)
    {
        pendingNoteWaiting = true;
        pendingNote = midiNoteNumber;
        pendingVelocity = velocity;
        pendingSound = sound;

        modMatrix->ampEnvelope1().quickRelease();
        modMatrix->ampEnvelope2().quickRelease();
        return;
    }

    startRealNote (midiNoteNumber, velocity);
}

void ZQ_SamplerVoice::startRealNote (int midiNoteNumber, float velocity)
{
    takeModuleParameters();
    pendingNoteWaiting = false;
    sounding = true;

    for (size_t n = 0; n < numOscillators; ++n)
    {
        // A refresh asked for before this note belongs to the note before it.
        refreshRequests[n] = noRefresh;
        // The counter and note are set before startPlayState, which receives the state as it
        // stands.
        playStates[n].sampleCounter = 0;
        playStates[n].note = midiNoteNumber;
    }

    effectStages->updateVoiceFxOrder();

    for (size_t n = 0; n < numOscillators; ++n)
    {
        // Pitch and rate ratio start neutral (0 and 1) at every note.
        pitch[n] = 0.0;
        rateRatio[n] = 1.0;
    }

    for (size_t n = 0; n < numOscillators; ++n)
    {
        const auto& oscillator = *sampleOscillators[n];

        // Only oscillators in lofiOsc mode take the FM mode, start phases, FM purity and phase
        // sync from the sample oscillator's cache.
        if (oscillator.getWaveMode() != ZQ_SampleOscillator::lofiOsc)
            continue;

        const auto& cache = oscillator.getCache();
        auto& module = *oscModules[n];
        module.setFmMode (fmModes[n].load());
        module.setStartPhases (cache.triOscPhaSin.load(), cache.triOscPhaSaw.load(), cache.triOscPhaSqu.load());
        module.setFmPure (cache.triOscFmPure.load());
        module.setFixedStartPhases (cache.uniSync.load());
    }

    // Waiting steps and envelope settings are taken before the matrix starts the note. One
    // processBlock then gives cutoff and resonance the values that the filters read below.
    modMatrix->takeWaitingSteps();
    modMatrix->getModulators().updateEnvelopes();
    modMatrix->startNote (playStates[0], playStates[1], (double) velocity, midiNoteNumber);
    modMatrix->processBlock();

    for (size_t n = 0; n < numOscillators; ++n)
    {
        // startPlayState returns the state to play with, replacing the one prepared above.
        playStates[n] = sampleOscillators[n]->startPlayState (playStates[n]);
        rootNote[n] = sampleOscillators[n]->getRootNote();
    }

    filters[0]->reset();
    // At note start the filter type comes from the shared voice state, not from customData as in
    // prepare.
    filters[0]->setType (globalVoice->filterMode[0].load());
    filters[0]->setCutoffAndResonance (modMatrix->cutoff1.getCurrentValue(), modMatrix->resonance1.getCurrentValue());
    filters[1]->reset();
    filters[1]->setType (globalVoice->filterMode[1].load());
    filters[1]->setCutoffAndResonance (modMatrix->cutoff2.getCurrentValue(), modMatrix->resonance2.getCurrentValue());

    for (size_t n = 0; n < numOscillators; ++n)
    {
        // A module mode posted while a note plays takes effect only here, at the next note.
        playStates[n].oscModuleMode = moduleModes[n].takeLatest();
    }

    // Phases are reset after the start phases above were set, so each note begins from them.
    for (auto& module : oscModules)
        module->resetPhases();
}

void ZQ_SamplerVoice::stopNote (float, bool allowTailOff)
{
    for (auto& record : playHeads)
        record->clear();

    if (allowTailOff)
    {
        // The key of the note waiting for this voice went up before that note could start:
        // drop it (it would otherwise start with no key held and hang); the stolen note
        // finishes its quick release and the voice frees.
        if (pendingNoteWaiting)
        {
            pendingNoteWaiting = false;
            return;
        }

        // With tail-off and no parked note, the note only enters release; the voice stays taken.
        modMatrix->noteOff();
        return;
    }

    // Without tail-off the voice stops at once: the matrix is reset, the key is released, and then
    // either the parked note starts or the note is cleared.
    sounding = false;
    modMatrix->reset();
    setKeyDown (false);

    if (pendingNoteWaiting)
    {
        // The synthesiser already gave the voice this note, channel and sound.
        pendingNoteWaiting = false;
        // sounding is already false, so startNote checks buffersReady and goes straight to
        // startRealNote, or frees the voice when no sample is loaded.
        startNote (pendingNote, pendingVelocity, pendingSound, 0);
        return;
    }

    clearCurrentNote();
}

void ZQ_SamplerVoice::freeVoice()
{
    for (auto& record : playHeads)
        record->clear();

    // The matrix is reset only if a note was actually sounding.
    if (sounding)
        modMatrix->reset();

    sounding = false;
    pendingNoteWaiting = false;
    clearCurrentNote();
}

//==============================================================================
void ZQ_SamplerVoice::updateVoiceFxOrder()
{
    effectStages->requestOrder (storedVoiceSelector (customData.getProperty (ids::VOICE_FX_ORDER), VoiceEffectStages::numOrders));
}

// Called from timerCallback with a changed followed ID. The value argument is not used: the raw
// parameters are read instead.
void ZQ_SamplerVoice::parameterChanged (const juce::String& parameterID, float)
{
    // Restarts a slice-refresh countdown only when it has already reached the mark, so repeated
    // changes during a countdown do not push the refresh further back. For example, an idle
    // counter at mark + 1 goes to 0, and the refresh request comes once the ticks count it back to
    // the mark.
    const auto resetCounter = [this] (int n)
    {
        auto& counter = sliceRefreshCount[(size_t) n];
        if (counter.load() >= sliceRefreshMark)
            counter.store (0);
    };

    // If either oscillator is in WAVE SCAN, the method returns inside this loop, so the second
    // loop never runs. When oscillator 1 is in WAVE SCAN, oscillator 2's frame settings are
    // ignored as well.
    for (int n = 0; n < numOscillators; ++n)
    {
        if (sampleOscillators[(size_t) n]->getWaveMode() != ZQ_SampleOscillator::waveScan)
            continue;

        // In WAVE SCAN only the frame settings of that oscillator count; everything else waits.
        const auto& ids = oscillatorIds[(size_t) n];
        if (parameterID == ids.WAVESCAN_SPREAD.toString() || parameterID == ids.WAVESCAN_SIZE || parameterID == ids.SAMPLE_START)
            resetCounter (n);

        return;
    }

    for (int n = 0; n < numOscillators; ++n)
    {
        const auto& ids = oscillatorIds[(size_t) n];

        // A unison amount change restarts the counter and re-reads UNI_SYNC into the module's
        // fixed start phases.
        if (parameterID == ids.UNI_AMT)
        {
            resetCounter (n);
            oscModules[(size_t) n]->setFixedStartPhases (parameters->getRawParameterValue (ids.UNI_SYNC)->load() != 0.0f);
            return;
        }

        if (parameterID == ids.TRIOSC_FM_PURE)
        {
            oscModules[(size_t) n]->setFmPure (parameters->getRawParameterValue (ids.TRIOSC_FM_PURE)->load() != 0.0f);
            return;
        }
    }
}

void ZQ_SamplerVoice::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only properties set directly on this voice's customData are handled.
    if (tree != customData)
        return;

    const auto name = property.toString();

    for (size_t n = 0; n < numOscillators; ++n)
    {
        const auto& ids = oscillatorIds[n];

        // A sample path change matters only in WAVE SCAN. It is flagged for the next tick, and the
        // ticker is woken because a sleeping ticker would not otherwise run that tick.
        if (property == ids.SAMPLE_PATH)
        {
            if (sampleOscillators[n]->getWaveMode() == ZQ_SampleOscillator::waveScan)
            {
                samplePathChanged[n] = true;
                globalVoice->getVoiceTicker().wake();
            }
            return;
        }

        if (name == ids.TRIOSC_FM_MODE)
        {
            // Applied to the module at once, unlike the module mode, which waits for the next
            // note.
            fmModes[n] = storedVoiceSelector (customData.getProperty (property), ZQ_Oscillator::numFmModes);
            oscModules[n]->setFmMode (fmModes[n].load());
            return;
        }

        if (name == ids.TRIOSC_MODE)
        {
            moduleModes[n].post (storedVoiceSelector (customData.getProperty (property), ZQ_Oscillator::numModuleModes));
            return;
        }
    }

    if (name == ids::VOICE_FX_ORDER)
        updateVoiceFxOrder();
}

void ZQ_SamplerVoice::timerCallback()
{
    // Each followed parameter that changed since the last tick reaches parameterChanged once, with
    // its latest value, in list order.
    timerReader.take ([this] (int index, float value)
                      { parameterChanged (voiceParameterIds()[index], value); });

    for (size_t n = 0; n < numOscillators; ++n)
    {
        // A sample change in WAVE SCAN refreshes the frame once, at the next tick.
        if (samplePathChanged[n].exchange (false))
        {
            // The request is set only when the slot holds noRefresh, so a pending refresh of
            // another kind is not overwritten.
            int expected = noRefresh;
            refreshRequests[n].compare_exchange_strong (expected, refreshSlice);
        }

        // The counter stops one past the mark, so it never wraps around to it again.
        int c = sliceRefreshCount[n].load();
        if (c > sliceRefreshMark || ! sliceRefreshCount[n].compare_exchange_strong (c, c + 1))
            continue;

        if (c == sliceRefreshMark)
            refreshRequests[n] = refreshSliceAndPositions;
    }
}

bool ZQ_SamplerVoice::hasTickWork() const noexcept
{
    // The voice stays busy while a sample change waits or a counter is at or below the mark, that
    // is, while a counter still has ticks to count or a request to make.
    for (size_t n = 0; n < numOscillators; ++n)
        if (samplePathChanged[n].load() || sliceRefreshCount[n].load() <= sliceRefreshMark)
            return true;

    return false;
}

bool ZQ_SamplerVoice::tick()
{
    // Runs the same step a per-voice timer would, then tells the ticker whether more ticks are
    // needed, so it can sleep when none are.
    timerCallback();
    return hasTickWork();
}
