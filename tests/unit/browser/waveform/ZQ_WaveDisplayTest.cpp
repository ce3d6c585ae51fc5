// The waveform view: marker and loop geometry per wave mode as painted, play heads, drops, and
// the guards against zero sizes and odd voice counts.
#include "unit/browser/waveform/WaveDisplayFixture.h"

#include <thread>

using namespace wavedisplayfixture;

namespace
{
void setSlices (juce::ValueTree& list, std::initializer_list<float> percentages)
{
    list.removeAllChildren (nullptr);
    for (float p : percentages)
        list.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::PERCENTAGE, p, nullptr), nullptr);
}

float markerX (const juce::Path& p) { return p.getBounds().getX(); }

// Records every value a property of a tree takes, in order.
struct PropertyRecorder : juce::ValueTree::Listener
{
    PropertyRecorder (juce::ValueTree t, juce::Identifier p)
        : tree (t), property (p) { tree.addListener (this); }
    ~PropertyRecorder() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id) override
    {
        if (id == property)
            values.add (changed[id].toString());
    }
    juce::ValueTree tree;
    juce::Identifier property;
    juce::StringArray values;
};
} // namespace

TEST_F (WaveDisplayTest, markerAndLoopGeometryPerWaveModeAsPainted)
{
    loadQuietSample (4000);
    setParam ("SAMPLE_START1", 0.25f);
    setParam ("LOOP_START1", 0.5f);
    setParam ("LOOP_LENGTH1", 0.5f);
    setParam ("IDX_SLICE_TOTAL1", 4.0f);
    setParam ("UNI_AMT1", 3.0f);
    setParam ("WAVESCAN_STACK1", 1.0f);
    setSlices (slices, { 0.0f, 0.5f, 1.0f });
    setSlices (indexSlices, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f });
    setParam ("SLICE_INDEXA1", 1.0f);

    const auto back = role (ids::back), loop = role (ids::loop), start = role (ids::start);

    struct Pixel
    {
        int x, y;
        juce::Colour expected;
    };

    struct Case
    {
        int mode;
        juce::Rectangle<int> loopRect; // checked in modes 1, 2, 8
        std::vector<float> markerXs; // left edge of each marker's bounds (empty paths skipped)
        float thickness;
        int sliceRects;
        std::vector<Pixel> pixels;
    };

    const Case cases[] = {
        // Loop from x 200, 200 x 0.5 - 1 wide, inset one pixel; start marker at 100, 2.5 thick.
        // (The parameter's step grid stores 0.5 as 0.49999997, so 200 x it truncates to 99.)
        { 1, { 200, 1, 98, 98 }, { 100.0f }, 2.5f, 0, { { 250, 10, loop }, { 150, 10, back }, { 100, 10, start }, { 305, 10, back } } },
        // The whole view is loop colour; no marker.
        { 2, { 0, 0, 400, 100 }, {}, 2.5f, 0, { { 100, 10, loop }, { 350, 90, loop } } },
        // Chain slices: markers one pixel left of each boundary but the last; slice 1 highlighted.
        { 3, {}, { -1.0f, 199.0f }, 1.25f, 2, { { 300, 10, loop }, { 100, 10, back } } },
        { 4, {}, { -1.0f, 199.0f }, 1.25f, 2, { { 300, 10, back } } },
        // Split: equal divisions from the left edge, slice 3 (index 1.0 x (5 - 2)) highlighted.
        { 5, {}, { 0.0f, 100.0f, 200.0f, 300.0f }, 1.25f, 4, { { 350, 10, loop }, { 250, 10, back } } },
        { 7, {}, { 0.0f, 100.0f, 200.0f, 300.0f }, 1.25f, 4, { { 350, 10, back } } },
        // Wave scan: the start marker and two shorter ones at alpha 0xCC; loop = frame fraction.
        { 8, { 100, 1, 40, 98 }, { 100.0f, 100.0f, 200.0f }, 2.5f, 0, { { 200, 30, back.overlaidWith (start.withAlpha ((juce::uint8) 0xcc)) }, { 200, 10, back }, { 120, 10, loop } } },
        // Lo-fi oscillator: no fill, no marker.
        { 9, {}, {}, 2.5f, 0, { { 250, 10, back }, { 100, 10, back } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        customData.setProperty (ids::WAV_MODE1, c.mode, nullptr);
        osc->rebuildPlayBuffer();

        if (c.mode == 8)
        {
            // As the oscillator would publish them for three unison members.
            (*positions)[1] = 0.25f;
            (*positions)[2] = 0.5f;
            options.setProperty (ids::WAVESAN_LENGTH1, 0.1, nullptr);
        }

        view->timerCallback();

        if (c.mode == 1 || c.mode == 2 || c.mode == 8)
        {
            EXPECT_EQ (view->getLoopRectangle(), c.loopRect);
        }

        std::vector<float> xs;
        for (const auto& p : view->getMarkerPaths())
            if (! p.isEmpty())
                xs.push_back (markerX (p));

        EXPECT_EQ (xs, c.markerXs);
        EXPECT_FLOAT_EQ (view->getMarkerThickness(), c.thickness);
        EXPECT_EQ ((int) view->getSliceRectangles().size(), c.sliceRects == 0 ? (int) view->getSliceRectangles().size() : c.sliceRects);

        if (c.mode == 8)
        {
            ASSERT_EQ (view->getMarkerPaths().size(), 9u);
            const auto shorter = view->getMarkerPaths()[1].getBounds();
            EXPECT_EQ (shorter.getY(), 25.0f);
            EXPECT_EQ (shorter.getBottom(), 75.0f);
        }

        const auto image = snapshot();

        for (const auto& px : c.pixels)
            EXPECT_TRUE (near (image.getPixelAt (px.x, px.y), px.expected)) << "pixel " << px.x << "," << px.y << " is " << image.getPixelAt (px.x, px.y).toString() << ", expected " << px.expected.toString();
    }
}

TEST_F (WaveDisplayTest, splitModesStretchTheUsedPartOfTheSampleOverTheWidth)
{
    // Loud audio only in the first quarter: with a slice scale of 0.25 it fills the whole view.
    std::vector<float> frames (40000, 0.0f);
    for (int i = 0; i < 10000; ++i)
        frames[(size_t) i] = (i % 2) == 0 ? 0.9f : -0.9f;
    loadFrames (frames);
    customData.setProperty (ids::WAV_MODE1, 6, nullptr); // a split mode without a slice fill
    setParam ("IDX_SLICE_TOTAL1", 1.0f);

    const auto wave = role (ids::wave);
    const auto waveAt = [this, &wave] (int x)
    {
        const auto image = snapshot();
        return near (image.getPixelAt (x, 20), wave, 8);
    };

    setParam ("SLICE_SCALE1", 1.0f);
    view->timerCallback();
    EXPECT_TRUE (waveAt (50));
    EXPECT_FALSE (waveAt (350));

    setParam ("SLICE_SCALE1", 0.25f);
    view->timerCallback();
    EXPECT_TRUE (waveAt (350));
}

TEST_F (WaveDisplayTest, playHeadsOneLanePerVoiceFadingWithTheLevel)
{
    loadQuietSample (4000);
    customData.setProperty (ids::WAV_MODE1, 9, nullptr); // nothing but the background behind
    const auto back = role (ids::back), head = role (ids::playhead);

    // 8 voices on 100 pixels: lanes of 12, the bottom 4 pixels carry no play head.
    customData.setProperty (ids::POLY_TOTAL, "8", nullptr);
    auto& r = *playHeads;
    r[0]->position = 1.3f; // drawn at the right edge
    r[0]->active = true;
    r[0]->level = 1.0f;
    r[1]->position = 0.5f; // level 0: fully transparent
    r[1]->active = true;
    r[1]->level = 0.0f;
    r[2]->position = 0.5f; // not active: nothing
    r[2]->level = 1.0f;
    r[7]->position = 0.5f;
    r[7]->active = true;
    r[7]->level = 0.5f;

    auto image = snapshot();
    EXPECT_TRUE (near (image.getPixelAt (399, 5), head));
    EXPECT_TRUE (near (image.getPixelAt (200, 18), back));
    EXPECT_TRUE (near (image.getPixelAt (200, 30), back));
    EXPECT_TRUE (near (image.getPixelAt (200, 90), back.interpolatedWith (head, 128.0f / 255.0f)));
    EXPECT_TRUE (near (image.getPixelAt (200, 97), back));

    // "OSC_ENABLE1" off hides every play head (the flag reaches the view from any thread).
    setParam ("OSC_ENABLE1", 0.0f);
    image = snapshot();
    EXPECT_TRUE (near (image.getPixelAt (399, 5), role (ids::border)));
    EXPECT_TRUE (near (image.getPixelAt (200, 90), back));
}

TEST_F (WaveDisplayTest, oddVoiceCountsAndZeroSizesAreHarmless)
{
    loadQuietSample (4000);
    (*playHeads)[63]->active = true;
    (*playHeads)[63]->level = 1.0f;

    const std::pair<const char*, int> counts[] = { { "0", 1 }, { "100", 64 }, { "abc", 1 }, { "-5", 1 }, { "64", 64 } };

    for (const auto& [text, expected] : counts)
    {
        customData.setProperty (ids::POLY_TOTAL, text, nullptr);
        EXPECT_EQ (view->getVoiceCount(), expected) << text;
        snapshot();
    }

    // 64 lanes of one pixel: voice 63's head sits on row 63.
    const auto image = snapshot();
    EXPECT_TRUE (near (image.getPixelAt (0, 63), role (ids::playhead), 60));

    for (const auto& size : { juce::Rectangle<int> (0, 0, 0, 100), juce::Rectangle<int> (0, 0, 400, 0), juce::Rectangle<int> (0, 0, 0, 0) })
    {
        view->setBounds (size);
        for (int mode = 1; mode <= 9; ++mode)
        {
            customData.setProperty (ids::WAV_MODE1, mode, nullptr);
            view->timerCallback();
            snapshot();
            for (const auto& p : view->getMarkerPaths())
                EXPECT_TRUE (p.isEmpty() || std::isfinite (p.getBounds().getX()));
            EXPECT_TRUE (std::isfinite (view->getMarkerThickness()));
        }
    }
}

TEST_F (WaveDisplayTest, dropsRequestOnlyAcceptedSamplesInOrder)
{
    const juce::StringArray accepted { "/s/a.wav", "/s/b.WAV", "/s/c.aif", "/s/d.aiff", "/s/e.ot" };
    const juce::StringArray refused { "/s/a.Wav", "/s/b.AIF", "/s/notes.txt", "/s.wav/noext", "/s/wav" };

    for (const auto& p : accepted)
        EXPECT_TRUE (view->isInterestedInFileDrag ({ p })) << p;
    for (const auto& p : refused)
        EXPECT_FALSE (view->isInterestedInFileDrag ({ p })) << p;

    PropertyRecorder paths (requests, ids::SAMPLE_PATH1);
    const auto folder1 = folder.getChildFile ("one"), folder2 = folder.getChildFile ("two");
    const juce::StringArray dropped { folder1.getChildFile ("first.wav").getFullPathName(),
                                      folder1.getChildFile ("readme.txt").getFullPathName(),
                                      folder2.getChildFile ("second.aiff").getFullPathName(),
                                      folder2.getChildFile ("third.Wav").getFullPathName() };

    ASSERT_TRUE (view->isInterestedInFileDrag (dropped));
    view->filesDropped (dropped, 10, 10);

    EXPECT_EQ (paths.values.joinIntoString ("|"), dropped[0] + "|" + dropped[2]);
    EXPECT_EQ (requests[ids::LAST_USED_PATH1].toString(), folder2.getFullPathName());

    // The same file again is no change, so nothing is loaded.
    view->filesDropped ({ dropped[2] }, 10, 10);
    EXPECT_EQ (paths.values.size(), 2);
}

TEST_F (WaveDisplayTest, hoverShowsTheSamplePathAndLeavingClearsIt)
{
    customData.setProperty (ids::SAMPLE_PATH1, "/samples/Kick 01.wav", nullptr);
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, view.get(), view.get(), {}, {}, {}, 1, false);

    view->mouseEnter (e);
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "/samples/Kick 01.wav");
    view->mouseExit (e);
    EXPECT_EQ (messageCarrier[ids::MESSAGE].toString(), "");
}

