// The sampler voice inside a real synthesiser, with the program's parameter layout, shared
// trees, GlobalVoice and two sample oscillators holding samples made by the tests.

#include "engine/modulation/VoiceModMatrix.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/synth/ZQ_SamplerSound.h"
#include "engine/synth/ZQ_Synthesizer.h"
#include "engine/voice/GlobalVoice.h"
#include "engine/voice/ZQ_SamplerVoice.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/ParameterLayout.h"
#include "processor/SharedTrees.h"
#include "unit/support/SampleOscillatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr double testRate = 44100.0;

std::vector<float> sine (int n, double cycles, float peak = 0.5f)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * cycles * i / n);
    return v;
}

struct VoiceTest : ::testing::Test
{
    void SetUp() override
    {
        folder = makeUniqueTestFolder ("quarnel-voice");
        folder.createDirectory();

        parameters = std::make_shared<juce::AudioProcessorValueTreeState> (host, nullptr, "Parameters", createParameterLayout (modMatrixIndex, modMatrixTable));

        createDefaultCustomData (customData, options, slices1, indexSlices1, slices2, indexSlices2, folder, folder.getChildFile ("Presets"), folder.getChildFile ("Themes"), folder.getChildFile ("a.wav"), folder.getChildFile ("b.wav"), folder.getFullPathName());
        requests = createReceiveData();
        settings = juce::ValueTree (ids::DATA);
        juce::ValueTree learnTable (ids::MIDI_LEARN);
        for (int i = 0; i < 128; ++i)
            learnTable.appendChild (juce::ValueTree (ids::CC_NUMBER).setProperty (ids::CTRL_ID, "-1", nullptr), nullptr);
        settings.appendChild (learnTable, nullptr);
        initOscillatorIds (ids1, ids2);

        synth = std::make_shared<ZQ_Synthesizer> (
            parameters, settings, customData, options, [] (int) {}, &heldKeys);
        globalVoice = std::make_shared<GlobalVoice> (parameters, customData, synth->getControllerValues(), settings, modMatrixTable, modMatrixIndex);
        synth->setGlobalVoice (globalVoice);
        globalVoice->rebuildCutoffTable (testRate);
        globalVoice->prepare();
        globalVoice->scanModMatrix();

        for (int n = 0; n < 2; ++n)
        {
            buffers[(size_t) n] = std::make_shared<juce::AudioBuffer<float>>();
            oscillators[(size_t) n] = std::make_shared<ZQ_SampleOscillator> (buffers[(size_t) n], parameters, customData, n == 0 ? slices1 : slices2, n == 0 ? indexSlices1 : indexSlices2, options, folder.getFullPathName(), n == 0 ? ids1 : ids2, globalVoice, n, requests, std::make_shared<std::vector<float>> (9, 0.0f));
            oscillators[(size_t) n]->setRenderLock (synth->getLock());
        }

        synth->addSound (new ZQ_SamplerSound ("Oscillator 1", buffers[0], noteSet(), 60));

        for (int i = 0; i < 64; ++i)
        {
            heads1.push_back (std::make_shared<playHeadData>());
            heads2.push_back (std::make_shared<playHeadData>());
        }

        // No pitch drift: vibrato, warble and the held-key strain off.
        setParam (ids::VIB_AMT, 0.0f);
        setParam (ids::WARBLE, 0.0f);
        setParam (ids::MECHANICS, 0.0f);
    }

    void TearDown() override
    {
        synth.reset();
        oscillators = {};
        folder.deleteRecursively();
    }

    static juce::BigInteger noteSet()
    {
        juce::BigInteger notes;
        notes.setRange (0, 127, true);
        return notes;
    }

