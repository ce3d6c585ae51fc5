// The playback buffer: loop geometry and crossfade, slice fades and normalising, the
// equal-division slices, the debounced rebuild, the swap under the render lock and the
// wave-scan positions.

#include "unit/support/SampleOscillatorFixture.h"

#include <atomic>
#include <thread>

using namespace oscfixture;

namespace
{
using SampleOscillatorBuffer = OscillatorTest;

void addSlices (juce::ValueTree& list, const std::vector<juce::var>& values)
{
    list.removeAllChildren (nullptr);
    for (const auto& v : values)
        list.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, v, nullptr), nullptr);
}
} // namespace

TEST_F (SampleOscillatorBuffer, loopGeometryAndLoopCrossfade)
{
    // Exact values straight into the cache (the parameters themselves snap to their interval).
    loadFrames (ramp (10000, 0.9f)); // loaded frame i = 0.9 (i + 1) / 10000
    osc->parameterChanged ("LOOP_START1", 0.5f);
    osc->parameterChanged ("LOOP_LENGTH1", 0.5f);
    osc->parameterChanged ("LOOP_XFADE1", 0.5f);
    osc->parameterChanged ("ENABLE_XFADE1", 1.0f);
    osc->rebuildPlayBuffer();

    EXPECT_EQ (osc->getLoopStart(), 5000);
    EXPECT_EQ (osc->getLoopLength(), 2500);
    EXPECT_EQ (osc->getLoopEnd(), 7500);
    EXPECT_EQ (osc->getCrossfadeLength(), 1250);
    EXPECT_EQ (osc->getCrossfadeSource(), 3750);
    EXPECT_EQ (osc->getCrossfadeDestination(), 6250);

    const auto& loaded = osc->getLoadedAudio();
    auto original = [&loaded] (int i)
    { return loaded.getSample (0, i); };

    // Frames 6250..7499 run from themselves into frames 3750..4999; the rest is untouched.
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 6249), original (6249));
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 6250), original (6250));
    const float w = 625.0f / 1250.0f;
    EXPECT_NEAR (playBuffer->getSample (0, 6875), std::sqrt (1.0f - w) * original (6875) + std::sqrt (w) * original (4375), 1.0e-6f);
    const float last = 1249.0f / 1250.0f;
    EXPECT_NEAR (playBuffer->getSample (0, 7499), std::sqrt (1.0f - last) * original (7499) + std::sqrt (last) * original (4999), 1.0e-6f);
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 7500), original (7500));
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 4000), original (4000));

    // The crossfade reaches back no further than the first frame.
    osc->parameterChanged ("LOOP_START1", 0.1f);
    osc->parameterChanged ("LOOP_LENGTH1", 1.0f);
    osc->parameterChanged ("LOOP_XFADE1", 0.9f);
    osc->rebuildPlayBuffer();
    EXPECT_EQ (osc->getLoopLength(), 9000);
    EXPECT_EQ (osc->getCrossfadeLength(), 1000);
    EXPECT_EQ (osc->getCrossfadeSource(), 0);
    EXPECT_EQ (osc->getCrossfadeDestination(), 9000);

    // Reverse turns the whole copy round; the loaded audio stays as read.
    osc->parameterChanged ("ENABLE_XFADE1", 0.0f);
    osc->parameterChanged ("ENABLE_REVERSE1", 1.0f);
    osc->rebuildPlayBuffer();
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 0), original (9999));
    EXPECT_FLOAT_EQ (loaded.getSample (0, 0), 0.9f / 10000.0f);
}

TEST_F (SampleOscillatorBuffer, equalDivisionSlices)
{
    loadFrames (ramp (8000));
    setParam ("IDX_SLICE_TOTAL1", 4.0f);
    setParam ("SLICE_SCALE1", 0.5f);
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::idxSplit, nullptr);

    EXPECT_EQ (sliceValues (indexSlices), (std::vector<int> { 0, 1000, 2000, 3000, 4000 }));
    const double shares[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ ((double) indexSlices.getChild (i)[ids::PERCENTAGE], shares[i]);
    EXPECT_DOUBLE_EQ ((double) indexSlices[ids::SCALED_MAX], 0.5);
    EXPECT_EQ (osc->getIndexSlicesEnd(), 4000);
}

