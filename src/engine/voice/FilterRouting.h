#pragma once

#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/voice/DcBlocker.h"
#include "engine/voice/VoiceEffectStages.h"

#include <array>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/*  The nine filter routings of the voice (FILTER_ROUTING 1 to 9): where the two filters and the
    voice effects' pre- and post-filter slots run on the two filter paths A and B and on their
    sum S. Each routing is one row of steps, stamped out at compile time together with each
    voice-effect order's stage chains and the filters' sample steps: the render picks the
    straight code for its (routing, order) once per call and runs it over a stretch of
    samples whose settings hold, ending each sample in the voice's DC blocker. Audio thread
    only.
*/
class FilterRouting
{
public:
    // What a route works on: the voice's effect stages, filters and DC blocker, and the filter
    // mix in force.
    struct Paths
    {
        VoiceEffectStages& stages;
        ZQ_FilterStereo& filter1;
        ZQ_FilterStereo& filter2;
        DcBlocker& dcBlocker;
        double filterMix; // FILTER_MIX: weight of path B, 1 - weight of path A

        // Settings that move from sample to sample: called with owner before each sample of
        // a stretch, which it counts from the stretch's start (none: they hold for the stretch).
        void (*beforeSample) (void* owner, int sample) noexcept = nullptr;
        void* owner = nullptr;
#if defined(__SSE2__)
        // The weights of A and B in both lanes, worked out once with the filter mix.
        __m128d weightOfA = _mm_set1_pd (1.0 - filterMix);
        __m128d weightOfB = _mm_set1_pd (filterMix);
#else
        // The sample on its way: a route reads the paths A and B and sets the sum S (what it
        // leaves in A and B is not defined).
        float al = 0.0f, ar = 0.0f, bl = 0.0f, br = 0.0f;
        float sl = 0.0f, sr = 0.0f;
#endif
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

    // Runs count samples through the filters and the DC blocker, with the settings of the
    // stages and filters as they are or as beforeSample sets them: paths holds each sample's
    // A left, A right, B left and B right (16-byte aligned), left and right take the DC
    // blocker's output. Stops after a sample whose output is not a number or infinite, and
    // returns the samples it ran.
    using Route = int (*) (Paths&, const float* paths, float* left, float* right, int count) noexcept;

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

