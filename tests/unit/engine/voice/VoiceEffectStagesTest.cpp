#include "engine/voice/VoiceEffectStages.h"
#include "engine/modulation/ModulationIndices.h"
#include "processor/RandomSources.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace
{
struct VoiceEffectsFixture : public ::testing::Test
{
    std::shared_ptr<std::vector<double>> destinations = std::make_shared<std::vector<double>> (72, 0.0);

    std::unique_ptr<VoiceEffectStages> make (int order = 1)
    {
        auto fx = std::make_unique<VoiceEffectStages> (destinations, order);
        fx->prepare (44100.0);
        return fx;
    }
};

using Stage = VoiceEffectStages::Stage;

Stage stageNamed (const juce::String& name)
{
    if (name == "DEC")
        return &VoiceEffectStages::decimateStage;
    if (name == "BD")
        return &VoiceEffectStages::bitReduceStage;
    if (name == "SAT")
        return &VoiceEffectStages::saturateStage;
    ADD_FAILURE() << "unknown stage " << name;
    return &VoiceEffectStages::bypassStage;
}

template <typename Fn>
void onFreshThread (Fn fn)
{
    std::thread t (fn);
    t.join();
}
} // namespace

// The editor's labels, in id order. Stages before F run before the filters from the first pre
// slot on; stages after F run after them and end in the last post slot.
TEST_F (VoiceEffectsFixture, everyOrderFillsTheSlotsItsLabelNames)
{
    const juce::StringArray labels { "DEC | BD | SAT | F", "DEC | BD | F | SAT", "DEC | F | BD | SAT", "F | DEC | BD | SAT", "DEC | SAT | BD | F", "DEC | SAT | F | BD", "DEC | F | SAT | BD", "F | DEC | SAT | BD", "SAT | BD | DEC | F", "SAT | BD | F | DEC", "SAT | F | DEC | BD", "F | SAT | DEC | BD", "BD | DEC | SAT | F", "BD | DEC | F | SAT", "BD | F | DEC | SAT", "F | BD | DEC | SAT", "BD | SAT | DEC | F", "BD | SAT | F | DEC", "BD | F | SAT | DEC", "F | BD | SAT | DEC" };
    ASSERT_EQ (labels.size(), VoiceEffectStages::numOrders);

    auto fx = make (0);

    for (int id = 1; id <= 20; ++id)
    {
        SCOPED_TRACE (labels[id - 1]);
        auto names = juce::StringArray::fromTokens (labels[id - 1], "|", "");
        names.trim();
        const int f = names.indexOf ("F");

        std::array<Stage, 3> pre, post;
        pre.fill (&VoiceEffectStages::bypassStage);
        post.fill (&VoiceEffectStages::bypassStage);

        for (int i = 0; i < f; ++i)
            pre[(size_t) i] = stageNamed (names[i]);

        for (int i = f + 1; i < names.size(); ++i)
            post[(size_t) (3 - (names.size() - i))] = stageNamed (names[i]);

        fx->requestOrder (id);
        fx->updateVoiceFxOrder();

        for (int slot = 0; slot < 3; ++slot)
        {
            EXPECT_TRUE (fx->getPreStage (slot) == pre[(size_t) slot]) << "pre slot " << slot;
            EXPECT_TRUE (fx->getPostStage (slot) == post[(size_t) slot]) << "post slot " << slot;
        }
    }
}

TEST_F (VoiceEffectsFixture, ordersOutsideOneToTwentyRunNoStageNotEvenSaturation)
{
    for (int order : { 0, 21, -1, 1000 })
    {
        SCOPED_TRACE (order);
        auto fx = make (order);
        fx->setSaturation (1.0f);
        fx->setBitDepth (1.0f);
        fx->setBitMix (1.0f);
        (*destinations)[ModDestination::decimateAmount] = 1.0;

        for (int slot = 0; slot < 3; ++slot)
        {
            EXPECT_TRUE (fx->getPreStage (slot) == &VoiceEffectStages::bypassStage);
            EXPECT_TRUE (fx->getPostStage (slot) == &VoiceEffectStages::bypassStage);
        }

        float l = 0.3f, r = -0.7f;
        fx->runPreStages (l, r);
        fx->runPostStages (l, r);
        EXPECT_EQ (l, 0.3f);
        EXPECT_EQ (r, -0.7f);
    }
}

