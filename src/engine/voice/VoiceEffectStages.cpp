#include "engine/voice/VoiceEffectStages.h"

#include "engine/modulation/ModulationIndices.h"
#include "engine/support/FastMath.h"
#include "processor/RandomSources.h"

#include <cmath>

void Decimator::prepare (double rate) noexcept
{
    sampleRate = rate;
    maxRate = rate * 0.5;
    feedback = (float) ((rate * 0.5 * 0.5) / rate);
}

float Decimator::decimateSample (float x, float amount) noexcept
{
    const int c = holdCounter;
    holdCounter = c + 1;

    if (c > holdLength)
    {
        heldValue = heldValue * feedback + x;
        holdCounter = 0;
    }

    holdLength = (int) ((float) (amount * maxRate / sampleRate) * 50.0f + 2.0f);
    return heldValue;
}

namespace
{
using VFX = VoiceEffectStages;
using Row = std::array<VFX::Stage, 2 * VFX::numSlots>; // pre 1..3, post 1..3

constexpr VFX::Stage by = &VFX::bypassStage;
constexpr VFX::Stage dec = &VFX::decimateStage;
constexpr VFX::Stage bd = &VFX::bitReduceStage;
constexpr VFX::Stage sat = &VFX::saturateStage;

// Indexed by VOICE_FX_ORDER; row 0 stands for every value outside 1 to 20. The stages
// named before the filters fill the pre slots from the first; those named after them fill
// the post slots so that the last one sits in the third.
constexpr std::array<Row, VFX::numOrders + 1> orderTable { {
    { by, by, by, by, by, by },
    { dec, bd, sat, by, by, by }, //  1 DEC BD SAT F
    { dec, bd, by, by, by, sat }, //  2 DEC BD F SAT
    { dec, by, by, by, bd, sat }, //  3 DEC F BD SAT
    { by, by, by, dec, bd, sat }, //  4 F DEC BD SAT
    { dec, sat, bd, by, by, by }, //  5 DEC SAT BD F
    { dec, sat, by, by, by, bd }, //  6 DEC SAT F BD
    { dec, by, by, by, sat, bd }, //  7 DEC F SAT BD
    { by, by, by, dec, sat, bd }, //  8 F DEC SAT BD
    { sat, bd, dec, by, by, by }, //  9 SAT BD DEC F
    { sat, bd, by, by, by, dec }, // 10 SAT BD F DEC
    { sat, by, by, by, dec, bd }, // 11 SAT F DEC BD
    { by, by, by, sat, dec, bd }, // 12 F SAT DEC BD
    { bd, dec, sat, by, by, by }, // 13 BD DEC SAT F
    { bd, dec, by, by, by, sat }, // 14 BD DEC F SAT
    { bd, by, by, by, dec, sat }, // 15 BD F DEC SAT
    { by, by, by, bd, dec, sat }, // 16 F BD DEC SAT
    { bd, sat, dec, by, by, by }, // 17 BD SAT DEC F
    { bd, sat, by, by, by, dec }, // 18 BD SAT F DEC
    { bd, by, by, by, sat, dec }, // 19 BD F SAT DEC
    { by, by, by, bd, sat, dec }, // 20 F BD SAT DEC
} };

// The smallest bit depth the parameter offers (0.01) gives the fewest quantisation steps;
// a depth below it (0 in a voice whose destinations have not been set yet) would give no
// steps at all and a division of 0 by 0.
const float minimumSteps = (float) (std::pow (2.0, 0.01) - 1.0);
} // namespace

VoiceEffectStages::VoiceEffectStages (std::shared_ptr<const std::vector<double>> destinationValues, int initialOrder)
    : destinations (std::move (destinationValues))
    , requestedOrder (initialOrder)
{
    jassert (destinations != nullptr && (int) destinations->size() > ModDestination::decimateFreq);

    preStages.fill (by);
    postStages.fill (by);
    noiseSlots.fill (&VoiceEffectStages::bypassNoise);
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
    const auto& row = orderTable[(order >= 1 && order <= numOrders) ? (size_t) order : 0];

    for (size_t i = 0; i < (size_t) numSlots; ++i)
    {
        preStages[i] = row[i];
        postStages[i] = row[i + (size_t) numSlots];
    }
}

void VoiceEffectStages::updateNoiseSlots (double noiseLevel1, double noiseLevel2) noexcept
{
    const auto slotFor = [] (double level) -> NoiseStage
    {
        return std::abs (level) > 1.0e-6 ? &VoiceEffectStages::applyNoise : &VoiceEffectStages::bypassNoise;
    };

    noiseSlots[0] = slotFor (noiseLevel1);
    noiseSlots[1] = slotFor (noiseLevel2);
}

void VoiceEffectStages::setSaturation (float amount) noexcept
{
    saturationDrive = 200.0f * amount + 1.0f;

    double p = 1.0 - (double) amount; // p^64 by six squarings, in double precision
    for (int i = 0; i < 6; ++i)
        p *= p;

    saturationGain = (float) p * 0.99f + 0.01f;
}

void VoiceEffectStages::setBitDepth (float depth) noexcept
{
    if (depth == bitDepth)
        return;

    bitDepth = depth;
    bitSteps = (float) (std::pow (2.0, (double) depth) - 1.0);

    if (! (bitSteps >= minimumSteps))
        bitSteps = minimumSteps;
}

void VoiceEffectStages::bypassStage (float&, float&) noexcept {}

void VoiceEffectStages::saturateStage (float& left, float& right) noexcept
{
    left = zq::fastmath::tanh (saturationDrive * left) * saturationGain;
    right = zq::fastmath::tanh (saturationDrive * right) * saturationGain;
}

void VoiceEffectStages::bitReduceStage (float& left, float& right) noexcept
{
    if ((double) bitMix < 1.0e-5)
        return;

    const auto reduce = [this] (float& x)
    {
        const float q = std::round (x * 16.0f * bitSteps);
        x = (q / bitSteps) * 0.0625f * bitMix + x * (1.0f - bitMix);
    };

    reduce (left);
    reduce (right);
}

void VoiceEffectStages::decimateStage (float& left, float& right) noexcept
{
    const auto& values = *destinations;
    const double m = values[(size_t) ModDestination::decimateAmount];

    if (! (m > (double) 1.0e-6f))
        return;

    const float h = (float) values[(size_t) ModDestination::decimateFreq];
    const float dl = decimators[0].decimateSample (left, h);
    const float dr = decimators[1].decimateSample (right, h);

    left = (float) ((1.0 - m) * left + m * dl);
    right = (float) ((1.0 - m) * right + m * dr);
}

void VoiceEffectStages::applyNoise (float amount, float& left, float& right) noexcept
{
    if (amount < -1.0e-6f)
    {
        const float r = RandomSources::draw (RandomSources::Kind::voiceNoise, -1.0f, 1.0f);
        const float g = r * amount + 1.0f;
        left *= g;
        right *= g;
    }
    else if (amount > 1.0e-6f)
    {
        const float r = RandomSources::draw (RandomSources::Kind::voiceNoise, -1.0f, 1.0f);
        const float n = r * 0.005f * amount;
        left += n;
        right += n;
    }
}

void VoiceEffectStages::bypassNoise (float, float&, float&) noexcept {}
