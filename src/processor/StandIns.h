#pragma once

// Temporary stand-ins for engine objects that the processor builds in its fixed order.
// Each keeps the constructor and the few operations the processor calls, so the real class
// replaces the inside and not the shape. Removed class by class as the engine lands.

#include <JuceHeader.h>
#include "processor/ModMatrixRow.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"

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

class GlobalVoice
{
public:
    GlobalVoice (std::shared_ptr<juce::AudioProcessorValueTreeState>, juce::ValueTree, std::shared_ptr<std::vector<double>>, juce::ValueTree, std::vector<ModMatrixRow>, juce::ValueTree) {}

    void prepare() {}
    void initialiseCutoffTable (double rate) { juce::ignoreUnused (rate); }

    std::atomic<double> tempo { 120.0 }, sampleRate { 44100.0 }, thirtySecondNote { 0.0 }, vibratoValue { 0.0 };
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

class ZQ_SamplerSound : public juce::SynthesiserSound
{
public:
    ZQ_SamplerSound (const juce::String&, std::shared_ptr<juce::AudioBuffer<float>>, const juce::BigInteger& notes, int)
        : midiNotes (notes) {}
    bool appliesToNote (int note) override { return midiNotes[note]; }
    bool appliesToChannel (int) override { return true; }

private:
    juce::BigInteger midiNotes;
};

class ZQ_SamplerVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override { return false; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void prepare() {}
};

class ZQ_Synthesizer : public juce::Synthesiser
{
public:
    ZQ_Synthesizer (std::shared_ptr<juce::AudioProcessorValueTreeState>, juce::ValueTree, juce::ValueTree, juce::ValueTree, std::shared_ptr<ZQ_GlobalModulators>, int*)
        : controllerValues (std::make_shared<std::vector<double>> (128, 0.0)) {}

    void setGlobalVoice (std::shared_ptr<GlobalVoice> gv) { globalVoice = std::move (gv); }
    void clearAllMidiLearn() {}
    void clearMidiLearnFor (juce::String) {}

    // Swaps in a complete voice list under the lock and hands the old voices back, so they
    // are deleted outside it.
    juce::OwnedArray<juce::SynthesiserVoice> replaceVoices (juce::OwnedArray<juce::SynthesiserVoice>& newVoices)
    {
        juce::OwnedArray<juce::SynthesiserVoice> old;
        const juce::ScopedLock sl (lock);
        old.swapWith (voices);
        voices.swapWith (newVoices);
        for (auto* v : voices)
            v->setCurrentPlaybackSampleRate (getSampleRate());
        return old;
    }

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    std::shared_ptr<std::vector<double>> controllerValues;
    std::shared_ptr<GlobalVoice> globalVoice;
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
