// The data folder, the settings file and the first-run install of the factory content.
#include "editor/QuarnelAudioProcessorEditor.h"
#include "processor/UserData.h"
#include "processor/FactoryContent.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/CarriedArchive.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
// Parses Settings.xml from the test home; juce::parseXML returns nullptr when the file is missing
// or unreadable, and most callers dereference the result directly.
std::unique_ptr<juce::XmlElement> readSettings (const ScopedTestHome& home)
{
    return juce::parseXML (home.dataFolder().getChildFile ("Settings.xml"));
}

void writeSettings (const ScopedTestHome& home, const juce::String& text)
{
    // ASSERT inside a void helper only leaves the helper on failure; the calling test carries on.
    ASSERT_TRUE (home.dataFolder().getChildFile ("Settings.xml").replaceWithText (text));
}

// Every file entry of a carried archive, with its size.
std::map<juce::String, juce::int64> archiveFiles (const char* name)
{
    // Maps each archive path to its uncompressed size, for checking installed files by size.
    std::map<juce::String, juce::int64> files;
    const auto archive = FactoryContent::find (name);
    // The stream reads the carried bytes in place without copying them, and the ZipFile owns and
    // deletes the stream.
    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
    // Entries whose names end in '/' are folders and are skipped, so only files are compared.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (! zip.getEntry (i)->filename.endsWithChar ('/'))
            files[zip.getEntry (i)->filename] = zip.getEntry (i)->uncompressedSize;
    return files;
}

juce::MemoryBlock carried (const char* name)
{
    // Copies the carried resource's bytes into a block, for byte-for-byte comparison with
    // installed files.
    const auto resource = FactoryContent::find (name);
    return { resource.data, resource.size };
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // An unreadable file leaves the block empty, so a comparison against it fails instead of
    // crashing.
    file.loadFileAsData (bytes);
    return bytes;
}

int trashedFileCount (const ScopedTestHome& home)
{
    // Counts only files directly in the trash folder; tests compare counts before and after a
    // start.
    return home.trashFiles().getNumberOfChildFiles (juce::File::findFiles);
}

// A factory preset and the default preset saved over by the user, with a sound of their own.
void saveOwnPresets (const ScopedTestHome& home)
{
    // MASTER_VOL is set to 0.123 so that both saved files differ from the carried bytes.
    QuarnelAudioProcessor p;
    p.getParameters()->getParameter ("MASTER_VOL")->setValueNotifyingHost (0.123f);
    p.savePresetFile (home.dataFolder().getChildFile ("Presets/Poly Warm Saw.quarnel"));
    p.saveDefaultPreset();
}

// What the info line of the next window shows.
juce::String infoLineOfNextWindow (QuarnelAudioProcessor& p)
{
    // Each call builds a fresh editor, which the unique_ptr destroys on return; this lets a test
    // check that a notice shows in one window only.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto* window = dynamic_cast<QuarnelAudioProcessorEditor*> (editor.get());
    // Gives an empty string if the editor is not the program's own editor type.
    return window != nullptr ? window->getInfoText() : juce::String();
}
} // namespace

