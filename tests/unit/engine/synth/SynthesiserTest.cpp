/*
 * Checks the synthesiser base in three ways: how its render loop cuts a block around MIDI events,
 * which handler each kind of message reaches, and how notes are given to and taken from voices.
 * The render-loop tests use subclasses that override the dispatch and render hooks so that they
 * log calls instead of sounding. The voice tests build a zq::Synthesiser whose RecordingVoice
 * instances all append to the fixture's one log, so the order of start, release, stop and rate
 * lines across voices can be compared as a whole. Most voice tests call noteOn and noteOff
 * directly. They go through renderNextBlock only when the path from raw MIDI matters.
 */
#include "engine/synth/Synthesiser.h"
#include "unit/engine/synth/RecordingVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{
// Logs the render loop's sub-blocks and dispatches instead of playing anything.
struct SplitLoggingSynth : zq::Synthesiser
{
    using zq::Synthesiser::renderVoices;

    // Replaces the base's dispatch, so each event shows up only as its sample position and the
    // message bytes are never looked at.
    void handleMidiBytes (const juce::uint8*, int, int samplePosition) override
    {
        log.push_back ("event " + std::to_string (samplePosition));
    }

    // Logs each sub-block the loop asks for and writes nothing to the buffer.
    void renderVoices (juce::AudioBuffer<float>&, int start, int count) override
    {
        log.push_back ("render " + std::to_string (start) + " " + std::to_string (count));
    }

    Lines log;
};

// Each test calls build first. voices keeps the pointers that addVoice returns, cast back to
// RecordingVoice so that tests can read pending notes and other test state.
struct BaseSynthFixture : ::testing::Test
{
    void build (int numVoices)
    {
        synth.setCurrentPlaybackSampleRate (44100.0);
        synth.addSound (new synthtest::TestSound());

        for (int i = 0; i < numVoices; ++i)
            voices.push_back (static_cast<synthtest::RecordingVoice*> (synth.addVoice (new synthtest::RecordingVoice (i, log))));

        // Each voice writes a rate line when it is added, and clearing here makes every test's log
        // start empty.
        log.clear();
    }

    // Runs the whole render loop over a fresh buffer, so events dispatch exactly as they would in
    // playback.
    void render (const juce::MidiBuffer& midi, int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        synth.renderNextBlock (buffer, midi, 0, numSamples);
    }

    // The message goes at sample 0, which the split cases show is dispatched before any render.
    void play (const juce::MidiMessage& m)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        render (midi);
    }

    zq::Synthesiser synth;
    std::vector<synthtest::RecordingVoice*> voices;
    Lines log;
};
} // namespace

TEST (SynthesiserRenderLoop, splitsTheBlockAtEventsAsSpecified)
{
    struct Case
    {
        const char* name;
        int start, count, channels;
        std::vector<int> positions;
        Lines expected;
    };

    // The 'later splits' case: the event at 40 forces a cut at 40. The event at 50 lies less than
    // 32 samples past that cut, so it is dispatched there without a new cut. The event at 80 is 40
    // past it, so the block is cut again and the last 20 samples render after it. The first cut
    // has no such minimum, as the cases at 1 and 5 show. Events at or after start + count are
    // dispatched once after the last render. Events before start are dropped.
    const Case cases[] = {
        { "event at 0 before any render", 0, 100, 2, { 0 }, { "event 0", "render 0 100" } },
        { "event at 1 splits after one sample", 0, 100, 2, { 1 }, { "render 0 1", "event 1", "render 1 99" } },
        { "event 10 after a split waits for it", 0, 100, 2, { 1, 11 }, { "render 0 1", "event 1", "event 11", "render 1 99" } },
        { "later splits are 32 apart", 0, 100, 2, { 40, 50, 80 }, { "render 0 40", "event 40", "event 50", "render 40 40", "event 80", "render 80 20" } },
        { "event at 0 keeps the first split short", 0, 100, 2, { 0, 5 }, { "event 0", "render 0 5", "event 5", "render 5 95" } },
        { "event at the end is dispatched once", 0, 100, 2, { 100 }, { "render 0 100", "event 100" } },
        { "events after the end are dispatched once each", 0, 100, 2, { 30, 150, 200 }, { "render 0 30", "event 30", "render 30 70", "event 150", "event 200" } },
        { "events before the start are never dispatched", 10, 50, 2, { 5, 20 }, { "render 10 10", "event 20", "render 20 40" } },
        { "no channels: every event, no render", 0, 100, 0, { 0, 50, 120 }, { "event 0", "event 50", "event 120" } },
        { "no samples: every event", 0, 0, 2, { 0, 3 }, { "event 0", "event 3" } },
    };

    for (const auto& c : cases)
    {
        SplitLoggingSynth synth;
        juce::MidiBuffer midi;

        // The message content does not matter, because handleMidiBytes is overridden and only the
        // position is logged.
        for (auto position : c.positions)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), position);

        // The buffer is longer than any start + count used here, so every sub-block lies inside
        // it.
        juce::AudioBuffer<float> buffer (c.channels, 256);
        synth.renderNextBlock (buffer, midi, c.start, c.count);
        EXPECT_EQ (synth.log, c.expected) << c.name;
    }
}

