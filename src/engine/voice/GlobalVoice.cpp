/*
 * Keeps the state shared by all voices current. The constructor copies every global parameter,
 * CUSTOM_DATA selector and matrix amount from their sources and then subscribes to changes.
 * Parameter callbacks on any thread write atomics. A permanent message-thread timer polls the
 * voice ticker and idle clients, and rebuilds the active matrix lists a short while after the last
 * amount change. Those lists are published through a three-buffer scheme that lets one
 * audio-thread ModMatrixListsReader keep a complete set while the timer builds the next one.
 */
#include "engine/voice/GlobalVoice.h"

#include "engine/voice/ZQ_SamplerVoice.h"

#include "engine/support/ApproximatelyEqual.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

#include <algorithm>
#include <cmath>

namespace
{
// Built once so that tree callbacks compare against existing identifiers instead of building one
// from the id string on each change.
const juce::Identifier envelopeLinkId { ids::ENVELOPE_LINK };
const juce::Identifier filterMode1Id { ids::FIL_MODE1 };
const juce::Identifier filterMode2Id { ids::FIL_MODE2 };
const juce::Identifier filterRoutingId { ids::FILTER_ROUTING };

// True for any amount not approximately 0; a cell holding a tiny rounding residue counts as unused
// in the active lists.
bool anyAmount (double amount) noexcept { return ! zq::approximatelyEqual (amount, 0.0); }
} // namespace

GlobalVoice::GlobalVoice (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersIn,
                          juce::ValueTree customDataIn,
                          std::shared_ptr<std::vector<double>> controllerValuesIn,
                          juce::ValueTree settingsIn,
                          std::vector<ModMatrixRow> table,
                          juce::ValueTree modMatrixIndexIn)
    : parameters (std::move (parametersIn))
    , customData (std::move (customDataIn))
    , controllerValues (std::move (controllerValuesIn))
    , settings (std::move (settingsIn))
    , matrixTable (std::move (table))
    , modMatrixIndex (std::move (modMatrixIndexIn))
    , cachedParameters (makeParameterTable())
{
    // Cells with no matching matrix parameter are never written later, so they must start at 0 to
    // read as unused.
    for (auto& row : amounts)
        for (auto& amount : row)
            amount.store (0.0);

    for (auto& lists : listBuffers)
    {
        // Each list holds at most one entry per source or destination, so with this capacity the
        // scan's push_back calls never reallocate after clear().
        lists.activeSources.reserve (numModSources);
        lists.activeDestinations.reserve (numModDestinations);
        lists.inactiveDestinations.reserve (numModDestinations);
    }

    // Each index child maps its type name (the parameter ID) to a (source, destination) pair;
    // emplace keeps the first child for a repeated name.
    for (int row = 0; row < (int) modMatrixIndex.getNumChildren(); ++row)
    {
        const auto child = modMatrixIndex.getChild (row);
        matrixCells.emplace (child.getType().toString(),
                             std::make_pair ((int) child.getProperty (ids::in), (int) child.getProperty (ids::out)));
    }

    // Start from the parameters' current values: a state that never notifies (no preset
    // loaded, or one holding the defaults) must not leave the cache disagreeing with them.
    cachedParameters.attach (*parameters, *this, *this);

    for (const auto& row : matrixTable)
    {
        for (const auto& cell : row.cells)
        {
            // Cells without an ID, without an index entry or without a parameter are skipped, and
            // their amount stays 0.
            if (cell.id.isEmpty())
                continue;

            const auto found = matrixCells.find (cell.id);

            if (found == matrixCells.end())
                continue;

            // A cell whose pair is outside the amount grid is still listened to; parameterChanged
            // will also ignore its value.
            if (auto* raw = parameters->getRawParameterValue (cell.id))
            {
                const auto [source, destination] = found->second;

                if (juce::isPositiveAndBelow (source, numModSources) && juce::isPositiveAndBelow (destination, numModDestinations))
                    amounts[(size_t) source][(size_t) destination].store ((double) raw->load());

                // Recorded so the destructor removes exactly the listeners added here.
                parameters->addParameterListener (cell.id, this);
                listenedIds.add (cell.id);
            }
        }
    }

    // The lists hold the current amounts from the start: with empty lists a voice applies no
    // destination at all (its output level stays 0), and a state that never changes a matrix
    // amount would leave every voice silent for good.
    scanModMatrix();

    // Fills the unison rows; the lookup tables come next, before the timer or any voice can read
    // them.
    prepare();
    // Factor 1 gives about 1.06 Hz at 0 and about 1534 Hz at 1, until rebuildCutoffTable rescales
    // to the real sample rate.
    initialiseCutoffTable (1.0f);
    equalPowerTable.initialise ([] (float x)
                                { return std::sqrt (x); },
                                0.0f,
                                1.0f,
                                (size_t) tableSize);

    // The cache holds the tree's current selectors from the start, not only after a change.
    for (const auto* property : { &envelopeLinkId, &filterMode1Id, &filterMode2Id, &filterRoutingId })
        if (customData.hasProperty (*property))
            readCustomDataProperty (*property);

    // Added only after the selectors have been read, so a change can't race the initial read in
    // this constructor.
    customData.addListener (this);

    // The ticker takes the fan-out by reference, so it has to be created second. The callback
    // captures a raw ticker pointer, which the destructor clears before the members go.
    voiceParameters = std::make_unique<VoiceParameterFanOut> (parameters, ZQ_SamplerVoice::followedParameterIds());
    voiceTicker = std::make_unique<VoiceTicker> (*voiceParameters);
    voiceParameters->setMessageThreadCallback ([ticker = voiceTicker.get()]
                                               { ticker->wake(); });

    // Started last, so the first tick finds the ticker, the lists and the polled vector ready.
    startTimer (rebuildTimerMs);
}

