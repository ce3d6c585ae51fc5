// Loads the built Quarnel.vst3 through JUCE's VST3 hosting, the way a host does, and checks
// what the host sees: the parameter list, a processed block, and several instances.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <link.h>
#include <unistd.h>

#include "LoadedPlugin.h"
#include "XDisplay.h"

using namespace hosted;

TEST (HostLevel, pluginLoadsWithItsName)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    EXPECT_EQ (plugin.instance->getName(), juce::String ("Quarnel"));
    EXPECT_TRUE (plugin.instance->acceptsMidi());
    EXPECT_EQ (plugin.instance->getTotalNumOutputChannels(), 2);
}

// A loaded module's thread-local block is allocated on the heap the first time each new thread
// touches it (a host's audio threads among them), so the plug-in keeps none of its own: what
// is left is the framework's (one flag byte of the parameter state).
TEST (HostLevel, thePluginModuleCarriesAlmostNoThreadLocalData)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    struct Found
    {
        bool loaded = false;
        std::size_t tlsBytes = 0;
    } found;

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                     {
                         auto& f = *static_cast<Found*> (data);
                         if (info->dlpi_name == nullptr || ! juce::String (info->dlpi_name).endsWith ("/Quarnel.so"))
                             return 0;

                         f.loaded = true;
                         for (int i = 0; i < info->dlpi_phnum; ++i)
                             if (info->dlpi_phdr[i].p_type == PT_TLS)
                                 f.tlsBytes += (std::size_t) info->dlpi_phdr[i].p_memsz;
                         return 1; },
                     &found);

    ASSERT_TRUE (found.loaded);
    EXPECT_LE (found.tlsBytes, 16u);
}

TEST (HostLevel, parameterListAsTheHostSeesIt)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    const auto params = instrumentParameters (*plugin.instance);
    ASSERT_EQ (params.size(), 2220);

    struct Expected
    {
        int index;
        const char* id;
        const char* name;
        float defaultNormalised;
    };

    const Expected expected[] = {
        { 0, "SAMPLE_START1", "Start", 0.0f },
        { 167, "CUTOFF_LINK", "LINK", 0.0f },
        { 168, "MATRIX_0_0", "Modulation Amount", 0.5f },
        { 2183, "MATRIX_27_71", "Modulation Amount", 0.5f },
        { 2184, "VELO_FIL1", "VELOCITY", -1.0f },
        { 2219, "TRIOSC_MASTER2", "LEVEL", -1.0f },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.index);
        auto* p = params[e.index];
        EXPECT_EQ (idOf (p), vst3IdFor (e.id)) << e.id;
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        if (e.defaultNormalised >= 0.0f)
            EXPECT_NEAR (p->getDefaultValue(), e.defaultNormalised, 1.0e-4f);
    }
}

TEST (HostLevel, processesABlockAndPassesMidiThrough)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    auto& p = *plugin.instance;

    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 10), 3);

    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer blockMidi (midi);
        p.processBlock (buffer, blockMidi);

        // The instrument hands every incoming event back as its MIDI output.
        ASSERT_EQ (blockMidi.getNumEvents(), 1);
        EXPECT_TRUE ((*blockMidi.begin()).getMessage().isControllerOfType (74));
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
            ASSERT_LE (std::abs (buffer.getSample (ch, i)), 1.0f);
        }

    p.releaseResources();
}

TEST (HostLevel, secondInstanceCanBeMadeAndDestroyed)
{
    LoadedPlugin first;
    ASSERT_NE (first.instance, nullptr) << first.error;
    {
        LoadedPlugin second;
        ASSERT_NE (second.instance, nullptr) << second.error;
        second.instance->prepareToPlay (44100.0, 256);
        second.instance->releaseResources();
    }
    EXPECT_EQ (first.instance->getName(), juce::String ("Quarnel"));
}

namespace
{
// Our own state document inside the block a VST3 host keeps: the host format's wrapper
// holds the component's state stream, which is Quarnel's state block.
std::unique_ptr<juce::XmlElement> quarnelDocument (const juce::MemoryBlock& hostBlock)
{
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Fernhollow/Quarnel/Settings.xml");
}
} // namespace

TEST (HostLevel, stateRoundTripWithEmbeddedSamples)
{
    // A first instance sets up the data folder; then samples are switched to travel in the state.
    {
        LoadedPlugin setup;
        ASSERT_NE (setup.instance, nullptr) << setup.error;
    }
    auto settings = juce::parseXML (settingsFile());
    ASSERT_NE (settings, nullptr);
    settings->setAttribute ("GLOBAL_SAMPLE_TO_CHUNK", "1");
    ASSERT_TRUE (settings->writeTo (settingsFile()));

    LoadedPlugin source;
    ASSERT_NE (source.instance, nullptr) << source.error;
    source.instance->prepareToPlay (48000.0, 512);
    const auto sourceParams = instrumentParameters (*source.instance);
    for (int index : { 0, 3, 500, 1000 }) // continuous parameters
        sourceParams[index]->setValueNotifyingHost (0.25f);

    juce::MemoryBlock block;
    source.instance->getStateInformation (block);
    const auto saved = quarnelDocument (block);
    ASSERT_NE (saved, nullptr);

    LoadedPlugin restored;
    ASSERT_NE (restored.instance, nullptr) << restored.error;
    restored.instance->setStateInformation (block.getData(), (int) block.getSize());

    const auto restoredParams = instrumentParameters (*restored.instance);
    ASSERT_EQ (restoredParams.size(), sourceParams.size());
    for (int i = 0; i < sourceParams.size(); ++i)
        ASSERT_NEAR (restoredParams[i]->getValue(), sourceParams[i]->getValue(), 1.0e-6f) << i;

    // The restored instance saves the same samples, bit for bit.
    juce::MemoryBlock again;
    restored.instance->getStateInformation (again);
    const auto resaved = quarnelDocument (again);
    ASSERT_NE (resaved, nullptr);

    for (const auto* audio : { "AUDIO_DATA1", "AUDIO_DATA2" })
    {
        SCOPED_TRACE (audio);
        const auto* before = saved->getChildByName ("CUSTOM_DATA")->getChildByName (audio);
        const auto* after = resaved->getChildByName ("CUSTOM_DATA")->getChildByName (audio);
        ASSERT_NE (before, nullptr);
        ASSERT_NE (after, nullptr);
        EXPECT_TRUE (before->isEquivalentTo (after, false));
        EXPECT_GT (before->getChildByName ("DATA")->getIntAttribute ("SAMPLES"), 0);
    }
}

