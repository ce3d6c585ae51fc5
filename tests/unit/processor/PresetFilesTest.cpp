// Preset and theme files: writing over an existing file keeps the old one, failures are reported,
// foreign files change nothing, and themes merge sections by position and controls by name.
#include "processor/PresetFiles.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SafeXml.h"
#include "unit/support/CarriedArchive.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

namespace
{
// Sets a parameter by its plain value; convertTo0to1 maps it into the normalised form that
// setValueNotifyingHost takes.
void setPlain (QuarnelAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameters()->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The inverse of setPlain: reads the normalised value and maps it back through the parameter's
// range.
float plainValue (QuarnelAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameters()->getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Reads a counter property as an int; tests compare it before and after an action to see whether a
// refresh was requested.
int counter (const juce::ValueTree& tree, const juce::Identifier& id)
{
    return (int) tree.getProperty (id);
}

// A small running theme: two sections, the first with three controls.
juce::ValueTree makeTheme()
{
    juce::ValueTree theme (ids::THEME);
    juce::ValueTree knob (ids::KNOB);
    knob.setProperty ("size", "1", nullptr);
    for (int i = 0; i < 3; ++i)
        knob.appendChild (juce::ValueTree ("FIL_CUTOFF" + juce::String (i)).setProperty (ids::back, "old", nullptr).setProperty (ids::Lock, 0, nullptr), nullptr);
    theme.appendChild (knob, nullptr);
    // The COLOURS section comes second; sections merge by position, so its place matters.
    theme.appendChild (juce::ValueTree (ids::COLOURS).setProperty ("c1", "ff000000", nullptr), nullptr);
    return theme;
}

// The same tree, each value also of the same type.
bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Property names must also come in the same order, because both trees are walked by index.
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;
    for (int i = 0; i < a.getNumProperties(); ++i)
        if (a.getPropertyName (i) != b.getPropertyName (i) || ! a[a.getPropertyName (i)].equalsWithSameType (b[b.getPropertyName (i)]))
            return false;
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree (a.getChild (i), b.getChild (i)))
            return false;
    return true;
}

// The properties, over the whole tree, whose value (or its type) differs between two trees of
// the same shape.
int changedProperties (const juce::ValueTree& before, const juce::ValueTree& after)
{
    int changed = 0;
    for (int i = 0; i < before.getNumProperties(); ++i)
        if (! before[before.getPropertyName (i)].equalsWithSameType (after[before.getPropertyName (i)]))
            ++changed;
    // Children are paired by index, which relies on the two trees having the same shape.
    for (int i = 0; i < before.getNumChildren(); ++i)
        changed += changedProperties (before.getChild (i), after.getChild (i));
    return changed;
}

// A theme file read the plain way: sections by position, the palette's entries by position, and
// every other node of the file in turn onto the first running node of its name.
void applyEachNodeInTurn (const juce::ValueTree& loaded, juce::ValueTree running)
{
    // Sections pair by index up to the shorter tree, so extra sections in the file are ignored and
    // running sections without a partner keep their values.
    for (int i = 0; i < loaded.getNumChildren() && i < running.getNumChildren(); ++i)
    {
        auto section = running.getChild (i);
        copyMatchingProperties (loaded.getChild (i), section);
        for (int j = 0; j < loaded.getChild (i).getNumChildren(); ++j)
        {
            const auto node = loaded.getChild (i).getChild (j);
            // Inside COLOURS, nodes pair by index. Elsewhere getChildWithName finds the first
            // running node of that type, so every repeat of a name in the file lands on that node
            // and the last one wins.
            auto target = section.hasType (ids::COLOURS) ? section.getChild (j) : section.getChildWithName (node.getType());
            // File nodes with no running partner are skipped.
            if (target.isValid())
                copyMatchingProperties (node, target);
        }
    }
}

// Parses the text with SafeXml and turns it into a tree; text that does not parse gives an invalid
// tree.
juce::ValueTree themeFromText (const juce::String& text)
{
    const auto xml = SafeXml::parse (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Counts every property change reported to it, including changes in children of the tree it
// listens to.
struct PropertyChangeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (PresetFiles, savingOverAPresetKeepsTheOldOneRecoverable)
{
    // Runs twice: once with a working trash, and once with a plain file where the trash folder
    // would go, so the kept copy must be a .bak file instead.
    for (const bool trashUsable : { true, false })
    {
        SCOPED_TRACE (trashUsable ? "with a trash" : "without a usable trash");
        ScopedTestHome home;
        QuarnelAudioProcessor p;
        ASSERT_FALSE (home.folder().getChildFile (".local/share/Trash").exists()); // a fresh machine has none

        if (! trashUsable)
        {
            home.folder().getChildFile (".local/share").createDirectory();
            // A file at the trash's path leaves no room to make the trash folder there.
            ASSERT_TRUE (home.folder().getChildFile (".local/share/Trash").replaceWithText ("a file in the way"));
        }

        const auto file = p.getPresetsFolder().getChildFile ("Mine.quarnel");
        setPlain (p, "FIL_CUTOFF1", 0.2f);
        const int refresh = counter (p.getCustomData(), ids::REFRESH_BROWSER);
        // The first save creates the file and raises REFRESH_BROWSER by exactly one.
        p.savePresetFile (file);
        EXPECT_EQ (counter (p.getCustomData(), ids::REFRESH_BROWSER), refresh + 1);
        const auto firstText = file.loadFileAsString();

        setPlain (p, "FIL_CUTOFF1", 0.9f);
        juce::MemoryOutputStream expected;
        // Captures the state document before the second save, so the file can be compared with it
        // as text.
        p.createStateXml()->writeTo (expected);
        p.savePresetFile (file);

        // The overwritten first file must survive, either in the trash under its own name or as
        // Mine.quarnel.bak beside the new file.
        const auto kept = trashUsable ? home.trashFiles().getChildFile ("Mine.quarnel") : file.getSiblingFile ("Mine.quarnel.bak");
        EXPECT_EQ (kept.loadFileAsString(), firstText);
        EXPECT_NE (file.loadFileAsString(), firstText);

        // The new file is the state document in the framework's default text form.
        EXPECT_EQ (file.loadFileAsString(), expected.toString());

        // Moves the value away first, so the load visibly brings back 0.9 from the file.
        setPlain (p, "FIL_CUTOFF1", 0.5f);
        p.loadPresetFile (file);
        EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.9f, 1.0e-4f);
    }
}

TEST (PresetFiles, aFailedWriteIsReportedAndLeavesNothingBehind)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // Collects, in order, each MESSAGE value reported on the options tree.
    struct MessageLog : juce::ValueTree::Listener
    {
        juce::StringArray messages;
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
        {
            if (id == ids::MESSAGE)
                messages.add (t.getProperty (id).toString());
        }
    } log;
    auto options = p.getOptions();
    options.addListener (&log);

    const auto inMissingFolder = home.folder().getChildFile ("no such folder/Lead.quarnel");
    // Saving twice into a missing folder must report both times; the expected log holds the same
    // message twice.
    p.savePresetFile (inMissingFolder);
    p.savePresetFile (inMissingFolder);
    const auto folderInTheWay = p.getPresetsFolder().getChildFile ("Folder.quarnel");
    // A folder with the file's name, holding a file, stands in the way of the write.
    folderInTheWay.getChildFile ("inside").create();
    p.savePresetFile (folderInTheWay);

    options.removeListener (&log);
    EXPECT_EQ (log.messages, (juce::StringArray { "Could not save Lead.quarnel!", "Could not save Lead.quarnel!", "Could not save Folder.quarnel!" }));
    // The failed saves must not create the missing folder or touch the blocking folder's content.
    EXPECT_FALSE (inMissingFolder.getParentDirectory().exists());
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());

