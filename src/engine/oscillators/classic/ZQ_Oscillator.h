#pragma once

#include "engine/oscillators/classic/TriOscUnit.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/support/PendingValues.h"
#include "processor/OscillatorIds.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The classic-waveform module of one oscillator of one voice (wave mode "LOFI OSC "): nine
// units, one per possible unison member, of which the first n (the oscillator's unison count)
// are rendered and mixed with the members' left and right gains.
//
// Threads: renderSample, resetPhases and the note-start setters run on the audio thread;
// the module registers no parameter listener: its voice hands it the shared values of
// followedParameterIds() through parameterChanged (audio thread), valueTreePropertyChanged
// and the voice's own tree callbacks on the message thread. Every setter therefore only posts
// its value to an atomic slot; the audio thread applies what is posted at the next
// renderSample or resetPhases, before it touches a unit, so a render never sees a unit
// half-way through a change.
class ZQ_Oscillator : public juce::AudioProcessorValueTreeState::Listener,
                      public juce::ValueTree::Listener
{
public:
    static constexpr int numUnits = 9;
    static constexpr int numModuleModes = 12; // TRIOSC_MODE 1 to 12
    static constexpr int numFmModes = 18; // TRIOSC_FM_MODE 1 to 18

    ZQ_Oscillator (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                   juce::ValueTree customDataTree,
                   OscillatorIds oscillatorIds,
                   std::shared_ptr<ZQ_SampleOscillator> sampleOscillator,
                   const SamplePlayState& playState,
                   std::shared_ptr<std::vector<double>> destinationValues,
                   TriOscUnit::DestinationIndices destinationIndices);
    ~ZQ_Oscillator() override;

    // The parameters the module follows (oscillator 1 or 2), in the order its voice reads them.
    static const juce::StringArray& followedParameterIds (int oscillator);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Before playback (no render runs meanwhile).
    void prepare (double sampleRate);

    // Posted; applied by the audio thread at the next renderSample or resetPhases.
    void setFmMode (int mode) noexcept;
    void setStartPhases (double triangle, double saw, double square) noexcept;
    void setFmPure (bool pure) noexcept;
    void setFixedStartPhases (bool fixed) noexcept;

    // Audio thread.
    void resetPhases() noexcept;
    // Adds the next sample pair into left and right (the voice zeroes them per sample).
    void renderSample (const SamplePlayState& playState, float& left, float& right) noexcept;
    void setOutputLevel (double level) noexcept { outputLevel = level; }

    const TriOscUnit& getUnit (int index) const noexcept { return *units[(size_t) index]; }
    int getFmMode() const noexcept { return fmMode; }

private:
    void raiseChanges() noexcept { changesPending.store (true, std::memory_order_release); }
    void applyPendingChanges() noexcept;
    int unisonCount() const noexcept;

    double frequencyKey = -1.0; // audio thread
    std::vector<std::unique_ptr<TriOscUnit>> units;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;
    OscillatorIds oscillatorIds;
    juce::Identifier moduleModeProperty;
    std::shared_ptr<ZQ_SampleOscillator> sampleOscillator; // unison count and member gains
    double sampleRate = 44100.0;
    int fmMode = 1; // audio thread
    double outputLevel = 1.0; // audio thread (the voice writes it per block)

    // Written by the callbacks and setters (any thread), taken by the audio thread.
    std::atomic<bool> changesPending { false };
    PendingValues<3, double> pendingPhases; // triangle, saw, square
    std::atomic<bool> pendingKeyReset { false };
    PendingValue<int> pendingModuleMode;
    PendingValue<int> pendingFmMode;
    PendingValue<int> pendingPure; // (unison count << 1) | pure
    PendingValue<int> pendingFixedStartPhases;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Oscillator)
};
