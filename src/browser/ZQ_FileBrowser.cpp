/*
 * Lets the editor browse samples, presets or themes, and turns the user's clicks into actions.
 * Saving and loading are requests written to RECEIVE_DATA: a string property carries the path, and
 * a counter property moved on by countUp is the trigger. runRequest watches OPTIONS' MESSAGE for
 * the duration of one such call, so a failure the processor reports there while handling it
 * becomes the text on the message line. Renaming and trashing act on the highlighted file directly
 * and then rescan the list. A 200 ms timer runs a deferred double-click load on its second tick
 * and clears the message line on its twelfth.
 */
#include "browser/ZQ_FileBrowser.h"
#include "browser/files/FileRenamer.h"
#include "browser/files/TypedFileName.h"
#include "controls/ThemeHelper.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"
#include "wrappers/FreedesktopTrash.h"

namespace
{
// Palette index of the colour used by all three labels and, at 60 % alpha, by the filename field's
// hint.
constexpr int labelColourEntry = 56;
// valueTreePropertyChanged routes a COLOUR change by index: 48 to 51 go to the folder shortcuts,
// and 52 or above goes to the file list, so the label entry 56 also refreshes the list.
constexpr int firstShortcutEntry = 48, lastShortcutEntry = 51, firstFileListEntry = 52;

// JUCE notifies listeners only when a property's value differs, so each request is the step to the
// value StoredNumber::nextCount gives, whatever that value is.
void countUp (juce::ValueTree tree, const juce::Identifier& counter)
{
    tree.setProperty (counter, StoredNumber::nextCount (tree.getProperty (counter)), nullptr);
}

// A stored path names a file only when it is absolute (it may come from another system).
juce::File fileFromPath (const juce::var& value)
{
    // An empty or relative path yields juce::File(), which every caller tests for or treats as "no
    // file".
    const auto path = value.toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

// The palette initialiser reads the member settings, which is declared before palette in the class
// and so is already set.
ZQ_FileBrowser::ZQ_FileBrowser (juce::ValueTree customDataTree, juce::ValueTree receiveDataTree, juce::ValueTree messageCarrierTree, juce::ValueTree settingsTree, const juce::Identifier& target, const juce::Identifier&, int browserKind, std::shared_ptr<ThemeHelper> themeHelper, const juce::Identifier& group, const juce::Identifier& navigation, juce::ValueTree optionsTree)
    : customData (std::move (customDataTree)), receiveData (std::move (receiveDataTree)), messageCarrier (std::move (messageCarrierTree)), settings (std::move (settingsTree)), options (std::move (optionsTree)), targetProperty (target), kind (browserKind), theme (std::move (themeHelper)), shortcutGroup (group), navigationProperty (navigation), browserMessage (ids::BROWSER_MESSAGE), palette (settings.getChildWithName (ids::THEME).getChildWithName (ids::COLOURS))
{
    addAndMakeVisible (filenameLabel);
    addAndMakeVisible (messageLine);
    filenameLabel.setText (ids::browser::Filename);
    themeSetLabel.setText (ids::browser::Theme_Set);
    for (auto* label : { &filenameLabel, &themeSetLabel, &messageLine })
        label->justification = juce::Justification::centredLeft;

    // "-1" marks "no navigation pending"; valueTreePropertyChanged ignores that value, so only a
    // path written later by the shortcuts moves the list's root.
    browserMessage.setProperty (navigationProperty, -1, nullptr);

    saveButton = makeButton ("_save");
    saveDefaultButton = makeButton ("_save");
    loadDefaultButton = makeButton ("_save");
    // The two default-preset buttons fire one request per click rather than staying lit as
    // toggles.
    for (auto* button : { saveDefaultButton.get(), loadDefaultButton.get() })
    {
        button->setToggleable (false);
        button->setClickingTogglesState (false);
    }

    shortcuts = std::make_shared<ZQ_FolderShortcuts> (settings, shortcutGroup, navigationProperty, browserMessage);
    viewport.setViewedComponent (shortcuts.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (filenameField);
    // Needs theme, which the initialiser list has already moved into the member.
    filenameField.setTextToShowWhenEmpty (ids::browser::filenameHint, theme->getPaletteColour (labelColourEntry).withMultipliedAlpha (0.6f));
    filenameField.setJustification (juce::Justification::centredLeft);

    if (kind == presetBrowser)
    {
        // Only the preset kind shows the default-preset buttons; its delete button is created but
        // neither shown nor wired.
        fileFilter = std::make_unique<juce::WildcardFileFilter> (ids::browser::presetFilter, "*", ids::browser::Quarnel_Presets);
        fileListFlags = 133;
        renameButton = makeButton ("_rename");
        deleteButton = makeButton ("_delete");

        for (auto* button : { saveButton.get(), saveDefaultButton.get(), loadDefaultButton.get(), renameButton.get() })
            addAndMakeVisible (*button);

        saveButton->onClick = [this]
        { onSave(); };
        saveDefaultButton->onClick = [this]
        { onSaveDefaultPreset(); };
        loadDefaultButton->onClick = [this]
        { onLoadDefaultPreset(); };
        renameButton->onClick = [this]
        { onRenamePreset(); };
        saveButton->setCaption (ids::browser::SAVE);
        saveDefaultButton->setCaption (ids::browser::SAVE_DEF);
        loadDefaultButton->setCaption (ids::browser::LOAD_DEF);
        renameButton->setCaption (ids::browser::RENAME);

        // The list opens at the stored presets path, or at juce::File() when that path is not
        // absolute.
        fileList = std::make_unique<ZQ_FileBrowserComp> (fileListFlags, fileFromPath (options.getProperty (ids::PRESETS_PATH)), fileFilter.get(), nullptr, palette);
        fileList->getProperties().set (ids::browser::PRESET, 1);
    }
    else if (kind == themeBrowser)
    {
        fileFilter = std::make_unique<juce::WildcardFileFilter> (ids::browser::themeFilter, "*", ids::browser::Quarnel_Theme);
        fileListFlags = 133;
        // The root starts empty; fillThemeSetList below sets it to the chosen set's Themes folder
        // when one is found.
        fileList = std::make_unique<ZQ_FileBrowserComp> (fileListFlags, juce::File(), fileFilter.get(), nullptr, palette);
        fileList->getProperties().set (ids::browser::PRESET, 1);
        themesFolder = fileFromPath (options.getProperty (ids::THEMES_PATH));

        themeSetSelector = std::make_unique<ZQ_ComboBox> (messageCarrier, receiveData, theme, shortcutGroup.toString());
        addAndMakeVisible (*themeSetSelector);
        fillThemeSetList();
        // The listener is added after the list is filled, and filling uses dontSendNotification,
        // so construction does not fire comboBoxChanged.
        themeSetSelector->getCombo().addListener (this);
        themeSetSelector->hideStepButtons();
        addAndMakeVisible (themeSetLabel);

        coloursButton = makeButton ("_openColours");
        renameButton = makeButton ("_rename");
        deleteButton = makeButton ("_delete");

        for (auto* button : { saveButton.get(), coloursButton.get(), deleteButton.get(), renameButton.get() })
            addAndMakeVisible (*button);

        saveButton->onClick = [this]
        { onSave(); };
        coloursButton->onClick = [this]
        { onOpenColours(); };
        renameButton->onClick = [this]
        { onRenameTheme(); };
        deleteButton->onClick = [this]
        { onThemeDeleted(); };
        saveButton->setCaption (ids::browser::SAVE);
        coloursButton->setCaption (ids::browser::COLOURS);
        renameButton->setCaption (ids::browser::RENAME);
        deleteButton->setCaption (ids::browser::DELETE);
    }
    else
    {
        fileFilter = std::make_unique<juce::WildcardFileFilter> (ids::browser::sampleFilter, "*", ids::browser::Wave_Files);
        fileListFlags = 141;
        // A sample browser opens at the file its oscillator currently uses, as stored under
        // targetProperty in customData.
        fileList = std::make_unique<ZQ_FileBrowserComp> (fileListFlags, fileFromPath (customData.getProperty (targetProperty)), fileFilter.get(), nullptr, palette);
        fileList->getProperties().set (ids::browser::PRESET, 0);
    }

    // Runs after the kind-specific buttons and the selector exist, since refreshColours updates
    // only those that are non-null.
    refreshColours();

    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*fileList);
    fileList->addListener (this);
    customData.addListener (this);
    receiveData.addListener (this);
    browserMessage.addListener (this);
    palette.addListener (this);
    options.addListener (this);
}

ZQ_FileBrowser::~ZQ_FileBrowser()
{
    // The timer stops first so that no pending load or message clear runs against listeners being
    // removed.
    stopTimer();
    fileList->removeListener (this);
    customData.removeListener (this);
    receiveData.removeListener (this);
    browserMessage.removeListener (this);
    palette.removeListener (this);
    options.removeListener (this);

    if (themeSetSelector != nullptr)
        themeSetSelector->getCombo().removeListener (this);

    // The viewport was handed the shortcuts without ownership; detaching it leaves it no pointer
    // to them, whatever order the members are destroyed in.
    viewport.setViewedComponent (nullptr, false);
}

std::unique_ptr<ZQ_Button> ZQ_FileBrowser::makeButton (const juce::String& suffix)
{
    // Each button's identity is targetProperty plus the suffix, so two buttons made with the same
    // suffix share one name.
    return std::make_unique<ZQ_Button> (messageCarrier, receiveData, theme, targetProperty.toString() + suffix);
}

void ZQ_FileBrowser::turnOff (ZQ_Button* button)
{
    if (button != nullptr)
        button->setToggleState (false, juce::dontSendNotification);
}

juce::String ZQ_FileBrowser::extension() const
{
    // Every kind except the preset browser gets the theme extension, although only the preset and
    // theme browsers save.
    return kind == presetBrowser ? ids::PRESET_EXTENSION : ids::THEME_EXTENSION;
}

void ZQ_FileBrowser::showMessage (const juce::String& text)
{
    messageLine.setText (text);
    // Resetting the count restarts the twelve-tick display, and it also postpones a pending
    // double-click load that has not yet reached tick 1.
    tickCounter = 0;
    startTimer (messageTickMs);
}

//==============================================================================
void ZQ_FileBrowser::onSave()
{
    // The file sits in the list's current root, named from the field text with the kind's
    // extension; juce::File() means no usable name was typed.
    const auto target = TypedFileName::fileToSave (fileList->getRoot(), filenameField.getText(), extension());

    if (target == juce::File())
    {
        turnOff (saveButton.get());
        showMessage (ids::browser::enterFilename);
        return;
    }

    const bool preset = kind == presetBrowser;
    const auto failure = runRequest ([&]
                                      {
        receiveData.setProperty (preset ? ids::SAVE_PRESET : ids::SAVE_THEME, target.getFullPathName(), nullptr);
        countUp (receiveData, preset ? ids::SAVE_PRESET_TRIG : ids::SAVE_THEME_TRIG); });

    // A missing file after a request that reported no failure is still shown as a failure, naming
    // the file.
    if (failure.isNotEmpty())
        showMessage (failure);
    else if (! target.existsAsFile())
        showMessage (ids::browser::couldNotSave + target.getFileName() + "!");
    else
        showMessage (preset ? ids::browser::presetSaved : ids::browser::themeSaved);

    turnOff (saveButton.get());
}

juce::String ZQ_FileBrowser::runRequest (const std::function<void()>& request)
{
    // The processor acts inside the request and reports a failure on OPTIONS.
    const juce::ScopedValueSetter<bool> watching (watchingRequest, true);
    // Cleared before each request, so an earlier failure cannot be reported for this one.
    requestFailure = {};
    // A report is caught only if MESSAGE changes before this call returns; one that arrives later
    // is ignored because watchingRequest is false again by then.
    request();
    return requestFailure;
}

void ZQ_FileBrowser::onSaveDefaultPreset()
{
    const auto failure = runRequest ([this]
                                      { countUp (receiveData, ids::SAVE_DEFAULT); });

    showMessage (failure.isNotEmpty() ? failure : ids::browser::defaultPresetSaved);
    turnOff (saveDefaultButton.get());
}

void ZQ_FileBrowser::onLoadDefaultPreset()
{
    const auto failure = runRequest ([this]
                                     { countUp (receiveData, ids::LOAD_DEFAULT); });

    showMessage (failure.isNotEmpty() ? failure : ids::browser::defaultPresetLoaded);
    turnOff (loadDefaultButton.get());
}

void ZQ_FileBrowser::onOpenColours()
{
    // Goes to messageCarrier rather than RECEIVE_DATA and expects no reply, so no message is
    // shown.
    countUp (messageCarrier, ids::OPEN_COLOURS);
    turnOff (coloursButton.get());
}

void ZQ_FileBrowser::onRenamePreset()
{
    rename (ids::PRESET_EXTENSION, ids::browser::presetRenamed);
}

void ZQ_FileBrowser::onRenameTheme()
{
    rename (ids::THEME_EXTENSION, ids::browser::themeRenamed);
}

void ZQ_FileBrowser::rename (const juce::String& newExtension, const juce::String& done)
{
    const auto selected = fileList->getHighlightedFile();
    // Computed before the checks below; a juce::File() result is turned into the could-not-rename
    // message.
    const auto renamed = TypedFileName::renamedFile (selected, filenameField.getText(), newExtension);

    // Checks run in this order: an empty cleaned name, then no existing selection, then a name
    // that is already taken, then the rename itself. Only the first that applies is reported.
    if (TypedFileName::clean (filenameField.getText()).isEmpty())
        showMessage (ids::browser::enterFilename);
    else if (selected == juce::File() || ! selected.existsAsFile())
        showMessage (ids::browser::noFileSelected);
    else if (renamed.exists())
        showMessage (renamed.getFileName() + ids::browser::alreadyExists);
    else if (renamed == juce::File() || ! FileRenamer::renameWithoutReplacing (selected, renamed))
        showMessage (ids::browser::couldNotRename + selected.getFileName() + "!");
    else
        showMessage (done);

    // The button is switched off and the list rescanned on every path, success or not.
    turnOff (renameButton.get());
    fileList->rescan();
}

void ZQ_FileBrowser::onThemeDeleted()
{
    const auto selected = fileList->getHighlightedFile();

    if (selected == juce::File() || ! selected.existsAsFile())
        showMessage (ids::browser::noFileSelected);
    else if (FreedesktopTrash::moveToTrash (selected))
        showMessage (ids::browser::themeDeleted);
    else
        showMessage (ids::browser::couldNotDelete + selected.getFileName() + "!");

    turnOff (deleteButton.get());
    fileList->rescan();
}

//==============================================================================
void ZQ_FileBrowser::selectionChanged()
{
    // While true, a customData change to targetProperty is ignored in valueTreePropertyChanged, so
    // a path reported back during this call does not re-root the list under the user.
    const juce::ScopedValueSetter<bool> busyNow (busy, true);
    const auto selected = fileList->getHighlightedFile();

    if (kind == sampleBrowser)
    {
        // Skipping the file already stored avoids a redundant request when the list reports a
        // selection again.
        if (selected != juce::File() && selected != fileFromPath (customData.getProperty (targetProperty)) && selected.existsAsFile())
            receiveData.setProperty (targetProperty, selected.getFullPathName(), nullptr);
    }
    else if (selected != lastSelectedFile && selected.existsAsFile())
    {
        // Remembering the file keeps a name the user has typed from being overwritten when the
        // same row is reported selected again.
        lastSelectedFile = selected;
        filenameField.setText (selected.getFileNameWithoutExtension(), true);
    }
}

void ZQ_FileBrowser::fileClicked (const juce::File&, const juce::MouseEvent&)
{
}

void ZQ_FileBrowser::fileDoubleClicked (const juce::File& file)
{
    // Recorded so that the next selectionChanged for this file does not rewrite the filename
    // field.
    lastSelectedFile = file;

    if (kind != sampleBrowser)
    {
        // A sample browser gets no double-click load; its loads happen through selection alone.
        fileToLoad = file; // the file double-clicked, whatever is highlighted by the time it loads
        loadPending = true;
        showMessage (ids::browser::loading);
    }
}

void ZQ_FileBrowser::browserRootChanged (const juce::File&)
{
}

void ZQ_FileBrowser::timerCallback()
{
    // showMessage set the count to 0, so this runs on the second tick, about 400 ms after the
    // double-click, while the "loading" message is on screen.
    if (tickCounter == 1 && loadPending)
    {
        if (kind == presetBrowser)
        {
            receiveData.setProperty (ids::LOAD_PRESET, fileToLoad.getFullPathName(), nullptr);
            countUp (receiveData, ids::LOAD_PRESET_TRIG);
        }
        else if (kind == themeBrowser)
        {
            receiveData.setProperty (ids::LOAD_THEME, fileToLoad.getFullPathName(), nullptr);
            countUp (receiveData, ids::LOAD_THEME_TRIG);
        }

        loadPending = false;
    }

    // The post-increment means the clear runs on the tick where the count was 11, the twelfth
    // tick, about 2.4 s after showMessage. The rescan then shows any file a save or rename
    // produced.
    if (tickCounter++ >= 11)
    {
        stopTimer();
        messageLine.setText ({});
        fileList->rescan();
    }
}

//==============================================================================
void ZQ_FileBrowser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == browserMessage)
    {
        // Only an absolute path to an existing folder moves the root; "-1" and anything else are
        // ignored.
        if (property == navigationProperty && tree.getProperty (property).toString() != "-1")
        {
            const auto folder = fileFromPath (tree.getProperty (property));

            if (folder.isDirectory())
                fileList->setRoot (folder);
        }
    }
    else if (property == ids::COLOUR && tree.getParent() == palette)
    {
        // Example: a change at index 50 refreshes the shortcuts, and one at 56 refreshes the file
        // list; the labels and buttons are refreshed in both cases.
        const int index = palette.indexOf (tree);

        if (index >= firstShortcutEntry && index <= lastShortcutEntry)
            shortcuts->refreshShortcutColours();
        else if (index >= firstFileListEntry)
            fileList->refreshColours();

        refreshColours();
    }
    else if (tree == customData && property == targetProperty && ! busy)
    {
        // A stored path that is not absolute, or names no existing file, leaves the list where it
        // is.
        const auto file = fileFromPath (tree.getProperty (property));

        if (file.existsAsFile())
        {
            setRootFolder (file);
            resized();
        }
    }
    else if (tree == customData && property == ids::REFRESH_BROWSER)
    {
        fileList->rescan();
    }
    else if (tree == options && property == ids::MESSAGE && watchingRequest)
    {
        // Only a change during runRequest is kept, so OPTIONS' MESSAGE changes at other times
        // never reach the message line.
        requestFailure = tree.getProperty (property).toString();
    }
}