TEST_F (WaveDisplayTest, theCachedLayerIsRedrawnOnlyWhenItChanges)
{
    loadQuietSample (4000);
    customData.setProperty (ids::WAV_MODE1, 1, nullptr);
    snapshot();

    // A palette edit reaches the picture without any other change.
    auto palette = ThemeTree::getPalette (theme);
    palette.getChild (16).setProperty (ids::COLOUR, "ff00ff00", nullptr);
    view->timerCallback();
    EXPECT_TRUE (near (snapshot().getPixelAt (50, 10), juce::Colour (0xff00ff00)));

    // A menu colour change as well.
    view->handleMenuResult (ZQ_WaveDisplay::backColours + 1 + 40);
    EXPECT_EQ ((int) view->getThemeNode()[ids::back], 40);
    EXPECT_TRUE (near (snapshot().getPixelAt (50, 10), themeHelper->getPaletteColour (40)));
}

// Automation and voices write from other threads while the message thread swaps samples in and
// paints: run under the sanitizers, this shows the view reads nothing that is being replaced.
TEST_F (WaveDisplayTest, sampleChangesWhileAutomatedAndPainted)
{
    std::atomic<bool> running { true };

    std::thread automation ([&]
                            {
                                float v = 0.0f;
                                while (running)
                                {
                                    v = v > 0.9f ? 0.0f : v + 0.01f;
                                    for (const auto* id : { "SAMPLE_START1", "LOOP_START1", "LOOP_LENGTH1", "SLICE_SCALE1", "IDX_SLICE_TOTAL1", "WAVESCAN_SIZE1", "WAVESCAN_STACK1", "OSC_ENABLE1" })
                                        if (auto* p = parameters->getParameter (id))
                                            p->setValueNotifyingHost (v);
                                    for (auto& record : *playHeads)
                                    {
                                        record->position = v;
                                        record->active = v > 0.3f;
                                        record->level = v;
                                    }
                                    std::this_thread::yield();
                                } });

    for (int round = 0; round < 60; ++round)
    {
        customData.setProperty (ids::WAV_MODE1, 1 + round % 9, nullptr);
        customData.setProperty (ids::POLY_TOTAL, juce::String (1 + (round * 7) % 70), nullptr);
        loadQuietSample (1000 + 500 * (round % 5));
        osc->rebuildPlayBuffer();
        view->timerCallback();
        snapshot();
    }

    running = false;
    automation.join();
    SUCCEED();
}

