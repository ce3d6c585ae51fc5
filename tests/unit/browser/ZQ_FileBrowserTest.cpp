// The file browser with the processor behind it: saves, renames, deletes and loads reach only
// the file the user picked, and success is shown only when it happened.
#include "browser/ZQ_FileBrowser.h"
#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "controls/ZQ_LookAndFeel.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/browser/BrowserTestSupport.h"
#include "unit/processor/ScopedFileSizeLimit.h"
#include "unit/support/ScopedFileSystemStandIn.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;

namespace
{
// The fixture listens to the processor's receive data and records each property change as
// "NAME=value" in requests, so a test can see what the browser asked the processor to do.
struct BrowserFixture : juce::ValueTree::Listener
{
    // The order matters: the theme comes from the settings and the default theme file, the look
    // and feel and the helper are built from that theme, and the browser is made last. The
    // listener is attached afterwards, so anything the browser writes while it is built is not
    // recorded.
    explicit BrowserFixture (int kind)
    {
        auto settings = processor.getSettings();
        auto theme = ThemeTree::setUp (settings, processor.getThemesFolder().getChildFile ("Default Theme.qnTheme"));
        lookAndFeel = std::make_shared<ZQ_LookAndFeel> (theme, processor.getThemesFolder());
        helper = std::make_shared<ThemeHelper> (theme, lookAndFeel, processor.getReceiveData(), messageCarrier, processor.getThemesFolder());
        window.setLookAndFeel (lookAndFeel.get());
        makeBrowser (kind);
        // This member copy must live as long as the fixture, because the listener is removed from
        // it in the destructor.
        receiveData.addListener (this); // listeners belong to a tree object, not to its data
    }

    // A new browser of that kind in place of the one there, as the editor builds it.
    void makeBrowser (int kind)
    {
        // The old browser is destroyed before the new one is added to the window.
        browser.reset();
        auto settings = processor.getSettings();
        // A sample browser writes SAMPLE_PATH1, a preset browser writes LOAD_PRESET, and every
        // other kind writes LOAD_THEME.
        const auto target = kind == ZQ_FileBrowser::sampleBrowser ? ids::SAMPLE_PATH1 : kind == ZQ_FileBrowser::presetBrowser ? ids::LOAD_PRESET
                                                                                                                              : ids::LOAD_THEME;
        browser = std::make_unique<ZQ_FileBrowser> (processor.getCustomData(), processor.getReceiveData(), messageCarrier, settings, target, ids::LAST_USED_PATH1, kind, helper, ids::SAMPLE, ids::SAMPLE_1, processor.getOptions());
        window.addAndMakeVisible (*browser);
        browser->setBounds (0, 0, 1000, 600);
        // Every browser starts with its folder fully listed, so a test never races the first scan.
        waitForList();
    }

    ~BrowserFixture() override
    {
        receiveData.removeListener (this);
        // The browser goes first, while the window and the look and feel it draws with still
        // exist.
        browser.reset();
        // The window drops its pointer to the look and feel before the members are destroyed.
        window.setLookAndFeel (nullptr);
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // The entry holds the new value, read from the tree after the change.
        requests.add (property.toString() + "=" + tree[property].toString());
    }

    ZQ_FileBrowserComp& list() { return browser->getFileList(); }
    // This relies on the display component being a ListBox; any other type gives a null
    // dereference here.
    juce::ListBox& listBox() { return *dynamic_cast<juce::ListBox*> (list().getDisplayComponent()); }

    void waitForList()
    {
        const auto& contents = list().getDisplayComponent()->directoryContentsList;
        // The wait lasts up to waitUntil's default 3000 ms, until the contents list shows the
        // list's current root and has finished loading; a timeout is recorded as a failure but
        // does not stop the test.
        EXPECT_TRUE (waitUntil ([&]
                                { return contents.getDirectory() == list().getRoot() && ! contents.isStillLoading(); }));
        // A further 50 ms lets the list box catch up with the loaded contents.
        pump (50);
    }

