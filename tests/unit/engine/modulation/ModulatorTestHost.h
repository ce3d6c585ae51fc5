#pragma once

// A processor that owns the real parameter state, CUSTOM_DATA with the LFO shape properties and
// a GlobalVoice, as the instrument builds them, for the modulator tests.

#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"

#include <JuceHeader.h>
#include <memory>

struct ModulatorTestHost : ParameterLayoutHost
{
    ModulatorTestHost()
    {
        for (const auto* id : { &ids::LFO1_SHAPE, &ids::LFO2_SHAPE, &ids::LFO3_SHAPE, &ids::LFO4_SHAPE })
            customData.setProperty (juce::Identifier (*id), 1, nullptr);

        globalVoice = std::make_shared<GlobalVoice> (parameters,
                                                     customData,
                                                     std::make_shared<std::vector<double>> (128, 0.0),
                                                     juce::ValueTree ("DATA"),
                                                     modMatrixTable,
                                                     modMatrixIndex);
    }

    ~ModulatorTestHost() override { globalVoice.reset(); }

    void setShape (int lfo, int shape)
    {
        const juce::String* shapeIds[] = { &ids::LFO1_SHAPE, &ids::LFO2_SHAPE, &ids::LFO3_SHAPE, &ids::LFO4_SHAPE };
        customData.setProperty (juce::Identifier (*shapeIds[lfo]), shape, nullptr);
    }

    juce::ValueTree customData { ids::CUSTOM_DATA };
    std::shared_ptr<GlobalVoice> globalVoice;
};
