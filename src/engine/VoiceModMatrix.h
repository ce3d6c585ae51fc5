#pragma once

#include <JuceHeader.h>

#include "engine/SamplePlayState.h"
#include "engine/ZQ_VoiceModulators.h"

#include <array>
#include <memory>
#include <vector>

class GlobalVoice;
class ZQ_SampleOscillator;

// One voice's modulation engine: 28 sources summed through the matrix amounts of GlobalVoice
// into 72 destinations, at note start, once per block (LFO rates, the unmodulated destinations)
// and once per sample (sources, the modulated destinations, the amplitude envelopes). Owns the
// voice's LFOs and envelopes.
//
// Threads: everything runs on the audio thread under the synthesiser's lock, except
// construction and prepare (message thread, while no block is processed).
class VoiceModMatrix
{
public:
    static constexpr int numSources = 28;
    static constexpr int numDestinations = 72;

    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    VoiceModMatrix (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                    std::shared_ptr<GlobalVoice> globalVoice,
                    juce::ValueTree customData,
                    double sampleRate,
                    std::shared_ptr<ZQ_SampleOscillator> oscillator1,
                    std::shared_ptr<ZQ_SampleOscillator> oscillator2);
    ~VoiceModMatrix();

    void prepare (double sampleRate);
    void startNote (SamplePlayState& playState1, SamplePlayState& playState2, double velocity, int note);
    void noteOff() noexcept;
    void reset() noexcept;
    void updateLfoRates (SamplePlayState& playState1, SamplePlayState& playState2) noexcept;
    void applyDestination (int index) noexcept;
    void updateLevels() noexcept;
    void processBlock() noexcept;
    void sumSources() noexcept;
    void applyDestinationB (int index) noexcept;

    Smoothed satLevel;
    Smoothed cutoff1, cutoff2;
    Smoothed resonance1, resonance2;
    Smoothed envelopeValue1, envelopeValue2; // the amplitude envelopes' outputs
    Smoothed outputLevel;
    Smoothed oscMixLevel1, oscMixLevel2;

    std::vector<double> sourceValues;
    std::vector<double> destinationSums;
    std::shared_ptr<std::vector<double>> destinationValues;

    float velocityGain1 = 1.0f;
    float velocityGain2 = 1.0f;
    float filterVelocityGain = 1.0f;
    double warbleOffset = 0.0;
    int note = 60;
    float velocity = 0.0f;

    std::unique_ptr<ZQ_VoiceModulators> modulators;

private:
    static float velocityCurve (double sensitivity, double v) noexcept;
    static double sourceWeight (int source) noexcept;
    void setLfoRates (bool includeWarble) noexcept;
    void setTimeFactor (int envelope, double value) noexcept;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<GlobalVoice> globalVoice;
    juce::ValueTree customData;
    std::array<std::shared_ptr<ZQ_SampleOscillator>, 2> oscillators;
    std::array<std::atomic<float>*, 3> lfoLevelValues {}; // LFO1_LEVEL, LFO3_LEVEL, LFO4_LEVEL

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceModMatrix)
};
