#pragma once

// A small parameter state for engine tests: a do-nothing processor, the named parameters a
// test asks for (range -100 to 100, so any test value is exact) and optionally the whole
// 28 x 72 matrix with its index tree and table, built as the parameter layout builds them.

#include <JuceHeader.h>

#include "processor/Identifiers.h"
#include "processor/ModMatrixRow.h"
#include "unit/support/NullAudioProcessor.h"

#include <memory>
#include <vector>

namespace synthtest
{
struct TestParameters
{
    TestParameters (const juce::StringArray& namedIds, bool withMatrix)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& id : namedIds)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (-100.0f, 100.0f), 0.0f));

        modMatrixIndex = juce::ValueTree (ids::MOD_MATRIX_INDEX);

        if (withMatrix)
        {
            table.resize ((size_t) numModSources);

            for (int s = 0; s < numModSources; ++s)
            {
                for (int d = 0; d < numModDestinations; ++d)
                {
                    const auto id = "MATRIX_" + juce::String (s) + "_" + juce::String (d);
                    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, ids::MATRIX_AMOUNT_NAME, juce::NormalisableRange<float> (-1.0f, 1.0f, 0.00001f), 0.0f));
                    table[(size_t) s].cells[(size_t) d] = { id, s, d };
                    juce::ValueTree child { juce::Identifier (id) };
                    child.setProperty (ids::out, d, nullptr);
                    child.setProperty (ids::in, s, nullptr);
                    modMatrixIndex.appendChild (child, nullptr);
                }
            }
        }

        state = std::make_shared<juce::AudioProcessorValueTreeState> (processor, nullptr, "Parameters", std::move (layout));
    }

    // Sets a parameter to a real (not normalised) value, notifying host and listeners.
    void set (const juce::String& id, float value)
    {
        auto* parameter = state->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const { return state->getRawParameterValue (id)->load(); }

    NullAudioProcessor processor;
    juce::ValueTree modMatrixIndex;
    std::vector<ModMatrixRow> table;
    std::shared_ptr<juce::AudioProcessorValueTreeState> state;
};

// Pumps the message loop until the condition holds or about two seconds have passed.
template <typename Condition>
bool pumpUntil (Condition condition)
{
    for (int i = 0; i < 200 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}
} // namespace synthtest