TEST (UserData, firstRunMakesTheDataFolderSettingsAndFactoryContent)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    // The documents folder does not exist yet, so every folder and file checked below comes from
    // the processor's first start.
    ASSERT_FALSE (home.documents().exists());

    {
        // The processor lives only within this block and is destroyed before any file is checked.
        QuarnelAudioProcessor p;
        EXPECT_EQ (p.getDataFolder(), data);
        EXPECT_EQ (p.getDocumentsFolder(), home.documents().getFullPathName());
        EXPECT_TRUE (p.isSettingsFileValid());
    }

    EXPECT_TRUE (data.getChildFile ("Manual").isDirectory());
    // Archive metadata folders named __MACOSX must not be unpacked.
    EXPECT_FALSE (data.getChildFile ("__MACOSX").exists());

    juce::MemoryBlock defaultPreset;
    ASSERT_TRUE (data.getChildFile ("defaultPreset.quarnel").loadFileAsData (defaultPreset));
    EXPECT_EQ (defaultPreset, carried (FactoryContent::defaultPreset));

    // For each of the three archives, every file entry must exist in the data folder with its
    // archive size; an empty archive would fail.
    for (const auto* archive : { FactoryContent::samplesArchive, FactoryContent::presetsArchive, FactoryContent::themesArchive })
    {
        const auto files = archiveFiles (archive);
        EXPECT_FALSE (files.empty()) << archive;
        for (const auto& [name, size] : files)
            EXPECT_EQ (data.getChildFile (name).getSize(), size) << name;
    }

    const auto settings = readSettings (home);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), juce::String ("DATA"));

    // The order of attributes is checked as well as their values; GLOBAL_HEIGHT is stored as the
    // text "1080.0", not as "1080".
    const juce::StringArray expectedOrder { "VERSION_NUMBER", "GLOBAL_WIDTH", "GLOBAL_HEIGHT", "GLOBAL_SAMPLE_TO_CHUNK", "THEME_SET", "THEME_NAME", "ECONOMY_VALUE", "HELP_ENABLE" };
    const juce::StringArray expectedValues { "0.6", "1200", "1080.0", "0", "Default Set", "Default Theme", "8", "1" };
    ASSERT_EQ (settings->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
    {
        EXPECT_EQ (settings->getAttributeName (i), expectedOrder[i]);
        EXPECT_EQ (settings->getAttributeValue (i), expectedValues[i]) << expectedOrder[i];
    }

    // Two children: a learn table of 128 CC_NUMBER entries, all unbound ("-1"), then the shortcut
    // lists.
    ASSERT_EQ (settings->getNumChildElements(), 2);
    const auto* learn = settings->getChildElement (0);
    EXPECT_EQ (learn->getTagName(), juce::String ("MIDI_LEARN"));
    ASSERT_EQ (learn->getNumChildElements(), 128);
    for (auto* entry : learn->getChildIterator())
    {
        EXPECT_EQ (entry->getTagName(), juce::String ("CC_NUMBER"));
        EXPECT_EQ (entry->getStringAttribute ("CTRL_ID"), juce::String ("-1"));
    }

    // Music and Desktop do not exist in the fresh home: their shortcuts are gone.
    const auto* shortcuts = settings->getChildElement (1);
    EXPECT_EQ (shortcuts->getTagName(), juce::String ("SHORTCUTS"));
    // Three lists: SAMPLE, then PRESET, then THEME.
    ASSERT_EQ (shortcuts->getNumChildElements(), 3);
    const auto* samples = shortcuts->getChildByName ("SAMPLE");
    ASSERT_NE (samples, nullptr);
    // Sample shortcuts are the factory samples folder, the home folder and the documents folder,
    // in that order.
    ASSERT_EQ (samples->getNumChildElements(), 3);
    EXPECT_EQ (samples->getChildElement (0)->getStringAttribute ("PATH"), data.getChildFile ("Samples").getFullPathName());
    EXPECT_EQ (samples->getChildElement (0)->getStringAttribute ("NAME"), juce::String ("Factory Samples"));
    EXPECT_EQ (samples->getChildElement (1)->getStringAttribute ("PATH"), home.folder().getFullPathName());
    EXPECT_EQ (samples->getChildElement (1)->getStringAttribute ("NAME"), juce::String ("Home"));
    EXPECT_EQ (samples->getChildElement (2)->getStringAttribute ("PATH"), home.documents().getFullPathName());
    EXPECT_EQ (samples->getChildElement (2)->getStringAttribute ("NAME"), juce::String ("Documents"));
    EXPECT_EQ (shortcuts->getChildElement (1)->getTagName(), juce::String ("PRESET"));
    EXPECT_EQ (shortcuts->getChildElement (2)->getTagName(), juce::String ("THEME"));

    // Files are written in the framework's default text form.
    EXPECT_TRUE (data.getChildFile ("Settings.xml").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DATA"));
}

TEST (UserData, onlyAnOlderVersionReinstallsTheFactoryContent)
{
    struct Case
    {
        const char* version;
        bool reinstalls;
        const char* versionAfter;
    };
    // The stored version is compared as a number: "0.59999" is older than "0.6" and reinstalls,
    // while "0.7" is newer, installs nothing and keeps its own version.
    const Case cases[] = { { "0.5", true, "0.6" }, { "0.6", false, "0.6" }, { "0.7", false, "0.7" }, { "0.59999", true, "0.6" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        ScopedTestHome home;
        const auto data = home.dataFolder();
        {
            // The first start installs everything and stamps the current version.
            QuarnelAudioProcessor first;
        }

        // A deleted sample and an edited preset: a reinstall restores the sample and replaces the
        // preset.
        const auto sample = data.getChildFile ("Samples/Tones/Glass Keys C4.wav");
        const auto preset = data.getChildFile ("Presets/Cycle Square.quarnel");
        ASSERT_TRUE (sample.deleteFile());
        ASSERT_TRUE (preset.replaceWithText ("my own edit"));

        auto settings = readSettings (home);
        // Only the version attribute changes; the rest of the settings file is left as written.
        settings->setAttribute ("VERSION_NUMBER", c.version);
        ASSERT_TRUE (settings->writeTo (data.getChildFile ("Settings.xml")));

        {
            QuarnelAudioProcessor second;
        }

        EXPECT_EQ (sample.existsAsFile(), c.reinstalls);
        // The user's edit survives exactly when nothing was reinstalled.
        EXPECT_EQ (preset.loadFileAsString() == "my own edit", ! c.reinstalls);
        // A replaced file stays recoverable.
        EXPECT_EQ (home.trashFiles().getChildFile ("Cycle Square.quarnel").loadFileAsString() == "my own edit", c.reinstalls);
        // The version is only ever raised to the current one, never lowered.
        EXPECT_EQ (readSettings (home)->getStringAttribute ("VERSION_NUMBER"), juce::String (c.versionAfter));
    }
}

TEST (UserData, aCurrentDataFolderWithoutItsThemesReceivesThem)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& data)> change;
        bool receivesThemes;
    };
    // Used both as a case label and, below, to pick out the one case where a theme of the user's
    // own is replaced.
    const char* const ownTheme = "no art, and a default theme of the user's own";
    const Case cases[] = {
        { "no themes folder, as data folders made before themes were carried", [] (const juce::File& data)
          { ASSERT_TRUE (data.getChildFile ("Themes").deleteRecursively()); },
          true },
        { "no default theme", [] (const juce::File& data)
          { ASSERT_TRUE (data.getChildFile ("Themes/Default Theme.qnTheme").deleteFile()); },
          true },
        { ownTheme, [] (const juce::File& data)
          {
              // The theme art is removed and the default theme rewritten, so both the files and
              // the user's own theme are tested.
              ASSERT_TRUE (data.getChildFile ("Themes/Default Set/SVG").deleteRecursively());
              ASSERT_TRUE (data.getChildFile ("Themes/Default Theme.qnTheme").replaceWithText ("my theme"));
          },
          true },
        { "both there: nothing is touched", [] (const juce::File& data)
          {
              // Both are present, and the logo is edited; thumbTemplate.svg is removed so that its
              // return would show an install of the themes.
              ASSERT_TRUE (data.getChildFile ("Themes/Default Set/SVG/Logo/Kefa/Logo.svg").replaceWithText ("my logo"));
              ASSERT_TRUE (data.getChildFile ("Themes/thumbTemplate.svg").deleteFile());
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTestHome home;
        const auto data = home.dataFolder();
        {
            QuarnelAudioProcessor first;
        }
        // The case's change falls between the two starts, and the preset is deleted as a marker: a
        // full reinstall would bring it back.
        c.change (data);
        const auto preset = data.getChildFile ("Presets/Cycle Square.quarnel");
        ASSERT_TRUE (preset.deleteFile());

        {
            QuarnelAudioProcessor second;
        }

        // Only the themes come back: the version is current, so nothing else is installed.
        EXPECT_FALSE (preset.exists());
        EXPECT_EQ (readSettings (home)->getStringAttribute ("VERSION_NUMBER"), juce::String ("0.6"));
        // thumbTemplate.svg comes from the themes archive, so it shows whether the themes were
        // installed.
        EXPECT_EQ (data.getChildFile ("Themes/thumbTemplate.svg").existsAsFile(), c.receivesThemes);

        if (c.receivesThemes)
        {
            // When installed, every themes file matches its archive size, including any the case
            // deleted.
            for (const auto& [name, size] : archiveFiles (FactoryContent::themesArchive))
                EXPECT_EQ (data.getChildFile (name).getSize(), size) << name;
        }
        else
        {
            EXPECT_EQ (data.getChildFile ("Themes/Default Set/SVG/Logo/Kefa/Logo.svg").loadFileAsString(), juce::String ("my logo"));
        }

        // A default theme of the user's own is secured before the carried one replaces it.
        const auto secured = home.trashFiles().getChildFile ("Default Theme.qnTheme");
        // Only the case whose default theme holds the user's own text sends that theme to the
        // trash.
        const bool ownThemeReplaced = juce::String (c.what) == ownTheme;
        EXPECT_EQ (secured.existsAsFile(), ownThemeReplaced);
        if (ownThemeReplaced)
        {
            EXPECT_EQ (secured.loadFileAsString(), juce::String ("my theme"));
        }
    }
}

TEST (UserData, anInstallThatFailsIsTriedAgainAtTheNextStart)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    ASSERT_TRUE (data.createDirectory());
    const auto inTheWay = data.getChildFile ("Themes");
    // A plain file named Themes blocks the themes folder, so that archive fails to unpack.
    ASSERT_TRUE (inTheWay.replaceWithText ("a file where the themes folder goes"));

    {
        QuarnelAudioProcessor first;
    }

    // The other archives are installed, but the version is not stamped.
    EXPECT_TRUE (data.getChildFile ("Presets/Cycle Square.quarnel").existsAsFile());
    // With no version stamped, the next start treats the folder as needing the install.
    EXPECT_FALSE (readSettings (home)->hasAttribute ("VERSION_NUMBER"));

    // With the file gone, the second start can create the themes folder and finish the install.
    ASSERT_TRUE (inTheWay.deleteFile());
    {
        QuarnelAudioProcessor second;
    }

    EXPECT_TRUE (data.getChildFile ("Themes/Default Theme.qnTheme").existsAsFile());
    EXPECT_EQ (readSettings (home)->getStringAttribute ("VERSION_NUMBER"), juce::String ("0.6"));
}

