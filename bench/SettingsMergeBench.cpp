// The merge a save makes when another instance wrote the settings file since this instance read
// it (SettingsFile::merge), on the largest lists the check in front of the framework's XML
// parser lets through (processor/SafeXml.h: 16,384 children under one node, 4,096 different
// names). Each shape gives the settings this instance read (base), those it writes (mine) and
// those the other instance wrote (theirs), each a text the check lets through; the time is the
// merge's alone.
// Run: scripts/build.sh bench quarnel_settings_bench && build/bench/bench/quarnel_settings_bench

#include "processor/SafeXml.h"
#include "processor/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace
{
constexpr int children = SafeXml::maxChildrenPerElement;
constexpr int themeTypes = 4000; // with the other names, just under SafeXml::maxDistinctNames

struct Shape
{
    std::string base, mine, theirs; // the root's content in each
};

std::string units (int count, const std::function<std::string (int)>& unit)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += unit (i);
    return s;
}

std::string shortcut (const char* folder, int i)
{
    const auto n = std::to_string (i);
    return "<SHORTCUT PATH=\"/" + std::string (folder) + "/" + n + "\" NAME=\"" + n + "\"/>";
}

std::string shortcutList (const std::string& entries)
{
    return "<SHORTCUTS><PRESET>" + entries + "</PRESET></SHORTCUTS>";
}

// Folder shortcuts that all differ (matched by content). Mine removed every other one, moved
// its last to the front and added as many new ones; theirs lost its last quarter and gained as
// many new ones.
Shape shortcuts()
{
    const auto kept = [] (int i) { return i % 2 == 1 ? shortcut ("p", i) : std::string(); };
    return { shortcutList (units (children, [] (int i) { return shortcut ("p", i); })),
             shortcutList (shortcut ("p", children - 1) + units (children - 1, kept) + units (children / 2, [] (int i) { return shortcut ("m", i); })),
             shortcutList (units (children * 3 / 4, [] (int i) { return shortcut ("p", i); }) + units (children / 4, [] (int i) { return shortcut ("t", i); })) };
}

// Theme nodes of 4,000 types under one node (paired by position within their type).
std::string themeNodes (int count, const char* lock)
{
    return "<KNOB>" + units (count, [lock] (int i) { return "<k" + std::to_string (i % themeTypes) + " Lock=\"" + lock + "\" ctrlId=\"Standard\"/>"; }) + "</KNOB>";
}

// Mine changed a value in every node: each type's nodes merge pair by pair.
Shape themeNodesChanged()
{
    return { themeNodes (children, "0"), themeNodes (children, "1"), themeNodes (children, "0") };
}

// Mine removed the last node of each type: each type's list merges as a list.
Shape themeNodesRemoved()
{
    return { themeNodes (children, "0"), themeNodes (children - themeTypes, "0"), themeNodes (children, "0") };
}

int nodesIn (const juce::ValueTree& tree)
{
    int n = 1;
    for (const auto& child : tree)
        n += nodesIn (child);
    return n;
}

juce::ValueTree settingsTree (const std::string& content, const char* rootProperties)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA VERSION_NUMBER=\"0.6\"" + std::string (rootProperties) + ">" + content + "</DATA>";
    const auto xml = SafeXml::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

void runCase (benchmark::State& state, const Shape& shape)
{
    const auto base = settingsTree (shape.base, "");
    const auto mine = settingsTree (shape.mine, "");
    const auto theirs = settingsTree (shape.theirs, " THEIRS=\"1\"");

    if (! base.isValid() || ! mine.isValid() || ! theirs.isValid())
    {
        state.SkipWithError ("a tree the check refuses");
        return;
    }

    juce::ValueTree merged;

    for (auto _ : state)
        merged = SettingsFile::merge (base, mine, theirs);

    state.counters["mergedNodes"] = nodesIn (merged);
}

const bool registered = []
{
    for (const auto& [name, make] : { std::pair { "shortcuts", &shortcuts }, { "themeNodesChanged", &themeNodesChanged }, { "themeNodesRemoved", &themeNodesRemoved } })
        benchmark::RegisterBenchmark (name, [shape = make()] (benchmark::State& state) { runCase (state, shape); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace

BENCHMARK_MAIN();
