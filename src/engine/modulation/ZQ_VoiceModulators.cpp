/*
 * Keeps one voice's envelopes and LFOs in line with their parameters and with the LFO shape
 * properties. Each listened value maps to a numbered setting: field k of envelope e is setting e *
 * 7 + k, followed by four fade, four reset, four level and four shape settings. Callbacks and the
 * shared fan-out reader only store values. applyPendingChanges() passes them to applySetting(),
 * which writes the envelope or LFO field. The constructor seeds the LFO settings and shapes into
 * pending, and setSampleRate() then applies them, so a voice built after a preset load starts from
 * the current state.
 */
#include "engine/modulation/ZQ_VoiceModulators.h"

#include "engine/modulation/ZQ_GlobalModulators.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"

#include <unordered_map>

namespace
{
// Per envelope, in the order of the pending settings: attack, decay, sustain, release,
// shape, scale, loop.
enum EnvelopeField
{
    // The values are offsets within an envelope's block of numEnvelopeFields settings, and
    // applySetting() decodes them with index % numEnvelopeFields.
    attackField = 0,
    decayField,
    sustainField,
    releaseField,
    shapeField,
    scaleField,
    loopField
};

struct EnvelopeIds
{
    const juce::String& attack;
    const juce::String& decay;
    const juce::String& sustain;
    const juce::String& release;
    const juce::String& shape;
    const juce::String& scale;
    const juce::String& loop;
};

// Row e belongs to envelope e of EnvelopeIndex: amp 1, amp 2, filter, envelope 3 and envelope 4.
// The static table is built on the first call.
const std::array<EnvelopeIds, ZQ_VoiceModulators::numEnvelopes>& envelopeIds()
{
    static const std::array<EnvelopeIds, ZQ_VoiceModulators::numEnvelopes> table { {
        { ids::VOL_ATTACK1, ids::VOL_DECAY1, ids::VOL_SUSTAIN1, ids::VOL_RELEASE1, ids::VOL_SHAPE1, ids::VOL_SCALE1, ids::VOL_LOOP_MODE1 },
        { ids::VOL_ATTACK2, ids::VOL_DECAY2, ids::VOL_SUSTAIN2, ids::VOL_RELEASE2, ids::VOL_SHAPE2, ids::VOL_SCALE2, ids::VOL_LOOP_MODE2 },
        { ids::FIL_ATTACK, ids::FIL_DECAY, ids::FIL_SUSTAIN, ids::FIL_RELEASE, ids::FIL_SHAPE, ids::FIL_SCALE, ids::FIL_LOOP_MODE },
        { ids::ENV3_ATTACK, ids::ENV3_DECAY, ids::ENV3_SUSTAIN, ids::ENV3_RELEASE, ids::ENV3_SHAPE, ids::ENV3_SCALE, ids::ENV3_LOOP_MODE },
        { ids::ENV4_ATTACK, ids::ENV4_DECAY, ids::ENV4_SUSTAIN, ids::ENV4_RELEASE, ids::ENV4_SHAPE, ids::ENV4_SCALE, ids::ENV4_LOOP_MODE },
    } };
    return table;
}

struct LfoIds
{
    const juce::String& fade;
    const juce::String& reset;
    const juce::String& level;
};

const std::array<LfoIds, ZQ_VoiceModulators::numLfos>& lfoIds()
{
    static const std::array<LfoIds, ZQ_VoiceModulators::numLfos> table { {
        { ids::LFO1_FADE, ids::LFO1_RESET, ids::LFO1_LEVEL },
        { ids::LFO2_FADE, ids::LFO2_RESET, ids::LFO2_LEVEL },
        { ids::LFO3_FADE, ids::LFO3_RESET, ids::LFO3_LEVEL },
        { ids::LFO4_FADE, ids::LFO4_RESET, ids::LFO4_LEVEL },
    } };
    return table;
}

// An LFO's shape is a CUSTOM_DATA property rather than a parameter, so it reaches pending through
// valueTreePropertyChanged() and the constructor.
const std::array<juce::Identifier, ZQ_VoiceModulators::numLfos>& shapeProperties()
{
    static const std::array<juce::Identifier, ZQ_VoiceModulators::numLfos> table { { ids::LFO1_SHAPE, ids::LFO2_SHAPE, ids::LFO3_SHAPE, ids::LFO4_SHAPE } };
    return table;
}
} // namespace

// Every listened parameter with the index of its pending setting; built once, shared by all
// voices, read by callbacks on any thread.
struct ZQ_VoiceModulators::ListenedParameters
{
    std::vector<juce::String> ids;
    std::vector<size_t> settings; // the setting of each ID, in the same order
    std::unordered_map<juce::String, size_t> settingOf;