TEST (UserData, aMissingDefaultPresetIsRestoredWithoutReinstalling)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    {
        QuarnelAudioProcessor first;
    }

    // Only the default preset is restored; the sample and the presets folder stay deleted, which
    // shows no full reinstall ran.
    ASSERT_TRUE (data.getChildFile ("defaultPreset.quarnel").deleteFile());
    ASSERT_TRUE (data.getChildFile ("Samples/Single Cycle/Saw.wav").deleteFile());
    ASSERT_TRUE (data.getChildFile ("Presets").deleteRecursively());

    {
        QuarnelAudioProcessor second;
    }

    juce::MemoryBlock defaultPreset;
    ASSERT_TRUE (data.getChildFile ("defaultPreset.quarnel").loadFileAsData (defaultPreset));
    EXPECT_EQ (defaultPreset, carried (FactoryContent::defaultPreset));
    EXPECT_FALSE (data.getChildFile ("Samples/Single Cycle/Saw.wav").exists());
    EXPECT_FALSE (data.getChildFile ("Presets").exists());
}

TEST (UserData, unreadableSettingsStartAfreshAndReinstallWhatIsMissing)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    {
        QuarnelAudioProcessor first;
    }
    ASSERT_TRUE (data.getChildFile ("Samples/Tones/Reed Drone C2.wav").deleteFile());

    // The XML is cut short and cannot be parsed, so the settings start afresh: GLOBAL_WIDTH
    // returns to 1200 and the missing sample is reinstalled.
    writeSettings (home, "<DATA VERSION_NUMBER=\"0.6\" GLOBAL_WIDTH=\"9");
    {
        QuarnelAudioProcessor second;
    }

    EXPECT_TRUE (data.getChildFile ("Samples/Tones/Reed Drone C2.wav").existsAsFile());
    EXPECT_EQ (readSettings (home)->getStringAttribute ("GLOBAL_WIDTH"), juce::String ("1200"));
}

