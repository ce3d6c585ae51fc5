// The processor's tree listener: the requests the controls, browsers and waveform views post on
// RECEIVE_DATA, OPTIONS and CUSTOM_DATA, performed at once on the posting (message) thread.

#include "processor/QuarnelAudioProcessor.h"

namespace
{
// A path posted by a request; only an absolute path names a file.
juce::File requestedFile (const juce::ValueTree& requests, const juce::Identifier& property)
{
    const auto path = requests.getProperty (property).toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

void QuarnelAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == receiveData)
    {
        handleRequest (property);
    }
    else if (tree == customData || tree == options)
    {
        if (property == ids::SAVE_SETTINGS)
            saveSettings();

        // RECEIVE_DATA's sample path follows the loaded sample, whatever loaded it, so posting
        // the path of the sample in place loads nothing while any other file always loads.
        if (tree == customData && (property == ids::SAMPLE_PATH1 || property == ids::SAMPLE_PATH2))
        {
            const juce::ScopedValueSetter<bool> mirroring (mirroringSamplePath, true);
            receiveData.setProperty (property, customData.getProperty (property), nullptr);
        }
    }

    if (property.toString() == ids::POLY_TOTAL)
        rebuildVoices();
}

void QuarnelAudioProcessor::handleRequest (const juce::Identifier& property)
{
    auto mirrorLastKnob = [this]
    {
        options.setProperty (ids::LAST_KNOB_IDX, receiveData.getProperty (ids::LAST_KNOB_IDX), nullptr);
    };

    if (property == ids::LAST_KNOB_IDX)
    {
        mirrorLastKnob();
    }
    else if (property == ids::SAVE_PRESET_TRIG)
    {
        savePresetFile (requestedFile (receiveData, ids::SAVE_PRESET));
    }
    else if (property == ids::SAVE_THEME_TRIG)
    {
        saveThemeFile (requestedFile (receiveData, ids::SAVE_THEME));
    }
    else if (property == ids::LOAD_PRESET_TRIG)
    {
        loadPresetFile (requestedFile (receiveData, ids::LOAD_PRESET));
    }
    else if (property == ids::LOAD_THEME_TRIG)
    {
        loadThemeFile (requestedFile (receiveData, ids::LOAD_THEME));
    }
    else if (property.toString() == ids::SAVE_DEFAULT)
    {
        saveDefaultPreset();
    }
    else if (property.toString() == ids::LOAD_DEFAULT)
    {
        if (! loadPresetFile (defaultPresetFile))
            reportMessage ("Could not load " + defaultPresetFile.getFileName() + "!");
    }
    else if (property.toString() == ids::SAVE_DEFAULT_THEME)
    {
        saveThemeFile (getDefaultThemeFile());
    }
    else if (property.toString() == ids::LOAD_DEFAULT_THEME)
    {
        loadThemeFile (getDefaultThemeFile());
    }
    else if (property.toString() == ids::RANDOM_WAVE1)
    {
        oscillator1->loadRandomSample();
    }
    else if (property.toString() == ids::RANDOM_WAVE2)
    {
        oscillator2->loadRandomSample();
    }
    else if (property.toString() == ids::MIDI_LEARN_CLEAR)
    {
        synth->clearAllMidiLearn();
    }
    else if (property == ids::SAMPLE_PATH1 || property == ids::SAMPLE_PATH2)
    {
        if (mirroringSamplePath)
            return;

        const auto file = requestedFile (receiveData, property);

        if (file != juce::File())
            (property == ids::SAMPLE_PATH1 ? oscillator1 : oscillator2)->loadSample (file, true);
    }
    else if (property == ids::MIDI_LEARN_TRIG)
    {
        mirrorLastKnob();
        options.setProperty (ids::MIDI_LEARN_ENABLE, 1, nullptr);
    }
    else if (property == ids::MIDI_LEARN_CLEAR1)
    {
        // Emptied once handled, so forgetting the same control again (after learning it anew)
        // is a change and reaches the learn table.
        const auto parameterId = receiveData.getProperty (ids::MIDI_LEARN_CLEAR1).toString();

        if (parameterId.isNotEmpty())
        {
            synth->clearMidiLearnFor (parameterId);
            receiveData.setProperty (ids::MIDI_LEARN_CLEAR1, juce::String(), nullptr);
        }
    }
    else if (property == ids::OPEN_MANUAL)
    {
        documentOpener->open (manualFile, dataFolder);
    }
    else if (property == ids::HELP_ENABLE)
    {
        settings.setProperty (ids::HELP_ENABLE, (bool) settings.getProperty (ids::HELP_ENABLE) ? 0 : 1, nullptr);
    }
}
