#include "engine/voice/FilterRouting.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "unit/support/NullAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 44100.0;
using Paths = std::array<float, 4>;

// One voice's filters, effect stages and DC blocker, set up alike every time.
struct Chain
{
    Chain (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters, std::shared_ptr<GlobalVoice> globalVoice, std::shared_ptr<std::vector<double>> destinations, int order)
        : stages (destinations, order)
        , filter1 (parameters, rate, globalVoice, juce::ValueTree (ids::CUSTOM_DATA), ids::FIL_MODE1)
        , filter2 (parameters, rate, globalVoice, juce::ValueTree (ids::CUSTOM_DATA), ids::FIL_MODE2)
    {
        stages.prepare (rate);
        stages.setSaturation (0.3f);
        stages.setBitDepth (3.0f);
        stages.setBitMix (0.7f);

        filter1.prepare (rate);
        filter1.setType (ZQ_FilterStereo::lowPass24);
        filter2.prepare (rate);
        filter2.setType (ZQ_FilterStereo::bandPass);
        dcBlocker.prepare (rate);
    }

    // Sample i's filter settings: a cutoff that moves from sample to sample or holds.
    void setFilters (int i, bool moving)
    {
        filter1.setCutoffAndResonance (moving ? 0.4 + 0.001 * i : 0.4, 0.3);
        filter2.setCutoffAndResonance (0.6, 0.5);
    }

    // Sample i's paths A and B.
    static Paths input (int i)
    {
        const float x = std::sin (0.37f * (float) i);
        return { { x, -0.5f * x, 0.8f * x + 0.1f, 0.25f } };
    }

    FilterRouting::Paths paths() { return { stages, filter1, filter2, dcBlocker, filterMix }; }

    static constexpr double filterMix = 0.3;
    VoiceEffectStages stages;
    ZQ_FilterStereo filter1, filter2;
    DcBlocker dcBlocker;
};

// The routings step by step, as their labels read, with the slots of the order in force,
// then the DC blocker.
void referenceRoute (int routing, Chain& c, Paths in, float& left, float& right)
{
    auto& fx = c.stages;
    float al = in[0], ar = in[1], bl = in[2], br = in[3], sl = 0.0f, sr = 0.0f;
    const auto pre = [&fx] (float& l, float& r)
    {
        for (int slot = 0; slot < 3; ++slot)
            (fx.*fx.getPreStage (slot)) (l, r);
    };
    const auto post = [&fx] (float& l, float& r)
    {
        for (int slot = 0; slot < 3; ++slot)
            (fx.*fx.getPostStage (slot)) (l, r);
    };
    const auto weigh = [&]
    {
        al = (float) ((double) al * (1.0 - Chain::filterMix));
        ar = (float) ((double) ar * (1.0 - Chain::filterMix));
        bl = (float) ((double) bl * Chain::filterMix);
        br = (float) ((double) br * Chain::filterMix);
    };
    const auto sum = [&]
    {
        sl = bl + al;
        sr = br + ar;
    };

    if (routing <= 7)
    {
        pre (al, ar);
        pre (bl, br);
    }

    if (routing != 4 && routing != 5)
        weigh();

    switch (routing)
    {
        case 1: // PRE | 1 | 2 | POST
        case 2: // PRE | 2 | 1 | POST
        case 6: // PRE | 1 | POST | 2
        case 7: // PRE | 2 | POST | 1
        {
            // The first filter on its own path (filter 1 on A, filter 2 on B), the other on the sum.
            const bool oneFirst = routing == 1 || routing == 6;
            auto& second = oneFirst ? c.filter2 : c.filter1;
            (oneFirst ? c.filter1 : c.filter2).processSample (oneFirst ? al : bl, oneFirst ? ar : br);
            sum();
            if (routing <= 2)
                second.processSample (sl, sr);
            post (sl, sr);
            if (routing >= 6)
                second.processSample (sl, sr);
            break;
        }
        case 3: // PRE | PARA | POST
            c.filter1.processSample (al, ar);
            c.filter2.processSample (bl, br);
            sum();
            post (sl, sr);
            break;
        case 4: // PRE | 1 | POST
        case 5: // PRE | 2 | POST
            sum();
            (routing == 4 ? c.filter1 : c.filter2).processSample (sl, sr);
            post (sl, sr);
            break;
        case 8: // 1 | PRE | 2 | POST
        case 9: // 2 | PRE | 1 | POST
            (routing == 8 ? c.filter1 : c.filter2).processSample (routing == 8 ? al : bl, routing == 8 ? ar : br);
            sum();
            pre (sl, sr);
            (routing == 8 ? c.filter2 : c.filter1).processSample (sl, sr);
            post (sl, sr);
            break;
        default:
            sl = sr = 0.0f;
            break;
    }

    auto& dc = c.dcBlocker;
    left = dc.coefficient * ((sl + dc.lastOutput[0]) - dc.lastInput[0]);
    right = dc.coefficient * ((sr + dc.lastOutput[1]) - dc.lastInput[1]);
    dc.lastInput = { sl, sr };
    dc.lastOutput = { left, right };
}