    void setParam (const juce::String& id, float realValue)
    {
        auto* p = parameters->getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    void setProperty (const juce::String& id, const juce::var& v) { customData.setProperty (juce::Identifier (id), v, nullptr); }

    // Loads frames (interleaved when stereo) into an oscillator and builds its playback buffer.
    void load (int oscillator, const std::vector<float>& frames, int channels = 1, int rate = 44100)
    {
        AudioDataChunk chunk;
        juce::MemoryBlock bytes (frames.size() * sizeof (float));
        std::memcpy (bytes.getData(), frames.data(), bytes.getSize());
        chunk.text = bytes.toBase64Encoding();
        chunk.channels = channels;
        chunk.samples = (int) frames.size() / channels;
        chunk.sampleRate = rate;
        ASSERT_TRUE (oscillators[(size_t) oscillator]->loadFromAudioData (chunk));
        oscillators[(size_t) oscillator]->rebuildPlayBuffer();
    }

    void build (int numVoices)
    {
        juce::OwnedArray<zq::SynthesiserVoice> voices;
        for (int i = 0; i < numVoices; ++i)
            voices.add (new ZQ_SamplerVoice (parameters, i, &heldKeys, globalVoice, settings, customData, oscillators[0], oscillators[1], ids1, ids2, heads1[(size_t) i], heads2[(size_t) i]));
        auto old = synth->replaceVoices (voices);
        synth->setCurrentPlaybackSampleRate (testRate);
        for (int i = 0; i < numVoices; ++i)
            voice (i).prepare();
    }

    ZQ_SamplerVoice& voice (int i) { return *dynamic_cast<ZQ_SamplerVoice*> (synth->getVoice (i)); }

    juce::AudioBuffer<float> render (int numSamples, const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        synth->renderNextBlock (out, midi, 0, numSamples);
        return out;
    }

    juce::AudioBuffer<float> play (const juce::MidiMessage& m, int numSamples = 1)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        return render (numSamples, midi);
    }

    // Renders until the voice has stopped or the limit is reached; returns the samples rendered.
    int renderUntilFree (int voiceIndex, int limit)
    {
        int rendered = 0;
        while (voice (voiceIndex).isVoiceActive() && rendered < limit)
        {
            render (64);
            rendered += 64;
        }
        return rendered;
    }

    // A plain signal path: only oscillator 1, both filters pass (times 2), no voice effects,
    // the single-filter routing, a quick envelope held at full level.
    void plainPath()
    {
        setParam (ids::OSC_ENABLE2, 0.0f);
        setProperty (ids::FIL_MODE1, 1);
        setProperty (ids::FIL_MODE2, 1);
        setProperty (ids::VOICE_FX_ORDER, 0);
        setProperty (ids::FILTER_ROUTING, 4);
        setParam (ids::VOL_ATTACK1, 0.0f);
        setParam (ids::VOL_DECAY1, 0.0f);
        setParam (ids::VOL_SUSTAIN1, 1.0f);
        setParam (ids::VOL_SHAPE1, 1.0f);
        setParam (ids::ENABLE_LOOP1, 0.0f);
    }

    static bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }

    oscfixture::ParameterHost host;
    juce::File folder;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree modMatrixIndex;
    std::vector<ModMatrixRow> modMatrixTable;
    juce::ValueTree customData, options, slices1, indexSlices1, slices2, indexSlices2, requests, settings;
    OscillatorIds ids1, ids2;
    int heldKeys = 1;
    std::shared_ptr<ZQ_Synthesizer> synth;
    std::shared_ptr<GlobalVoice> globalVoice;
    std::array<std::shared_ptr<juce::AudioBuffer<float>>, 2> buffers;
    std::array<std::shared_ptr<ZQ_SampleOscillator>, 2> oscillators;
    std::vector<std::shared_ptr<playHeadData>> heads1, heads2;
};
} // namespace

//==============================================================================
TEST_F (VoiceTest, firstSamplesAreSilentThenRampUpOverTenSamples)
{
    load (0, sine (2000, 7.0));
    load (1, sine (2000, 3.0));
    plainPath();
    build (1);

    const auto out = play (juce::MidiMessage::noteOn (1, 60, 1.0f), 64);
    ASSERT_TRUE (voice (0).isSounding());

    // Expected: frame k of the playback buffer (the note plays at the sample's own pitch from
    // frame 0) times the start fade, the member gain 0.01, velocity and mix gains, the passing
    // filter's 2, then the DC blocker and the output level.
    auto& matrix = voice (0).getModMatrix();
    const double gain = 0.01 * matrix.getVelocityGain1() * matrix.oscMixLevel1.getCurrentValue() * 2.0;
    const double level = matrix.outputLevel.getCurrentValue();
    const float* frames = oscillators[0]->getPlayBuffer().getReadPointer (0);
    const float rc = 1.0f / (2.0f * 3.1415927f * 20.0f);
    const double c = rc / (1.0f / (float) testRate + rc);

    double lastIn = 0.0, lastOut = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        const double fade = k < 10 ? 0.0 : (k < 20 ? (k - 10) * 0.1 : 1.0);
        const double s = frames[k] * fade * gain;
        const double y = c * ((s + lastOut) - lastIn);
        lastIn = s;
        lastOut = y;

        SCOPED_TRACE (k);
        if (k <= 10)
        {
            EXPECT_EQ (out.getSample (0, k), 0.0f);
            EXPECT_EQ (out.getSample (1, k), 0.0f);
        }
        EXPECT_NEAR (out.getSample (0, k), y * level, 2.0e-7);
        EXPECT_NEAR (out.getSample (1, k), y * level, 2.0e-7);
    }

    EXPECT_NE (out.getSample (0, 11), 0.0f);
    EXPECT_EQ (voice (0).getPlayState (0).sampleCounter, 20);
    EXPECT_TRUE (heads1[0]->active.load());
}