    // Fills three views of one list: the IDs in listening order, their settings at the same
    // positions, and settingOf for lookup by ID. For example, ENV3_DECAY gets 3 * 7 + 1 = 22, and
    // LFO3_LEVEL gets levelSetting + 2.
    ListenedParameters()
    {
        auto add = [this] (const juce::String& id, size_t setting)
        {
            ids.push_back (id);
            settings.push_back (setting);
            settingOf.emplace (id, setting);
        };

        for (size_t n = 0; n < numLfos; ++n)
        {
            add (lfoIds()[n].fade, fadeSetting + n);
            add (lfoIds()[n].reset, resetSetting + n);
            add (lfoIds()[n].level, levelSetting + n);
        }

        for (size_t e = 0; e < numEnvelopes; ++e)
        {
            const auto& env = envelopeIds()[e];
            const size_t first = e * numEnvelopeFields;
            add (env.attack, first + attackField);
            add (env.decay, first + decayField);
            add (env.sustain, first + sustainField);
            add (env.release, first + releaseField);
            add (env.shape, first + shapeField);
            add (env.scale, first + scaleField);
            add (env.loop, first + loopField);
        }
    }
};

const ZQ_VoiceModulators::ListenedParameters& ZQ_VoiceModulators::listenedParameters()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe, so a callback on any thread may be the first caller.
    static const ListenedParameters listened;
    return listened;
}

ZQ_VoiceModulators::ZQ_VoiceModulators (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse,
                                        std::shared_ptr<GlobalVoice> globalVoiceToUse,
                                        juce::ValueTree customDataToUse,
                                        double rate)
    : parameters (std::move (parametersToUse))
    , globalVoice (std::move (globalVoiceToUse))
    , customData (std::move (customDataToUse))
{
    customData.addListener (this);

    for (size_t e = 0; e < numEnvelopes; ++e)
    {
        const auto& env = envelopeIds()[e];
        auto& values = envelopeValues[e];
        // getRawParameterValue gives null for an ID the state lacks, and updateEnvelopes() reads
        // such an entry as 0.
        values[attackField] = parameters->getRawParameterValue (env.attack);
        values[decayField] = parameters->getRawParameterValue (env.decay);
        values[sustainField] = parameters->getRawParameterValue (env.sustain);
        values[releaseField] = parameters->getRawParameterValue (env.release);
        values[shapeField] = parameters->getRawParameterValue (env.shape);
        values[scaleField] = parameters->getRawParameterValue (env.scale);
        values[loopField] = parameters->getRawParameterValue (env.loop);
    }

    // One listener per parameter serves all voices: the modulators read the shared values.
    reader.follow (globalVoice->getVoiceParameters(), followedParameterIds());

    // A voice may be built long after the last preset load (a polyphony change rebuilds them):
    // start from the current shapes and LFO settings, since callbacks come only with a change.
    for (size_t n = 0; n < numLfos; ++n)
    {
        const auto& shapeId = shapeProperties()[n];
        // Without a stored property, the shape starts as sine.
        pending.set (shapeSetting + n, (float) (customData.hasProperty (shapeId) ? ZQ_GlobalModulators::storedShape (customData.getProperty (shapeId)) : LfoGenerator::sine));

        for (const auto* id : { &lfoIds()[n].fade, &lfoIds()[n].reset, &lfoIds()[n].level })
            if (const auto* value = parameters->getRawParameterValue (*id))
                parameterChanged (*id, value->load());
    }

    setSampleRate (rate);
}

ZQ_VoiceModulators::~ZQ_VoiceModulators()
{
    customData.removeListener (this);
}

const juce::StringArray& ZQ_VoiceModulators::followedParameterIds()
{
    static const juce::StringArray list = []
    {
        juce::StringArray ids;
        // The list keeps the order of listenedParameters().ids, so the index the reader reports
        // for a followed ID is also that ID's position in settings.
        for (const auto& id : listenedParameters().ids)
            ids.add (id);
        return ids;
    }();

    return list;
}

void ZQ_VoiceModulators::setSampleRate (double rate)
{
    sampleRate = rate;
    // The seeded and stored settings are applied first, so fades, resets and levels are in place
    // before the LFOs restart.
    applyPendingChanges();

    warbleLfo.shape = LfoGenerator::meander;
    warbleLfo.sampleRate = rate;
    warbleLfo.increment = warbleLfo.frequency / rate;

    for (size_t n = 0; n < numLfos; ++n)
    {
        auto& lfo = lfos[n];
        lfo.shape = (int) pending.latest (shapeSetting + n); // the shape the panel shows
        lfo.sampleRate = rate;
        lfo.increment = lfo.frequency / rate;
        // Every call restarts each LFO, even when the rate is unchanged.
        lfo.retrigger();
    }

    for (auto& envelope : envelopes)
        envelope.setSampleRate (rate);
}

