#pragma once

#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/voice/DcBlocker.h"
#include "engine/voice/VoiceEffectStages.h"

#include "engine/support/StereoPair.h"

#include <array>
#include <utility>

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

        // The weights of A and B in both lanes, worked out once with the filter mix.
        zq::lanes::Double2 weightOfA = zq::lanes::Double2::both (1.0 - filterMix);
        zq::lanes::Double2 weightOfB = zq::lanes::Double2::both (filterMix);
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
        // Without settings to hand on, the loop holds no call.
        return p.beforeSample == nullptr ? runStretch<routing, order, false> (p, paths, left, right, count)
                                         : runStretch<routing, order, true> (p, paths, left, right, count);
    }

    using Float4 = zq::lanes::Float4;
    using Double2 = zq::lanes::Double2;

    template <int routing, int order, bool handOnSettings>
    forcedinline static int runStretch (Paths& p, const float* paths, float* left, float* right, int count) noexcept
    {
        // The samples stay in registers from step to step: A and B in one, S in another; the
        // DC blocker's state stays in registers for the whole stretch, and so do the stages',
        // filters' and blocker's addresses and the weights (a local copy: the filters' stores
        // of their memory cannot change it).
        Paths local = p;
        auto& dc = p.dcBlocker;
        const Float4 coefficient = Float4::both (dc.coefficient);
        Float4 lastInput = StereoPair::of (dc.lastInput[0], dc.lastInput[1]).v;
        Float4 lastOutput = StereoPair::of (dc.lastOutput[0], dc.lastOutput[1]).v;
        int done = 0;
        bool finite = true;

        while (finite && done < count)
        {
            if constexpr (handOnSettings)
                local.beforeSample (local.owner, done);

            Lanes lanes { Float4::load (paths + 4 * done), Float4::zero() };
            runStepsOnLanes<routing, order> (local, lanes, std::make_index_sequence<maxSteps> {});

            const Float4 y = coefficient * ((lanes.sum + lastOutput) - lastInput);
            lastInput = lanes.sum;
            lastOutput = y;
            y.storeFirst (left + done);
            y.broadcast<1>().storeFirst (right + done);
            ++done;

            // y - y is 0 for a number and NaN for infinity and NaN.
            const Float4 zeroIfFinite = y - y;
            finite = (Float4::unordered (zeroIfFinite, zeroIfFinite).signBits() & 3) == 0;

            // Without hand-ons the loop's own test ends it, with them a break: each way gives
            // the loop fewer register copies for its exit (the results are the same).
            if constexpr (handOnSettings)
                if (! finite)
                    break;
        }

        const StereoPair in { lastInput }, out { lastOutput };
        dc.lastInput = { in.left(), in.right() };
        dc.lastOutput = { out.left(), out.right() };
        return done;
    }

    struct Lanes
    {
        Float4 paths; // A left, A right, B left, B right
        Float4 sum; // S left, S right, 0, 0
    };

    // Whether an order's three slots from firstSlot on all hold a bypass.
    static constexpr bool bypassesAll (int order, int firstSlot) noexcept
    {
        for (int slot = firstSlot; slot < firstSlot + VoiceEffectStages::numSlots; ++slot)
            if (VoiceEffectStages::stageIn (order, slot) != VoiceEffectStages::StageKind::bypass)
                return false;

        return true;
    }

    static StereoPair pathA (Float4 paths) noexcept { return { Float4::lowHalves (paths, Float4::zero()) }; }
    static StereoPair pathB (Float4 paths) noexcept { return { Float4::highHalves (Float4::zero(), paths) }; }

    // A chain of the voice effects on S, as runStage's on the pair of floats.
    template <typename Chain>
    forcedinline static Float4 onSum (Float4 sum, Chain&& chain) noexcept
    {
        const StereoPair s { sum };
        float l = s.left(), r = s.right();
        chain (l, r);
        return StereoPair::of (l, r).v;
    }

    template <Step step, int order>
    forcedinline static void runOnLanes (Paths& p, Lanes& x) noexcept
    {
        if constexpr (step == Step::preOnPaths)
            x.paths = p.stages.runPreChainOnPaths<order> (x.paths);
        else if constexpr (step == Step::weights)
            x.paths = weighPaths (x.paths, p.weightOfA, p.weightOfB);
        else if constexpr (step == Step::filter1OnA)
            x.paths = Float4::pick<0, 1, 2, 3> (p.filter1.processPair (pathA (x.paths)).v, x.paths);
        else if constexpr (step == Step::filter2OnB)
            x.paths = Float4::lowHalves (x.paths, p.filter2.processPair (pathB (x.paths)).v);
        else if constexpr (step == Step::sum)
            x.sum = pathB (x.paths).v + pathA (x.paths).v;
        else if constexpr (step == Step::filter1OnSum)
            x.sum = p.filter1.processPair ({ x.sum }).v;
        else if constexpr (step == Step::filter2OnSum)
            x.sum = p.filter2.processPair ({ x.sum }).v;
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
    forcedinline static Float4 weighPaths (Float4 paths, Double2 weightOfA, Double2 weightOfB) noexcept
    {
        return Float4::ofDoubles (Double2::ofLow (paths) * weightOfA, Double2::ofHigh (paths) * weightOfB);
    }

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
