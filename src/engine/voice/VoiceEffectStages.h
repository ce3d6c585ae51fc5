#pragma once

#include <JuceHeader.h>

#include "engine/support/StereoPair.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/support/FastMath.h"
#include "processor/RandomSources.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// One channel's decimator: a leaky sample-and-hold. A new value is taken every holdLength + 2
// calls and keeps a share (feedback) of the value held before.
struct Decimator
{
    void prepare (double rate) noexcept;

    forcedinline float decimateSample (float x, float amount) noexcept
    {
        const int c = holdCounter;
        holdCounter = c + 1;

        if (c > holdLength)
        {
            heldValue = heldValue * feedback + x;
            holdCounter = 0;
        }

        // The length follows the amount alone (at a given rate): worked out when it changed.
        if (! (amount == lengthAmount))
        {
            holdLength = (int) ((float) (amount * maxRate / sampleRate) * 50.0f + 2.0f);
            lengthAmount = amount;
        }

        return heldValue;
    }

    float feedback = 0.25f;
    double sampleRate = 44100.0;
    double maxRate = 22050.0;
    int holdLength = 80;
    int holdCounter = 81;
    float heldValue = 0.0f;
    float lengthAmount = std::numeric_limits<float>::quiet_NaN(); // the amount holdLength follows; NaN: none yet
};

// std::round for floats without the library call: halves away from zero, the sign of zero
// kept, values from 2^23 on (and infinities, NaN) already whole. The same result for every
// input.
forcedinline float roundHalfAwayFromZero (float x) noexcept
{
    if (! (std::abs (x) < 8388608.0f))
        return x;

    const float whole = (float) (int) (x + std::copysign (0.49999997f, x)); // 0.5 less one ulp
    return std::copysign (whole, x);
}

// The orders of the voice effects around the filters (VOICE_FX_ORDER), indexed by the order;
// row 0 stands for every value outside 1 to 20. The stages named before the filters fill the
// pre slots from the first; those named after them fill the post slots so that the last one
// sits in the third.
namespace VoiceEffectOrders
{
enum class StageKind
{
    bypass,
    decimate,
    bitReduce,
    saturate
};

constexpr int numSlots = 3;
constexpr int numOrders = 20;
using Row = std::array<StageKind, 2 * numSlots>; // pre 1..3, post 1..3

namespace detail
{
    constexpr auto by = StageKind::bypass;
    constexpr auto dec = StageKind::decimate;
    constexpr auto bd = StageKind::bitReduce;
    constexpr auto sat = StageKind::saturate;
} // namespace detail

constexpr std::array<Row, numOrders + 1> table { {
    { detail::by, detail::by, detail::by, detail::by, detail::by, detail::by },
    { detail::dec, detail::bd, detail::sat, detail::by, detail::by, detail::by }, //  1 DEC BD SAT F
    { detail::dec, detail::bd, detail::by, detail::by, detail::by, detail::sat }, //  2 DEC BD F SAT
    { detail::dec, detail::by, detail::by, detail::by, detail::bd, detail::sat }, //  3 DEC F BD SAT
    { detail::by, detail::by, detail::by, detail::dec, detail::bd, detail::sat }, //  4 F DEC BD SAT
    { detail::dec, detail::sat, detail::bd, detail::by, detail::by, detail::by }, //  5 DEC SAT BD F
    { detail::dec, detail::sat, detail::by, detail::by, detail::by, detail::bd }, //  6 DEC SAT F BD
    { detail::dec, detail::by, detail::by, detail::by, detail::sat, detail::bd }, //  7 DEC F SAT BD
    { detail::by, detail::by, detail::by, detail::dec, detail::sat, detail::bd }, //  8 F DEC SAT BD
    { detail::sat, detail::bd, detail::dec, detail::by, detail::by, detail::by }, //  9 SAT BD DEC F
    { detail::sat, detail::bd, detail::by, detail::by, detail::by, detail::dec }, // 10 SAT BD F DEC
    { detail::sat, detail::by, detail::by, detail::by, detail::dec, detail::bd }, // 11 SAT F DEC BD
    { detail::by, detail::by, detail::by, detail::sat, detail::dec, detail::bd }, // 12 F SAT DEC BD
    { detail::bd, detail::dec, detail::sat, detail::by, detail::by, detail::by }, // 13 BD DEC SAT F
    { detail::bd, detail::dec, detail::by, detail::by, detail::by, detail::sat }, // 14 BD DEC F SAT
    { detail::bd, detail::by, detail::by, detail::by, detail::dec, detail::sat }, // 15 BD F DEC SAT
    { detail::by, detail::by, detail::by, detail::bd, detail::dec, detail::sat }, // 16 F BD DEC SAT
    { detail::bd, detail::sat, detail::dec, detail::by, detail::by, detail::by }, // 17 BD SAT DEC F
    { detail::bd, detail::sat, detail::by, detail::by, detail::by, detail::dec }, // 18 BD SAT F DEC
    { detail::bd, detail::by, detail::by, detail::by, detail::sat, detail::dec }, // 19 BD F SAT DEC
    { detail::by, detail::by, detail::by, detail::bd, detail::sat, detail::dec }, // 20 F BD SAT DEC
} };
} // namespace VoiceEffectOrders

