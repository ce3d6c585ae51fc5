#pragma once

#include "engine/modulation/ModulationIndices.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/ModMatrixRow.h"

#include <array>
#include <atomic>
#include <limits>

// Where the base values of the destinations are read: GlobalVoice's cached parameters, the two
// oscillators' raw parameter values and the voice's LFO level bases.
struct ModDestinationInputs
{
    struct Oscillator
    {
        const std::atomic<float>* velocity;
        const std::atomic<float>* detune;
        const std::atomic<float>* pulseWidth;
        const std::atomic<float>* tri;
        const std::atomic<float>* saw;
        const std::atomic<float>* square;
        const std::atomic<float>* sub;
        const std::atomic<float>* fmLevel;
        const std::atomic<float>* fmFreq;
    };

    const GlobalVoice* globalVoice = nullptr;
    std::array<Oscillator, 2> oscillators {};
    const ZQ_VoiceModulators* modulators = nullptr;

    const GlobalVoice& gv() const noexcept { return *globalVoice; }
    const std::atomic<float>& oscillator (size_t n, const std::atomic<float>* Oscillator::*value) const noexcept
    {
        return *(oscillators[n].*value);
    }
};

// Where a destination's base value is read: found once per voice (the places never move), read
// at every render call.
struct ModDestinationBase
{
    enum class Kind
    {
        constant,
        atomicDouble,
        atomicFloat,
        plainDouble,
        computed // compute (globalVoice)
    };

    Kind kind = Kind::constant;
    double value = 0.0; // the constant
    const void* place = nullptr;
    double (*compute) (const GlobalVoice&) = nullptr;

    static ModDestinationBase constant (double constant) noexcept { return { Kind::constant, constant, nullptr, nullptr }; }
    static ModDestinationBase of (const std::atomic<double>& value) noexcept { return { Kind::atomicDouble, 0.0, &value, nullptr }; }
    static ModDestinationBase of (const std::atomic<float>& value) noexcept { return { Kind::atomicFloat, 0.0, &value, nullptr }; }
    static ModDestinationBase of (const double& value) noexcept { return { Kind::plainDouble, 0.0, &value, nullptr }; }
    static ModDestinationBase of (const GlobalVoice& globalVoice, double (*compute) (const GlobalVoice&)) noexcept { return { Kind::computed, 0.0, &globalVoice, compute }; }

    double read() const noexcept
    {
        switch (kind)
        {
            case Kind::atomicDouble:
                return static_cast<const std::atomic<double>*> (place)->load();
            case Kind::atomicFloat:
                return (double) static_cast<const std::atomic<float>*> (place)->load (std::memory_order_relaxed);
            case Kind::plainDouble:
                return *static_cast<const double*> (place);
            case Kind::computed:
                return compute (*static_cast<const GlobalVoice*> (place));
            case Kind::constant:
            default:
                return value;
        }
    }
};

// One column of the modulation matrix: what the sum m of its routes (-1 to 1) does.
//
// Its value is v = clamp (base + scale m, lo, hi); with no route it is the base itself (clamped
// too where clampAtRest says so). `value` says where v goes: stored in the destination values
// (read by the voice render, the voice effects and the oscillator modules), only handed on
// while no route modulates it, or nowhere (the sum alone is read). `handOn` says what v (the
// sum for OSC MIX) is handed to. `groups` are the sets of destinations the voice render plans
// by; `moduleSlot` is the place in an oscillator module's destinations.
struct ModDestinationRow
{
    using Base = ModDestinationBase (*) (const ModDestinationInputs&); // where the base is read

    enum class Value
    {
        stored, // always in the destination values
        handedOn, // in the destination values while modulated; at rest only handed on
        sumOnly // not worked out: the sum is read (START, INDEX), or nothing reads it
    };

    enum class HandOn
    {
        none,
        smoother, // the voice's smoother `target` (Smoother) takes v as its target
        lfoLevel, // LFO `target` (0 to 3) takes v as its level
        envelopeTime, // envelope `target` (ZQ_VoiceModulators::EnvelopeIndex) takes 4 v as its time factor
        oscMix // the two equal-power mix levels from base - m and 1 - base + m
    };

    enum Smoother
    {
        saturationLevel,
        cutoff1,
        cutoff2,
        resonance1,
        resonance2,
        outputLevel,
        numSmoothers
    };

    enum Group : unsigned
    {
        smoothed = 1u << 0, // handed to a smoother the render steps per sample
        recorded = 1u << 1, // read by the filter route sample by sample
        module1 = 1u << 2, // read by oscillator 1's classic-waveform module
        module2 = 1u << 3 // read by oscillator 2's classic-waveform module
    };

    enum ModuleSlot
    {
        noSlot = -1,
        triSlot,
        sawSlot,
        squareSlot,
        subSlot,
        fmLevelSlot,
        fmFrequencySlot,
        numModuleSlots
    };

    int column = -1;
    Base base = nullptr; // nullptr: the constant 0; called once per voice
    double scale = 1.0, lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    Value value = Value::sumOnly;
    HandOn handOn = HandOn::none;
    int target = -1;
    unsigned groups = 0;
    int moduleSlot = noSlot;
    bool clampAtRest = false;
};

