/*
 * Builds the module's nine units once, turns parameter and tree callbacks and the setters into
 * posted values plus a changesPending flag, and lets the audio thread apply them in
 * applyPendingChanges before resetPhases or renderSample touch a unit. renderSample recomputes
 * unit frequencies only when the FM mode is 2 or more or the ratio key changed, then mixes the
 * first unisonCount() units. prepare pushes the sample rate into every unit and its five
 * generators.
 */
#include "engine/oscillators/classic/ZQ_Oscillator.h"

#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

ZQ_Oscillator::ZQ_Oscillator (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                              juce::ValueTree customDataTree,
                              OscillatorIds ids,
                              std::shared_ptr<ZQ_SampleOscillator> oscillator,
                              const SamplePlayState& playState,
                              std::shared_ptr<std::vector<double>> destinationValues,
                              TriOscUnit::DestinationIndices destinationIndices)
    : parameters (std::move (parameterState))
    , customData (std::move (customDataTree))
    , oscillatorIds (std::move (ids))
    , moduleModeProperty (oscillatorIds.TRIOSC_MODE)
    , sampleOscillator (std::move (oscillator))
{
    // All nine units are built here and never replaced; each is built with its index i.
    units.reserve ((size_t) numUnits);

    for (int i = 0; i < numUnits; ++i)
        units.push_back (std::make_unique<TriOscUnit> (playState, destinationValues, oscillatorIds, destinationIndices, i));

    customData.addListener (this);
}

ZQ_Oscillator::~ZQ_Oscillator()
{
    customData.removeListener (this);
}

// Any value but 2 returns the first oscillator's list; both lists are built once, on the first
// call.
const juce::StringArray& ZQ_Oscillator::followedParameterIds (int oscillator)
{
    static const juce::StringArray first { ids::TRIOSC_PHA_SIN1, ids::TRIOSC_PHA_SAW1, ids::TRIOSC_PHA_SQU1, ids::UNI_AMT1, ids::UNI_DETUNE1, ids::TRIOSC_FM_FREQ1 };
    static const juce::StringArray second { ids::TRIOSC_PHA_SIN2, ids::TRIOSC_PHA_SAW2, ids::TRIOSC_PHA_SQU2, ids::UNI_AMT2, ids::UNI_DETUNE2, ids::TRIOSC_FM_FREQ2 };
    return oscillator == 2 ? second : first;
}

void ZQ_Oscillator::parameterChanged (const juce::String& parameterID, float newValue)
{
    int phaseIndex = -1;

    // Slot 0 gets the SIN phase parameter; applyPendingChanges gives slot 0 to each unit's
    // triangle.
    if (parameterID == oscillatorIds.TRIOSC_PHA_SIN)
        phaseIndex = 0;
    else if (parameterID == oscillatorIds.TRIOSC_PHA_SAW)
        phaseIndex = 1;
    else if (parameterID == oscillatorIds.TRIOSC_PHA_SQU)
        phaseIndex = 2;

    if (phaseIndex >= 0)
    {
        pendingPhases.set ((size_t) phaseIndex, (double) newValue);
        raiseChanges();
    }
    else if (parameterID == oscillatorIds.UNI_AMT || parameterID == oscillatorIds.UNI_DETUNE || parameterID == oscillatorIds.TRIOSC_FM_FREQ)
    {
        // These post no value: they only mark the frequencies stale.
        pendingKeyReset.store (true, std::memory_order_release);
        raiseChanges();
    }
}

void ZQ_Oscillator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != moduleModeProperty)
        return;

    // A missing property, or a mode outside 1 to 12, reads as 0, which the units play as mode 1.
    pendingModuleMode.post (StoredNumber::toInt (customData.getProperty (moduleModeProperty), 1, numModuleModes, 0));
    raiseChanges();
}

void ZQ_Oscillator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& u : units)
    {
        u->sampleRate = newSampleRate;
        // Just under half the rate: 48000 Hz gives 23995.2 Hz.
        u->highestFrequency = 0.4999 * newSampleRate;
        u->triangle.setSampleRate (newSampleRate);
        u->saw.setSampleRate (newSampleRate);
        u->square.setSampleRate (newSampleRate);
        u->sub.setSampleRate (newSampleRate);
        u->modulator.setSampleRate (newSampleRate);
    }
}

void ZQ_Oscillator::setFmMode (int mode) noexcept
{
    pendingFmMode.post (mode);
    raiseChanges();
}