GlobalVoice::~GlobalVoice()
{
    // Stopped first so that no tick polls the ticker or scans while listeners and members are
    // being torn down.
    stopTimer();
    // Cleared before the ticker is destroyed, so a late fan-out notification can't call wake() on
    // a dead object.
    voiceParameters->setMessageThreadCallback (nullptr);
    customData.removeListener (this);

    cachedParameters.detach (*parameters, *this);

    for (const auto& id : listenedIds)
        parameters->removeParameterListener (id, this);
}

//==============================================================================
void GlobalVoice::setTempoInfo (double newTempo, double newSampleRate) noexcept
{
    tempo.store (newTempo);
    sampleRate.store (newSampleRate);
    // Equals 7.5 * rate / tempo. At 120 BPM and 44100 Hz: 960 / 120 = 8, × 44100 = 352800, / 16 =
    // 22050, × 0.125 = 2756.25 samples.
    thirtySecondNote.store (960.0 / newTempo * newSampleRate / 16.0 * 0.125);
}

double GlobalVoice::getControllerValue (int controller) const noexcept
{
    // A missing controller table or a number outside it reads 0 rather than throwing.
    if (controllerValues != nullptr && juce::isPositiveAndBelow (controller, (int) controllerValues->size()))
        return (*controllerValues)[(size_t) controller];

    return 0.0;
}

double GlobalVoice::getAmount (int source, int destination) const noexcept
{
    // Relaxed load: each cell is independent and only its latest value matters.
    if (juce::isPositiveAndBelow (source, numModSources) && juce::isPositiveAndBelow (destination, numModDestinations))
        return amounts[(size_t) source][(size_t) destination].load (std::memory_order_relaxed);

    return 0.0;
}

float GlobalVoice::getUnisonInterval (int unisonMode, int member) const noexcept
{
    if (juce::isPositiveAndBelow (unisonMode, numUnisonModes) && juce::isPositiveAndBelow (member, numUnisonMembers))
        return unisonRows[(size_t) unisonMode][(size_t) member];

    return 0.0f;
}

//==============================================================================
void GlobalVoice::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Matrix IDs never reach the parameter cache. An unknown MATRIX_ ID stores nothing but still
    // restarts the debounce.
    if (parameterID.startsWith ("MATRIX_"))
    {
        const auto found = matrixCells.find (parameterID);

        if (found != matrixCells.end())
        {
            const auto [source, destination] = found->second;

            if (juce::isPositiveAndBelow (source, numModSources) && juce::isPositiveAndBelow (destination, numModDestinations))
                amounts[(size_t) source][(size_t) destination].store ((double) newValue);
        }

        // Restart the debounce: the timer rebuilds on its 12th tick after the last change.
        tickCounter.store (0);
        matrixChanged.store (true);
        return;
    }

    // Every other parameter goes through the table built in makeParameterTable, which picks the
    // field and the conversion.
    cachedParameters.store (*this, parameterID, newValue);
}