namespace modDestinationRows
{
using Row = ModDestinationRow;
using Inputs = ModDestinationInputs;
using Osc = ModDestinationInputs::Oscillator;
using Base = ModDestinationBase;
namespace D = ModDestination;

constexpr Row unit (int column, Row::Base base, unsigned groups = 0, int moduleSlot = Row::noSlot)
{
    return { column, base, 1.0, 0.0, 1.0, Row::Value::stored, Row::HandOn::none, -1, groups, moduleSlot, false };
}

constexpr Row smoothedInto (int column, Row::Base base, double lo, double hi, Row::Smoother smoother, Row::Value value = Row::Value::stored, bool clampAtRest = false)
{
    return { column, base, 1.0, lo, hi, value, Row::HandOn::smoother, smoother, Row::smoothed, Row::noSlot, clampAtRest };
}

constexpr Row lfoLevel (int column, Row::Base base, int lfo)
{
    return { column, base, 1.0, 0.0, 1.0, Row::Value::handedOn, Row::HandOn::lfoLevel, lfo, 0, Row::noSlot, false };
}

constexpr Row envelopeTime (int column, int envelope)
{
    // 1 - clamp (m, 0, 1) is clamp (1 - m, 0, 1) for m in -1..1.
    return { column, [] (const Inputs&) { return ModDestinationBase::constant (1.0); }, -1.0, 0.0, 1.0, Row::Value::stored, Row::HandOn::envelopeTime, envelope, 0, Row::noSlot, false };
}

constexpr Row sumOnly (int column) { return { column, nullptr, 1.0, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), Row::Value::sumOnly, Row::HandOn::none, -1, 0, Row::noSlot, false }; }

constexpr double infinity = std::numeric_limits<double>::infinity();

// One row per destination that does something; the other columns have none.
inline constexpr Row named[] = {
    smoothedInto (D::cut1, [] (const Inputs& in) { return Base::of (in.gv().filterCutoff[0]); }, 0.0, 1.0, Row::cutoff1),
    // The linked cutoff leaves 0..1: clamped at rest too.
    smoothedInto (D::cut2, [] (const Inputs& in) { return Base::of (in.gv(), [] (const GlobalVoice& gv) { return gv.cutoffLink.load() ? gv.filterCutoff[0].load() - 0.5 + gv.filterCutoff[1].load() : gv.filterCutoff[1].load(); }); }, 0.0, 1.0, Row::cutoff2, Row::Value::stored, true),
    smoothedInto (D::reso1, [] (const Inputs& in) { return Base::of (in.gv().filterResonance[0]); }, 0.1, 1.0, Row::resonance1),
    smoothedInto (D::reso2, [] (const Inputs& in) { return Base::of (in.gv().filterResonance[1]); }, 0.1, 1.0, Row::resonance2),
    smoothedInto (D::volume, [] (const Inputs& in) { return Base::of (in.gv().oscMaster); }, -1.0, 1.0, Row::outputLevel, Row::Value::handedOn),
    { D::oscMix, [] (const Inputs& in) { return Base::of (in.gv().oscMix); }, 1.0, -infinity, infinity, Row::Value::sumOnly, Row::HandOn::oscMix, -1, 0, Row::noSlot, false },
    sumOnly (D::filterMix),
    { D::noise1, [] (const Inputs& in) { return Base::of (in.gv().noiseLevel[0]); }, 1.0, -1.0, 1.0, Row::Value::stored, Row::HandOn::none, -1, Row::recorded, Row::noSlot, false },
    smoothedInto (D::saturation, [] (const Inputs& in) { return Base::of (in.gv().saturation); }, 0.0, 1.0, Row::saturationLevel, Row::Value::handedOn),
    { D::bitReduction, [] (const Inputs& in) { return Base::of (in.gv().reduceBits); }, 16.0, 1.0, 16.0, Row::Value::stored, Row::HandOn::none, -1, Row::recorded, Row::noSlot, false },
    { D::pitch1, [] (const Inputs&) { return Base::constant (0.0); }, 36.0, -infinity, infinity, Row::Value::stored, Row::HandOn::none, -1, 0, Row::noSlot, false },
    { D::pitch2, [] (const Inputs&) { return Base::constant (0.0); }, 36.0, -infinity, infinity, Row::Value::stored, Row::HandOn::none, -1, 0, Row::noSlot, false },
    sumOnly (D::start1),
    sumOnly (D::start2),
    sumOnly (D::index1),
    sumOnly (D::index2),
    unit (D::detune1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::detune)); }),
    unit (D::detune2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::detune)); }),
    unit (D::pulseWidth1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::pulseWidth)); }),
    unit (D::pulseWidth2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::pulseWidth)); }),
    unit (D::filterMix1, [] (const Inputs& in) { return Base::of (in.gv().filterMixes[0]); }, Row::recorded),
    unit (D::filterMix2, [] (const Inputs& in) { return Base::of (in.gv().filterMixes[1]); }, Row::recorded),
    unit (D::freqLfo3, [] (const Inputs& in) { return Base::of (in.gv().lfoFrequency[2]); }),
    unit (D::freqLfo4, [] (const Inputs& in) { return Base::of (in.gv().lfoFrequency[3]); }),
    unit (D::freqLfo1, [] (const Inputs& in) { return Base::of (in.gv().lfoFrequency[0]); }),
    envelopeTime (D::timeEnv1, ZQ_VoiceModulators::ampEnvelope1),
    envelopeTime (D::timeEnv2, ZQ_VoiceModulators::ampEnvelope2),
    envelopeTime (D::timeFilterEnv, ZQ_VoiceModulators::filterEnvelope),
    envelopeTime (D::timeEnv3, ZQ_VoiceModulators::envelope3),
    envelopeTime (D::timeEnv4, ZQ_VoiceModulators::envelope4),
    lfoLevel (D::levelLfo1, [] (const Inputs& in) { return Base::of (in.modulators->lfo1LevelBase); }, 0),
    lfoLevel (D::levelLfo3, [] (const Inputs& in) { return Base::of (in.modulators->lfo3LevelBase); }, 2),
    lfoLevel (D::levelLfo4, [] (const Inputs& in) { return Base::of (in.modulators->lfo4LevelBase); }, 3),
    unit (D::decimateAmount, [] (const Inputs& in) { return Base::of (in.gv().decimateAmount); }, Row::recorded),
    unit (D::decimateFreq, [] (const Inputs& in) { return Base::of (in.gv().decimateFrequency); }, Row::recorded),
    unit (D::tri1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::tri)); }, Row::module1, Row::triSlot),
    unit (D::saw1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::saw)); }, Row::module1, Row::sawSlot),
    unit (D::square1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::square)); }, Row::module1, Row::squareSlot),
    unit (D::sub1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::sub)); }, Row::module1, Row::subSlot),
    unit (D::tri2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::tri)); }, Row::module2, Row::triSlot),
    unit (D::saw2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::saw)); }, Row::module2, Row::sawSlot),
    unit (D::square2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::square)); }, Row::module2, Row::squareSlot),
    unit (D::sub2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::sub)); }, Row::module2, Row::subSlot),
    unit (D::fmLevel1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::fmLevel)); }, Row::module1, Row::fmLevelSlot),
    unit (D::fmLevel2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::fmLevel)); }, Row::module2, Row::fmLevelSlot),
    unit (D::fmFreq1, [] (const Inputs& in) { return Base::of (in.oscillator (0, &Osc::fmFreq)); }, Row::module1, Row::fmFrequencySlot),
    unit (D::fmFreq2, [] (const Inputs& in) { return Base::of (in.oscillator (1, &Osc::fmFreq)); }, Row::module2, Row::fmFrequencySlot),
};