TEST (UserData, damagedSettingsKeepTheUsersFilesAndInstallOnlyWhatIsMissing)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    {
        QuarnelAudioProcessor first;
    }
    // Both user presets now hold MASTER_VOL 0.123 and differ from the carried bytes, as the next
    // two asserts confirm.
    saveOwnPresets (home);

    const auto preset = data.getChildFile ("Presets/Poly Warm Saw.quarnel");
    const auto defaultPreset = data.getChildFile ("defaultPreset.quarnel");
    const auto ownPreset = fileBytes (preset);
    const auto ownDefault = fileBytes (defaultPreset);
    ASSERT_NE (ownPreset, carriedArchiveEntries (FactoryContent::presetsArchive).at ("Presets/Poly Warm Saw.quarnel"));
    ASSERT_NE (ownDefault, carried (FactoryContent::defaultPreset));

    const auto sample = data.getChildFile ("Samples/Tones/Reed Drone C2.wav");
    const auto theme = data.getChildFile ("Themes/Default Theme.qnTheme");
    // The carried theme text plus a newline: different bytes from the carried file, so the theme
    // counts as the user's own and must be kept.
    const auto ownTheme = FactoryContent::carriedDefaultTheme() + "\n";
    ASSERT_TRUE (sample.deleteFile());
    ASSERT_TRUE (data.getChildFile ("Manual/Quarnel Manual.pdf").deleteFile());
    ASSERT_TRUE (theme.replaceWithText (ownTheme));
    const auto ownThemeBytes = fileBytes (theme);
    // Counted before the damaged start, so any file moved to the trash by it would show.
    const int trashedBefore = trashedFileCount (home);

    // The settings file cut in half.
    const auto settingsText = data.getChildFile ("Settings.xml").loadFileAsString();
    // Half the text is kept, so the file is damaged rather than missing.
    writeSettings (home, settingsText.substring (0, settingsText.length() / 2));
    // Kept alive so that its next window can show the reset notice.
    QuarnelAudioProcessor second;

    // The user's files stay as they were; what was missing is back; nothing went to the trash.
    EXPECT_EQ (fileBytes (preset), ownPreset);
    EXPECT_EQ (fileBytes (defaultPreset), ownDefault);
    EXPECT_EQ (fileBytes (theme), ownThemeBytes);
    EXPECT_EQ (fileBytes (sample), carriedArchiveEntries (FactoryContent::samplesArchive).at ("Samples/Tones/Reed Drone C2.wav"));
    EXPECT_EQ (fileBytes (data.getChildFile ("Manual/Quarnel Manual.pdf")), carried (FactoryContent::manual));
    // No file was moved to the trash: the user's files were not replaced.
    EXPECT_EQ (trashedFileCount (home), trashedBefore);
    EXPECT_EQ (readSettings (home)->getStringAttribute ("VERSION_NUMBER"), juce::String ("0.6"));

    // The notice names the file the damaged settings were kept as.
    EXPECT_EQ (infoLineOfNextWindow (second), "Settings reset: damaged file kept as Settings.damaged.xml");
}

