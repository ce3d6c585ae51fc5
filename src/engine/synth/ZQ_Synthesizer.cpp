/*
 * Routes incoming MIDI into the synthesiser and runs MIDI learn across the audio and message
 * threads. Note-ons first release any voice already sounding the same note and channel, then start
 * a stealable voice for each matching sound, and may restart global LFOs. Pitch wheel, pressure
 * and controllers become normalised values in GlobalVoice and the shared controller table, and
 * each controller drives its bound parameter. While learning is armed, a controller takes the
 * armed target and queues the binding. The timer and tree listeners on the message thread drain
 * that queue into the MIDI_LEARN table and OPTIONS, and mirror both trees back into the atomic
 * bindings and armed target.
 */
#include "engine/synth/ZQ_Synthesizer.h"

#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace
{
const juce::Identifier midiLearnEnableId { ids::MIDI_LEARN_ENABLE };
// Timer period: a binding queued on the audio thread waits about this long before timerCallback
// writes it to the trees.
constexpr int learnTimerMs = 20;
} // namespace

ZQ_Synthesizer::ZQ_Synthesizer (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersIn,
                                juce::ValueTree settings,
                                juce::ValueTree customDataIn,
                                juce::ValueTree optionsIn,
                                std::function<void (int)> restartGlobalLfoIn,
                                const int* heldKeyCountIn)
    : parameters (std::move (parametersIn))
    , controllerValues (std::make_shared<std::vector<double>> ((size_t) numControllers, 0.0))
    , midiLearnTable (settings.getChildWithName (ids::MIDI_LEARN))
    , customData (std::move (customDataIn))
    , options (std::move (optionsIn))
    , restartGlobalLfo (std::move (restartGlobalLfoIn))
    , heldKeyCount (heldKeyCountIn)
{
    // Default-constructed atomics hold no defined value before C++20, so each slot is cleared
    // before refreshAllBindings fills it.
    for (auto& bound : boundParameters)
        bound.store (nullptr);

    if (parameters != nullptr)
    {
        for (auto* parameter : parameters->processor.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                // A parameter's position in learnParameters is its learn target number; numbers
                // from learnParameters.size() up index otherTargets. For example, with 50
                // parameters, target 3 is learnParameters[3] and target 52 is otherTargets[2].
                parameterIndex.emplace (ranged->paramID, (int) learnParameters.size());
                learnParameters.push_back (ranged);
            }
        }
    }

    // The mirrors are built before listening starts, so the audio thread sees the stored bindings
    // and arm state from the first block.
    refreshAllBindings();
    updateArmedTarget();

    midiLearnTable.addListener (this);
    options.addListener (this);
}

ZQ_Synthesizer::~ZQ_Synthesizer()
{
    // The timer is stopped before the listeners come off, so no callback writes the trees while
    // this object is torn down.
    stopTimer();
    options.removeListener (this);
    midiLearnTable.removeListener (this);
}

//==============================================================================
void ZQ_Synthesizer::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    for (auto* sound : sounds)
    {
        if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
        {
            // A re-struck note first releases the voice that sounds it.
            for (auto* voice : voices)
                if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                    stopVoice (voice, 1.0f, true);

            // Passing true lets findFreeVoice steal; a null result is dropped in startVoice.
            startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, true), sound, midiChannel, midiNoteNumber, velocity);
        }
    }

    // With no key held when the block began, every note-on restarts the LFOs set to reset.
    if (globalVoice != nullptr && restartGlobalLfo && (heldKeyCount == nullptr || *heldKeyCount == 0))
        for (int lfo = 0; lfo < 4; ++lfo)
            if (globalVoice->lfoReset[(size_t) lfo].load())
                restartGlobalLfo (lfo);
}

void ZQ_Synthesizer::startVoice (zq::SynthesiserVoice* voice, zq::SynthesiserSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    if (voice == nullptr)
        return;

    // Not stopped first even when it still sounds: the voice ends its old note itself.
    assignNote (*voice, sounds.getFirst().get(), midiChannel, midiNoteNumber);
    voice->startNote (midiNoteNumber, velocity, sound, getLastPitchWheelValue (midiChannel));
}

void ZQ_Synthesizer::handlePitchWheel (int, int wheelValue)
{
    // Maps the 14-bit wheel to -1..1: 0 gives -1, 16383 gives 1, and the centre 8192 gives
    // 16384/16383 - 1, about 0.00006.
    if (globalVoice != nullptr)
        globalVoice->pitchWheel.store ((double) wheelValue * 2.0 / 16383.0 - 1.0);
}

