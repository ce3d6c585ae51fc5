// The settings file shared by several instances: a damaged file is kept aside before defaults
// are written, and one instance's write never undoes what another wrote.
#include "controls/ThemeTree.h"
#include "editor/QuarnelAudioProcessorEditor.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/SettingsFile.h"
#include "processor/UserData.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// Installs itself as JUCE's current logger for as long as it lives and keeps only the messages
// that mention "Settings". The tests can then count reports of a reset without other log output
// getting in the way.
struct LogCapture : juce::Logger
{
    // Messages are caught only from instances that log after this point, so the log is made before
    // the processor that meets the damaged file.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    // Clearing the current logger here keeps JUCE from calling into this object after it is
    // destroyed at the end of the test.
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        // The report checked below names "Settings.damaged.xml", so it passes this filter.
        if (message.contains ("Settings"))
            lines.add (message);
    }
    // In the order logged; a size of 1 after the first reset means the damage was reported exactly
    // once.
    juce::StringArray lines; // those about the settings
};

// Sets the property to one more than its current value. A missing property reads as a void var,
// which casts to 0, so the first call sets 1. The value always changes, which matters because
// JUCE's setProperty sends no change notification when the new value equals the old one.
void countUp (juce::ValueTree tree, const juce::Identifier& id)
{
    tree.setProperty (id, (int) tree.getProperty (id) + 1, nullptr);
}

// Reads what the processor's settings file holds on disk now, not its tree in memory. A missing or
// unparsable file gives an invalid tree, so callers check isValid before they read properties.
juce::ValueTree storedSettings (const QuarnelAudioProcessor& p)
{
    const auto xml = juce::parseXML (p.getSettingsFile());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// The CTRL_ID of the controller-th entry of MIDI_LEARN. A missing node or entry gives an invalid
// tree, whose property reads as void and comes back as an empty string instead of a crash.
juce::String learntFor (const juce::ValueTree& settings, int controller)
{
    return settings.getChildWithName (ids::MIDI_LEARN).getChild (controller).getProperty (ids::CTRL_ID).toString();
}

// Names in the order the PRESET list holds them. Iterating an invalid tree yields nothing, so a
// missing SHORTCUTS or PRESET node gives an empty array.
juce::StringArray presetShortcuts (const juce::ValueTree& settings)
{
    juce::StringArray names;
    for (const auto& entry : settings.getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET))
        names.add (entry.getProperty (ids::NAME).toString());
    return names;
}