struct Rig
{
    NullAudioProcessor processor;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters = std::make_shared<juce::AudioProcessorValueTreeState> (processor, nullptr, "Parameters", juce::AudioProcessorValueTreeState::ParameterLayout());
    std::shared_ptr<GlobalVoice> globalVoice = std::make_shared<GlobalVoice> (parameters, juce::ValueTree (ids::CUSTOM_DATA), std::make_shared<std::vector<double>> (128, 0.0), juce::ValueTree ("DATA"), std::vector<ModMatrixRow> (28), juce::ValueTree (ids::MOD_MATRIX_INDEX));
    std::shared_ptr<std::vector<double>> destinations = std::make_shared<std::vector<double>> (72, 0.0);

    Rig()
    {
        globalVoice->rebuildCutoffTable (rate);
        (*destinations)[ModDestination::decimateAmount] = 0.6;
        (*destinations)[ModDestination::decimateFreq] = 0.2;
    }

    std::unique_ptr<Chain> chain (int order) { return std::make_unique<Chain> (parameters, globalVoice, destinations, order); }
};
} // namespace

// The render picks compiled code per routing and effect order; every pair must run the steps
// and stages that routing and order name, in their order, over a stretch whose filter settings
// hold or are handed on before each sample.
TEST (FilterRouting, everyRoutingWithEveryEffectOrderRunsItsSteps)
{
    Rig rig;
    constexpr int samples = 40;

    for (int routing : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })
    {
        for (int order = -1; order <= 21; ++order)
        {
            for (const bool moving : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "routing " << routing << " order " << order << (moving ? " moving" : " holding"));
                auto compiled = rig.chain (order);
                auto reference = rig.chain (order);
                const auto route = FilterRouting::forRouting (routing, compiled->stages.getOrderInForce());
                auto paths = compiled->paths();

                alignas (16) std::array<float, 4 * samples> in {};
                std::array<float, samples> left {}, right {};

                for (int i = 0; i < samples; ++i)
                {
                    const auto four = Chain::input (i);
                    std::copy (four.begin(), four.end(), in.begin() + 4 * i);
                }

                // Moving settings are handed on before each sample.
                compiled->setFilters (0, moving);

                if (moving)
                {
                    paths.owner = compiled.get();
                    paths.beforeSample = [] (void* owner, int sample) noexcept
                    { static_cast<Chain*> (owner)->setFilters (sample, true); };
                }

                ASSERT_EQ (route (paths, in.data(), left.data(), right.data(), samples), samples);

                for (int i = 0; i < samples; ++i)
                {
                    float l = 0.0f, r = 0.0f;
                    reference->setFilters (i, moving);
                    referenceRoute (routing, *reference, Chain::input (i), l, r);
                    ASSERT_EQ (left[(size_t) i], l) << "sample " << i;
                    ASSERT_EQ (right[(size_t) i], r) << "sample " << i;

                    if (routing >= 1 && routing <= 9)
                    {
                        ASSERT_NE (l, 0.0f) << "sample " << i;
                    }
                }
            }
        }
    }
}

// A stretch stops after the first sample whose output is not a number or infinite, so the
// voice can clear its signal state before the next one; with settings handed on per sample too.
TEST (FilterRouting, aStretchStopsAfterANonFiniteOutput)
{
    for (const bool handOn : { false, true })
    {
        SCOPED_TRACE (handOn ? "settings handed on per sample" : "no hand-on");
        Rig rig;
        auto chain = rig.chain (-1); // no voice effect: nothing saturates on the way
        auto paths = chain->paths();
        int handedOn = 0;

        if (handOn)
        {
            paths.owner = &handedOn;
            paths.beforeSample = [] (void* owner, int) noexcept { ++*static_cast<int*> (owner); };
        }

        const auto route = FilterRouting::forRouting (1, chain->stages.getOrderInForce());
        const float inf = std::numeric_limits<float>::infinity();

        alignas (16) std::array<float, 4 * 8> in {};
        in.fill (0.1f);
        in[4 * 3 + 1] = inf; // A right of sample 3
        std::array<float, 8> left {}, right {};

        ASSERT_EQ (route (paths, in.data(), left.data(), right.data(), 8), 4);
        EXPECT_EQ (handedOn, handOn ? 4 : 0);
        EXPECT_TRUE (std::isfinite (left[2]) && std::isfinite (right[2]));
        EXPECT_FALSE (std::isfinite (left[3]) && std::isfinite (right[3]));
    }
}