// Polyphonic aftertouch of any note and channel pressure write the same value, so the last message
// of either kind wins.
void ZQ_Synthesizer::handleAftertouch (int, int, int aftertouchValue)
{
    if (globalVoice != nullptr)
        globalVoice->pressure.store ((double) aftertouchValue / 127.0);
}

void ZQ_Synthesizer::handleChannelPressure (int, int channelPressureValue)
{
    if (globalVoice != nullptr)
        globalVoice->pressure.store ((double) channelPressureValue / 127.0);
}

void ZQ_Synthesizer::handleController (int, int controllerNumber, int controllerValue)
{
    // Pedals are ordinary controllers here; the voices are not told.
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    auto& values = *controllerValues;
    // Scaled in float, then widened: 64 gives about 0.503937, and 127 gives 1.
    values[(size_t) controllerNumber] = (double) ((float) controllerValue / 127.0f);

    // Must run before the lookup below for a binding made by this message to take effect at once.
    learnController (controllerNumber);

    // setValueNotifyingHost takes a normalised 0..1 value, so the controller sweeps the
    // parameter's full range.
    if (auto* parameter = boundParameters[(size_t) controllerNumber].load())
        parameter->setValueNotifyingHost ((float) values[(size_t) controllerNumber]);
}

void ZQ_Synthesizer::learnController (int controllerNumber)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers) || armedTarget.load() < 0)
        return;

    learning.store (true);
    // The exchange takes the target and disarms in one step. Of two controller messages in a row,
    // only the first binds; the second reads -1.
    const int target = armedTarget.exchange (-1);

    if (target >= 0)
    {
        // Bind at once, so this very message drives the parameter; the trees follow on the timer.
        boundParameters[(size_t) controllerNumber].store (parameterFor (target));

        // When the queue is full, blockSize1 is 0. The binding then lives only in boundParameters,
        // and the table is not written.
        const auto scope = learnFifo.write (1);

        if (scope.blockSize1 > 0)
            learnEvents[(size_t) scope.startIndex1] = { controllerNumber, target };
    }

    learning.store (false);
}

//==============================================================================
void ZQ_Synthesizer::timerCallback()
{
    // The queue is drained first, so the stop test below finds it empty unless the audio thread
    // queued after the read.
    writeLearntBindings();

    // Disarmed (by the message thread, or by the audio thread that took the target) with
    // nothing queued and nothing being queued: no binding can come until learning is armed
    // again, which starts the timer.
    if (armedTarget.load() < 0 && ! learning.load() && learnFifo.getNumReady() == 0)
        stopTimer();
}

void ZQ_Synthesizer::writeLearntBindings()
{
    // Take the events out first: the tree writes below call back into this object.
    std::array<LearnEvent, learnQueueSize> pending;
    int numPending = 0;

    {
        // AbstractFifo allows one reader at a time, and this method is reached from the timer, the
        // listeners and both clear requests.
        const juce::ScopedLock sl (learnReadLock);
        // The ready slots may wrap the ring. For example, slots 30, 31 and 0 come back as
        // blockSize1 2 at 30 and blockSize2 1 at 0. The read is finished when the scope ends.
        const auto scope = learnFifo.read (learnFifo.getNumReady());

        for (int i = 0; i < scope.blockSize1; ++i)
            pending[(size_t) numPending++] = learnEvents[(size_t) (scope.startIndex1 + i)];

        for (int i = 0; i < scope.blockSize2; ++i)
            pending[(size_t) numPending++] = learnEvents[(size_t) (scope.startIndex2 + i)];
    }

    for (int i = 0; i < numPending; ++i)
    {
        const auto& event = pending[(size_t) i];
        // Controller n is child n of the table. A missing child gives an invalid tree, and its
        // CTRL_ID is skipped.
        auto entry = midiLearnTable.getChild (event.controller);

        if (entry.isValid())
            entry.setProperty (ids::CTRL_ID, targetText (event.target), nullptr);

        // CTRL_ID's write rebinds the controller through the listener. The save count then rises
        // by one per binding, and clearing the enable switch disarms learning via
        // updateArmedTarget.
        options.setProperty (ids::SAVE_SETTINGS, StoredNumber::nextCount (options.getProperty (ids::SAVE_SETTINGS)), nullptr);
        options.setProperty (midiLearnEnableId, 0, nullptr);
    }
}

