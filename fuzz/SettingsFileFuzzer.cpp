// The settings file ("Settings.xml" in the data folder): read as a processor's construction
// reads it (MIDI learn table, theme, window size, shortcuts, version). Each input is written
// there and read again into the one processor kept for the run, which is then played with
// learnt controllers and writes the file again, as it does when destroyed.

#include "FuzzSupport.h"

#include <vector>

namespace
{
// The parameter values after the default preset, as every input's playing starts from them.
std::vector<float>& startingValues()
{
    static std::vector<float> values;
    return values;
}

// A copy of the settings the processor last played with and wrote. Settings read as the same
// (most often the defaults that replace a damaged file) would play the same notes the same way
// and write the same file again.
juce::ValueTree& playedSettings()
{
    static juce::ValueTree settings;
    return settings;
}

// Sets back the parameters a learnt controller moved.
void restoreStartingValues (QuarnelAudioProcessor& p)
{
    const auto& parameters = p.getParameters()->processor.getParameters();
    const auto& values = startingValues();

    for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
        if (parameters[(int) i]->getValue() != values[i])
            parameters[(int) i]->setValueNotifyingHost (values[i]);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();

    // The processor installs the factory content and leaves a valid settings file.
    for (auto* parameter : fuzzsupport::processor().getParameters()->processor.getParameters())
        startingValues().push_back (parameter->getValue());

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    fuzzsupport::writeFile (p.getSettingsFile(), data, size);

    // The version still decides whether the install runs; its unpacking would write the same
    // files again into the folder the processor's construction filled.
    p.reloadSettings (false);

    if (! p.getSettings().isEquivalentTo (playedSettings()))
    {
        playedSettings() = p.getSettings().createCopy();
        fuzzsupport::renderNotes (p);
        fuzzsupport::pumpMessages();
        p.saveSettings();
        restoreStartingValues (p);
    }

    fuzzsupport::pumpMessages();

    // A damaged input is kept aside by the processor; the copies would pile up over a run.
    for (const auto& kept : p.getSettingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Settings.damaged*.xml"))
        kept.deleteFile();

    return 0;
}