TEST (SynthesiserRenderLoop, dispatchesMidiToTheHandlers)
{
    struct RecordingSynth : zq::Synthesiser
    {
        void noteOn (int ch, int note, float v) override { log.push_back ("on " + std::to_string (ch) + " " + std::to_string (note) + " " + std::to_string (v)); }
        void noteOff (int ch, int note, float, bool tail) override { log.push_back ("off " + std::to_string (ch) + " " + std::to_string (note) + (tail ? " tail" : "")); }
        void allNotesOff (int ch, bool tail) override { log.push_back ("all off " + std::to_string (ch) + (tail ? " tail" : "")); }
        // Logging the stored value as well shows that it has already been updated by the time the
        // handler runs, 16383 here.
        void handlePitchWheel (int ch, int v) override { log.push_back ("wheel " + std::to_string (ch) + " " + std::to_string (v) + " last " + std::to_string (getLastPitchWheelValue (ch))); }
        void handleController (int ch, int c, int v) override { log.push_back ("cc " + std::to_string (ch) + " " + std::to_string (c) + " " + std::to_string (v)); }
        void handleAftertouch (int ch, int n, int v) override { log.push_back ("poly " + std::to_string (ch) + " " + std::to_string (n) + " " + std::to_string (v)); }
        void handleChannelPressure (int ch, int v) override { log.push_back ("pressure " + std::to_string (ch) + " " + std::to_string (v)); }
        void handleProgramChange (int ch, int p) override { log.push_back ("program " + std::to_string (ch) + " " + std::to_string (p)); }
        Lines log;
    };

    RecordingSynth synth;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127), 0);
    // A note-on with velocity 0 is expected to arrive as a tail-off note-off.
    midi.addEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 0), 0);
    midi.addEvent (juce::MidiMessage::noteOff (3, 62), 0);
    midi.addEvent (juce::MidiMessage::allNotesOff (4), 0);
    // All-sound-off reaches allNotesOff with tail-off, the same as all-notes-off.
    midi.addEvent (juce::MidiMessage::allSoundOff (5), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (6, 16383), 0);
    midi.addEvent (juce::MidiMessage::aftertouchChange (7, 64, 100), 0);
    midi.addEvent (juce::MidiMessage::channelPressureChange (8, 90), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (9, 64, 127), 0);
    midi.addEvent (juce::MidiMessage::programChange (10, 5), 0);

    // Messages the synthesiser ignores reach no handler: a SysEx longer than a short message,
    // a clock tick, a song position.
    juce::HeapBlock<juce::uint8> sysex (300, true);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.get(), 300), 0);
    midi.addEvent (juce::MidiMessage::midiClock(), 0);
    midi.addEvent (juce::MidiMessage::songPositionPointer (64), 0);
    // This note comes after the ignored messages, to show that they do not stop the dispatch of
    // later events.
    midi.addEvent (juce::MidiMessage::noteOn (11, 70, (juce::uint8) 64), 0);

    juce::AudioBuffer<float> buffer (2, 16);
    synth.renderNextBlock (buffer, midi, 0, 16);

    // Velocity maps as value / 127, so 127 gives 1.0 and 64 gives 0.503937.
    const Lines expected {
        "on 2 60 1.000000", "off 2 61 tail", "off 3 62 tail", "all off 4 tail", "all off 5 tail", "wheel 6 16383 last 16383", "poly 7 64 100", "pressure 8 90", "cc 9 64 127", "program 10 5", "on 11 70 0.503937"
    };
    EXPECT_EQ (synth.log, expected);
}