TEST_F (VoiceTest, routingsPlaceFiltersAndWeightsAsListed)
{
    load (0, sine (4000, 11.0));
    load (1, sine (4000, 5.0));
    plainPath();
    setParam (ids::FILTER_MIX1, 0.3f); // path A takes 0.7 of oscillator 1, path B 0.3
    setParam (ids::FILTER_MIX, 0.25f); // the weights: A x 0.75, B x 0.25

    const auto renderWith = [this] (int routing)
    {
        setProperty (ids::FILTER_ROUTING, routing);
        build (1);
        return play (juce::MidiMessage::noteOn (1, 60, 1.0f), 400);
    };

    // With passing filters (times 2) and no effects every routing is a fixed multiple of the
    // unweighted single-filter routing, which gives 2 x the oscillator.
    const auto reference = renderWith (4);
    const double a = 0.7 * 0.75, b = 0.3 * 0.25;
    const struct
    {
        int routing;
        double factor; // relative to the reference
    } cases[] = {
        { 1, (b + 2.0 * a) }, // f1 on A, sum, f2
        { 2, (2.0 * b + a) }, // f2 on B, sum, f1
        { 3, (a + b) }, // both in parallel
        { 5, 1.0 }, // no weights: the whole signal through filter 2
        { 6, (b + 2.0 * a) },
        { 7, (2.0 * b + a) },
        { 8, (b + 2.0 * a) },
        { 9, (2.0 * b + a) },
        { 0, 0.0 }, // unknown: silence
        { 10, 0.0 },
    };

    double peak = 0.0;
    for (int i = 0; i < reference.getNumSamples(); ++i)
        peak = std::max (peak, (double) std::abs (reference.getSample (0, i)));
    ASSERT_GT (peak, 1.0e-4);

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.routing);
        const auto out = renderWith (tc.routing);
        for (int i = 0; i < out.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR (out.getSample (ch, i), tc.factor * reference.getSample (ch, i), 1.0e-5 * peak) << i;
    }
}

