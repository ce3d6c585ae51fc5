#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One channel's decimator: a leaky sample-and-hold. A new value is taken every holdLength + 2
// calls and keeps a share (feedback) of the value held before.
struct Decimator
{
    void prepare (double rate) noexcept;
    float decimateSample (float x, float amount) noexcept;

    float feedback = 0.25f;
    double sampleRate = 44100.0;
    double maxRate = 22050.0;
    int holdLength = 80;
    int holdCounter = 81;
    float heldValue = 0.0f;
};

// The voice's sound-shaping stages on one stereo sample: decimation (DEC), bit reduction (BD),
// saturation (SAT) and the per-oscillator noise. The order of the three stages around the
// filters is a table of member-operation references: three slots before the filters and three
// after, a slot that does nothing holding bypassStage, never a null.
//
// Threads: the order is requested from any thread (requestOrder stores an atomic index); the
// slots and every other field change only on the audio thread (updateVoiceFxOrder,
// updateNoiseSlots and the per-sample setters), so a render never sees a slot being written.
class VoiceEffectStages
{
public:
    using Stage = void (VoiceEffectStages::*) (float& left, float& right);
    using NoiseStage = void (VoiceEffectStages::*) (float amount, float& left, float& right);

    static constexpr int numSlots = 3;
    static constexpr int numOrders = 20;

    // destinationValues: the voice's modulation destination values (DECI AMT and DECI FREQ
    // are read from it); initialOrder: VOICE_FX_ORDER as the tree holds it at construction.
    VoiceEffectStages (std::shared_ptr<const std::vector<double>> destinationValues, int initialOrder);

    // Message thread, while no block is processed.
    void prepare (double sampleRate) noexcept;

    // Any thread: the VOICE_FX_ORDER property's new value. Takes effect at the next
    // updateVoiceFxOrder.
    void requestOrder (int voiceFxOrder) noexcept;

    // Audio thread (note start and start of every render call): fills the six slots from the
    // order last requested when it differs from the one in force.
    void updateVoiceFxOrder() noexcept;

    // Audio thread, once per render call: an oscillator's slot runs applyNoise only while its
    // plain NOISE_LEVEL lies outside +-1e-6.
    void updateNoiseSlots (double noiseLevel1, double noiseLevel2) noexcept;

    // Audio thread, per sample: the values the stages use.
    void setSaturation (float amount) noexcept; // destination SAT (smoothed)
    void setBitDepth (float depth) noexcept; // destination BIT RED
    void setBitMix (float mix) noexcept { bitMix = mix; } // RED_MIX, once per render call

    void runPreStages (float& left, float& right) noexcept
    {
        for (auto stage : preStages)
            (this->*stage) (left, right);
    }

    void runPostStages (float& left, float& right) noexcept
    {
        for (auto stage : postStages)
            (this->*stage) (left, right);
    }

    // oscillator: 0 or 1
    void runNoise (int oscillator, float amount, float& left, float& right) noexcept
    {
        (this->*noiseSlots[(size_t) oscillator]) (amount, left, right);
    }

    // Audio thread: forgets the decimators' held values (the voice calls it when a value that
    // is not a number has reached its signal chain).
    void clearDecimators() noexcept;

    // The stages themselves.
    void bypassStage (float& left, float& right) noexcept;
    void saturateStage (float& left, float& right) noexcept;
    void bitReduceStage (float& left, float& right) noexcept;
    void decimateStage (float& left, float& right) noexcept;
    void applyNoise (float amount, float& left, float& right) noexcept;
    void bypassNoise (float amount, float& left, float& right) noexcept;

    Stage getPreStage (int slot) const noexcept { return preStages[(size_t) slot]; }
    Stage getPostStage (int slot) const noexcept { return postStages[(size_t) slot]; }
    NoiseStage getNoiseSlot (int oscillator) const noexcept { return noiseSlots[(size_t) oscillator]; }
    int getOrderInForce() const noexcept { return orderInForce; }
    const Decimator& getDecimator (int channel) const noexcept { return decimators[(size_t) channel]; }

private:
    std::shared_ptr<const std::vector<double>> destinations; // written and read on the audio thread

    std::atomic<int> requestedOrder; // written by any thread, read by the audio thread
    int orderInForce = -1; // audio thread

    std::array<Stage, numSlots> preStages;
    std::array<Stage, numSlots> postStages;
    std::array<NoiseStage, 2> noiseSlots;

    float saturationDrive = 1.0f;
    float saturationGain = 1.0f;
    float bitDepth = -1.0f; // set to 0.5 by the constructor
    float bitSteps = 0.0f; // 2^bitDepth - 1, recomputed when the depth changes
    float bitMix = 1.0f;
    std::array<Decimator, 2> decimators; // left, right

    JUCE_DECLARE_NON_COPYABLE (VoiceEffectStages)
};
