#pragma once

#include <JuceHeader.h>

#include <functional>
#include <utility>

// Calls back on every change to a tree or to anything under it: a property set or removed, a
// child added, removed or moved, or the tree made to refer to another one. The call comes on
// the thread that made the change.
class TreeChangeListener final : private juce::ValueTree::Listener
{
public:
    TreeChangeListener (juce::ValueTree treeToWatch, std::function<void()> callback)
        : tree (std::move (treeToWatch)), onChange (std::move (callback))
    {
        tree.addListener (this);
    }

    ~TreeChangeListener() override { tree.removeListener (this); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { onChange(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { onChange(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { onChange(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { onChange(); }
    void valueTreeRedirected (juce::ValueTree&) override { onChange(); }

    juce::ValueTree tree;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (TreeChangeListener)
};