TEST_F (VoiceTest, preStagesFollowTheFirstFilterInRoutingEight)
{
    // A square wave through full saturation: tanh at a drive of 201 times 0.01 flattens any
    // level to about 0.01, so the result tells where the saturation sat.
    std::vector<float> square (4000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = ((i / 50) % 2) == 0 ? 0.5f : -0.5f;
    load (0, square);
    load (1, square);
    plainPath();
    setProperty (ids::VOICE_FX_ORDER, 9); // SAT BD DEC F: all before the filters
    setParam (ids::SATURATION, 1.0f);
    setParam (ids::FILTER_MIX1, 0.0f); // path A carries all of oscillator 1
    setParam (ids::FILTER_MIX, 0.0f); // and keeps it

    const auto peakWith = [this] (int routing)
    {
        setProperty (ids::FILTER_ROUTING, routing);
        build (1);
        const auto out = play (juce::MidiMessage::noteOn (1, 60, 1.0f), 2000);
        return out.getMagnitude (0, 1000, 1000);
    };

    // o: oscillator 1's level at the oscillator stage (the member gain is 0.01).
    const float first = peakWith (1);
    auto& matrix = voice (0).getModMatrix();
    const double o = std::abs (oscillators[0]->getPlayBuffer().getSample (0, 1525)) * 0.01 * matrix.getVelocityGain1() * matrix.oscMixLevel1.getCurrentValue();
    ASSERT_GT (201.0 * o, 0.2) << "the saturation must bend the signal";

    // Routing 1 saturates the oscillator, then f1 and f2 double it; routing 8 doubles it in f1,
    // saturates the sum, and f2 doubles that.
    const float eighth = peakWith (8);
    const double expected = (2.0 * std::tanh (201.0 * 2.0 * o)) / (4.0 * std::tanh (201.0 * o));
    EXPECT_NEAR (eighth / first, expected, 0.01);
    EXPECT_LT (expected, 0.9) << "the two placements must differ";
}

TEST_F (VoiceTest, linkedEnvelopeEndsTheVoiceWithOscillatorOne)
{
    load (0, sine (2000, 7.0));
    load (1, sine (2000, 3.0));
    setParam (ids::VOL_RELEASE1, 0.002f);
    setParam (ids::VOL_RELEASE2, 1.0f);

    for (const bool linked : { true, false })
    {
        SCOPED_TRACE (linked);
        setProperty (ids::ENVELOPE_LINK, linked ? 1 : 0);
        build (1);
        play (juce::MidiMessage::noteOn (1, 60, 1.0f), 2000);
        play (juce::MidiMessage::noteOff (1, 60), 64);
        EXPECT_TRUE (voice (0).isVoiceActive());
        EXPECT_FALSE (heads1[0]->active.load() && ! voice (0).isSounding());

        const int rendered = renderUntilFree (0, 44100);
        if (linked)
        {
            EXPECT_FALSE (voice (0).isVoiceActive());
            EXPECT_LT (rendered, 44100);
            EXPECT_FALSE (heads1[0]->active.load());
            EXPECT_FALSE (heads2[0]->active.load());
        }
        else
        {
            EXPECT_TRUE (voice (0).isVoiceActive()) << "oscillator 2's release still runs";
            EXPECT_EQ (voice (0).getModMatrix().ampEnvelope1().state, EnvelopeGenerator::idle);
        }
    }
}

TEST_F (VoiceTest, oneShotHoldsAtItsEndUntilTheEnvelopeEnds)
{
    load (0, std::vector<float> (300, 0.5f));
    load (1, sine (2000, 3.0));
    plainPath();
    build (1);

    const auto out = play (juce::MidiMessage::noteOn (1, 60, 1.0f), 2000);
    const auto& state = voice (0).getPlayState (0);
    EXPECT_EQ (state.positions[0], (double) state.sampleEnd);
    EXPECT_EQ (state.sampleEnd, oscillators[0]->getSampleLength());
    EXPECT_TRUE (voice (0).isSounding());
    EXPECT_TRUE (allFinite (out));
    // Past its end the sample holds no audio: only the DC blocker's tail of the step remains
    // (the step decays by c^1700, under 1 %).
    EXPECT_LT (std::abs (out.getSample (0, 1999)), 0.01f * out.getMagnitude (0, 0, 300));

    render (16);
    EXPECT_NEAR (heads1[0]->position.load(), 1.0f, 1.0e-6f) << "the play head sits at the end";
}

TEST_F (VoiceTest, negativeRatePlaysACycleBackwardsAndWraps)
{
    load (0, sine (1000, 1.0));
    load (1, sine (1000, 1.0));
    setProperty (ids::WAV_MODE1, 2); // CYCLE
    oscillators[0]->rebuildPlayBuffer();
    setParam (ids::PITCH_RATE, -1.0f);
    build (1);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 1);
    const auto& state = voice (0).getPlayState (0);
    ASSERT_EQ (state.regionStart, 0);
    ASSERT_EQ (state.regionEnd, 1000);
    // From frame 0 one frame back goes below the region: it jumps to the region end.
    EXPECT_EQ (state.positions[0], 1000.0);

    render (300);
    EXPECT_DOUBLE_EQ (state.positions[0], 700.0);
    render (700);
    EXPECT_DOUBLE_EQ (state.positions[0], 0.0) << "the region start itself is inside";
    render (1);
    EXPECT_DOUBLE_EQ (state.positions[0], 1000.0) << "wrapped a second time";
}

