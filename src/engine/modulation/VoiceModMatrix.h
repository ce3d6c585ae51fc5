#pragma once

#include <JuceHeader.h>

#include "engine/modulation/EnvelopeGenerator.h"
#include "engine/modulation/LfoGenerator.h"
#include "engine/modulation/ModDestinationTable.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/support/FixedCapacityList.h"
#include "processor/ModMatrixRow.h"
#include "processor/RandomSources.h"

#include <array>
#include <memory>
#include <random>
#include <vector>

class GlobalVoice;
class ZQ_VoiceModulators;
struct SamplePlayState;

// One voice's modulation engine: the 28 sources (velocity, key, controllers, LFOs, envelopes,
// noise, a constant), summed through GlobalVoice's 28 x 72 amounts into the 72 destination
// values, and the smoothed values that feed the audio path. It owns the voice's LFOs and
// envelopes (ZQ_VoiceModulators).
//
// Work by rate: startNote at note start; per render call updateLfoRates (which also reads the
// performance values and the settings that stay fixed for the call, and rebuilds the route
// list), then applyDestination for every inactive destination; per sample updateLevels, then
// processBlock (which sums the routes and applies every active destination), or skipSamples for
// a stretch of samples in which those only count steps. What a destination's value is and what
// it is handed to is read from ModDestinationTable, one row per column.
//
// Some steps are not taken per sample but counted, and taken together before anything reads or
// writes the modulators they move (see pendingPhaseSteps): prepare, startNote, noteOff, reset
// and updateLfoRates take them first, and takeWaitingSteps takes them for a caller about to use
// the modulators directly. The accessors never step anything.
//
// The route list holds the non-zero terms of the sum (source, weight, amount) for each active
// destination, in the order the full sum adds them: leaving out the terms whose amount is 0
// cannot change a sum that starts at +0, so the sums stay the same bit for bit. Amounts are
// read when the list is rebuilt (note start, once per render call). Beside it, each active
// destination's base value and hand-on are taken from its row once per call, and only the
// sources a route reads compute their value per sample: the others still step (envelope
// stages, LFO phases and random draws, the noise draw) so that they are where they would be
// when a route starts reading them.
//
// Threads: everything but construction and prepare runs on the audio thread inside the voice's
// note handling and render. It reads GlobalVoice's atomics and published lists and the
// parameter state's raw values, all lock-free.
class VoiceModMatrix
{
public:
    VoiceModMatrix (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                    std::shared_ptr<GlobalVoice> globalVoice,
                    juce::ValueTree customData,
                    double sampleRate);
    ~VoiceModMatrix();

    // Message thread, while no block is processed.
    void prepare (double sampleRate);

    void startNote (SamplePlayState& playState1, SamplePlayState& playState2, double velocity, int note);
    void noteOff();
    void reset();

    void updateLfoRates (SamplePlayState& playState1, SamplePlayState& playState2);
    // After updateLfoRates, before the call's first sample: the values of the destinations no
    // route modulates (their base values, handed on as their rows say).
    void applyRestingDestinations (const std::vector<int>& columns) noexcept;
    void updateLevels();
    void processBlock();

    // Whether the coming samples' updateLevels and processBlock do no more than count the
    // waiting steps, draw the noise nobody reads, step the warble and hand the amplitude
    // envelopes' kept outputs to smoothers that have them as targets already (which changes
    // nothing): then skipSamples (n) leaves the state that n of each leave, taking the draws of
    // each generator in the same order. Holds until a note event, a new plan or a smoother
    // target moves.
    bool onlyCountsSteps() const noexcept;
    void skipSamples (int n) noexcept;

    void sumSources();

    // Rebuilds the route list from the current active lists and amounts, and what each active
    // destination does with its sum; never allocates.
    void updateRoutes() noexcept;

    // Reads the values that stay fixed for a render call (the performance values the
    // synthesiser and the global modulators write between calls, velocity sensitivities,
    // envelope link, LFO MONO switches, WARBLE), for updateLevels and processBlock.
    void readCallValues() noexcept;

    // Smoothed values the voice render advances (one getNextValue per sample).
    juce::SmoothedValue<float> satLevel; // destination SAT
    juce::SmoothedValue<float> cutoff1, cutoff2; // destinations CUT 1, CUT 2 (normalised)
    juce::SmoothedValue<float> resonance1, resonance2;
    juce::SmoothedValue<float> ampEnvelopeValue1, ampEnvelopeValue2;
    juce::SmoothedValue<float> outputLevel; // destination VOL
    juce::SmoothedValue<float> oscMixLevel1, oscMixLevel2; // destination OSC MIX (equal power)