    void showFolder (const juce::File& folder)
    {
        list().setRoot (folder);
        waitForList();
    }

    // Highlights the row of `file` as a click would.
    void highlight (const juce::File& file)
    {
        // After a change in the folder the list may still be about to rescan: wait for the row.
        waitForList();
        // Each row is selected in turn until the highlighted file matches, and the whole search is
        // retried until the row appears or the wait runs out.
        const bool found = waitUntil ([&]
                                      {
            for (int i = 0; i < listBox().getModel()->getNumRows(); ++i)
            {
                listBox().selectRow (i);
                if (list().getHighlightedFile() == file)
                    return true;
            }
            return false; });
        if (! found)
            ADD_FAILURE() << "no row for " << file.getFullPathName();
    }

    juce::String message() const { return browser->getMessageLine().getText(); }
    // Expected messages are compared upper-cased, the form in which the message line holds them.
    static juce::String shown (const juce::String& text) { return text.toUpperCase(); }

    // It is declared first so that it exists before the processor is built and is destroyed after
    // it.
    ScopedTestHome home;
    QuarnelAudioProcessor processor;
    // This shares the processor's receive data, so the fixture hears what the browser writes
    // there.
    juce::ValueTree receiveData { processor.getReceiveData() };
    juce::ValueTree messageCarrier { ids::MESSAGE_CARRIER };
    std::shared_ptr<ZQ_LookAndFeel> lookAndFeel;
    std::shared_ptr<ThemeHelper> helper;
    // The window comes after the look and feel, so it is destroyed before the look and feel.
    Window window;
    std::unique_ptr<ZQ_FileBrowser> browser;
    juce::StringArray requests;
};
} // namespace

TEST (FileBrowser, typedNamesGiveTheSavePathOrTheRefusal)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    const auto presets = f.processor.getPresetsFolder();
    ASSERT_EQ (f.list().getRoot(), presets);

    struct Case
    {
        const char* typed;
        const char* saved; // nullptr: refused, nothing asked of the processor
    };
    // Surrounding spaces and any extension are dropped: "Bass 1.5" loses ".5". Empty names, dot
    // names, a bare extension and any path are refused.
    const Case cases[] = {
        { "Pad", "Pad.quarnel" },
        { " Pad.xml ", "Pad.quarnel" },
        { "Bass 1.5", "Bass 1.quarnel" },
        { "", nullptr },
        { ".", nullptr },
        { "..", nullptr },
        { ".quarnel", nullptr },
        { "../../x", nullptr },
        { "/tmp/x", nullptr },
        { "~/x", nullptr },
    };

    for (const auto& c : cases)
    {
        // Clearing the list makes each case check only its own requests.
        f.requests.clear();
        f.browser->getFilenameField().setText (c.typed);
        f.browser->onSave();

        if (c.saved == nullptr)
        {
            EXPECT_TRUE (f.requests.isEmpty()) << c.typed << ": " << f.requests.joinIntoString (",");
            EXPECT_EQ (f.message(), f.shown ("You must first enter a filename!")) << c.typed;
        }
        else
        {
            // The receive data holds the full path inside the presets folder.
            EXPECT_EQ (f.receiveData[ids::SAVE_PRESET].toString(), presets.getChildFile (c.saved).getFullPathName()) << c.typed;
            // The trigger property must change as well, because a changed path alone is not
            // counted as a request.
            EXPECT_TRUE (f.requests.joinIntoString (",").contains ("SAVE_PRESET_TRIG=")) << c.typed;
            EXPECT_TRUE (presets.getChildFile (c.saved).existsAsFile()) << c.typed;
            EXPECT_EQ (f.message(), f.shown ("Preset Saved!")) << c.typed;
        }
    }

    // "Pad" was saved twice: the first file went to the trash before the second was written.
    EXPECT_TRUE (f.home.trashFiles().getChildFile ("Pad.quarnel").existsAsFile());
    // The path cases never wrote "x" into the test home or its parent.
    EXPECT_FALSE (f.home.folder().getChildFile ("x.quarnel").exists());
    EXPECT_FALSE (f.home.folder().getParentDirectory().getChildFile ("x.quarnel").exists());
}

