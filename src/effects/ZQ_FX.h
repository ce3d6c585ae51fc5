#pragma once

#include <JuceHeader.h>

#include "effects/DelayLooper.h"
#include "effects/FxReverb.h"
#include "effects/ModulationEffect.h"
#include "engine/support/PendingValues.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class GlobalVoice;

/*  The effects section after the voices: reverb, delay/looper and two modulation units in four
    chain slots ordered by FX_ORDER, each effect bypassed while its own mix is below 0.01, and
    the chain blended with the untouched input by FX_MIX.

    Threads: parameterChanged (any thread) posts the value to pendingParameters;
    valueTreePropertyChanged (message thread) caches the CUSTOM_DATA value in an atomic and
    marks it. The audio thread takes both at the start of process(), the parameters in the
    order they are registered, then rebuilds the chain; besides the values it takes, it reads
    parameter values from the parameters' raw atomics and never a tree.
    prepare() runs while processing is stopped and applies everything at once. Everything the
    audio thread touches is sized in prepare(); process() allocates nothing. A message-thread
    timer, started by prepare(), hands back the delay-line pages a faster tempo no longer
    reaches (DelayLooper::trimMemory).
*/
class ZQ_FX : public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener
{
public:
    using Stage = void (*) (ZQ_FX&, juce::AudioBuffer<float>&, juce::dsp::AudioBlock<float>&);

    ZQ_FX (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
           float sampleRate,
           juce::ValueTree customData,
           std::shared_ptr<GlobalVoice> globalVoice);
    ~ZQ_FX() override;

    // Message thread, processing stopped. Sizes everything for the ProcessSpec and applies every
    // parameter and CUSTOM_DATA value.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Audio thread, before each process(): a new tempo recomputes the delay lengths, a new
    // sample rate resizes the delay lines (within what prepare() reserved).
    void setTempoAndRate (double bpm, double sampleRate);

    // Audio thread: the whole buffer in place.
    void process (juce::AudioBuffer<float>& buffer);

    // Message thread: has the audio thread apply every parameter and CUSTOM_DATA value again
    // at its next block (for example after a state restore).
    void applyAllSettings();

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static void bypassStage (ZQ_FX&, juce::AudioBuffer<float>&, juce::dsp::AudioBlock<float>&) noexcept {}
    static void reverbStage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;
    static void modulation2Stage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;
    static void modulation1Stage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;
    static void delayStage (ZQ_FX& fx, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;

    Stage getChainSlot (int slot) const noexcept { return chainSlots[(size_t) slot]; }
    int getEffectOrder() const noexcept { return effectOrder; }
    FxReverb& getReverb() noexcept { return reverb; }
    ModulationEffect& getUnit (int unit) noexcept { return unit == 1 ? modulation1 : modulation2; }

    // The block frame's hand-over fields (audio thread): the tempo and rate last handed over.
    // -1 at first, so the first block always sets the delay lengths.
    float currentSampleRate;
    float currentTempo = -1.0f;

    // Audio thread, or while processing is stopped.
    DelayLooper delay;

private:
    enum Param
    {
        revMix,
        revDamp,
        revSize,
        revWidth,
        delTimeL,
        delTimeR,
        delTime,
        delMix,
        delMod,
        delFreq,
        mod1Freq,
        mod1Depth,
        mod1Centre,
        mod1Fbk,
        mod1Mix,
        mod2Freq,
        mod2Depth,
        mod2Centre,
        mod2Fbk,
        mod2Mix,
        fxMix,
        delBypass,
        delComb,
        reverbTime,
        mod1Bpm,
        mod2Bpm,
        numParams
    };

    enum PropertyMark : std::uint32_t
    {
        orderMark = 1u << 0,
        mode1Mark = 1u << 1,
        mode2Mark = 1u << 2,
        shape1Mark = 1u << 3,
        shape2Mark = 1u << 4,
        clearMark = 1u << 5,
        modeRefreshMark = 1u << 6 // apply a unit's mode only where it differs
    };

    static const juce::String& parameterId (int index) noexcept;
    float value (int index) const noexcept;

    void cacheProperties();
    void applyPendingChanges() noexcept;
    void postAllParameters();
    void applyParameter (int index, float v) noexcept;
    void updateLfoRate (int unit) noexcept;
    void updateFxOrder() noexcept;
    void setChainSlot (int slot, Stage stage, int mixParameter) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer) noexcept;

    std::array<Stage, 4> chainSlots;
    std::array<Stage, 5> stageTable;
    juce::SmoothedValue<float> fxMixRamp, reverbMixRamp;
    int effectOrder = 1;
    FxReverb::Parameters reverbSettings;
    ModulationEffect modulation1, modulation2;
    FxReverb reverb;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;
    std::shared_ptr<GlobalVoice> globalVoice;

    std::array<std::atomic<float>*, numParams> rawValues {}; // the parameters' own atomics
    PendingValues<numParams> pendingParameters; // listeners -> audio thread
    std::atomic<std::uint32_t> pendingProperties { 0 }; // PropertyMark bits: listeners -> audio thread
    std::atomic<int> fxOrderValue { 0 }, mode1Value { 1 }, mode2Value { 1 }, shape1Value { 1 }, shape2Value { 1 }; // tree listener -> audio thread

    // Message thread: returns the delay pages the working length no longer reaches.
    struct MemoryTrimmer : juce::Timer
    {
        explicit MemoryTrimmer (DelayLooper& d)
            : delayToTrim (d) {}
        void timerCallback() override { delayToTrim.trimMemory(); }
        DelayLooper& delayToTrim;
    };

    MemoryTrimmer memoryTrimmer { delay };

    juce::AudioBuffer<float> dryBuffer; // sized in prepare()
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_FX)
};
