/*
 * Exercises the synthesizer's voice allocation, MIDI routing and MIDI learn. The fixture builds
 * one synthesizer from test parameters, a 128-entry learn table and an options tree. The
 * synthesizer gets one sound covering notes 0 to 126 and numbered recording voices that append
 * lines such as "v0 start 60" to a shared log. Tests drive it by calling noteOn directly or by
 * rendering MIDI blocks, then check the log, voice state, parameter values and tree properties.
 * Learn tests arm through the options tree, send a controller, then call timerCallback so the
 * message-thread side writes the learn table.
 */
#include "engine/synth/ZQ_Synthesizer.h"
#include "engine/voice/GlobalVoice.h"
#include "engine/synth/ZQ_SamplerSound.h"
#include "processor/ParameterLayout.h"
#include "unit/engine/synth/RecordingVoice.h"
#include "unit/support/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{
const juce::Identifier learnEnable { ids::MIDI_LEARN_ENABLE };

// Records every property change of the trees it listens to, and whether it came on the
// message thread.
struct TreeLog : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // existsAndIsCurrentThread is false both when no MessageManager exists and when another
        // thread calls, so either case marks the line; the learn test expects unmarked lines, so
        // its tree writes must come from the message thread.
        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        lines.push_back (property.toString().toStdString() + "=" + tree.getProperty (property).toString().toStdString()
                         + (onMessageThread ? "" : " OFF MESSAGE THREAD"));
    }

    // One entry per change, written as "name=value" with the thread mark appended when it applies.
    Lines lines;
};

struct CountingParameterListener : juce::AudioProcessorParameter::Listener
{
    // Counts every value notification, including one that repeats the current value; gestures are
    // ignored.
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
};

struct SynthFixture : ::testing::Test
{
    // Builds the learn table and options that build() hands to the synthesizer, so tests that edit
    // them before build() change what it starts from.
    SynthFixture()
    {
        juce::ValueTree learnTable (ids::MIDI_LEARN);

        // One child per controller number in order, because boundId indexes children by
        // controller; "-1" is what the tests read as unbound.
        for (int i = 0; i < 128; ++i)
            learnTable.appendChild (juce::ValueTree (ids::CC_NUMBER).setProperty (ids::CTRL_ID, "-1", nullptr), nullptr);

        settings.appendChild (learnTable, nullptr);
        options.setProperty (ids::LAST_KNOB_IDX, "-1", nullptr);
        // Save requests count up from 1, so one learn leaves 2 and three learns leave 4; saveCount
        // reads this counter.
        options.setProperty (ids::SAVE_SETTINGS, "1", nullptr);
    }

    void build (int numVoices)
    {
        // The restart callback records 0-based LFO indices, so LFO1..LFO4 appear as 0..3. heldKeys
        // is passed by address, and the synthesizer reads it at each block start.
        synth = std::make_shared<ZQ_Synthesizer> (
            params.state, settings, customData, options, [this] (int lfo)
            { restarts.push_back (lfo); },
            &heldKeys);
        // The GlobalVoice receives the synthesizer's own controller table, so both read the same
        // vector; one test checks the pointers are equal.
        globalVoice = std::make_shared<GlobalVoice> (params.state, customData, synth->getControllerValues(), settings, params.table, params.modMatrixIndex);
        synth->setGlobalVoice (globalVoice);
        synth->setNoteStealingEnabled (true);
        // Setting the rate stops any sounding voice; here none exist yet.
        synth->setCurrentPlaybackSampleRate (44100.0);

        juce::BigInteger notes;
        // setRange sets 127 bits starting at 0, so the sound covers notes 0 to 126; tests use note
        // 127 to hit no sound.
        notes.setRange (0, 127, true);
        synth->addSound (new ZQ_SamplerSound ("Oscillator 1", std::make_shared<juce::AudioBuffer<float>>(), notes));

        for (int i = 0; i < numVoices; ++i)
            voices.push_back (static_cast<synthtest::RecordingVoice*> (synth->addVoice (new synthtest::RecordingVoice (i, log))));

        // Drops anything logged while voices were added, so each test's log starts empty.
        log.clear();
    }