TEST (FileBrowser, aSaveThatFailsShowsTheFailureNotSuccess)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);

    // A folder no one may write into. Root writes into any folder, so for root the shown folder
    // becomes a regular file of the same name: nothing can be written inside that.
    const auto readOnly = f.home.folder().getChildFile ("Locked");
    readOnly.createDirectory();
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0500);
    // The list is moved into the locked folder, so a save lands there.
    f.showFolder (readOnly);
    // Root may write into a 0500 folder, so for root the folder is swapped for a file.
    if (::geteuid() == 0)
    {
        ASSERT_TRUE (readOnly.deleteRecursively());
        ASSERT_TRUE (readOnly.replaceWithText ("not a folder"));
    }

    f.browser->getFilenameField().setText ("Pad");
    f.browser->onSave();
    // The name in the message is the cleaned name with the extension added.
    EXPECT_EQ (f.message(), f.shown ("Could not save Pad.quarnel!"));
    EXPECT_FALSE (readOnly.getChildFile ("Pad.quarnel").exists());

    // A folder standing where the file would go is never written over.
    const auto presets = f.processor.getPresetsFolder();
    // A folder takes the name the save would use.
    presets.getChildFile ("Lead.quarnel").createDirectory();
    f.showFolder (presets);
    f.browser->getFilenameField().setText ("Lead");
    f.browser->onSave();
    EXPECT_EQ (f.message(), f.shown ("Could not save Lead.quarnel!"));
    EXPECT_TRUE (presets.getChildFile ("Lead.quarnel").isDirectory());

    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0700);
}