    // Read by the voice render, the voice effects and the oscillator modules.
    std::shared_ptr<std::vector<double>> getDestinationValues() const noexcept { return destinationValues; }
    double getDestinationValue (int index) const noexcept { return (*destinationValues)[(size_t) index]; }

    double getSourceValue (int index) const noexcept { return sourceValues[(size_t) index]; }
    double getDestinationSum (int index) const noexcept { return destinationSums[(size_t) index]; }

    float getVelocityGain1() const noexcept { return velocityGain1; }
    float getVelocityGain2() const noexcept { return velocityGain2; }
    float getFilterVelocityGain() const noexcept { return filterVelocityGain; }
    // The warble's pitch offset from the samples of the last call, as updateLfoRates settled it
    // (0 after startNote until the next call).
    double getWarbleOffset() const noexcept { return warbleOffset; }
    int getNote() const noexcept { return note; }
    float getVelocity() const noexcept { return velocity; }

    // The voice's modulators as they are: take the waiting steps first to change their
    // settings or read their state (as the note start does with updateEnvelopes).
    ZQ_VoiceModulators& getModulators() noexcept;
    void takeWaitingSteps() noexcept;

    // The velocity factor for a sensitivity s (-1 to 1) and a velocity v (0 to 1): 1 at s = 0,
    // v at s = 1, 1 - v at s = -1.
    static float velocityLevel (float sensitivity, float velocity) noexcept;

    // Sum weight of each source: the LFOs count 0.5, 0.5, 1 and 0.8.
    static double sourceWeight (int source) noexcept;

    // The voice's modulators (in ZQ_VoiceModulators), for the voice's end test and quick release.
    // The amplitude envelopes and the warble always step per sample; the filter envelope,
    // envelopes 3 and 4 and LFO 1 to 4 may have steps waiting (takeWaitingSteps).
    EnvelopeGenerator& ampEnvelope1() noexcept;
    EnvelopeGenerator& ampEnvelope2() noexcept;
    EnvelopeGenerator& filterEnvelope() noexcept;
    EnvelopeGenerator& envelope3() noexcept;
    EnvelopeGenerator& envelope4() noexcept;
    LfoGenerator& warbleLfo() noexcept;
    LfoGenerator& lfo (int n) noexcept; // LFO 1 to 4 as 0 to 3

private:
    double& levelBase (int lfoIndex) noexcept; // LFO 1, 3 or 4 (index 0, 2, 3)
    void applyDestination (int index, double* values) noexcept; // one resting destination

    void setLfoRates (bool includingWarble) noexcept;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<GlobalVoice> globalVoice;
    juce::ValueTree customData;
    std::unique_ptr<ZQ_VoiceModulators> modulators;

    // The modulators processBlock steps, found once (the modulators never move).
    LfoGenerator* warble = nullptr;
    std::array<EnvelopeGenerator*, 2> ampEnvelopes {};

    // Where the destinations' base values are read (the parameters' raw values looked up once).
    ModDestinationInputs inputs;
    std::array<ModDestinationBase, numModDestinations> bases {}; // each column's, found once
    std::array<juce::SmoothedValue<float>*, ModDestinationRow::numSmoothers> smoothers {}; // in Smoother order
    std::array<const std::atomic<float>*, 3> lfoLevelValues; // LFO1_LEVEL, LFO3_LEVEL, LFO4_LEVEL

    // The route list: each entry of destinationRoutes sums [first, end) of routes into
    // destination. Every cell is a route at most once and every column a destination at most
    // once, so the lists hold them all.
    struct Route
    {
        int source;
        double weight; // sourceWeight (source)
        double amount;
    };
    struct DestinationRoutes
    {
        int destination;
        const Route* first;
        const Route* end;
    };
    static constexpr size_t maxRoutes = (size_t) numModSources * (size_t) numModDestinations;
    FixedCapacityList<Route, maxRoutes> routes;
    FixedCapacityList<DestinationRoutes, (size_t) numModDestinations> destinationRoutes;

    // The sums two destinations at a time (entries 2k and 2k + 1 of destinationRoutes in the
    // two lanes of one SSE2 register): each lane adds its own destination's terms in their
    // order. The shorter list of a pair is padded with terms that give +0, and adding +0
    // changes no sum (a sum that starts at +0 is never -0), so every lane gives the bits of
    // sumRoutes. An odd last entry is paired with a lane of padding only.
    struct TermPair
    {
        std::array<const double*, 2> source;
        std::array<double, 2> weight, amount;
    };

