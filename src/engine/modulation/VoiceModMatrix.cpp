/*
 * Computes one voice's modulation. Once per block (and at note start) it takes a snapshot of the
 * shared voice state, rebuilds the active routes from the matrix lists and plans how each LFO and
 * envelope is stepped. Once per sample it fills the source values and sums each destination's
 * routes two destinations at a time in vector lanes. It then hands the clamped results to the
 * smoothers, LFO levels, envelope time factors and oscillator mix. Modulators whose output nobody
 * reads and whose step only moves a phase, or an envelope left for later, are not stepped per
 * sample: pendingPhaseSteps counts the skipped samples and takeWaitingSteps applies them, and
 * every method that changes a plan, a setting or a note calls it first. Routes, lane pairs and
 * hand-ons hold raw pointers into sourceValues, destinationSums, destinationValues and the
 * modulators, and updateRoutes rebuilds them at each note start and block.
 */
#include "engine/modulation/VoiceModMatrix.h"

#include "engine/modulation/EnvelopeGenerator.h"
#include "engine/modulation/LfoGenerator.h"
#include "engine/modulation/ZQ_VoiceModulators.h"
#include "engine/support/FastMath.h"
#include "engine/support/StereoPair.h"
#include "engine/voice/GlobalVoice.h"
#include "engine/voice/SamplePlayState.h"
#include "processor/Identifiers.h"
#include "processor/RandomSources.h"

#include <cstring>
#include <limits>

namespace
{
// Same test order as the lane clamp in sumAndApplyLanes: a NaN x fails both comparisons and is
// returned unchanged.
double clamp (double x, double lo, double hi) noexcept
{
    return x < lo ? lo : (hi < x ? hi : x);
}

// A parameter the layout does not hold reads as 0.
const std::atomic<float> missingParameter { 0.0f };

// Looks up a parameter's atomic value by ID. A missing ID asserts in debug builds and then points
// at the shared zero, so the returned pointer is never null.
const std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    const auto* raw = state.getRawParameterValue (id);
    jassert (raw != nullptr);
    return raw != nullptr ? raw : &missingParameter;
}

// Relaxed load widened to double: only the value is needed, with no ordering against other memory.
double load (const std::atomic<float>* value) noexcept { return (double) value->load (std::memory_order_relaxed); }

// Compares the bytes of the two values, so a NaN equals itself and +0 differs from -0, unlike ==.
// It is used to detect an exactly unchanged value.
template <typename T>
bool sameBits (T a, T b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
} // namespace

VoiceModMatrix::VoiceModMatrix (std::shared_ptr<juce::AudioProcessorValueTreeState> parameterState,
                                std::shared_ptr<GlobalVoice> sharedVoiceState,
                                juce::ValueTree customDataTree,
                                double sampleRate)
    : parameters (std::move (parameterState))
    , globalVoice (std::move (sharedVoiceState))
    , customData (std::move (customDataTree))
    , modulators (std::make_unique<ZQ_VoiceModulators> (parameters, globalVoice, customData, sampleRate))
    , sourceValues ((size_t) numModSources, 0.0)
    , destinationSums ((size_t) numModDestinations, 0.0)
    , destinationValues (std::make_shared<std::vector<double>> ((size_t) numModDestinations, 0.0))
{
    auto& p = *parameters;
    inputs.globalVoice = globalVoice.get();
    inputs.modulators = modulators.get();
    // Per-oscillator parameter pointers. readCallValues reads the velocity entry; the destination
    // base functions receive the rest through inputs, so these must be filled before the bases are
    // built.
    inputs.oscillators[0] = { rawValue (p, ids::VELO_VOL1), rawValue (p, ids::UNI_DETUNE1), rawValue (p, ids::PULSE_WIDTH1), rawValue (p, ids::TRIOSC_VOL_SIN1), rawValue (p, ids::TRIOSC_VOL_SAW1), rawValue (p, ids::TRIOSC_VOL_SQU1), rawValue (p, ids::TRIOSC_VOL_SUB1), rawValue (p, ids::TRIOSC_FM_VOL1), rawValue (p, ids::TRIOSC_FM_FREQ1) };
    inputs.oscillators[1] = { rawValue (p, ids::VELO_VOL2), rawValue (p, ids::UNI_DETUNE2), rawValue (p, ids::PULSE_WIDTH2), rawValue (p, ids::TRIOSC_VOL_SIN2), rawValue (p, ids::TRIOSC_VOL_SAW2), rawValue (p, ids::TRIOSC_VOL_SQU2), rawValue (p, ids::TRIOSC_VOL_SUB2), rawValue (p, ids::TRIOSC_FM_VOL2), rawValue (p, ids::TRIOSC_FM_FREQ2) };
    smoothers = { &satLevel, &cutoff1, &cutoff2, &resonance1, &resonance2, &outputLevel }; // in ModDestinationRow::Smoother order

    // Only destinations whose table row has a base function get a base. bases[d] is read again in
    // pairRoutes and applyDestination.
    for (int d = 0; d < numModDestinations; ++d)
        if (const auto base = ModDestinationTable::row (d).base; base != nullptr)
            bases[(size_t) d] = base (inputs);
    // Level parameters for LFO 1, 3 and 4, in the order startNote copies them into levelBase (0),
    // (2) and (3).
    lfoLevelValues = { rawValue (p, ids::LFO1_LEVEL), rawValue (p, ids::LFO3_LEVEL), rawValue (p, ids::LFO4_LEVEL) };
    warble = &warbleLfo();
    ampEnvelopes = { &ampEnvelope1(), &ampEnvelope2() };
    // Indices 0 to 2 here are the filter envelope and envelopes 3 and 4. They match
    // envelopeStepped and the three accessors below, which return through this array.
    otherEnvelopes = { &modulators->envelopes[ZQ_VoiceModulators::filterEnvelope],
                       &modulators->envelopes[ZQ_VoiceModulators::envelope3],
                       &modulators->envelopes[ZQ_VoiceModulators::envelope4] };

    // Runs last, after every pointer it and its callees use has been set.
    prepare (sampleRate);
}

