#pragma once

#include <JuceHeader.h>

class DocumentOpener;

// The file list of every file browser: the framework's file browser with a themed frame, a
// right-click menu that trashes or reveals the highlighted item, and drags of the highlighted
// item onto the folder shortcuts (description "File"). Everything it acts on is the highlighted
// row (`getHighlightedFile`), never the framework's filename box, which can still name a file of
// another folder after the list moved. Message thread; the framework scans on its own thread.
class ZQ_FileBrowserComp : public juce::FileBrowserComponent,
                           public juce::DragAndDropContainer
{
public:
    enum MenuItem
    {
        deleteFile = 1,
        showInFileManager = 2
    };

    // `palette` is the theme's COLOURS node; `filter` stays the caller's.
    ZQ_FileBrowserComp (int browserFlags, const juce::File& initialFileOrDirectory, const juce::FileFilter* filter, juce::FilePreviewComponent* preview, juce::ValueTree palette);
    ~ZQ_FileBrowserComp() override;

    // Palette entry `index` as ARGB; transparent black when there is none.
    juce::Colour getPaletteColour (int index) const;

    // Path box and scroll bars take the palette's browser colours. The owner calls it when a
    // browser colour of the palette changes.
    void refreshColours();

    // Scans the shown folder again.
    void rescan();

    juce::PopupMenu buildPopupMenu() const;
    void showPopupMenu();
    // Returns true when the chosen action was carried out.
    bool handleMenuResult (int result);

    // Reveals go through this opener (xdg-open by default).
    void setDocumentOpener (std::shared_ptr<DocumentOpener> newOpener);

    // Pixels the pointer must travel on a row before the highlighted item is dragged.
    static constexpr int dragThreshold = 5;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

private:
    // The children's presses and drags reach this component through its listener on each
    // child; its own area's come directly, so no event arrives twice.
    void listenToChildren();
    bool isOnFileRow (const juce::MouseEvent&) const;

    juce::ValueTree palette;
    std::shared_ptr<DocumentOpener> opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_FileBrowserComp)
};