// Invalid tree when the text is not well-formed XML; the merge cases below are all written
// well-formed.
juce::ValueTree parse (const char* text)
{
    const auto xml = juce::parseXML (juce::String (text));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// A single line with no header, so two trees compare as strings. Properties and children keep
// their order in the text, so the comparison fails if either comes in a different order.
juce::String asText (const juce::ValueTree& tree)
{
    return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

// The settings file exists before it is damaged; the processor made after that must copy the
// damaged bytes aside, write defaults, and report it once.
TEST (SettingsFile, aDamagedFileIsKeptAsideAndTheDefaultsWritten)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    {
        // Building and destroying one instance leaves a complete settings file in the data folder,
        // which the next line then overwrites.
        QuarnelAudioProcessor first;
    }

    const auto file = data.getChildFile ("Settings.xml");
    const char damaged[] = "<DATA VERSION_NUMBER=\"0.6\"><MIDI_LEARN><CC_NUMBER CTRL_ID=\"FIL_CUTOFF1\"/>\x01\x02 cut off";
    ASSERT_TRUE (file.replaceWithData (damaged, sizeof (damaged)));

    LogCapture log;
    // A unique_ptr so that it can be destroyed at a chosen point, after its editor, and then
    // rebuilt on a second damaged file.
    auto p = std::make_unique<QuarnelAudioProcessor>();

    // Kept byte for byte under a name that says so; the defaults are in the file.
    juce::MemoryBlock kept;
    ASSERT_TRUE (data.getChildFile ("Settings.damaged.xml").loadFileAsData (kept));
    EXPECT_EQ (kept, juce::MemoryBlock (damaged, sizeof (damaged)));
    const auto written = storedSettings (*p);
    ASSERT_TRUE (written.isValid());
    // Defaults rather than what could be salvaged: the damaged text had FIL_CUTOFF1 learnt for the
    // first CC_NUMBER, yet controller 0 reads "-1" and the width is 1200.
    EXPECT_EQ (written.getProperty (ids::GLOBAL_WIDTH).toString(), "1200");
    EXPECT_EQ (learntFor (written, 0), "-1");

    // Said once in the log, and on the info line of the editor that opens next.
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("Settings.damaged.xml")) << log.lines[0];
    std::unique_ptr<QuarnelAudioProcessorEditor> editor (dynamic_cast<QuarnelAudioProcessorEditor*> (p->createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getInfoText(), "Settings reset: damaged file kept as Settings.damaged.xml");
    editor.reset();
    p.reset();
    // Closing the editor and destroying the processor add no second report.
    EXPECT_EQ (log.lines.size(), 1);

    // A second damaged file does not take the first one's place.
    ASSERT_TRUE (file.replaceWithText ("not xml"));
    // The second damaged file goes to Settings.damaged2.xml. The earlier copy must still hold the
    // first damaged bytes, and the log now has one report per damaged file.
    p = std::make_unique<QuarnelAudioProcessor>();
    EXPECT_EQ (data.getChildFile ("Settings.damaged2.xml").loadFileAsString(), "not xml");
    juce::MemoryBlock stillKept;
    ASSERT_TRUE (data.getChildFile ("Settings.damaged.xml").loadFileAsData (stillKept));
    EXPECT_EQ (stillKept, juce::MemoryBlock (damaged, sizeof (damaged)));
    EXPECT_EQ (log.lines.size(), 2);
}

// When Settings.xml is a symbolic link, the damaged copy is kept next to the file it points to,
// named after that file, and the link itself is not replaced by a plain file.
TEST (SettingsFile, aDamagedFileALinkNamesIsKeptBesideItAndTheLinkStays)
{
    ScopedTestHome home;
    const auto data = home.dataFolder();
    {
        QuarnelAudioProcessor first;
    }

    // The settings kept elsewhere (a folder of dotfiles), the data folder's name a link to them.
    const auto elsewhere = home.documents().getSiblingFile ("dotfiles");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto target = elsewhere.getChildFile ("quarnel.xml");
    ASSERT_TRUE (target.replaceWithText ("<DATA cut off"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    // Where the test may, the file also belongs to a group other than the user's own.
    const auto group = otherGroupForTests();
    if (group != (gid_t) -1)
    {
        // A uid of -1 leaves the owner unchanged under POSIX, so only the group changes.
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), (uid_t) -1, group), 0);
    }
    const auto link = data.getChildFile ("Settings.xml");
    ASSERT_TRUE (link.deleteFile());
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    auto p = std::make_unique<QuarnelAudioProcessor>();

    // The link still points to the same target, so the defaults went into the target file and not
    // into a new Settings.xml.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), target);
    // The kept copy takes the target's base name with ".damaged" inserted, and sits in the
    // target's folder.
    EXPECT_EQ (elsewhere.getChildFile ("quarnel.damaged.xml").loadFileAsString(), "<DATA cut off");
    const auto written = storedSettings (*p);
    ASSERT_TRUE (written.isValid());
    EXPECT_EQ (written.getProperty (ids::GLOBAL_WIDTH).toString(), "1200");
    EXPECT_FALSE (data.getChildFile ("Settings.damaged.xml").exists());
    // Made anew as the damaged file was.
    EXPECT_EQ (lstatOf (target).st_mode & 07777, 0640u);
    if (group != (gid_t) -1)
    {
        EXPECT_EQ (lstatOf (target).st_gid, group);
    }

    std::unique_ptr<QuarnelAudioProcessorEditor> editor (dynamic_cast<QuarnelAudioProcessorEditor*> (p->createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getInfoText(), "Settings reset: damaged file kept as quarnel.damaged.xml");
}

// Two live instances in one process share a settings file; each save and each destruction must
// keep the other's change, whichever change comes first.
TEST (SettingsFile, twoInstancesKeepWhatTheOtherWrote)
{
    // The two orders of the edits each run with a fresh home, so nothing carries over from the
    // first pass.
    for (const bool learnFirst : { true, false })
    {
        SCOPED_TRACE (learnFirst ? "learnt, then shortcut added" : "shortcut added, then learnt");
        ScopedTestHome home;
        auto a = std::make_unique<QuarnelAudioProcessor>();
        // Both are created before either edits, so each starts from the same file.
        auto b = std::make_unique<QuarnelAudioProcessor>(); // the same data folder, in the same process

        // A learns a controller, B gets a preset folder shortcut; each asks for its settings to
        // be saved as the editor and the learn timer do.
        const std::function<void()> learn = [&]
        {
            // Entry 7 of the learn table, which the file held as unlearnt when both instances read
            // it.
            a->getSettings().getChildWithName (ids::MIDI_LEARN).getChild (7).setProperty (ids::CTRL_ID, "FIL_CUTOFF1", nullptr);
            countUp (a->getOptions(), ids::SAVE_SETTINGS);
        };
        const std::function<void()> addShortcutInB = [&]
        {
            // Only B gets the shortcut; A never changes its SHORTCUTS node in memory.
            addShortcut (b->getSettings().getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET), home.folder().getFullPathName(), "Mine");
            countUp (b->getOptions(), ids::SAVE_SETTINGS);
        };

        (learnFirst ? learn : addShortcutInB)();
        (learnFirst ? addShortcutInB : learn)();

        // Each instance wrote only its own change, so finding both means the second write kept
        // what the first put in the file.
        auto stored = storedSettings (*a);
        EXPECT_EQ (learntFor (stored, 7), "FIL_CUTOFF1");
        EXPECT_EQ (presetShortcuts (stored), juce::StringArray ("Mine"));

        // Both write again when they go, in either order; the next instance sees both changes.
        (learnFirst ? a : b).reset();
        (learnFirst ? b : a).reset();
        QuarnelAudioProcessor next;
        EXPECT_EQ (learntFor (next.getSettings(), 7), "FIL_CUTOFF1");
        EXPECT_EQ (presetShortcuts (next.getSettings()), juce::StringArray ("Mine"));
    }
}

