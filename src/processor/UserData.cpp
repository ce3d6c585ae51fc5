// The data folder, the settings file and the first-run install of the factory content.

#include "processor/UserData.h"
#include "processor/FactoryContent.h"
#include "processor/InterruptedSaves.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SettingsFile.h"
#include "processor/ScopedMessageThreadLock.h"
#include "processor/SharedTrees.h"
#include "wrappers/UserFolders.h"

void addShortcut (juce::ValueTree list, const juce::String& path, const juce::String& name)
{
    auto label = name;

    if (label.isEmpty())
    {
        const int separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
        label = separator >= 0 ? path.substring (separator + 1) : path;
    }

    juce::ValueTree shortcut (ids::SHORTCUT);
    shortcut.setProperty (ids::PATH, path, nullptr);
    shortcut.setProperty (ids::NAME, label, nullptr);
    list.appendChild (shortcut, nullptr);
}

namespace
{
// The factory content is installed again when the settings name no version or one older
// than this.
constexpr double contentVersion = 0.6;

// Unpacks one carried archive into the data folder; false when it could not be unpacked whole.
bool installArchive (const char* archiveName, const juce::File& dataFolder, FactoryContent::Existing existing, int& replaced)
{
    const bool unpacked = FactoryContent::unpackArchive (FactoryContent::find (archiveName), dataFolder, existing, &replaced);
    dataFolder.getChildFile ("__MACOSX").deleteRecursively();

    if (! unpacked)
        juce::Logger::writeToLog (juce::String ("Quarnel: could not unpack ") + archiveName + " into " + dataFolder.getFullPathName());

    return unpacked;
}

// The program draws from the default theme and its theme set's art: both come from the themes
// archive, which data folders stamped with the current version may never have received.
bool themesIncomplete (const juce::File& dataFolder)
{
    return ! dataFolder.getChildFile (FactoryContent::defaultThemePath()).existsAsFile()
           || ! dataFolder.getChildFile (FactoryContent::defaultThemeArtPath()).isDirectory();
}

juce::ValueTree defaultShortcuts (const juce::File& samplesFolder)
{
    juce::ValueTree shortcuts (ids::SHORTCUTS);
    juce::ValueTree samples (ids::SAMPLE);

    addShortcut (samples, samplesFolder.getFullPathName(), "Factory Samples");
    addShortcut (samples, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(), "Home");
    addShortcut (samples, UserFolders::getDocumentsFolder().getFullPathName(), {});
    addShortcut (samples, juce::File::getSpecialLocation (juce::File::userMusicDirectory).getFullPathName(), {});
    addShortcut (samples, juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getFullPathName(), "Desktop");

    shortcuts.appendChild (samples, nullptr);
    shortcuts.appendChild (juce::ValueTree (ids::PRESET), nullptr);
    shortcuts.appendChild (juce::ValueTree (ids::THEME), nullptr);
    return shortcuts;
}

bool namesExistingFolderOrFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

// True when the two learn tables have as many entries, entry by entry of the same type with the
// same property names in the same order and no children: then copying the values into the
// entries gives the tree that copying the whole table would give.
bool sameShape (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getNumChildren() != b.getNumChildren())
        return false;

    for (int i = 0; i < a.getNumChildren(); ++i)
    {
        const auto x = a.getChild (i);
        const auto y = b.getChild (i);

        if (x.getType() != y.getType() || x.getNumChildren() > 0 || y.getNumChildren() > 0 || x.getNumProperties() != y.getNumProperties())
            return false;

        for (int k = 0; k < x.getNumProperties(); ++k)
            if (x.getPropertyName (k) != y.getPropertyName (k))
                return false;
    }

    return true;
}

// The table's own properties and each entry's values, copied into the entries that are there:
// the synthesiser re-reads only the bindings that changed instead of the whole table once per
// entry removed and added.
void copyEntriesInPlace (const juce::ValueTree& source, juce::ValueTree& target)
{
    target.copyPropertiesFrom (source, nullptr);

    for (int i = 0; i < source.getNumChildren(); ++i)
        target.getChild (i).copyPropertiesFrom (source.getChild (i), nullptr);
}
} // namespace

