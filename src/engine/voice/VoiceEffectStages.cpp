/*
 * Out-of-line parts of the voice effect stages: the decimator's rate setup, one table of chain
 * functions per order, bit-depth steps, noise draws and the order switch. The constructor fills
 * every derived field before the first render, then updateVoiceFxOrder swaps both chain pointers
 * from the tables whenever the requested order differs from the one in force. Noise runs through a
 * generator found once per render call by updateNoiseSlots.
 */
#include "engine/voice/VoiceEffectStages.h"

#include "engine/modulation/ModulationIndices.h"
#include "processor/RandomSources.h"

#include <cmath>
#include <limits>

void Decimator::prepare (double rate) noexcept
{
    sampleRate = rate;
    maxRate = rate * 0.5;
    // For any positive rate this is 0.25, so each new held value keeps a quarter of the last.
    feedback = (float) ((rate * 0.5 * 0.5) / rate);
    // NaN equals nothing, so the next decimateSample recomputes holdLength for the new rate.
    lengthAmount = std::numeric_limits<float>::quiet_NaN();
}

namespace
{
using VFX = VoiceEffectStages;
using Chain = VFX::Stage;

// Entry i points at runPreChain<i>, so a table is indexed directly by orderRow's result.
template <int... rows>
constexpr std::array<Chain, sizeof...(rows)> preChains (std::integer_sequence<int, rows...>)
{
    return { { &VFX::runPreChain<rows>... } };
}

template <int... rows>
constexpr std::array<Chain, sizeof...(rows)> postChains (std::integer_sequence<int, rows...>)
{
    return { { &VFX::runPostChain<rows>... } };
}

// numOrders + 1 entries: row 0 (all bypassed) plus rows 1 to 20.
constexpr auto preChainTable = preChains (std::make_integer_sequence<int, VFX::numOrders + 1> {});
constexpr auto postChainTable = postChains (std::make_integer_sequence<int, VFX::numOrders + 1> {});

// The smallest bit depth the parameter offers (0.01) gives the fewest quantisation steps;
// a depth below it (0 in a voice whose destinations have not been set yet) would give no
// steps at all and a division of 0 by 0.
const float minimumSteps = (float) (std::pow (2.0, 0.01) - 1.0);
} // namespace

const VoiceEffectStages::BitReductionConstants VoiceEffectStages::bitReductionConstants {
    { -0.0f, -0.0f, -0.0f, -0.0f },
    { 16.0f, 16.0f, 16.0f, 16.0f },
    { 0.49999997f, 0.49999997f, 0.49999997f, 0.49999997f }, // 0.5 less one ulp
    { 8388608.0f, 8388608.0f, 8388608.0f, 8388608.0f }, // 2^23: every float from here on is whole
    { 0.0625f, 0.0625f, 0.0625f, 0.0625f },
};

VoiceEffectStages::VoiceEffectStages (std::shared_ptr<const std::vector<double>> destinationValues, int initialOrder)
    : destinations (std::move (destinationValues))
    , requestedOrder (initialOrder)
{
    jassert (destinations != nullptr && (int) destinations->size() > ModDestination::decimateFreq);

    // Row 0 first, so the chains are valid even when initialOrder equals orderInForce's -1 and the
    // update below returns early.
    preChain = preChainTable[0];
    postChain = postChainTable[0];
    setBitMix (bitMix);
    // bitDepth starts at -1, so this always reaches applyBitDepth and fills bitStepsLanes.
    setBitDepth (0.5f);
    updateVoiceFxOrder();
}

void VoiceEffectStages::prepare (double sampleRate) noexcept
{
    for (auto& d : decimators)
        d.prepare (sampleRate);
}

void VoiceEffectStages::clearDecimators() noexcept
{
    for (auto& d : decimators)
        d.heldValue = 0.0f;
}

void VoiceEffectStages::requestOrder (int voiceFxOrder) noexcept
{
    requestedOrder.store (voiceFxOrder, std::memory_order_relaxed);
}

void VoiceEffectStages::updateVoiceFxOrder() noexcept
{
    const int order = requestedOrder.load (std::memory_order_relaxed);

    if (order == orderInForce)
        return;

    orderInForce = order;
    // Any value outside 1 to 20, e.g. 25, maps to row 0.
    preChain = preChainTable[(size_t) orderRow (order)];
    postChain = postChainTable[(size_t) orderRow (order)];
}

void VoiceEffectStages::updateNoiseSlots (double noiseLevel1, double noiseLevel2) noexcept
{
    noiseOn[0] = std::abs (noiseLevel1) > 1.0e-6;
    noiseOn[1] = std::abs (noiseLevel2) > 1.0e-6;
    // Left null while both are off; runNoise then never reaches applyCallNoise.
    noiseGenerator = noiseOn[0] || noiseOn[1] ? &RandomSources::generator (RandomSources::Kind::voiceNoise) : nullptr;
}

void VoiceEffectStages::applyBitDepth (float depth) noexcept
{
    bitDepth = depth;
    // For example, depth 4 gives 15 steps.
    bitSteps = (float) (std::pow (2.0, (double) depth) - 1.0);

    // The negated test also replaces NaN.
    if (! (bitSteps >= minimumSteps))
        bitSteps = minimumSteps;

    bitStepsLanes = Float4::both (bitSteps);
}

void VoiceEffectStages::bypassStage (float&, float&) noexcept {}

void VoiceEffectStages::applyNoise (float amount, float& left, float& right) noexcept
{
    applyNoiseWith (RandomSources::generator (RandomSources::Kind::voiceNoise), amount, left, right);
}

void VoiceEffectStages::applyCallNoise (float amount, float& left, float& right) noexcept
{
    // Valid only after updateNoiseSlots turned a noise on in this call.
    applyNoiseWith (*noiseGenerator, amount, left, right);
}

void VoiceEffectStages::bypassNoise (float, float&, float&) noexcept {}

VoiceEffectStages::Stage VoiceEffectStages::stageFunction (StageKind kind) noexcept
{
    switch (kind)
    {
        case StageKind::decimate:
            return &VoiceEffectStages::decimateStage;
        case StageKind::bitReduce:
            return &VoiceEffectStages::bitReduceStage;
        case StageKind::saturate:
            return &VoiceEffectStages::saturateStage;
        case StageKind::bypass:
            break;
    }

    return &VoiceEffectStages::bypassStage;
}
