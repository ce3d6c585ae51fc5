#pragma once

#include <JuceHeader.h>

#include <functional>

/*  Calls back when palette entries a component reads change. Only the entries named at
    construction count (a COLOUR write to any other entry is ignored), and all writes made in
    one go (a theme load writes every entry) give one call, delivered asynchronously on the
    message thread. Adding, removing or reordering palette entries counts as a change.
*/
class PaletteListener : private juce::ValueTree::Listener,
                        private juce::AsyncUpdater
{
public:
    PaletteListener (juce::ValueTree palette, juce::Array<int> entries, std::function<void()> onChange);
    ~PaletteListener() override;

    // Delivers a pending call now.
    void flush();
    bool isPending() const;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void handleAsyncUpdate() override;

    juce::ValueTree palette;
    juce::Array<int> entries;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteListener)
};