TEST (FileBrowser, everySaveAndRenameThatFailsShowsItsFailure)
{
    // Four-byte characters: a name of legal length in characters but too long in bytes for the
    // file system, so the rename fails for root as for anyone.
    juce::String tooLong;
    // The name is 100 characters but 100 × 4 = 400 bytes, which the comment above says the file
    // system rejects.
    for (int i = 0; i < 100; ++i)
        tooLong += juce::String::fromUTF8 ("\xF0\x9F\x98\x80");

    using Step = std::function<void (BrowserFixture&)>;
    const auto typed = [] (BrowserFixture& f, const juce::String& text) { f.browser->getFilenameField().setText (text); };

    // Saved once, so the failed save has an old file to keep.
    const auto savedAs = [typed] (const char* name)
    {
        return [typed, name] (BrowserFixture& f)
        {
            // upToLastOccurrenceOf removes the extension, so "Pad.quarnel" is typed as "Pad".
            typed (f, juce::String (name).upToLastOccurrenceOf (".", false, false));
            f.browser->onSave();
            return f.list().getRoot().getChildFile (name);
        };
    };
    const auto listed = [] (const char* name)
    {
        // This prepares an existing file with known text, rescans the list and highlights the
        // file, ready for a rename.
        return [name] (BrowserFixture& f)
        {
            const auto file = f.list().getRoot().getChildFile (name);
            file.replaceWithText ("kept");
            f.list().rescan();
            f.highlight (file);
            return file;
        };
    };
    // The wrapper changes both the settings and a parameter so the new content differs from the
    // old file, then runs the step under a 1024-byte file size limit, which ends when the step
    // returns.
    const auto onFullDisk = [] (Step step)
    {
        return [step] (BrowserFixture& f)
        {
            // What is saved differs from the old file.
            f.processor.getSettings().getChildWithName (ids::THEME).setProperty ("MARK", juce::Time::getHighResolutionTicks(), nullptr);
            f.processor.getParameters()->getParameter ("FIL_CUTOFF1")->setValueNotifyingHost (0.123f);
            ScopedFileSizeLimit limit (1024);
            // An inactive limit would let the write succeed, so the case stops there.
            ASSERT_TRUE (limit.isActive());
            step (f);
        };
    };

    struct Case
    {
        int kind;
        const char* what;
        std::function<juce::File (BrowserFixture&)> oldFile; // made ready; must not change
        Step act;
        const char* message;
    };
    const Case cases[] = {
        { ZQ_FileBrowser::presetBrowser, "SAVE on a full disk", savedAs ("Pad.quarnel"), onFullDisk ([] (BrowserFixture& f) { f.browser->onSave(); }), "Could not save Pad.quarnel!" },
        { ZQ_FileBrowser::presetBrowser, "SAVE DEF on a full disk", [] (BrowserFixture& f) { return f.processor.getDefaultPresetFile(); }, onFullDisk ([] (BrowserFixture& f) { f.browser->onSaveDefaultPreset(); }), "Could not save defaultPreset.quarnel!" },
        { ZQ_FileBrowser::presetBrowser, "RENAME the file system refuses", listed ("Old.quarnel"), [&] (BrowserFixture& f)
          {
              typed (f, tooLong);
              f.browser->onRenamePreset(); },
          "Could not rename Old.quarnel!" },
        { ZQ_FileBrowser::themeBrowser, "SAVE on a full disk", savedAs ("Mine.qnTheme"), onFullDisk ([] (BrowserFixture& f) { f.browser->onSave(); }), "Could not save Mine.qnTheme!" },
        { ZQ_FileBrowser::themeBrowser, "SAVE without a theme to write", savedAs ("Mine.qnTheme"), [] (BrowserFixture& f)
          {
              // The theme child is removed only for this save and put back afterwards, so later
              // cases still have a theme.
              auto settings = f.processor.getSettings();
              const auto theme = settings.getChildWithName (ids::THEME);
              settings.removeChild (theme, nullptr);
              f.browser->onSave();
              settings.appendChild (theme, nullptr); },
          "Could not save Mine.qnTheme!" },
        { ZQ_FileBrowser::themeBrowser, "RENAME the file system refuses", listed ("Other.qnTheme"), [&] (BrowserFixture& f)
          {
              typed (f, tooLong);
              f.browser->onRenameTheme(); },
          "Could not rename Other.qnTheme!" },
    };

    // Everything in the folder, the hidden included: nothing is left beside the old file.
    const auto namesIn = [] (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (item.getFileName());
        // The names are sorted so that two listings compare equal whatever order the file system
        // returns them in.
        names.sort (false);
        return names;
    };

    // There is one fixture per browser kind, and only the cases of that kind run in it.
    for (const int kind : { (int) ZQ_FileBrowser::presetBrowser, (int) ZQ_FileBrowser::themeBrowser })
    {
        BrowserFixture f (kind);

        for (const auto& c : cases)
        {
            if (c.kind != kind)
                continue;

            SCOPED_TRACE (c.what);
            const auto file = c.oldFile (f);
            juce::MemoryBlock before, after;
            // The old file's bytes and the folder's entries are recorded before the failing step.
            ASSERT_TRUE (file.loadFileAsData (before));
            const auto entries = namesIn (file.getParentDirectory());

            c.act (f);
            EXPECT_EQ (f.message(), f.shown (c.message));
            ASSERT_TRUE (file.loadFileAsData (after));
            // Identical bytes show that the failed step left the old file as it was.
            EXPECT_EQ (after, before);
            // An identical listing shows that no temporary or partial file was left beside it.
            EXPECT_EQ (namesIn (file.getParentDirectory()), entries);
        }
    }

    // With room on the disk SAVE DEF says what it did.
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    // This runs in a new fixture with no size limit, so the save can succeed.
    f.browser->onSaveDefaultPreset();
    EXPECT_EQ (f.message(), f.shown ("Default Preset Saved!"));
}