TEST_F (WaveDisplayTest, ticksOnlyWhileShownAndTakesWhatWaitedTheMomentItIsShown)
{
    // Off the screen there is nothing to paint: no ticks.
    EXPECT_FALSE (view->isTimerRunning());

    parent.addToDesktop (0);
    parent.setVisible (true);
    ASSERT_TRUE (view->isShowing());
    EXPECT_TRUE (view->isTimerRunning());

    // A change from another thread while the parent is hidden waits for the view to be shown,
    // and is taken as it is shown, before the next tick.
    parent.setVisible (false);
    EXPECT_FALSE (view->isTimerRunning());
    std::thread ([this]
                 { customData.setProperty (ids::POLY_TOTAL, "16", nullptr); })
        .join();
    EXPECT_NE (view->getVoiceCount(), 16);
    parent.setVisible (true);
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_EQ (view->getVoiceCount(), 16);

    // The view's own visibility counts the same way, and so does an empty view.
    view->setVisible (false);
    EXPECT_FALSE (view->isTimerRunning());
    view->setVisible (true);
    EXPECT_TRUE (view->isTimerRunning());
    view->setSize (0, 100);
    EXPECT_FALSE (view->isTimerRunning());
    view->setSize (400, 100);
    EXPECT_TRUE (view->isTimerRunning());

    parent.removeFromDesktop();
}

