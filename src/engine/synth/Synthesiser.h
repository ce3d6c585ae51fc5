#pragma once

#include <JuceHeader.h>

/*  The polyphonic voice machinery: sounds, voice slots and the synthesiser that owns them,
    dispatches MIDI between voice renders and allocates and steals voices.

    Built like the framework's synthesiser, with these differences: startVoice is virtual and
    hands a still sounding voice its new note without stopping it first (the voice decides
    what to do with it); the base noteOn plays only the first sound; an event at or after the
    end of the rendered range is dispatched exactly once; the sample-rate check is tolerant.

    Threads: the audio thread renders and dispatches under `lock` for a whole block; the
    message thread takes the same lock to add or clear voices and to change the rate.
*/
namespace zq
{
class SynthesiserSound : public juce::ReferenceCountedObject
{
protected:
    SynthesiserSound() = default;

public:
    ~SynthesiserSound() override = default;

    virtual bool appliesToNote (int midiNoteNumber) = 0;
    virtual bool appliesToChannel (int midiChannel) = 0;

    using Ptr = juce::ReferenceCountedObjectPtr<SynthesiserSound>;

private:
    JUCE_LEAK_DETECTOR (SynthesiserSound)
};

//==============================================================================
class SynthesiserVoice
{
public:
    SynthesiserVoice() = default;
    virtual ~SynthesiserVoice() = default;

    // The note being played, or -1 when the voice is free.
    int getCurrentlyPlayingNote() const noexcept { return currentlyPlayingNote; }
    SynthesiserSound::Ptr getCurrentlyPlayingSound() const noexcept { return currentlyPlayingSound; }

    virtual bool canPlaySound (SynthesiserSound*) = 0;
    virtual void startNote (int midiNoteNumber, float velocity, SynthesiserSound* sound, int currentPitchWheelPosition) = 0;
    virtual void stopNote (float velocity, bool allowTailOff) = 0;
    virtual bool isVoiceActive() const;
    virtual void pitchWheelMoved (int newPitchWheelValue) = 0;
    virtual void controllerMoved (int controllerNumber, int newControllerValue) = 0;
    virtual void aftertouchChanged (int newAftertouchValue);
    virtual void channelPressureChanged (int newChannelPressureValue);
    virtual void renderNextBlock (juce::AudioBuffer<double>& outputBuffer, int startSample, int numSamples);
    virtual void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) = 0;
    virtual void setCurrentPlaybackSampleRate (double newRate);
    virtual bool isPlayingChannel (int midiChannel) const;

    double getSampleRate() const noexcept { return currentSampleRate; }

    bool isKeyDown() const noexcept { return keyIsDown; }
    void setKeyDown (bool isNowDown) noexcept { keyIsDown = isNowDown; }
    bool isSustainPedalDown() const noexcept { return sustainPedalDown; }
    void setSustainPedalDown (bool isNowDown) noexcept { sustainPedalDown = isNowDown; }
    bool isSostenutoPedalDown() const noexcept { return sostenutoPedalDown; }
    void setSostenutoPedalDown (bool isNowDown) noexcept { sostenutoPedalDown = isNowDown; }

    // Active, and neither the key nor a pedal holds the note.
    bool isPlayingButReleased() const noexcept
    {
        return isVoiceActive() && ! (isKeyDown() || isSostenutoPedalDown() || isSustainPedalDown());
    }

    // Compared as unsigned note-on times: smaller is older.
    bool wasStartedBefore (const SynthesiserVoice& other) const noexcept;

protected:
    // Frees the voice (note -1, no sound, channel 0); key and pedal flags stay. A voice calls
    // this when its sound has ended or when it is stopped without tail-off.
    void clearCurrentNote();

private:
    friend class Synthesiser;

    double currentSampleRate = 44100.0;
    int currentlyPlayingNote = -1;
    int currentPlayingMidiChannel = 0;
    juce::uint32 noteOnTime = 0;
    SynthesiserSound::Ptr currentlyPlayingSound;
    bool keyIsDown = false;
    bool sustainPedalDown = false;
    bool sostenutoPedalDown = false;
    juce::AudioBuffer<float> tempBuffer;

    JUCE_LEAK_DETECTOR (SynthesiserVoice)
};

//==============================================================================
class Synthesiser
{
public:
    Synthesiser();
    virtual ~Synthesiser();

