#pragma once

#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/voice/VoiceEffectStages.h"

#include <array>

/*  The nine filter routings of the voice (FILTER_ROUTING 1 to 9): where the two filters and the
    voice effects' pre- and post-filter slots run on the two filter paths A and B and on their
    sum S. Each routing is one row of steps; the rows are stamped out at compile time, so a
    routing costs one indirect call per sample. Audio thread only.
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
        preOnPaths, // the pre-filter slots on A, then on B
        weights, // A weighed by 1 - filter mix, B by the filter mix
        filter1OnA,
        filter2OnB,
        sum, // S := B + A
        filter1OnSum,
        filter2OnSum,
        preOnSum,
        postOnSum
    };

    using Route = void (*) (Paths&) noexcept;

    // The row for a FILTER_ROUTING value; any other value routes to silence.
    static Route forRouting (int routing) noexcept
    {
        using S = Step;

        static constexpr std::array<Route, 9> routes {
            route<S::preOnPaths, S::weights, S::filter1OnA, S::sum, S::filter2OnSum, S::postOnSum>, // 1 "PRE | 1 | 2 | POST"
            route<S::preOnPaths, S::weights, S::filter2OnB, S::sum, S::filter1OnSum, S::postOnSum>, // 2 "PRE | 2 | 1 | POST"
            route<S::preOnPaths, S::weights, S::filter1OnA, S::filter2OnB, S::sum, S::postOnSum>, // 3 "PRE | PARA | POST"
            route<S::preOnPaths, S::sum, S::filter1OnSum, S::postOnSum>, // 4 "PRE | 1 | POST" (no weights)
            route<S::preOnPaths, S::sum, S::filter2OnSum, S::postOnSum>, // 5 "PRE | 2 | POST" (no weights)
            route<S::preOnPaths, S::weights, S::filter1OnA, S::sum, S::postOnSum, S::filter2OnSum>, // 6 "PRE | 1 | POST | 2"
            route<S::preOnPaths, S::weights, S::filter2OnB, S::sum, S::postOnSum, S::filter1OnSum>, // 7 "PRE | 2 | POST | 1"
            route<S::weights, S::filter1OnA, S::sum, S::preOnSum, S::filter2OnSum, S::postOnSum>, // 8 "1 | PRE | 2 | POST"
            route<S::weights, S::filter2OnB, S::sum, S::preOnSum, S::filter1OnSum, S::postOnSum>, // 9 "2 | PRE | 1 | POST"
        };

        return (routing >= 1 && routing <= (int) routes.size()) ? routes[(size_t) (routing - 1)] : silent;
    }

private:
    template <Step step>
    static void run (Paths& p) noexcept
    {
        if constexpr (step == Step::preOnPaths)
        {
            p.stages.runPreStages (p.al, p.ar);
            p.stages.runPreStages (p.bl, p.br);
        }
        else if constexpr (step == Step::weights)
        {
            weigh (p.al, p.ar, 1.0 - p.filterMix);
            weigh (p.bl, p.br, p.filterMix);
        }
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
            p.stages.runPreStages (p.sl, p.sr);
        else if constexpr (step == Step::postOnSum)
            p.stages.runPostStages (p.sl, p.sr);
    }

    template <Step... steps>
    static void route (Paths& p) noexcept
    {
        (run<steps> (p), ...);
    }

    static void silent (Paths& p) noexcept { p.sl = p.sr = 0.0f; }

    static void weigh (float& l, float& r, double w) noexcept
    {
        l = (float) ((double) l * w);
        r = (float) ((double) r * w);
    }
};