TEST (FileBrowser, loadDefaultSaysLoadedOnlyWhenTheDefaultPresetLoaded)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    const auto file = f.processor.getDefaultPresetFile();
    auto* mix = f.processor.getParameters()->getParameter ("OSC_MIX");

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* message;
        bool loads;
    };
    // Only the last case writes a loadable default, holding a mix of 0.25.
    const Case cases[] = {
        { "missing", [&] { file.deleteFile(); }, "Could not load defaultPreset.quarnel!", false },
        { "not XML", [&] { file.replaceWithText ("<QUARNEL unclosed"); }, "Could not load defaultPreset.quarnel!", false },
        { "another document", [&] { file.replaceWithText ("<THEME/>"); }, "Could not load defaultPreset.quarnel!", false },
        { "saved", [&]
          {
              mix->setValueNotifyingHost (0.25f);
              f.browser->onSaveDefaultPreset(); },
          "Default Preset Loaded!", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.prepare();
        // Each case first moves the mix to 0.75, so only a real load can bring it back to 0.25.
        mix->setValueNotifyingHost (0.75f);
        f.browser->onLoadDefaultPreset();
        EXPECT_EQ (f.message(), f.shown (c.message));
        EXPECT_NEAR (mix->getValue(), c.loads ? 0.25f : 0.75f, 1.0e-4f);
    }
}

TEST (FileBrowser, aBrowserDestroyedWhileItsListScansIsSafe)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    const auto many = f.home.folder().getChildFile ("Many");
    many.createDirectory();
    // There are 3000 files, half ending in .quarnel and half in .txt, so a scan of the folder
    // takes time.
    for (int i = 0; i < 3000; ++i)
        many.getChildFile ("Preset " + juce::String (i) + (i % 2 == 0 ? ".quarnel" : ".txt")).create();

    // The framework's thread is still filtering the folder's files when the browser goes.
    for (int round = 0; round < 5; ++round)
    {
        // The browser is built directly, so the fixture's own browser stays in place.
        auto browser = std::make_unique<ZQ_FileBrowser> (f.processor.getCustomData(), f.receiveData, f.messageCarrier, f.processor.getSettings(), ids::LOAD_PRESET, ids::LAST_USED_PATH1, ZQ_FileBrowser::presetBrowser, f.helper, ids::SAMPLE, ids::SAMPLE_1, f.processor.getOptions());
        f.window.addAndMakeVisible (*browser);
        browser->getFileList().setRoot (many);
        // The browser is destroyed straight after its root is set, while the scan is still
        // running; the test passes when nothing crashes.
        browser.reset();
    }
}