void ZQ_VoiceModulators::applyPendingChanges() noexcept
{
    const auto& listened = listenedParameters();
    // The reader reports a position in the followed list, and settings turns that position into a
    // setting index.
    reader.take ([&] (int index, float value)
                 { applySetting (listened.settings[(size_t) index], value); });

    // Pending values are applied after the fan-out's, so when both hold the same setting, the
    // pending value is the one that remains.
    pending.takeAll ([this] (size_t index, float value)
                     { applySetting (index, value); });
}

void ZQ_VoiceModulators::applySetting (size_t index, float value) noexcept
{
    // Settings below fadeSetting are envelope fields. For example, 22 means envelope 22 / 7 = 3
    // and field 22 % 7 = 1, the decay.
    if (index < (size_t) fadeSetting)
    {
        auto& envelope = envelopes[index / numEnvelopeFields];

        switch ((int) (index % numEnvelopeFields))
        {
            case attackField:
                envelope.attackTime = value;
                break;
            case decayField:
                envelope.decayTime = value;
                break;
            case sustainField:
                envelope.sustainLevel = value;
                break;
            case releaseField:
                envelope.releaseTime = value;
                break;
            case shapeField:
                envelope.shapePower = value;
                break;
            case scaleField:
                envelope.scale = value;
                break;
            case loopField:
                envelope.loop = value != 0.0f;
                break;
            default:
                break;
        }

        // The envelope's rates are recomputed after every single field change.
        envelope.recalculateRates();
        return;
    }

    // Example: LFO3_LEVEL is setting 45, so n = (45 - 35) % 4 = 2. The range checks below then
    // pick which kind of setting it is.
    const auto n = (index - (size_t) fadeSetting) % numLfos;
    auto& lfo = lfos[n];

    if (index < (size_t) resetSetting)
    {
        lfo.setFade ((double) value);
    }
    else if (index < (size_t) levelSetting)
    {
        lfo.retrig = value != 0.0f;
    }
    else if (index < (size_t) shapeSetting)
    {
        switch (n)
        {
            case 0:
                lfo1LevelBase = (double) value;
                break;
            case 1:
                lfo.level = value;
                break;
            case 2:
                lfo3LevelBase = (double) value;
                break;
            case 3:
                lfo4LevelBase = (double) value;
                break;
            default:
                break;
        }
    }
    else
    {
        lfo.shape = (int) value;
    }
}

void ZQ_VoiceModulators::updateEnvelopes()
{
    applyPendingChanges();

    // A parameter missing from the state reads as 0.
    auto read = [] (const std::atomic<float>* value)
    { return value != nullptr ? value->load() : 0.0f; };

    for (size_t e = 0; e < numEnvelopes; ++e)
    {
        const auto& values = envelopeValues[e];
        const auto attack = read (values[attackField]);
        const auto decay = read (values[decayField]);
        const auto sustain = read (values[sustainField]);
        const auto release = read (values[releaseField]);
        const auto scale = read (values[scaleField]);
        const auto shape = read (values[shapeField]);
        const bool loop = read (values[loopField]) != 0.0f;
        // The 32nd note is read afresh for each envelope, so a tempo change reaches all of them at
        // the next note start.
        const auto thirtySecondNote = (float) globalVoice->thirtySecondNote.load();

        envelopes[e].setParameters (attack, decay, sustain, release, scale, shape, loop, (double) thirtySecondNote);
    }
}

// Any thread.
void ZQ_VoiceModulators::parameterChanged (const juce::String& parameterID, float newValue)
{
    // IDs outside the listened list are ignored.
    const auto& settingOf = listenedParameters().settingOf;
    const auto found = settingOf.find (parameterID);

    if (found != settingOf.end())
        pending.set (found->second, newValue);
}

// Message thread.
void ZQ_VoiceModulators::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Only the four LFO shape properties count. Any other property is ignored, and the first match
    // ends the search.
    for (size_t n = 0; n < numLfos; ++n)
    {
        if (property == shapeProperties()[n])
        {
            pending.set (shapeSetting + n, (float) ZQ_GlobalModulators::storedShape (customData.getProperty (property)));
            return;
        }
    }
}
