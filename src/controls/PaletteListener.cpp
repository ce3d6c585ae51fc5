/*
 * Turns palette edits into one deferred call: each tree callback checks that the change is in the
 * listened palette and, for a colour, at a watched index, then triggers the async updater, whose
 * repeated triggers merge into one handleAsyncUpdate on the message thread.
 */
#include "controls/PaletteListener.h"

#include "processor/Identifiers.h"

PaletteListener::PaletteListener (juce::ValueTree paletteTree, juce::Array<int> entriesRead, std::function<void()> callback)
    : palette (paletteTree), entries (std::move (entriesRead)), onChange (std::move (callback))
{
    palette.addListener (this);
}

PaletteListener::~PaletteListener()
{
    palette.removeListener (this);
    // Drops a call already queued, so onChange never runs after this object is gone.
    cancelPendingUpdate();
}

void PaletteListener::flush()
{
    handleUpdateNowIfNeeded();
}

bool PaletteListener::isPending() const
{
    return isUpdatePending();
}

void PaletteListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // An entry's index is its position among the palette's children, so a reorder shifts which
    // entries are watched.
    if (property == ids::COLOUR && tree.getParent() == palette && entries.contains (palette.indexOf (tree)))
        triggerAsyncUpdate();
}

void PaletteListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == palette)
        triggerAsyncUpdate();
}

void PaletteListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == palette)
        triggerAsyncUpdate();
}

void PaletteListener::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == palette)
        triggerAsyncUpdate();
}

void PaletteListener::handleAsyncUpdate()
{
    if (onChange != nullptr)
        onChange();
}
