#include "editor/QuarnelAudioProcessorEditor.h"

#include "processor/Identifiers.h"

// Placing of the window's panels and controls from the window size.

void QuarnelAudioProcessorEditor::resized()
{
    const int width = getWidth(), height = getHeight();
    if (background != nullptr)
        background->setBounds (getLocalBounds());

    settings.setProperty (ids::GLOBAL_WIDTH, width, nullptr);
    settings.setProperty (ids::GLOBAL_HEIGHT, height, nullptr);
    lastWidth = width;
    lastHeight = height;
    if (lookAndFeel != nullptr)
        lookAndFeel->setWindowHeight (height);

    layoutUnit = (float) width * 0.9f / 13.3f;
}
