// Golden renders: a fixed set of patches played through the whole processor offline, each
// output compared by a hash of its bytes with the reference kept here. Any change to the
// engine that is meant to keep the sound must keep every hash.
//
// Beside the hashes, every 8th frame of each output is kept in GoldenRenderReference.f32
// (float32, little-endian, left and right interleaved, the cases one after another), rendered
// with the standard library's elementary functions. Faster elementary functions change the
// last bits of the sound, and so every hash; the output must still stay within a small
// distance of that reference. Setting QUARNEL_WRITE_GOLDEN to a file path writes the present
// renders to that file instead. Cases added to the end of the list after the file was written
// have no reference render until it is written again by an engine with the standard functions
// (the file's first commit); they are listed and guarded by their hash alone.
//
// Each render runs on a fresh thread: the random generators start from their seed on every
// thread, so a render does not depend on what other tests drew before it.

#include "engine/modulation/ModulationIndices.h"
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
constexpr double renderRate = 48000.0;
constexpr int blockSize = 256;
constexpr int heldBlocks = 10;
constexpr int releasedBlocks = 2;
constexpr int referenceStep = 8;
constexpr size_t referenceValuesPerCase = 2 * (heldBlocks + releasedBlocks) * blockSize / referenceStep;

struct Setup
{
    QuarnelAudioProcessor& p;

    void parameter (const juce::String& id, float realValue) const
    {
        auto* parameter = p.getParameters()->getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    void property (const juce::Identifier& id, const juce::var& value) const { p.getCustomData().setProperty (id, value, nullptr); }

    void amount (int source, int destination, float value) const
    {
        parameter ("MATRIX_" + juce::String (source) + "_" + juce::String (destination), value);
    }

    // Decimator, bit reduction, saturation and drive at work, so every voice-effect slot counts.
    void voiceEffects() const
    {
        parameter (ids::DECIMATE_AMT, 0.5f);
        parameter (ids::RED_MIX, 0.7f);
        parameter (ids::RED_BIT, 0.5f);
        parameter (ids::SATURATION, 0.6f);
        parameter (ids::FIL_DRIVE, 0.5f);
    }
};

std::uint64_t fnv1a (std::uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;

    return hash;
}

struct Render
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    float peak = 0.0f;
    std::vector<float> frames; // every referenceStep-th frame, left and right interleaved
};

// Four notes held for a few blocks, then released.
Render render (const std::function<void (const Setup&)>& configure)
{
    QuarnelAudioProcessor p;
    p.setPlayConfigDetails (0, 2, renderRate, blockSize);
    p.prepareToPlay (renderRate, blockSize);
    p.getCustomData().setProperty (ids::POLY_TOTAL, 8, nullptr);
    p.rebuildVoices();

    configure (Setup { p });

    // What the message thread's timers would do after the changes, done now.
    p.getOscillator (0)->rebuildPlayBuffer();
    p.getOscillator (1)->rebuildPlayBuffer();
    p.getGlobalVoice()->scanModMatrix();

    Render result;
    result.frames.reserve (referenceValuesPerCase);

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           juce::MidiBuffer midi;
                           const int notes[] = { 48, 55, 60, 67 };

                           for (int b = 0; b < heldBlocks + releasedBlocks; ++b)
                           {
                               midi.clear();

                               for (size_t n = 0; n < std::size (notes); ++n)
                               {
                                   if (b == 0)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, notes[n], (juce::uint8) (70 + 15 * n)), (int) n * 3);
                                   else if (b == heldBlocks)
                                       midi.addEvent (juce::MidiMessage::noteOff (1, notes[n]), (int) n * 5);
                               }

                               buffer.clear();
                               p.processBlock (buffer, midi);

                               for (int ch = 0; ch < 2; ++ch)
                               {
                                   result.hash = fnv1a (result.hash, buffer.getReadPointer (ch), sizeof (float) * (size_t) blockSize);
                                   result.peak = std::max (result.peak, buffer.getMagnitude (ch, 0, blockSize));
                               }

                               for (int i = 0; i < blockSize; i += referenceStep)
                                   for (int ch = 0; ch < 2; ++ch)
                                       result.frames.push_back (buffer.getSample (ch, i));
                           } });
    audio.join();
    return result;
}

struct GoldenCase
{
    const char* name;
    std::function<void (const Setup&)> configure;
};

