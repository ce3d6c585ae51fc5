#pragma once

#include "browser/files/ZQ_FileBrowserComp.h"
#include "browser/shortcuts/ZQ_FolderShortcuts.h"
#include "controls/button/ZQ_Button.h"
#include "controls/combo/ZQ_ComboBox.h"
#include "controls/text/ZQ_Text.h"

#include <JuceHeader.h>
#include <functional>
#include <memory>

class ThemeHelper;

// A file browser of the editor, in one of three kinds: a sample browser (one per oscillator;
// folder shortcuts beside its list), the preset browser and the theme browser (a column of
// buttons, a filename field and a message line beside the list). It never reads or writes the
// contents of a preset, theme or sample: saves and loads are requests on RECEIVE_DATA, which the
// processor performs at once. It renames and trashes files itself, always the highlighted row,
// and says a thing worked only when it did. Message thread.
class ZQ_FileBrowser : public juce::Component,
                       public juce::FileBrowserListener,
                       public juce::ValueTree::Listener,
                       public juce::DragAndDropContainer,
                       public juce::Timer,
                       public juce::ComboBox::Listener
{
public:
    enum Kind
    {
        sampleBrowser = 0,
        presetBrowser = 1,
        themeBrowser = 2
    };

    ZQ_FileBrowser (juce::ValueTree customData, juce::ValueTree receiveData, juce::ValueTree messageCarrier, juce::ValueTree settings, const juce::Identifier& targetProperty, const juce::Identifier& lastUsedPath, int kind, std::shared_ptr<ThemeHelper> theme, const juce::Identifier& shortcutGroup, const juce::Identifier& navigationProperty, juce::ValueTree options);
    ~ZQ_FileBrowser() override;

    // Button handlers.
    void onSave();
    void onSaveDefaultPreset();
    void onLoadDefaultPreset();
    void onOpenColours();
    void onRenamePreset();
    void onRenameTheme();
    void onThemeDeleted();

    void setRootFolder (const juce::File& file);
    void refreshColours();
    void fillThemeSetList();
    void showMessage (const juce::String& text);

    // Access for the editor's layout and for tests.
    ZQ_FileBrowserComp& getFileList() noexcept { return *fileList; }
    ZQ_FolderShortcuts& getShortcuts() noexcept { return *shortcuts; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextEditor& getFilenameField() noexcept { return filenameField; }
    const ZQ_Text& getMessageLine() const noexcept { return messageLine; }
    ZQ_ComboBox* getThemeSetSelector() noexcept { return themeSetSelector.get(); }
    ZQ_Button* getSaveButton() noexcept { return saveButton.get(); }
    ZQ_Button* getSaveDefaultButton() noexcept { return saveDefaultButton.get(); }
    ZQ_Button* getLoadDefaultButton() noexcept { return loadDefaultButton.get(); }
    ZQ_Button* getRenameButton() noexcept { return renameButton.get(); }
    ZQ_Button* getDeleteButton() noexcept { return deleteButton.get(); }
    ZQ_Button* getColoursButton() noexcept { return coloursButton.get(); }
    juce::ValueTree getBrowserMessage() const { return browserMessage; }
    const juce::File& getThemeSetFolder() const noexcept { return themeSetFolder; }

    static constexpr int messageTickMs = 200;

    void paint (juce::Graphics&) override;
    void resized() override;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    std::unique_ptr<ZQ_Button> makeButton (const juce::String& suffix);
    void rename (const juce::String& extension, const juce::String& done);
    void turnOff (ZQ_Button* button);
    juce::String extension() const;
    // Runs a save or load request; returns the processor's failure report, empty when it worked.
    juce::String runRequest (const std::function<void()>& request);
    void layoutSampleBrowser();
    void layoutColumn();

    int tickCounter = 0;
    std::unique_ptr<ZQ_Button> saveButton;
    juce::TextEditor filenameField;
    std::unique_ptr<ZQ_Button> saveDefaultButton, loadDefaultButton, coloursButton, renameButton, deleteButton;
    // The list's scanning thread reads the filter until the list is gone: the filter is declared
    // first so that it is destroyed last.
    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    std::unique_ptr<ZQ_FileBrowserComp> fileList;
    juce::ValueTree customData, receiveData, messageCarrier, settings, options;
    std::shared_ptr<ZQ_FolderShortcuts> shortcuts;
    juce::Identifier targetProperty;
    int kind;
    std::shared_ptr<ThemeHelper> theme;
    int fileListFlags = 0;
    juce::Identifier shortcutGroup, navigationProperty;
    bool busy = false;
    juce::ValueTree browserMessage;
    juce::Viewport viewport;
    juce::ValueTree palette;
    ZQ_Text filenameLabel, themeSetLabel, messageLine;
    bool loadPending = false;
    juce::File lastSelectedFile, fileToLoad;
    std::unique_ptr<ZQ_ComboBox> themeSetSelector;
    juce::File themesFolder, themeSetFolder;
    juce::Array<juce::File> themeSetFolders; // by selector item id - 2

    // Set while a request runs: the processor reports a failed save or load on OPTIONS' MESSAGE.
    bool watchingRequest = false;
    juce::String requestFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_FileBrowser)
};