VoiceModMatrix::~VoiceModMatrix() = default;

//==============================================================================
void VoiceModMatrix::prepare (double sampleRate)
{
    // Deferred steps were counted at the old rate, so they are applied before the rate changes.
    takeWaitingSteps();
    modulators->setSampleRate (sampleRate);

    // Each reset also sets the current value to the target: no ramp is running afterwards.
    satLevel.reset (sampleRate, 0.01);
    cutoff1.reset (sampleRate, 0.002);
    cutoff2.reset (sampleRate, 0.002);
    resonance1.reset (sampleRate, 0.002);
    resonance2.reset (sampleRate, 0.002);
    ampEnvelopeValue1.reset (sampleRate, 0.0001);
    ampEnvelopeValue2.reset (sampleRate, 0.0001);
    outputLevel.reset (sampleRate, 0.0001);
    oscMixLevel1.reset (sampleRate, 0.0001);
    // Zero ramp steps: oscMixLevel2 takes each new target at once.
    oscMixLevel2.reset (0);
}

//==============================================================================
float VoiceModMatrix::velocityLevel (float s, float v) noexcept
{
    // For s >= 0 the gain is max (1 - s, min (1, v)): s = 0 gives 1 and s = 1 gives v. For
    // example, s = 0.5 gives 0.5 for v = 0.3 and 0.8 for v = 0.8.
    if (s >= 0.0f)
        return (1.0f - s > v) ? 1.0f - s : std::min (1.0f, v);

    // Negative s mirrors this: t = max (s + 1, min (1, v)) and the gain is 1 - t, so louder notes
    // give less. For example, s = -0.5 gives 0.5 for v = 0.3 and 0.2 for v = 0.8.
    const float t = (s + 1.0f > v) ? s + 1.0f : std::min (1.0f, v);
    return 1.0f - t;
}

double VoiceModMatrix::sourceWeight (int source) noexcept
{
    // Fixed scale multiplied into every route term of a source: LFO 1 and 2 count half, LFO 4
    // counts 0.8, and every other source, LFO 3 included, counts in full.
    switch (source)
    {
        case ModSource::lfo1:
            return 0.5;
        case ModSource::lfo2:
            return 0.5;
        case ModSource::lfo3:
            return 1.0;
        case ModSource::lfo4:
            return 0.8;
        default:
            return 1.0;
    }
}

//==============================================================================
void VoiceModMatrix::startNote (SamplePlayState& playState1, SamplePlayState& playState2, double newVelocity, int newNote)
{
    // Deferred steps belong to the previous note's plan and must land before the envelopes and
    // LFOs are reset.
    takeWaitingSteps();
    note = newNote;
    velocity = (float) newVelocity;
    warbleOffset = 0.0;
    warbleStepped = false;

    reset();

    // Clears the previous note's sums and sources, so unread sources and destinations without
    // routes read as 0.
    std::fill (destinationSums.begin(), destinationSums.end(), 0.0);
    std::fill (sourceValues.begin(), sourceValues.end(), 0.0);
    sourceValues[ModSource::velocity] = newVelocity;
    // Key is centred on note 60 and divided by 60: note 72 gives 0.2 and note 0 gives -1.
    sourceValues[ModSource::key] = ((double) newNote - 60.0) / 60.0;

    // Uses the destination values stored before this note's routes are summed; the warble rate is
    // left as it was.
    setLfoRates (false);

    // Index 1 is skipped here; levelBase would map it to LFO 1's base anyway.
    levelBase (0) = load (lfoLevelValues[0]);
    levelBase (2) = load (lfoLevelValues[1]);
    levelBase (3) = load (lfoLevelValues[2]);

    // Must come before readCallValues: the step plans read sourceRead and the time hand-ons that
    // this builds.
    updateRoutes();
    readCallValues();
    updateLevels();
    takeWaitingSteps(); // the step updateLevels counted, before the envelopes start

    // The envelopes start only after the plans were made while all were idle; planAmpSteps at the
    // end replans the amp envelopes for their running state.
    ampEnvelope1().start();
    ampEnvelope2().start();
    filterEnvelope().start();
    envelope3().start();
    envelope4().start();

    const auto& values = *destinationValues;
    // The smoothers jump to the note's first values, so the note does not ramp from the previous
    // note's settings.
    cutoff1.setCurrentAndTargetValue ((float) values[ModDestination::cut1]);
    cutoff2.setCurrentAndTargetValue ((float) values[ModDestination::cut2]);
    resonance1.setCurrentAndTargetValue ((float) values[ModDestination::reso1]);
    resonance2.setCurrentAndTargetValue ((float) values[ModDestination::reso2]);
    ampEnvelopeValue1.setCurrentAndTargetValue (0.0f);
    ampEnvelopeValue2.setCurrentAndTargetValue (0.0f);

    // Tempo-derived length rounded to float precision, given to each envelope before its rates are
    // recalculated.
    const auto thirtySecond = (double) (float) globalVoice->thirtySecondNote.load();

    for (auto* e : { &ampEnvelope1(), &ampEnvelope2(), &filterEnvelope(), &envelope3(), &envelope4() })
    {
        e->thirtySecondLength = thirtySecond;
        e->recalculateRates();
    }

    // Scalar sums over all route lists, needed once here for the sample start and index offsets.
    sumSources();

    // At note start the offsets are cut to 0 to 1, so a negative sum gives 0; updateLfoRates
    // allows -1 to 1.
    playState1.startModulation = clamp (destinationSums[ModDestination::start1], 0.0, 1.0);
    playState2.startModulation = clamp (destinationSums[ModDestination::start2], 0.0, 1.0);
    playState1.indexModulation = clamp (destinationSums[ModDestination::index1], 0.0, 1.0);
    playState2.indexModulation = clamp (destinationSums[ModDestination::index2], 0.0, 1.0);

    planAmpSteps(); // the envelopes have started since readCallValues
}