std::vector<GoldenCase> goldenCases()
{
    using namespace ModSource;
    using namespace ModDestination;
    std::vector<GoldenCase> cases;

    cases.push_back ({ "defaultPreset", [] (const Setup&) {} });

    // Both oscillators in POLY with unison 9, filters in series with modulated cutoffs, every
    // voice effect, 20 matrix amounts.
    cases.push_back ({ "heavyPatch", [] (const Setup& s)
                       {
                           s.property (ids::WAV_MODE1, "1");
                           s.property (ids::WAV_MODE2, "1");
                           s.parameter (ids::UNI_AMT1, 9.0f);
                           s.parameter (ids::UNI_AMT2, 9.0f);
                           s.property (ids::FILTER_ROUTING, "1");
                           s.property (ids::VOICE_FX_ORDER, "1");
                           s.voiceEffects();
                           s.parameter (ids::NOISE_LEVEL1, 0.1f);
                           s.parameter (ids::NOISE_LEVEL2, 0.1f);
                           const std::pair<int, int> routes[] = { { lfo1, cut1 }, { lfo2, cut2 }, { filterEnvelope, cut1 }, { filterEnvelope, cut2 }, { velocity, volume }, { key, cut1 }, { modWheel, reso1 }, { lfo3, pitch1 }, { lfo4, pitch2 }, { envelope3, oscMix }, { envelope4, filterMix }, { noise, saturation }, { lfo1, bitReduction }, { lfo2, detune1 }, { lfo3, detune2 }, { aftertouch, start1 }, { lfo4, pulseWidth1 }, { envelope3, decimateAmount }, { lfo1, freqLfo3 }, { constant, levelLfo1 } };

                           for (const auto& [source, destination] : routes)
                               s.amount (source, destination, 0.4f);
                       } });

    for (int mode = 1; mode <= 9; ++mode)
        cases.push_back ({ "waveMode", [mode] (const Setup& s)
                           {
                               s.property (ids::WAV_MODE1, juce::String (mode));
                               s.property (ids::WAV_MODE2, juce::String (10 - mode));
                               s.parameter (ids::UNI_AMT1, 3.0f);
                           } });

    cases.push_back ({ "lofiOscillatorWithFm", [] (const Setup& s)
                       {
                           s.property (ids::WAV_MODE1, "9");
                           s.property (ids::WAV_MODE2, "9");
                           s.parameter (ids::TRIOSC_FM_VOL1, 0.5f);
                           s.parameter (ids::TRIOSC_FM_VOL2, 0.5f);
                           s.parameter (ids::TRIOSC_FM_FREQ1, 0.3f);
                           s.parameter (ids::TRIOSC_FM_FREQ2, 0.3f);
                       } });

    // Every routing, each with its own pair of filter types, so both filters meet every type.
    const int types[] = { 1, 3, 4, 5, 6, 7 };

    for (int routing = 1; routing <= 9; ++routing)
        cases.push_back ({ "filterRouting", [routing, types] (const Setup& s)
                           {
                               s.property (ids::FILTER_ROUTING, juce::String (routing));
                               s.property (ids::FIL_MODE1, types[routing % 6]);
                               s.property (ids::FIL_MODE2, types[(routing + 3) % 6]);
                               s.parameter (ids::FILTER_MIX, 0.3f);
                               s.amount (lfo1, cut1, 0.3f);
                               s.amount (filterEnvelope, cut2, -0.4f);
                               s.voiceEffects();
                           } });

    for (int order = 1; order <= 20; ++order)
        cases.push_back ({ "voiceEffectOrder", [order] (const Setup& s)
                           {
                               s.property (ids::VOICE_FX_ORDER, juce::String (order));
                               s.voiceEffects();
                           } });

    cases.push_back ({ "matrixRoutes", [] (const Setup& s)
                       {
                           s.amount (lfo1, cut1, 0.5f);
                           s.amount (lfo2, pitch1, -0.2f);
                           s.amount (lfo3, oscMix, 0.7f);
                           s.amount (lfo4, pulseWidth2, 0.3f);
                           s.amount (envelope3, cut2, -0.6f);
                           s.amount (envelope4, timeEnv1, 0.4f);
                           s.amount (filterEnvelope, reso1, 0.8f);
                           s.amount (velocity, volume, -0.5f);
                           s.amount (velocity, saturation, 0.9f);
                           s.amount (key, detune1, 0.25f);
                       } });

    // Play positions in every wrap: backwards through the loop, to the sample's end and its
    // start without a loop, and wave-scan members each in its own frame or all in one.
    cases.push_back ({ "reversePlay", [] (const Setup& s)
                       {
                           s.property (ids::WAV_MODE2, "8");
                           s.parameter (ids::UNI_AMT1, 5.0f);
                           s.parameter (ids::UNI_AMT2, 4.0f);
                           s.parameter (ids::PITCH_RATE, -3.0f);
                       } });

    for (const float rate : { 12.0f, -12.0f })
        cases.push_back ({ "unloopedPlay", [rate] (const Setup& s)
                           {
                               s.parameter (ids::ENABLE_LOOP1, 0.0f);
                               s.parameter (ids::ENABLE_LOOP2, 0.0f);
                               s.parameter (ids::UNI_AMT1, 3.0f);
                               s.parameter (ids::PITCH_RATE, rate);
                           } });

    for (const float stack : { 1.0f, 0.0f })
        cases.push_back ({ "waveScanStack", [stack] (const Setup& s)
                           {
                               s.property (ids::WAV_MODE1, "8");
                               s.property (ids::WAV_MODE2, "8");
                               s.parameter (ids::WAVESCAN_STACK1, stack);
                               s.parameter (ids::WAVESCAN_STACK2, stack);
                               s.parameter (ids::UNI_AMT1, 7.0f);
                               s.parameter (ids::UNI_AMT2, 2.0f);
                               s.parameter (ids::PITCH_RATE, 5.0f);
                               s.amount (ModSource::lfo1, pulseWidth1, 0.6f);
                           } });

    // Both oscillators turned apart by the stereo spread, one way and the other.
    for (const float spread : { 0.35f, -0.6f })
        cases.push_back ({ "oscSpread", [spread] (const Setup& s)
                           { s.parameter (ids::OSC_SPREAD, spread); } });

    // The lo-fi oscillator with its pulse width, waveform levels and FM moved by the matrix
    // (its module reads those destinations itself, sample by sample).
    cases.push_back ({ "lofiOscillatorModulated", [] (const Setup& s)
                       {
                           s.property (ids::WAV_MODE1, "9");
                           s.property (ids::WAV_MODE2, "9");
                           s.parameter (ids::TRIOSC_FM_VOL1, 0.5f);
                           s.parameter (ids::TRIOSC_FM_FREQ1, 0.3f);
                           s.amount (ModSource::lfo1, pulseWidth1, 0.6f);
                           s.amount (ModSource::lfo2, fmLevel1, 0.5f);
                           s.amount (ModSource::envelope3, saw2, 0.7f);
                           s.amount (ModSource::lfo3, fmFreq2, 0.4f);
                       } });

    return cases;
}

