/*
 * Keeps the four global LFOs that all voices share. Parameter callbacks store LFOn_FREQ and
 * LFOn_MULTI in atomics, and LFOn_FADE, LFOn_RESET and LFOn_LEVEL in pending slots; shape changes
 * in CUSTOM_DATA go to pending slots too. The audio thread applies the pending slots at the start
 * of process() and in prepareToPlay. Each block, process() then recomputes the rates from the
 * tempo, publishes each LFO's first sample to GlobalVoice and steps the LFOs through the rest of
 * the block.
 */
#include "engine/modulation/ZQ_GlobalModulators.h"

#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace
{
// References to one LFO's parameter IDs, so the callbacks can match an incoming ID against each
// LFO's set.
struct LfoIds
{
    const juce::String& fade;
    const juce::String& reset;
    const juce::String& sync;
    const juce::String& level;
    const juce::String& multi;
    const juce::String& freq;
};

const std::array<LfoIds, ZQ_GlobalModulators::numLfos>& lfoIds()
{
    static const std::array<LfoIds, ZQ_GlobalModulators::numLfos> table { {
        { ids::LFO1_FADE, ids::LFO1_RESET, ids::LFO1_SYNC, ids::LFO1_LEVEL, ids::LFO1_MULTI, ids::LFO1_FREQ },
        { ids::LFO2_FADE, ids::LFO2_RESET, ids::LFO2_SYNC, ids::LFO2_LEVEL, ids::LFO2_MULTI, ids::LFO2_FREQ },
        { ids::LFO3_FADE, ids::LFO3_RESET, ids::LFO3_SYNC, ids::LFO3_LEVEL, ids::LFO3_MULTI, ids::LFO3_FREQ },
        { ids::LFO4_FADE, ids::LFO4_RESET, ids::LFO4_SYNC, ids::LFO4_LEVEL, ids::LFO4_MULTI, ids::LFO4_FREQ },
    } };
    return table;
}

// The CUSTOM_DATA properties holding the shapes.
const std::array<juce::Identifier, ZQ_GlobalModulators::numLfos>& shapeProperties()
{
    static const std::array<juce::Identifier, ZQ_GlobalModulators::numLfos> table { { ids::LFO1_SHAPE, ids::LFO2_SHAPE, ids::LFO3_SHAPE, ids::LFO4_SHAPE } };
    return table;
}
} // namespace

// Passes the shape range and a fallback of 0 to StoredNumber::toInt.
int ZQ_GlobalModulators::storedShape (const juce::var& value) noexcept
{
    return StoredNumber::toInt (value, LfoGenerator::sine, LfoGenerator::meander, 0);
}

ZQ_GlobalModulators::ZQ_GlobalModulators (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse,
                                          juce::ValueTree customDataToUse,
                                          double sampleRate)
    : parameters (std::move (parametersToUse))
    , customData (std::move (customDataToUse))
{
    customData.addListener (this);

    // Before the first prepareToPlay the processor has no rate yet (0): keep the LFOs' own
    // 44100 rather than divide by zero.
    const double rate = sampleRate > 0.0 ? sampleRate : lfos[0].sampleRate;

    for (int n = 0; n < numLfos; ++n)
    {
        auto& lfo = lfos[(size_t) n];
        const auto& shapeId = shapeProperties()[(size_t) n];
        // A tree with no shape property starts the LFO as a sine.
        lfo.shape = customData.hasProperty (shapeId) ? storedShape (customData.getProperty (shapeId)) : LfoGenerator::sine;
        lfo.sampleRate = rate;
        // Increment is cycles per sample: for example, 2 Hz at 48000 gives 2 / 48000 per sample.
        lfo.increment = lfo.frequency / rate;
        lfo.retrigger();
    }

    for (int n = 0; n < numLfos; ++n)
    {
        const auto& lfoId = lfoIds()[(size_t) n];

        for (const auto* id : { &lfoId.fade, &lfoId.reset, &lfoId.sync, &lfoId.level, &lfoId.multi, &lfoId.freq })
        {
            // Freq and multi take effect at once through the atomics, but fade, reset and level
            // only reach the LFOs when the pending slots are applied, at the first process() or
            // prepareToPlay.
            parameters->addParameterListener (*id, this);

            // Start from the parameters' current values: a callback comes only with a change.
            if (const auto* value = parameters->getRawParameterValue (*id))
                parameterChanged (*id, value->load());
        }
    }
}