// Each instance adds one shortcut and removes another, so the two edits cannot be told apart by
// the length of the list.
TEST (SettingsFile, twoInstancesEditingShortcutListsOfOneLengthKeepEveryEdit)
{
    for (const bool aFirst : { true, false })
    {
        SCOPED_TRACE (aFirst ? "A writes first" : "B writes first");
        ScopedTestHome home;
        {
            // Its destruction writes the four shortcuts, so both instances below start with the
            // list a, b, c, d.
            QuarnelAudioProcessor first;
            auto list = first.getSettings().getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET);
            for (const auto* name : { "a", "b", "c", "d" })
                addShortcut (list, "/presets/" + juce::String (name), name);
        }

        auto a = std::make_unique<QuarnelAudioProcessor>();
        auto b = std::make_unique<QuarnelAudioProcessor>();

        // Each adds one shortcut and removes another: both lists keep their length.
        const auto edit = [] (QuarnelAudioProcessor& p, const char* added, int removedIndex)
        {
            auto list = p.getSettings().getChildWithName (ids::SHORTCUTS).getChildWithName (ids::PRESET);
            addShortcut (list, "/presets/" + juce::String (added), added);
            // A adds e and removes index 0 (a); B adds f and removes index 1 (b). Both lists hold
            // four entries again: e, b, c, d in A and a, c, d, f in B.
            list.removeChild (removedIndex, nullptr);
            countUp (p.getOptions(), ids::SAVE_SETTINGS);
        };
        const std::function<void()> editA = [&]
        { edit (*a, "e", 0); };
        const std::function<void()> editB = [&]
        { edit (*b, "f", 1); };

        (aFirst ? editA : editB)();
        (aFirst ? editB : editA)();

        auto stored = presetShortcuts (storedSettings (*a));
        // Sorted so that the order of e and f does not matter; only which entries survive is
        // checked. Both removals apply, leaving c, d, e, f.
        stored.sort (false);
        EXPECT_EQ (stored, juce::StringArray ({ "c", "d", "e", "f" }));

        // Both write again when they go; the next instance sees every edit.
        (aFirst ? a : b).reset();
        (aFirst ? b : a).reset();
        QuarnelAudioProcessor next;
        auto seen = presetShortcuts (next.getSettings());
        seen.sort (false);
        EXPECT_EQ (seen, juce::StringArray ({ "c", "d", "e", "f" }));
    }
}