TEST (FileBrowser, renameActsOnTheHighlightedFileAndNeverOverAnother)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    const auto p = f.home.folder().getChildFile ("P"), q = f.home.folder().getChildFile ("Q");
    p.createDirectory();
    q.createDirectory();
    p.getChildFile ("Old.quarnel").replaceWithText ("old");
    p.getChildFile ("Taken.quarnel").replaceWithText ("taken");
    q.getChildFile ("Old.quarnel").replaceWithText ("q old");
    auto& field = f.browser->getFilenameField();

    f.showFolder (p);
    f.highlight (p.getChildFile ("Old.quarnel"));
    // The field receives the highlighted name without its extension.
    EXPECT_EQ (field.getText(), "Old"); // the highlighted name goes into the field

    struct Case
    {
        const char* typed;
        const char* message;
    };
    // The path-like name counts as no name at all, just like the blank names.
    const Case refused[] = {
        { "Taken", "Taken.quarnel already exists!" },
        { "", "You must first enter a filename!" },
        { "  ", "You must first enter a filename!" },
        { "../Q/Old", "You must first enter a filename!" },
    };
    for (const auto& c : refused)
    {
        field.setText (c.typed);
        f.browser->onRenamePreset();
        EXPECT_EQ (f.message(), f.shown (c.message)) << c.typed;
        f.waitForList();
        // The file is highlighted again after each refusal, so the next case acts on Old.quarnel.
        f.highlight (p.getChildFile ("Old.quarnel"));
    }
    EXPECT_EQ (p.getChildFile ("Old.quarnel").loadFileAsString(), "old");
    EXPECT_EQ (p.getChildFile ("Taken.quarnel").loadFileAsString(), "taken");
    // There are exactly two entries, so no refusal created a file.
    EXPECT_EQ (p.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);

    field.setText ("Lead");
    f.browser->onRenamePreset();
    EXPECT_EQ (f.message(), f.shown ("Preset Renamed!"));
    EXPECT_EQ (p.getChildFile ("Lead.quarnel").loadFileAsString(), "old");
    EXPECT_FALSE (p.getChildFile ("Old.quarnel").exists());

    // After a shortcut moves the list to Q, the framework's own name box still says
    // "Lead.quarnel" but no row of Q is highlighted: nothing is renamed.
    f.highlight (p.getChildFile ("Lead.quarnel"));
    // The value is set to "-1" first, because a ValueTree property set to its current value
    // notifies no listener; this makes the path below always count as a change.
    f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, "-1", nullptr);
    f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, q.getFullPathName(), nullptr);
    f.waitForList();
    ASSERT_EQ (f.list().getRoot(), q);
    field.setText ("Renamed");
    f.browser->onRenamePreset();
    // Only a highlighted row counts, not the framework's name box.
    EXPECT_EQ (f.message(), f.shown ("Select a file first!"));
    EXPECT_EQ (q.getChildFile ("Old.quarnel").loadFileAsString(), "q old");
    EXPECT_TRUE (p.getChildFile ("Lead.quarnel").existsAsFile());
    EXPECT_FALSE (q.getChildFile ("Renamed.quarnel").exists());

    // A shortcut path that is relative, or names no folder, leaves the list where it is.
    for (const auto* path : { "Q", "C:\\Presets", "/no/such/folder" })
    {
        // Each path gets the same "-1" step, so the path is always seen as a change.
        f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, "-1", nullptr);
        f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, path, nullptr);
        EXPECT_EQ (f.list().getRoot(), q) << path;
    }
}

// The filename field's text fits the field at every window size: the framework's 15-pixel font
// where there is room, a smaller one in a small window.
TEST (FileBrowser, theFilenameFieldsTextFitsTheFieldAtEverySize)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    auto& field = f.browser->getFilenameField();
    field.setText ("Typed");

    for (const int height : { 600, 300, 160 })
    {
        SCOPED_TRACE (height);
        // The width follows the height at 5 : 3, giving 1000, 500 and 266 pixels.
        f.browser->setBounds (0, 0, height * 5 / 3, height);
        // The room is the space below the field's top indent.
        const auto room = (float) (field.getHeight() - field.getTopIndent());

        EXPECT_LE (field.getFont().getHeight(), room);
        EXPECT_LE (field.getTextHeight(), field.getHeight()); // the text's lines below the top indent
        // 15 pixels is required only when there are at least 20 pixels of room.
        if (room >= 20.0f)
        {
            EXPECT_EQ (field.getFont().getHeight(), 15.0f);
        }
    }
}