void VoiceModMatrix::noteOff()
{
    // Deferred envelope steps must land before the stage changes. Afterwards the amp plans are
    // redone, because the release can make a still envelope move again.
    takeWaitingSteps();
    ampEnvelope1().noteOff();
    ampEnvelope2().noteOff();
    filterEnvelope().noteOff();
    envelope3().noteOff();
    envelope4().noteOff();
    planAmpSteps();
}

void VoiceModMatrix::reset()
{
    takeWaitingSteps();

    for (auto* e : { &ampEnvelope1(), &ampEnvelope2(), &filterEnvelope(), &envelope3(), &envelope4() })
        e->reset();

    // Each LFO's retrig flag is copied from the shared voice state before retrigger is called on
    // it.
    for (int n = 0; n < 4; ++n)
        lfo (n).retrig = globalVoice->lfoReset[(size_t) n].load();

    warbleLfo().retrigger();

    for (int n = 0; n < 4; ++n)
        lfo (n).retrigger();

    // The envelopes were just reset, so which amp envelopes sit still is recomputed.
    planAmpSteps();
    warbleSettled = false; // until the next plan: the warble's fade may have restarted
}

//==============================================================================
void VoiceModMatrix::setLfoRates (bool includingWarble) noexcept
{
    // Each frequency is beats × multiplier × a rate value / 60. For example, beats 2, multiplier 1
    // and a freqLfo1 value of 3 give 0.1 Hz, with an increment of 0.1 divided by the sample rate
    // per sample.
    const double beats = globalVoice->tempo.load() / LfoGenerator::tempoDivisor;
    const double rateBase = beats * 0.5 / 60.0;
    const auto& values = *destinationValues;

    // rateBase (half of beats per second) is the same for every LFO; increment is the phase
    // advance per sample.
    const auto set = [rateBase] (LfoGenerator& l, double frequency)
    {
        l.rateBase = rateBase;
        l.frequency = frequency;
        l.increment = frequency / l.sampleRate;
    };

    if (includingWarble)
        set (warbleLfo(), beats * 16.0 * (globalVoice->warbleFrequency.load() * 50.0) / 60.0);

    // LFO 1, 3 and 4 take their rate from modulated destination values; LFO 2 takes the shared
    // voice's lfoFrequency directly.
    set (lfo (0), beats * globalVoice->lfoMultiplier[0].load() * values[ModDestination::freqLfo1] / 60.0);
    set (lfo (1), beats * globalVoice->lfoMultiplier[1].load() * globalVoice->lfoFrequency[1].load() / 60.0);
    set (lfo (2), beats * globalVoice->lfoMultiplier[2].load() * values[ModDestination::freqLfo3] / 60.0);
    set (lfo (3), beats * globalVoice->lfoMultiplier[3].load() * values[ModDestination::freqLfo4] / 60.0);
}

void VoiceModMatrix::updateLfoRates (SamplePlayState& playState1, SamplePlayState& playState2)
{
    settleWarble(); // with the warble amount of the call that stepped it
    takeWaitingSteps(); // before the settings and rates move the LFOs

    // The settings that parameter and tree callbacks stored since the last block.
    modulators->applyPendingChanges();

    // Order matters: settings first, then rates from them and the last stored destination values,
    // then this block's routes and plans.
    setLfoRates (true);
    updateRoutes();
    readCallValues();

    // Uses the sums the per-sample lanes last stored in destinationSums, clamped to -1 to 1.
    playState1.startModulation = clamp (destinationSums[ModDestination::start1], -1.0, 1.0);
    playState2.startModulation = clamp (destinationSums[ModDestination::start2], -1.0, 1.0);
    playState1.indexModulation = clamp (destinationSums[ModDestination::index1], -1.0, 1.0);
    playState2.indexModulation = clamp (destinationSums[ModDestination::index2], -1.0, 1.0);
}