    // An empty path writes nothing and reports nothing.
    p.savePresetFile (juce::File());
    // MESSAGE still holds the last failure, which shows that the save to an empty path reported
    // nothing.
    EXPECT_EQ (options.getProperty (ids::MESSAGE).toString(), juce::String ("Could not save Folder.quarnel!"));
}

TEST (PresetFiles, theDefaultPresetIsSavedWithoutRefreshingTheBrowsers)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // Keeps the default preset's text from before the save, to find it again in the trash
    // afterwards.
    const auto before = p.getDefaultPresetFile().loadFileAsString();
    const int refresh = counter (p.getCustomData(), ids::REFRESH_BROWSER);

    setPlain (p, "OSC_MIX", 0.1f);
    p.saveDefaultPreset();

    // Saving the default preset leaves REFRESH_BROWSER unchanged.
    EXPECT_EQ (counter (p.getCustomData(), ids::REFRESH_BROWSER), refresh);
    EXPECT_EQ (home.trashFiles().getChildFile ("defaultPreset.quarnel").loadFileAsString(), before);

    QuarnelAudioProcessor next; // loads the default preset while it is made
    EXPECT_NEAR (plainValue (next, "OSC_MIX"), 0.1f, 1.0e-4f);
}

TEST (PresetFiles, foreignOrBrokenPresetFilesChangeNothing)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    setPlain (p, "FIL_CUTOFF1", 0.3f);
    const auto folder = home.folder();
    const auto custom = p.getCustomData().createCopy();

    struct Case
    {
        const char* name;
        const char* text;
    };
    // The cases are a wrong root element, text that is not XML, an empty file and a lowercase
    // root; none may change the parameters or the custom data.
    const Case cases[] = {
        { "other root.quarnel", "<?xml version=\"1.0\"?><THEME><PARAM id=\"FIL_CUTOFF1\" value=\"0.9\"/></THEME>" },
        { "garbage.quarnel", "\x01\x02garbage <<<" },
        { "empty.quarnel", "" },
        { "lower case root.quarnel", "<parameters><PARAM id=\"FIL_CUTOFF1\" value=\"0.9\"/></parameters>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text));
        p.loadPresetFile (file);
        EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.3f, 1.0e-4f);
        // isEquivalentTo compares the whole custom-data tree with the copy taken before the loads.
        EXPECT_TRUE (p.getCustomData().isEquivalentTo (custom));
    }

    // A missing file, a folder and an empty File are ignored too, and the value stays as it was.
    p.loadPresetFile (folder.getChildFile ("missing.quarnel"));
    p.loadPresetFile (folder);
    p.loadPresetFile (juce::File());
    EXPECT_NEAR (plainValue (p, "FIL_CUTOFF1"), 0.3f, 1.0e-4f);
}