    void render (const juce::MidiBuffer& midi, int numSamples = 64)
    {
        // A fresh stereo buffer per block; tests check state, never audio.
        juce::AudioBuffer<float> buffer (2, numSamples);
        synth->renderNextBlock (buffer, midi, 0, numSamples);
    }

    void play (const juce::MidiMessage& m, int numSamples = 64)
    {
        juce::MidiBuffer midi;
        // Offset 0 makes the event act at the start of the block.
        midi.addEvent (m, 0);
        render (midi, numSamples);
    }

    // Renders one block on a thread of its own, as the audio device would.
    void playOnAudioThread (const juce::MidiMessage& m)
    {
        // The capture by reference is valid because join waits here, which also finishes the block
        // before any assertion runs.
        std::thread audio ([&]
                           { play (m); });
        audio.join();
    }

    juce::String boundId (int controller) const
    {
        // Child index equals controller number; returns the bound control id, or "-1" when
        // unbound.
        return settings.getChildWithName (ids::MIDI_LEARN).getChild (controller).getProperty (ids::CTRL_ID).toString();
    }

    int saveCount() const { return (int) options.getProperty (ids::SAVE_SETTINGS); }

    void setLfoResets (bool lfo1, bool lfo2, bool lfo3, bool lfo4)
    {
        // The reset switches are plain parameter values, 1 for on and 0 for off.
        params.set ("LFO1_RESET", lfo1 ? 1.0f : 0.0f);
        params.set ("LFO2_RESET", lfo2 ? 1.0f : 0.0f);
        params.set ("LFO3_RESET", lfo3 ? 1.0f : 0.0f);
        params.set ("LFO4_RESET", lfo4 ? 1.0f : 0.0f);
    }

    // The whole learn request: choose the control, arm, move the controller, let the timer
    // write the trees.
    void learn (int controller, const juce::String& id, int value = 64)
    {
        // Control first, then the switch, in the same order the request handler uses; setting the
        // switch starts the learn timer.
        options.setProperty (ids::LAST_KNOB_IDX, id, nullptr);
        options.setProperty (learnEnable, 1, nullptr);
        play (juce::MidiMessage::controllerEvent (1, controller, value));
        // Called directly so the test needs no message loop.
        synth->timerCallback();
    }

    // Cutoff and resonance are the learn targets. Tests show controller value 127 drives them to
    // 100 and value 0 drives them to -100. The four reset flags feed setLfoResets.
    synthtest::TestParameters params { { "FIL_CUTOFF1", "FIL_RESO1", "LFO1_RESET", "LFO2_RESET", "LFO3_RESET", "LFO4_RESET" }, false };
    juce::ValueTree settings { "DATA" };
    juce::ValueTree customData { ids::CUSTOM_DATA };
    juce::ValueTree options { ids::OPTIONS };
    int heldKeys = 0;
    std::vector<int> restarts;
    Lines log;
    std::shared_ptr<ZQ_Synthesizer> synth;
    std::shared_ptr<GlobalVoice> globalVoice;
    std::vector<synthtest::RecordingVoice*> voices;
};
} // namespace

//==============================================================================
TEST_F (SynthFixture, reStruckNoteReleasesAndMovesToAFreeVoice)
{
    build (2);
    synth->noteOn (1, 60, 1.0f);
    synth->noteOn (1, 60, 1.0f);
    // The re-struck 60 releases v0 and takes the free v1 instead of retriggering v0.
    EXPECT_EQ (log, (Lines { "v0 start 60", "v0 release", "v1 start 60" }));

    // All busy: both 60s are released, and the oldest voice playing 60 takes the note.
    log.clear();
    // No voice is free, so both voices holding 60 release and the older voice v0 is restarted.
    synth->noteOn (1, 60, 1.0f);
    EXPECT_EQ (log, (Lines { "v0 release", "v1 release", "v0 start 60" }));
}

TEST_F (SynthFixture, stealsWhateverTheStealingFlagSays)
{
    build (1);
    // With the flag off, the single busy voice is still taken by note 64.
    synth->setNoteStealingEnabled (false);
    synth->noteOn (1, 60, 1.0f);
    synth->noteOn (1, 64, 1.0f);
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 64);
    EXPECT_EQ (voices[0]->getCurrentlyPlayingSound().get(), synth->getSound (0).get());
}