TEST_F (VoiceTest, stolenVoiceStartsItsPendingNoteAfterTheQuickRelease)
{
    load (0, sine (2000, 7.0));
    load (1, sine (2000, 3.0));
    setParam (ids::VOL_RELEASE1, 1.0f); // a slow release must not delay the stolen voice
    build (1);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 512);
    play (juce::MidiMessage::noteOn (1, 64, 0.5f), 1);
    EXPECT_TRUE (voice (0).hasPendingNote());
    EXPECT_EQ (voice (0).getPendingNote(), 64);
    play (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 32), 1); // the last one wins
    EXPECT_EQ (voice (0).getPendingNote(), 67);
    EXPECT_EQ (voice (0).getCurrentlyPlayingNote(), 67);
    EXPECT_EQ (voice (0).getPlayState (0).note, 60) << "the old note still plays";

    int rendered = 0;
    while (voice (0).hasPendingNote() && rendered < 4410)
    {
        render (16);
        rendered += 16;
    }

    EXPECT_LE (rendered, 4410 / 10 * 2) << "3 ms of quick release, not the slow one";
    EXPECT_FALSE (voice (0).hasPendingNote());
    EXPECT_TRUE (voice (0).isSounding());
    EXPECT_EQ (voice (0).getPlayState (0).note, 67);
    EXPECT_FLOAT_EQ (voice (0).getModMatrix().getVelocity(), 32.0f / 127.0f);

    const auto after = render (512);
    EXPECT_GT (after.getMagnitude (0, 0, 512), 0.0f) << "heard from the following render call";
}

TEST_F (VoiceTest, noteOffForThePendingNoteLeavesNoHangingNote)
{
    load (0, sine (2000, 7.0));
    load (1, sine (2000, 3.0));
    build (1);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 512);
    play (juce::MidiMessage::noteOn (1, 64, 1.0f), 1);
    ASSERT_TRUE (voice (0).hasPendingNote());

    // Released while the stolen note still fades: the waiting note never starts.
    play (juce::MidiMessage::noteOff (1, 64), 1);
    EXPECT_FALSE (voice (0).hasPendingNote());

    for (int i = 0; i < 100 && voice (0).isVoiceActive(); ++i)
        render (64);

    EXPECT_FALSE (voice (0).isVoiceActive());
    EXPECT_EQ (render (512).getMagnitude (0, 512), 0.0f);
}

TEST_F (VoiceTest, notANumberInTheChainLeavesNoTrace)
{
    load (0, sine (4000, 11.0));
    load (1, sine (4000, 5.0));
    setProperty (ids::FIL_MODE1, 7); // filters with memory
    setProperty (ids::FIL_MODE2, 3);
    setProperty (ids::FILTER_ROUTING, 1);
    setProperty (ids::VOICE_FX_ORDER, 4); // the decimator after the filters keeps a value too
    setParam (ids::DECIMATE_AMT, 1.0f);
    build (1);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 512);

    // A routing mix that is not a number poisons both paths before the filters.
    globalVoice->filterMix = std::numeric_limits<double>::quiet_NaN();
    const auto poisoned = render (256);
    EXPECT_TRUE (allFinite (poisoned)) << "nothing that is not a number reaches the output";
    EXPECT_TRUE (std::isfinite (voice (0).getDcState()[0]) && std::isfinite (voice (0).getDcState()[1]));

    globalVoice->filterMix = 0.5;
    render (256);
    const auto healed = render (512);
    EXPECT_TRUE (allFinite (healed));
    EXPECT_GT (healed.getMagnitude (0, 0, 512), 1.0e-5f) << "the voice sounds again: no filter or decimator kept the bad value";
}

TEST_F (VoiceTest, waveScanChangesReframeTheNoteOnTheSecondTick)
{
    load (0, sine (4000, 40.0));
    load (1, sine (4000, 5.0));
    setProperty (ids::WAV_MODE1, 8); // WAVE SCAN
    oscillators[0]->rebuildPlayBuffer();
    build (1);
    auto& v = voice (0);

    // A new voice refreshes once, on its second tick; then the counter rests past the mark.
    for (int tick = 0; tick < 4; ++tick)
        v.timerCallback();
    EXPECT_EQ (v.getSliceRefreshCount (0), 2);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 64);
    const auto& state = v.getPlayState (0);
    const int before = state.regionEnd - state.regionStart;

    // The voice takes the shared value at its next tick: the count starts again there.
    setParam (ids::WAVESCAN_SIZE1, 0.5f);
    v.timerCallback();
    EXPECT_EQ (v.getSliceRefreshCount (0), 1);
    render (64);
    EXPECT_EQ (state.regionEnd - state.regionStart, before) << "not on the first tick";
    v.timerCallback();
    render (64);
    EXPECT_EQ (state.regionEnd - state.regionStart, 1024) << "the second tick re-frames the playing note";

    // Oscillator 2's unison change waits while oscillator 1 scans.
    setParam (ids::UNI_AMT2, 3.0f);
    v.timerCallback();
    EXPECT_EQ (v.getSliceRefreshCount (1), 2);
}

