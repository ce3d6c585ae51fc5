#pragma once

#include <JuceHeader.h>

#include "engine/synth/Synthesiser.h"

#include <memory>

// The synthesiser's one sound: its note set decides which notes can start a voice. Name, data
// and root note are carried along; nothing reads them in note handling.
class ZQ_SamplerSound : public zq::SynthesiserSound, public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener
{
public:
    ZQ_SamplerSound (const juce::String& soundName,
                     std::shared_ptr<juce::AudioBuffer<float>> sampleData,
                     const juce::BigInteger& notes,
                     int rootMidiNote = 60);
    ~ZQ_SamplerSound() override = default;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    void parameterChanged (const juce::String&, float) override {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    const juce::String& getName() const noexcept { return name; }
    std::shared_ptr<juce::AudioBuffer<float>> getAudioData() const noexcept { return data; }
    const juce::BigInteger& getNoteSet() const noexcept { return noteSet; }
    int getRootNote() const noexcept { return rootNote; }

private:
    juce::String name;
    std::shared_ptr<juce::AudioBuffer<float>> data;
    juce::BigInteger noteSet;
    int rootNote = 60;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_SamplerSound)
};