TEST_F (BaseSynthFixture, oneVoiceIsTakenByTheNewNote)
{
    // One voice: a new note takes it.
    build (1);
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (1, 64, 1.0f);
    // The synthesiser records 64 at once, even though the still-sounding RecordingVoice holds it
    // as pending behind its quick release.
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 64);
}

TEST_F (BaseSynthFixture, twoHeldVoicesGiveUpTheHigherNote)
{
    build (2);
    synth.noteOn (1, 72, 1.0f); // oldest
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (1, 65, 1.0f);
    // Two held voices are each the lowest or highest note. The higher note, 72, gives way, so v0
    // now plays 65.
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 65);
    EXPECT_EQ (voices[1]->getCurrentlyPlayingNote(), 60);
}

TEST_F (BaseSynthFixture, samePitchThenReleasedThenUnheldThenOldest)
{
    build (4);
    synth.noteOn (1, 60, 1.0f); // v0, low
    synth.noteOn (1, 64, 1.0f); // v1
    synth.noteOn (1, 67, 1.0f); // v2
    synth.noteOn (1, 72, 1.0f); // v3, top

    // The oldest voice playing the requested note wins over everything.
    synth.noteOn (1, 67, 1.0f);
    EXPECT_EQ (voices[2]->getCurrentlyPlayingNote(), 67);
    // v2 was still sounding, so the voice holds 67 as a pending note instead of restarting.
    EXPECT_EQ (voices[2]->hasPending ? 1 : 0, 1);

    // A released voice that is neither lowest nor highest goes before older held ones.
    synth.noteOff (1, 67, 0.0f, true); // v2 released (still sounding)
    synth.noteOn (1, 62, 1.0f);
    EXPECT_EQ (voices[2]->getCurrentlyPlayingNote(), 62);

    // All held: the oldest unprotected voice (v1), never the lowest (v0) or highest (v3).
    synth.noteOn (1, 70, 1.0f);
    EXPECT_EQ (voices[1]->getCurrentlyPlayingNote(), 70);
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 60);
    EXPECT_EQ (voices[3]->getCurrentlyPlayingNote(), 72);

    // Released lowest and highest notes lose their protection.
    synth.noteOff (1, 60, 0.0f, true);
    synth.noteOn (1, 50, 1.0f);
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 50);
}

TEST_F (BaseSynthFixture, aSoundingVoiceGetsTheNewNoteWithoutAStop)
{
    build (1);
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (1, 64, 0.5f);
    // No stop line appears between the starts, because the voice is handed the new note while it
    // still sounds.
    EXPECT_EQ (log, (Lines { "v0 start 60", "v0 start 64" }));
    EXPECT_EQ (voices[0]->getCurrentlyPlayingNote(), 64);

    // The old note's note-off no longer reaches the voice.
    log.clear();
    synth.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (log.empty());

    // Only voices of the note-off's own channel are released.
    synth.noteOff (2, 64, 0.0f, true);
    EXPECT_TRUE (log.empty());
    synth.noteOff (1, 64, 0.0f, true);
    EXPECT_EQ (log, (Lines { "v0 release" }));
}