//==============================================================================
void VoiceModMatrix::readCallValues() noexcept
{
    takeWaitingSteps(); // before the plan changes
    const auto& gv = *globalVoice;
    // Everything read from the shared voice state is read once here, so a whole call sees one
    // snapshot.
    callValues.pressure = gv.pressure.load();
    // Controller 1 is the mod wheel.
    callValues.modWheel = gv.getControllerValue (1);
    callValues.pitchBend = gv.pitchWheel.load();

    for (size_t n = 0; n < callValues.globalLfo.size(); ++n)
    {
        callValues.globalLfo[n] = gv.globalLfoValues[n].load();
        callValues.lfoMono[n] = gv.lfoMono[n].load();
    }

    callValues.envelopeLink = gv.envelopeLink.load();
    callValues.warble = gv.warble.load();
    // Shared generator that updateAllLevels draws from once per sample.
    callValues.noiseGenerator = &RandomSources::generator (RandomSources::Kind::modulation);

    velocityGain1 = velocityLevel (inputs.oscillators[0].velocity->load(), velocity);
    // With envelope link on, oscillator 2 shares oscillator 1's velocity gain.
    velocityGain2 = callValues.envelopeLink ? velocityGain1 : velocityLevel (inputs.oscillators[1].velocity->load(), velocity);
    // Applied only to the filter envelope source in updateAllLevels.
    filterVelocityGain = velocityLevel (gv.velocityFilter.load(), velocity);

    // The sources that hold still for the call.
    auto& s = sourceValues;
    // Sources that stay fixed for the call. Velocity and key were set at note start; the rest are
    // written per sample.
    s[ModSource::constant] = 1.0;
    s[ModSource::aftertouch] = callValues.pressure;
    s[ModSource::modWheel] = callValues.modWheel;
    s[ModSource::pitchBend] = callValues.pitchBend;

    // An LFO in mono takes the global value for the whole call, and planLfoSteps then skips it.
    for (size_t n = 0; n < callValues.globalLfo.size(); ++n)
        if (callValues.lfoMono[n])
            s[ModSource::lfo1 + n] = callValues.globalLfo[n];

    // The plans run after the snapshot: planLfoSteps needs lfoMono, and planLevels needs
    // noiseGenerator and the step plans.
    planLfoSteps();
    planAmpSteps();
    warbleSettled = ! warble->stopped && warble->fadeSettled();

    planOtherEnvelopeSteps();
    planLevels();
}

void VoiceModMatrix::planOtherEnvelopeSteps() noexcept
{
    // Idle or held envelopes stay so until a note event or their settings move them, which
    // happen between calls, before the next plan (startNote plans while all are idle, before
    // it starts them, and steps them no further). The others' steps can wait while only they
    // move their fields: within a call only a TIME hand-on writes an envelope (note events,
    // settings and the accessors take the waiting steps first).
    constexpr std::array<int, 3> sources { ModSource::filterEnvelope, ModSource::envelope3, ModSource::envelope4 };
    numDeferredEnvelopes = 0;

    // Each of the three ends up read per sample (its source is read), stepped per sample without a
    // read (a time hand-on targets it), deferred to takeWaitingSteps, or in no list when its step
    // changes nothing.
    for (size_t k = 0; k < otherEnvelopes.size(); ++k)
    {
        auto* envelope = otherEnvelopes[k];
        envelopeStepped[k] = false;

        // A read envelope is stepped by getNextSample in updateAllLevels, so it needs no flag
        // here.
        if (sourceRead[(size_t) sources[k]] || envelope->stepChangesNothing())
            continue;

        bool timeModulated = false;

        // A time hand-on changes the rates every sample, so this envelope cannot be stepped in
        // bulk.
        for (const auto& t : handOns.times)
            timeModulated = timeModulated || t.envelope == envelope;

        if (timeModulated)
            envelopeStepped[k] = true;
        else
            deferredEnvelopes[(size_t) numDeferredEnvelopes++] = envelope;
    }
}

void VoiceModMatrix::planLfoSteps() noexcept
{
    // An LFO in MONO gives the call's global value and does not step. One that nobody reads and
    // whose step moves only its phase keeps doing so for the call: nothing writes its settings
    // before the next plan (the pending settings and rates are taken before this).
    auto& plan = lfoSteps;
    // Each non-mono LFO lands in exactly one list: full (its step does more than move the phase;
    // stepped per sample), plainRead (phase-only and read; output written straight into
    // sourceValues) or phaseOnly (phase-only and unread; stepped in bulk).
    plan.numPhaseOnly = plan.numPlainRead = plan.numFull = plan.numSinePairs = 0;

    for (int n = 0; n < 4; ++n)
    {
        if (callValues.lfoMono[(size_t) n])
            continue;

        const bool read = sourceRead[(size_t) (ModSource::lfo1 + n)];

        if (! lfo (n).onlyPhaseMoves())
            plan.full[(size_t) plan.numFull++] = n;
        else if (read)
            plan.plainRead[(size_t) plan.numPlainRead++] = { &lfo (n), sourceValues.data() + ModSource::lfo1 + n };
        else
            plan.phaseOnly[(size_t) plan.numPhaseOnly++] = &lfo (n);
    }

    // The sines first, in pairs (the plain reads' order among themselves does not matter); a
    // pair's two sines give the bits of the one-at-a-time reads in either form of the lanes.
    int sines = 0;

    // Moves sine plain reads to the front and counts them. For example, reads [saw, sine, sine]
    // become [sine, sine, saw] with one pair.
    for (int k = 0; k < plan.numPlainRead; ++k)
        if (plan.plainRead[(size_t) k].lfo->shape == LfoGenerator::sine)
            std::swap (plan.plainRead[(size_t) k], plan.plainRead[(size_t) sines++]);

    // An odd sine is read alone: three sines give one pair and one single read.
    plan.numSinePairs = sines / 2;
}