// Each case merges three trees: base, the tree both sides started from; mine, this instance's
// tree; and theirs, what the file holds now. The result must match the merged text exactly,
// including the order of properties and children.
TEST (SettingsFile, aMergeAppliesOnlyThisInstancesChanges)
{
    struct Case
    {
        const char* what;
        const char* base;
        const char* mine;
        const char* theirs;
        const char* merged;
        // Set only in the case where mine is equal to base, but its theme must still replace
        // theirs.
        bool mineChoseTheme = false;
    };
    // For example, in "list entries added and removed on both sides", base lists a, b. Mine
    // removed a and added m, n; theirs added t and an X node. The merge drops a, keeps t where
    // theirs put it, appends m and n after it, and keeps X: b, t, m, n.
    const Case cases[] = {
        { "nobody else wrote: mine as it is",
          "<DATA A=\"1\"><L><S P=\"x\"/></L></DATA>", "<DATA B=\"2\" A=\"3\"><L/></DATA>", "<DATA A=\"1\"><L><S P=\"x\"/></L></DATA>",
          "<DATA B=\"2\" A=\"3\"><L/></DATA>" },
        { "their property kept where mine did not change it",
          "<DATA A=\"1\" W=\"5\"/>", "<DATA A=\"2\" W=\"5\"/>", "<DATA A=\"1\" W=\"9\" N=\"new\"/>",
          "<DATA A=\"2\" W=\"9\" N=\"new\"/>" },
        { "a property mine removed",
          "<DATA A=\"1\" R=\"x\"/>", "<DATA A=\"1\"/>", "<DATA A=\"1\" R=\"x\" T=\"t\"/>",
          "<DATA A=\"1\" T=\"t\"/>" },
        { "entries of a fixed table pair by position",
          "<DATA><T><C I=\"-1\"/><C I=\"-1\"/><C I=\"-1\"/></T></DATA>", "<DATA><T><C I=\"-1\"/><C I=\"K\"/><C I=\"-1\"/></T></DATA>",
          "<DATA><T><C I=\"J\"/><C I=\"-1\"/><C I=\"-1\"/></T></DATA>",
          "<DATA><T><C I=\"J\"/><C I=\"K\"/><C I=\"-1\"/></T></DATA>" },
        { "list entries added and removed on both sides",
          "<DATA><L><S P=\"a\"/><S P=\"b\"/></L></DATA>", "<DATA><L><S P=\"b\"/><S P=\"m\"/><S P=\"n\"/></L></DATA>",
          "<DATA><L><S P=\"a\"/><S P=\"b\"/><S P=\"t\"/></L><X/></DATA>",
          "<DATA><L><S P=\"b\"/><S P=\"t\"/><S P=\"m\"/><S P=\"n\"/></L><X/></DATA>" },
        { "an entry both added is not doubled",
          "<DATA><L/></DATA>", "<DATA><L><S P=\"a\"/></L></DATA>", "<DATA><L><S P=\"a\"/></L></DATA>",
          "<DATA><L><S P=\"a\"/></L></DATA>" },
        { "a single child both created stays as theirs",
          "<DATA/>", "<DATA><THEME c=\"mine\"/></DATA>", "<DATA W=\"1\"><THEME c=\"theirs\"/></DATA>",
          "<DATA W=\"1\"><THEME c=\"theirs\"/></DATA>" },
        { "a single child only mine created is added",
          "<DATA><M/></DATA>", "<DATA><M/><THEME c=\"mine\"/></DATA>", "<DATA W=\"1\"><M/></DATA>",
          "<DATA W=\"1\"><M/><THEME c=\"mine\"/></DATA>" },
        { "shortcuts match by content when the lists keep their length",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/><SHORTCUT P=\"m\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"c\"/><SHORTCUT P=\"t\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"c\"/><SHORTCUT P=\"t\"/><SHORTCUT P=\"m\"/></L></DATA>" },
        { "a first shortcut on each side: both kept",
          "<DATA><L/></DATA>", "<DATA><L><SHORTCUT P=\"m\"/></L></DATA>", "<DATA><L><SHORTCUT P=\"t\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"t\"/><SHORTCUT P=\"m\"/></L></DATA>" },
        { "the last shortcut removed while the other side added one",
          "<DATA><L><SHORTCUT P=\"a\"/></L></DATA>", "<DATA><L/></DATA>", "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"t\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"t\"/></L></DATA>" },
        { "shortcuts mine moved take its order; the other side's stay in place",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"c\"/><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"t\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"c\"/><SHORTCUT P=\"t\"/><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/></L></DATA>" },
        { "a shortcut matches whatever the order of its properties",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"b\"/></L></DATA>", "<DATA><L><SHORTCUT P=\"b\"/><SHORTCUT N=\"y\" P=\"c\"/></L></DATA>",
          "<DATA><L><SHORTCUT N=\"x\" P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\" N=\"y\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\" N=\"y\"/></L></DATA>" },
        { "of shortcuts held more than once, the last ones go",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"a\" N=\"x\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"t\"/><SHORTCUT N=\"x\" P=\"a\"/><SHORTCUT N=\"x\" P=\"a\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"t\"/></L></DATA>" },
        { "a shortcut added again is a copy of mine's first",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/></L></DATA>", "<DATA><L><SHORTCUT N=\"x\" P=\"a\"/><SHORTCUT P=\"a\" N=\"x\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"t\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\" N=\"x\"/><SHORTCUT P=\"t\"/><SHORTCUT N=\"x\" P=\"a\"/></L></DATA>" },
        { "shortcuts added follow the last one the list held when the first was added",
          "<DATA><L><SHORTCUT P=\"a\"/><X/><SHORTCUT P=\"b\"/><Y/></L></DATA>", "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"m\"/><X/><Y/></L></DATA>",
          "<DATA W=\"1\"><L><SHORTCUT P=\"a\"/><X/><SHORTCUT P=\"b\"/><Y/></L></DATA>",
          "<DATA W=\"1\"><L><SHORTCUT P=\"a\"/><X/><SHORTCUT P=\"m\"/><Y/></L></DATA>" },
        { "shortcuts the other side moved keep its order when mine moved none",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"c\"/><SHORTCUT P=\"m\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"c\"/><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/></L></DATA>",
          "<DATA><L><SHORTCUT P=\"c\"/><SHORTCUT P=\"a\"/><SHORTCUT P=\"b\"/><SHORTCUT P=\"m\"/></L></DATA>" },
        { "lists the other side emptied take mine's additions in mine's order of types",
          "<DATA><A/><A/><B/><B/></DATA>", "<DATA><B/><B/><B/><A/><A/><A/></DATA>", "<DATA W=\"1\"/>",
          "<DATA W=\"1\"><B/><A/></DATA>" },
        { "learn table entries pair by position",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"-1\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"K\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"K\"/><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"-1\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"K\"/><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"K\"/></MIDI_LEARN></DATA>" },
        { "a learnt entry mine changed is taken whole",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"-1\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"-1\"/><CC_NUMBER CTRL_ID=\"K\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"J\" X=\"j\"/><CC_NUMBER CTRL_ID=\"J\" X=\"j\"/></MIDI_LEARN></DATA>",
          "<DATA><MIDI_LEARN><CC_NUMBER CTRL_ID=\"J\" X=\"j\"/><CC_NUMBER CTRL_ID=\"K\"/></MIDI_LEARN></DATA>" },
        { "a theme mine changed is taken whole, values it shares with its base included",
          "<DATA><THEME><KNOB><A c=\"1\" d=\"1\"/></KNOB><COLOURS><C v=\"0\"/></COLOURS></THEME></DATA>",
          "<DATA><THEME><KNOB><A c=\"2\" d=\"1\"/></KNOB><COLOURS><C v=\"0\"/></COLOURS></THEME></DATA>",
          "<DATA W=\"1\"><THEME><KNOB><A c=\"3\" d=\"3\"/><B/></KNOB><COLOURS><C v=\"9\"/></COLOURS></THEME></DATA>",
          "<DATA W=\"1\"><THEME><KNOB><A c=\"2\" d=\"1\"/></KNOB><COLOURS><C v=\"0\"/></COLOURS></THEME></DATA>" },
        { "a theme mine did not change stays theirs, whole",
          "<DATA W=\"1\"><THEME><KNOB><A c=\"1\"/></KNOB></THEME></DATA>", "<DATA W=\"2\"><THEME><KNOB><A c=\"1\"/></KNOB></THEME></DATA>",
          "<DATA W=\"1\"><THEME><KNOB><A c=\"3\"/></KNOB></THEME></DATA>",
          "<DATA W=\"2\"><THEME><KNOB><A c=\"3\"/></KNOB></THEME></DATA>" },
        { "a theme chosen again as it was is taken whole",
          "<DATA><THEME><KNOB><A c=\"1\"/></KNOB></THEME></DATA>", "<DATA><THEME><KNOB><A c=\"1\"/></KNOB></THEME></DATA>",
          "<DATA><THEME><KNOB><A c=\"3\"/></KNOB></THEME></DATA>",
          "<DATA><THEME><KNOB><A c=\"1\"/></KNOB></THEME></DATA>", true },
        { "the theme shortcut list still merges by content",
          "<DATA><SHORTCUTS><THEME><SHORTCUT P=\"a\"/></THEME></SHORTCUTS></DATA>",
          "<DATA><SHORTCUTS><THEME><SHORTCUT P=\"a\"/><SHORTCUT P=\"m\"/></THEME></SHORTCUTS></DATA>",
          "<DATA><SHORTCUTS><THEME><SHORTCUT P=\"a\"/><SHORTCUT P=\"t\"/></THEME></SHORTCUTS></DATA>",
          "<DATA><SHORTCUTS><THEME><SHORTCUT P=\"a\"/><SHORTCUT P=\"t\"/><SHORTCUT P=\"m\"/></THEME></SHORTCUTS></DATA>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the merge step is exercised here, with no file and no processor.
        const auto merged = SettingsFile::merge (parse (c.base), parse (c.mine), parse (c.theirs), c.mineChoseTheme);
        EXPECT_EQ (asText (merged), asText (parse (c.merged)));
    }
}

// Two instances on one settings file, each loading a factory theme: whatever the order of the
// loads, the writes soon after (the autosave's) and the quits, the file's theme is always the
// whole theme one of them showed, never a mix; in the end the theme of the instance whose load
// was written last.
TEST (SettingsFile, twoInstancesLoadingThemesLeaveOneWholeThemeInTheFile)
{
    // A script of loads, saves and quits run against two live instances. After every step the
    // file's theme must be one that some instance showed whole.
    struct Case
    {
        const char* themeA;
        const char* themeB;
        // Steps in order, each an instance and what it does: l loads its theme, s writes as its
        // autosave does, q quits.
        const char* steps;
        // The instance whose theme the file must hold once every step has run; in each case this
        // is the instance whose load was written to the file last, by a save or a quit.
        char endsWith;
    };
    // For example, in "Al Bl Bs As Bq Aq", A's save comes after B's, and both quits follow, so the
    // file ends with A's Sandstone. In "Al Bl Aq Bq", only the quits write, and B quits last.
    const Case cases[] = {
        { "Midnight", "Moss", "Al Bl As Bs Aq Bq", 'B' },
        { "Midnight", "Moss", "Al Bl As Bs Bq Aq", 'B' },
        { "Midnight", "Moss", "Al As Bl Bs Aq Bq", 'B' },
        { "Sandstone", "Moss", "Al Bl Bs As Bq Aq", 'A' },
        { "Midnight", "Moss", "Al Bl Aq Bq", 'B' },
        { "Midnight", "Moss", "Bl Al Bq Aq", 'A' },
        // B loads the theme it showed already: no change in its tree, its load still counts.
        { "Midnight", "Default Theme", "Al As Bl Bs Bq Aq", 'B' },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.themeA) + " in A, " + c.themeB + " in B: " + c.steps);
        ScopedTestHome home;
        {
            // A settings file holding the default theme, as an editor leaves it.
            QuarnelAudioProcessor first;
            auto settings = first.getSettings();
            // Puts the default theme into the tree, which this instance writes on destruction, so
            // both instances below start out showing that theme.
            ThemeTree::setUp (settings, first.getDefaultThemeFile());
        }

        std::map<char, std::unique_ptr<QuarnelAudioProcessor>> instances;
        instances['A'] = std::make_unique<QuarnelAudioProcessor>();
        instances['B'] = std::make_unique<QuarnelAudioProcessor>();
        // A copy of the path, still usable after instance A has been destroyed.
        const auto file = instances['A']->getSettingsFile();
        std::map<char, juce::String> shown; // each instance's whole theme, as it last showed it
        juce::StringArray everShown;
        const auto show = [&] (char who)
        {
            shown[who] = asText (instances[who]->getSettings().getChildWithName (ids::THEME));
            everShown.addIfNotAlreadyThere (shown[who]);
        };
        show ('A');
        show ('B');

        const auto themeFile = [] (const QuarnelAudioProcessor& p, const juce::String& name)
        {
            return name == ids::DEFAULT_THEME_NAME ? p.getDefaultThemeFile()
                                                   : p.getThemesFolder().getChildFile ("Default Set/Themes/" + name + "." + ids::THEME_EXTENSION);
        };
        // Parses the file again on each call, so every check sees what is on disk after that step.
        const auto storedTheme = [&]
        {
            const auto xml = juce::parseXML (file);
            const auto theme = xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName (ids::THEME) : juce::ValueTree();
            return theme.isValid() ? asText (theme) : juce::String();
        };

        for (const auto& step : juce::StringArray::fromTokens (c.steps, " ", ""))
        {
            SCOPED_TRACE (step);
            const auto who = (char) step[0];
            auto& p = instances[who];
            ASSERT_NE (p, nullptr);

            if (step[1] == 'l')
            {
                // Sets the theme file path on the request tree, then bumps the trigger. show is
                // called straight after, so the test needs the new theme in the instance's tree by
                // the time countUp returns.
                auto requests = p->getReceiveData();
                requests.setProperty (ids::LOAD_THEME, themeFile (*p, who == 'A' ? c.themeA : c.themeB).getFullPathName(), nullptr);
                countUp (requests, ids::LOAD_THEME_TRIG);
                show (who);
            }
            else if (step[1] == 's')
            {
                // The load must have left a write pending, even when the theme loaded is the one
                // already shown, as in the last case.
                ASSERT_TRUE (p->isSettingsWritePending());
                p->saveSettings();
            }
            else
            {
                // Recorded before destruction because the write made when the instance goes
                // carries the theme it showed last.
                show (who);
                p.reset();
            }

            EXPECT_TRUE (everShown.contains (storedTheme()));
        }

        // The two themes differ, so the final check can tell which instance's theme the file
        // holds.
        ASSERT_NE (shown['A'], shown['B']);
        EXPECT_TRUE (storedTheme() == shown[c.endsWith]);
    }
}

