#pragma once

// The built Quarnel.vst3 loaded through JUCE's VST3 hosting, the way a host loads it, with the
// helpers that read its parameters as a host sees them.
#include <JuceHeader.h>

namespace hosted
{
// The bundle folder: the shared object lives in <bundle>/Contents/x86_64-linux.
inline juce::String bundlePath()
{
    return juce::File (QUARNEL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

struct LoadedPlugin
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    LoadedPlugin()
    {
        formats.addDefaultFormats();
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (found, bundlePath());
        if (found.isEmpty())
        {
            error = "no plug-in type found in " + bundlePath();
            return;
        }
        instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    }
};

// The VST3 wrapper also reports its MIDI controller emulation ("MIDI CC n|m") and a bypass
// parameter; these are the wrapper's, not the instrument's.
inline juce::Array<juce::AudioProcessorParameter*> instrumentParameters (juce::AudioPluginInstance& p)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* param : p.getParameters())
    {
        const auto name = param->getName (100);
        if (name.startsWith ("MIDI CC ") || param == p.getBypassParameter())
            continue;
        result.add (param);
    }
    return result;
}

// A VST3 host sees each parameter by the number the wrapper derives from its text ID.
inline juce::String vst3IdFor (const juce::String& parameterId)
{
    auto hash = (juce::uint32) parameterId.hashCode();
    hash &= ~(juce::uint32 (1) << 31);
    return juce::String (hash);
}

inline juce::String idOf (juce::AudioProcessorParameter* p)
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        return withId->getParameterID();
    return {};
}
} // namespace hosted
