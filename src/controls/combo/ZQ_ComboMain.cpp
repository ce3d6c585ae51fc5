/*
 * A ComboBox that listens to itself: each selection change copies the selected item's text into
 * the caption over the theme drawing. Its paint draws nothing, so only these two children show.
 */
#include "controls/combo/ZQ_ComboMain.h"

ZQ_ComboMain::ZQ_ComboMain()
    : juce::ComboBox (juce::String())
{
    addAndMakeVisible (back);
    addAndMakeVisible (caption);
    addListener (this);
}

ZQ_ComboMain::~ZQ_ComboMain() { removeListener (this); }

void ZQ_ComboMain::setDisplayedText (const juce::String& text) { caption.setText (text); }

void ZQ_ComboMain::setBackDrawing (std::shared_ptr<const juce::Drawable> drawing)
{
    back.drawing = std::move (drawing);
    back.setVisible (true);
    resized();
    repaint();
}

void ZQ_ComboMain::paint (juce::Graphics&) {}

void ZQ_ComboMain::resized()
{
    // The framework's own text label is never laid out: the caption is the only text shown.
    const auto w = getWidth(), h = getHeight();
    back.setBounds (0, 0, w, h);
    // The caption stops two pixels short of the bottom and is brought in front of the drawing.
    caption.setBounds (0, 0, w, h - 2);
    caption.toFront (false);
}

void ZQ_ComboMain::comboBoxChanged (juce::ComboBox*) { setDisplayedText (getText()); }