void ZQ_FileBrowser::setRootFolder (const juce::File& file)
{
    // The list is rooted at the file's folder with the file's name selected there.
    fileList->setRoot (file.getParentDirectory());
    fileList->setFileName (file.getFileName());
}

void ZQ_FileBrowser::refreshColours()
{
    const auto labelColour = theme->getPaletteColour (labelColourEntry);

    for (auto* label : { &filenameLabel, &messageLine, &themeSetLabel })
    {
        label->colour = labelColour;
        label->repaint();
    }

    if (themeSetSelector != nullptr)
        themeSetSelector->updateLook();

    for (auto* button : { loadDefaultButton.get(), saveDefaultButton.get(), renameButton.get(), deleteButton.get(), saveButton.get(), coloursButton.get() })
        if (button != nullptr)
            button->updateLook (false);
}

//==============================================================================
void ZQ_FileBrowser::comboBoxChanged (juce::ComboBox* box)
{
    if (themeSetSelector == nullptr || box != &themeSetSelector->getCombo())
        return;

    // Item ids start at 2. juce::Array's operator[] returns juce::File() for an index out of
    // range, so id 0 (no selection) becomes index -2 and the method returns at the check below.
    const auto folder = themeSetFolders[box->getSelectedId() - 2];

    if (folder == juce::File())
        return;

    // The folder's name is stored and the list moves to its Themes subfolder; a set without that
    // subfolder leaves the list at a missing root.
    settings.setProperty (ids::THEME_SET, folder.getFileName(), nullptr);
    themeSetFolder = folder;
    fileList->setRoot (themeSetFolder.getChildFile (ids::browser::Themes));
}

