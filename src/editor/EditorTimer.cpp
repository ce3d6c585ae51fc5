#include "editor/QuarnelAudioProcessorEditor.h"

#include "controls/ThemeTree.h"
#include "processor/Identifiers.h"

// The editor's timer, its theme tree set-up, the theme window and the teardown.

void QuarnelAudioProcessorEditor::initialiseThemeTree()
{
    // The data folder's default theme fills an empty palette; the path comes from the processor,
    // and only an absolute one is taken.
    const auto themesPath = options.getProperty (ids::THEMES_PATH).toString();
    const auto themesFolder = juce::File::isAbsolutePath (themesPath) ? juce::File (themesPath) : ThemeTree::getDefaultThemesFolder();
    ThemeTree::setUp (settings, themesFolder.getChildFile ("Default Theme." + ids::THEME_EXTENSION));
}

void QuarnelAudioProcessorEditor::timerCallback()
{
    if (sliceDisplaysStale.exchange (false, std::memory_order_acquire))
        refreshSliceDisplays();

    // With help off the info bar keeps the last text it was given.
    if ((bool) settings.getProperty (ids::HELP_ENABLE, false) && infoDisplay != nullptr)
        infoDisplay->setText (messageCarrier.getProperty (ids::MESSAGE).toString(), juce::dontSendNotification);
}

void QuarnelAudioProcessorEditor::openThemeWindow()
{
    // Every request replaces the window by a fresh one beside the editor's current place.
    themeWindow.reset();
    if (colourEditor == nullptr)
        return;

    themeWindow = std::make_unique<ThemeWindow> ("THEME COLOURS", lookAndFeel);
    themeWindow->showBeside (*this, *colourEditor);
}

QuarnelAudioProcessorEditor::~QuarnelAudioProcessorEditor()
{
    stopTimer();
    // The APVTS removes a listener under the lock its calls run under: no parameterChanged runs
    // on this editor after these lines.
    for (auto* id : { "SLICE_INDEXA1", "SLICE_INDEXB1", "IDX_SLICE_TOTAL1", "SLICE_INDEXA2", "SLICE_INDEXB2", "IDX_SLICE_TOTAL2" })
        parameters->removeParameterListener (id, this);

    // The theme window shows the colour editor with this editor's look-and-feel: it goes first.
    themeWindow.reset();

    messageCarrier.removeListener (this);
    slices1.removeListener (this);
    slices2.removeListener (this);
    theme.removeListener (this);
    options.removeListener (this);
    customData.removeListener (this);

    // Hidden first: taking thousands of visible children apart repaints at every step.
    setVisible (false);
    setLookAndFeel (nullptr);
}