namespace
{
void storeOscSpread (GlobalVoice& g, float v) noexcept
{
    // Positive spread turns oscillator 2 down, negative turns oscillator 1 down.
    const auto d = (double) v;
    // With spread 0.3 the gains are 1.0 and 0.7; with −0.4 they are 0.6 and 1.0. At 0 both stay 1.
    g.oscSpreadGains[0].store (d > 0.0 ? 1.0 : 1.0 + d);
    g.oscSpreadGains[1].store (d > 0.0 ? 1.0 - d : 1.0);
}
} // namespace

// Maps each parameter ID to a store function. field and element pick the atomic, or one array
// slot, and real, on, inverse and single pick the conversion. The header records inverse fields as
// 1 minus the parameter.
GlobalVoice::Table GlobalVoice::makeParameterTable()
{
    using G = GlobalVoice;
    using namespace cached;

    return Table {
        { ids::PITCH_RATE, Table::field<&G::pitchRate, real> },
        { ids::MECHANICS, Table::field<&G::mechanics, real> },
        { ids::VIB_AMT, Table::field<&G::vibratoAmount, real> },
        { ids::VIB_MW, Table::field<&G::vibratoModWheel, real> },
        { ids::WARBLE, Table::field<&G::warble, real> },
        { ids::WARBLE_FREQ, Table::field<&G::warbleFrequency, real> },
        { ids::FIL_CUTOFF1, Table::element<&G::filterCutoff, 0, real> },
        { ids::FIL_CUTOFF2, Table::element<&G::filterCutoff, 1, real> },
        { ids::FIL_RESO1, Table::element<&G::filterResonance, 0, real> },
        { ids::FIL_RESO2, Table::element<&G::filterResonance, 1, real> },
        { ids::CUTOFF_LINK, Table::field<&G::cutoffLink, on> },
        { ids::PITCH_BEND, Table::field<&G::pitchBendRange, real> },
        { ids::NOISE_LEVEL1, Table::element<&G::noiseLevel, 0, real> },
        { ids::NOISE_LEVEL2, Table::element<&G::noiseLevel, 1, real> },
        { ids::RED_BIT, Table::field<&G::reduceBits, real> },
        { ids::RED_MIX, Table::field<&G::reduceMix, real> },
        { ids::OSC_MASTER, Table::field<&G::oscMaster, real> },
        { ids::OSC_MIX, Table::field<&G::oscMix, inverse> },
        { ids::SATURATION, Table::field<&G::saturation, real> },
        { ids::FILTER_MIX1, Table::element<&G::filterMixes, 0, inverse> },
        { ids::FILTER_MIX2, Table::element<&G::filterMixes, 1, inverse> },
        { ids::FILTER_MIX, Table::field<&G::filterMix, real> },
        { ids::OSC_SPREAD, storeOscSpread },
        { ids::OSC_ENABLE1, Table::element<&G::oscEnable, 0, on> },
        { ids::OSC_ENABLE2, Table::element<&G::oscEnable, 1, on> },
        { ids::VELO_FIL1, Table::field<&G::velocityFilter, single> },
        { ids::LFO1_FREQ, Table::element<&G::lfoFrequency, 0, real> },
        { ids::LFO2_FREQ, Table::element<&G::lfoFrequency, 1, real> },
        { ids::LFO3_FREQ, Table::element<&G::lfoFrequency, 2, real> },
        { ids::LFO4_FREQ, Table::element<&G::lfoFrequency, 3, real> },
        { ids::LFO1_MULTI, Table::element<&G::lfoMultiplier, 0, real> },
        { ids::LFO2_MULTI, Table::element<&G::lfoMultiplier, 1, real> },
        { ids::LFO3_MULTI, Table::element<&G::lfoMultiplier, 2, real> },
        { ids::LFO4_MULTI, Table::element<&G::lfoMultiplier, 3, real> },
        { ids::LFO1_RESET, Table::element<&G::lfoReset, 0, on> },
        { ids::LFO2_RESET, Table::element<&G::lfoReset, 1, on> },
        { ids::LFO3_RESET, Table::element<&G::lfoReset, 2, on> },
        { ids::LFO4_RESET, Table::element<&G::lfoReset, 3, on> },
        { ids::LFO1_MONO, Table::element<&G::lfoMono, 0, on> },
        { ids::LFO2_MONO, Table::element<&G::lfoMono, 1, on> },
        { ids::LFO3_MONO, Table::element<&G::lfoMono, 2, on> },
        { ids::LFO4_MONO, Table::element<&G::lfoMono, 3, on> },
        { ids::DECIMATE_AMT, Table::field<&G::decimateAmount, real> },
        { ids::DECIMATE_FREQ, Table::field<&G::decimateFrequency, real> },
    };
}