// Fades of one 1000-frame slice of a constant sample, by fade mode.
TEST_F (SampleOscillatorBuffer, sliceFadesByMode)
{
    struct Case
    {
        const char* name;
        int fadeMode;
        float attack, decay, edges;
        std::vector<std::pair<int, float>> gains; // frame, expected gain
    };

    const Case cases[] = {
        { "edges 0.5", ZQ_SampleOscillator::fadeEdges, 0.1f, 0.1f, 0.5f, { { 0, 0.0f }, { 250, 0.5f }, { 499, 0.998f }, { 500, 1.0f }, { 750, 0.5f }, { 999, 0.002f } } },
        { "shape", ZQ_SampleOscillator::fadeShape, 0.1f, 0.2f, 0.0f, { { 0, 0.0f }, { 50, 0.5f }, { 100, 1.0f }, { 799, 1.0f }, { 800, 1.0f }, { 900, 0.5f } } },
        { "envelope 0.2 / 0.5", ZQ_SampleOscillator::fadeEnvelope, 0.2f, 0.5f, 0.0f, { { 0, 0.0f }, { 100, 0.5f }, { 200, 1.0f }, { 360, 0.5f }, { 519, 1.0f / 320.0f }, { 520, 0.0f }, { 999, 0.0f } } },
    };

    std::vector<float> constant (1000, 0.5f);
    loadFrames (constant);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        osc->parameterChanged ("FADE_ATTACK1", c.attack);
        osc->parameterChanged ("FADE_DECAY1", c.decay);
        osc->parameterChanged ("FADE_EDGES1", c.edges);
        customData.setProperty (ids::FADE_MODE1, c.fadeMode, nullptr);
        addSlices (slices, { 0, 1000 });
        customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::chainMap, nullptr);
        osc->rebuildPlayBuffer();

        for (const auto& [frame, gain] : c.gains)
            EXPECT_NEAR (playBuffer->getSample (0, frame), 0.5f * gain, 1.0e-5f) << frame;
    }
}

TEST_F (SampleOscillatorBuffer, sliceNormaliseAndCrossfadeMode)
{
    std::vector<float> frames (4000);
    for (int i = 0; i < 4000; ++i)
        frames[(size_t) i] = (i < 2000 ? 0.25f : 0.5f) * (float) ((i % 7) + 1) / 7.0f;
    loadFrames (frames);
    const auto& loaded = osc->getLoadedAudio();

    // Normalise: each slice to a peak of 0.8.
    customData.setProperty (ids::FADE_MODE1, (int) ZQ_SampleOscillator::fadeEdges, nullptr);
    setParam ("FADE_EDGES1", 0.0f);
    addSlices (slices, { 0, 2000, 4000 });
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::chainIdx, nullptr);
    customData.setProperty (ids::NORMALIZE1, 1, nullptr); // rebuilds at once
    EXPECT_NEAR (playBuffer->getMagnitude (0, 0, 2000), 0.8f, 1.0e-6f);
    EXPECT_NEAR (playBuffer->getMagnitude (0, 2000, 2000), 0.8f, 1.0e-6f);
    customData.setProperty (ids::NORMALIZE1, 0, nullptr);

    // Crossfade mode on four slices with LOOP_XFADE 0.5.
    setParam ("LOOP_XFADE1", 0.5f);
    addSlices (slices, { 0, 1000, 2000, 3000, 4000 });
    customData.setProperty (ids::FADE_MODE1, (int) ZQ_SampleOscillator::fadeCrossfade, nullptr);
    osc->rebuildPlayBuffer();

    auto original = [&loaded] (int i)
    { return loaded.getSample (0, i); };
    // First slice: starts with the frames that follow its end and blends into its own.
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 0), original (1000));
    EXPECT_NEAR (playBuffer->getSample (0, 250), std::sqrt (0.5f) * original (250) + std::sqrt (0.5f) * original (1250), 1.0e-6f);
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 500), original (500));
    // Slices 3 down to 1: their last 500 frames blend into the frames before their start.
    EXPECT_FLOAT_EQ (playBuffer->getSample (0, 3500), original (3500));
    EXPECT_NEAR (playBuffer->getSample (0, 3750), std::sqrt (0.5f) * original (3750) + std::sqrt (0.5f) * original (2750), 1.0e-6f);
    EXPECT_NEAR (playBuffer->getSample (0, 1750), std::sqrt (0.5f) * original (1750) + std::sqrt (0.5f) * original (750), 1.0e-6f);
}