TEST_F (SynthFixture, notesOnAnyChannelAndNoteOffOnItsOwn)
{
    build (2);
    // Velocity 0.5 is stored as MIDI byte 64, which reads back as 64/127 ≈ 0.504, hence the
    // tolerance.
    play (juce::MidiMessage::noteOn (5, 60, 0.5f));
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 60);
    EXPECT_TRUE (voices[0]->isPlayingChannel (5));
    EXPECT_NEAR (voices[0]->lastVelocity, 0.5f, 0.01f);

    log.clear();
    // A note-off on another channel matches no voice.
    play (juce::MidiMessage::noteOff (6, 60));
    EXPECT_TRUE (log.empty());
    play (juce::MidiMessage::noteOff (5, 60));
    EXPECT_EQ (log, (Lines { "v0 release" }));
}

TEST_F (SynthFixture, noteOutsideTheSetStartsNoVoiceButRestartsTheLfos)
{
    build (2);
    setLfoResets (true, true, true, true);
    // Note 127 has no sound, yet with heldKeys at 0 all four enabled LFOs restart.
    synth->noteOn (1, 127, 1.0f);
    EXPECT_TRUE (log.empty());
    EXPECT_FALSE (voices[0]->isVoiceActive());
    EXPECT_EQ (restarts, (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F (SynthFixture, lfosRestartOnlyWhenNoKeyWasHeldAtTheBlockStart)
{
    build (4);
    setLfoResets (true, true, false, true);

    juce::MidiBuffer twoNotes;
    twoNotes.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // Both note-ons fall inside one 64-sample block, at samples 0 and 40.
    twoNotes.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 40);

    // No key held when the block began: each note-on of the block restarts LFOs 1, 2 and 4.
    heldKeys = 0;
    // heldKeys is read once per block, so the note at sample 40 restarts the LFOs too. LFO3 is
    // off, giving 0, 1, 3 twice.
    render (twoNotes);
    EXPECT_EQ (restarts, (std::vector<int> { 0, 1, 3, 0, 1, 3 }));

    // A key held at the block start: no restart.
    restarts.clear();
    heldKeys = 1;
    play (juce::MidiMessage::noteOn (1, 67, 1.0f));
    EXPECT_TRUE (restarts.empty());
}

TEST_F (SynthFixture, pitchWheelAndPressureGoToGlobalVoice)
{
    build (1);

    // Mapping is wheel * 2 / 16383 - 1: 0 gives -1, 16383 gives 1, and 8192 gives 16384/16383 - 1
    // = 1/16383, about 6.1e-5.
    for (const auto& [wheel, expected] : { std::pair { 0, -1.0 }, std::pair { 16383, 1.0 }, std::pair { 8192, 8192.0 * 2.0 / 16383.0 - 1.0 } })
    {
        play (juce::MidiMessage::pitchWheel (3, wheel));
        EXPECT_EQ (globalVoice->pitchWheel.load(), expected) << wheel;
    }

    // The loop ends on 8192, so the stored value is the slightly positive centre.
    EXPECT_NEAR (globalVoice->pitchWheel.load(), 1.0 / 16383.0, 1.0e-15) << "the centre is not 0";

    // The next voice start receives the channel's last wheel position.
    play (juce::MidiMessage::noteOn (3, 60, 1.0f));
    // The voice receives channel 3's raw 14-bit wheel value, not the scaled one.
    EXPECT_EQ (voices[0]->lastPitchWheel, 8192);

    // Polyphonic aftertouch and channel pressure set one value; the last message wins.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::aftertouchChange (2, 40, 127), 0);
    // Different channels and message kinds feed one pressure value, so the event at sample 50
    // decides: 0 here, 127/127 = 1 below.
    midi.addEvent (juce::MidiMessage::channelPressureChange (9, 0), 50);
    render (midi);
    EXPECT_EQ (globalVoice->pressure.load(), 0.0);

    midi.clear();
    midi.addEvent (juce::MidiMessage::channelPressureChange (9, 0), 0);
    midi.addEvent (juce::MidiMessage::aftertouchChange (2, 40, 127), 50);
    render (midi);
    EXPECT_EQ (globalVoice->pressure.load(), 1.0);
}

TEST_F (SynthFixture, controllersFillTheTableAndPedalsHoldNothing)
{
    build (2);
    const auto& table = *synth->getControllerValues();
    EXPECT_EQ (table.size(), 128u);
    EXPECT_EQ (synth->getControllerValues(), globalVoice->getControllerValues());

    play (juce::MidiMessage::controllerEvent (1, 74, 127));
    // Channel 16 lands in the same table; controllers are not kept per channel.
    play (juce::MidiMessage::controllerEvent (16, 1, 64));
    EXPECT_EQ (table[74], 1.0);
    // Stored as a float quotient widened to double, so exact equality needs the same float
    // expression.
    EXPECT_EQ (table[1], (double) (64.0f / 127.0f));
    EXPECT_EQ (globalVoice->getControllerValue (1), table[1]);

    // Sustain, sostenuto and soft pedal are plain controllers: stored, and nothing is held.
    play (juce::MidiMessage::noteOn (1, 60, 1.0f));
    play (juce::MidiMessage::controllerEvent (1, 64, 127));
    play (juce::MidiMessage::controllerEvent (1, 66, 127));
    play (juce::MidiMessage::controllerEvent (1, 67, 127));
    EXPECT_EQ (table[64], 1.0);
    EXPECT_EQ (table[66], 1.0);
    EXPECT_EQ (table[67], 1.0);
    // Pedal values are stored, but the voice never sees the sustain pedal as down.
    EXPECT_FALSE (voices[0]->isSustainPedalDown());
    log.clear();
    play (juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (log, (Lines { "v0 release" })) << "no controllerMoved calls, the note-off releases";
}

TEST_F (SynthFixture, allNotesOffAndAllSoundOffStopTheChannelOnly)
{
    build (3);
    synth->noteOn (1, 60, 1.0f);
    synth->noteOn (2, 62, 1.0f);

    // 123 is all notes off and 120 is all sound off. On channel 1 either one releases only v0,
    // leaving the channel 2 note, and each stores 0 whatever value was sent.
    for (int controller : { 123, 120 })
    {
        log.clear();
        play (juce::MidiMessage::controllerEvent (1, controller, 100));
        EXPECT_EQ (log, (Lines { "v0 release" })) << controller;
        EXPECT_EQ ((*synth->getControllerValues())[(size_t) controller], 0.0) << controller;
    }
}

TEST_F (SynthFixture, rateChangeStopsEveryVoice)
{
    build (2);
    synth->noteOn (1, 60, 1.0f);
    synth->noteOn (1, 64, 1.0f);
    log.clear();
    synth->setCurrentPlaybackSampleRate (96000.0);
    EXPECT_FALSE (voices[0]->isVoiceActive());
    EXPECT_FALSE (voices[1]->isVoiceActive());
    // The new rate also reaches the voices.
    EXPECT_EQ (voices[1]->getSampleRate(), 96000.0);
}

TEST_F (SynthFixture, noteOffForAStolenVoicesPendingNoteLeavesNoHangingNote)
{
    build (1);
    auto& voice = *voices[0];

    // 64 steals the voice that sounds 60: it waits while 60 fades quickly.
    synth->noteOn (1, 60, 1.0f);
    // One voice, stealing on: 64 takes the voice and waits as pending while 60 fades.
    synth->noteOn (1, 64, 1.0f);
    EXPECT_TRUE (voice.hasPending);
    EXPECT_EQ (voice.getCurrentlyPlayingNote(), 64);

    // Its note-off arrives before 60 has faded: it reaches this voice with the key up.
    log.clear();
    // 16 samples is too short for the fade to end, so the note-off reaches the voice while 64 is
    // still pending.
    play (juce::MidiMessage::noteOff (1, 64), 16);
    EXPECT_EQ (log, (Lines { "v0 release" }));
    EXPECT_FALSE (voice.isKeyDown());

    // Once the fade ends the voice is free, not playing a note nobody holds.
    render ({}, 256);
    EXPECT_FALSE (voice.isVoiceActive());
    EXPECT_FALSE (voice.sounding);

    // With the key still held the waiting note starts when the fade ends.
    synth->noteOn (1, 60, 1.0f);
    // With 60 held and then stolen by 67, the pending 67 starts once the fade ends because its key
    // is still down.
    synth->noteOn (1, 67, 1.0f);
    render ({}, 256);
    EXPECT_TRUE (voice.sounding);
    EXPECT_EQ (voice.playingNote, 67);
    EXPECT_TRUE (voice.isKeyDown());
}

//==============================================================================
TEST_F (SynthFixture, learnBindsOnTheAudioThreadAndSavesOnTheMessageThread)
{
    build (1);
    TreeLog treeLog;
    // Both trees are watched so that any write from the audio thread would show.
    settings.addListener (&treeLog);
    options.addListener (&treeLog);

    // Arm as the request handler does: the control, then the switch.
    options.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    options.setProperty (learnEnable, 1, nullptr);
    treeLog.lines.clear();

    // Value 127 learns and drives cutoff in the same message, all off the message thread.
    playOnAudioThread (juce::MidiMessage::controllerEvent (1, 74, 127));

    // The same message already drove the newly bound parameter; no tree was touched there.
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), 100.0f);
    EXPECT_TRUE (treeLog.lines.empty());
    // Still unbound in the table; the binding is queued until the timer runs.
    EXPECT_EQ (boundId (74), "-1");

    // The message thread's timer writes binding, save request and disarm, in that order.
    ASSERT_TRUE (synthtest::pumpUntil ([&]
                                       { return boundId (74) == "FIL_CUTOFF1"; }));
    // One write per property, in order; the save counter moves from 1 to 2.
    EXPECT_EQ (treeLog.lines, (Lines { "CTRL_ID=FIL_CUTOFF1", "SAVE_SETTINGS=2", "MIDI_LEARN_ENABLE=0" }));
    EXPECT_FALSE ((bool) options.getProperty (learnEnable));

    // Disarmed: the next controller drives the binding and learns nothing.
    treeLog.lines.clear();
    // Value 0 on the bound controller gives the lower end, -100.
    playOnAudioThread (juce::MidiMessage::controllerEvent (1, 74, 0));
    playOnAudioThread (juce::MidiMessage::controllerEvent (1, 75, 127));
    // The queue is empty, so this callback writes nothing.
    synth->timerCallback();
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), -100.0f);
    EXPECT_EQ (boundId (75), "-1");
    EXPECT_TRUE (treeLog.lines.empty());

    // Disarmed with nothing queued, the timer rests (nothing can be learnt); arming starts it.
    EXPECT_FALSE (synth->isTimerRunning());
    options.setProperty (learnEnable, 1, nullptr);
    EXPECT_TRUE (synth->isTimerRunning());
    options.setProperty (learnEnable, 0, nullptr);
    synth->timerCallback();
    EXPECT_FALSE (synth->isTimerRunning());

    // Detached before treeLog goes out of scope while the trees live on.
    settings.removeListener (&treeLog);
    options.removeListener (&treeLog);
}