// Removes exactly the listeners the constructor added, the six IDs of each LFO.
ZQ_GlobalModulators::~ZQ_GlobalModulators()
{
    for (const auto& lfoId : lfoIds())
        for (const auto* id : { &lfoId.fade, &lfoId.reset, &lfoId.sync, &lfoId.level, &lfoId.multi, &lfoId.freq })
            parameters->removeParameterListener (*id, this);

    customData.removeListener (this);
}

// The order matters: the new rate is set first, then the stored settings, and only then do the
// LFOs restart, so the restart sees all of them.
void ZQ_GlobalModulators::prepareToPlay (double sampleRate)
{
    for (auto& lfo : lfos)
    {
        lfo.sampleRate = sampleRate;
        lfo.increment = lfo.frequency / sampleRate;
    }

    // Settings stored since the last block take effect before the restart.
    applyPendingChanges();

    for (auto& lfo : lfos)
        lfo.retrigger();
}

void ZQ_GlobalModulators::applyPendingChanges() noexcept
{
    // A slot index is setting base + LFO index: for example, slot 9 with four LFOs gives 9 % 4 =
    // 1, so LFO 2, and 9 / 4 * 4 = 8, which is levelSetting.
    pending.takeAll ([this] (size_t index, float value)
                     {
        auto& lfo = lfos[index % numLfos];

        switch ((int) (index / numLfos) * numLfos)
        {
            case fadeSetting:
                lfo.setFade ((double) value);
                break;

            case resetSetting:
                lfo.retrig = value != 0.0f;
                break;

            case levelSetting:
                lfo.level = value;
                break;

            case shapeSetting:
                lfo.shape = (int) value;
                break;

            default:
                break;
        } });
}

void ZQ_GlobalModulators::process (double bpm, int numSamples)
{
    applyPendingChanges();

    for (int n = 0; n < numLfos; ++n)
    {
        auto& lfo = lfos[(size_t) n];
        // For example, bpm 120 with divisor 1 gives base 120. rateBase is then 120 * 0.5 / 60 = 1,
        // and with multi 1 and freq 1 the frequency is 120 / 60 = 2 Hz.
        const double base = bpm / lfo.tempoDivisor;
        lfo.rateBase = base * 0.5 / 60.0;
        lfo.frequency = base * (double) multiplierValues[(size_t) n].load() * (double) frequencyValues[(size_t) n].load() / 60.0;
        lfo.increment = lfo.frequency / lfo.sampleRate;
    }

    for (int n = 0; n < numLfos; ++n)
    {
        // Voices read only this first-sample value for the whole block. It is published only once
        // a GlobalVoice has been set.
        const auto value = (double) lfos[(size_t) n].getNextSample();

        if (globalVoice != nullptr)
            globalVoice->globalLfoValues[(size_t) n] = value;
    }

    // This steps the remaining numSamples - 1 samples; with numSamples of 1 or less, only the step
    // above is taken.
    for (int i = 1; i < numSamples; ++i)
        for (auto& lfo : lfos)
            lfo.getNextSample();
}

// Any thread. LFOn_SYNC is listened to but changes nothing: the rate follows the tempo alone.
void ZQ_GlobalModulators::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The first ID that matches stores the value and returns. An ID that matches nothing, such as
    // LFOn_SYNC, leaves everything as it was.
    for (int n = 0; n < numLfos; ++n)
    {
        const auto& lfoId = lfoIds()[(size_t) n];

        if (parameterID == lfoId.freq)
            frequencyValues[(size_t) n] = newValue;
        else if (parameterID == lfoId.multi)
            multiplierValues[(size_t) n] = newValue;
        else if (parameterID == lfoId.fade)
            pending.set ((size_t) (fadeSetting + n), newValue);
        else if (parameterID == lfoId.reset)
            pending.set ((size_t) (resetSetting + n), newValue);
        else if (parameterID == lfoId.level)
            pending.set ((size_t) (levelSetting + n), newValue);
        else
            continue;

        return;
    }
}

// Message thread (preset loads, state restore, the shape selectors).
void ZQ_GlobalModulators::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    for (int n = 0; n < numLfos; ++n)
    {
        const auto& shapeId = shapeProperties()[(size_t) n];

        if (property == shapeId)
        {
            // The shape travels as a float through the pending slots and is cast back to int when
            // applied.
            pending.set ((size_t) (shapeSetting + n), (float) storedShape (customData.getProperty (shapeId)));
            return;
        }
    }
}