TEST_F (SampleOscillatorBuffer, hostileSliceListsStayInsideTheBuffer)
{
    loadFrames (ramp (1000));
    setParam ("FADE_EDGES1", 0.3f);
    setParam ("LOOP_XFADE1", 0.9f);
    customData.setProperty (ids::NORMALIZE1, 1, nullptr);

    // Out of range, inverted, empty, not numbers; the last value fits the sample so it is applied.
    addSlices (slices, { 500, -20, "99999999", 300, "abc", 1e300, 1000.0, 1000 });
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::chainMap, nullptr);

    for (int mode : { 1, 2, 3, 4 })
    {
        customData.setProperty (ids::FADE_MODE1, mode, nullptr);
        osc->rebuildPlayBuffer();
        EXPECT_EQ (playBuffer->getNumSamples(), 1000);
    }

    // A list that belongs to a longer sample is not applied at all.
    addSlices (slices, { 0, 500, 20000 });
    osc->rebuildPlayBuffer();
    for (int i = 0; i < 1000; i += 111)
        EXPECT_FLOAT_EQ (playBuffer->getSample (0, i), osc->getLoadedAudio().getSample (0, i));

    // Equal-division modes with one slice and with one frame.
    setParam ("IDX_SLICE_TOTAL1", 1.0f);
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::mapSplit, nullptr);
    EXPECT_EQ (sliceValues (indexSlices), (std::vector<int> { 0, 1000 }));
    loadFrames ({ 0.5f });
    EXPECT_EQ (playBuffer->getNumSamples(), 1);
}

TEST_F (SampleOscillatorBuffer, rebuildFollowsTheLastChangeBySevenTicks)
{
    loadFrames (ramp (10000));
    const int refresh = refreshCount();
    const int loopLength = osc->getLoopLength();

    setParam ("LOOP_LENGTH1", 0.5f);
    for (int tick = 0; tick < 3; ++tick)
        osc->timerCallback();
    setParam ("LOOP_LENGTH1", 0.25f); // a change during the wait starts the count again

    for (int tick = 1; tick <= 6; ++tick)
    {
        osc->timerCallback();
        EXPECT_EQ (osc->getLoopLength(), loopLength) << tick;
    }

    osc->timerCallback(); // the seventh
    EXPECT_EQ (osc->getLoopLength(), (int) (7000.0f * 0.25f));
    EXPECT_EQ (refreshCount(), refresh + 1);

    for (int tick = 0; tick < 10; ++tick)
        osc->timerCallback();
    EXPECT_EQ (refreshCount(), refresh + 1); // once per burst
}

TEST_F (SampleOscillatorBuffer, timerSleepsWhileIdleAndWorkFromAnyThreadWakesIt)
{
    loadFrames (ramp (10000));
    for (int tick = 0; tick < 10 && osc->isTimerRunning(); ++tick)
        osc->timerCallback();
    EXPECT_FALSE (osc->isTimerRunning());
    globalVoice->timerCallback(); // the shared 33 ms poll finds nothing to do
    EXPECT_FALSE (osc->isTimerRunning());

    // Armed on the message thread the timer starts at once; on another thread (which may not
    // start a timer) the poll takes the first tick and starts it. Either way the rebuild comes
    // on the seventh tick and the timer sleeps again after it.
    for (const bool fromOtherThread : { false, true })
    {
        const float length = fromOtherThread ? 0.25f : 0.5f;
        int ticks = 0;

        if (fromOtherThread)
        {
            std::thread ([this, length]
                         { osc->parameterChanged ("LOOP_LENGTH1", length); })
                .join();
            EXPECT_FALSE (osc->isTimerRunning());
            globalVoice->timerCallback();
            ++ticks;
        }
        else
        {
            setParam ("LOOP_LENGTH1", length);
        }

        EXPECT_TRUE (osc->isTimerRunning()) << fromOtherThread;
        while (ticks < 6)
        {
            osc->timerCallback();
            ++ticks;
        }
        EXPECT_NE (osc->getLoopLength(), (int) (7000.0f * length)) << fromOtherThread;
        osc->timerCallback(); // the seventh
        EXPECT_EQ (osc->getLoopLength(), (int) (7000.0f * length)) << fromOtherThread;
        EXPECT_FALSE (osc->isTimerRunning()) << fromOtherThread;
    }

    // A wave-scan position written on another thread (automation; a note start does the same) is
    // published by the poll.
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::waveScan, nullptr);
    for (int tick = 0; tick < 10 && osc->isTimerRunning(); ++tick)
        osc->timerCallback();
    setParam ("WAVESCAN_SIZE1", 0.5f);
    osc->timerCallback();
    std::thread ([this]
                 { osc->parameterChanged ("WAVESCAN_SIZE1", 1.0f); })
        .join();
    EXPECT_FALSE (osc->isTimerRunning());
    globalVoice->timerCallback();
    EXPECT_DOUBLE_EQ ((double) options[ids::WAVESAN_LENGTH1], (double) (2048.0f / 10000.0f));
    EXPECT_FALSE (osc->isTimerRunning());
}

