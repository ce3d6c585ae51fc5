// Writes the fuzz targets' seed corpora: small files of every kind Quarnel reads, made with
// the framework's own writers (so they carry the metadata chunks it reads back) or byte by
// byte. Usage: fuzz_seed_writer <folder>; each target's seeds go into <folder>/<target>.

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace
{
juce::AudioBuffer<float> ramp (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, 0.8f * (float) ((i * (ch + 1)) % 97) / 97.0f - 0.4f);

    return audio;
}

void writeAudio (juce::AudioFormat& format, const juce::File& file, int channels, int frames, double rate, int bits, const juce::StringPairArray& metadata)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, metadata, 0));

    if (writer == nullptr)
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return;
    }

    const auto audio = ramp (channels, frames);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, const char*>> list)
{
    juce::StringPairArray result;

    for (auto& [key, value] : list)
        result.set (key, value);

    return result;
}

void writeSampleSeeds (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    writeAudio (wav, folder.getChildFile ("plain16.wav"), 1, 300, 44100.0, 16, {});
    writeAudio (wav, folder.getChildFile ("stereo8.wav"), 2, 200, 22050.0, 8, {});
    writeAudio (wav, folder.getChildFile ("float32.wav"), 1, 150, 48000.0, 32, {});
    writeAudio (wav, folder.getChildFile ("loop24.wav"), 2, 3000, 48000.0, 24, pairs ({ { "MidiUnityNote", "48" }, { "MidiPitchFraction", "1073741824" }, { "NumSampleLoops", "1" }, { "Loop0Type", "0" }, { "Loop0Start", "500" }, { "Loop0End", "2500" }, { "Loop0Identifier", "0" } }));
    writeAudio (wav, folder.getChildFile ("cues.wav"), 1, 2400, 44100.0, 16, pairs ({ { "NumCuePoints", "4" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "600" }, { "Cue2Identifier", "3" }, { "Cue2Offset", "1200" }, { "Cue3Identifier", "4" }, { "Cue3Offset", "1800" } }));
    writeAudio (aiff, folder.getChildFile ("plain.aif"), 2, 300, 44100.0, 16, {});
    writeAudio (aiff, folder.getChildFile ("loop.aif"), 1, 2500, 44100.0, 16, pairs ({ { "MidiUnityNote", "62" }, { "NumCuePoints", "2" }, { "CueLabel0Text", "a" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "100" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "2000" }, { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" }, { "Loop0EndIdentifier", "2" }, { "NumSampleLoops", "1" } }));
}

// An 832-byte slice record: count and starts big-endian at their offsets.
void writeSliceRecord (const juce::File& file, juce::uint32 count, const std::vector<juce::uint32>& starts)
{
    juce::MemoryBlock block (832, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    auto put = [b] (int offset, juce::uint32 v)
    {
        b[offset] = (juce::uint8) (v >> 24);
        b[offset + 1] = (juce::uint8) (v >> 16);
        b[offset + 2] = (juce::uint8) (v >> 8);
        b[offset + 3] = (juce::uint8) v;
    };

    for (size_t i = 0; i < starts.size() && i < 64; ++i)
        put (58 + 12 * (int) i, starts[i]);

    put (826, count);
    file.replaceWithData (block.getData(), block.getSize());
}

void writeSliceSeeds (const juce::File& folder)
{
    writeSliceRecord (folder.getChildFile ("none.ot"), 0, {});
    writeSliceRecord (folder.getChildFile ("three.ot"), 3, { 0, 1000, 2500 });

    std::vector<juce::uint32> many;
    for (juce::uint32 i = 0; i < 64; ++i)
        many.push_back (i * 78);
    writeSliceRecord (folder.getChildFile ("sixtyfour.ot"), 64, many);
    writeSliceRecord (folder.getChildFile ("outside.ot"), 5, { 4000, 6000, 0x7fffffff, 0x80000000u, 12 });
}
// Up to `limit` of the smallest files matching the pattern under the folder, copied in.
void copySmallest (const juce::File& from, const juce::String& pattern, int limit, const juce::File& to)
{
    auto files = from.findChildFiles (juce::File::findFiles, true, pattern);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getSize() < b.getSize(); });

    for (int i = 0; i < files.size() && i < limit; ++i)
        files[i].copyFileTo (to.getChildFile (files[i].getFileName().replaceCharacter (' ', '_')));
}

void writeBlock (const juce::File& file, const juce::MemoryBlock& block) { file.replaceWithData (block.getData(), block.getSize()); }

// The values of the parameters in the installed default preset, by id.
juce::StringPairArray defaultValues (const juce::File& defaultPreset)
{
    juce::StringPairArray values;

    if (auto xml = juce::parseXML (defaultPreset))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values.set (param->getStringAttribute ("id"), param->getStringAttribute ("value"));

    return values;
}

// A state document made compact: it keeps every node that is not a PARAM node, the parameters
// whose value differs from the default preset's, and every 50th other one. It sounds as the
// whole document does, as a parameter a document leaves out takes its default value. At about
// 3 kB instead of 90 kB it is parsed and mutated some thirty times faster, and as every
// parameter node is read by the same code, the fuzzer loses little by meeting only a few.
void compactStateDocument (juce::XmlElement& document, const juce::StringPairArray& defaults)
{
    int index = 0;

    for (auto* child = document.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->hasTagName ("PARAM") && index++ % 50 != 0
            && child->getStringAttribute ("value") == defaults[child->getStringAttribute ("id")])
            document.removeChildElement (child, true);

        child = next;
    }
}

// A theme made compact in the same way: every section with its attributes, and every 20th
// control node of a section.
void compactTheme (juce::XmlElement& theme)
{
    for (auto* section : theme.getChildIterator())
    {
        int index = 0;

        for (auto* control = section->getFirstChildElement(); control != nullptr;)
        {
            auto* next = control->getNextElement();

            if (index++ % 20 != 0)
                section->removeChildElement (control, true);

            control = next;
        }
    }
}

// Writes the document as a preset file and as the host's binary state.
void writeStateSeeds (const juce::XmlElement& document, const juce::String& name, const juce::File& stateFolder, const juce::File& presetFolder)
{
    document.writeTo (presetFolder.getChildFile (name + ".quarnel"));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    writeBlock (stateFolder.getChildFile (name + ".state"), block);
}

// State, preset, theme and settings seeds, from a processor with the factory content installed,
// documents made compact. Whole documents are still read at every target's start, where the
// processor loads the installed default preset and the settings.
void writeDocumentSeeds (const juce::File& stateFolder, const juce::File& presetFolder, const juce::File& themeFolder, const juce::File& settingsFolder)
{
    auto& p = fuzzsupport::processor();
    const auto defaults = defaultValues (p.getDefaultPresetFile());

    // The factory presets and the default preset.
    auto presets = p.getPresetsFolder().findChildFiles (juce::File::findFiles, true, "*.quarnel");
    presets.add (p.getDefaultPresetFile());

    for (const auto& preset : presets)
        if (auto xml = juce::parseXML (preset))
        {
            compactStateDocument (*xml, defaults);
            writeStateSeeds (*xml, preset.getFileNameWithoutExtension().replaceCharacter (' ', '_'), stateFolder, presetFolder);
        }

    // With a short sample embedded in the state, slices and a learnt controller.
    const auto wavFile = fuzzsupport::scratchFolder().getChildFile ("short.wav");
    juce::WavAudioFormat wav;
    writeAudio (wav, wavFile, 1, 64, 48000.0, 16, pairs ({ { "NumCuePoints", "3" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "0" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "20" }, { "Cue2Identifier", "3" }, { "Cue2Offset", "40" } }));
    p.getOscillator (0)->loadSample (wavFile, true);
    p.getSettings().setProperty (ids::GLOBAL_SAMPLE_TO_CHUNK, "1", nullptr);
    p.getSettings().getChildWithName (ids::MIDI_LEARN).getChild (74).setProperty (ids::CTRL_ID, ids::FIL_CUTOFF1, nullptr);

    if (auto xml = p.createStateXml())
    {
        compactStateDocument (*xml, defaults);
        writeStateSeeds (*xml, "embedded", stateFolder, presetFolder);
    }

    p.saveSettings();
    p.getSettingsFile().copyFileTo (settingsFolder.getChildFile ("learnt.xml"));
    p.getSettings().setProperty (ids::GLOBAL_SAMPLE_TO_CHUNK, "0", nullptr);

    // The factory themes and a minimal one.
    for (const auto& theme : p.getThemesFolder().findChildFiles (juce::File::findFiles, true, "*.qnTheme"))
        if (auto xml = juce::parseXML (theme))
        {
            compactTheme (*xml);
            xml->writeTo (themeFolder.getChildFile (theme.getFileName().replaceCharacter (' ', '_')));
        }

    themeFolder.getChildFile ("minimal.qnTheme")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<THEME>\n  <KNOBS knobColour=\"ff102030\" lock=\"0\">\n"
                          "    <KNOB id=\"FIL_CUTOFF1\" colour=\"ffa0b0c0\"/>\n  </KNOBS>\n  <COLOURS c0=\"ff000000\" c1=\"ffffffff\"/>\n</THEME>\n");
    p.getSettingsFile().copyFileTo (settingsFolder.getChildFile ("Settings.xml"));
}

// Theme art seeds: the smallest factory art files and a few made ones: <use> chains, gradients,
// style sheets, clip paths, nested viewports and dashes.
void writeArtSeeds (const juce::File& folder)
{
    copySmallest (fuzzsupport::processor().getThemesFolder(), "*.svg", 8, folder);

    const juce::String head = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                              "<rect width=\"100\" height=\"100\" fill=\"none\"/>";
    folder.getChildFile ("red.svg").replaceWithText (head + "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#FF0000\"/></svg>");
    folder.getChildFile ("use.svg").replaceWithText (head + "<defs><path id=\"p\" d=\"M10 10 L90 10 L50 90 Z\"/></defs><use id=\"u\" xlink:href=\"#p\"/><use xlink:href=\"#u\" transform=\"rotate(45 50 50)\"/></svg>");
    folder.getChildFile ("gradient.svg").replaceWithText (head + "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"#00f\"/></linearGradient>"
                                                                 "<linearGradient id=\"h\" xlink:href=\"#g\"/><circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"url(#h)\" stroke=\"red\" stroke-width=\"4\"/></svg>");
    folder.getChildFile ("style.svg").replaceWithText (head + "<style>.a { fill: red; stroke: #00f } .b, .c { fill-opacity: 0.5 }</style><rect class=\"a c\" x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
                                                              "<rect style=\"fill:#0f0;stroke-width:2\" class=\"b\" x=\"50\" y=\"50\" width=\"30\" height=\"30\"/></svg>");
    folder.getChildFile ("clip.svg").replaceWithText (head + "<defs><clipPath id=\"c\"><circle cx=\"50\" cy=\"50\" r=\"30\"/></clipPath><radialGradient id=\"r\" cx=\"50%\" cy=\"50%\" r=\"50%\"><stop offset=\"0\" stop-color=\"red\"/>"
                                                             "<stop offset=\"1\" stop-color=\"#000\"/></radialGradient></defs><g clip-path=\"url(#c)\"><rect width=\"100\" height=\"100\" fill=\"url(#r)\"/></g></svg>");
    folder.getChildFile ("dashes.svg").replaceWithText (head + "<svg width=\"100\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\"><path d=\"M1 1 C9 1 9 9 1 9\" fill=\"none\" stroke=\"red\" "
                                                               "stroke-dasharray=\"1 0.5\" stroke-linecap=\"round\"/></svg><polyline points=\"10,90 50,60 90,90\" fill=\"none\" stroke=\"#00f\"/></svg>");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seed_writer <folder>\n";
        return 2;
    }

    // Before the framework starts: the relative folder is the caller's.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    fuzzsupport::initialise();

    auto folderFor = [&root] (const char* target)
    {
        auto f = root.getChildFile (target);
        f.createDirectory();
        return f;
    };

    writeSampleSeeds (folderFor ("fuzz_sample_file"));
    writeSliceSeeds (folderFor ("fuzz_slice_file"));
    writeDocumentSeeds (folderFor ("fuzz_plugin_state"), folderFor ("fuzz_preset_file"), folderFor ("fuzz_theme_file"), folderFor ("fuzz_settings_file"));
    writeArtSeeds (folderFor ("fuzz_theme_art"));

    // The processor stays alive (fuzz support never deletes it): leave without tearing down,
    // after removing the temporary HOME.
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).deleteRecursively();
    std::fflush (nullptr);
    std::_Exit (0);
}