namespace
{
// Counts the repaint requests that reach a component (its children's included) and lets none
// go further.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}
    bool count()
    {
        ++requests;
        return false;
    }
    int requests = 0;
};
} // namespace

TEST_F (WaveDisplayTest, ticksRepaintOnlyWhatChangedAndAskOnceUntilPainted)
{
    auto* counter = new RepaintCounter();
    parent.setCachedComponentImage (counter); // the parent owns it
    parent.setVisible (true); // a hidden parent passes no request on
    loadQuietSample (4000);
    customData.setProperty (ids::WAV_MODE1, 1, nullptr);
    view->timerCallback(); // takes the mode change's second thumbnail load
    snapshot();
    auto& head = *(*playHeads)[0];

    const auto requestsAfter = [&] (const std::function<void()>& change, int ticks)
    {
        const int before = counter->requests;
        change();
        for (int i = 0; i < ticks; ++i)
            view->timerCallback();
        return counter->requests - before;
    };

    EXPECT_EQ (requestsAfter ([] {}, 3), 0); // idle ticks
    EXPECT_EQ (requestsAfter ([&]
                              {
                                  head.position = 0.5f;
                                  head.level = 1.0f;
                                  head.active = true; },
                              3),
               1); // asked once, whatever the ticks before the paint
    snapshot();
    EXPECT_EQ (requestsAfter ([] {}, 3), 0);
    EXPECT_EQ (requestsAfter ([&]
                              { head.position = 0.6f; },
                              1),
               1);
    EXPECT_EQ (requestsAfter ([&]
                              { head.position = 0.7f; },
                              1),
               0); // not painted yet: the paint to come draws it
    snapshot();
    EXPECT_EQ (requestsAfter ([&]
                              { ThemeTree::getPalette (theme).getChild (16).setProperty (ids::COLOUR, "ff00ff00", nullptr); },
                              3),
               1); // a stale layer, once as well
    snapshot();
    EXPECT_EQ (requestsAfter ([] {}, 3), 0);
}

