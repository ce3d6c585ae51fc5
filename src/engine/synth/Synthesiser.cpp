/*
 * Implements a polyphonic synthesiser. Voices render audio, and sounds say which notes and
 * channels they apply to. The render loop splits each block at MIDI event positions, renders every
 * voice up to an event, then decodes that event's bytes and routes them to the note, controller
 * and pedal handlers, which find voices by note and channel. A note-on takes a free voice that can
 * play the sound, or steals one by age and note-range priority. The voices, sounds, pedal bits and
 * pitch-wheel values are shared under `lock`; the steal scratch array has its own lock and is
 * pre-sized whenever voices are added, so stealing does not allocate.
 */
#include "engine/synth/Synthesiser.h"

#include "engine/support/ApproximatelyEqual.h"

#include <algorithm>

namespace zq
{
//==============================================================================
bool SynthesiserVoice::isPlayingChannel (int midiChannel) const
{
    return currentPlayingMidiChannel == midiChannel;
}

void SynthesiserVoice::setCurrentPlaybackSampleRate (double newRate)
{
    currentSampleRate = newRate;
}

bool SynthesiserVoice::isVoiceActive() const
{
    // A voice stays active through its tail-off, until its own code calls clearCurrentNote and
    // resets the note to -1.
    return getCurrentlyPlayingNote() >= 0;
}

void SynthesiserVoice::clearCurrentNote()
{
    currentlyPlayingNote = -1;
    currentlyPlayingSound = nullptr;
    currentPlayingMidiChannel = 0;
}

void SynthesiserVoice::aftertouchChanged (int) {}
void SynthesiserVoice::channelPressureChanged (int) {}

bool SynthesiserVoice::wasStartedBefore (const SynthesiserVoice& other) const noexcept
{
    // The times come from ++lastNoteOnCounter in assignNote, so a larger value means a later
    // note-on.
    return noteOnTime < other.noteOnTime;
}

void SynthesiserVoice::renderNextBlock (juce::AudioBuffer<double>& outputBuffer, int startSample, int numSamples)
{
    // The sub-buffer refers to the output's channel pointers offset by startSample, so anything
    // written through it lands in the caller's range.
    juce::AudioBuffer<double> subBuffer (outputBuffer.getArrayOfWritePointers(),
                                         outputBuffer.getNumChannels(),
                                         startSample,
                                         numSamples);

    // The double samples are copied into the float tempBuffer and the float overload renders into
    // it at offset 0. The result is then copied back. Because the existing content is copied in
    // first, a voice that adds to the buffer mixes onto what was already there.
    tempBuffer.makeCopyOf (subBuffer, true);
    renderNextBlock (tempBuffer, 0, numSamples);
    subBuffer.makeCopyOf (tempBuffer, true);
}

//==============================================================================
Synthesiser::Synthesiser()
{
    // Every channel's wheel starts at the centre, 0x2000 (8192 of 0..16383).
    std::fill (std::begin (lastPitchWheelValues), std::end (lastPitchWheelValues), 0x2000);
}

Synthesiser::~Synthesiser() = default;

//==============================================================================
SynthesiserVoice* Synthesiser::getVoice (int index) const
{
    const juce::ScopedLock sl (lock);
    // OwnedArray's operator[] returns nullptr for an index out of range.
    return voices[index];
}

void Synthesiser::clearVoices()
{
    const juce::ScopedLock sl (lock);
    // The voices are deleted under the lock, so the audio thread never renders a voice that is
    // being deleted.
    voices.clear();
}

SynthesiserVoice* Synthesiser::addVoice (SynthesiserVoice* newVoice)
{
    SynthesiserVoice* voice;

    {
        const juce::ScopedLock sl (lock);
        // The voice gets the current rate before the render loop can see it.
        newVoice->setCurrentPlaybackSampleRate (sampleRate);
        voice = voices.add (newVoice);
    }

    {
        const juce::ScopedLock sl (stealLock);
        // One slot per voice plus one, so the add calls in findVoiceToSteal never reallocate.
        usableVoicesToStealArray.ensureStorageAllocated (voices.size() + 1);
    }

    return voice;
}

juce::OwnedArray<SynthesiserVoice> Synthesiser::replaceVoices (juce::OwnedArray<SynthesiserVoice>& newVoices)
{
    // Room for the steal candidates first, so a steal never allocates with the new list.
    {
        const juce::ScopedLock sl (stealLock);
        usableVoicesToStealArray.ensureStorageAllocated (newVoices.size() + 1);
    }

    juce::OwnedArray<SynthesiserVoice> old;

    {
        const juce::ScopedLock sl (lock);

        for (auto* voice : newVoices)
            voice->setCurrentPlaybackSampleRate (sampleRate);

        // After both swaps, old holds the previous voices, voices holds the new list, and the
        // caller's newVoices is left empty.
        old.swapWith (voices);
        voices.swapWith (newVoices);
    }

    return old;
}

SynthesiserSound* Synthesiser::addSound (const SynthesiserSound::Ptr& newSound)
{
    const juce::ScopedLock sl (lock);
    // The array keeps its own reference and returns the raw pointer it now holds.
    return sounds.add (newSound);
}

void Synthesiser::setNoteStealingEnabled (bool shouldSteal)
{
    shouldStealNotes = shouldSteal;
}

//==============================================================================
void Synthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // A rate that differs only by rounding leaves playing notes untouched.
    if (! zq::approximatelyEqual (sampleRate, newRate))
    {
        const juce::ScopedLock sl (lock);
        // Channel 0 matches every voice. This also clears every channel's sustain bit, and it
        // happens before the rate changes.
        allNotesOff (0, false);
        sampleRate = newRate;

        for (auto* voice : voices)
            voice->setCurrentPlaybackSampleRate (newRate);
    }
}