namespace
{
// Carries the settings file path from the parent test to the child process.
constexpr const char* writerFileVariable = "QUARNEL_SETTINGS_WRITER_FILE";

// One instance's writes: a property of its own added before each of `count` writes.
void writeMarks (const juce::File& file, const juce::String& prefix, int count)
{
    // One SettingsFile reads once and then writes count times, adding one more property before
    // each write. After write i the tree holds prefix0 through prefix i, but only the other
    // writer's marks that were in the file at the read.
    SettingsFile settingsFile (file);
    auto tree = settingsFile.read();
    if (! tree.isValid())
        tree = juce::ValueTree ("DATA");
    for (int i = 0; i < count; ++i)
    {
        tree.setProperty (prefix + juce::String (i), i, nullptr);
        // A failed ASSERT leaves only this helper; gtest still records the failure against the
        // running test.
        ASSERT_TRUE (settingsFile.write (tree).wasOk());
    }
}
} // namespace

// The other process of the test below (does nothing when run on its own).
TEST (SettingsFile, writerInAnotherProcess)
{
    // Unset in ordinary runs, so this test skips itself and does nothing.
    const auto path = juce::SystemStats::getEnvironmentVariable (writerFileVariable, {});
    if (path.isEmpty())
        GTEST_SKIP() << "run by twoProcessesKeepWhatTheOtherWrote";
    writeMarks (juce::File (path), "other", 60);
}