// The reference hashes, one per case in the order goldenCases makes them. The g++ release build
// and the clang sanitizer build render the same bytes; should a compiler ever differ, keep its
// references apart under its own predefined macro.
constexpr std::uint64_t referenceHashes[] = {
    0xf8fe396bc35af8b1,
    0xdced6b47c34e978d,
    0x4561b19a8c182725,
    0xb785f0fbf363e539,
    0x4eba6782aae99fbd,
    0xbd1ef1c4667e0711,
    0xd65c1e37ea74abc5,
    0xf2263f07993e6ab1,
    0xe274ea47dbe7a9d5,
    0xc44f004276b5bb49,
    0xd7627e9f38ca4579,
    0x134f27ae797f69a1,
    0x59925a30267800a5,
    0x1fe7e0dbea5d18e9,
    0x1e02e0ec5a4a29d9,
    0x230af5d37787c9f5,
    0x27ce3b3f3f5e4129,
    0xc401b40818125a01,
    0x8347777c684857f5,
    0x7a1f34acaafb0d55,
    0xb3d253eb820a8fc1,
    0x451451ff364ba24d,
    0x5b27a009ce72a9e9,
    0xe18a3ee1225099c5,
    0x54e49d269c16a85,
    0xcd324f556e5d4b59,
    0xc6e24e14b12cb489,
    0xb58cc2e0c615fa9,
    0x9b3ec9ad40c2beed,
    0x554b2e684284bee1,
    0x3726fd8b3ad040ed,
    0x5757668aae1d309d,
    0x3ef03f89161e30d9,
    0xa85f0399e4287cd5,
    0x369ffdb6cec431a9,
    0xc6528a7653fb00c5,
    0xed086f0e20495fa1,
    0x58c5d284f7f920e1,
    0x7402ba3359b05215,
    0xbdce94b7a50f48d9,
    0x2c3e1fea4766b679,
    0x6dcf2b8f538802a5,
    0xea3cc69cd405f055,
    0x73be644a0dbfd151,
    0xaccabf577e017ecd,
    0xc2df002f15295f96,
    0x4ff6154ba51e0483,
    0x547192e5dcc018a9,
    0x1d5a7cfe27df1dfc,
    0x6eb28d1cf508604d
};
} // namespace