TEST (UserData, anInstallThatReplacesTheUsersFilesSaysHowManyWentToTheTrash)
{
    struct Case
    {
        const char* what;
        bool ownPresets;
        std::function<void (const ScopedTestHome&)> prepare;
        const char* notice; // empty: none
    };
    // Sets the stored version to 0.5, which counts as older and triggers a reinstall.
    const auto olderVersion = [] (const ScopedTestHome& home)
    {
        auto settings = readSettings (home);
        settings->setAttribute ("VERSION_NUMBER", "0.5");
        ASSERT_TRUE (settings->writeTo (home.dataFolder().getChildFile ("Settings.xml")));
    };
    // An older version and a missing settings file both reinstall over the two saved files; an
    // older version over unchanged files reinstalls without a notice.
    const Case cases[] = {
        { "an older version", true, olderVersion, "Factory content installed: 2 replaced files moved to the trash" },
        { "no settings file", true, [] (const ScopedTestHome& home)
          { ASSERT_TRUE (home.dataFolder().getChildFile ("Settings.xml").deleteFile()); },
          "Factory content installed: 2 replaced files moved to the trash" },
        { "an older version over unchanged files", false, olderVersion, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTestHome home;
        {
            QuarnelAudioProcessor first;
        }
        if (c.ownPresets)
            saveOwnPresets (home);
        const int trashedBefore = trashedFileCount (home);
        c.prepare (home);

        // Kept alive so that two editors can be made from it below.
        QuarnelAudioProcessor second;

        // The carried files are in place, the user's in the trash.
        EXPECT_EQ (fileBytes (home.dataFolder().getChildFile ("defaultPreset.quarnel")), carried (FactoryContent::defaultPreset));
        EXPECT_EQ (fileBytes (home.dataFolder().getChildFile ("Presets/Poly Warm Saw.quarnel")),
                   carriedArchiveEntries (FactoryContent::presetsArchive).at ("Presets/Poly Warm Saw.quarnel"));
        // Exactly the two saved files, the preset and the default preset, are moved to the trash
        // when they were the user's own.
        EXPECT_EQ (trashedFileCount (home), trashedBefore + (c.ownPresets ? 2 : 0));

        // Said once: by the next window, not by the one after.
        const auto firstLine = infoLineOfNextWindow (second);
        if (juce::String (c.notice).isEmpty())
            EXPECT_FALSE (firstLine.contains ("trash")) << firstLine;
        else
            EXPECT_EQ (firstLine, c.notice);
        // The second window never mentions the trash, so the notice is given once only.
        EXPECT_FALSE (infoLineOfNextWindow (second).contains ("trash"));
    }
}

TEST (UserData, storedSettingsAreKeptAndRepaired)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    data.createDirectory();
    const auto gone = home.folder().getChildFile ("gone");
    // The stored settings have root OLD, a width of 0, an empty ECONOMY_VALUE and a learn table of
    // two entries. The sample shortcuts point to two missing paths, the home folder, an empty path
    // and a Windows-style path, and the preset list holds one missing path.
    writeSettings (home, "<OLD VERSION_NUMBER=\"0.6\" GLOBAL_WIDTH=\"0\" GLOBAL_HEIGHT=\"700\" HELP_ENABLE=\"0\" ECONOMY_VALUE=\"\">"
                         "<MIDI_LEARN><CC_NUMBER CTRL_ID=\"FIL_CUTOFF1\"/><CC_NUMBER CTRL_ID=\"-1\"/></MIDI_LEARN>"
                         "<SHORTCUTS><SAMPLE>"
                         "<SHORTCUT PATH=\""
                             + gone.getFullPathName() + "/a\" NAME=\"a\"/>"
                                                        "<SHORTCUT PATH=\""
                             + gone.getFullPathName() + "/b\" NAME=\"b\"/>"
                                                        "<SHORTCUT PATH=\""
                             + home.folder().getFullPathName() + "\" NAME=\"kept\"/>"
                                                                 "<SHORTCUT PATH=\"\" NAME=\"empty\"/>"
                                                                 "<SHORTCUT PATH=\"C:\\Users\\me\\Music\" NAME=\"windows\"/>"
                                                                 "</SAMPLE><PRESET><SHORTCUT PATH=\""
                             + gone.getFullPathName() + "\" NAME=\"p\"/></PRESET><THEME/></SHORTCUTS></OLD>");

    // Kept alive because its settings tree is read below.
    QuarnelAudioProcessor p;
    const auto settings = p.getSettings();

    EXPECT_TRUE (settings.hasType ("OLD")); // whatever the root element's name
    // A width of 0 becomes 1200 and an empty ECONOMY_VALUE becomes 8, while a height of 700 and
    // HELP_ENABLE "0" are kept as stored.
    EXPECT_EQ (settings.getProperty (ids::GLOBAL_WIDTH).toString(), juce::String ("1200"));
    EXPECT_EQ (settings.getProperty (ids::GLOBAL_HEIGHT).toString(), juce::String ("700"));
    EXPECT_EQ (settings.getProperty (ids::HELP_ENABLE).toString(), juce::String ("0"));
    EXPECT_EQ (settings.getProperty (ids::ECONOMY_VALUE).toString(), juce::String ("8"));
    // The stored version is current, so no factory content is unpacked.
    EXPECT_FALSE (data.getChildFile ("Samples").exists()); // version current: nothing installed

    // A damaged learn table receives 128 more entries; the first keep their bindings.
    const auto learn = settings.getChildWithName (ids::MIDI_LEARN);
    // Two stored entries plus 128 new ones give 130.
    ASSERT_EQ (learn.getNumChildren(), 130);
    EXPECT_EQ (learn.getChild (0).getProperty (ids::CTRL_ID).toString(), juce::String ("FIL_CUTOFF1"));

    const auto samples = settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::SAMPLE);
    ASSERT_EQ (samples.getNumChildren(), 1);
    // Only the home-folder shortcut survives; the missing, empty and Windows-style paths are
    // dropped.
    EXPECT_EQ (samples.getChild (0).getProperty (ids::NAME).toString(), juce::String ("kept"));
    EXPECT_EQ (settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET).getNumChildren(), 1);
}

