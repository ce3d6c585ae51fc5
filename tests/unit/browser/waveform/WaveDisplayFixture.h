/*
 * Builds a waveform view for tests on top of the oscillator fixture. SetUp first runs the base
 * setup, then fills a theme palette with 60 distinct colours, makes the theme helper and the
 * shared play heads, sizes the parent, and only then builds the view, because makeView hands all
 * of these to it. TearDown releases the view before the base state it was built from. Tests paint
 * the view with snapshot and compare pixels against theme colours through role and near.
 */
#pragma once

// A waveform view on the real sample oscillator, parameter state and shared trees, inside a
// sized parent, with a theme tree whose palette entries are all different colours (neighbours
// far apart in hue).

#include "browser/waveform/ZQ_WaveDisplay.h"
#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "unit/support/SampleOscillatorFixture.h"
#include "unit/support/ScopedTestHome.h"

namespace wavedisplayfixture
{
class WaveDisplayTest : public oscfixture::OscillatorTest
{
protected:
    void SetUp() override
    {
        OscillatorTest::SetUp();

        theme = juce::ValueTree (ids::THEME);
        ThemeTree::ensureSections (theme);
        auto palette = ThemeTree::getPalette (theme);

        // The hue steps by 0.381966 modulo 1 (0, 0.382, 0.764, 0.146, …), so neighbouring entries
        // lie far apart in hue. The value rises 0.01 per entry (0.3 to 0.89), so two entries whose
        // hues land close still differ.
        for (int i = 0; i < 60; ++i)
            palette.appendChild (juce::ValueTree ("ENTRY").setProperty (ids::COLOUR, juce::Colour::fromHSV (std::fmod ((float) i * 0.381966f, 1.0f), 0.9f, 0.3f + 0.01f * (float) i, 1.0f).toString(), nullptr).setProperty (ids::name, "C" + juce::String (i), nullptr), nullptr);

        messageCarrier = juce::ValueTree (ids::MESSAGE_CARRIER);
        themeHelper = std::make_shared<ThemeHelper> (theme, nullptr, requests, messageCarrier, home.folder());

        playHeads = std::make_shared<std::vector<std::shared_ptr<playHeadData>>>();
        // Fills one play head per slot the view allows, before makeView passes the list in.
        for (int i = 0; i < ZQ_WaveDisplay::maxPlayHeads; ++i)
            playHeads->push_back (std::make_shared<playHeadData>());

        // Must come before makeView, which copies the parent's local bounds into the view.
        parent.setBounds (0, 0, 400, 100);
        view = makeView (ids1, "WAVEFORM_1", ids::ROOT_NOTE1, playBuffer, slices, indexSlices);
    }

    void TearDown() override
    {
        view.reset();
        OscillatorTest::TearDown();
    }

    std::unique_ptr<ZQ_WaveDisplay> makeView (const OscillatorIds& set, const juce::String& name, const juce::String& rootNote, std::shared_ptr<juce::AudioBuffer<float>> buffer, juce::ValueTree chain, juce::ValueTree split)
    {
        auto v = std::make_unique<ZQ_WaveDisplay> (parameters, buffer, customData, chain, split, options, set, requests, messageCarrier, themeHelper, name, juce::Identifier (rootNote), playHeads, positions);
        parent.addAndMakeVisible (*v);
        v->setBounds (parent.getLocalBounds());
        return v;
    }

    // Mono audio of n frames whose peak is small, so the waveform stays near the middle line.
    void loadQuietSample (int n)
    {
        std::vector<float> frames ((size_t) n);
        for (int i = 0; i < n; ++i)
            frames[(size_t) i] = 0.02f * std::sin ((float) i * 0.1f);
        loadFrames (frames);
    }

    juce::Image snapshot()
    {
        // jmax keeps the image at least 1x1 when the view has no size.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, view->getWidth()), juce::jmax (1, view->getHeight()), true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
        return image;
    }

    juce::Colour role (const juce::Identifier& key) const { return themeHelper->getColourFor (view->getThemeNode(), key); }

    // Only red, green and blue are compared, and alpha is ignored. Each channel may differ by up
    // to the tolerance, 3 of 255 by default.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    ScopedTestHome home;
    juce::ValueTree theme, messageCarrier;
    std::shared_ptr<ThemeHelper> themeHelper;
    ZQ_WaveDisplay::PlayHeads playHeads;
    juce::Component parent;
    std::unique_ptr<ZQ_WaveDisplay> view;
};
} // namespace wavedisplayfixture
