#pragma once

#include <JuceHeader.h>

#include "engine/modulation/LfoGenerator.h"
#include "engine/support/PendingValues.h"

#include <array>
#include <atomic>
#include <memory>

class GlobalVoice;

// The four global LFOs, one per LFO panel, shared by all voices. Once per block it brings their
// rates in line with the tempo, stores each one's value at the block's first sample in
// GlobalVoice and steps them through the block. A voice uses global LFO n in place of its own
// while LFOn_MONO is on.
//
// Threads: parameter callbacks (any thread) and CUSTOM_DATA callbacks (message thread) only
// store; the audio thread applies the stored settings at the start of process(). The LFOs
// themselves belong to the audio thread (the synthesiser restarts them there), and to
// prepareToPlay while no block is processed.
class ZQ_GlobalModulators : public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener
{
public:
    static constexpr int numLfos = 4;

    // A stored LFO shape (LFO1_SHAPE to LFO4_SHAPE), 1 to 7; any other value reads as a missing
    // one, 0, which yields 0.
    static int storedShape (const juce::var& value) noexcept;

    ZQ_GlobalModulators (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                         juce::ValueTree customData,
                         double sampleRate);
    ~ZQ_GlobalModulators() override;

    // Message thread, before the first process().
    void setGlobalVoice (std::shared_ptr<GlobalVoice> voice) { globalVoice = std::move (voice); }

    // Message thread, while no block is processed: the new rate, then every LFO restarts.
    void prepareToPlay (double sampleRate);

    // Audio thread, once per block before the voices render.
    void process (double bpm, int numSamples);

    // Audio thread: takes over the settings stored by the callbacks.
    void applyPendingChanges() noexcept;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // LFO 1 to 4 (index 0 to 3). Audio thread; the synthesiser restarts them with retrigger().
    std::array<LfoGenerator, numLfos> lfos;

    std::shared_ptr<GlobalVoice> globalVoice;

private:
    enum Setting
    {
        fadeSetting = 0,
        resetSetting = numLfos,
        levelSetting = 2 * numLfos,
        shapeSetting = 3 * numLfos,
        numSettings = 4 * numLfos
    };

    // LFOn_FREQ and LFOn_MULTI: callbacks (any thread) write, process() reads.
    std::array<std::atomic<float>, numLfos> frequencyValues {};
    std::array<std::atomic<float>, numLfos> multiplierValues {};

    // FADE, RESET, LEVEL and the shape property: callbacks write, the audio thread applies.
    PendingValues<numSettings> pending;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_GlobalModulators)
};