void ZQ_FileBrowser::fillThemeSetList()
{
    // Needs themeSetSelector, which only the theme kind creates; it is dereferenced further down.
    themesFolder = fileFromPath (options.getProperty (ids::THEMES_PATH));
    themeSetFolders.clear();

    // A hidden folder (a drive's trash when Themes is a drive's top, a ".git") is no theme set.
    if (themesFolder.isDirectory())
        themeSetFolders = themesFolder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*");

    // The stored set is looked up among the folders, so no stored text can lead elsewhere.
    const auto storedSet = settings.getProperty (ids::THEME_SET).toString();
    // Example: with stored "Dark" and folders "Dark" and "Light", the "Dark" folder is chosen. A
    // stored name matching no folder, including an empty one, falls through to the default set
    // below.
    themeSetFolder = juce::File();

    for (const auto& folder : themeSetFolders)
        if (storedSet.isNotEmpty() && folder.getFileName() == storedSet)
            themeSetFolder = folder;

    if (themeSetFolder == juce::File())
    {
        // The fallback writes both the default set name and the default theme name back to
        // settings, even when that default folder does not exist.
        themeSetFolder = themesFolder == juce::File() ? juce::File() : themesFolder.getChildFile (ids::DEFAULT_SET_NAME);
        settings.setProperty (ids::THEME_SET, ids::DEFAULT_SET_NAME, nullptr);
        settings.setProperty (ids::THEME_NAME, ids::DEFAULT_THEME_NAME, nullptr);
    }

    auto& combo = themeSetSelector->getCombo();
    combo.clear (juce::dontSendNotification);

    // The ids i + 2 are the ones comboBoxChanged turns back into indices into themeSetFolders.
    for (int i = 0; i < themeSetFolders.size(); ++i)
        combo.addItem (themeSetFolders[i].getFileName(), i + 2);

    if (themeSetFolder != juce::File())
        fileList->setRoot (themeSetFolder.getChildFile (ids::browser::Themes));

    // Sets the text without selecting an item, so no comboBoxChanged fires while the list is
    // filled.
    combo.setDisplayedText (themeSetFolder.getFileName());
}