// The voice's sound-shaping stages on one stereo sample: decimation (DEC), bit reduction (BD),
// saturation (SAT) and the per-oscillator noise. The order of the three stages around the
// filters (VOICE_FX_ORDER) is a constant table: three slots before the filters and three after,
// a slot that does nothing holding a bypass. Each order's two chains are compiled as straight
// code (runPreChain / runPostChain); the filter routing picks its instantiation once per
// render call, so a sample makes no call through a slot.
//
// Threads: the order is requested from any thread (requestOrder stores an atomic index); the
// order in force and every other field change only on the audio thread (updateVoiceFxOrder,
// updateNoiseSlots and the setters), so a render never sees an order being changed.
class VoiceEffectStages
{
public:
    using Stage = void (VoiceEffectStages::*) (float& left, float& right);
    using NoiseStage = void (VoiceEffectStages::*) (float amount, float& left, float& right);
    using Float4 = zq::lanes::Float4;

    static constexpr int numSlots = VoiceEffectOrders::numSlots;
    static constexpr int numOrders = VoiceEffectOrders::numOrders;
    using StageKind = VoiceEffectOrders::StageKind;

    // The row of the order table for a VOICE_FX_ORDER value: the value itself from 1 to 20,
    // 0 (every slot bypassed) for any other.
    static constexpr int orderRow (int voiceFxOrder) noexcept { return (voiceFxOrder >= 1 && voiceFxOrder <= numOrders) ? voiceFxOrder : 0; }

    // What a row's slot holds: slots 0 to 2 run before the filters, 3 to 5 after them.
    static constexpr StageKind stageIn (int row, int slot) noexcept { return VoiceEffectOrders::table[(size_t) row][(size_t) slot]; }

    // destinationValues: the voice's modulation destination values (DECI AMT and DECI FREQ
    // are read from it); initialOrder: VOICE_FX_ORDER as the tree holds it at construction.
    VoiceEffectStages (std::shared_ptr<const std::vector<double>> destinationValues, int initialOrder);

    // Message thread, while no block is processed.
    void prepare (double sampleRate) noexcept;

    // Any thread: the VOICE_FX_ORDER property's new value. Takes effect at the next
    // updateVoiceFxOrder.
    void requestOrder (int voiceFxOrder) noexcept;

    // Audio thread (note start and start of every render call): puts the order last requested
    // in force.
    void updateVoiceFxOrder() noexcept;

    // Audio thread, once per render call: an oscillator's noise runs only while its plain
    // NOISE_LEVEL lies outside +-1e-6. While one runs, the calling thread's voice-noise
    // generator is looked up here, once, for the samples of the call.
    void updateNoiseSlots (double noiseLevel1, double noiseLevel2) noexcept;

    // Audio thread: the values the stages use.
    void setSaturation (float amount) noexcept // destination SAT (smoothed), per sample
    {
        saturationDrive = 200.0f * amount + 1.0f;

        double p = 1.0 - (double) amount; // p^64 by six squarings, in double precision
        for (int i = 0; i < 6; ++i)
            p *= p;

        saturationGain = (float) p * 0.99f + 0.01f;
        saturationDriveLanes = Float4::both (saturationDrive);
        saturationGainLanes = Float4::both (saturationGain);
    }
    void setBitDepth (float depth) noexcept // destination BIT RED, per sample
    {
        if (depth != bitDepth)
            applyBitDepth (depth);
    }
    void setBitMix (float mix) noexcept // RED_MIX, once per render call
    {
        bitMix = mix;
        bitDry = 1.0f - mix;
        bitReductionOff = (double) mix < 1.0e-5;
        bitMixLanes = Float4::both (bitMix);
        bitDryLanes = Float4::both (bitDry);
    }

    // The chains of the order in force (any order's straight code: runPreChain / runPostChain).
    void runPreStages (float& left, float& right) noexcept { (this->*preChain) (left, right); }
    void runPostStages (float& left, float& right) noexcept { (this->*postChain) (left, right); }

    template <int row>
    forcedinline void runPreChain (float& left, float& right) noexcept
    {
        runStage<stageIn (row, 0)> (left, right);
        runStage<stageIn (row, 1)> (left, right);
        runStage<stageIn (row, 2)> (left, right);
    }