// The ticks of all voices come from one shared 2 ms timer that rests while no tick has work:
// new voices and a followed parameter changed on the message thread start it, and the change
// re-frames a playing note as with a timer per voice.
TEST_F (VoiceTest, theSharedTickerRunsTheTicksAndRestsWhenIdle)
{
    load (0, sine (4000, 40.0));
    load (1, sine (4000, 5.0));
    setProperty (ids::WAV_MODE1, 8); // WAVE SCAN
    oscillators[0]->rebuildPlayBuffer();
    build (2);
    auto& ticker = globalVoice->getVoiceTicker();
    const auto settles = [&ticker]
    {
        for (int i = 0; i < 300 && ticker.isTicking(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return ! ticker.isTicking();
    };
    EXPECT_TRUE (ticker.isTicking());
    ASSERT_TRUE (settles());
    EXPECT_EQ (voice (0).getSliceRefreshCount (0), 2);
    EXPECT_EQ (voice (1).getSliceRefreshCount (0), 2);

    play (juce::MidiMessage::noteOn (1, 60, 1.0f), 64);
    const auto& state = voice (0).getPlayState (0);
    ASSERT_NE (state.regionEnd - state.regionStart, 1024);

    setParam (ids::WAVESCAN_SIZE1, 0.5f);
    EXPECT_TRUE (ticker.isTicking());
    ASSERT_TRUE (settles());
    render (64);
    EXPECT_EQ (state.regionEnd - state.regionStart, 1024);
}

TEST_F (VoiceTest, emptyBufferGivesTheNoteBack)
{
    load (0, sine (2000, 7.0));
    build (2);

    const auto out = play (juce::MidiMessage::noteOn (1, 60, 1.0f), 256);
    EXPECT_FALSE (voice (0).isVoiceActive()) << "oscillator 2 holds no sample";
    EXPECT_FALSE (voice (0).isSounding());
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    // Once both hold a sample the voice plays.
    load (1, sine (2000, 3.0));
    play (juce::MidiMessage::noteOn (1, 62, 1.0f), 256);
    EXPECT_TRUE (voice (0).isSounding());
    EXPECT_EQ (voice (1).isVoiceActive(), false);
}

TEST_F (VoiceTest, tinySamplesAtExtremePitchStayInsideTheirBuffer)
{
    setParam (ids::UNI_AMT1, 9.0f);
    setParam (ids::UNI_AMT2, 3.0f);
    setParam (ids::SEMITONE1, 48.0f);
    setParam (ids::SEMITONE2, -48.0f);
    setProperty (ids::NORMALIZE1, "0");

    for (const int frames : { 1, 2, 3 })
    {
        for (const int mode : { 1, 2, 3, 5, 6, 7, 8, 9 })
        {
            for (const float rate : { 12.0f, -12.0f })
            {
                SCOPED_TRACE (juce::String (frames) + " frames, mode " + juce::String (mode) + ", rate " + juce::String (rate));
                std::vector<float> stereo;
                for (int i = 0; i < frames; ++i)
                    stereo.insert (stereo.end(), { 0.8f, -0.8f });
                load (0, stereo, 2, 192000);
                load (1, std::vector<float> ((size_t) frames, 0.5f), 1, 8000);
                setProperty (ids::WAV_MODE1, mode);
                setProperty (ids::WAV_MODE2, mode == 9 ? 2 : mode);
                setParam (ids::ENABLE_LOOP1, mode == 1 ? 1.0f : 0.0f);
                setParam (ids::PITCH_RATE, rate);
                for (auto& o : oscillators)
                    o->rebuildPlayBuffer();
                build (2);

                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 126, 1.0f), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 0, 1.0f), 3);
                const auto out = render (600, midi);
                ASSERT_TRUE (allFinite (out));
                EXPECT_LE (out.getMagnitude (0, 600), 1.0f);
            }
        }
    }
}