template <typename FloatType>
void Synthesiser::processNextBlock (juce::AudioBuffer<FloatType>& outputAudio,
                                    const juce::MidiBuffer& midiData,
                                    int startSample,
                                    int numSamples)
{
    const int targetChannels = outputAudio.getNumChannels();
    // Starts at the first event whose position is at or after startSample; earlier events in the
    // buffer are never dispatched.
    auto midiIterator = midiData.findNextSamplePosition (startSample);
    bool firstEvent = true;

    // Held for the whole block, so the handlers called below re-enter this same re-entrant lock.
    const juce::ScopedLock sl (lock);

    while (numSamples > 0)
    {
        if (midiIterator == midiData.cend())
        {
            if (targetChannels > 0)
                renderVoices (outputAudio, startSample, numSamples);

            break;
        }

        const auto metadata = *midiIterator;
        // For example, with startSample 100 and an event at 140, the next slice is 40 samples
        // long.
        const int samplesToNextMidiMessage = metadata.samplePosition - startSample;

        if (samplesToNextMidiMessage >= numSamples)
        {
            // An event at or after the end of the range: render the rest, dispatch it once.
            if (targetChannels > 0)
                renderVoices (outputAudio, startSample, numSamples);

            handleMidiBytes (metadata.data, metadata.numBytes, metadata.samplePosition);
            ++midiIterator;
            break;
        }

        // Events too close to the current position are dispatched without rendering first. When
        // the subdivision is not strict, only the first event uses threshold 1. Example from
        // sample 0: an event at 0 is handled at once. An event at 10 renders 0..10 first. An event
        // at 40 is then only 30 past, under 32, so it is dispatched at sample 10 with no render.
        if (samplesToNextMidiMessage < ((firstEvent && ! subBlockSubdivisionIsStrict) ? 1 : minimumSubBlockSize))
        {
            handleMidiBytes (metadata.data, metadata.numBytes, metadata.samplePosition);
            ++midiIterator;
            continue;
        }

        // After the first rendered slice, every later event needs at least minimumSubBlockSize
        // samples.
        firstEvent = false;

        if (targetChannels > 0)
            renderVoices (outputAudio, startSample, samplesToNextMidiMessage);

        handleMidiBytes (metadata.data, metadata.numBytes, metadata.samplePosition);
        // Render and dispatch move forward together; numSamples stays positive because the slice
        // is shorter than it.
        startSample += samplesToNextMidiMessage;
        numSamples -= samplesToNextMidiMessage;
        ++midiIterator;
    }

    // Events left after a break are dispatched without rendering. If numSamples starts at zero or
    // below, this dispatches every event from startSample on.
    std::for_each (midiIterator,
                   midiData.cend(),
                   [&] (const juce::MidiMessageMetadata& meta)
                   { handleMidiBytes (meta.data, meta.numBytes, meta.samplePosition); });
}