    // Per lane, v = clamp (base + scale m, lo, hi) as the destination's row says (1 m is m;
    // pitch: 0 + 36 m is 36 m, which is never -0 because m is not), stored with m; then the
    // hand-ons below take v or m on.
    struct LanePair
    {
        TermPair firstTerm; // padding for two empty lists (+0 + +0 is +0)
        const TermPair* first; // the further terms
        const TermPair* end;
        std::array<double, 2> base, scale, lo, hi;
        std::array<double*, 2> value; // the destination value, or `unused`
        std::array<double*, 2> sum; // the destination sum, or `unused`
    };
    FixedCapacityList<TermPair, maxRoutes> termPairs; // a pair's terms after its first: at most its longer list's routes
    FixedCapacityList<LanePair, ((size_t) numModDestinations + 1) / 2> lanePairs;
    std::array<double, 2> unused {}; // where the values nobody reads go
    static constexpr double paddingSource = 0.0;
    void pairRoutes() noexcept;
    void sumAndApplyLanes() noexcept;
    void applyLanes() noexcept; // sumAndApplyLanes, then handOn

    // What happens with the lanes' results beyond the stores, per active destination that hands
    // its value on (at most as many of each kind as the table has rows of it).
    struct HandOns
    {
        struct Smoother
        {
            juce::SmoothedValue<float>* smoother;
            const double* value;
        };
        struct Level
        {
            float* level;
            const double* value;
        };
        struct Time
        {
            EnvelopeGenerator* envelope;
            const double* value;
            bool ratesSet; // setTimeFactor ran in this call
        };
        using HandOn = ModDestinationRow::HandOn;
        FixedCapacityList<Smoother, (size_t) ModDestinationTable::count (HandOn::smoother)> smoothers;
        FixedCapacityList<Level, (size_t) ModDestinationTable::count (HandOn::lfoLevel)> levels;
        FixedCapacityList<Time, (size_t) ModDestinationTable::count (HandOn::envelopeTime)> times;

        const double* oscMixSum = nullptr; // OSC MIX active: its sum
        double oscMixBase = 0.0, oscMixBase2 = 0.0;

        void clear() noexcept
        {
            smoothers.clear();
            levels.clear();
            times.clear();
            oscMixSum = nullptr;
            oscMixBase = oscMixBase2 = 0.0;
            oscMixSet = false;
            oscMixLastSum = 0.0;
        }
        bool oscMixSet = false; // the mix levels' targets are those of oscMixLastSum
        double oscMixLastSum = 0.0;
    };
    HandOns handOns;
    void handOn() noexcept;

    // Whether a route reads the source (per route list).
    std::array<bool, numModSources> sourceRead {};

    // Fixed for a render call: written on the audio thread between calls (readCallValues).
    struct CallValues
    {
        double pressure = 0.0, modWheel = 0.0, pitchBend = 0.0;
        std::array<double, 4> globalLfo {};
        std::array<bool, 4> lfoMono {};
        bool envelopeLink = true;
        double warble = 0.0;
        RandomSources::Mt19937* noiseGenerator = nullptr; // this thread's, for the noise source
    };
    CallValues callValues;

    // How updateLevels steps LFO 1 to 4 during the call (planned by readCallValues): the LFOs
    // whose step moves only the phase, then the others (read or advanced) in their order.
    struct LfoSteps
    {
        std::array<LfoGenerator*, 4> phaseOnly {};
        struct PlainRead
        {
            LfoGenerator* lfo;
            double* value; // its place in sourceValues
        };
        std::array<PlainRead, 4> plainRead {}; // read, and only the phase moves
        std::array<int, 4> full {}; // LFO index 0 to 3
        int numPhaseOnly = 0, numPlainRead = 0, numFull = 0;
        int numSinePairs = 0; // plainRead starts with this many pairs of sines, read side by side
    };
    LfoSteps lfoSteps;
    void planLfoSteps() noexcept;
    void readPlainLfos() noexcept; // the plain reads of one sample

    // The phase-only steps are not taken per sample: updateLevels (or skipSamples) counts them,
    // and they are taken all at once, in the same order for each LFO, before anything else reads
    // or writes those LFOs (the next plan, a note start or reset, takeWaitingSteps). The deferred
    // envelopes' steps are taken with them.
    int pendingPhaseSteps = 0;