TEST_F (SynthFixture, everyMessageOfABoundControllerNotifiesTheHost)
{
    build (1);
    // Learnt at value 0, and the listener is attached afterwards, so it counts only the two later
    // messages.
    learn (20, "FIL_RESO1", 0);
    CountingParameterListener listener;
    auto* parameter = params.state->getParameter ("FIL_RESO1");
    parameter->addListener (&listener);

    play (juce::MidiMessage::controllerEvent (1, 20, 0));
    play (juce::MidiMessage::controllerEvent (1, 20, 0));
    // Both messages carry the value already set, yet each notifies.
    EXPECT_EQ (listener.count, 2);
    parameter->removeListener (&listener);
}

TEST_F (SynthFixture, learningReplacesAControllersBindingAndKeepsAParametersOthers)
{
    build (1);
    learn (10, "FIL_CUTOFF1");
    // Relearning controller 10 replaces its binding instead of adding a second.
    learn (10, "FIL_RESO1");
    EXPECT_EQ (boundId (10), "FIL_RESO1");

    const auto cutoff = params.get ("FIL_CUTOFF1");
    play (juce::MidiMessage::controllerEvent (1, 10, 127));
    EXPECT_EQ (params.get ("FIL_RESO1"), 100.0f);
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), cutoff);

    learn (11, "FIL_RESO1");
    play (juce::MidiMessage::controllerEvent (1, 11, 0));
    EXPECT_EQ (params.get ("FIL_RESO1"), -100.0f);
    play (juce::MidiMessage::controllerEvent (1, 10, 127));
    EXPECT_EQ (params.get ("FIL_RESO1"), 100.0f);
    // 1 plus three learns.
    EXPECT_EQ (saveCount(), 4);
}