TEST (PresetFiles, themesMergeSectionsByPositionAndControlsByName)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto settings = p.getSettings();
    // The theme goes under settings, where saveThemeFile and loadThemeFile look for the THEME
    // child.
    settings.appendChild (makeTheme(), nullptr);
    const auto file = p.getThemesFolder().getChildFile ("Mine.qnTheme");
    p.getThemesFolder().createDirectory();

    // Saved: the THEME child in the framework's text form; the browsers refresh.
    const int refresh = counter (p.getCustomData(), ids::REFRESH_BROWSER);
    // The save writes only the THEME child, not the rest of settings.
    p.saveThemeFile (file);
    EXPECT_EQ (counter (p.getCustomData(), ids::REFRESH_BROWSER), refresh + 1);
    juce::MemoryOutputStream expected;
    settings.getChildWithName (ids::THEME).createXml()->writeTo (expected);
    EXPECT_EQ (file.loadFileAsString(), expected.toString());

    // A file with another section name in first place, fewer controls in another order, a
    // control the running theme lacks, and extra keys.
    ASSERT_TRUE (file.replaceWithText (
        "<THEME><OTHER size=\"2\" added=\"no\"><FIL_CUTOFF1 back=\"new1\"/><UNKNOWN back=\"lost\"/>"
        "<FIL_CUTOFF0 back=\"new0\" extra=\"x\"/></OTHER>"
        "<COLOURS c1=\"ffffffff\" c2=\"ff00ff00\"/><THIRD/></THEME>"));

    const int refreshTheme = counter (p.getOptions(), ids::REFRESH_THEME);
    p.loadThemeFile (file);
    // Each load raises REFRESH_THEME on the options tree by one.
    EXPECT_EQ (counter (p.getOptions(), ids::REFRESH_THEME), refreshTheme + 1);

    const auto theme = settings.getChildWithName (ids::THEME);
    const auto knob = theme.getChild (0);
    EXPECT_TRUE (knob.hasType (ids::KNOB));
    // The file's first section, OTHER, still merges into the first running section, KNOB, because
    // sections pair by position; size changes, and added is not created.
    EXPECT_EQ (knob.getProperty ("size").toString(), juce::String ("2"));
    EXPECT_FALSE (knob.hasProperty ("added"));
    // Controls pair by name. FIL_CUTOFF0 takes new0 although it comes later in the file, and
    // FIL_CUTOFF1 takes new1. FIL_CUTOFF2, absent from the file, keeps old, and UNKNOWN adds no
    // node.
    EXPECT_EQ (knob.getChild (0).getProperty (ids::back).toString(), juce::String ("new0"));
    EXPECT_FALSE (knob.getChild (0).hasProperty ("extra"));
    EXPECT_EQ (knob.getChild (1).getProperty (ids::back).toString(), juce::String ("new1"));
    EXPECT_EQ (knob.getChild (2).getProperty (ids::back).toString(), juce::String ("old"));
    EXPECT_EQ (knob.getNumChildren(), 3);
    // COLOURS takes only c1, which it already had. The file's THIRD section has no running
    // partner, so the section count stays at 2.
    EXPECT_EQ (theme.getChild (1).getProperty ("c1").toString(), juce::String ("ffffffff"));
    EXPECT_FALSE (theme.getChild (1).hasProperty ("c2"));
    EXPECT_EQ (theme.getNumChildren(), 2);

    // A missing or foreign file changes nothing but still refreshes the theme's observers.
    const auto before = theme.createCopy();
    p.loadThemeFile (p.getThemesFolder().getChildFile ("missing.qnTheme"));
    ASSERT_TRUE (file.replaceWithText ("<Parameters/>"));
    p.loadThemeFile (file);
    // Two more loads, each raising REFRESH_THEME by one although nothing merged.
    EXPECT_EQ (counter (p.getOptions(), ids::REFRESH_THEME), refreshTheme + 3);
    EXPECT_TRUE (theme.isEquivalentTo (before));
}