TEST_F (VoiceEffectsFixture, aRequestedOrderTakesEffectOnlyWhenTheAudioThreadAppliesIt)
{
    auto fx = make (1);
    EXPECT_TRUE (fx->getPreStage (0) == &VoiceEffectStages::decimateStage);

    fx->requestOrder (4);
    EXPECT_TRUE (fx->getPreStage (0) == &VoiceEffectStages::decimateStage);
    EXPECT_EQ (fx->getOrderInForce(), 1);

    fx->updateVoiceFxOrder();
    EXPECT_EQ (fx->getOrderInForce(), 4);
    EXPECT_TRUE (fx->getPreStage (0) == &VoiceEffectStages::bypassStage);
    EXPECT_TRUE (fx->getPostStage (0) == &VoiceEffectStages::decimateStage);
}

// Order 4 (F | DEC | BD | SAT): nothing before the filters, then decimation, bit reduction and
// saturation in this order.
TEST_F (VoiceEffectsFixture, postStagesRunInSlotOrder)
{
    auto fx = make (4);
    auto reference = make (0);

    for (auto* v : { fx.get(), reference.get() })
    {
        v->setSaturation (0.3f);
        v->setBitDepth (3.0f);
        v->setBitMix (1.0f);
    }
    (*destinations)[ModDestination::decimateAmount] = 0.5;

    for (int i = 0; i < 20; ++i)
    {
        const float in = std::sin ((float) i * 0.3f) * 0.8f;
        float l = in, r = -in;
        fx->runPreStages (l, r);
        EXPECT_EQ (l, in);
        fx->runPostStages (l, r);

        float el = in, er = -in;
        reference->decimateStage (el, er);
        reference->bitReduceStage (el, er);
        reference->saturateStage (el, er);
        EXPECT_EQ (l, el) << "sample " << i;
        EXPECT_EQ (r, er) << "sample " << i;
    }
}

// A new value is taken every holdLength + 2 samples: 4 at DECI FREQ 0, 29 at 1, 16 at 0.5.
TEST_F (VoiceEffectsFixture, decimatorHoldsEachTakenValueForItsHoldLength)
{
    struct Case
    {
        double freq;
        int period;
    };

    for (auto c : { Case { 0.0, 4 }, Case { 1.0, 29 }, Case { 0.5, 16 } })
    {
        SCOPED_TRACE (c.freq);
        auto fx = make (1);
        (*destinations)[ModDestination::decimateAmount] = 1.0;
        (*destinations)[ModDestination::decimateFreq] = c.freq;

        float heldL = 0.0f, heldR = 0.0f;

        for (int i = 0; i < 100; ++i)
        {
            const float inL = 0.01f * (float) (i + 1);
            const float inR = -0.02f * (float) (i + 1);

            if (i % c.period == 0)
            {
                heldL = heldL * 0.25f + inL; // a leaky hold: a quarter of the previous value stays
                heldR = heldR * 0.25f + inR;
            }

            float l = inL, r = inR;
            fx->decimateStage (l, r);
            ASSERT_FLOAT_EQ (l, heldL) << "sample " << i;
            ASSERT_FLOAT_EQ (r, heldR) << "sample " << i;
        }
    }
}

// The hold length is worked out again whenever the amount changes (and only then).
TEST (Decimator, holdLengthFollowsEveryChangeOfTheAmount)
{
    Decimator d;
    d.prepare (44100.0);

    for (const float amount : { 0.5f, 0.5f, 1.0f, 0.0f, 0.3f, 0.3f, 0.5f })
    {
        d.decimateSample (0.1f, amount);
        EXPECT_EQ (d.holdLength, (int) ((float) (amount * 22050.0 / 44100.0) * 50.0f + 2.0f)) << amount;
    }
}