TEST_F (SampleOscillatorBuffer, modeAndNormaliseChangesRebuildAtOnce)
{
    loadFrames (ramp (10000));
    setParam ("LOOP_START1", 0.5f); // deferred
    EXPECT_NE (osc->getLoopStart(), 5000);

    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::cycle, nullptr);
    EXPECT_EQ (osc->getLoopStart(), 5000);
    EXPECT_EQ (osc->getWaveMode(), ZQ_SampleOscillator::cycle);

    setParam ("LOOP_START1", 0.25f);
    customData.setProperty (ids::NORMALIZE1, 1, nullptr);
    EXPECT_EQ (osc->getLoopStart(), 2500);
    EXPECT_TRUE (osc->getNormalise());

    // A preset's text values are read through the framework's conversions.
    customData.setProperty (ids::UNI_MODE1, "4", nullptr);
    EXPECT_EQ (osc->getUnisonMode(), 4);
}

TEST_F (SampleOscillatorBuffer, bufferIsSwappedUnderTheRenderLock)
{
    juce::CriticalSection renderLock;
    osc->setRenderLock (renderLock);
    loadFrames (ramp (500));

    std::atomic<bool> holding { false }, released { false };
    std::thread audio ([&]
                       {
        const juce::ScopedLock sl (renderLock);
        holding = true;
        // Long enough for the rebuild below to be waiting on the lock.
        juce::Thread::sleep (50);
        released = true; });

    while (! holding)
        std::this_thread::yield();

    loadFrames (ramp (800));
    EXPECT_TRUE (released.load()); // the swap could not happen while the lock was held
    EXPECT_EQ (playBuffer->getNumSamples(), 800);
    EXPECT_FALSE (osc->isReplacingBuffer());
    audio.join();
}

TEST_F (SampleOscillatorBuffer, wavescanPositionsReachTheViewOnTheMessageThread)
{
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::waveScan, nullptr);
    setParam ("UNI_AMT1", 3.0f);
    setParam ("WAVESCAN_SIZE1", 0.5f);
    setParam ("WAVESCAN_SPREAD1", 1.0f);

    // 32 frames or fewer: nothing written.
    loadFrames (ramp (32));
    SamplePlayState state;
    osc->updateSlice (state);
    requests.setProperty (ids::UPDATE_WAVESCAN1, 2, nullptr);
    EXPECT_EQ ((double) options[ids::WAVESAN_LENGTH1], 0.0);

    loadFrames (ramp (4000));
    osc->updateSlice (state);
    EXPECT_EQ (osc->getWavescanFrameLength(), 1024);

    // A note start may run on the audio thread: the tree and the vector wait for the timer.
    EXPECT_EQ ((double) options[ids::WAVESAN_LENGTH1], 0.0);
    osc->timerCallback();
    EXPECT_DOUBLE_EQ ((double) options[ids::WAVESAN_LENGTH1], (double) (1024.0f / 4000.0f));
    const float expected[] = { 0.0f, 1333.0f / 4000.0f, 2666.0f / 4000.0f };
    for (int m = 0; m < 3; ++m)
        EXPECT_FLOAT_EQ ((*positions)[(size_t) m], expected[m]);

    std::thread ([this]
                 { osc->parameterChanged ("WAVESCAN_SIZE1", 1.0f); })
        .join();
    EXPECT_DOUBLE_EQ ((double) options[ids::WAVESAN_LENGTH1], (double) (1024.0f / 4000.0f));
    osc->timerCallback();
    EXPECT_DOUBLE_EQ ((double) options[ids::WAVESAN_LENGTH1], (double) (2048.0f / 4000.0f));

    // The update request (a tree change on the message thread) publishes at once.
    osc->parameterChanged ("WAVESCAN_SIZE1", 0.25f);
    requests.setProperty (ids::UPDATE_WAVESCAN1, 3, nullptr);
    EXPECT_DOUBLE_EQ ((double) options[ids::WAVESAN_LENGTH1], (double) (512.0f / 4000.0f));
}

TEST_F (SampleOscillatorBuffer, emptyAudioGivesAnEmptyBuffer)
{
    customData.setProperty (ids::WAV_MODE1, (int) ZQ_SampleOscillator::idxSplit, nullptr);
    osc->rebuildPlayBuffer();
    EXPECT_EQ (playBuffer->getNumSamples(), 0);
    EXPECT_EQ (osc->getSampleLength(), 0);
    EXPECT_FALSE (osc->isReplacingBuffer());
    EXPECT_EQ (indexSlices.getNumChildren(), 0);
}