TEST (PresetFiles, aControlNamedTwicePairsWithTheFirstRunningNodeOfItsName)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    auto settings = p.getSettings();

    // The running section holds FIL_CUTOFF0 twice; the file names FIL_CUTOFF0 and FIL_CUTOFF1
    // twice each, the later node's values winning.
    auto theme = makeTheme();
    auto knob = theme.getChild (0);
    // A second FIL_CUTOFF0 is appended after the three from makeTheme, at index 3.
    knob.appendChild (juce::ValueTree ("FIL_CUTOFF0").setProperty (ids::back, "second", nullptr), nullptr);
    settings.appendChild (theme, nullptr);

    const auto file = home.folder().getChildFile ("t.qnTheme");
    ASSERT_TRUE (file.replaceWithText (
        "<THEME><KNOB><FIL_CUTOFF0 back=\"a\"/><FIL_CUTOFF1 back=\"b\"/><FIL_CUTOFF1 back=\"c\" Lock=\"1\"/>"
        "<FIL_CUTOFF0 back=\"d\"/></KNOB></THEME>"));
    p.loadThemeFile (file);

    struct Case
    {
        int node;
        const char* back;
        int lock;
    };
    // Running node 0 gets d, from the later of the file's two FIL_CUTOFF0 nodes. Node 1 gets c and
    // Lock 1 from the second FIL_CUTOFF1. Node 2 is untouched. Node 3, the second running
    // FIL_CUTOFF0, is never matched and keeps second.
    const Case cases[] = { { 0, "d", 0 }, { 1, "c", 1 }, { 2, "old", 0 }, { 3, "second", 0 } };

    ASSERT_EQ (knob.getNumChildren(), 4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.node);
        EXPECT_EQ (knob.getChild (c.node).getProperty (ids::back).toString(), juce::String (c.back));
        // Lock reads as 0 when it is absent, as on node 3, which was made without it.
        EXPECT_EQ ((int) knob.getChild (c.node).getProperty (ids::Lock, 0), c.lock);
    }
}

