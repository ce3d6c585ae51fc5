#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
const juce::Identifier mode1 { ids::FIL_MODE1 };
const juce::Identifier mode2 { ids::FIL_MODE2 };
constexpr double rate = 44100.0;

struct FilterStereoFixture : public ::testing::Test
{
    // An empty parameter state: the filter only keeps it, GlobalVoice only needs its cutoff table here.
    NullAudioProcessor processor;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters =
        std::make_shared<juce::AudioProcessorValueTreeState> (processor, nullptr, "Parameters", juce::AudioProcessorValueTreeState::ParameterLayout());
    juce::ValueTree customData { ids::CUSTOM_DATA };
    std::shared_ptr<GlobalVoice> globalVoice =
        std::make_shared<GlobalVoice> (parameters, customData, std::make_shared<std::vector<double>> (128, 0.0), juce::ValueTree ("DATA"), std::vector<ModMatrixRow> (28), juce::ValueTree (ids::MOD_MATRIX_INDEX));

    FilterStereoFixture() { globalVoice->rebuildCutoffTable (rate); }

    // Built, prepared, reset and typed as the voice does.
    std::unique_ptr<ZQ_FilterStereo> make (int type, const juce::Identifier& property = mode1)
    {
        auto f = std::make_unique<ZQ_FilterStereo> (parameters, rate, globalVoice, customData, property);
        f->prepare (rate);
        f->reset();
        f->setType (type);
        return f;
    }

    // Runs a sine (or DC when hz is 0) through the filter with fixed cutoff and resonance and
    // returns the largest output over the last `measure` samples of the left channel.
    static float peakOutput (ZQ_FilterStereo& f, double cutoff, double reso, double hz, int total = 44100, int measure = 4410)
    {
        float peak = 0.0f;

        for (int i = 0; i < total; ++i)
        {
            const float x = hz > 0.0 ? (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate) : 1.0f;
            float l = x, r = x;
            f.setCutoffAndResonance (cutoff, reso);
            f.processSample (l, r);
            EXPECT_EQ (l, r);

            if (i >= total - measure)
                peak = std::max (peak, std::abs (l));
        }

        return peak;
    }
};
} // namespace

TEST_F (FilterStereoFixture, passTypesGiveTwiceTheInput)
{
    for (int type : { 1, 2, 0, 8, -3 })
    {
        SCOPED_TRACE (type);
        auto f = make (type);

        for (float x : { 0.25f, -0.6f, 0.0f, 1.5f })
        {
            float l = x, r = -x * 0.5f;
            f->setCutoffAndResonance (0.3, 0.5);
            f->processSample (l, r);
            EXPECT_EQ (l, 2.0f * x);
            EXPECT_EQ (r, -x);
        }
    }
}

// The fourth-order low-pass passes DC at 0.5 x (4 - 2.9 x resonance).
TEST_F (FilterStereoFixture, lowPass24DcGainFollowsTheResonance)
{
    struct Case
    {
        double reso;
        float gain;
    };

    for (auto c : { Case { 0.0, 2.0f }, Case { 0.1, 1.855f }, Case { 1.0, 0.55f } })
    {
        SCOPED_TRACE (c.reso);
        auto f = make (ZQ_FilterStereo::lowPass24);
        EXPECT_NEAR (peakOutput (*f, 0.5, c.reso, 0.0), c.gain, 1.0e-3f);
    }
}

