/*
 * Gives the modulator tests a bare juce::AudioProcessor that owns the instrument's parameter
 * state, a CUSTOM_DATA tree and a GlobalVoice built on both. Member initialisers construct the
 * matrix members first, then the parameters from them, then customData. The constructor body sets
 * the four LFO shapes and only then makes the GlobalVoice. Tests change parameters through set,
 * read them back through get and switch LFO shapes through setShape.
 */
#pragma once

// A processor that owns the real parameter state, CUSTOM_DATA with the LFO shape properties and
// a GlobalVoice, as the instrument builds them, for the modulator tests.

#include "engine/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/ParameterLayout.h"

#include <JuceHeader.h>
#include <memory>

struct ModulatorTestHost : juce::AudioProcessor
{
    ModulatorTestHost()
    {
        for (const auto* id : { &ids::LFO1_SHAPE, &ids::LFO2_SHAPE, &ids::LFO3_SHAPE, &ids::LFO4_SHAPE })
            customData.setProperty (juce::Identifier (*id), 1, nullptr);

        // Besides the parameters and customData, the GlobalVoice gets a shared vector of 128
        // zeros, an empty DATA tree and the two matrix members that createParameterLayout filled.
        globalVoice = std::make_shared<GlobalVoice> (parameters,
                                                     customData,
                                                     std::make_shared<std::vector<double>> (128, 0.0),
                                                     juce::ValueTree ("DATA"),
                                                     modMatrixTable,
                                                     modMatrixIndex);
    }

    // The host drops its reference to the GlobalVoice here, in the destructor body, while the
    // parameters and trees it was given still exist.
    ~ModulatorTestHost() override { globalVoice.reset(); }

    // Sets a parameter's real value as the host or a control would, notifying its listeners.
    void set (const juce::String& id, float value)
    {
        auto* parameter = parameters->getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const { return parameters->getRawParameterValue (id)->load(); }

    void setShape (int lfo, int shape)
    {
        // lfo must be 0 to 3, because it indexes the four shape ids: setShape (0, 3) writes 3 into
        // LFO1_SHAPE.
        const juce::String* shapeIds[] = { &ids::LFO1_SHAPE, &ids::LFO2_SHAPE, &ids::LFO3_SHAPE, &ids::LFO4_SHAPE };
        customData.setProperty (juce::Identifier (*shapeIds[lfo]), shape, nullptr);
    }

    // Both matrix members are declared before parameters, because the initialiser of parameters
    // passes them to createParameterLayout and they must already be constructed.
    juce::ValueTree modMatrixIndex;
    std::vector<ModMatrixRow> modMatrixTable;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters =
        std::make_shared<juce::AudioProcessorValueTreeState> (*this, nullptr, "Parameters", createParameterLayout (modMatrixIndex, modMatrixTable));
    juce::ValueTree customData { ids::CUSTOM_DATA };
    std::shared_ptr<GlobalVoice> globalVoice;

    const juce::String getName() const override { return "ModulatorTestHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