// The template is defined here, so both sample types are instantiated explicitly.
template void Synthesiser::processNextBlock<float> (juce::AudioBuffer<float>&, const juce::MidiBuffer&, int, int);
template void Synthesiser::processNextBlock<double> (juce::AudioBuffer<double>&, const juce::MidiBuffer&, int, int);

void Synthesiser::renderNextBlock (juce::AudioBuffer<float>& outputAudio, const juce::MidiBuffer& inputMidi, int startSample, int numSamples)
{
    processNextBlock (outputAudio, inputMidi, startSample, numSamples);
}

void Synthesiser::renderVoices (juce::AudioBuffer<double>& buffer, int startSample, int numSamples)
{
    // Each voice renders into the same range in list order; the double path goes through each
    // voice's float conversion.
    for (auto* voice : voices)
        voice->renderNextBlock (buffer, startSample, numSamples);
}

void Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (auto* voice : voices)
        voice->renderNextBlock (buffer, startSample, numSamples);
}

void Synthesiser::handleMidiEvent (const juce::MidiMessage& m)
{
    // The time stamp is truncated to int; handleMidiBytes ignores the position.
    handleMidiBytes (m.getRawData(), m.getRawDataSize(), (int) m.getTimeStamp());
}

// The bytes as the block's MIDI buffer holds them: no message object is built, so a SysEx or
// any other message the synthesiser ignores costs nothing. A short channel message reads its
// missing data bytes as 0.
void Synthesiser::handleMidiBytes (const juce::uint8* data, int numBytes, int)
{
    if (data == nullptr || numBytes <= 0)
        return;

    const int status = data[0];
    if (status < 0x80 || status >= 0xf0)
        return; // system messages (SysEx, clock, ...) and stray data bytes

    const int type = status & 0xf0;
    // For example, status 0x93 gives type 0x90 and channel 4.
    const int channel = (status & 0x0f) + 1;
    const int first = numBytes > 1 ? data[1] : 0;
    const int second = numBytes > 2 ? data[2] : 0;

    switch (type)
    {
        case 0x90:
            // A note-on with velocity 0 counts as a note-off. Velocity 127 maps to 1.0 and 64 to
            // about 0.504.
            if (second != 0)
                noteOn (channel, first, (float) second * (1.0f / 127.0f));
            else
                noteOff (channel, first, 0.0f, true);
            break;
        case 0x80:
            noteOff (channel, first, (float) second * (1.0f / 127.0f), true);
            break;
        case 0xb0:
            // Controller 123 (all notes off) and 120 (all sound off) both stop the channel with
            // tail-off and are not passed on to the voices.
            if (first == 123 || first == 120)
                allNotesOff (channel, true);
            else
                handleController (channel, first, second);
            break;
        case 0xe0:
        {
            // A 14-bit value, low 7 bits first. For example, bytes 0x00, 0x40 give 8192, the
            // centre. It is stored before dispatch, so later note-ons start at this bend.
            const int wheelPos = first | (second << 7);
            lastPitchWheelValues[channel - 1] = wheelPos;
            handlePitchWheel (channel, wheelPos);
            break;
        }
        case 0xa0:
            handleAftertouch (channel, first, second);
            break;
        case 0xd0:
            handleChannelPressure (channel, first);
            break;
        case 0xc0:
            handleProgramChange (channel, first);
            break;
        default:
            break;
    }
}

