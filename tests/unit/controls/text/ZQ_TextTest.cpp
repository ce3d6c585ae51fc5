/*
 * Tests the text caption the controls use. The caption stores text in upper case unless told to
 * keep the case, sizes its font from the width of the top-level window or the enclosing editor
 * rather than its own bounds, stays out of mouse hit tests and draws on one line. It also tests
 * the drawable holder, which scales a shared drawing to fill its own area, with width and height
 * scaled separately.
 */
#include "controls/text/ZQ_Text.h"
#include "controls/text/simpleDrawableContainer.h"

#include "unit/support/NullAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A minimal editor that gives the caption an enclosing editor whose width differs from the window
// that hosts it.
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p) {}
};
} // namespace

TEST (ZQ_Text, StoresUpperCaseUnlessAskedToKeepTheCase)
{
    ZQ_Text text;
    text.setText ("Cutoff freq 2");
    EXPECT_EQ (text.getText(), "CUTOFF FREQ 2");
    text.setTextKeepCase ("Version 0.6 beta");
    EXPECT_EQ (text.getText(), "Version 0.6 beta");
}

TEST (ZQ_Text, FontFollowsTheWindowWidthNotItsOwnSize)
{
    juce::Component window, panel;
    ZQ_Text text;
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (text);
    panel.setBounds (0, 0, 300, 200);
    text.setBounds (10, 10, 40, 12);

    window.setSize (800, 600);
    // The font height is 1.15 % of the window width: 800 gives 9.2 and 1600 gives 18.4, while the
    // caption's own 40 by 12 box stays the same.
    EXPECT_FLOAT_EQ (text.getFontHeight(), 9.2f);
    window.setSize (1600, 1200);
    EXPECT_FLOAT_EQ (text.getFontHeight(), 18.4f);
}

TEST (ZQ_Text, InsideAnEditorTheEditorsWidthCountsNotTheHostsScaledWindow)
{
    NullAudioProcessor processor;
    juce::Component hostWindow;
    BareEditor editor (processor);
    ZQ_Text text;
    hostWindow.addAndMakeVisible (editor);
    editor.addAndMakeVisible (text);
    hostWindow.setSize (2000, 1200); // a host scaling the editor by two
    editor.setSize (1000, 600);
    text.setBounds (0, 0, 100, 20);

    // Measured against the editor's 1000 pixels, 1000 × 0.0115 = 11.5; the host's 2000 would give
    // 23.
    EXPECT_FLOAT_EQ (text.getFontHeight(), 11.5f);
    editor.removeChildComponent (&text);
}

TEST (ZQ_Text, CaptionNeverTakesAClickEvenBeforeItsFirstPaint)
{
    juce::Component control;
    ZQ_Text caption;
    control.setSize (100, 40);
    control.setVisible (true);
    control.addAndMakeVisible (caption);
    caption.setBounds (0, 0, 100, 40);

    // The point lies on the caption, yet the hit goes to its parent control, so the caption takes
    // no clicks whether or not it has been painted.
    EXPECT_EQ (control.getComponentAt (50, 20), &control);
}

TEST (ZQ_Text, LongTextStaysOnOneLine)
{
    juce::Component window;
    ZQ_Text text;
    window.setSize (1000, 600);
    window.addAndMakeVisible (text);
    text.setBounds (0, 0, 40, 60); // room for several lines at 11.5 px
    text.setText ("a very long caption that cannot fit");

    juce::Image image (juce::Image::ARGB, 40, 60, true);
    {
        juce::Graphics g (image);
        text.paintEntireComponent (g, false);
    }
    // Finds the top and bottom rows that hold any painted pixel; text wrapped onto a second line
    // would span more than one 11.5-pixel line.
    int top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    ASSERT_GE (bottom, top);
    EXPECT_LE (bottom - top, 13); // one line of 11.5-pixel text
}

TEST (simpleDrawableContainer, StretchesTheDrawingOverItsAreaWithoutKeepingProportions)
{
    auto rect = std::make_shared<juce::DrawableRectangle>();
    rect->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 50.0f)));
    rect->setFill (juce::Colours::red);

    simpleDrawableContainer holder;
    holder.setSize (30, 30);
    juce::Image image (juce::Image::ARGB, 30, 30, true);
    {
        juce::Graphics g (image);
        holder.paint (g); // without a drawing: nothing, and no crash
    }
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0);

    holder.drawing = rect;
    // The transform scales the 100 by 50 drawing into 30 by 30: 30 / 100 = 0.3 across and 30 / 50
    // = 0.6 down, so proportions are not kept.
    const auto t = holder.getDrawingTransform();
    EXPECT_NEAR (t.mat00, 0.3f, 1e-5f);
    EXPECT_NEAR (t.mat11, 0.6f, 1e-5f);
    {
        juce::Graphics g (image);
        holder.paint (g);
    }
    // Opposite corners are both filled, so the drawing covers the whole holder.
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (28, 28), juce::Colours::red);
}
