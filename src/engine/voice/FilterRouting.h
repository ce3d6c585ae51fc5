#pragma once

#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/voice/VoiceEffectStages.h"

#include <array>
#include <utility>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/*  The nine filter routings of the voice (FILTER_ROUTING 1 to 9): where the two filters and the
    voice effects' pre- and post-filter slots run on the two filter paths A and B and on their
    sum S. Each routing is one row of steps, stamped out at compile time together with each
    voice-effect order's stage chains and the filters' sample steps: the render picks the
    straight code for its (routing, order) once per call, so a sample costs one indirect call.
    Audio thread only.
*/
class FilterRouting
{
public:
    // One stereo sample on its way through the filters.
    struct Paths
    {
        VoiceEffectStages& stages;
        ZQ_FilterStereo& filter1;
        ZQ_FilterStereo& filter2;
        double filterMix; // FILTER_MIX: weight of path B, 1 - weight of path A
        float al, ar, bl, br;
        float sl = 0.0f, sr = 0.0f;
    };

    enum class Step
    {
        preOnPaths, // the pre-filter slots on A and on B (A before B in each slot)
        weights, // A weighed by 1 - filter mix, B by the filter mix
        filter1OnA,
        filter2OnB,
        sum, // S := B + A
        filter1OnSum,
        filter2OnSum,
        preOnSum,
        postOnSum,
        none
    };

    using Route = void (*) (Paths&) noexcept;

    static constexpr int numRoutings = 9;

    // The code for a FILTER_ROUTING value with a VOICE_FX_ORDER value (the order in force);
    // any other routing routes to silence, any other order runs no voice effect.
    static Route forRouting (int routing, int voiceFxOrder) noexcept;

private:
    static constexpr int maxSteps = 6;
    using Row = std::array<Step, maxSteps>;

    // The steps of each routing; a shorter row ends in `none`.
    static constexpr std::array<Row, numRoutings> rows { {
        { Step::preOnPaths, Step::weights, Step::filter1OnA, Step::sum, Step::filter2OnSum, Step::postOnSum }, // 1 "PRE | 1 | 2 | POST"
        { Step::preOnPaths, Step::weights, Step::filter2OnB, Step::sum, Step::filter1OnSum, Step::postOnSum }, // 2 "PRE | 2 | 1 | POST"
        { Step::preOnPaths, Step::weights, Step::filter1OnA, Step::filter2OnB, Step::sum, Step::postOnSum }, // 3 "PRE | PARA | POST"
        { Step::preOnPaths, Step::sum, Step::filter1OnSum, Step::postOnSum, Step::none, Step::none }, // 4 "PRE | 1 | POST" (no weights)
        { Step::preOnPaths, Step::sum, Step::filter2OnSum, Step::postOnSum, Step::none, Step::none }, // 5 "PRE | 2 | POST" (no weights)
        { Step::preOnPaths, Step::weights, Step::filter1OnA, Step::sum, Step::postOnSum, Step::filter2OnSum }, // 6 "PRE | 1 | POST | 2"
        { Step::preOnPaths, Step::weights, Step::filter2OnB, Step::sum, Step::postOnSum, Step::filter1OnSum }, // 7 "PRE | 2 | POST | 1"
        { Step::weights, Step::filter1OnA, Step::sum, Step::preOnSum, Step::filter2OnSum, Step::postOnSum }, // 8 "1 | PRE | 2 | POST"
        { Step::weights, Step::filter2OnB, Step::sum, Step::preOnSum, Step::filter1OnSum, Step::postOnSum }, // 9 "2 | PRE | 1 | POST"
    } };

    template <Step step, int order>
    forcedinline static void run (Paths& p) noexcept
    {
        if constexpr (step == Step::preOnPaths)
        {
            p.stages.runPreChainOnPaths<order> (p.al, p.ar, p.bl, p.br);
        }
        else if constexpr (step == Step::weights)
            weighPaths (p);
        else if constexpr (step == Step::filter1OnA)
            p.filter1.processSample (p.al, p.ar);
        else if constexpr (step == Step::filter2OnB)
            p.filter2.processSample (p.bl, p.br);
        else if constexpr (step == Step::sum)
        {
            p.sl = p.bl + p.al;
            p.sr = p.br + p.ar;
        }
        else if constexpr (step == Step::filter1OnSum)
            p.filter1.processSample (p.sl, p.sr);
        else if constexpr (step == Step::filter2OnSum)
            p.filter2.processSample (p.sl, p.sr);
        else if constexpr (step == Step::preOnSum)
            p.stages.runPreChain<order> (p.sl, p.sr);
        else if constexpr (step == Step::postOnSum)
            p.stages.runPostChain<order> (p.sl, p.sr);
    }

    template <int routing, int order, size_t... step>
    forcedinline static void runSteps (Paths& p, std::index_sequence<step...>) noexcept
    {
        (run<rows[(size_t) routing][step], order> (p), ...);
    }

    // routing: a row of `rows` (FILTER_ROUTING - 1); order: a row of the voice-effect order
    // table (VoiceEffectStages::orderRow).
    template <int routing, int order>
    static void route (Paths& p) noexcept
    {
        runSteps<routing, order> (p, std::make_index_sequence<maxSteps> {});
    }

    static void silent (Paths& p) noexcept { p.sl = p.sr = 0.0f; }

    // A weighed by 1 - filter mix, B by the filter mix, each sample in double.
    forcedinline static void weighPaths (Paths& p) noexcept
    {
#if defined(__SSE2__)
        const auto weigh = [] (float l, float r, double w) noexcept
        { return _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (StereoPair::of (l, r).v), _mm_set1_pd (w))); };

        StereoPair::takeFour (_mm_movelh_ps (weigh (p.al, p.ar, 1.0 - p.filterMix), weigh (p.bl, p.br, p.filterMix)), p.al, p.ar, p.bl, p.br);
#else
        const auto weigh = [] (float& l, float& r, double w) noexcept
        {
            l = (float) ((double) l * w);
            r = (float) ((double) r * w);
        };

        weigh (p.al, p.ar, 1.0 - p.filterMix);
        weigh (p.bl, p.br, p.filterMix);
#endif
    }

    template <int routing, int... orders>
    static constexpr std::array<Route, sizeof...(orders)> routesFor (std::integer_sequence<int, orders...>) noexcept
    {
        return { { &route<routing, orders>... } };
    }

    using RouteTable = std::array<std::array<Route, VoiceEffectStages::numOrders + 1>, numRoutings>;

    template <int... routings>
    static constexpr RouteTable makeRouteTable (std::integer_sequence<int, routings...>) noexcept
    {
        using Orders = std::make_integer_sequence<int, VoiceEffectStages::numOrders + 1>;
        return { { routesFor<routings> (Orders {})... } };
    }
};

inline FilterRouting::Route FilterRouting::forRouting (int routing, int voiceFxOrder) noexcept
{
    if (routing < 1 || routing > numRoutings)
        return silent;

    static constexpr auto table = makeRouteTable (std::make_integer_sequence<int, numRoutings> {});
    return table[(size_t) (routing - 1)][(size_t) VoiceEffectStages::orderRow (voiceFxOrder)];
}