    // routing: a row of `rows` (FILTER_ROUTING - 1); order: a row of the voice-effect order
    // table (VoiceEffectStages::orderRow).
    template <int routing, int order>
    static int route (Paths& p, const float* paths, float* left, float* right, int count) noexcept
    {
#if defined(__SSE2__)
        // Without settings to hand on, the loop holds no call.
        return p.beforeSample == nullptr ? runStretch<routing, order, false> (p, paths, left, right, count)
                                         : runStretch<routing, order, true> (p, paths, left, right, count);
#else
        for (int j = 0; j < count; ++j)
        {
            if (p.beforeSample != nullptr)
                p.beforeSample (p.owner, j);

            p.al = paths[4 * j];
            p.ar = paths[4 * j + 1];
            p.bl = paths[4 * j + 2];
            p.br = paths[4 * j + 3];
            runSteps<routing, order> (p, std::make_index_sequence<maxSteps> {});

            p.dcBlocker.process (p.sl, p.sr);
            left[j] = p.sl;
            right[j] = p.sr;

            if (! (std::isfinite (p.sl) && std::isfinite (p.sr)))
                return j + 1;
        }

        return count;
#endif
    }

#if defined(__SSE2__)
    template <int routing, int order, bool handOnSettings>
    forcedinline static int runStretch (Paths& p, const float* paths, float* left, float* right, int count) noexcept
    {
        // The samples stay in registers from step to step: A and B in one, S in another; the
        // DC blocker's state stays in registers for the whole stretch, and so do the stages',
        // filters' and blocker's addresses and the weights (a local copy: the filters' stores
        // of their memory cannot change it).
        Paths local = p;
        auto& dc = p.dcBlocker;
        const __m128 coefficient = _mm_set1_ps (dc.coefficient);
        __m128 lastInput = StereoPair::of (dc.lastInput[0], dc.lastInput[1]).v.v;
        __m128 lastOutput = StereoPair::of (dc.lastOutput[0], dc.lastOutput[1]).v.v;
        int done = 0;

        while (done < count)
        {
            if constexpr (handOnSettings)
                local.beforeSample (local.owner, done);

            Lanes lanes { _mm_load_ps (paths + 4 * done), _mm_setzero_ps() };
            runStepsOnLanes<routing, order> (local, lanes, std::make_index_sequence<maxSteps> {});

            const __m128 y = _mm_mul_ps (coefficient, _mm_sub_ps (_mm_add_ps (lanes.sum, lastOutput), lastInput));
            lastInput = lanes.sum;
            lastOutput = y;
            _mm_store_ss (left + done, y);
            _mm_store_ss (right + done, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
            ++done;

            // y - y is 0 for a number and NaN for infinity and NaN.
            const __m128 zeroIfFinite = _mm_sub_ps (y, y);
            if ((_mm_movemask_ps (_mm_cmpunord_ps (zeroIfFinite, zeroIfFinite)) & 3) != 0)
                break;
        }

        const StereoPair in { { lastInput } }, out { { lastOutput } };
        dc.lastInput = { in.left(), in.right() };
        dc.lastOutput = { out.left(), out.right() };
        return done;
    }

    struct Lanes
    {
        __m128 paths; // A left, A right, B left, B right
        __m128 sum; // S left, S right, 0, 0
    };

    // Whether an order's three slots from firstSlot on all hold a bypass.
    static constexpr bool bypassesAll (int order, int firstSlot) noexcept
    {
        for (int slot = firstSlot; slot < firstSlot + VoiceEffectStages::numSlots; ++slot)
            if (VoiceEffectStages::stageIn (order, slot) != VoiceEffectStages::StageKind::bypass)
                return false;

        return true;
    }

    static __m128 pathA (__m128 paths) noexcept { return _mm_movelh_ps (paths, _mm_setzero_ps()); }
    static __m128 pathB (__m128 paths) noexcept { return _mm_movehl_ps (_mm_setzero_ps(), paths); }

    // A chain of the voice effects on S, as runStage's on the pair of floats.
    template <typename Chain>
    forcedinline static __m128 onSum (__m128 sum, Chain&& chain) noexcept
    {
        const StereoPair s { { sum } };
        float l = s.left(), r = s.right();
        chain (l, r);
        return StereoPair::of (l, r).v.v;
    }

    template <Step step, int order>
    forcedinline static void runOnLanes (Paths& p, Lanes& x) noexcept
    {
        if constexpr (step == Step::preOnPaths)
            x.paths = p.stages.runPreChainOnPaths<order> (x.paths);
        else if constexpr (step == Step::weights)
            x.paths = weighPaths (x.paths, p.weightOfA, p.weightOfB);
        else if constexpr (step == Step::filter1OnA)
            x.paths = _mm_shuffle_ps (p.filter1.processPair ({ { pathA (x.paths) } }).v.v, x.paths, _MM_SHUFFLE (3, 2, 1, 0));
        else if constexpr (step == Step::filter2OnB)
            x.paths = _mm_movelh_ps (x.paths, p.filter2.processPair ({ { pathB (x.paths) } }).v.v);
        else if constexpr (step == Step::sum)
            x.sum = _mm_add_ps (pathB (x.paths), pathA (x.paths));
        else if constexpr (step == Step::filter1OnSum)
            x.sum = p.filter1.processPair ({ { x.sum } }).v.v;
        else if constexpr (step == Step::filter2OnSum)
            x.sum = p.filter2.processPair ({ { x.sum } }).v.v;
        else if constexpr (step == Step::preOnSum && ! bypassesAll (order, 0))
            x.sum = onSum (x.sum, [&p] (float& l, float& r) noexcept
                           { p.stages.runPreChain<order> (l, r); });
        else if constexpr (step == Step::postOnSum && ! bypassesAll (order, VoiceEffectStages::numSlots))
            x.sum = onSum (x.sum, [&p] (float& l, float& r) noexcept
                           { p.stages.runPostChain<order> (l, r); });
    }

    template <int routing, int order, size_t... step>
    forcedinline static void runStepsOnLanes (Paths& p, Lanes& x, std::index_sequence<step...>) noexcept
    {
        (runOnLanes<rows[(size_t) routing][step], order> (p, x), ...);
    }

    // A weighed by 1 - filter mix, B by the filter mix, each sample in double.
    forcedinline static __m128 weighPaths (__m128 paths, __m128d weightOfA, __m128d weightOfB) noexcept
    {
        const __m128d a = _mm_mul_pd (_mm_cvtps_pd (paths), weightOfA);
        const __m128d b = _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (paths, paths)), weightOfB);
        return _mm_movelh_ps (_mm_cvtpd_ps (a), _mm_cvtpd_ps (b));
    }
#endif

    // Silence through the DC blocker.
    static int silent (Paths& p, const float*, float* left, float* right, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            left[j] = right[j] = 0.0f;
            p.dcBlocker.process (left[j], right[j]);
        }

        return count;
    }

#if ! defined(__SSE2__)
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

    // A weighed by 1 - filter mix, B by the filter mix, each sample in double.
    static void weighPaths (Paths& p) noexcept
    {
        const auto weigh = [] (float& l, float& r, double w) noexcept
        {
            l = (float) ((double) l * w);
            r = (float) ((double) r * w);
        };

        weigh (p.al, p.ar, 1.0 - p.filterMix);
        weigh (p.bl, p.br, p.filterMix);
    }
#endif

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