TEST_F (BaseSynthFixture, rateChangeStopsEveryVoiceWithoutTailOff)
{
    build (3);
    EXPECT_EQ (synth.getSampleRate(), 44100.0);
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (2, 62, 1.0f);
    log.clear();

    synth.setCurrentPlaybackSampleRate (48000.0);
    // Every voice, playing or idle, is stopped without tail-off before any voice is given the new
    // rate.
    EXPECT_EQ (log, (Lines { "v0 stop", "v1 stop", "v2 stop", "v0 rate 48000", "v1 rate 48000", "v2 rate 48000" }));
    EXPECT_FALSE (voices[0]->isVoiceActive());
    EXPECT_FALSE (voices[1]->isVoiceActive());

    // The same rate, or one within the tolerance, changes nothing.
    log.clear();
    synth.setCurrentPlaybackSampleRate (48000.0);
    // One step above 48000 lies within the tolerance, so no voice is stopped and the stored rate
    // stays exactly 48000.
    synth.setCurrentPlaybackSampleRate (std::nextafter (48000.0, 1.0e9));
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (synth.getSampleRate(), 48000.0);

    // A voice added later takes the synthesiser's rate.
    auto* added = synth.addVoice (new synthtest::RecordingVoice (9, log));
    EXPECT_EQ (added->getSampleRate(), 48000.0);
}

TEST_F (BaseSynthFixture, allNotesOffControllersReleaseTheChannel)
{
    build (3);
    synth.noteOn (1, 60, 1.0f);
    synth.noteOn (2, 62, 1.0f);
    synth.noteOn (1, 64, 1.0f);

    // Controller 123 and controller 120 both release, with tail-off, only the channel-1 voices v0
    // and v2, and v1 on channel 2 is left alone. The second pass logs releases again because,
    // after one 64-sample block, the 1000-sample tail-offs from the first pass are still running.
    for (int controller : { 123, 120 })
    {
        log.clear();
        play (juce::MidiMessage::controllerEvent (1, controller, 0));
        EXPECT_EQ (log, (Lines { "v0 release", "v2 release" })) << controller;
    }
}

TEST_F (BaseSynthFixture, sustainPedalOfTheBaseHoldsNotes)
{
    // The base keeps the framework's pedals (the program's synthesiser does not use them).
    build (1);
    // With the pedal down before the note starts, the voice is marked as held by it.
    synth.handleController (1, 64, 127);
    synth.noteOn (1, 60, 1.0f);
    EXPECT_TRUE (voices[0]->isSustainPedalDown());
    log.clear();
    synth.noteOff (1, 60, 0.0f, true);
    // std::find is used instead of an exact log, because only the presence of the release line
    // matters.
    EXPECT_TRUE (std::find (log.begin(), log.end(), "v0 release") == log.end());
    // Lifting the pedal releases the note whose key went up while the pedal was down.
    synth.handleController (1, 64, 0);
    EXPECT_TRUE (std::find (log.begin(), log.end(), "v0 release") != log.end());
}

TEST_F (BaseSynthFixture, getVoiceOutsideTheListIsNull)
{
    build (2);
    // Indices below zero, or at or past the count, give null instead of a voice.
    EXPECT_EQ (synth.getVoice (-1), nullptr);
    EXPECT_EQ (synth.getVoice (2), nullptr);
    EXPECT_EQ (synth.getVoice (1), voices[1]);
    synth.clearVoices();
    EXPECT_EQ (synth.getNumVoices(), 0);
    EXPECT_EQ (synth.getVoice (0), nullptr);
}

TEST_F (BaseSynthFixture, replaceVoicesSwapsTheWholeListAndHandsBackTheOldOne)
{
    build (2);
    synth.setCurrentPlaybackSampleRate (48000.0);
    synth.noteOn (1, 60, 1.0f);

    juce::OwnedArray<zq::SynthesiserVoice> fresh;

    for (int i = 0; i < 5; ++i)
        fresh.add (new synthtest::RecordingVoice (10 + i, log));

    // Every voice moves out of fresh, the previous list comes back to the caller, and the new
    // voices take the current 48000 rate.
    auto old = synth.replaceVoices (fresh);
    EXPECT_EQ (old.size(), 2);
    EXPECT_EQ (old[0], voices[0]);
    EXPECT_TRUE (fresh.isEmpty());
    ASSERT_EQ (synth.getNumVoices(), 5);
    EXPECT_EQ (synth.getVoice (4)->getSampleRate(), 48000.0);

    // The new list plays and steals at once.
    for (int note = 60; note < 67; ++note)
        synth.noteOn (1, note, 1.0f);

    int active = 0;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;

    // Seven notes on five voices make the last two notes steal, so all five new voices end up
    // active.
    EXPECT_EQ (active, 5);
}