// Loading a theme gives the running theme what applying each of the file's nodes in turn would,
// each value of the same type, and each running property changes at most once, however many of
// the file's nodes name its control: the open editor redraws the controls drawn from a node on
// every change of it. Rows: each factory theme, and "Default Theme" with step-button and knob
// nodes repeated (values alternating, a last copy that restores some values, a node of no
// running control, nodes of fewer properties).
TEST (PresetFiles, aThemeLoadsAsItsNodesInTurnChangingEachPropertyOnce)
{
    // The factory themes come from a carried archive; the default theme's text is both the running
    // theme and the base of the repeated-nodes file.
    const auto archive = carriedArchiveEntries (FactoryContent::themesArchive);
    const auto factoryText = archive.at (FactoryContent::defaultThemePath()).toString();

    auto repeated = themeFromText (factoryText);
    ASSERT_TRUE (repeated.isValid());
    // For BUTTON the node named increment is repeated; for KNOB, the section's first child.
    for (const auto& [sectionName, nodeName] : { std::pair<const char*, const char*> { "BUTTON", "increment" }, { "KNOB", nullptr } })
    {
        auto section = repeated.getChildWithName (sectionName);
        const auto original = nodeName != nullptr ? section.getChildWithName (nodeName) : section.getChild (0);
        ASSERT_TRUE (original.isValid()) << sectionName;
        // Makes nine copies. Copies 0 to 7 add 1 or 2, in turn, to every value, and copy 4 also
        // loses its first property. Copy 8 drops some properties and leaves the rest at their
        // original values.
        for (int copy = 0; copy < 9; ++copy)
        {
            auto node = original.createCopy();
            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i);
                if (copy == 8 && i % 2 == 1)
                    node.removeProperty (name, nullptr);
                else if (copy < 8)
                    node.setProperty (name, node[name].toString() + juce::String (copy % 2 + 1), nullptr);
            }
            if (copy == 4)
                node.removeProperty (node.getPropertyName (0), nullptr);
            section.appendChild (node, nullptr);
        }
        // A node that names no running control; the load must skip it.
        section.appendChild (juce::ValueTree ("NO_SUCH_CONTROL").setProperty (ids::back, "9", nullptr), nullptr);
    }

    // The repeated-nodes file comes first, then every .qnTheme entry of the archive.
    std::vector<std::pair<juce::String, juce::String>> files { { "repeated nodes", repeated.createXml()->toString() } };
    for (const auto& [name, data] : archive)
        if (name.endsWith (".qnTheme"))
            files.emplace_back (name, data.toString());

    ScopedTestHome home;
    QuarnelAudioProcessor p;
    for (const auto& [name, text] : files)
    {
        SCOPED_TRACE (name);
        // Each row starts from a fresh default theme, so rows do not affect one another.
        p.getSettings().removeChild (p.getSettings().getChildWithName (ids::THEME), nullptr);
        p.getSettings().appendChild (themeFromText (factoryText), nullptr);
        auto running = p.getSettings().getChildWithName (ids::THEME);
        ASSERT_TRUE (running.isValid());
        const auto before = running.createCopy();
        auto expected = running.createCopy();
        // The expected result comes from applying the file node by node to a copy.
        applyEachNodeInTurn (themeFromText (text), expected);

        const auto file = home.folder().getChildFile ("t.qnTheme");
        ASSERT_TRUE (file.replaceWithText (text));
        // The counter listens only during the load, so it counts exactly the changes that load
        // made.
        PropertyChangeCounter counter;
        running.addListener (&counter);
        p.loadThemeFile (file);
        running.removeListener (&counter);

        EXPECT_TRUE (sameTree (running, expected));
        // The count must equal the number of properties that end up different, so no property was
        // set more than once.
        EXPECT_EQ (counter.changes, changedProperties (before, running));
    }
}

TEST (PresetFiles, withoutAThemeNothingIsWrittenOrMerged)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // A fresh processor has no THEME under settings.
    ASSERT_FALSE (p.getSettings().getChildWithName (ids::THEME).isValid());

    const auto file = home.folder().getChildFile ("t.qnTheme");
    p.saveThemeFile (file);
    // With no THEME to save, no file is created.
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (file.replaceWithText ("<THEME><KNOB size=\"2\"/></THEME>"));
    const int refreshTheme = counter (p.getOptions(), ids::REFRESH_THEME);
    p.loadThemeFile (file);
    EXPECT_FALSE (p.getSettings().getChildWithName (ids::THEME).isValid());
    // The load adds no THEME but still raises REFRESH_THEME once.
    EXPECT_EQ (counter (p.getOptions(), ids::REFRESH_THEME), refreshTheme + 1);
}

TEST (PresetFiles, copyMatchingPropertiesOnlyUpdatesWhatTheTargetHas)
{
    juce::ValueTree source ("S"), target ("T");
    source.setProperty ("a", 1, nullptr).setProperty ("b", "two", nullptr).setProperty ("extra", 3, nullptr);
    // The target holds its properties in the order b, a, c.
    target.setProperty ("b", "old", nullptr).setProperty ("a", 0, nullptr).setProperty ("c", "kept", nullptr);

    copyMatchingProperties (source, target);

    ASSERT_EQ (target.getNumProperties(), 3);
    // Updating existing properties keeps the target's order, so b stays first. extra, which the
    // target lacks, is not added, and c, which the source lacks, is kept.
    EXPECT_EQ (target.getPropertyName (0).toString(), juce::String ("b"));
    EXPECT_EQ (target.getProperty ("b").toString(), juce::String ("two"));
    EXPECT_EQ ((int) target.getProperty ("a"), 1);
    EXPECT_EQ (target.getProperty ("c").toString(), juce::String ("kept"));
}