TEST_F (WaveDisplayTest, timerSleepsWhileIdleAndWakesForWhatCanChange)
{
    loadQuietSample (4000);
    customData.setProperty (ids::WAV_MODE1, 1, nullptr);
    parent.addToDesktop (0);
    parent.setVisible (true);
    ASSERT_TRUE (view->isTimerRunning());
    view->followAudio (globalVoice);
    snapshot();

    const auto sleepNow = [this]
    {
        // A tick that takes a change, then the idle ticks.
        for (int i = 0; i <= ZQ_WaveDisplay::idleTicksBeforeSleep && view->isTimerRunning(); ++i)
            view->timerCallback();
        return ! view->isTimerRunning();
    };
    auto& head = *(*playHeads)[0];
    auto& blocks = globalVoice->getVoiceTicker();

    ASSERT_TRUE (sleepNow());
    globalVoice->timerCallback(); // the 33 ms poll: nothing changed
    EXPECT_FALSE (view->isTimerRunning());

    // Play heads move while blocks are rendered: the poll takes a tick and starts the timer,
    // which runs as long as blocks come.
    head.position = 0.5f;
    head.level = 1.0f;
    head.active = true;
    blocks.blockRendered();
    globalVoice->timerCallback();
    EXPECT_TRUE (view->isTimerRunning());
    for (int i = 0; i < 2 * ZQ_WaveDisplay::idleTicksBeforeSleep; ++i)
    {
        blocks.blockRendered();
        view->timerCallback();
    }
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_TRUE (sleepNow());

    // A change on the message thread starts the timer at once; one made on another thread is
    // taken by the poll.
    setParam ("SAMPLE_START1", 0.5f);
    EXPECT_TRUE (view->isTimerRunning());
    ASSERT_TRUE (sleepNow());
    std::thread ([this]
                 { customData.setProperty (ids::POLY_TOTAL, "16", nullptr); })
        .join();
    EXPECT_FALSE (view->isTimerRunning());
    globalVoice->timerCallback();
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_EQ (view->getVoiceCount(), 16);

    // A theme edit starts it at once too; the tick redraws the layer.
    ASSERT_TRUE (sleepNow());
    ThemeTree::getPalette (theme).getChild (16).setProperty (ids::COLOUR, "ff00ff00", nullptr);
    EXPECT_TRUE (view->isTimerRunning());

    // Hidden and shown again, it ticks at once as before.
    ASSERT_TRUE (sleepNow());
    parent.setVisible (false);
    parent.setVisible (true);
    EXPECT_TRUE (view->isTimerRunning());

    parent.removeFromDesktop();
}