TEST_F (SynthFixture, learningANonParameterUnbindsAndStillSaves)
{
    build (1);
    learn (12, "FIL_CUTOFF1");
    // A "-1" control unbinds the controller, disarms, and still requests a save: 1 plus two learns
    // gives 3.
    learn (12, "-1");
    EXPECT_EQ (boundId (12), "-1");
    EXPECT_FALSE ((bool) options.getProperty (learnEnable));
    EXPECT_EQ (saveCount(), 3);

    const auto cutoff = params.get ("FIL_CUTOFF1");
    play (juce::MidiMessage::controllerEvent (1, 12, 127));
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), cutoff);

    // A control that is no parameter is stored as written and drives nothing.
    learn (13, "FIL_MODE1");
    EXPECT_EQ (boundId (13), "FIL_MODE1");
}

TEST_F (SynthFixture, controllers120And123AreNeverLearnt)
{
    build (1);
    options.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    options.setProperty (learnEnable, 1, nullptr);
    // Controllers 123 and 120 queue nothing, so the learn stays armed.
    play (juce::MidiMessage::controllerEvent (1, 123, 0));
    play (juce::MidiMessage::controllerEvent (1, 120, 0));
    synth->timerCallback();
    EXPECT_EQ (boundId (123), "-1");
    EXPECT_EQ (boundId (120), "-1");
    EXPECT_TRUE ((bool) options.getProperty (learnEnable));

    // Pedal controllers are learnt like any other.
    play (juce::MidiMessage::controllerEvent (1, 64, 127));
    synth->timerCallback();
    EXPECT_EQ (boundId (64), "FIL_CUTOFF1");
}

