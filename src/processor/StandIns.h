#pragma once

// Temporary stand-ins for engine objects that the processor builds in its fixed order.
// Each keeps the constructor and the few operations the processor calls, so the real class
// replaces the inside and not the shape. Removed class by class as the engine lands.

#include <JuceHeader.h>
#include "processor/ModMatrixRow.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"
#include "engine/GlobalVoice.h"
#include "engine/Synthesiser.h"
#include "engine/ZQ_SamplerSound.h"
#include "engine/ZQ_Synthesizer.h"

struct LfoGenerator
{
    double sampleRate = 44100.0;
    double frequency = 1.0;
    int shape = 1;
    bool retrig = false;
    double phase = 0.0;
    double increment = 0.0;

    void retrigger() { phase = 0.0; }
    float getNextSample()
    {
        const auto v = (float) std::sin (juce::MathConstants<double>::twoPi * phase);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return v;
    }
};

class ZQ_GlobalModulators
{
public:
    ZQ_GlobalModulators (std::shared_ptr<juce::AudioProcessorValueTreeState>, juce::ValueTree, double) {}
    void setGlobalVoice (std::shared_ptr<GlobalVoice> gv) { globalVoice = std::move (gv); }
    void process (double tempo, int numSamples) { juce::ignoreUnused (tempo, numSamples); }

    std::array<LfoGenerator, 4> lfos;
    std::shared_ptr<GlobalVoice> globalVoice;
};

class ZQ_SamplerVoice : public zq::SynthesiserVoice
{
public:
    bool canPlaySound (zq::SynthesiserSound*) override { return false; }
    void startNote (int, float, zq::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void prepare() {}
};

// One oscillator's audio on its way into or out of a state document.
struct AudioDataChunk
{
    juce::MemoryBlock data;
    juce::String text;
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    std::int32_t sampleRate = 0;
    bool valid = false;
};

class ZQ_SampleOscillator
{
public:
    ZQ_SampleOscillator (std::shared_ptr<juce::AudioBuffer<float>> buffer, std::shared_ptr<juce::AudioProcessorValueTreeState>, juce::ValueTree, juce::ValueTree, juce::ValueTree, juce::ValueTree, juce::String, OscillatorIds, std::shared_ptr<GlobalVoice>, int, juce::ValueTree, std::shared_ptr<std::vector<float>>)
        : playbackBuffer (std::move (buffer)) {}

    int getNumFrames() const { return playbackBuffer->getNumSamples(); }
    void loadSample (const juce::File&, bool) {}
    void updateFolderList (const juce::File&) {}
    void loadAdjacentSample (bool) {}
    void loadRandomSample() {}
    AudioDataChunk createAudioData() const { return {}; }
    bool loadFromAudioData (const AudioDataChunk&) { return false; }

private:
    std::shared_ptr<juce::AudioBuffer<float>> playbackBuffer;
};

class DelayLooper
{
public:
    double tempoPerMinute = 0.0, tempoPerSecond = 0.0;
    void updateDelayTimes() {}
    void setSampleRate (double) {}
};

class ZQ_FX
{
public:
    ZQ_FX (std::shared_ptr<juce::AudioProcessorValueTreeState>, float rate, juce::ValueTree, std::shared_ptr<GlobalVoice>)
        : currentSampleRate (rate) {}
    void prepare (const juce::dsp::ProcessSpec& spec) { currentSampleRate = (float) spec.sampleRate; }
    void process (juce::AudioBuffer<float>&) {}

    float currentTempo = -1.0f;
    float currentSampleRate = 0.0f;
    DelayLooper delay;
};