void VoiceModMatrix::takeWaitingSteps() noexcept
{
    // The count is cleared before the early return, so it never carries into a new plan.
    const int steps = pendingPhaseSteps;
    pendingPhaseSteps = 0;
    const auto& plan = lfoSteps;

    if (steps == 0)
        return;

    // Each deferred envelope and phase-only LFO catches up by the samples counted since the last
    // take. This must run before the lists change, because the count belongs to them.
    for (int k = 0; k < numDeferredEnvelopes; ++k)
        deferredEnvelopes[(size_t) k]->advanceBy (steps);

    for (int k = 0; k < plan.numPhaseOnly; ++k)
        plan.phaseOnly[(size_t) k]->stepPhaseBy (steps);
}

void VoiceModMatrix::planAmpSteps() noexcept
{
    for (size_t k = 0; k < ampStill.size(); ++k)
    {
        auto& envelope = *ampEnvelopes[k];
        // Records the state and constant output of an amp envelope whose step changes nothing; a
        // moving envelope gets an empty StillEnvelope.
        ampStill[k] = envelope.stepChangesNothing() ? StillEnvelope { envelope.state, envelope.stillOutput() } : StillEnvelope {};
    }
}

void VoiceModMatrix::settleWarble() noexcept
{
    // The offset uses the warble amount of the call that stepped it, so this must run before
    // readCallValues replaces callValues.warble. For example, last value 0.5 and amount 0.2 give
    // an offset of 1.0.
    if (warbleStepped)
    {
        warbleOffset = (double) warbleLfo().lastValue() * 10.0 * callValues.warble;
        warbleStepped = false;
    }
}

void VoiceModMatrix::readPlainLfos() noexcept
{
    const auto& reads = lfoSteps.plainRead;

    for (size_t k = 0; k < (size_t) lfoSteps.numSinePairs; ++k)
    {
        // Two phase-only sines share one two-lane sine evaluation, taken at the phase before the
        // step.
        auto& lfo0 = *reads[2 * k].lfo;
        auto& lfo1 = *reads[2 * k + 1].lfo;
        alignas (16) double v[2];
        zq::fastmath::sinOfCycle (zq::lanes::Double2::of (lfo0.phase, lfo1.phase)).store (v);

        // The rest of getNextPlainSample for each.
        lfo0.stepPhase();
        // Each output is level × sine, rounded to float and then widened to double.
        lfo1.stepPhase();
        *reads[2 * k].value = (double) (float) ((double) lfo0.level * v[0]);
        *reads[2 * k + 1].value = (double) (float) ((double) lfo1.level * v[1]);
    }

    // Remaining plain reads, including an odd sine, are stepped one at a time.
    for (size_t k = 2 * (size_t) lfoSteps.numSinePairs; k < (size_t) lfoSteps.numPlainRead; ++k)
        *reads[k].value = (double) reads[k].lfo->getNextPlainSample();
}

void VoiceModMatrix::planLevels() noexcept
{
    // True only when updateAllLevels would do nothing but discard one noise draw and count a phase
    // step: no noise, LFO or other-envelope source is read and no other envelope is stepped per
    // sample.
    levelsOnlyCount = callValues.noiseGenerator != nullptr && ! sourceRead[ModSource::noise]
                      && lfoSteps.numPlainRead == 0 && lfoSteps.numFull == 0
                      && ! sourceRead[ModSource::filterEnvelope] && ! sourceRead[ModSource::envelope3] && ! sourceRead[ModSource::envelope4]
                      && ! envelopeStepped[0] && ! envelopeStepped[1] && ! envelopeStepped[2];
}