TEST_F (SynthFixture, forgetOneAndForgetAll)
{
    build (1);
    learn (10, "FIL_RESO1");
    learn (11, "FIL_RESO1");
    learn (12, "FIL_CUTOFF1");
    // Baseline after three learns, 4.
    const int saves = saveCount();

    // Clears every controller bound to resonance, 10 and 11, and leaves 12's binding alone.
    synth->clearMidiLearnFor ("FIL_RESO1");
    EXPECT_EQ (boundId (10), "-1");
    EXPECT_EQ (boundId (11), "-1");
    EXPECT_EQ (boundId (12), "FIL_CUTOFF1");
    EXPECT_EQ (saveCount(), saves) << "forgetting one requests no save";

    const auto reso = params.get ("FIL_RESO1");
    play (juce::MidiMessage::controllerEvent (1, 10, 127));
    EXPECT_EQ (params.get ("FIL_RESO1"), reso);

    // Learnt again and forgotten again.
    learn (10, "FIL_RESO1");
    synth->clearMidiLearnFor ("FIL_RESO1");
    EXPECT_EQ (boundId (10), "-1");

    synth->clearAllMidiLearn();
    // The relearn adds one save and clearAllMidiLearn adds one; clearMidiLearnFor adds none.
    EXPECT_EQ (saveCount(), saves + 2) << "one relearn, one forget-all";

    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (boundId (i), "-1") << i;

    const auto cutoff = params.get ("FIL_CUTOFF1");
    play (juce::MidiMessage::controllerEvent (1, 12, 0));
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), cutoff);
}

