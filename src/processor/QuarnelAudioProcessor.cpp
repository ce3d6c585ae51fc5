#include "processor/QuarnelAudioProcessor.h"
#include "editor/QuarnelAudioProcessorEditor.h"
#include "engine/voice/ZQ_SamplerVoice.h"
#include "processor/ParameterLayout.h"
#include "processor/SharedTrees.h"
#include "processor/StoredNumber.h"

#include <limits>

QuarnelAudioProcessor::QuarnelAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The parameter state; the layout also fills the matrix index tree and table.
    parameters = std::make_shared<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Parameters"), createParameterLayout (modMatrixIndex, modMatrixTable));

    playHeads1 = std::make_shared<std::vector<std::shared_ptr<playHeadData>>>();
    playHeads2 = std::make_shared<std::vector<std::shared_ptr<playHeadData>>>();
    for (int i = 0; i < maxVoices; ++i)
    {
        playHeads1->push_back (std::make_shared<playHeadData>());
        playHeads2->push_back (std::make_shared<playHeadData>());
    }

    waveScan1 = std::make_shared<std::vector<float>> (9, 0.0f);
    waveScan2 = std::make_shared<std::vector<float>> (9, 0.0f);

    setupUserData();
    createDefaultCustomData();
    initOscillatorIds (oscillatorIds1, oscillatorIds2);

    receiveData = createReceiveData();
    receiveData.addListener (this);

    sampleBuffer1 = std::make_shared<juce::AudioBuffer<float>>();
    sampleBuffer2 = std::make_shared<juce::AudioBuffer<float>>();

    globalModulators = std::make_shared<ZQ_GlobalModulators> (parameters, customData, getSampleRate());
    synth = std::make_shared<ZQ_Synthesizer> (
        parameters, settings, customData, options, [modulators = globalModulators] (int lfo)
        { modulators->lfos[(size_t) lfo].retrigger(); },
        &heldKeyCount);
    controllerValues = synth->getControllerValues();
    globalVoice = std::make_shared<GlobalVoice> (parameters, customData, controllerValues, settings, modMatrixTable, modMatrixIndex);
    globalModulators->setGlobalVoice (globalVoice);
    synth->setGlobalVoice (globalVoice);

    oscillator1 = std::make_shared<ZQ_SampleOscillator> (sampleBuffer1, parameters, customData, slices1, idxSlices1, options, dataFolder.getFullPathName(), oscillatorIds1, globalVoice, 0, receiveData, waveScan1);
    oscillator2 = std::make_shared<ZQ_SampleOscillator> (sampleBuffer2, parameters, customData, slices2, idxSlices2, options, dataFolder.getFullPathName(), oscillatorIds2, globalVoice, 1, receiveData, waveScan2);
    // Playback buffers are swapped under the synthesiser's lock, so no voice sees one half-replaced.
    oscillator1->setRenderLock (synth->getLock());
    oscillator2->setRenderLock (synth->getLock());

    fx.reset (new ZQ_FX (parameters, (float) getSampleRate(), customData, globalVoice));

    noteSet.setRange (0, 127, true);

    lowCutValue = parameters->getRawParameterValue (ids::LOW_CUT);
    masterVolValue = parameters->getRawParameterValue (ids::MASTER_VOL);
    vibFreqValue = parameters->getRawParameterValue (ids::VIB_FREQ);

    synth->setNoteStealingEnabled (true);
    synth->addSound (new ZQ_SamplerSound ("Oscillator 1", sampleBuffer1, noteSet, 60));

    customData.addListener (this);
    options.addListener (this);

    rebuildVoices();

    loadPresetFile (defaultPresetFile);

    saveSettings();

    // From here on every change of the settings reaches the file soon after it is made.
    settingsAutosave = std::make_unique<SettingsAutosave> (settings, [this]
                                                           { saveSettings(); });
    globalVoice->addPolled (*settingsAutosave);

    // The standalone program ends through its normal quit when the system asks it to stop, so
    // the destructor below writes the settings. A plug-in leaves its host's signals alone.
    if (wrapperType == wrapperType_Standalone && juce::JUCEApplicationBase::isStandaloneApp())
        quitSignals = std::make_unique<TerminationSignals>();

    constructed = true;
}