constexpr std::array<Row, numModDestinations> all()
{
    std::array<Row, numModDestinations> rows {};

    for (int d = 0; d < numModDestinations; ++d)
        rows[(size_t) d] = sumOnly (d);

    for (const auto& r : named)
        rows[(size_t) r.column] = r;

    return rows;
}

constexpr bool eachColumnOnce()
{
    std::array<int, numModDestinations> seen {};

    for (const auto& r : named)
        if (r.column < 0 || r.column >= numModDestinations || seen[(size_t) r.column]++ > 0)
            return false;

    return true;
}
static_assert (eachColumnOnce(), "every destination has one row, in the matrix's columns");
} // namespace modDestinationRows

// The destinations of the modulation matrix, one row per column (the column's number is its
// place), and what follows from them.
struct ModDestinationTable
{
    static constexpr std::array<ModDestinationRow, numModDestinations> rows = modDestinationRows::all();

    static constexpr const ModDestinationRow& row (int column) noexcept { return rows[(size_t) column]; }

    // How many destinations hand their value on as `handOn` says: the most that can be
    // modulated at once.
    static constexpr int count (ModDestinationRow::HandOn handOn) noexcept
    {
        int n = 0;

        for (const auto& r : rows)
            n += r.handOn == handOn ? 1 : 0;

        return n;
    }

    // The columns oscillator n's classic-waveform module reads, in its slot order (-1: none).
    static constexpr std::array<int, ModDestinationRow::numModuleSlots> moduleColumns (int oscillator) noexcept
    {
        std::array<int, ModDestinationRow::numModuleSlots> columns {};

        for (auto& c : columns)
            c = -1;

        const unsigned group = oscillator == 0 ? ModDestinationRow::module1 : ModDestinationRow::module2;

        for (const auto& r : rows)
            if ((r.groups & group) != 0 && r.moduleSlot >= 0)
                columns[(size_t) r.moduleSlot] = r.column;

        return columns;
    }

    // The groups of the given columns together.
    template <typename Columns>
    static unsigned groupsOf (const Columns& columns) noexcept
    {
        unsigned groups = 0;

        for (const int d : columns)
            if (d >= 0 && d < numModDestinations)
                groups |= row (d).groups;

        return groups;
    }
};

static_assert (ModDestinationTable::count (ModDestinationRow::HandOn::smoother) == ModDestinationRow::numSmoothers,
               "every smoother has one destination");