namespace
{
// A copy of a host's state block in which one CUSTOM_DATA property of Quarnel's document
// is changed.
juce::MemoryBlock withCustomDataProperty (const juce::MemoryBlock& hostBlock, const char* name, const juce::String& value)
{
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    auto document = quarnelDocument (hostBlock);
    if (wrapper == nullptr || document == nullptr || document->getChildByName ("CUSTOM_DATA") == nullptr)
        return {};

    document->getChildByName ("CUSTOM_DATA")->setAttribute (name, value);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*document, component);
    auto* componentElement = wrapper->getChildByName ("IComponent");
    componentElement->deleteAllTextElements();
    componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
    return result;
}

struct BlockStats
{
    bool finite = true;
    float peak[2] = { 0.0f, 0.0f };
};

// Renders blocks of 512 with the given MIDI in the first; returns what came out.
BlockStats renderBlocks (juce::AudioPluginInstance& p, int numBlocks, const juce::MidiBuffer& firstBlockMidi = {})
{
    BlockStats stats;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi = firstBlockMidi;
        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                stats.finite = stats.finite && std::isfinite (buffer.getSample (ch, i));
            stats.peak[ch] = std::max (stats.peak[ch], buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        }
    }

    return stats;
}

// Renders after the note-offs until a whole second stays below the floor (at most 30 s);
// returns the seconds rendered, or -1 when the sound never ended.
double secondsUntilSilent (juce::AudioPluginInstance& p, const juce::MidiBuffer& noteOffs, bool& finite)
{
    const int blocksPerSecond = 48000 / 512;
    juce::MidiBuffer midi = noteOffs;

    for (int second = 0; second < 30; ++second)
    {
        const auto stats = renderBlocks (p, blocksPerSecond, midi);
        midi.clear();
        finite = finite && stats.finite;
        if (second > 0 && stats.peak[0] < 1.0e-5f && stats.peak[1] < 1.0e-5f)
            return second;
    }

    return -1.0;
}
} // namespace

TEST (HostLevel, noteInTheDefaultPresetSoundsAndEnds)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    auto& p = *plugin.instance;
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
    const auto held = renderBlocks (p, 48000 / 512, on);
    EXPECT_TRUE (held.finite);
    EXPECT_GT (held.peak[0], 1.0e-3f);
    EXPECT_GT (held.peak[1], 1.0e-3f);
    EXPECT_LE (held.peak[0], 1.0f);
    EXPECT_LE (held.peak[1], 1.0f);

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    bool finite = true;
    EXPECT_GE (secondsUntilSilent (p, off, finite), 1.0) << "the note ends after note-off and release";
    EXPECT_TRUE (finite);

    p.releaseResources();
}

TEST (HostLevel, sixtyFourNotesAtOnceRenderAndEnd)
{
    LoadedPlugin source;
    ASSERT_NE (source.instance, nullptr) << source.error;
    juce::MemoryBlock state;
    source.instance->getStateInformation (state);
    const auto polyphonic = withCustomDataProperty (state, "POLY_TOTAL", "64");
    ASSERT_GT (polyphonic.getSize(), 0u);

    LoadedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    auto& p = *plugin.instance;
    p.setStateInformation (polyphonic.getData(), (int) polyphonic.getSize());
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::MidiBuffer on, off;
    for (int i = 0; i < 64; ++i)
    {
        on.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 30 + i, (juce::uint8) (40 + i)), i * 7);
        off.addEvent (juce::MidiMessage::noteOff (1 + i % 16, 30 + i), i);
    }

    const auto held = renderBlocks (p, 48000 / 512, on);
    EXPECT_TRUE (held.finite) << "no NaN or infinity from 64 voices";
    EXPECT_GT (held.peak[0], 1.0e-3f);
    EXPECT_GT (held.peak[1], 1.0e-3f);

    bool finite = true;
    EXPECT_GE (secondsUntilSilent (p, off, finite), 1.0);
    EXPECT_TRUE (finite);

    // The voices are free again: the same 64 notes play as they did the first time.
    const auto again = renderBlocks (p, 48000 / 512, on);
    EXPECT_TRUE (again.finite);
    EXPECT_GT (again.peak[0], 1.0e-3f);

    p.releaseResources();
}

// NoDisplayTest.cpp: a run of this program that only builds the plug-in's editor and destroys
// it, as a host does, in place of the tests.
bool isBuildEditorRun (int argc, char** argv);
int buildAndDestroyTheEditor();

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/quarnel-host-home-XXXXXX";
    if (const char* made = mkdtemp (pattern))
        setenv ("HOME", made, 1);

    const bool buildEditorRun = isBuildEditorRun (argc, argv);
    ::testing::InitGoogleTest (&argc, argv);
    XDisplay::ignoreErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = buildEditorRun ? buildAndDestroyTheEditor() : RUN_ALL_TESTS();
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).deleteRecursively();
    return result;
}