QuarnelAudioProcessor::~QuarnelAudioProcessor()
{
    // Held until the last member is gone: engine timers stop and trees are released while no
    // message-thread code runs beside this (a VST3 host may destroy us on its own thread).
    destructionLock = std::make_unique<ScopedMessageThreadLock>();

    receiveData.removeListener (this);
    customData.removeListener (this);
    options.removeListener (this);

    if (settingsAutosave != nullptr)
        globalVoice->removePolled (*settingsAutosave);

    settingsAutosave.reset();
    saveSettings();
    quitSignals.reset();
}

//==============================================================================
const juce::String QuarnelAudioProcessor::getName() const { return "Quarnel"; }
double QuarnelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuarnelAudioProcessor::acceptsMidi() const { return true; }
bool QuarnelAudioProcessor::producesMidi() const { return true; }
bool QuarnelAudioProcessor::isMidiEffect() const { return false; }
bool QuarnelAudioProcessor::hasEditor() const { return true; }
int QuarnelAudioProcessor::getNumPrograms() { return 1; }
int QuarnelAudioProcessor::getCurrentProgram() { return 0; }
void QuarnelAudioProcessor::setCurrentProgram (int) {}
const juce::String QuarnelAudioProcessor::getProgramName (int) { return {}; }
void QuarnelAudioProcessor::changeProgramName (int, const juce::String&) {}
void QuarnelAudioProcessor::parameterChanged (const juce::String&, float) {}

juce::AudioProcessorEditor* QuarnelAudioProcessor::createEditor()
{
    auto* editor = new QuarnelAudioProcessorEditor (*this, parameters, sampleBuffer1, sampleBuffer2, customData, settings, oscillatorIds1, oscillatorIds2, receiveData, options, playHeads1, playHeads2, waveScan1, waveScan2);

    // A notice from before the editor existed (settings found damaged) reaches its info line.
    if (pendingNotice.isNotEmpty())
        reportMessage (std::exchange (pendingNotice, juce::String()));

    return editor;
}

bool QuarnelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out == juce::AudioChannelSet::mono())
        return true;
    return out == juce::AudioChannelSet::stereo();
}

void QuarnelAudioProcessor::releaseResources()
{
    // Dismissing modal components belongs to the message thread; a wrapper may call this elsewhere.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    else
        juce::MessageManager::callAsync ([]
                                         { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
}

//==============================================================================
int QuarnelAudioProcessor::voiceCountFor (const juce::var& polyTotal)
{
    return juce::jlimit (1, maxVoices, StoredNumber::toInt (polyTotal, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0));
}

void QuarnelAudioProcessor::rebuildVoices()
{
    rebuildingVoices = true;

    const int n = voiceCountFor (customData.getProperty (ids::POLY_TOTAL));

    // The new voices are built and prepared aside, swapped in under the synthesiser's lock,
    // and the old ones deleted after it is released: the render never sees a half-built list
    // nor a voice being prepared. A voice made after the processor was prepared is set up for
    // the synthesiser's rate before it can render.
    juce::OwnedArray<zq::SynthesiserVoice> newVoices;
    for (int i = 0; i < n; ++i)
    {
        auto* voice = new ZQ_SamplerVoice (parameters, i, &heldKeyCount, globalVoice, settings, customData, oscillator1, oscillator2, oscillatorIds1, oscillatorIds2, (*playHeads1)[(size_t) i], (*playHeads2)[(size_t) i]);
        if (prepared)
        {
            voice->setCurrentPlaybackSampleRate (synth->getSampleRate());
            voice->prepare();
        }
        newVoices.add (voice);
    }

    auto oldVoices = synth->replaceVoices (newVoices);

    rebuildingVoices = false;
    oldVoices.clear (true);
}

void QuarnelAudioProcessor::stepOscillatorSample (bool next, int oscillatorIndex)
{
    getOscillator (oscillatorIndex)->loadAdjacentSample (next);
}

//==============================================================================
void QuarnelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepared = true;

    synth->setCurrentPlaybackSampleRate (sampleRate);

    for (int i = 0; i < synth->getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ZQ_SamplerVoice*> (synth->getVoice (i)))
            v->prepare();

    {
        // A VST3 host may call this on its own thread while the framework's message thread
        // runs the oscillators' timers.
        const ScopedMessageThreadLock messageThread;

        // Stored paths may come from files written on Windows: read them with '/'. Both are
        // resolved inside the Samples folder when relative.
        auto storedSample = [this] (const juce::Identifier& id)
        {
            return samplesFolder.getChildFile (customData.getProperty (id).toString().replaceCharacter ('\\', '/'));
        };

        if (sampleBuffer1->getNumSamples() < 1)
        {
            const auto f = storedSample (ids::SAMPLE_PATH1);
            oscillator1->loadSample (f, true);
            oscillator1->updateFolderList (f);
        }

        if (sampleBuffer2->getNumSamples() < 1)
        {
            const auto f = storedSample (ids::SAMPLE_PATH2);
            oscillator2->loadSample (f, true);
            oscillator2->updateFolderList (f);
        }
    }

    globalVoice->rebuildCutoffTable (sampleRate);
    globalVoice->prepare();

    globalModulators->prepareToPlay (sampleRate);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock), (juce::uint32) juce::jmax (1, getTotalNumOutputChannels()) };
    fx->prepare (spec);

    masterLowCut.prepare (spec);
    masterLowCut.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    masterLowCut.setCutoffFrequency (5.0f);
    masterLowCut.setResonance (0.1f);

    masterLimiter.prepare (spec);
    masterLimiter.setThreshold (-0.1f);
    masterLimiter.setRelease (30.0f);
}