TEST (GoldenRender, everyPatchRendersItsReferenceBytes)
{
    // The system maths library picks its sin, pow and exp code by processor feature; the
    // references were rendered with its FMA/AVX2 variants, which may differ in the last bit
    // from the others.
    __builtin_cpu_init();
    if (! (__builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2")))
        GTEST_SKIP() << "the references were rendered on a processor with FMA and AVX2";

    ScopedTestHome home;
    const auto cases = goldenCases();
    ASSERT_EQ (cases.size(), std::size (referenceHashes));

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto result = render (c.configure);

        const auto expected = i < std::size (referenceHashes) ? referenceHashes[i] : 0;

        EXPECT_GT (result.peak, 0.0f) << c.name << " (case " << i << ") is silent";
        EXPECT_EQ (result.hash, expected) << c.name << " (case " << i << "): 0x" << std::hex << result.hash;
    }
}

namespace
{
// The largest distance any output value may have from the exact engine's reference render.
// The fast elementary functions stay within 1e-6 of the standard ones (most far closer); the
// voice's gains, resonant filters, the sum of voices and the effects after them carry that to
// at most 6.9e-6 in these patches. 3e-5 (-90 dB of full scale) leaves room for that, while a
// wrong coefficient or a lost stage fails.
constexpr float referenceBound = 3.0e-5f;

juce::File referenceFile() { return juce::File (QUARNEL_TEST_SOURCE_DIR).getChildFile ("unit/engine/synth/GoldenRenderReference.f32"); }

void writeReferences (const juce::File& file, const std::vector<Render>& renders)
{
    juce::MemoryBlock data;

    for (const auto& r : renders)
        data.append (r.frames.data(), sizeof (float) * r.frames.size());

    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize())) << file.getFullPathName();
}
} // namespace

TEST (GoldenRender, everyPatchStaysNearItsReferenceRender)
{
    ASSERT_FALSE (juce::ByteOrder::isBigEndian()) << "the reference file holds little-endian floats";

    ScopedTestHome home;
    const auto cases = goldenCases();
    std::vector<Render> renders;

    for (const auto& c : cases)
        renders.push_back (render (c.configure));

    if (const char* target = std::getenv ("QUARNEL_WRITE_GOLDEN"))
    {
        writeReferences (juce::File (juce::String (target)), renders);
        GTEST_SKIP() << "reference renders written to " << target;
    }

    juce::MemoryBlock data;
    ASSERT_TRUE (referenceFile().loadFileAsData (data)) << referenceFile().getFullPathName();
    constexpr auto caseBytes = sizeof (float) * referenceValuesPerCase;
    ASSERT_EQ (data.getSize() % caseBytes, 0u);
    const auto referenceCases = data.getSize() / caseBytes;
    ASSERT_LE (referenceCases, cases.size()) << "the reference file holds more cases than the list";

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& frames = renders[i].frames;
        ASSERT_EQ (frames.size(), referenceValuesPerCase);

        if (i >= referenceCases)
        {
            std::printf ("%-22s case %2zu  no reference render: guarded by its hash alone\n", cases[i].name, i);
            continue;
        }

        float largest = 0.0f;

        for (size_t v = 0; v < referenceValuesPerCase; ++v)
        {
            float reference;
            std::memcpy (&reference, static_cast<const char*> (data.getData()) + sizeof (float) * (i * referenceValuesPerCase + v), sizeof (float));
            const auto difference = std::abs (frames[v] - reference);
            largest = std::isnan (difference) ? INFINITY : std::max (largest, difference);
        }

        std::printf ("%-22s case %2zu  peak %.3f  largest difference %.3g\n", cases[i].name, i, (double) renders[i].peak, (double) largest);
        EXPECT_LE (largest, referenceBound) << cases[i].name << " (case " << i << ")";
    }
}