TEST (FileBrowser, deleteTrashesOnlyTheHighlightedTheme)
{
    BrowserFixture f (ZQ_FileBrowser::themeBrowser);
    // The themes folder sits inside the current theme set folder.
    const auto themes = f.browser->getThemeSetFolder().getChildFile ("Themes");
    ASSERT_EQ (f.list().getRoot(), themes);
    const auto mine = themes.getChildFile ("Mine.qnTheme");
    mine.replaceWithText ("<THEME/>");
    // A folder that carries a theme's extension must not count as a theme.
    themes.getChildFile ("Folder.qnTheme").getChildFile ("inside.qnTheme").create();
    f.list().rescan();

    f.highlight (themes.getChildFile ("Folder.qnTheme"));
    f.browser->onThemeDeleted();
    EXPECT_EQ (f.message(), f.shown ("Select a file first!"));
    EXPECT_TRUE (themes.getChildFile ("Folder.qnTheme/inside.qnTheme").existsAsFile());

    f.highlight (mine);
    f.browser->onThemeDeleted();
    EXPECT_EQ (f.message(), f.shown ("Theme Deleted!"));
    EXPECT_FALSE (mine.exists());
    // The deleted theme lies in the home trash with its content intact, together with its
    // trashinfo record.
    EXPECT_EQ (f.home.trashFiles().getChildFile ("Mine.qnTheme").loadFileAsString(), "<THEME/>");
    EXPECT_TRUE (f.home.trashInfo().getChildFile ("Mine.qnTheme.trashinfo").existsAsFile());

    f.waitForList();
    // With no row selected, deletion is refused.
    f.listBox().deselectAllRows();
    f.browser->onThemeDeleted();
    EXPECT_EQ (f.message(), f.shown ("Select a file first!"));
}

TEST (FileBrowser, theDoubleClickedPresetIsTheOneLoaded)
{
    BrowserFixture f (ZQ_FileBrowser::presetBrowser);
    const auto presets = f.processor.getPresetsFolder();
    const auto a = presets.getChildFile ("A.quarnel"), b = presets.getChildFile ("B.quarnel");
    a.replaceWithText ("<Parameters/>");
    b.replaceWithText ("<Parameters/>");
    f.list().rescan();

    f.highlight (a);
    // A double click only shows "Loading..."; the request is written afterwards.
    f.list().fileDoubleClicked (a);
    EXPECT_EQ (f.message(), f.shown ("Loading..."));
    // Moving the highlight before the load must not change which file is loaded.
    f.highlight (b); // the pointer moves on before the load
    f.requests.clear();

    // The wait lasts up to 2000 ms for A's path to be requested.
    EXPECT_TRUE (waitUntil ([&]
                            { return f.requests.contains ("LOAD_PRESET=" + a.getFullPathName()); },
                            2000));
    EXPECT_FALSE (f.requests.contains ("LOAD_PRESET=" + b.getFullPathName()));
    // The trigger that was recorded must match the processor's current trigger value.
    EXPECT_TRUE (f.requests.contains ("LOAD_PRESET_TRIG=" + f.processor.getReceiveData()[ids::LOAD_PRESET_TRIG].toString()));
}

TEST (FileBrowser, aSampleLoadsWhenPickedAndAStaleNameLoadsNothing)
{
    BrowserFixture f (ZQ_FileBrowser::sampleBrowser);
    const auto one = f.home.folder().getChildFile ("One"), two = f.home.folder().getChildFile ("Two");
    // The factory sample path stored in custom data must name an existing file, which is copied
    // below.
    const auto factory = f.processor.getCustomData()[ids::SAMPLE_PATH1].toString();
    ASSERT_TRUE (juce::File (factory).existsAsFile());
    one.createDirectory();
    two.createDirectory();
    ASSERT_TRUE (juce::File (factory).copyFileTo (one.getChildFile ("Same.wav")));
    // Both folders hold a file with the same name and the same bytes.
    ASSERT_TRUE (juce::File (factory).copyFileTo (two.getChildFile ("Same.wav")));

    f.showFolder (one);
    f.highlight (one.getChildFile ("Same.wav"));
    // Highlighting a sample writes its full path straight into the receive data.
    EXPECT_EQ (f.processor.getReceiveData()[ids::SAMPLE_PATH1].toString(), one.getChildFile ("Same.wav").getFullPathName());
    EXPECT_EQ (f.list().getRoot(), one); // the processor's answer does not move the list

    f.requests.clear();
    f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, "-1", nullptr);
    f.browser->getBrowserMessage().setProperty (ids::SAMPLE_1, two.getFullPathName(), nullptr);
    f.waitForList();
    ASSERT_EQ (f.list().getRoot(), two);
    // Same.wav in Two matches the loaded name, but moving the list requests no load.
    EXPECT_FALSE (f.requests.joinIntoString (",").contains ("SAMPLE_PATH1")) << f.requests.joinIntoString (",");
}

