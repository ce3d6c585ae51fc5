#pragma once

// A voice for synthesiser tests. It writes what happens to it into a shared log, and it
// behaves like the sampler voice in the ways the synthesiser depends on: a tail-off stop
// releases for `releaseSamples` samples and then frees the voice; a note that arrives while
// the voice still sounds waits (pending) until a quick release of `quickReleaseSamples` ends;
// a tail-off stop while a note waits and its key is no longer down drops the waiting note.

#include "engine/synth/Synthesiser.h"

#include <string>
#include <vector>

namespace synthtest
{
struct TestSound : zq::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

struct RecordingVoice : zq::SynthesiserVoice
{
    RecordingVoice (int voiceId, std::vector<std::string>& sharedLog)
        : id (voiceId), log (sharedLog) {}

    bool canPlaySound (zq::SynthesiserSound*) override { return true; }

    void startNote (int note, float velocity, zq::SynthesiserSound*, int pitchWheel) override
    {
        write ("start " + std::to_string (note));
        lastVelocity = velocity;
        lastPitchWheel = pitchWheel;

        if (sounding)
        {
            hasPending = true;
            pendingNote = note;
            releaseLeft = quickReleaseSamples;
            return;
        }

        sounding = true;
        playingNote = note;
        releaseLeft = -1;
    }

    void stopNote (float, bool allowTailOff) override
    {
        write (allowTailOff ? "release" : "stop");

        if (allowTailOff)
        {
            if (hasPending && ! isKeyDown())
                hasPending = false;

            if (releaseLeft < 0)
                releaseLeft = releaseSamples;

            return;
        }

        sounding = false;
        releaseLeft = -1;

        if (hasPending)
        {
            hasPending = false;
            startNote (pendingNote, lastVelocity, nullptr, lastPitchWheel);
        }
        else
        {
            playingNote = -1;
            clearCurrentNote();
        }
    }

    void pitchWheelMoved (int) override {}
    void controllerMoved (int controller, int) override { write ("controller " + std::to_string (controller)); }

    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override
    {
        if (logRenders)
            write ("render " + std::to_string (startSample) + " " + std::to_string (numSamples));

        if (releaseLeft >= 0)
        {
            releaseLeft -= numSamples;

            if (releaseLeft <= 0)
                stopNote (0.0f, false);
        }
    }

    void setCurrentPlaybackSampleRate (double rate) override
    {
        zq::SynthesiserVoice::setCurrentPlaybackSampleRate (rate);
        write ("rate " + std::to_string ((int) rate));
    }

    void write (const std::string& text) { log.push_back ("v" + std::to_string (id) + " " + text); }

    int id;
    std::vector<std::string>& log;
    bool logRenders = false;
    bool sounding = false;
    int playingNote = -1;
    bool hasPending = false;
    int pendingNote = -1;
    int releaseLeft = -1;
    int releaseSamples = 1000;
    int quickReleaseSamples = 100;
    float lastVelocity = 0.0f;
    int lastPitchWheel = 0;
};
} // namespace synthtest
