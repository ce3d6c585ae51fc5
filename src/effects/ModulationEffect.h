#pragma once

#include <JuceHeader.h>

#include "effects/FxChorus.h"
#include "effects/FxPhaser.h"
#include "engine/modulation/LfoGenerator.h"

#include <memory>
#include <vector>

// One modulation unit of the effects chain: bypass, chorus/flanger or phaser by mode, with its
// own LFO. Each processed block it fills a list with one LFO value per sample and hands it to
// the active engine. Depth, centre, feedback and mix are kept here and passed on to the
// engine of the current mode.
//
// Single-threaded: the owner calls every member from the audio thread, or while processing is
// stopped. Only the constructor and prepare() allocate.
class ModulationEffect
{
public:
    enum Mode
    {
        bypassMode = 1,
        chorusMode = 2,
        phaserMode = 3
    };

    using Stage = void (*) (ModulationEffect&, juce::AudioBuffer<float>&, juce::dsp::AudioBlock<float>&);

    ModulationEffect();
    ~ModulationEffect();

    // Chooses the processing for the mode (any value but 2 and 3 bypasses). Once prepared it
    // also clears both engines, as a fresh preparation would, and hands the stored values to
    // the engine of the new mode.
    void setMode (int newMode) noexcept;
    int getMode() const noexcept { return mode; }

    void setDepth (float newDepth) noexcept;
    void setFeedback (float newFeedback) noexcept;
    void setMix (float newMix) noexcept;

    // 0 to 1: the chorus's centre delay 16 x c ms (at least 1 ms), or the phaser's centre
    // frequency (c + 1) x 1200 Hz on its logarithmic scale.
    void setCentre (float newCentre) noexcept;

    // Prepares both engines and reserves the LFO list for the ProcessSpec's largest block.
    void prepare (const juce::dsp::ProcessSpec& newSpec);
    bool isPrepared() const noexcept { return prepared; }

    // Runs the current mode's processing on the block (at most the prepared block size and
    // channel count).
    void process (juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept { stage (*this, buffer, block); }

    static void bypassStage (ModulationEffect&, juce::AudioBuffer<float>&, juce::dsp::AudioBlock<float>&) noexcept {}
    static void chorusStage (ModulationEffect& unit, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;
    static void phaserStage (ModulationEffect& unit, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;

    LfoGenerator& getLfo() noexcept { return lfo; }
    const LfoGenerator& getLfo() const noexcept { return lfo; }
    FxChorus& getChorus() noexcept { return *chorus; }
    FxPhaser& getPhaser() noexcept { return *phaser; }
    Stage getStage() const noexcept { return stage; }

    float getDepth() const noexcept { return depth; }
    float getMix() const noexcept { return mix; }
    float getFeedback() const noexcept { return feedback; }
    float getCentre() const noexcept { return centre; }

private:
    void resetEngines() noexcept;

    int mode = bypassMode;
    juce::dsp::ProcessSpec spec {};
    bool prepared = false;
    float depth = 0.5f;
    float mix = 0.5f;
    float feedback = 0.5f;
    float centre = 1.0f;
    std::unique_ptr<FxChorus> chorus;
    std::unique_ptr<FxPhaser> phaser;
    LfoGenerator lfo;
    std::vector<float> lfoValues;
    Stage stage = bypassStage;

    JUCE_DECLARE_NON_COPYABLE (ModulationEffect)
};