TEST_F (VoiceEffectsFixture, decimationMixesByDeciAmountAndIsOffAtZero)
{
    auto fx = make (1);
    (*destinations)[ModDestination::decimateFreq] = 0.0;

    (*destinations)[ModDestination::decimateAmount] = 0.0;
    float l = 0.4f, r = -0.4f;
    fx->decimateStage (l, r);
    EXPECT_EQ (l, 0.4f);
    EXPECT_EQ (r, -0.4f);
    EXPECT_EQ (fx->getDecimator (0).holdCounter, 81) << "an inactive stage does not step the decimators";

    (*destinations)[ModDestination::decimateAmount] = 0.25;
    fx->decimateStage (l, r); // takes 0.4 / -0.4
    l = 0.8f;
    r = 0.0f;
    fx->decimateStage (l, r);
    EXPECT_FLOAT_EQ (l, 0.75f * 0.8f + 0.25f * 0.4f);
    EXPECT_FLOAT_EQ (r, 0.25f * -0.4f);
}

TEST_F (VoiceEffectsFixture, bitReductionQuantisesToItsSteps)
{
    struct Case
    {
        float depth, mix, in, expected;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, 0.1f, 0.125f }, // 1 step: multiples of 1/16
        { 1.0f, 1.0f, -0.03f, 0.0f },
        { 1.0f, 1.0f, 0.97f, 1.0f },
        { 4.0f, 1.0f, 0.1f, 24.0f / 240.0f }, // 15 steps: multiples of 1/240
        { 4.0f, 1.0f, 0.0979f, 23.0f / 240.0f },
        { 16.0f, 1.0f, 0.123456f, std::round (0.123456f * 16.0f * 65535.0f) / 65535.0f * 0.0625f },
        { 1.0f, 0.5f, 0.1f, 0.5f * 0.125f + 0.5f * 0.1f }, // half wet
        { 1.0f, 0.0f, 0.1f, 0.1f }, // RED_MIX 0 leaves the signal
        { 1.0f, 0.000009f, 0.1f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "depth " << c.depth << " mix " << c.mix << " in " << c.in);
        auto fx = make (1);
        fx->setBitDepth (c.depth);
        fx->setBitMix (c.mix);
        float l = c.in, r = -c.in;
        fx->bitReduceStage (l, r);
        EXPECT_NEAR (l, c.expected, 1.0e-6f);
        EXPECT_NEAR (r, -c.expected, 1.0e-6f);
    }
}

// A voice whose destinations were never applied has BIT RED 0: no quantisation step at all.
TEST_F (VoiceEffectsFixture, bitDepthZeroStaysFinite)
{
    auto fx = make (1);
    auto lowest = make (1);
    fx->setBitMix (1.0f);
    fx->setBitDepth (0.0f);
    lowest->setBitDepth (0.01f);
    lowest->setBitMix (1.0f);

    for (float x : { 0.0f, 0.2f, -0.9f, 5.0f, 100.0f })
    {
        float l = x, r = -x, el = x, er = -x;
        fx->bitReduceStage (l, r);
        lowest->bitReduceStage (el, er);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r)) << x;
        EXPECT_EQ (l, el) << x;
        EXPECT_EQ (r, er) << x;
    }
}

TEST_F (VoiceEffectsFixture, saturationShapesEvenAtAmountZero)
{
    auto fx = make (1);

    fx->setSaturation (0.0f);
    float l = 0.5f, r = -2.0f;
    fx->saturateStage (l, r);
    EXPECT_FLOAT_EQ (l, std::tanh (0.5f));
    EXPECT_FLOAT_EQ (r, std::tanh (-2.0f));

    fx->setSaturation (1.0f); // drive 201, gain 0.01
    l = 0.5f;
    r = -0.001f;
    fx->saturateStage (l, r);
    EXPECT_FLOAT_EQ (l, std::tanh (100.5f) * 0.01f);
    EXPECT_FLOAT_EQ (r, std::tanh (-0.201f) * 0.01f);

    fx->setSaturation (0.5f); // gain 0.5^64 * 0.99 + 0.01
    l = 0.01f;
    r = 0.0f;
    fx->saturateStage (l, r);
    EXPECT_FLOAT_EQ (l, std::tanh (1.01f) * (float) (std::pow (0.5, 64) * 0.99 + 0.01));

    // The gain's power is taken in double precision: at small amounts single precision is off
    // by several units in the last place (0.001: 0.9385965 instead of 0.9385952).
    for (float amount : { 0.001f, 0.003f, 0.05f })
    {
        fx->setSaturation (amount);
        l = 0.001f;
        r = 0.0f;
        fx->saturateStage (l, r);
        const float gain = (float) std::pow (1.0 - (double) amount, 64.0) * 0.99f + 0.01f;
        EXPECT_EQ (l, std::tanh ((200.0f * amount + 1.0f) * 0.001f) * gain) << amount;
    }
}