TEST_F (FilterStereoFixture, biquadResponsesAtDcAndAtTheCutoff)
{
    const double cutoff = 0.6;
    const double hz = globalVoice->getCutoffFrequency ((float) cutoff);

    struct Case
    {
        int type;
        double reso, inputHz;
        float expected, tolerance;
    };

    const Case cases[] = {
        { ZQ_FilterStereo::lowPass, 0.1, 0.0, 2.0f, 1.0e-3f },
        { ZQ_FilterStereo::highPass, 0.1, 0.0, 0.0f, 1.0e-3f },
        { ZQ_FilterStereo::bandPass, 1.0, hz, 16.0f, 0.05f }, // gain Q = 8 at the centre, doubled
        { ZQ_FilterStereo::bandPass, 0.025, hz, 0.4f, 0.01f }, // lowest resonance: Q 0.2
        { ZQ_FilterStereo::notch, 0.5, hz, 0.0f, 0.02f },
        { ZQ_FilterStereo::notch, 0.5, 0.0, 2.0f, 1.0e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " reso " << c.reso << " Hz " << c.inputHz);
        auto f = make (c.type);
        EXPECT_NEAR (peakOutput (*f, cutoff, c.reso, c.inputHz), c.expected, c.tolerance);
    }
}

// 0.99 and 1 both ask for more than 0.45 x 44100 Hz; 0 and 0.01 both ask for less than 44.1 Hz,
// which only the fourth-order type raises.
TEST_F (FilterStereoFixture, cutoffLimits)
{
    ASSERT_GT (globalVoice->getCutoffFrequency (0.99f), 0.45f * (float) rate);
    ASSERT_LT (globalVoice->getCutoffFrequency (0.01f), 0.001f * (float) rate);

    const auto response = [this] (int type, double cutoff)
    {
        auto f = make (type);
        std::vector<float> out;

        for (int i = 0; i < 64; ++i)
        {
            float l = (i % 7 == 0) ? 1.0f : -0.3f, r = l;
            f->setCutoffAndResonance (cutoff, 0.3);
            f->processSample (l, r);
            out.push_back (l);
        }

        return out;
    };

    for (int type : { 3, 4, 5, 6, 7 })
    {
        SCOPED_TRACE (type);
        EXPECT_EQ (response (type, 0.99), response (type, 1.0));
        EXPECT_NE (response (type, 0.9), response (type, 1.0));
    }

    EXPECT_EQ (response (ZQ_FilterStereo::lowPass24, 0.0), response (ZQ_FilterStereo::lowPass24, 0.01));
    EXPECT_NE (response (ZQ_FilterStereo::lowPass, 0.0), response (ZQ_FilterStereo::lowPass, 0.01));
}

// Resonance 0 reaches the filter from a voice whose destinations have not been set yet.
TEST_F (FilterStereoFixture, resonanceZeroStaysFinite)
{
    for (int type : { 3, 4, 5, 6, 7 })
    {
        SCOPED_TRACE (type);
        auto f = make (type);

        for (int i = 0; i < 256; ++i)
        {
            float l = std::sin ((float) i), r = 1.0f;
            f->setCutoffAndResonance (0.5, 0.0);
            f->processSample (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i;
        }
    }
}

TEST_F (FilterStereoFixture, aTypeChangeClearsOnlyTheFilterThatFollowsIt)
{
    customData.setProperty (mode1, 7, nullptr);
    customData.setProperty (mode2, 3, nullptr);

    auto first = make (7, mode1);
    auto second = make (3, mode2);
    auto secondUntouched = make (3, mode2); // the same input, no change in between

    const auto step = [] (ZQ_FilterStereo& f, float x)
    {
        float l = x, r = x;
        f.setCutoffAndResonance (0.4, 0.5);
        f.processSample (l, r);
        return l;
    };

    for (int i = 0; i < 100; ++i)
    {
        step (*first, 1.0f);
        step (*second, 1.0f);
        step (*secondUntouched, 1.0f);
    }

    customData.setProperty (mode1, 4, nullptr); // high-pass from now on

    EXPECT_EQ (first->getType(), 7) << "applied by the audio thread at the next cutoff update";

    // With cleared memory the first output of a high-pass is b0 x 2 x input: the same as a
    // fresh high-pass.
    auto freshHighPass = make (4);
    EXPECT_EQ (step (*first, 1.0f), step (*freshHighPass, 1.0f));
    EXPECT_EQ (first->getType(), 4);

    EXPECT_EQ (second->getType(), 3);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (step (*first, 0.5f), step (*freshHighPass, 0.5f));
        EXPECT_EQ (step (*second, 0.5f), step (*secondUntouched, 0.5f));
    }

    customData.removeProperty (mode1, nullptr); // a missing property reads as 0: a pass type
    EXPECT_EQ (step (*first, 0.5f), 1.0f);
    EXPECT_EQ (first->getType(), 0);
}