// Which tree changed is ignored; only the four selector properties are read, and all other
// properties are dropped.
void GlobalVoice::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == envelopeLinkId || property == filterMode1Id || property == filterMode2Id || property == filterRoutingId)
        readCustomDataProperty (property);
}

void GlobalVoice::readCustomDataProperty (const juce::Identifier& property)
{
    // A missing property yields a void var, which the conversions below turn into false or the
    // fallback 0.
    const auto& value = customData.getProperty (property);

    if (property == envelopeLinkId)
        envelopeLink.store ((bool) value);
    // A filter type from 1 to 7 and a routing from 1 to 9; any other value reads as a missing
    // one, 0: a filter that passes the signal, a routing that sounds nothing.
    else if (property == filterMode1Id)
        filterMode[0].store (StoredNumber::toInt (value, ZQ_FilterStereo::bypass, ZQ_FilterStereo::lowPass24, 0));
    else if (property == filterMode2Id)
        filterMode[1].store (StoredNumber::toInt (value, ZQ_FilterStereo::bypass, ZQ_FilterStereo::lowPass24, 0));
    else if (property == filterRoutingId)
        filterRouting.store (StoredNumber::toInt (value, 1, FilterRouting::numRoutings, 0));
}

//==============================================================================
void GlobalVoice::addPolled (IdlePolled& client)
{
    const juce::ScopedLock sl (polledLock);
    // A client added twice sits in the list twice and is polled twice per tick; removePolled
    // erases every copy.
    polled.push_back (&client);
}

void GlobalVoice::removePolled (IdlePolled& client)
{
    const juce::ScopedLock sl (polledLock);
    polled.erase (std::remove (polled.begin(), polled.end(), &client), polled.end());
}

void GlobalVoice::timerCallback()
{
    // Polled outside polledLock, so the ticker never waits on a client's poll.
    voiceTicker->poll();

    {
        // By index: a poll may add or remove another client.
        const juce::ScopedLock sl (polledLock);

        for (size_t i = 0; i < polled.size(); ++i)
            polled[i]->poll();
    }

    if (! matrixChanged.load())
        return;

    // fetch_add returns the old count, so ticks that see 0 to 10 return. At 33 ms per tick the
    // rebuild comes about 400 ms after the last change.
    if (tickCounter.fetch_add (1) <= rebuildTickLimit)
        return;

    // Lower the flag before scanning: a change that lands during the scan raises it again.
    matrixChanged.store (false);
    scanModMatrix();
}

void GlobalVoice::scanModMatrix()
{
    // Build into the buffer that is neither published nor held by a reader.
    const int published = publishedLists.load();
    // The reader may re-announce between these two loads. It only ever announces the index it just
    // saw published, so the target chosen below is still not the one it holds.
    const int held = readerLists.load();
    int target = 0;

    // At most two of the three indices are excluded, so target ends at 0, 1 or 2. With published 1
    // and held 0 it steps 0 → 1 → 2.
    while (target == published || target == held)
        ++target;

    auto& lists = listBuffers[(size_t) target];
    lists.activeSources.clear();
    lists.activeDestinations.clear();
    lists.inactiveDestinations.clear();

    // A source is listed once, at its first non-zero destination, so activeSources is ascending
    // and has no duplicates.
    for (int source = 0; source < numModSources; ++source)
    {
        for (int destination = 0; destination < numModDestinations; ++destination)
        {
            if (anyAmount (getAmount (source, destination)))
            {
                lists.activeSources.push_back (source);
                break;
            }
        }
    }

    // Every destination lands in exactly one of the two lists, so together they always hold all
    // numModDestinations indices in ascending order.
    for (int destination = 0; destination < numModDestinations; ++destination)
    {
        bool active = false;

        for (int source = 0; source < numModSources && ! active; ++source)
            active = anyAmount (getAmount (source, destination));

        (active ? lists.activeDestinations : lists.inactiveDestinations).push_back (destination);
    }

    // Published only after all three lists are complete; a reader that loads this index sees
    // finished lists.
    publishedLists.store (target);
}