TEST (UserData, reloadedSettingsReachTheTreeAndLearnTableTheProcessorHolds)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // Prepared so that processBlock can run later in this test.
    p.setPlayConfigDetails (0, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    auto settings = p.getSettings();
    const auto learn = settings.getChildWithName (ids::MIDI_LEARN);
    // A property the file lacks, added to show that a reload clears properties the file does not
    // hold.
    settings.setProperty ("STALE", 1, nullptr);

    juce::String table;
    for (int i = 0; i < 128; ++i)
        table << "<CC_NUMBER CTRL_ID=\"" << (i == 20 ? "FIL_RESO1" : "-1") << "\"/>";
    // The file has no width and no shortcuts, and THEME comes before the learn table.
    writeSettings (home, "<DATA VERSION_NUMBER=\"0.6\" GLOBAL_HEIGHT=\"700\"><THEME/><MIDI_LEARN>" + table + "</MIDI_LEARN></DATA>");

    p.reloadSettings();

    // ValueTree equality means the same object: the reload fills the existing tree, and the learn
    // table keeps its identity.
    EXPECT_EQ (p.getSettings(), settings);
    EXPECT_EQ (settings.getChildWithName (ids::MIDI_LEARN), learn);
    // Index 1 because the file puts THEME first.
    EXPECT_EQ (settings.indexOf (learn), 1);
    EXPECT_EQ (learn.getNumChildren(), 128);
    EXPECT_EQ (settings.getProperty (ids::GLOBAL_HEIGHT).toString(), juce::String ("700"));
    EXPECT_EQ (settings.getProperty (ids::GLOBAL_WIDTH).toString(), juce::String ("1200"));
    EXPECT_FALSE (settings.hasProperty ("STALE"));
    EXPECT_TRUE (settings.getChildWithName (ids::THEME).isValid());
    EXPECT_TRUE (settings.getChildWithName (ids::SHORTCUTS).isValid());

    // The synthesiser plays the reloaded binding.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Controller 20 at 127 must set FIL_RESO1 to its top value of 1.0.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p.getParameters()->getParameter ("FIL_RESO1")->getValue(), 1.0f);

    // Without unpacking, a settings file without a version is stamped but nothing is unpacked.
    ASSERT_TRUE (p.getManualFile().deleteFile());
    writeSettings (home, "<DATA/>");
    // false: no content is unpacked, but the missing version is still stamped.
    p.reloadSettings (false);
    EXPECT_EQ (settings.getProperty (ids::VERSION_NUMBER).toString(), juce::String ("0.6"));
    EXPECT_FALSE (p.getManualFile().exists());
    EXPECT_EQ (learn.getNumChildren(), 128);
}

