#pragma once

// Processors for tests that need a parameter state but no audio: NullAudioProcessor does
// nothing; ParameterLayoutHost owns the instrument's real parameter state, with the matrix
// index tree and table constructed before it, as the real processor does.

#include "processor/ModMatrixRow.h"
#include "processor/ParameterLayout.h"

#include <JuceHeader.h>
#include <memory>
#include <vector>

struct NullAudioProcessor : juce::AudioProcessor
{
    NullAudioProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Null"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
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

struct ParameterLayoutHost : NullAudioProcessor
{
    // Sets a parameter's real value as the host or a control would, notifying its listeners.
    void set (const juce::String& id, float value)
    {
        auto* parameter = parameters->getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const { return parameters->getRawParameterValue (id)->load(); }

    juce::ValueTree modMatrixIndex;
    std::vector<ModMatrixRow> modMatrixTable;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters =
        std::make_shared<juce::AudioProcessorValueTreeState> (*this, nullptr, "Parameters", createParameterLayout (modMatrixIndex, modMatrixTable));
};