//==============================================================================
void Synthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // The base plays the first sound only; the program's synthesiser replaces this.
    auto* sound = sounds.getFirst().get();
    // With no sounds, getFirst yields null and startVoice drops the note after the voice search.
    startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, shouldStealNotes), sound, midiChannel, midiNoteNumber, velocity);
}

void Synthesiser::assignNote (SynthesiserVoice& voice, SynthesiserSound* sound, int midiChannel, int midiNoteNumber)
{
    voice.currentPlayingMidiChannel = midiChannel;
    voice.currentlyPlayingNote = midiNoteNumber;
    // Pre-increment, so the first note gets time 1, and every new note is newer than all earlier
    // ones.
    voice.noteOnTime = ++lastNoteOnCounter;
    voice.currentlyPlayingSound = sound;
    voice.setKeyDown (true);
    voice.setSostenutoPedalDown (false);
    // A note started while the channel's sustain bit is set is sustained at once. The >= 0 check
    // keeps a negative channel off the bit array.
    voice.setSustainPedalDown (midiChannel >= 0 && sustainPedalsDown[midiChannel]);
}

int Synthesiser::getLastPitchWheelValue (int midiChannel) const noexcept
{
    // Channel 1 reads index 0; channel 0 or 17 returns the centre.
    if (juce::isPositiveAndBelow (midiChannel - 1, (int) juce::numElementsInArray (lastPitchWheelValues)))
        return lastPitchWheelValues[midiChannel - 1];

    return 0x2000;
}

void Synthesiser::startVoice (SynthesiserVoice* voice, SynthesiserSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    // A null voice means no free voice and no steal (stealing disabled, or no voice can play the
    // sound), so the note is dropped.
    if (voice == nullptr || sound == nullptr)
        return;

    // A voice that still sounds is not stopped first: it receives the new note and decides
    // itself how to end the old one.
    assignNote (*voice, sound, midiChannel, midiNoteNumber);
    // The channel's stored wheel position is passed, so the note starts at the current bend.
    voice->startNote (midiNoteNumber, velocity, sound, getLastPitchWheelValue (midiChannel));
}

void Synthesiser::stopVoice (SynthesiserVoice* voice, float velocity, bool allowTailOff)
{
    jassert (voice != nullptr);
    voice->stopNote (velocity, allowTailOff);
}

void Synthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
    {
        // Matches by note and channel, so a voice already stolen for another note ignores this
        // note-off.
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
        {
            if (auto sound = voice->getCurrentlyPlayingSound())
            {
                if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
                {
                    // The key is marked up even while a pedal holds the note, so a later pedal
                    // release can stop it.
                    voice->setKeyDown (false);

                    if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                        stopVoice (voice, velocity, allowTailOff);
                }
            }
        }
    }
}

void Synthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
            voice->stopNote (1.0f, allowTailOff);

    // Every channel's sustain state is cleared, even when only one channel was stopped.
    sustainPedalsDown.clear();
}

void Synthesiser::handlePitchWheel (int midiChannel, int wheelValue)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
            voice->pitchWheelMoved (wheelValue);
}

void Synthesiser::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    switch (controllerNumber)
    {
        case 0x40:
            // The threshold is 64: a value of 63 means up, 64 means down.
            handleSustainPedal (midiChannel, controllerValue >= 64);
            break;
        case 0x42:
            handleSostenutoPedal (midiChannel, controllerValue >= 64);
            break;
        case 0x43:
            handleSoftPedal (midiChannel, controllerValue >= 64);
            break;
        default:
            break;
    }

    // Every controller, the pedals included, also reaches the voices. The pedal handlers above
    // take the lock themselves.
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
            voice->controllerMoved (controllerNumber, controllerValue);
}

void Synthesiser::handleAftertouch (int midiChannel, int midiNoteNumber, int aftertouchValue)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && (midiChannel <= 0 || voice->isPlayingChannel (midiChannel)))
            voice->aftertouchChanged (aftertouchValue);
}

void Synthesiser::handleChannelPressure (int midiChannel, int channelPressureValue)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
            voice->channelPressureChanged (channelPressureValue);
}