//==============================================================================
// The voices as the processor builds them, on the default preset's samples.
#include "processor/QuarnelAudioProcessor.h"

namespace
{
struct ProcessorRun
{
    explicit ProcessorRun (QuarnelAudioProcessor& processor)
        : p (processor) {}

    // Renders blocks of 256; returns the peak of both channels, or -1 when a sample is not finite.
    float render (int numBlocks, juce::MidiBuffer midi = {})
    {
        float peak = 0.0f;
        juce::AudioBuffer<float> buffer (2, 256);
        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        return -1.0f;
                    peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                }
        }
        return peak;
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < p.getSynth()->getNumVoices(); ++i)
            n += p.getSynth()->getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }

    QuarnelAudioProcessor& p;
};
} // namespace

TEST (SamplerVoiceInProcessor, sixtyFourVoicesPlayAndAllFreeAfterwards)
{
    QuarnelAudioProcessor p;
    p.getCustomData().setProperty (ids::POLY_TOTAL, "64", nullptr);
    p.rebuildVoices();
    p.setRateAndBufferSizeDetails (48000.0, 256); // as a host does before it prepares
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.getSynth()->getNumVoices(), 64);
    ASSERT_GT (p.getOscillator (0)->getSampleLength(), 0) << "the default preset's sample";
    ProcessorRun run (p);

    juce::MidiBuffer on, off;
    for (int i = 0; i < 64; ++i)
    {
        on.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 100), i);
        off.addEvent (juce::MidiMessage::noteOff (1, 30 + i), 0);
    }

    const float peak = run.render (40, on);
    EXPECT_GT (peak, 1.0e-3f);
    EXPECT_EQ (run.activeVoices(), 64);

    ASSERT_GE (run.render (1, off), 0.0f);
    for (int block = 0; block < 48000 * 20 / 256 && run.activeVoices() > 0; ++block)
        ASSERT_GE (run.render (1), 0.0f);

    EXPECT_EQ (run.activeVoices(), 0) << "every voice frees itself when its envelopes end";
    for (int i = 0; i < 64; ++i)
        EXPECT_FALSE (dynamic_cast<ZQ_SamplerVoice*> (p.getSynth()->getVoice (i))->isSounding());
}

TEST (SamplerVoiceInProcessor, everyWaveModeSounds)
{
    QuarnelAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    ProcessorRun run (p);

    // The chain modes play the sample's own slices: give both samples four.
    for (const auto& id : { ids::SLICES1, ids::SLICES2 })
    {
        auto slices = p.getCustomData().getChildWithName (id);
        const int length = p.getOscillator (id == ids::SLICES1 ? 0 : 1)->getSampleLength();
        for (int k = 0; k <= 4; ++k)
            slices.appendChild (juce::ValueTree (ids::SLICE).setProperty (ids::value, length * k / 4, nullptr), nullptr);
    }

    for (int mode = 1; mode <= 9; ++mode)
    {
        SCOPED_TRACE (mode);
        p.getCustomData().setProperty (ids::WAV_MODE1, mode, nullptr);
        p.getCustomData().setProperty (ids::WAV_MODE2, mode, nullptr);
        p.getOscillator (0)->rebuildPlayBuffer();
        p.getOscillator (1)->rebuildPlayBuffer();

        // CHAIN MAP plays slice n on note 36 + n.
        const int note = mode == ZQ_SampleOscillator::chainMap ? 36 : 60;
        juce::MidiBuffer on, off;
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        const float peak = run.render (80, on);
        EXPECT_GT (peak, 1.0e-4f);

        ASSERT_GE (run.render (1, off), 0.0f);
        for (int block = 0; block < 48000 * 20 / 256 && run.activeVoices() > 0; ++block)
            ASSERT_GE (run.render (1), 0.0f);
        EXPECT_EQ (run.activeVoices(), 0);
    }
}

TEST (SamplerVoiceInProcessor, aBlockBeforeAnyRateLeavesNothingBehind)
{
    // A block processed before the wrapper set a rate renders nothing and must not leave an
    // infinite phase in the LFOs: the note played once prepared still sounds.
    QuarnelAudioProcessor p;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer none;
    p.processBlock (buffer, none);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    ProcessorRun run (p);
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    EXPECT_GT (run.render (20, on), 0.0f);
}