//==============================================================================
void QuarnelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (! constructed)
        return;

    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    buffer.clear();

    // Tempo from the host; 120 when it gives none, or none that makes sense.
    double tempo = 120.0;
    if (auto* hostPlayHead = getPlayHead())
        if (auto position = hostPlayHead->getPosition())
            if (auto bpm = position->getBpm())
                if (std::isfinite (*bpm) && *bpm > 0.0)
                    tempo = *bpm;

    // Without a rate there is nothing to render; the LFO steps below would divide by it and
    // keep the resulting infinity in their phases for good.
    const double sampleRate = getSampleRate();
    if (! (sampleRate > 0.0))
        return;

    globalVoice->getVoiceTicker().blockRendered(); // the voices' ticks go on while blocks come
    globalVoice->tempo = tempo;
    globalVoice->sampleRate = sampleRate;
    globalVoice->thirtySecondNote = 960.0 / tempo * sampleRate * 0.0625 * 0.125;

    globalModulators->process (tempo, numSamples);

    if (! rebuildingVoices && synth->getNumSounds() > 0)
    {
        // Counted under the synthesiser's lock, so no voice can be replaced meanwhile.
        const juce::ScopedLock sl (synth->getLock());
        int held = 0;
        for (int i = 0; i < synth->getNumVoices(); ++i)
            if (auto* v = synth->getVoice (i))
                held += v->isKeyDown() ? 1 : 0;
        heldKeyCount = held;
    }

    vibratoLfo.sampleRate = sampleRate;
    vibratoLfo.retrig = false;
    vibratoLfo.shape = 1;
    vibratoLfo.frequency = (tempo / 16.0) * 256.0 * (double) vibFreqValue->load() / 60.0;
    vibratoLfo.increment = vibratoLfo.frequency / sampleRate;
    for (int i = 0; i < numSamples; ++i)
        globalVoice->vibratoValue = (double) vibratoLfo.getNextSample();

    synth->renderNextBlock (buffer, midiMessages, 0, numSamples);

    if ((float) tempo != fx->currentTempo)
    {
        fx->currentTempo = (float) tempo;
        fx->delay.tempoPerMinute = tempo * 16.0;
        fx->delay.tempoPerSecond = tempo * 16.0 / 60.0;
        fx->delay.updateDelayTimes();
    }

    if ((float) sampleRate != fx->currentSampleRate)
    {
        fx->currentSampleRate = (float) sampleRate;
        fx->delay.setSampleRate (sampleRate);
    }

    fx->process (buffer);

    processMasterStage (buffer);
}

void QuarnelAudioProcessor::processMasterStage (juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);

    masterLowCut.setCutoffFrequency (lowCutValue->load() * 2000.0f);
    masterLowCut.process (context);

    block.multiplyBy (masterVolValue->load() * 40.0f);

    // The limiter's own last step clips every sample to -1..1.
    masterLimiter.process (context);
}

//==============================================================================
void QuarnelAudioProcessor::createDefaultCustomData()
{
    ::createDefaultCustomData (customData, options, slices1, idxSlices1, slices2, idxSlices2, dataFolder, presetsFolder, themesFolder, defaultSampleFile1, defaultSampleFile2, documentsFolder);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuarnelAudioProcessor();
}
