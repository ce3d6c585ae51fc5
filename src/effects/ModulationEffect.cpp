/*
 * Drives one modulation unit. The setters store depth, centre, feedback and mix and pass them to
 * whichever engine the current mode selects. The static stage functions fill lfoValues from the
 * unit's LFO and run the chorus or phaser on the block. A mode change swaps the stage pointer, and
 * once prepared it also clears both engines and replays the stored settings into the new one. Both
 * engines live as long as the unit, so switching modes does not allocate.
 */
#include "effects/ModulationEffect.h"

#include <cmath>

namespace
{
// The engine of a mode, or null while bypassed.
FeedbackMixStage* engineOf (int mode, FxChorus& chorus, FxPhaser& phaser) noexcept
{
    // Bypass and any unknown mode give null, so the setters then only store their value.
    if (mode == ModulationEffect::chorusMode)
        return &chorus;
    if (mode == ModulationEffect::phaserMode)
        return &phaser;
    return nullptr;
}

// Hands a setting on to an engine, if any.
void handOn (FeedbackMixStage* engine, void (FeedbackMixStage::*setter) (float) noexcept, float value) noexcept
{
    if (engine != nullptr)
    {
        (engine->*setter) (value);
        engine->update();
    }
}
} // namespace

ModulationEffect::ModulationEffect()
    : chorus (std::make_unique<FxChorus>())
    , phaser (std::make_unique<FxPhaser>())
{
    lfo.retrigger();
}

ModulationEffect::~ModulationEffect() = default;

void ModulationEffect::setMode (int newMode) noexcept
{
    mode = newMode;
    // Any value other than chorusMode or phaserMode selects bypassStage.
    stage = mode == chorusMode ? chorusStage : (mode == phaserMode ? phaserStage : bypassStage);

    // Before the first prepare() only the mode and stage change; the stored values are not handed
    // on.
    if (! prepared)
        return;

    resetEngines();

    // setCentre() reads the phaser's sample rate, which is set only once prepared, so the replay
    // waits until then.
    setDepth (depth);
    setCentre (centre);
    setFeedback (feedback);
    setMix (mix);
}

// What preparing both engines again with the same ProcessSpec does, without allocating.
void ModulationEffect::resetEngines() noexcept
{
    chorus->update();
    chorus->reset();
    phaser->update();
    phaser->reset();
    // The increment is recomputed from the LFO's current frequency and rate, as prepare() does.
    lfo.increment = lfo.frequency / lfo.sampleRate;
}

void ModulationEffect::setDepth (float newDepth) noexcept
{
    depth = newDepth;
    handOn (engineOf (mode, *chorus, *phaser), &FeedbackMixStage::setDepth, depth);
}

void ModulationEffect::setFeedback (float newFeedback) noexcept
{
    feedback = newFeedback;
    handOn (engineOf (mode, *chorus, *phaser), &FeedbackMixStage::setFeedback, feedback);
}

void ModulationEffect::setMix (float newMix) noexcept
{
    mix = newMix;
    handOn (engineOf (mode, *chorus, *phaser), &FeedbackMixStage::setMix, mix);
}

void ModulationEffect::setCentre (float newCentre) noexcept
{
    centre = newCentre;

    if (mode == chorusMode)
    {
        // For example, centre 0.5 gives 8 ms and centre 0 is floored to 1 ms.
        chorus->setCentreDelay (juce::jlimit (1.0f, 100.0f, 16.0f * centre));
    }
    else if (mode == phaserMode)
    {
        // For example, centre 1 gives 2400 Hz. At 44.1 kHz that is (3.380 - 1.301) / 3.0, about
        // 0.693, on the phaser's log scale, and process() adds depth x LFO to it.
        const double frequency = ((double) centre + 1.0) * 1200.0;
        const double low = std::log10 (20.0);
        const double high = std::log10 (FxPhaser::highestFrequency (phaser->getSampleRate()));
        phaser->setCentreFrequency ((float) frequency);
        phaser->setNormalisedCentre ((float) ((std::log10 (frequency) - low) / (high - low)));
    }
}

void ModulationEffect::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    prepared = true;

    chorus->prepare (spec);
    phaser->prepare (spec);
    // The list is reserved up front for the largest block, before any block is processed.
    lfoValues.reserve (spec.maximumBlockSize);

    lfo.sampleRate = spec.sampleRate;
    lfo.increment = lfo.frequency / lfo.sampleRate;
}

void ModulationEffect::chorusStage (ModulationEffect& unit, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept
{
    // The third argument matches the ranges the engines expect: LFO values up to 0.5 for the
    // chorus and up to 1 for the phaser.
    unit.lfo.fillBuffer (unit.lfoValues, buffer.getNumSamples(), 0.5);
    unit.chorus->process (juce::dsp::ProcessContextReplacing<float> (block), unit.lfoValues);
}

void ModulationEffect::phaserStage (ModulationEffect& unit, juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept
{
    unit.lfo.fillBuffer (unit.lfoValues, buffer.getNumSamples(), 1.0);
    unit.phaser->process (juce::dsp::ProcessContextReplacing<float> (block), unit.lfoValues);
}
