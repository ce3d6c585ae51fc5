#include "engine/voice/GlobalVoice.h"

#include "engine/voice/ZQ_SamplerVoice.h"

#include "engine/support/ApproximatelyEqual.h"
#include "processor/Identifiers.h"

#include <cmath>

enum class GlobalVoice::Cached
{
    pitchRate,
    mechanics,
    vibratoAmount,
    vibratoModWheel,
    warble,
    warbleFrequency,
    filterCutoff1,
    filterCutoff2,
    filterReso1,
    filterReso2,
    cutoffLink,
    pitchBend,
    noiseLevel1,
    noiseLevel2,
    reduceBits,
    reduceMix,
    oscMaster,
    oscMix,
    saturation,
    filterMix1,
    filterMix2,
    filterMix,
    oscSpread,
    oscEnable1,
    oscEnable2,
    velocityFilter,
    lfoFreq1,
    lfoFreq2,
    lfoFreq3,
    lfoFreq4,
    lfoMulti1,
    lfoMulti2,
    lfoMulti3,
    lfoMulti4,
    lfoReset1,
    lfoReset2,
    lfoReset3,
    lfoReset4,
    lfoMono1,
    lfoMono2,
    lfoMono3,
    lfoMono4,
    decimateAmount,
    decimateFrequency
};