TEST (UserData, aReloadedLearnTableIsTheFilesTableWhateverItsEntriesHold)
{
    // The table as the file holds it: 128 plain entries, with entry 21 given by `bound`, or
    // `count` entries when that is more.
    const auto tableText = [] (const juce::String& bound, int count)
    {
        juce::String table;
        // Entry 21 is replaced by the case's own text; counts above 128 add more plain entries.
        for (int i = 0; i < count; ++i)
            table << (i == 21 ? bound : juce::String ("<CC_NUMBER CTRL_ID=\"-1\"/>"));
        return "<MIDI_LEARN>" + table + "</MIDI_LEARN>";
    };

    struct Case
    {
        const char* what;
        juce::String bound;
        int count;
    };
    // Each case binds entry 21 in a different form; all of them, including a different type or a
    // child node, must drive the parameter.
    const Case cases[] = {
        { "entries like the running ones", "<CC_NUMBER CTRL_ID=\"FIL_RESO1\"/>", 128 },
        { "an entry with its properties in another order", "<CC_NUMBER X=\"1\" CTRL_ID=\"FIL_RESO1\"/>", 128 },
        { "an entry of another type", "<OTHER CTRL_ID=\"FIL_RESO1\"/>", 128 },
        { "an entry holding a child", "<CC_NUMBER CTRL_ID=\"FIL_RESO1\"><NOTE/></CC_NUMBER>", 128 },
        { "more entries", "<CC_NUMBER CTRL_ID=\"FIL_RESO1\"/>", 130 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTestHome home;
        QuarnelAudioProcessor p;
        p.setPlayConfigDetails (0, 2, 48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        const auto learn = p.getSettings().getChildWithName (ids::MIDI_LEARN);

        // Controller 20 bound first, then the case's table, which binds 21 instead.
        {
            // A copy of the running table, so only entry 20 differs from it.
            auto table = learn.createCopy();
            table.getChild (20).setProperty (ids::CTRL_ID, "FIL_RESO1", nullptr);
            // Single line with no header, so the table can be placed inside the DATA element.
            writeSettings (home, "<DATA VERSION_NUMBER=\"0.6\">" + table.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) + "</DATA>");
        }
        p.reloadSettings (false);
        // Checks that the first reload took controller 20's binding before the case's table
        // replaces it.
        ASSERT_EQ (learn.getChild (20).getProperty (ids::CTRL_ID).toString(), juce::String ("FIL_RESO1"));

        const auto text = tableText (c.bound, c.count);
        writeSettings (home, "<DATA VERSION_NUMBER=\"0.6\">" + text + "</DATA>");
        p.reloadSettings (false);

        // The same object, holding exactly what the file holds.
        EXPECT_EQ (p.getSettings().getChildWithName (ids::MIDI_LEARN), learn);
        const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        // Both sides are written in the same format, so the table must match the file's content
        // exactly.
        EXPECT_EQ (learn.toXmlString (format), juce::ValueTree::fromXml (text).toXmlString (format));

        // Controller 21 drives the parameter; 20 no longer does.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 0);
        // Controller 20 sends 0 after 21 sends 127; if 20 were still bound, the parameter would
        // end at 0 instead of 1.0.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 1);
        p.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (p.getParameters()->getParameter ("FIL_RESO1")->getValue(), 1.0f);
    }
}

// The name is the last path element, whether split by '/' or '\', unless a name is given. A
// trailing separator leaves the name empty, and a path with no separator is its own name.
TEST (UserData, shortcutNamesComeFromThePathWhenNoneIsGiven)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        { "/home/me/Documents", "", "Documents" },
        { "C:\\Users\\me\\Music", "", "Music" },
        { "/home/me/Samples", "Mine", "Mine" },
        { "Nowhere", "", "Nowhere" },
        { "/home/me/trailing/", "", "" },
    };

    juce::ValueTree list (ids::SAMPLE);
    for (const auto& c : cases)
        addShortcut (list, c.path, c.name);

    ASSERT_EQ (list.getNumChildren(), (int) std::size (cases));
    for (int i = 0; i < list.getNumChildren(); ++i)
    {
        EXPECT_TRUE (list.getChild (i).hasType (ids::SHORTCUT));
        EXPECT_EQ (list.getChild (i).getProperty (ids::PATH).toString(), juce::String (cases[i].path));
        EXPECT_EQ (list.getChild (i).getProperty (ids::NAME).toString(), juce::String (cases[i].expected)) << cases[i].path;
    }
}
