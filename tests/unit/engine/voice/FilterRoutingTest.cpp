#include "engine/voice/FilterRouting.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "unit/NullAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

// One voice's filters and effect stages, set up alike every time.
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
    }

    FilterRouting::Paths paths (int i)
    {
        filter1.setCutoffAndResonance (0.4 + 0.001 * i, 0.3);
        filter2.setCutoffAndResonance (0.6, 0.5);
        const float x = std::sin (0.37f * (float) i);
        return { stages, filter1, filter2, 0.3, x, -0.5f * x, 0.8f * x + 0.1f, 0.25f };
    }

    VoiceEffectStages stages;
    ZQ_FilterStereo filter1, filter2;
};

// The routings step by step, as their labels read, with the slots of the order in force.
void referenceRoute (int routing, FilterRouting::Paths& p)
{
    auto& fx = p.stages;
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
    const auto weigh = [&p]
    {
        p.al = (float) ((double) p.al * (1.0 - p.filterMix));
        p.ar = (float) ((double) p.ar * (1.0 - p.filterMix));
        p.bl = (float) ((double) p.bl * p.filterMix);
        p.br = (float) ((double) p.br * p.filterMix);
    };
    const auto sum = [&p]
    {
        p.sl = p.bl + p.al;
        p.sr = p.br + p.ar;
    };

    if (routing <= 7)
    {
        pre (p.al, p.ar);
        pre (p.bl, p.br);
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
            auto& second = oneFirst ? p.filter2 : p.filter1;
            (oneFirst ? p.filter1 : p.filter2).processSample (oneFirst ? p.al : p.bl, oneFirst ? p.ar : p.br);
            sum();
            if (routing <= 2)
                second.processSample (p.sl, p.sr);
            post (p.sl, p.sr);
            if (routing >= 6)
                second.processSample (p.sl, p.sr);
            break;
        }
        case 3: // PRE | PARA | POST
            p.filter1.processSample (p.al, p.ar);
            p.filter2.processSample (p.bl, p.br);
            sum();
            post (p.sl, p.sr);
            break;
        case 4: // PRE | 1 | POST
        case 5: // PRE | 2 | POST
            sum();
            (routing == 4 ? p.filter1 : p.filter2).processSample (p.sl, p.sr);
            post (p.sl, p.sr);
            break;
        case 8: // 1 | PRE | 2 | POST
        case 9: // 2 | PRE | 1 | POST
            (routing == 8 ? p.filter1 : p.filter2).processSample (routing == 8 ? p.al : p.bl, routing == 8 ? p.ar : p.br);
            sum();
            pre (p.sl, p.sr);
            (routing == 8 ? p.filter2 : p.filter1).processSample (p.sl, p.sr);
            post (p.sl, p.sr);
            break;
        default:
            p.sl = p.sr = 0.0f;
            break;
    }
}
} // namespace

// The render picks compiled code per routing and effect order; every pair must run the steps
// and stages that routing and order name, in their order.
TEST (FilterRouting, everyRoutingWithEveryEffectOrderRunsItsSteps)
{
    NullAudioProcessor processor;
    auto parameters = std::make_shared<juce::AudioProcessorValueTreeState> (processor, nullptr, "Parameters", juce::AudioProcessorValueTreeState::ParameterLayout());
    auto globalVoice = std::make_shared<GlobalVoice> (parameters, juce::ValueTree (ids::CUSTOM_DATA), std::make_shared<std::vector<double>> (128, 0.0), juce::ValueTree ("DATA"), std::vector<ModMatrixRow> (28), juce::ValueTree (ids::MOD_MATRIX_INDEX));
    globalVoice->rebuildCutoffTable (rate);

    auto destinations = std::make_shared<std::vector<double>> (72, 0.0);
    (*destinations)[ModDestination::decimateAmount] = 0.6;
    (*destinations)[ModDestination::decimateFreq] = 0.2;

    for (int routing : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })
    {
        for (int order = -1; order <= 21; ++order)
        {
            SCOPED_TRACE (testing::Message() << "routing " << routing << " order " << order);
            Chain compiled (parameters, globalVoice, destinations, order);
            Chain reference (parameters, globalVoice, destinations, order);
            const auto route = FilterRouting::forRouting (routing, compiled.stages.getOrderInForce());

            for (int i = 0; i < 40; ++i)
            {
                auto p = compiled.paths (i);
                auto q = reference.paths (i);
                route (p);
                referenceRoute (routing, q);
                ASSERT_EQ (p.sl, q.sl) << "sample " << i;
                ASSERT_EQ (p.sr, q.sr) << "sample " << i;

                if (routing >= 1 && routing <= 9)
                {
                    ASSERT_NE (p.sl, 0.0f) << "sample " << i;
                }
            }
        }
    }
}