TEST (FileBrowser, aMissingThemeSetFallsBackToTheDefaultSet)
{
    BrowserFixture f (ZQ_FileBrowser::themeBrowser);
    auto settings = f.processor.getSettings();

    // The stored set names no folder.
    settings.setProperty (ids::THEME_SET, "../../Elsewhere", nullptr);
    // A stored theme name is reset along with the set.
    settings.setProperty (ids::THEME_NAME, "Mine", nullptr);
    // The browser is rebuilt so that it reads the stored set.
    f.makeBrowser (ZQ_FileBrowser::themeBrowser);
    EXPECT_EQ (settings[ids::THEME_SET].toString(), "Default Set");
    EXPECT_EQ (settings[ids::THEME_NAME].toString(), "Default Theme");
    EXPECT_EQ (f.list().getRoot(), f.processor.getThemesFolder().getChildFile ("Default Set/Themes"));

    auto& combo = f.browser->getThemeSetSelector()->getCombo();
    ASSERT_GE (combo.getNumItems(), 1);
    // The first item has id 2, nothing is selected, and the caption shows the set name
    // upper-cased.
    EXPECT_EQ (combo.getItemId (0), 2);
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getCaption().getText(), "DEFAULT SET");
}

TEST (FileBrowser, hiddenFoldersAreNoThemeSets)
{
    BrowserFixture f (ZQ_FileBrowser::themeBrowser);
    auto settings = f.processor.getSettings();
    const auto themes = f.processor.getThemesFolder();
    ASSERT_TRUE (themes.getChildFile ("My Set/Themes").createDirectory());
    // The hidden folder is given a Themes folder, so it has the shape of a set.
    ASSERT_TRUE (themes.getChildFile (".git/Themes").createDirectory());

    // Themes is the top of a drive: deleting a theme makes that drive's trash in it.
    {
        // This treats the themes folder as the top of a drive for the duration of the block.
        ScopedFileSystemStandIn drive ({ realFolderOf (themes) });
        const auto mine = f.browser->getThemeSetFolder().getChildFile ("Themes/Mine.qnTheme");
        ASSERT_TRUE (mine.replaceWithText ("<THEME/>"));
        f.list().rescan();
        f.highlight (mine);
        f.browser->onThemeDeleted();
        ASSERT_EQ (f.message(), f.shown ("Theme Deleted!"));
    }
    // The trash folder on that drive is named ".Trash-" followed by the user id.
    const auto trash = ".Trash-" + juce::String ((juce::int64) ::getuid());
    ASSERT_TRUE (themes.getChildFile (trash + "/files/Mine.qnTheme").existsAsFile());

    // The list holds the visible folders alone; a stored hidden folder is no set either.
    for (const auto& stored : { trash, juce::String (".git"), juce::String ("My Set") })
    {
        SCOPED_TRACE (stored);
        settings.setProperty (ids::THEME_SET, stored, nullptr);
        f.makeBrowser (ZQ_FileBrowser::themeBrowser);

        auto& combo = f.browser->getThemeSetSelector()->getCombo();
        juce::StringArray listed;
        for (int i = 0; i < combo.getNumItems(); ++i)
            listed.add (combo.getItemText (i));
        // The items are sorted so that the check does not depend on combo order.
        listed.sort (false);
        EXPECT_EQ (listed.joinIntoString (","), "Default Set,My Set");

        // Only "My Set" is kept; each hidden folder falls back to "Default Set".
        const auto set = stored == "My Set" ? stored : juce::String ("Default Set");
        EXPECT_EQ (settings[ids::THEME_SET].toString(), set);
        EXPECT_EQ (f.list().getRoot(), themes.getChildFile (set + "/Themes"));
    }
}