    // The pre chain on the two filter paths A and B side by side (lanes: A left, A right,
    // B left, B right): each slot runs on A, then on B, before the next slot (the same as A's
    // whole chain before B's: only the decimators keep state, and they still see A before B);
    // saturation and bit reduction run on all four samples at once.
    template <int row>
    forcedinline Float4 runPreChainOnPaths (Float4 paths) noexcept
    {
        paths = runStageOnPaths<stageIn (row, 0)> (paths);
        paths = runStageOnPaths<stageIn (row, 1)> (paths);
        return runStageOnPaths<stageIn (row, 2)> (paths);
    }

    template <int row>
    forcedinline void runPostChain (float& left, float& right) noexcept
    {
        runStage<stageIn (row, 3)> (left, right);
        runStage<stageIn (row, 4)> (left, right);
        runStage<stageIn (row, 5)> (left, right);
    }

    // oscillator: 0 or 1. Only between updateNoiseSlots and the end of its render call, on the
    // same thread.
    void runNoise (int oscillator, float amount, float& left, float& right) noexcept
    {
        if (noiseOn[(size_t) oscillator])
            applyCallNoise (amount, left, right);
    }

    // Audio thread: forgets the decimators' held values (the voice calls it when a value that
    // is not a number has reached its signal chain).
    void clearDecimators() noexcept;

    // The stages themselves.
    void bypassStage (float& left, float& right) noexcept;

    // tanh (drive x) x gain in each channel.
    forcedinline void saturateStage (float& left, float& right) noexcept
    {
        const StereoPair y { zq::fastmath::tanhOfLowPair (saturationDriveLanes * StereoPair::of (left, right).v) * saturationGainLanes };
        left = y.left();
        right = y.right();
    }

    // The saturation of four samples (two stereo pairs) at once, each as saturateStage's.
    forcedinline Float4 saturate (Float4 x) const noexcept
    {
        return zq::fastmath::tanh (saturationDriveLanes * x) * saturationGainLanes;
    }

    forcedinline void bitReduceStage (float& left, float& right) noexcept
    {
        if (bitReductionOff)
            return;

        const StereoPair y { bitReduce (StereoPair::of (left, right).v) };
        left = y.left();
        right = y.right();
    }

    // The bit reduction of four samples (two stereo pairs) at once, each as bitReduceStage's.
    forcedinline void bitReduceStage (float& al, float& ar, float& bl, float& br) noexcept
    {
        if (bitReductionOff)
            return;

        takeFour (bitReduce (Float4::of (al, ar, bl, br)), al, ar, bl, br);
    }

    // Where decimateStage reads DECI AMT and DECI FREQ: the destination values, unless the voice
    // render points it at the values of the sample it renders (audio thread).
    void readDecimationFrom (const double* amount, const double* frequency) noexcept
    {
        decimationAmount = amount;
        decimationFrequency = frequency;
    }

    forcedinline void decimateStage (float& left, float& right) noexcept
    {
        const double m = *decimationAmount;

        if (! (m > (double) 1.0e-6f))
            return;

        const float h = (float) *decimationFrequency;
        const float dl = decimators[0].decimateSample (left, h);
        const float dr = decimators[1].decimateSample (right, h);

        left = (float) ((1.0 - m) * left + m * dl);
        right = (float) ((1.0 - m) * right + m * dr);
    }

    // The noise of one oscillator with a draw from this thread's voice-noise generator: an
    // amount below -1e-6 modulates the pair's level, one above 1e-6 adds to it.
    void applyNoise (float amount, float& left, float& right) noexcept;
    void bypassNoise (float amount, float& left, float& right) noexcept;

    Stage getPreStage (int slot) const noexcept { return stageFunction (stageIn (orderRow (orderInForce), slot)); }
    Stage getPostStage (int slot) const noexcept { return stageFunction (stageIn (orderRow (orderInForce), slot + numSlots)); }
    NoiseStage getNoiseSlot (int oscillator) const noexcept { return noiseOn[(size_t) oscillator] ? &VoiceEffectStages::applyNoise : &VoiceEffectStages::bypassNoise; }
    int getOrderInForce() const noexcept { return orderInForce; }
    const Decimator& getDecimator (int channel) const noexcept { return decimators[(size_t) channel]; }

private:
    // applyNoise with this render call's generator; out of line, so that the voice's per-sample
    // loop stays as lean where no noise runs.
    void applyCallNoise (float amount, float& left, float& right) noexcept;

    forcedinline static void applyNoiseWith (RandomSources::Mt19937& generator, float amount, float& left, float& right) noexcept
    {
        if (amount < -1.0e-6f)
        {
            const float g = drawNoise (generator) * amount + 1.0f;
            left *= g;
            right *= g;
        }
        else if (amount > 1.0e-6f)
        {
            const float n = drawNoise (generator) * 0.005f * amount;
            left += n;
            right += n;
        }
    }

