/*
 * Holds one sound's name, shared sample data, note set and root note. It answers the synthesiser's
 * note and channel tests.
 */
#include "engine/synth/ZQ_SamplerSound.h"

ZQ_SamplerSound::ZQ_SamplerSound (const juce::String& soundName,
                                  std::shared_ptr<juce::AudioBuffer<float>> sampleData,
                                  const juce::BigInteger& notes,
                                  int rootMidiNote)
    : name (soundName)
    , data (std::move (sampleData))
    , noteSet (notes)
    , rootNote (rootMidiNote)
{
}

bool ZQ_SamplerSound::appliesToNote (int midiNoteNumber)
{
    // A note applies only when it is 0 or more, not above the highest set bit, and its bit is set.
    // Every channel applies.
    return midiNoteNumber >= 0 && midiNoteNumber <= noteSet.getHighestBit() && noteSet[midiNoteNumber];
}

bool ZQ_SamplerSound::appliesToChannel (int)
{
    return true;
}