void ZQ_Synthesizer::clearAllMidiLearn()
{
    // Pending learnt bindings go in first, so the clear overwrites them rather than they landing
    // after it.
    writeLearntBindings();

    // Each write reaches valueTreePropertyChanged, which rebinds that controller from the new
    // text.
    for (auto entry : midiLearnTable)
        entry.setProperty (ids::CTRL_ID, "-1", nullptr);

    // A single save count for the whole clear.
    options.setProperty (ids::SAVE_SETTINGS, StoredNumber::nextCount (options.getProperty (ids::SAVE_SETTINGS)), nullptr);
}

void ZQ_Synthesizer::clearMidiLearnFor (juce::String parameterID)
{
    writeLearntBindings();

    // Every entry naming parameterID is rewritten and then rebound by the listener. No save count
    // is taken here.
    for (auto entry : midiLearnTable)
        if (entry.getProperty (ids::CTRL_ID).toString() == parameterID)
            entry.setProperty (ids::CTRL_ID, -1, nullptr);
}

//==============================================================================
void ZQ_Synthesizer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Bindings learnt on the audio thread reach the trees before any other change is looked at.
    if (juce::MessageManager::existsAndIsCurrentThread())
        writeLearntBindings();

    // Only the enable switch and the chosen control move the armed target. SAVE_SETTINGS and other
    // OPTIONS writes are ignored.
    if (tree == options)
    {
        if (property == midiLearnEnableId || property == ids::LAST_KNOB_IDX)
            updateArmedTarget();
    }
    else if (property == ids::CTRL_ID && tree.getParent() == midiLearnTable)
    {
        // A child's index is its controller number; refreshBinding ignores -1 and anything from
        // 128 up.
        refreshBinding (midiLearnTable.indexOf (tree));
    }
}

void ZQ_Synthesizer::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Adding, removing or reordering children changes which child belongs to which controller, so
    // every binding is rebuilt.
    if (parent == midiLearnTable)
        refreshAllBindings();
}

void ZQ_Synthesizer::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == midiLearnTable)
        refreshAllBindings();
}

void ZQ_Synthesizer::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == midiLearnTable)
        refreshAllBindings();
}

void ZQ_Synthesizer::valueTreeRedirected (juce::ValueTree&)
{
    // Either tree's source may be replaced, so both mirrors are rebuilt.
    refreshAllBindings();
    updateArmedTarget();
}

void ZQ_Synthesizer::updateArmedTarget()
{
    // targetIndexFor never returns below 0, so learning is armed whenever the switch is on, even
    // for text that names no parameter.
    if ((bool) options.getProperty (midiLearnEnableId))
        armedTarget.store (targetIndexFor (options.getProperty (ids::LAST_KNOB_IDX).toString()));
    else
        armedTarget.store (-1);

    // The timer starts only here and timerCallback stops it; testing isTimerRunning keeps repeated
    // arming from restarting the countdown.
    if (armedTarget.load() >= 0 && ! isTimerRunning())
        startTimer (learnTimerMs);
}

void ZQ_Synthesizer::refreshBinding (int controller)
{
    if (! juce::isPositiveAndBelow (controller, numControllers))
        return;

    const auto id = midiLearnTable.getChild (controller).getProperty (ids::CTRL_ID).toString();
    // An ID missing from parameterIndex leaves the controller unbound (null).
    const auto found = parameterIndex.find (id);
    boundParameters[(size_t) controller].store (found != parameterIndex.end() ? learnParameters[(size_t) found->second] : nullptr);
}

void ZQ_Synthesizer::refreshAllBindings()
{
    for (int controller = 0; controller < numControllers; ++controller)
        refreshBinding (controller);
}

// Message thread only, since otherTargets grows here. With 200 parameters, a parameter ID returns
// its index below 200, and the first other text becomes otherTargets[0], target 200, returned
// again for the same text later.
int ZQ_Synthesizer::targetIndexFor (const juce::String& text)
{
    const auto found = parameterIndex.find (text);

    if (found != parameterIndex.end())
        return found->second;

    auto index = otherTargets.indexOf (text);

    if (index < 0)
    {
        otherTargets.add (text);
        index = otherTargets.size() - 1;
    }

    return (int) learnParameters.size() + index;
}

// Inverse of targetIndexFor: with 200 parameters, 203 gives otherTargets[3].
juce::String ZQ_Synthesizer::targetText (int target) const
{
    if (auto* parameter = parameterFor (target))
        return parameter->paramID;

    return otherTargets[target - (int) learnParameters.size()];
}

juce::RangedAudioParameter* ZQ_Synthesizer::parameterFor (int target) const noexcept
{
    // Negative numbers and otherTargets numbers both give null, so learnController binds null for
    // a target that names no parameter.
    return juce::isPositiveAndBelow (target, (int) learnParameters.size()) ? learnParameters[(size_t) target] : nullptr;
}