// The first draw of a fresh voice-noise generator is 0.6294473 in -1 to 1.
TEST_F (VoiceEffectsFixture, noiseModulatesOrAddsOneDrawToBothChannels)
{
    onFreshThread ([this]
                   {
        auto fx = make (1);
        float l = 0.5f, r = -0.25f;
        fx->applyNoise (-1.0f, l, r); // gain 1 - r
        EXPECT_NEAR (l, 0.5f * (1.0f - 0.6294473f), 1.0e-6f);
        EXPECT_NEAR (r, -0.25f * (1.0f - 0.6294473f), 1.0e-6f); });

    onFreshThread ([this]
                   {
        auto fx = make (1);
        float l = 0.5f, r = -0.25f;
        fx->applyNoise (0.5f, l, r);
        const float n = 0.6294473f * 0.005f * 0.5f;
        EXPECT_NEAR (l, 0.5f + n, 1.0e-7f);
        EXPECT_NEAR (r, -0.25f + n, 1.0e-7f); });

    onFreshThread ([this]
                   {
        auto fx = make (1);
        float l = 0.5f, r = -0.25f;
        fx->applyNoise (0.0f, l, r);
        fx->applyNoise (9.0e-7f, l, r);
        EXPECT_EQ (l, 0.5f);
        EXPECT_EQ (r, -0.25f);
        EXPECT_NEAR (RandomSources::draw (RandomSources::Kind::voiceNoise, -1.0f, 1.0f), 0.6294473f, 1.0e-6f)
            << "an amount within 1e-6 draws nothing"; });
}

// A render call looks its thread's generator up once: the draws are RandomSources::draw's, and
// a call on another thread draws from that thread's generator, not from the last caller's.
TEST_F (VoiceEffectsFixture, renderCallNoiseDrawsFromItsOwnThreadsGenerator)
{
    using RandomSources::Kind;
    std::vector<float> fresh; // the first draws of a thread's generator
    onFreshThread ([&fresh]
                   {
        for (int i = 0; i < 4; ++i)
            fresh.push_back (RandomSources::draw (Kind::voiceNoise, -1.0f, 1.0f)); });

    const auto expectNoise = [] (float amount, float draw, float l, float r)
    {
        const float g = draw * amount + 1.0f, n = draw * 0.005f * amount;
        EXPECT_EQ (l, amount < 0.0f ? 0.5f * g : 0.5f + n) << amount;
        EXPECT_EQ (r, amount < 0.0f ? -0.25f * g : -0.25f + n) << amount;
    };

    auto fx = make (1);
    onFreshThread ([&]
                   {
        fx->updateNoiseSlots (0.1, 0.1);
        const float amounts[] = { -0.7f, 5.0e-7f, 0.3f };
        int used = 0;
        for (int i = 0; i < 3; ++i)
        {
            float l = 0.5f, r = -0.25f;
            fx->runNoise (i % 2, amounts[i], l, r);
            if (std::abs (amounts[i]) > 1.0e-6f)
                expectNoise (amounts[i], fresh[(size_t) used++], l, r);
        }

        // Another thread's call, while this one still holds its generator.
        std::thread other ([&]
                           {
            fx->updateNoiseSlots (0.1, 0.0);
            float l = 0.5f, r = -0.25f;
            fx->runNoise (0, 1.0f, l, r);
            expectNoise (1.0f, fresh[0], l, r); });
        other.join();

        fx->updateNoiseSlots (0.0, -0.1);
        float l = 0.5f, r = -0.25f;
        fx->runNoise (1, -1.0f, l, r);
        expectNoise (-1.0f, fresh[(size_t) used], l, r); });
}