void QuarnelAudioProcessor::setupUserData (bool unpackFactoryContent)
{
    dataFolder = UserFolders::getDocumentsFolder().getChildFile ("Fernhollow").getChildFile ("Quarnel");
    presetsFolder = dataFolder.getChildFile ("Presets");
    themesFolder = dataFolder.getChildFile ("Themes");
    samplesFolder = dataFolder.getChildFile ("Samples");
    manualFile = dataFolder.getChildFile ("Manual").getChildFile ("Quarnel Manual.pdf");
    defaultPresetFile = dataFolder.getChildFile ("defaultPreset.quarnel");
    defaultSampleFile1 = samplesFolder.getChildFile (factorySamples::defaultSample1);
    defaultSampleFile2 = samplesFolder.getChildFile (factorySamples::defaultSample2);
    settingsFile = dataFolder.getChildFile ("Settings.xml");

    if (! dataFolder.isDirectory())
        dataFolder.createDirectory();

    InterruptedSaves::cleanUp (dataFolder);

    // Asked before reading, which moves a damaged file aside.
    const bool settingsFileThere = settingsFile.exists();

    settingsStore = std::make_unique<SettingsFile> (settingsFile);
    settings = settingsStore->read();
    noteDamagedSettings (settingsStore->takeDamagedCopy());

    // A settings file that is there but does not read is no sign of a new installation: the
    // presets, default preset and themes there may be the user's own, so only what is missing
    // is installed. A missing file or an older version replaces what differs.
    const auto existing = settingsFileThere && ! settings.isValid() ? FactoryContent::Existing::keep : FactoryContent::Existing::replace;
    int replaced = 0;

    if (! settings.isValid())
        settings = juce::ValueTree ("DATA");

    // A stored "0.6" counts as current: the comparison is made in single precision.
    bool install = false;
    const auto storedVersion = settings.getProperty (ids::VERSION_NUMBER);

    if (! settings.hasProperty (ids::VERSION_NUMBER)
        || (float) (double) settings.getProperty (ids::VERSION_NUMBER) < (float) contentVersion)
    {
        settings.setProperty (ids::VERSION_NUMBER, contentVersion, nullptr);
        install = true;
    }

    if (! manualFile.getParentDirectory().isDirectory())
        manualFile.getParentDirectory().createDirectory();

    if (! defaultPresetFile.existsAsFile() || install)
        FactoryContent::writeResource (FactoryContent::find (FactoryContent::defaultPreset), defaultPresetFile, existing, &replaced);

    if (install && unpackFactoryContent)
    {
        bool installed = installArchive (FactoryContent::themesArchive, dataFolder, existing, replaced);
        installed = installArchive (FactoryContent::presetsArchive, dataFolder, existing, replaced) && installed;
        installed = installArchive (FactoryContent::samplesArchive, dataFolder, existing, replaced) && installed;
        FactoryContent::writeResource (FactoryContent::find (FactoryContent::manual), manualFile, existing, &replaced);

        // Stamp the version only on an install that happened, so the next start tries again.
        if (! installed)
        {
            if (storedVersion.isVoid())
                settings.removeProperty (ids::VERSION_NUMBER, nullptr);
            else
                settings.setProperty (ids::VERSION_NUMBER, storedVersion, nullptr);
        }
    }
    else if (! install && themesIncomplete (dataFolder))
    {
        installArchive (FactoryContent::themesArchive, dataFolder, existing, replaced);
    }

    noteReplacedFiles (replaced);
    showPendingNotice();

    auto midiLearn = settings.getChildWithName (ids::MIDI_LEARN);

    if (! midiLearn.isValid())
    {
        midiLearn = juce::ValueTree (ids::MIDI_LEARN);
        settings.appendChild (midiLearn, nullptr);
    }

    if (midiLearn.getNumChildren() < 128)
    {
        for (int i = 0; i < 128; ++i)
        {
            juce::ValueTree entry (ids::CC_NUMBER);
            entry.setProperty (ids::CTRL_ID, "-1", nullptr);
            midiLearn.appendChild (entry, nullptr);
        }
    }

    if (! settings.hasProperty (ids::GLOBAL_WIDTH) || ! (bool) settings.getProperty (ids::GLOBAL_WIDTH))
        settings.setProperty (ids::GLOBAL_WIDTH, 1200, nullptr);

    if (! settings.hasProperty (ids::GLOBAL_HEIGHT) || ! (bool) settings.getProperty (ids::GLOBAL_HEIGHT))
        settings.setProperty (ids::GLOBAL_HEIGHT, 1080.0, nullptr);

    documentsFolder = UserFolders::getDocumentsPath();

    setPropertyIfEmpty (settings, ids::GLOBAL_SAMPLE_TO_CHUNK, "0");
    setPropertyIfEmpty (settings, ids::THEME_SET, ids::DEFAULT_SET_NAME);
    setPropertyIfEmpty (settings, ids::THEME_NAME, ids::DEFAULT_THEME_NAME);
    setIntPropertyIfEmpty (settings, ids::ECONOMY_VALUE, 8);
    setIntPropertyIfEmpty (settings, ids::HELP_ENABLE, 1);

    if (! settings.getChildWithName (ids::SHORTCUTS).isValid())
        settings.appendChild (defaultShortcuts (samplesFolder), nullptr);

    auto sampleShortcuts = settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::SAMPLE);

    for (int i = sampleShortcuts.getNumChildren(); --i >= 0;)
        if (! namesExistingFolderOrFile (sampleShortcuts.getChild (i).getProperty (ids::PATH).toString()))
            sampleShortcuts.removeChild (i, nullptr);

    settingsFileValid = true;
}