namespace
{
const juce::Identifier envelopeLinkId { ids::ENVELOPE_LINK };
const juce::Identifier filterMode1Id { ids::FIL_MODE1 };
const juce::Identifier filterMode2Id { ids::FIL_MODE2 };
const juce::Identifier filterRoutingId { ids::FILTER_ROUTING };

bool isNotZero (float v) noexcept { return ! (v == 0.0f); } // a NaN counts as on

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
{
    for (auto& row : amounts)
        for (auto& amount : row)
            amount.store (0.0);

    for (auto& lists : listBuffers)
    {
        lists.activeSources.reserve (numModSources);
        lists.activeDestinations.reserve (numModDestinations);
        lists.inactiveDestinations.reserve (numModDestinations);
    }

    using C = Cached;
    const std::pair<const juce::String&, Cached> cachedTable[] = {
        { ids::PITCH_RATE, C::pitchRate },
        { ids::MECHANICS, C::mechanics },
        { ids::VIB_AMT, C::vibratoAmount },
        { ids::VIB_MW, C::vibratoModWheel },
        { ids::WARBLE, C::warble },
        { ids::WARBLE_FREQ, C::warbleFrequency },
        { ids::FIL_CUTOFF1, C::filterCutoff1 },
        { ids::FIL_CUTOFF2, C::filterCutoff2 },
        { ids::FIL_RESO1, C::filterReso1 },
        { ids::FIL_RESO2, C::filterReso2 },
        { ids::CUTOFF_LINK, C::cutoffLink },
        { ids::PITCH_BEND, C::pitchBend },
        { ids::NOISE_LEVEL1, C::noiseLevel1 },
        { ids::NOISE_LEVEL2, C::noiseLevel2 },
        { ids::RED_BIT, C::reduceBits },
        { ids::RED_MIX, C::reduceMix },
        { ids::OSC_MASTER, C::oscMaster },
        { ids::OSC_MIX, C::oscMix },
        { ids::SATURATION, C::saturation },
        { ids::FILTER_MIX1, C::filterMix1 },
        { ids::FILTER_MIX2, C::filterMix2 },
        { ids::FILTER_MIX, C::filterMix },
        { ids::OSC_SPREAD, C::oscSpread },
        { ids::OSC_ENABLE1, C::oscEnable1 },
        { ids::OSC_ENABLE2, C::oscEnable2 },
        { ids::VELO_FIL1, C::velocityFilter },
        { ids::LFO1_FREQ, C::lfoFreq1 },
        { ids::LFO2_FREQ, C::lfoFreq2 },
        { ids::LFO3_FREQ, C::lfoFreq3 },
        { ids::LFO4_FREQ, C::lfoFreq4 },
        { ids::LFO1_MULTI, C::lfoMulti1 },
        { ids::LFO2_MULTI, C::lfoMulti2 },
        { ids::LFO3_MULTI, C::lfoMulti3 },
        { ids::LFO4_MULTI, C::lfoMulti4 },
        { ids::LFO1_RESET, C::lfoReset1 },
        { ids::LFO2_RESET, C::lfoReset2 },
        { ids::LFO3_RESET, C::lfoReset3 },
        { ids::LFO4_RESET, C::lfoReset4 },
        { ids::LFO1_MONO, C::lfoMono1 },
        { ids::LFO2_MONO, C::lfoMono2 },
        { ids::LFO3_MONO, C::lfoMono3 },
        { ids::LFO4_MONO, C::lfoMono4 },
        { ids::DECIMATE_AMT, C::decimateAmount },
        { ids::DECIMATE_FREQ, C::decimateFrequency },
    };

    // The lookup maps are complete before the first registration, so a callback never sees
    // them half-built.
    for (const auto& entry : cachedTable)
        cachedIds.emplace (entry.first, entry.second);

    for (int row = 0; row < (int) modMatrixIndex.getNumChildren(); ++row)
    {
        const auto child = modMatrixIndex.getChild (row);
        matrixCells.emplace (child.getType().toString(),
                             std::make_pair ((int) child.getProperty (ids::in), (int) child.getProperty (ids::out)));
    }

    for (const auto& entry : cachedTable)
    {
        if (auto* raw = parameters->getRawParameterValue (entry.first))
        {
            parameters->addParameterListener (entry.first, this);
            listenedIds.add (entry.first);

            // Start from the parameter's current value: a state that never notifies (no
            // preset loaded, or one holding the defaults) must not leave the cache disagreeing
            // with the parameter.
            storeCached (entry.second, raw->load());
        }
    }

    for (const auto& row : matrixTable)
    {
        for (const auto& cell : row.cells)
        {
            if (cell.id.isEmpty())
                continue;

            const auto found = matrixCells.find (cell.id);

            if (found == matrixCells.end())
                continue;

            if (auto* raw = parameters->getRawParameterValue (cell.id))
            {
                const auto [source, destination] = found->second;

                if (juce::isPositiveAndBelow (source, numModSources) && juce::isPositiveAndBelow (destination, numModDestinations))
                    amounts[(size_t) source][(size_t) destination].store ((double) raw->load());

                parameters->addParameterListener (cell.id, this);
                listenedIds.add (cell.id);
            }
        }
    }

    // The lists hold the current amounts from the start: with empty lists a voice applies no
    // destination at all (its output level stays 0), and a state that never changes a matrix
    // amount would leave every voice silent for good.
    scanModMatrix();

    prepare();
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

    customData.addListener (this);

    voiceParameters = std::make_unique<VoiceParameterFanOut> (parameters, ZQ_SamplerVoice::followedParameterIds());

    startTimer (rebuildTimerMs);
}

GlobalVoice::~GlobalVoice()
{
    stopTimer();
    customData.removeListener (this);

    for (const auto& id : listenedIds)
        parameters->removeParameterListener (id, this);
}

//==============================================================================
void GlobalVoice::setTempoInfo (double newTempo, double newSampleRate) noexcept
{
    tempo.store (newTempo);
    sampleRate.store (newSampleRate);
    thirtySecondNote.store (960.0 / newTempo * newSampleRate / 16.0 * 0.125);
}

double GlobalVoice::getControllerValue (int controller) const noexcept
{
    if (controllerValues != nullptr && juce::isPositiveAndBelow (controller, (int) controllerValues->size()))
        return (*controllerValues)[(size_t) controller];

    return 0.0;
}

double GlobalVoice::getAmount (int source, int destination) const noexcept
{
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

    const auto found = cachedIds.find (parameterID);

    if (found != cachedIds.end())
        storeCached (found->second, newValue);
}

void GlobalVoice::storeCached (Cached which, float v) noexcept
{
    const auto d = (double) v;
    using C = Cached;

    switch (which)
    {
        case C::pitchRate:
            pitchRate.store (d);
            break;
        case C::mechanics:
            mechanics.store (d);
            break;
        case C::vibratoAmount:
            vibratoAmount.store (d);
            break;
        case C::vibratoModWheel:
            vibratoModWheel.store (d);
            break;
        case C::warble:
            warble.store (d);
            break;
        case C::warbleFrequency:
            warbleFrequency.store (d);
            break;
        case C::filterCutoff1:
            filterCutoff[0].store (d);
            break;
        case C::filterCutoff2:
            filterCutoff[1].store (d);
            break;
        case C::filterReso1:
            filterResonance[0].store (d);
            break;
        case C::filterReso2:
            filterResonance[1].store (d);
            break;
        case C::cutoffLink:
            cutoffLink.store (isNotZero (v));
            break;
        case C::pitchBend:
            pitchBendRange.store (d);
            break;
        case C::noiseLevel1:
            noiseLevel[0].store (d);
            break;
        case C::noiseLevel2:
            noiseLevel[1].store (d);
            break;
        case C::reduceBits:
            reduceBits.store (d);
            break;
        case C::reduceMix:
            reduceMix.store (d);
            break;
        case C::oscMaster:
            oscMaster.store (d);
            break;
        case C::oscMix:
            oscMix.store (1.0 - d);
            break;
        case C::saturation:
            saturation.store (d);
            break;
        case C::filterMix1:
            filterMixes[0].store (1.0 - d);
            break;
        case C::filterMix2:
            filterMixes[1].store (1.0 - d);
            break;
        case C::filterMix:
            filterMix.store (d);
            break;
        case C::oscSpread:
            if (d > 0.0)
            {
                oscSpreadGains[0].store (1.0);
                oscSpreadGains[1].store (1.0 - d);
            }
            else
            {
                oscSpreadGains[0].store (1.0 + d);
                oscSpreadGains[1].store (1.0);
            }
            break;
        case C::oscEnable1:
            oscEnable[0].store (isNotZero (v));
            break;
        case C::oscEnable2:
            oscEnable[1].store (isNotZero (v));
            break;
        case C::velocityFilter:
            velocityFilter.store (v);
            break;
        case C::lfoFreq1:
            lfoFrequency[0].store (d);
            break;
        case C::lfoFreq2:
            lfoFrequency[1].store (d);
            break;
        case C::lfoFreq3:
            lfoFrequency[2].store (d);
            break;
        case C::lfoFreq4:
            lfoFrequency[3].store (d);
            break;
        case C::lfoMulti1:
            lfoMultiplier[0].store (d);
            break;
        case C::lfoMulti2:
            lfoMultiplier[1].store (d);
            break;
        case C::lfoMulti3:
            lfoMultiplier[2].store (d);
            break;
        case C::lfoMulti4:
            lfoMultiplier[3].store (d);
            break;
        case C::lfoReset1:
            lfoReset[0].store (isNotZero (v));
            break;
        case C::lfoReset2:
            lfoReset[1].store (isNotZero (v));
            break;
        case C::lfoReset3:
            lfoReset[2].store (isNotZero (v));
            break;
        case C::lfoReset4:
            lfoReset[3].store (isNotZero (v));
            break;
        case C::lfoMono1:
            lfoMono[0].store (isNotZero (v));
            break;
        case C::lfoMono2:
            lfoMono[1].store (isNotZero (v));
            break;
        case C::lfoMono3:
            lfoMono[2].store (isNotZero (v));
            break;
        case C::lfoMono4:
            lfoMono[3].store (isNotZero (v));
            break;
        case C::decimateAmount:
            decimateAmount.store (d);
            break;
        case C::decimateFrequency:
            decimateFrequency.store (d);
            break;
    }
}

void GlobalVoice::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == envelopeLinkId || property == filterMode1Id || property == filterMode2Id || property == filterRoutingId)
        readCustomDataProperty (property);
}