//==============================================================================
void ZQ_FileBrowser::paint (juce::Graphics&)
{
}

void ZQ_FileBrowser::resized()
{
    if (kind == sampleBrowser)
        layoutSampleBrowser();
    else
        layoutColumn();
}

void ZQ_FileBrowser::layoutSampleBrowser()
{
    const int w = getWidth(), h = getHeight();
    // Example: at w = 500, viewWidth = min(480, 190) = 190, so the shortcuts viewport spans 10 to
    // 200 and the list gets the remaining 290 pixels.
    const int viewWidth = juce::jmin (w - 20, (int) (w * 0.38));

    viewport.setBounds (10, 0, viewWidth, h);
    fileList->setBounds (viewWidth + 10, 0, w - 20 - viewWidth, h);

    const int rowHeight = shortcuts->computeRowHeight();
    const int rows = juce::jmax (16, shortcuts->getGroup().size());
    // The shortcuts are made 20 % wider than the viewport and at least 16 rows tall; the viewport
    // shows only a vertical scroll bar.
    shortcuts->setSize ((int) (1.2 * viewWidth), rowHeight * rows);
}

void ZQ_FileBrowser::layoutColumn()
{
    const int w = getWidth(), h = getHeight();
    // Example: at w = 1000 and h = 600, listWidth = 500, rest = 480, gap = 48, x = 558, c = 432, r
    // = 42 and buttonWidth = 200.
    const int listWidth = juce::jmin (w - 20, (int) (w * 0.5));
    fileList->setBounds (10, 0, listWidth, h);

    const int rest = w - 20 - listWidth;
    const int gap = juce::jmin (rest, (int) (rest * 0.1));
    const int x = 10 + listWidth + gap;
    const int c = rest - gap;
    const int r = (int) (h * 0.07);
    const int buttonWidth = (int) (w * 0.2);
    int y = 0;

    auto nextRow = [&y, h] (int height)
    {
        // Each row is clamped to the height still left, so in a short window the last rows get
        // height 0 rather than falling outside the component.
        const int rowHeight = juce::jmin (juce::jmax (0, h - y), height);
        const int top = y;
        y += rowHeight;
        return std::pair (top, rowHeight);
    };

    nextRow (r); // 1: empty

    const auto [y2, h2] = nextRow (r);
    if (kind == presetBrowser)
    {
        // The default-preset buttons sit at the two ends of the row; with c = 432 and buttonWidth
        // = 200 they are at x and at x + 232.
        const int a = juce::jmin (c, buttonWidth);
        saveDefaultButton->setBounds (x, y2, a, h2);
        const int b = juce::jmin (c - a, buttonWidth);
        loadDefaultButton->setBounds (x + c - b, y2, b, h2);
    }
    else
    {
        const int b = juce::jmin (c, buttonWidth);
        // Only the preset and theme kinds reach this layout, so this branch is the theme browser,
        // which is the kind that has a colours button.
        coloursButton->setBounds (x + c - b, y2, b, h2);
    }

    const auto [y3, h3] = nextRow (r);
    const auto [y4, h4] = nextRow (r);
    if (kind == themeBrowser)
    {
        themeSetLabel.setBounds (x, y3, c, h3);
        // The selector is up to 1.5 button widths wide: 300 in the example, within c = 432.
        themeSetSelector->setBounds (x, y4, juce::jmin (c, (int) (buttonWidth * 1.5)), h4);
    }

    nextRow (r); // 5: empty

    const auto [y6, h6] = nextRow (r);
    filenameLabel.setBounds (x, y6, c, h6);
    const auto [y7, h7] = nextRow (r);
    filenameField.setBounds (x, y7, c, h7);
    // The framework's 15-pixel font, shrunk where a small window leaves the field less room, so
    // the hint and a typed name are never cut off.
    const juce::Font fieldFont (juce::jlimit (1.0f, 15.0f, (float) (h7 - filenameField.getTopIndent()) * 0.9f));
    // Setting the font affects only text typed from now on; applying it to all text also resizes a
    // name that is already there.
    filenameField.setFont (fieldFont);
    filenameField.applyFontToAllText (fieldFont);
    nextRow ((int) (r * 0.3)); // spacer

    const auto [y8, h8] = nextRow (r);
    // Example: s = 130, g = 11 and renameWidth = 130, so RENAME starts at 699.
    const int s = juce::jmin (c, (int) (w * 0.13));
    saveButton->setBounds (x, y8, s, h8);
    const int g = juce::jmin (c - s, (int) (w * 0.011));
    const int renameWidth = juce::jmin (c - s - g, (int) (w * 0.13));
    renameButton->setBounds (x + s + g, y8, renameWidth, h8);

    // The theme browser's DELETE sits after RENAME in the same row.
    if (kind == themeBrowser)
    {
        const int deleteX = x + s + g + renameWidth + g;
        // In the example deleteX = 840, and the width is min(990 - 840, 130) = 130. The jmax keeps
        // the width at 0 or more when the row runs out of room.
        deleteButton->setBounds (deleteX, y8, juce::jmax (0, juce::jmin (x + c - deleteX, (int) (w * 0.13))), h8);
    }

    nextRow (r); // 9: empty

    const auto [y10, h10] = nextRow (r);
    messageLine.setBounds (x, y10, c, h10);
}
