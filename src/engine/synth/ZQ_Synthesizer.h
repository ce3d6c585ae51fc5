#pragma once

#include <JuceHeader.h>

#include "engine/synth/Synthesiser.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class GlobalVoice;

/*  The instrument's synthesiser: note-on with the re-struck note released first and stealing
    always allowed, the restart of the global LFOs when no key was held, the table of the last
    value of every MIDI controller, pitch wheel and pressure into GlobalVoice, and MIDI learn.

    MIDI learn. The MIDI_LEARN table of the settings tree (child n: CTRL_ID of controller n) and
    the OPTIONS switch MIDI_LEARN_ENABLE with the chosen control LAST_KNOB_IDX are trees the
    audio thread must not touch. So the message thread mirrors them into atomics: a
    controller-to-parameter map and an armed learn target. On the audio thread a controller
    message binds the armed target, disarms, queues the binding in a lock-free FIFO and drives
    the bound parameter. A message-thread timer then writes CTRL_ID, counts SAVE_SETTINGS up
    and sets MIDI_LEARN_ENABLE to 0, in that order. The timer runs from the moment learning is
    armed until it is disarmed with no binding waiting or being queued (nothing can be learnt
    while it is disarmed).
*/
class ZQ_Synthesizer : public zq::Synthesiser, public juce::Timer, private juce::ValueTree::Listener
{
public:
    static constexpr int numControllers = 128;

    // restartGlobalLfo (n) restarts global LFO n (0-3); the processor wires it to its global
    // modulators once, here. heldKeyCount points at the processor's count of voices whose key
    // was down when the current block began (audio thread).
    ZQ_Synthesizer (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                    juce::ValueTree settings,
                    juce::ValueTree customData,
                    juce::ValueTree options,
                    std::function<void (int lfoIndex)> restartGlobalLfo,
                    const int* heldKeyCount);
    ~ZQ_Synthesizer() override;

    // Assigned by the processor right after it made GlobalVoice, before processing starts.
    void setGlobalVoice (std::shared_ptr<GlobalVoice> newGlobalVoice) { globalVoice = std::move (newGlobalVoice); }
    std::shared_ptr<GlobalVoice> getGlobalVoice() const noexcept { return globalVoice; }

    // The 128 controller values (value / 127), shared with GlobalVoice. Written only here, on
    // the audio thread.
    std::shared_ptr<std::vector<double>> getControllerValues() const noexcept { return controllerValues; }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleAftertouch (int midiChannel, int midiNoteNumber, int aftertouchValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

    // Audio thread: when learning is armed, binds the controller to the armed target and
    // disarms; the tree writes follow on the message thread.
    void learnController (int controllerNumber);

    // Message thread (request handler).
    void clearAllMidiLearn();
    void clearMidiLearnFor (juce::String parameterID);

    // Message thread: the timer writes the bindings learnt on the audio thread into the trees.
    void timerCallback() override;

protected:
    void startVoice (zq::SynthesiserVoice* voice, zq::SynthesiserSound* sound, int midiChannel, int midiNoteNumber, float velocity) override;

private:
    struct LearnEvent
    {
        int controller = 0;
        int target = 0;
    };

    static constexpr int learnQueueSize = 32;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    void writeLearntBindings();
    void updateArmedTarget();
    void refreshBinding (int controller);
    void refreshAllBindings();
    int targetIndexFor (const juce::String& text);
    juce::String targetText (int target) const;
    juce::RangedAudioParameter* parameterFor (int target) const noexcept;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<std::vector<double>> controllerValues; // audio thread writes and reads
    juce::ValueTree midiLearnTable;
    juce::ValueTree customData;
    std::shared_ptr<GlobalVoice> globalVoice;
    juce::ValueTree options;
    std::function<void (int)> restartGlobalLfo;
    const int* heldKeyCount = nullptr;

    // Learn targets, fixed at construction: every parameter, by index. Read on both threads.
    std::vector<juce::RangedAudioParameter*> learnParameters;
    std::unordered_map<juce::String, int> parameterIndex;
    // Targets that name no parameter ("-1" or another control's ID): message thread only.
    juce::StringArray otherTargets;

    // The parameter each controller drives (null: none). Message thread mirrors the table;
    // the audio thread reads it and writes a new binding.
    std::array<std::atomic<juce::RangedAudioParameter*>, numControllers> boundParameters;
    // The armed learn target (-1: disarmed). Message thread arms, audio thread takes it.
    std::atomic<int> armedTarget { -1 };
    // Audio thread: raised from before it takes the armed target until its binding is queued,
    // so the timer never stops between the two.
    std::atomic<bool> learning { false };

    // Bindings learnt on the audio thread (producer), written to the trees by the message
    // thread (consumer).
    juce::AbstractFifo learnFifo { learnQueueSize };
    std::array<LearnEvent, learnQueueSize> learnEvents;
    juce::CriticalSection learnReadLock; // orders readers off the audio thread; never taken by it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Synthesizer)
};