GlobalVoice::ModMatrixListsReader::ModMatrixListsReader (const GlobalVoice& owner) noexcept
    : globalVoice (owner)
{
    // Only the outermost reader announces; nested ones reuse the buffer already announced on this
    // thread.
    if (globalVoice.readerDepth++ == 0)
    {
        // Announce the buffer before using it, then check it is still the published one: the
        // scan never builds into an announced buffer.
        for (;;)
        {
            // If a scan publishes between the load and the store, the re-check fails and the loop
            // announces the newer index instead.
            const int index = globalVoice.publishedLists.load();
            globalVoice.readerLists.store (index);

            if (globalVoice.publishedLists.load() == index)
                break;
        }
    }

    lists = &globalVoice.listBuffers[(size_t) globalVoice.readerLists.load()];
}

GlobalVoice::ModMatrixListsReader::~ModMatrixListsReader() noexcept
{
    // The last reader clears the announcement, letting the next scan build into any buffer except
    // the published one.
    if (--globalVoice.readerDepth == 0)
        globalVoice.readerLists.store (-1);
}

//==============================================================================
void GlobalVoice::initialiseCutoffTable (float factor)
{
    // x runs over 1 to 127 semitones above 1 Hz, times factor. At factor 1, x = 1 gives 2^(127/12)
    // ≈ 1534.27.
    cutoffTable.initialise ([factor] (float x)
                            { return std::pow (2.0f, (x * 126.0f + 1.0f) / 12.0f) * factor; },
                            0.0f,
                            1.0f,
                            (size_t) tableSize);
}

void GlobalVoice::rebuildCutoffTable (double newSampleRate)
{
    sampleRate.store (newSampleRate);
    // Scales the top entry to Nyquist. At 48000 Hz the factor is 24000 / 1534.27 ≈ 15.64, so x = 1
    // gives about 24000 Hz.
    initialiseCutoffTable ((float) (0.5 * newSampleRate) / 1534.27f);
}

void GlobalVoice::prepare()
{
    static constexpr float rows[8][8] = {
        { -12.0f, 12.0f, -24.0f, 24.0f, -36.0f, 36.0f, -48.0f, 48.0f }, // OCTAVES 1
        { 12.0f, -12.0f, 24.0f, -24.0f, 36.0f, -36.0f, 48.0f, -48.0f }, // OCTAVES 2
        { 4.0f, 7.0f, 12.0f, 16.0f, 19.0f, 24.0f, 28.0f, 31.0f }, // MAJOR
        { 3.0f, 7.0f, 12.0f, 15.0f, 19.0f, 24.0f, 27.0f, 31.0f }, // MINOR
        { 4.0f, 7.0f, 10.0f, 12.0f, 16.0f, 19.0f, 22.0f, 24.0f }, // MAJ 7th
        { 3.0f, 7.0f, 10.0f, 12.0f, 15.0f, 19.0f, 22.0f, 24.0f }, // MIN 7th
        { 5.0f, 12.0f, 17.0f, -24.0f, -14.0f, 24.0f, 29.0f, 36.0f }, // 3RD
        { 7.0f, 12.0f, 19.0f, -24.0f, -17.0f, 24.0f, 31.0f, 36.0f }, // 5TH
    };

    // Modes 0 and 1, and members 0 and 9 of every mode, stay 0 semitones.
    for (auto& row : unisonRows)
        row.fill (0.0f);

    // Row r of the chord table becomes mode r + 2 and entry m becomes member m + 1. For example,
    // getUnisonInterval (4, 1) returns 4, the MAJOR row's first interval.
    for (size_t row = 0; row < 8; ++row)
        for (size_t member = 0; member < 8; ++member)
            unisonRows[row + 2][member + 1] = rows[row][member];
}