    // The filter envelope, envelope 3 and 4, found once, and how updateLevels steps those that
    // no route reads (planned by readCallValues): not at all while a step changes nothing (idle,
    // or held at its sustain level); one step per sample while a modulated TIME destination
    // moves its rates; else not per sample but all at once with the LFO phase steps (nothing
    // else reads or writes such an envelope during the call).
    std::array<EnvelopeGenerator*, 3> otherEnvelopes {};
    std::array<bool, 3> envelopeStepped {};
    std::array<EnvelopeGenerator*, 3> deferredEnvelopes {};
    int numDeferredEnvelopes = 0;
    void planOtherEnvelopeSteps() noexcept;

    // Whether a sample's updateLevels only draws the noise nobody reads and counts the waiting
    // steps (planned by readCallValues; a new route list clears it until the next plan).
    bool levelsOnlyCount = false;
    void planLevels() noexcept;
    void updateAllLevels();

    // The amplitude envelopes that hold still for the call (idle, or held at their sustain
    // level): while an envelope is in the state planned here, its output is the one kept, as
    // every getNextSample would give it. Planned by readCallValues and after every note event.
    struct StillEnvelope
    {
        int state = -1; // none
        float output = 0.0f;
    };
    std::array<StillEnvelope, 2> ampStill {};
    void planAmpSteps() noexcept;
    float ampEnvelopeStep (size_t index) noexcept;

    // The warble LFO steps per sample, but only its last value is read (for the next call's
    // pitch): processBlock keeps the step's inputs, and the offset is worked out when read.
    // Its fade settled (planned by readCallValues), it takes the shorter step.
    bool warbleStepped = false;
    bool warbleSettled = false;
    void settleWarble() noexcept;

    double sumRoutes (const DestinationRoutes& destination) const noexcept; // limited to -1..1

    std::vector<double> sourceValues; // 28
    std::vector<double> destinationSums; // 72, each -1 to 1
    std::shared_ptr<std::vector<double>> destinationValues; // 72

    float velocityGain1 = 1.0f;
    float velocityGain2 = 1.0f;
    float filterVelocityGain = 1.0f;
    double warbleOffset = 0.0;
    int note = 60;
    float velocity = 0.0f;

    std::uniform_real_distribution<float> noiseDistribution { -1.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE (VoiceModMatrix)
};

//==============================================================================
// Per sample, inline in the voice's render.

inline float VoiceModMatrix::ampEnvelopeStep (size_t index) noexcept
{
    // A note event between plans changes the state, and the envelope steps again.
    auto& envelope = *ampEnvelopes[index];
    const auto& still = ampStill[index];
    return envelope.state == still.state ? still.output : envelope.getNextSample();
}

inline void VoiceModMatrix::updateLevels()
{
    if (levelsOnlyCount)
    {
        callValues.noiseGenerator->discard();
        ++pendingPhaseSteps;
        return;
    }

    updateAllLevels();
}

inline bool VoiceModMatrix::onlyCountsSteps() const noexcept
{
    // An envelope that is not still has state -1 in its plan: no state matches it.
    const auto& e1 = ampStill[0];
    const auto& e2 = ampStill[1];
    return levelsOnlyCount && lanePairs.empty()
           && ampEnvelopes[0]->state == e1.state && ampEnvelopes[1]->state == e2.state
           && e1.output == ampEnvelopeValue1.getTargetValue()
           && (callValues.envelopeLink ? e1.output : e2.output) == ampEnvelopeValue2.getTargetValue();
}

inline void VoiceModMatrix::skipSamples (int n) noexcept
{
    if (n <= 0)
        return;

    callValues.noiseGenerator->discard (n);
    pendingPhaseSteps += n;

    if (warbleSettled)
        warble->advanceSettledKeepingValueBy (n);
    else
        for (int k = 0; k < n; ++k)
            warble->advanceKeepingValue();

    warbleStepped = true;
}

inline void VoiceModMatrix::processBlock()
{
    if (warbleSettled)
        warble->advanceSettledKeepingValue();
    else
        warble->advanceKeepingValue();

    warbleStepped = true;

    const float e1 = ampEnvelopeStep (0);
    ampEnvelopeValue1.setTargetValue (e1);
    const float e2 = ampEnvelopeStep (1);
    ampEnvelopeValue2.setTargetValue (callValues.envelopeLink ? e1 : e2);

    if (! lanePairs.empty())
        applyLanes();
}