void Synthesiser::handleSustainPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);

    if (isDown)
    {
        if (midiChannel >= 0)
            sustainPedalsDown.setBit (midiChannel);

        for (auto* voice : voices)
            if (voice->isPlayingChannel (midiChannel) && voice->isKeyDown())
                voice->setSustainPedalDown (true);
    }
    else
    {
        for (auto* voice : voices)
        {
            if (voice->isPlayingChannel (midiChannel))
            {
                voice->setSustainPedalDown (false);

                // The note stops only if neither its key nor the sostenuto pedal holds it.
                if (! (voice->isKeyDown() || voice->isSostenutoPedalDown()))
                    stopVoice (voice, 1.0f, true);
            }
        }

        if (midiChannel >= 0)
            sustainPedalsDown.clearBit (midiChannel);
    }
}

void Synthesiser::handleSostenutoPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
    {
        if (voice->isPlayingChannel (midiChannel))
        {
            // On press, every voice on the channel is marked. On release, each marked voice is
            // stopped with tail-off, whether or not its key or the sustain pedal still holds it.
            if (isDown)
                voice->setSostenutoPedalDown (true);
            else if (voice->isSostenutoPedalDown())
                stopVoice (voice, 1.0f, true);
        }
    }
}

// Empty hooks; the controller is still passed on to the voices by handleController.
void Synthesiser::handleSoftPedal (int, bool) {}

void Synthesiser::handleProgramChange (int, int) {}

//==============================================================================
SynthesiserVoice* Synthesiser::findFreeVoice (SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber, bool stealIfNoneAvailable) const
{
    const juce::ScopedLock sl (lock);

    // Takes the first inactive voice, in list order, that can play the sound.
    for (auto* voice : voices)
        if ((! voice->isVoiceActive()) && voice->canPlaySound (soundToPlay))
            return voice;

    if (stealIfNoneAvailable)
        return findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    return nullptr;
}

SynthesiserVoice* Synthesiser::findVoiceToSteal (SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // Reuse the oldest notes first; protect the lowest and highest held notes, unless released.
    SynthesiserVoice* low = nullptr;
    SynthesiserVoice* top = nullptr;

    const juce::ScopedLock sl (stealLock);
    // clearQuick keeps the storage reserved by addVoice and replaceVoices.
    usableVoicesToStealArray.clearQuick();

    for (auto* voice : voices)
    {
        if (voice->canPlaySound (soundToPlay))
        {
            usableVoicesToStealArray.add (voice);

            // Released voices are left out of low and top, so they are never protected.
            if (! voice->isPlayingButReleased())
            {
                const auto note = voice->getCurrentlyPlayingNote();

                if (low == nullptr || note < low->getCurrentlyPlayingNote())
                    low = voice;

                if (top == nullptr || note > top->getCurrentlyPlayingNote())
                    top = voice;
            }
        }
    }

    // Oldest first. An insertion sort: stable, and it never allocates on the audio thread.
    for (int i = 1; i < usableVoicesToStealArray.size(); ++i)
    {
        auto* voice = usableVoicesToStealArray.getUnchecked (i);
        int j = i;

        for (; j > 0 && voice->wasStartedBefore (*usableVoicesToStealArray.getUnchecked (j - 1)); --j)
            usableVoicesToStealArray.setUnchecked (j, usableVoicesToStealArray.getUnchecked (j - 1));

        usableVoicesToStealArray.setUnchecked (j, voice);
    }

    // With a single held note, only that voice is protected.
    if (top == low)
        top = nullptr;

    // A voice already playing the same note is retriggered first, even if it is the lowest or
    // highest held note.
    for (auto* voice : usableVoicesToStealArray)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

    // Next come released voices, then voices whose key is up, then any other voice. Each group is
    // taken oldest first and skips the two protected voices. For example, held notes 60 (oldest),
    // 72 and 64 (newest) with a new note 67 give 64.
    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top && ! voice->isKeyDown())
            return voice;

    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top)
            return voice;

    // Only protected voices are left: the top note is given up before the bottom one.
    return top != nullptr ? top : low;
}
} // namespace zq