// A type change that lands between a voice's cutoff update and its sample waits for the next
// update: that sample still has the old type's coefficients, not none.
TEST_F (FilterStereoFixture, aTypeChangeBetweenCutoffAndSampleLeavesNoSilentSample)
{
    auto f = make (ZQ_FilterStereo::lowPass);
    auto reference = make (ZQ_FilterStereo::lowPass);

    for (auto* filter : { f.get(), reference.get() })
        filter->setCutoffAndResonance (0.5, 0.5);

    customData.setProperty (juce::Identifier (ids::FIL_MODE1), (int) ZQ_FilterStereo::highPass, nullptr);

    float l = 1.0f, r = 1.0f, refL = 1.0f, refR = 1.0f;
    f->processSample (l, r);
    reference->processSample (refL, refR);
    EXPECT_NE (l, 0.0f);
    EXPECT_EQ (l, refL);

    f->setCutoffAndResonance (0.5, 0.5);
    EXPECT_EQ (f->getType(), (int) ZQ_FilterStereo::highPass);
}

// setType and reset clear the biquad's coefficients: without a new cutoff it stays silent.
TEST_F (FilterStereoFixture, aBiquadIsSilentAfterResetUntilItsNextCutoff)
{
    auto f = make (ZQ_FilterStereo::lowPass);
    f->setCutoffAndResonance (0.5, 0.5);

    float l = 1.0f, r = 1.0f;
    f->processSample (l, r);
    EXPECT_NE (l, 0.0f);

    f->reset();
    l = r = 1.0f;
    f->processSample (l, r);
    EXPECT_EQ (l, 0.0f);

    f->setCutoffAndResonance (0.5, 0.5); // unchanged values, yet the coefficients come back
    l = r = 1.0f;
    f->processSample (l, r);
    EXPECT_NE (l, 0.0f);
}

// Unchanged cutoff and resonance keep the coefficients in force; a new type (from a pass type
// too) or a new sample rate must still recompute them from the same values.
TEST_F (FilterStereoFixture, unchangedCutoffAndResonanceFollowATypeOrRateChange)
{
    const auto step = [] (ZQ_FilterStereo& f, float x)
    {
        float l = x, r = -x;
        f.setCutoffAndResonance (0.45, 0.6);
        f.processSample (l, r);
        return std::make_pair (l, r);
    };

    struct Case
    {
        int from, to;
    };

    for (auto c : { Case { 1, 3 }, Case { 0, 7 }, Case { 3, 7 }, Case { 7, 5 }, Case { 4, 6 } })
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        customData.setProperty (mode1, c.from, nullptr);
        auto f = make (c.from);

        for (int i = 0; i < 50; ++i)
            step (*f, 0.7f);

        customData.setProperty (mode1, c.to, nullptr);
        auto fresh = make (c.to);

        for (int i = 0; i < 20; ++i)
            ASSERT_EQ (step (*f, 0.3f * (float) i), step (*fresh, 0.3f * (float) i)) << "sample " << i;
    }

    // A new rate rebuilds the cutoff table and prepares every filter (prepareToPlay).
    const double newRate = 96000.0;
    auto f = make (ZQ_FilterStereo::lowPass24);
    for (int i = 0; i < 50; ++i)
        step (*f, 0.7f);

    globalVoice->rebuildCutoffTable (newRate);
    f->prepare (newRate);

    ZQ_FilterStereo fresh (parameters, newRate, globalVoice, customData, mode1);
    fresh.prepare (newRate);
    fresh.setType (ZQ_FilterStereo::lowPass24);

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (step (*f, 0.3f * (float) i), step (fresh, 0.3f * (float) i)) << "sample " << i;
}