    // Message thread. Each takes the lock.
    void clearVoices();
    int getNumVoices() const noexcept { return voices.size(); }
    SynthesiserVoice* getVoice (int index) const;
    SynthesiserVoice* addVoice (SynthesiserVoice* newVoice);
    // Swaps in a complete voice list under the lock (each voice takes the current rate) and
    // hands the old voices back, so the caller deletes them after the lock is released.
    juce::OwnedArray<SynthesiserVoice> replaceVoices (juce::OwnedArray<SynthesiserVoice>& newVoices);
    int getNumSounds() const noexcept { return sounds.size(); }
    SynthesiserSound::Ptr getSound (int index) const noexcept { return sounds[index]; }
    SynthesiserSound* addSound (const SynthesiserSound::Ptr& newSound);

    void setNoteStealingEnabled (bool shouldSteal);
    bool isNoteStealingEnabled() const noexcept { return shouldStealNotes; }

    // The re-entrant lock that guards the voices, the sounds and the render.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    virtual void noteOn (int midiChannel, int midiNoteNumber, float velocity);
    virtual void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff);
    virtual void allNotesOff (int midiChannel, bool allowTailOff);
    virtual void handlePitchWheel (int midiChannel, int wheelValue);
    virtual void handleController (int midiChannel, int controllerNumber, int controllerValue);
    virtual void handleAftertouch (int midiChannel, int midiNoteNumber, int aftertouchValue);
    virtual void handleChannelPressure (int midiChannel, int channelPressureValue);
    virtual void handleSustainPedal (int midiChannel, bool isDown);
    virtual void handleSostenutoPedal (int midiChannel, bool isDown);
    virtual void handleSoftPedal (int midiChannel, bool isDown);
    virtual void handleProgramChange (int midiChannel, int programNumber);

    // Stops every note without tail-off and passes the rate to the voices, when it differs.
    virtual void setCurrentPlaybackSampleRate (double sampleRate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Renders the voices between the block's MIDI events (audio thread, under the lock).
    // renderNextBlock only forwards to processNextBlock.
    void renderNextBlock (juce::AudioBuffer<float>& outputAudio, const juce::MidiBuffer& inputMidi, int startSample, int numSamples);

    template <typename FloatType>
    void processNextBlock (juce::AudioBuffer<FloatType>& outputAudio, const juce::MidiBuffer& inputMidi, int startSample, int numSamples);

    void stopVoice (SynthesiserVoice* voice, float velocity, bool allowTailOff);

protected:
    juce::CriticalSection lock;
    juce::OwnedArray<SynthesiserVoice> voices;
    juce::ReferenceCountedArray<SynthesiserSound> sounds;

    // Last pitch-wheel position of MIDI channels 1-16.
    int lastPitchWheelValues[16];

    virtual void renderVoices (juce::AudioBuffer<double>& outputAudio, int startSample, int numSamples);
    virtual void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples);
    virtual SynthesiserVoice* findFreeVoice (SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber, bool stealIfNoneAvailable) const;
    virtual SynthesiserVoice* findVoiceToSteal (SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const;
    virtual void startVoice (SynthesiserVoice* voice, SynthesiserSound* sound, int midiChannel, int midiNoteNumber, float velocity);
    // Dispatches a message to the handlers; forwards to handleMidiBytes.
    virtual void handleMidiEvent (const juce::MidiMessage&);

    // The render loop's dispatch, straight from the MIDI buffer's bytes (no message object is
    // built); the sample position is the event's time stamp.
    virtual void handleMidiBytes (const juce::uint8* data, int numBytes, int samplePosition);

    // Gives the voice its note: channel, note, a new note-on time, the sound, key down, no
    // sostenuto, the channel's sustain state. Does not call startNote.
    void assignNote (SynthesiserVoice& voice, SynthesiserSound* sound, int midiChannel, int midiNoteNumber);

    // The last pitch-wheel value of a channel 1-16; the centre (8192) for any other number.
    int getLastPitchWheelValue (int midiChannel) const noexcept;

private:
    double sampleRate = 0;
    juce::uint32 lastNoteOnCounter = 0;
    int minimumSubBlockSize = 32;
    bool subBlockSubdivisionIsStrict = false;
    bool shouldStealNotes = true;
    juce::BigInteger sustainPedalsDown;
    mutable juce::CriticalSection stealLock;
    mutable juce::Array<SynthesiserVoice*> usableVoicesToStealArray; // guarded by stealLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synthesiser)
};
} // namespace zq