void VoiceModMatrix::updateAllLevels()
{
    auto& s = sourceValues;
    const auto& read = sourceRead;

    // The shared generator draws once per sample whether or not a route reads the noise (one
    // draw of the float distribution is one output of the generator).
    if (callValues.noiseGenerator == nullptr)
        callValues.noiseGenerator = &RandomSources::generator (RandomSources::Kind::modulation);

    auto& noiseGenerator = *callValues.noiseGenerator;

    // Unread noise still discards one draw, so the generator's sequence does not depend on this
    // voice's routing.
    if (read[ModSource::noise])
        s[ModSource::noise] = (double) noiseDistribution (noiseGenerator);
    else
        noiseGenerator.discard();

    // The filter envelope's output is scaled by the filter velocity gain; when unread but
    // time-modulated it still steps.
    if (read[ModSource::filterEnvelope])
        s[ModSource::filterEnvelope] = (double) otherEnvelopes[0]->getNextSample() * (double) filterVelocityGain;
    else if (envelopeStepped[0])
        otherEnvelopes[0]->advance();

    // The phase-only steps and the plain reads change no shared state (they draw no random
    // values): their place among the others does not matter.
    ++pendingPhaseSteps;

    if (lfoSteps.numPlainRead > 0)
        readPlainLfos();

    for (int k = 0; k < lfoSteps.numFull; ++k)
    {
        const int n = lfoSteps.full[(size_t) k];

        // A full LFO steps every sample; an unread one advances without producing a value.
        if (read[(size_t) (ModSource::lfo1 + n)])
            s[(size_t) (ModSource::lfo1 + n)] = (double) lfo (n).getNextSample();
        else
            lfo (n).advance();
    }

    // Envelopes 3 and 4 follow the filter envelope's rule, without a velocity gain.
    if (read[ModSource::envelope3])
        s[ModSource::envelope3] = (double) otherEnvelopes[1]->getNextSample();
    else if (envelopeStepped[1])
        otherEnvelopes[1]->advance();

    if (read[ModSource::envelope4])
        s[ModSource::envelope4] = (double) otherEnvelopes[2]->getNextSample();
    else if (envelopeStepped[2])
        otherEnvelopes[2]->advance();
}

void VoiceModMatrix::updateRoutes() noexcept
{
    takeWaitingSteps(); // the deferred steps belong to the plan in force
    // No levels-only shortcut until planLevels sees the new routes.
    levelsOnlyCount = false;
    // A cell becomes a route only when its amount is nonzero, and its source is then marked as
    // read.
    const auto lists = globalVoice->readModMatrixLists();
    const auto& gv = *globalVoice;

    routes.clear();
    destinationRoutes.clear();
    sourceRead.fill (false);

    // Each cell is a route at most once, each destination a list at most once: the lists hold
    // them all.
    for (const int d : lists->activeDestinations)
    {
        // Each destination's routes form the slice [first, end) of routes. A destination with no
        // nonzero cell gets an empty slice, which sums to 0.
        const int first = (int) routes.size();

        for (const int s : lists->activeSources)
        {
            if (const double amount = gv.getAmount (s, d); amount != 0.0)
            {
                routes.push_back ({ s, sourceWeight (s), amount });
                sourceRead[(size_t) s] = true;
            }
        }

        // The routes live in the matrix itself: they never move.
        destinationRoutes.push_back ({ d, routes.data() + first, routes.data() + routes.size() });
    }

    // pairRoutes turns the slices into lane pairs and hand-ons, so it must follow every change to
    // routes.
    pairRoutes();
}

void VoiceModMatrix::pairRoutes() noexcept
{
    termPairs.clear();
    lanePairs.clear();
    handOns.clear();

    constexpr double infinity = std::numeric_limits<double>::infinity();
    double* values = destinationValues->data();

    // A lane's apply step and hand-on for one destination (nullptr: padding).
    const auto setLane = [this, values] (LanePair& pair, size_t lane, const DestinationRoutes* r)
    {
        // A lane first defaults to an identity that writes into the unused scratch slots; a
        // padding lane keeps this.
        pair.base[lane] = 0.0;
        pair.scale[lane] = 1.0;
        pair.lo[lane] = -infinity;
        pair.hi[lane] = infinity;
        pair.value[lane] = &unused[lane];
        pair.sum[lane] = &unused[lane];

        if (r == nullptr)
            return;

        using Row = ModDestinationRow;
        const auto& row = ModDestinationTable::row (r->destination);
        const double base = bases[(size_t) r->destination].read();
        double* value = values + r->destination;
        pair.sum[lane] = destinationSums.data() + r->destination;

        // A sumOnly row keeps base 0, scale 1 and infinite bounds and writes its value to scratch:
        // only its clamped sum is kept.
        if (row.value != Row::Value::sumOnly)
        {
            pair.base[lane] = base;
            pair.scale[lane] = row.scale;
            pair.lo[lane] = row.lo;
            pair.hi[lane] = row.hi;
            pair.value[lane] = value;
        }

        switch (row.handOn)
        {
            case Row::HandOn::smoother:
                // Smoother hand-ons take the clamped value as their target, LFO level hand-ons
                // overwrite the level, and time hand-ons set the envelope's time factor.
                handOns.smoothers.push_back ({ smoothers[(size_t) row.target], value });
                break;
            case Row::HandOn::lfoLevel:
                handOns.levels.push_back ({ &lfo (row.target).level, value });
                break;
            case Row::HandOn::envelopeTime:
                // Each time hand-on starts with ratesSet false, so the first handOn after a
                // rebuild always sets the rates.
                handOns.times.push_back ({ &modulators->envelopes[(size_t) row.target], value, false });
                break;
            case Row::HandOn::oscMix:
                // Osc mix reads the clamped sum rather than the value: handOn feeds base - sum and
                // (1 - base) + sum to the gains. For example, base 0.3 and sum 0.2 give 0.1 and
                // 0.9.
                handOns.oscMixSum = pair.sum[lane];
                handOns.oscMixBase = base;
                handOns.oscMixBase2 = 1.0 - base;
                break;
            case Row::HandOn::none:
            default:
                break;
        }
    };

    // A pair has as many terms as the longer of its two lists (at least one): the first in
    // the pair itself, the others in termPairs, which holds every cell.
    for (size_t i = 0; i < destinationRoutes.size(); i += 2)
    {
        // Destinations go two at a time; with an odd count the last pair's lane 1 is null and
        // fully padded.
        const DestinationRoutes* lanes[2] = { &destinationRoutes[i], i + 1 < destinationRoutes.size() ? &destinationRoutes[i + 1] : nullptr };
        const auto count = [] (const DestinationRoutes* d)
        { return d != nullptr ? (size_t) (d->end - d->first) : (size_t) 0; };
        // For example, lists of 3 and 1 routes give 3 terms: the pair holds the first, termPairs
        // the other two, with lane 1 padded.
        const size_t terms = std::max ((size_t) 1, std::max (count (lanes[0]), count (lanes[1])));
        const size_t first = termPairs.size();
        LanePair lanePair {};

        for (size_t t = 0; t < terms; ++t)
        {
            TermPair term {};

            for (size_t lane = 0; lane < 2; ++lane)
            {
                if (t < count (lanes[lane]))
                {
                    const auto& route = lanes[lane]->first[t];
                    term.source[lane] = sourceValues.data() + route.source;
                    term.weight[lane] = route.weight;
                    term.amount[lane] = route.amount;
                }
                else
                {
                    term.source[lane] = &paddingSource; // +0 * 1 * 0 = +0
                    term.weight[lane] = 1.0;
                    term.amount[lane] = 0.0;
                }
            }

            if (t == 0)
                lanePair.firstTerm = term;
            else
                termPairs.push_back (term);
        }

        lanePair.first = termPairs.data() + first; // never moves: held in the matrix
        lanePair.end = termPairs.data() + termPairs.size();
        setLane (lanePair, 0, lanes[0]);
        setLane (lanePair, 1, lanes[1]);
        lanePairs.push_back (lanePair);
    }
}