TEST (SettingsFile, twoProcessesKeepWhatTheOtherWrote)
{
    ScopedTestHome home;
    const auto file = home.folder().getChildFile ("Settings.xml");
    ASSERT_TRUE (file.replaceWithText ("<DATA/>"));

    ::setenv (writerFileVariable, file.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess other;
    // Runs this same test binary filtered to the writer test. Stream flags of 0 ask JUCE to
    // capture none of the child's output.
    const bool started = other.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          "--gtest_filter=SettingsFile.writerInAnotherProcess" },
                                      0);
    ::unsetenv (writerFileVariable);
    ASSERT_TRUE (started);

    // Runs while the child writes its own 60 marks, so the two processes write the same file at
    // the same time.
    writeMarks (file, "this", 60);
    // Waits up to 60 seconds. An exit code of 0 means every assertion in the child passed, since
    // gtest exits non-zero when a test fails.
    ASSERT_TRUE (other.waitForProcessToFinish (60000));
    EXPECT_EQ (other.getExitCode(), 0u);

    const auto stored = juce::parseXML (file);
    ASSERT_NE (stored, nullptr);
    // All 120 marks must be in the final file; any write that dropped the other process's marks
    // would show up as a missing index.
    for (int i = 0; i < 60; ++i)
    {
        EXPECT_TRUE (stored->hasAttribute ("this" + juce::String (i))) << i;
        EXPECT_TRUE (stored->hasAttribute ("other" + juce::String (i))) << i;
    }
}