// However the host splits a note into calls, the samples are the same: calls of one sample run
// every stage sample by sample, longer calls run them over sub-blocks planned per call. A
// parameter changes between calls mid-note (what the call's plan takes as fixed must then move)
// and the note ends at different places inside a sub-block.
TEST_F (VoiceTest, longCallsRenderTheSamplesOfSingleSampleCalls)
{
    load (0, sine (3000, 13.0));
    load (1, sine (2000, 5.0));
    plainPath();
    setParam (ids::OSC_ENABLE2, 1.0f);
    setParam (ids::UNI_AMT1, 3.0f);
    setProperty (ids::FIL_MODE1, 3);
    setProperty (ids::FIL_MODE2, 7);
    setProperty (ids::FILTER_ROUTING, 1);
    setProperty (ids::VOICE_FX_ORDER, 1);
    parameters->getParameter (ids::RED_MIX)->setValueNotifyingHost (1.0f);
    parameters->getParameter (ids::VOL_RELEASE1)->setValueNotifyingHost (0.0f);
    parameters->getParameter (ids::VOL_RELEASE2)->setValueNotifyingHost (0.0f);

    struct Case
    {
        juce::String parameter;
        float before, after; // normalised
        int noteOff; // sample of the note-off
    };

    const Case cases[] = {
        { ids::SATURATION, 0.1f, 0.9f, 700 },
        { ids::FIL_CUTOFF1, 0.8f, 0.3f, 709 },
        { ids::FIL_RESO2, 0.1f, 0.7f, 713 },
        { ids::OSC_MASTER, 0.9f, 0.4f, 722 },
        { ids::OSC_MIX, 0.5f, 0.8f, 731 },
        { ids::FILTER_MIX1, 0.5f, 0.1f, 735 },
        { ids::DECIMATE_AMT, 0.0f, 0.6f, 741 },
        { ids::RED_BIT, 1.0f, 0.4f, 748 },
    };

    constexpr int total = 9216, change = 256; // the release takes about 7,900 samples

    const auto renderInCalls = [this] (const Case& c, int callLength)
    {
        parameters->getParameter (c.parameter)->setValueNotifyingHost (c.before);
        build (1);

        // On a thread of its own, so that every render starts the same random sequences.
        std::vector<float> samples;
        bool smoothersSettled = true;
        std::thread audioThread ([&]
                                 {
        for (int s = 0; s < total; s += callLength)
        {
            if (s == change)
                parameters->getParameter (c.parameter)->setValueNotifyingHost (c.after);

            // Well after the change its smoother has reached the new value.
            if (s == change + 1024)
            {
                auto& m = voice (0).getModMatrix();
                for (const auto* smoother : { &m.satLevel, &m.cutoff1, &m.resonance1, &m.cutoff2, &m.resonance2, &m.outputLevel, &m.oscMixLevel1, &m.oscMixLevel2 })
                    smoothersSettled = smoothersSettled && ! smoother->isSmoothing();
            }

            juce::MidiBuffer midi;
            if (s == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            if (s <= c.noteOff && c.noteOff < s + callLength)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), c.noteOff - s);

            const auto out = render (callLength, midi);
            for (int i = 0; i < callLength; ++i)
                samples.insert (samples.end(), { out.getSample (0, i), out.getSample (1, i) });
        } });
        audioThread.join();

        EXPECT_FALSE (voice (0).isVoiceActive()) << "the note ends inside the render";
        EXPECT_TRUE (smoothersSettled);
        return samples;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        const auto reference = renderInCalls (c, 1);
        EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 1.0e-3f);

        // The change is heard from the next call on.
        const auto unchanged = renderInCalls ({ c.parameter, c.before, c.before, c.noteOff }, 64);
        EXPECT_TRUE (std::equal (reference.begin(), reference.begin() + 2 * change, unchanged.begin()));
        EXPECT_FALSE (std::equal (reference.begin() + 2 * change, reference.begin() + 4 * change, unchanged.begin() + 2 * change));

        for (const int callLength : { 64, 256 })
        {
            SCOPED_TRACE (callLength);
            const auto samples = renderInCalls (c, callLength);
            const auto firstDifference = std::mismatch (samples.begin(), samples.end(), reference.begin()).first - samples.begin();
            EXPECT_EQ (firstDifference, (long) samples.size()) << "first differing value at " << firstDifference;
        }
    }
}
