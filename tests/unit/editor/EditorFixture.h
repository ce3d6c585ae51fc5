/*
 * Test fixture that builds one processor inside a scoped test home and opens its editor on
 * request. It has helpers that read and write parameters in their plain, unnormalised range.
 * Members are destroyed in reverse order: the editor first, then the processor, and the home last.
 */
#pragma once

// A processor on a fresh HOME with its editor open, as a host would make them.

#include "editor/QuarnelAudioProcessorEditor.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <memory>

class EditorFixture : public ::testing::Test
{
public:
    ~EditorFixture() override
    {
        // The editor is destroyed and queued messages run for 20 ms before the processor is
        // destroyed, so pending callbacks run while the processor still exists.
        editor.reset();
        pump (20);
    }

    void openEditor()
    {
        // createEditor returns a base-class pointer; if the editor is of another type the cast
        // yields null, and the assertion catches that.
        editor.reset (dynamic_cast<QuarnelAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    float plainValue (const juce::String& id) const
    {
        auto* parameter = processor->getParameters()->getParameter (id);
        // Returns -1 when no parameter has the ID, so a wrong ID shows up as a mismatched value.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : -1.0f;
    }

    void setPlainValue (const juce::String& id, float value)
    {
        auto* parameter = processor->getParameters()->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    ScopedTestHome home;
    std::unique_ptr<QuarnelAudioProcessor> processor = std::make_unique<QuarnelAudioProcessor>();
    std::unique_ptr<QuarnelAudioProcessorEditor> editor;
};