    // One draw in -1 to 1 with RandomSources::draw's arithmetic (a + (b - a) u, u = x 2^-32).
    forcedinline static float drawNoise (RandomSources::Mt19937& generator) noexcept
    {
        const float u = (float) generator() * (1.0f / 4294967296.0f);
        return -1.0f + 2.0f * u;
    }

    template <StageKind kind>
    forcedinline void runStage (float& left, float& right) noexcept
    {
        if constexpr (kind == StageKind::decimate)
            decimateStage (left, right);
        else if constexpr (kind == StageKind::bitReduce)
            bitReduceStage (left, right);
        else if constexpr (kind == StageKind::saturate)
            saturateStage (left, right);
    }

    static void takeFour (Float4 four, float& al, float& ar, float& bl, float& br) noexcept
    {
        alignas (16) float lanes[4];
        four.store (lanes);
        al = lanes[0];
        ar = lanes[1];
        bl = lanes[2];
        br = lanes[3];
    }

    // (round (x 16 steps) / steps) / 16 x mix + x (1 - mix) lane by lane, the rounding that of
    // roundHalfAwayFromZero, with the same float operations.
    forcedinline Float4 bitReduce (Float4 x) const noexcept
    {
        const auto& c = bitReductionConstants;
        const Float4 signBit = Float4::load (c.signBit);
        const Float4 v = (x * Float4::load (c.sixteen)) * bitStepsLanes;

        const Float4 half = Float4::load (c.half) | (signBit & v);
        const Float4 whole = (v + half).truncated();
        const Float4 rounded = Float4::andNot (signBit, whole) | (signBit & v);
        const Float4 inRange = Float4::lessThan (Float4::andNot (signBit, v), Float4::load (c.wholeFrom)); // false for NaN
        const Float4 q = (inRange & rounded) | Float4::andNot (inRange, v);

        const Float4 reduced = ((q / bitStepsLanes) * Float4::load (c.sixteenth)) * bitMixLanes;
        return reduced + x * bitDryLanes;
    }

    // bitReduce's constants in all four lanes. Defined out of line (VoiceEffectStages.cpp), so
    // that each is read whole with one load instead of being built from a scalar per sample.
    struct alignas (16) BitReductionConstants
    {
        float signBit[4], sixteen[4], half[4], wholeFrom[4], sixteenth[4];
    };

    static const BitReductionConstants bitReductionConstants;

    template <StageKind kind>
    forcedinline Float4 runStageOnPaths (Float4 paths) noexcept
    {
        if constexpr (kind == StageKind::saturate)
        {
            return saturate (paths);
        }
        else if constexpr (kind == StageKind::bitReduce)
        {
            return bitReductionOff ? paths : bitReduce (paths);
        }
        else if constexpr (kind == StageKind::decimate)
        {
            float al, ar, bl, br;
            takeFour (paths, al, ar, bl, br);
            decimateStage (al, ar);
            decimateStage (bl, br);
            return Float4::of (al, ar, bl, br);
        }
        else
        {
            return paths;
        }
    }

    void applyBitDepth (float depth) noexcept;
    static Stage stageFunction (StageKind kind) noexcept;

    std::shared_ptr<const std::vector<double>> destinations; // written and read on the audio thread
    const double* decimationAmount = destinations->data() + ModDestination::decimateAmount;
    const double* decimationFrequency = destinations->data() + ModDestination::decimateFreq;

    std::atomic<int> requestedOrder; // written by any thread, read by the audio thread
    int orderInForce = -1; // audio thread
    Stage preChain = nullptr;
    Stage postChain = nullptr;

    std::array<bool, 2> noiseOn { { false, false } };
    RandomSources::Mt19937* noiseGenerator = nullptr; // this render call's thread's, while a noise runs

    float saturationDrive = 1.0f;
    float saturationGain = 1.0f;
    float bitDepth = -1.0f; // set to 0.5 by the constructor
    float bitSteps = 0.0f; // 2^bitDepth - 1, recomputed when the depth changes
    float bitMix = 1.0f;
    float bitDry = 0.0f; // 1 - bitMix
    bool bitReductionOff = false; // bitMix below 1e-5
    // The saturation's and bit reduction's values above in all four lanes, set with them.
    Float4 saturationDriveLanes = Float4::both (1.0f), saturationGainLanes = Float4::both (1.0f);
    Float4 bitStepsLanes = Float4::zero(), bitMixLanes = Float4::both (1.0f), bitDryLanes = Float4::zero();
    std::array<Decimator, 2> decimators; // left, right

    JUCE_DECLARE_NON_COPYABLE (VoiceEffectStages)
};