void ZQ_Oscillator::setStartPhases (double triangle, double saw, double square) noexcept
{
    pendingPhases.set (0, triangle);
    pendingPhases.set (1, saw);
    pendingPhases.set (2, square);
    raiseChanges();
}

// The posted word packs the count above bit 0: three playing units and pure post (3 << 1) | 1 = 7.
void ZQ_Oscillator::setFmPure (bool pure) noexcept
{
    // Only the units that play now take the switch; the count is taken at the call.
    pendingPure.post ((unisonCount() << 1) | (pure ? 1 : 0));
    raiseChanges();
}

void ZQ_Oscillator::setFixedStartPhases (bool fixed) noexcept
{
    pendingFixedStartPhases.post (fixed ? 1 : 0);
    raiseChanges();
}

int ZQ_Oscillator::unisonCount() const noexcept
{
    // Clamped to 0 to 9 so the render and reset loops never index past units.
    return juce::jlimit (0, numUnits, sampleOscillator->getUnisonCount());
}

void ZQ_Oscillator::applyPendingChanges() noexcept
{
    // Cleared before the takes: a value posted while they run raises the flag again and is applied
    // on the next call rather than left waiting.
    changesPending.store (false, std::memory_order_relaxed);
    int v = 0;

    if (pendingFmMode.take (v))
    {
        fmMode = v;

        for (auto& u : units)
            u->setFmMode (v);
    }

    if (pendingPure.take (v))
    {
        // Only units 0 to count - 1 change; 7 sets the first three units to pure.
        const int count = v >> 1;

        for (int i = 0; i < count; ++i)
        {
            auto& u = *units[(size_t) i];
            u.pure = (v & 1) != 0;
            u.setFmMode (u.fmMode); // the FM TRACK ratios depend on the switch
        }
    }

    if (pendingFixedStartPhases.take (v))
        for (auto& u : units)
            u->fixedStartPhases = v != 0;

    // Each handed-over phase becomes both start and current phase of every unit, playing or not,
    // so it takes effect at once.
    pendingPhases.takeAll ([this] (size_t k, double phase)
                           {
                               for (auto& u : units)
                               {
                                   KTV::Helpers::Skeleton& osc = k == 0   ? static_cast<KTV::Helpers::Skeleton&> (u->triangle)
                                                                 : k == 1 ? static_cast<KTV::Helpers::Skeleton&> (u->saw)
                                                                          : static_cast<KTV::Helpers::Skeleton&> (u->square);
                                   osc.startPhase = phase;
                                   osc.phase = phase;
                               } });

    if (pendingModuleMode.take (v))
        for (auto& u : units)
            u->setMode (v);

    // Reset to -1 so the next renderSample's key comparison fails and every playing unit updates
    // its frequencies.
    if (pendingKeyReset.exchange (false, std::memory_order_acquire))
        frequencyKey = -1.0;
}

void ZQ_Oscillator::resetPhases() noexcept
{
    // Pending changes go first, so a phase posted at note start is in place before the units
    // reset.
    if (changesPending.load (std::memory_order_acquire))
        applyPendingChanges();

    const int n = unisonCount();

    for (int i = 0; i < n; ++i)
        units[(size_t) i]->resetPhases();
}

void ZQ_Oscillator::renderSample (const SamplePlayState& playState, float& left, float& right) noexcept
{
    if (changesPending.load (std::memory_order_acquire))
        applyPendingChanges();

    const int n = unisonCount();
    // The ratios' sum is the change key: 1.0 and 0.5 give 1.5, and while it stays 1.5 in FM mode 1
    // no frequency is recomputed.
    const double k = playState.ratios[0] + playState.ratios[1];
    const bool updateAll = fmMode >= 2 || k != frequencyKey;

    for (int i = 0; i < n; ++i)
    {
        auto& u = *units[(size_t) i];

        if (updateAll)
        {
            u.updateFrequencies();
            // Set inside the loop: with no unit playing the key stays and the check repeats next
            // sample.
            frequencyKey = k;
        }

        const float y = (float) u.renderSample();
        // Added, not assigned, with each member's own left and right gain.
        left = (float) ((double) left + (double) y * sampleOscillator->getLeftGain (i));
        right = (float) ((double) right + (double) y * sampleOscillator->getRightGain (i));
    }

    // Scales the whole sum, including whatever left and right held on entry.
    left = (float) ((double) left * outputLevel);
    right = (float) ((double) right * outputLevel);
}