void QuarnelAudioProcessor::reloadSettings (bool unpackFactoryContent)
{
    auto running = settings;
    auto runningLearn = running.getChildWithName (ids::MIDI_LEARN);

    setupUserData (unpackFactoryContent);

    const auto fresh = settings;
    const auto freshLearn = fresh.getChildWithName (ids::MIDI_LEARN);
    settings = running;

    if (! runningLearn.isValid())
        runningLearn = freshLearn;
    else if (sameShape (runningLearn, freshLearn))
        copyEntriesInPlace (freshLearn, runningLearn);
    else
        runningLearn.copyPropertiesAndChildrenFrom (freshLearn, nullptr);

    running.removeAllChildren (nullptr);
    running.copyPropertiesFrom (fresh, nullptr);

    for (const auto& child : fresh)
        running.appendChild (child == freshLearn ? runningLearn : child.createCopy(), nullptr);
}

void QuarnelAudioProcessor::saveSettings()
{
    if (! settingsFileValid)
        return;

    const ScopedMessageThreadLock messageThread;

    if (settingsAutosave != nullptr)
        settingsAutosave->cancel();

    const auto written = settingsStore->write (settings);
    noteDamagedSettings (settingsStore->takeDamagedCopy());
    showPendingNotice();

    if (written.failed())
        reportSaveFailure (settingsFile);
}

void QuarnelAudioProcessor::noteDamagedSettings (const juce::File& keptCopy)
{
    if (keptCopy == juce::File())
        return;

    // Found while setting up, the settings begin anew; found by a later write, the file is
    // written from the settings in use.
    const bool settingsReset = ! settingsFileValid;
    const auto text = (settingsReset ? "Settings reset: damaged file kept as " : "Damaged settings file kept as ") + keptCopy.getFileName();
    juce::Logger::writeToLog ("Quarnel: " + settingsFile.getFullPathName() + " could not be read; it is kept as "
                              + keptCopy.getFullPathName() + (settingsReset ? " and default settings are written" : ""));
    noteForUser (text);
}

void QuarnelAudioProcessor::noteReplacedFiles (int count)
{
    if (count <= 0)
        return;

    juce::Logger::writeToLog ("Quarnel: the factory content replaced " + juce::String (count) + " files of the data folder " + dataFolder.getFullPathName()
                              + " that held other bytes; the old versions were moved to the trash");
    noteForUser ("Factory content installed: " + juce::String (count) + (count == 1 ? " replaced file" : " replaced files") + " moved to the trash");
}

void QuarnelAudioProcessor::noteForUser (const juce::String& text)
{
    // Notices that come together are shown together, so none hides another.
    pendingNotice = pendingNotice.isEmpty() ? text : pendingNotice + "; " + text;
}

void QuarnelAudioProcessor::showPendingNotice()
{
    // On the info line: at once when an editor is open, else by the next editor.
    if (pendingNotice.isNotEmpty() && getActiveEditor() != nullptr)
        reportMessage (std::exchange (pendingNotice, juce::String()));
}