TEST_F (VoiceEffectsFixture, noiseSlotsFollowThePlainNoiseLevels)
{
    auto fx = make (1);
    EXPECT_TRUE (fx->getNoiseSlot (0) == &VoiceEffectStages::bypassNoise);
    EXPECT_TRUE (fx->getNoiseSlot (1) == &VoiceEffectStages::bypassNoise);

    fx->updateNoiseSlots (0.5, 0.0);
    EXPECT_TRUE (fx->getNoiseSlot (0) == &VoiceEffectStages::applyNoise);
    EXPECT_TRUE (fx->getNoiseSlot (1) == &VoiceEffectStages::bypassNoise);

    // A modulated amount cannot add noise to an oscillator whose level is 0.
    float l = 0.5f, r = 0.5f;
    fx->runNoise (1, 1.0f, l, r);
    EXPECT_EQ (l, 0.5f);

    fx->updateNoiseSlots (-1.0e-6, -0.2);
    EXPECT_TRUE (fx->getNoiseSlot (0) == &VoiceEffectStages::bypassNoise);
    EXPECT_TRUE (fx->getNoiseSlot (1) == &VoiceEffectStages::applyNoise);
}

// Bit reduction rounds without the library call; it must give std::round's result bit for bit.
TEST (RoundHalfAwayFromZero, equalsStdRoundEverywhere)
{
    const auto same = [] (float x)
    {
        const float expected = std::round (x), actual = roundHalfAwayFromZero (x);
        return std::memcmp (&expected, &actual, sizeof (float)) == 0 || (std::isnan (expected) && std::isnan (actual));
    };

    // A sweep over every 61st bit pattern: all signs, magnitudes, denormals, infinities, NaN.
    for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += 61)
    {
        float x;
        const auto b = (std::uint32_t) bits;
        std::memcpy (&x, &b, sizeof (float));
        ASSERT_TRUE (same (x)) << "bits 0x" << std::hex << b;
    }

    // Halves and their neighbours, where rounding decides, up to where floats are whole.
    for (float k = 0.0f; k < 8388608.0f; k = k < 64.0f ? k + 1.0f : std::floor (k * 1.37f))
    {
        for (float sign : { 1.0f, -1.0f })
        {
            const float half = sign * (k + 0.5f);
            for (float x : { half, std::nextafter (half, 0.0f), std::nextafter (half, 2.0f * half), sign * k, sign * 0.49999997f })
                ASSERT_TRUE (same (x)) << x;
        }
    }
}

// The stereo and the four-sample bit reduction give, sample by sample, the bits of the
// reduction written out per value (round half away from zero), also where the rounding has
// nothing to do (from 2^23 on, infinities, NaN) and at the halves, where it must round away.
TEST_F (VoiceEffectsFixture, bitReductionSideBySideMatchesItsScalarFormulaBitForBit)
{
    const auto bits = [] (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const float depth : { 1.0f, 3.0f, 16.0f, 40.0f })
    {
        auto fx = make (1);
        fx->setBitDepth (depth);
        fx->setBitMix (0.7f);
        const float steps = (float) (std::pow (2.0, (double) depth) - 1.0);

        const auto expected = [steps] (float x)
        {
            const float q = roundHalfAwayFromZero (x * 16.0f * steps);
            return (q / steps) * 0.0625f * 0.7f + x * 0.3f;
        };

        std::vector<float> inputs { 0.0f, -0.0f, 1.0e30f, -1.0e30f, infinity, -infinity, nan, 1.0e-40f, -1.0e-40f };
        for (int k = -40; k <= 40; ++k)
        {
            inputs.push_back (((float) k + 0.5f) / (16.0f * steps)); // halves (as near as floats get)
            inputs.push_back (std::sin ((float) k * 0.77f) * 1.3f);
        }

        for (size_t i = 0; i + 3 < inputs.size(); ++i)
        {
            float al = inputs[i], ar = inputs[i + 1], bl = inputs[i + 2], br = inputs[i + 3];
            fx->bitReduceStage (al, ar, bl, br);
            float l = inputs[i], r = inputs[i + 1];
            fx->bitReduceStage (l, r);

            const float got[] = { al, ar, bl, br, l, r };
            for (size_t lane = 0; lane < 6; ++lane)
                EXPECT_EQ (bits (got[lane]), bits (expected (inputs[i + lane % 4]))) << "depth " << depth << " input " << inputs[i + lane % 4] << " lane " << lane;
        }
    }
}
