#pragma once

#include <JuceHeader.h>

#include <functional>

// The X display as a user sees it: windows found by title, pixels read back from the screen and
// mouse and key events injected through the XTest extension, so the end-to-end tests act on the
// real windows of the standalone program and of a hosted plug-in.
class XDisplay
{
public:
    // The framework installs its lenient X error handler only inside a JUCEApplication; a test
    // that makes windows under Xvfb would otherwise exit on the first BadAtom.
    static void ignoreErrors();

    XDisplay();
    ~XDisplay();

    bool isOpen() const noexcept { return display != nullptr; }

    // A top-level window whose title is `title`, with its screen rectangle; 0 when none.
    unsigned long findWindow (const juce::String& title) const;
    juce::Rectangle<int> screenBounds (unsigned long window) const;

    // The screen's pixels in the given screen rectangle.
    juce::Image grab (juce::Rectangle<int> area) const;

    void moveTo (juce::Point<int> screen) const;
    void click (juce::Point<int> screen, int button = 1) const;
    void doubleClick (juce::Point<int> screen) const;
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12) const;
    // The screen rectangle of the top-level window shown at a point (a popup menu, say).
    juce::Rectangle<int> topWindowAt (juce::Point<int> screen) const;
    void pressKey (const char* keySymbolName) const;

    // Keeps `pump` running until `done` holds or the time is up; true when it held.
    static bool waitFor (const std::function<bool()>& done, int milliseconds, const std::function<void()>& pump);

private:
    void* display = nullptr;
    juce::Point<int> pointerAtStart { -1, -1 };
    void flush() const;

    JUCE_DECLARE_NON_COPYABLE (XDisplay)
};

// How much of an image is not one colour: the share of pixels that differ from the most common
// one. A blank window gives 0.
double shareOfDetail (const juce::Image& image);

// The share of pixels that differ between two images of one size.
double shareChanged (const juce::Image& a, const juce::Image& b);