void VoiceModMatrix::sumAndApplyLanes() noexcept
{
    using zq::lanes::Double2;

    // clamp (x, lo, hi) = x < lo ? lo : (hi < x ? hi : x), NaN included: min (hi, x) is
    // hi < x ? hi : x, then max (lo, y) is lo > y ? lo : y per lane.
    const auto minusOne = Double2::both (-1.0), one = Double2::both (1.0);

    for (const auto& pair : lanePairs)
    {
        const auto term = [] (const TermPair& t)
        {
            // Each lane computes (source × weight) × amount, the same grouping sumRoutes uses.
            const auto x = Double2::of (*t.source[0], *t.source[1]);
            return (x * Double2::loadUnaligned (t.weight.data())) * Double2::loadUnaligned (t.amount.data());
        };

        // Starting from zero and adding the terms in list order repeats sumRoutes's steps lane by
        // lane.
        auto sum = Double2::zero() + term (pair.firstTerm);

        for (const auto* t = pair.first; t != pair.end; ++t)
            sum = sum + term (*t);

        // m is the sum clamped to -1..1 and goes to destinationSums; the value is base + scale × m
        // clamped to the row's bounds. For example, base 0.5, scale 0.5 and sum 1.4 give m = 1 and
        // a value of 1.0 when hi ≥ 1.
        const auto m = Double2::max (minusOne, Double2::min (one, sum));
        const auto shifted = Double2::loadUnaligned (pair.base.data()) + Double2::loadUnaligned (pair.scale.data()) * m;
        const auto v = Double2::max (Double2::loadUnaligned (pair.lo.data()), Double2::min (Double2::loadUnaligned (pair.hi.data()), shifted));

        // Padding lanes store into the unused scratch.
        m.storeLane<0> (pair.sum[0]);
        m.storeLane<1> (pair.sum[1]);
        v.storeLane<0> (pair.value[0]);
        v.storeLane<1> (pair.value[1]);
    }
}

void VoiceModMatrix::handOn() noexcept
{
    // Runs after every lane, reading the values just stored.
    for (const auto& h : handOns.smoothers)
        h.smoother->setTargetValue ((float) *h.value);

    for (const auto& h : handOns.levels)
        *h.level = (float) *h.value;

    // Within a call only the time factor can change an envelope's rates (settings, tempo and
    // note events come between calls, before the hand-ons are planned again): once they are
    // set in this call, an unchanged factor would set the same rates again.
    for (auto& h : handOns.times)
    {
        // The time factor is four times the value: 0.25 gives 1.0.
        const auto factor = (float) (4.0 * *h.value);

        // An unchanged factor skips setTimeFactor and only calls leaveStagesThatCannotRun.
        if (h.ratesSet && sameBits (factor, h.envelope->timeFactor))
        {
            h.envelope->leaveStagesThatCannotRun();
        }
        else
        {
            h.envelope->setTimeFactor (factor);
            h.ratesSet = true;
        }
    }

    // The same sum gives the same targets, and setting a smoother's target again changes
    // nothing (the gains come from a table of finite values).
    if (handOns.oscMixSum != nullptr && ! (handOns.oscMixSet && sameBits (*handOns.oscMixSum, handOns.oscMixLastSum)))
    {
        // Both targets are recomputed only when the sum's bits differ from the last sum set.
        const double m = *handOns.oscMixSum;
        const auto& gv = *globalVoice;
        oscMixLevel1.setTargetValue (gv.getEqualPowerGain ((float) clamp (handOns.oscMixBase - m, 0.0, 1.0)));
        oscMixLevel2.setTargetValue (gv.getEqualPowerGain ((float) clamp (handOns.oscMixBase2 + m, 0.0, 1.0)));
        handOns.oscMixSet = true;
        handOns.oscMixLastSum = m;
    }
}

