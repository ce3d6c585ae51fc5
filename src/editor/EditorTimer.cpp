#include "editor/QuarnelAudioProcessorEditor.h"

#include "controls/ThemeTree.h"
#include "processor/Identifiers.h"

// The editor's timer, its theme tree set-up and its teardown.

void QuarnelAudioProcessorEditor::initialiseThemeTree()
{
    ThemeTree::setUp (settings, ThemeTree::getDefaultThemesFolder().getChildFile ("Default Theme." + ids::THEME_EXTENSION));
}

void QuarnelAudioProcessorEditor::timerCallback() {}

QuarnelAudioProcessorEditor::~QuarnelAudioProcessorEditor()
{
    stopTimer();
    for (auto* id : { "SLICE_INDEXA1", "SLICE_INDEXB1", "IDX_SLICE_TOTAL1", "SLICE_INDEXA2", "SLICE_INDEXB2", "IDX_SLICE_TOTAL2" })
        parameters->removeParameterListener (id, this);
    slices1.removeListener (this);
    slices2.removeListener (this);
    messageCarrier.removeListener (this);
    customData.removeListener (this);
    options.removeListener (this);
    theme.removeListener (this);

    // Hidden first: taking thousands of visible children apart repaints at every step.
    setVisible (false);
    setLookAndFeel (nullptr);
}