TEST_F (SynthFixture, followsTheTableItWasGivenAndItsLaterChanges)
{
    auto table = settings.getChildWithName (ids::MIDI_LEARN);
    // Bindings written before build() must be honoured from the first message.
    table.getChild (20).setProperty (ids::CTRL_ID, "FIL_RESO1", nullptr);
    table.getChild (21).setProperty (ids::CTRL_ID, "NOT_A_PARAMETER", nullptr);
    build (1);

    play (juce::MidiMessage::controllerEvent (1, 20, 127));
    EXPECT_EQ (params.get ("FIL_RESO1"), 100.0f);
    play (juce::MidiMessage::controllerEvent (1, 21, 127)); // ignored

    // Rebinding after construction takes effect on the next controller message.
    table.getChild (20).setProperty (ids::CTRL_ID, "FIL_CUTOFF1", nullptr);
    play (juce::MidiMessage::controllerEvent (1, 20, 0));
    EXPECT_EQ (params.get ("FIL_CUTOFF1"), -100.0f);
    EXPECT_EQ (params.get ("FIL_RESO1"), 100.0f);
}

TEST_F (SynthFixture, worksWithoutALearnTable)
{
    // With no learn table, learning and clearing must still run. The save is requested (1 to 2)
    // and learning is disarmed.
    settings.removeAllChildren (nullptr);
    build (1);
    options.setProperty (ids::LAST_KNOB_IDX, "FIL_CUTOFF1", nullptr);
    options.setProperty (learnEnable, 1, nullptr);
    play (juce::MidiMessage::controllerEvent (1, 30, 127));
    synth->timerCallback();
    EXPECT_EQ (saveCount(), 2);
    EXPECT_FALSE ((bool) options.getProperty (learnEnable));
    synth->clearAllMidiLearn();
    synth->clearMidiLearnFor ("FIL_CUTOFF1");
}

TEST (ZQ_SamplerSound, appliesToItsNoteSetOnEveryChannel)
{
    juce::BigInteger notes;
    notes.setRange (0, 127, true);
    // A null sample buffer; the name and root note do not depend on it.
    ZQ_SamplerSound sound ("Oscillator 1", nullptr, notes);
    EXPECT_EQ (sound.getName(), "Oscillator 1");
    EXPECT_EQ (sound.getRootNote(), 60);

    // 0 to 126 apply; 127 and values outside the MIDI range do not.
    for (const auto& [note, applies] : { std::pair { 0, true }, std::pair { 126, true }, std::pair { 127, false }, std::pair { -1, false }, std::pair { 500, false } })
        EXPECT_EQ (sound.appliesToNote (note), applies) << note;

    // Every channel applies, including out-of-range 0 and 17.
    for (int channel : { 0, 1, 16, 17 })
        EXPECT_TRUE (sound.appliesToChannel (channel));
}

TEST (ZQ_SynthesizerRealLayout, learntCutoffGoesToItsMaximumInTheSameMessage)
{
    ParameterLayoutHost host;
    auto state = host.parameters;

    juce::ValueTree settings ("DATA");
    juce::ValueTree learnTable (ids::MIDI_LEARN);

    for (int i = 0; i < 128; ++i)
        learnTable.appendChild (juce::ValueTree (ids::CC_NUMBER).setProperty (ids::CTRL_ID, "-1", nullptr), nullptr);

    settings.appendChild (learnTable, nullptr);
    juce::ValueTree options (ids::OPTIONS);
    options.setProperty (ids::SAVE_SETTINGS, "1", nullptr);
    int held = 0;

    // An empty restart callback and no held keys, against the real parameter layout.
    ZQ_Synthesizer synth (state, settings, juce::ValueTree (ids::CUSTOM_DATA), options, {}, &held);
    options.setProperty (ids::LAST_KNOB_IDX, ids::FIL_CUTOFF1, nullptr);
    options.setProperty (learnEnable, 1, nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 0);
    juce::AudioBuffer<float> buffer (2, 32);
    synth.renderNextBlock (buffer, midi, 0, 32);
    synth.timerCallback();

    auto* cutoff = state->getParameter (ids::FIL_CUTOFF1);
    // Normalised 1.0 is the parameter's maximum, reached in the same message that learnt it.
    EXPECT_EQ (cutoff->getValue(), 1.0f);
    EXPECT_EQ (learnTable.getChild (74).getProperty (ids::CTRL_ID).toString(), ids::FIL_CUTOFF1);
    EXPECT_EQ ((int) options.getProperty (ids::SAVE_SETTINGS), 2);
    // Disarming writes 0 to the switch.
    EXPECT_EQ (options.getProperty (learnEnable), juce::var (0));
}