double VoiceModMatrix::sumRoutes (const DestinationRoutes& destination) const noexcept
{
    // Scalar form of one lane's sum, clamped to -1..1; used at note start.
    const auto* source = sourceValues.data();
    double sum = 0.0;

    for (const auto* route = destination.first; route != destination.end; ++route)
        sum = sum + source[route->source] * route->weight * route->amount;

    return clamp (sum, -1.0, 1.0);
}

void VoiceModMatrix::sumSources()
{
    // Writes a sum only for destinations with a route list, leaving the others as they were.
    for (const auto& destination : destinationRoutes)
        destinationSums[(size_t) destination.destination] = sumRoutes (destination);
}

void VoiceModMatrix::applyLanes() noexcept
{
    // All sums and values first, then their hand-ons: no hand-on changes a source.
    sumAndApplyLanes();
    handOn();
}

//==============================================================================
inline void VoiceModMatrix::applyDestination (int index, double* values) noexcept
{
    // Indices outside the table are ignored.
    if (index < 0 || index >= numModDestinations)
        return;

    using Row = ModDestinationRow;
    const auto& row = ModDestinationTable::row (index);

    // Nothing to do for a row that only keeps a sum and hands nothing on.
    if (row.value == Row::Value::sumOnly && row.handOn == Row::HandOn::none)
        return;

    // At rest the sum is 0, so the value is the base, clamped only where the row asks; only stored
    // rows write destinationValues.
    const double base = bases[(size_t) index].read();
    const double value = row.clampAtRest ? clamp (base, row.lo, row.hi) : base;

    if (row.value == Row::Value::stored)
        values[index] = value;

    switch (row.handOn)
    {
        case Row::HandOn::smoother:
            smoothers[(size_t) row.target]->setTargetValue ((float) value);
            break;
        case Row::HandOn::lfoLevel:
            lfo (row.target).level = (float) value;
            break;
        case Row::HandOn::envelopeTime:
            modulators->envelopes[(size_t) row.target].setTimeFactor ((float) (4.0 * value));
            break;
        case Row::HandOn::oscMix:
        {
            const auto& gv = *globalVoice;
            // At rest the two gains come from value and 1 - value, without the lane path's clamp
            // to 0..1.
            oscMixLevel1.setTargetValue (gv.getEqualPowerGain ((float) value));
            oscMixLevel2.setTargetValue (gv.getEqualPowerGain ((float) (1.0 - value)));
            break;
        }
        case Row::HandOn::none:
        default:
            break;
    }
}

void VoiceModMatrix::applyRestingDestinations (const std::vector<int>& columns) noexcept
{
    jassert (pendingPhaseSteps == 0); // between updateLfoRates and the call's first sample
    double* values = destinationValues->data();

    // Each listed column gets its resting value.
    for (const int d : columns)
        applyDestination (d, values);
}

//==============================================================================
EnvelopeGenerator& VoiceModMatrix::ampEnvelope1() noexcept { return modulators->envelopes[ZQ_VoiceModulators::ampEnvelope1]; }
EnvelopeGenerator& VoiceModMatrix::ampEnvelope2() noexcept { return modulators->envelopes[ZQ_VoiceModulators::ampEnvelope2]; }
// These three go through otherEnvelopes, so they are valid only after the constructor has filled
// it.
EnvelopeGenerator& VoiceModMatrix::filterEnvelope() noexcept { return *otherEnvelopes[0]; }
EnvelopeGenerator& VoiceModMatrix::envelope3() noexcept { return *otherEnvelopes[1]; }
EnvelopeGenerator& VoiceModMatrix::envelope4() noexcept { return *otherEnvelopes[2]; }
LfoGenerator& VoiceModMatrix::warbleLfo() noexcept { return modulators->warbleLfo; }
LfoGenerator& VoiceModMatrix::lfo (int n) noexcept { return modulators->lfos[(size_t) n]; }
ZQ_VoiceModulators& VoiceModMatrix::getModulators() noexcept { return *modulators; }

double& VoiceModMatrix::levelBase (int lfoIndex) noexcept
{
    // Index 1, like any unlisted index, shares LFO 1's base.
    switch (lfoIndex)
    {
        case 2:
            return modulators->lfo3LevelBase;
        case 3:
            return modulators->lfo4LevelBase;
        default:
            return modulators->lfo1LevelBase;
    }
}