void GlobalVoice::readCustomDataProperty (const juce::Identifier& property)
{
    const auto& value = customData.getProperty (property);

    if (property == envelopeLinkId)
        envelopeLink.store ((bool) value);
    else if (property == filterMode1Id)
        filterMode[0].store ((int) value);
    else if (property == filterMode2Id)
        filterMode[1].store ((int) value);
    else if (property == filterRoutingId)
        filterRouting.store ((int) value);
}

//==============================================================================
void GlobalVoice::timerCallback()
{
    if (! matrixChanged.load())
        return;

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
    const int held = readerLists.load();
    int target = 0;

    while (target == published || target == held)
        ++target;

    auto& lists = listBuffers[(size_t) target];
    lists.activeSources.clear();
    lists.activeDestinations.clear();
    lists.inactiveDestinations.clear();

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

    for (int destination = 0; destination < numModDestinations; ++destination)
    {
        bool active = false;

        for (int source = 0; source < numModSources && ! active; ++source)
            active = anyAmount (getAmount (source, destination));

        (active ? lists.activeDestinations : lists.inactiveDestinations).push_back (destination);
    }

    publishedLists.store (target);
}

GlobalVoice::ModMatrixListsReader::ModMatrixListsReader (const GlobalVoice& owner) noexcept
    : globalVoice (owner)
{
    if (globalVoice.readerDepth++ == 0)
    {
        // Announce the buffer before using it, then check it is still the published one: the
        // scan never builds into an announced buffer.
        for (;;)
        {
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
    if (--globalVoice.readerDepth == 0)
        globalVoice.readerLists.store (-1);
}

//==============================================================================
void GlobalVoice::initialiseCutoffTable (float factor)
{
    cutoffTable.initialise ([factor] (float x)
                            { return std::pow (2.0f, (x * 126.0f + 1.0f) / 12.0f) * factor; },
                            0.0f,
                            1.0f,
                            (size_t) tableSize);
}

void GlobalVoice::rebuildCutoffTable (double newSampleRate)
{
    sampleRate.store (newSampleRate);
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

    for (auto& row : unisonRows)
        row.fill (0.0f);

    for (size_t row = 0; row < 8; ++row)
        for (size_t member = 0; member < 8; ++member)
            unisonRows[row + 2][member + 1] = rows[row][member];
}
