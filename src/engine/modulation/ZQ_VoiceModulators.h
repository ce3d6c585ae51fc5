#pragma once

#include <JuceHeader.h>

#include "engine/modulation/EnvelopeGenerator.h"
#include "engine/modulation/LfoGenerator.h"
#include "engine/support/PendingValues.h"
#include "engine/voice/VoiceParameterFanOut.h"

#include <array>
#include <memory>

class GlobalVoice;

// One voice's own modulators: the warble LFO, LFO 1 to 4 and five envelopes. It keeps their
// settings in line with the parameters and with the LFO shape properties of CUSTOM_DATA, sets
// their sample rate and loads the envelope settings at every note start. The voice's
// modulation matrix owns it, steps the modulators and reads them as sources.
//
// Threads: the modulators register no parameter listener: GlobalVoice's VoiceParameterFanOut
// hears each parameter once for all voices, and `reader` takes the changed values. CUSTOM_DATA
// callbacks (message thread) and direct parameterChanged calls only store into `pending`. The
// audio thread applies both with applyPendingChanges() at every block start and in
// updateEnvelopes(). Everything public below belongs to the audio
// thread, and to setSampleRate() while no block is processed.
class ZQ_VoiceModulators : public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener
{
public:
    static constexpr int numLfos = 4;

    enum EnvelopeIndex
    {
        ampEnvelope1 = 0, // oscillator 1's amplitude, VOL_..1
        ampEnvelope2, // oscillator 2's amplitude, VOL_..2
        filterEnvelope, // FIL_..; source FILTER ENV
        envelope3, // ENV3_..; source ENVELOPE 3
        envelope4, // ENV4_..; source ENVELOPE 4
        numEnvelopes
    };

    ZQ_VoiceModulators (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                        std::shared_ptr<GlobalVoice> globalVoice,
                        juce::ValueTree customData,
                        double sampleRate);
    ~ZQ_VoiceModulators() override;

    // Message thread, while no block is processed (construction and every voice preparation):
    // the rate for all modulators; LFO 1 to 4 take their shape properties and restart.
    void setSampleRate (double rate);

    // Audio thread, at every block start: takes over the settings stored by the callbacks.
    void applyPendingChanges() noexcept;

    // Audio thread, at every note start: pending settings, then all five envelopes from the
    // parameters' current values and the current 32nd note.
    void updateEnvelopes();

    // The parameters the modulators follow through the shared fan-out.
    static const juce::StringArray& followedParameterIds();

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    LfoGenerator warbleLfo; // random pitch drift (meander)
    std::array<LfoGenerator, numLfos> lfos; // LFO 1 to 4, index 0 to 3
    std::array<EnvelopeGenerator, numEnvelopes> envelopes;

    // Unmodulated output levels (LFO1_LEVEL, LFO3_LEVEL, LFO4_LEVEL); the matrix adds its
    // modulation to them. LFO 2's level is not modulated: LFO2_LEVEL goes to lfos[1].level.
    double lfo1LevelBase = 1.0;
    double lfo3LevelBase = 1.0;
    double lfo4LevelBase = 1.0;

private:
    static constexpr int numEnvelopeFields = 7;

    enum Setting
    {
        envelopeSettings = 0, // envelope x field
        fadeSetting = numEnvelopes * numEnvelopeFields,
        resetSetting = fadeSetting + numLfos,
        levelSetting = resetSetting + numLfos,
        shapeSetting = levelSetting + numLfos,
        numSettings = shapeSetting + numLfos
    };

    struct ListenedParameters;
    static const ListenedParameters& listenedParameters();

    void applySetting (size_t index, float value) noexcept;

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<GlobalVoice> globalVoice;
    juce::ValueTree customData;
    double sampleRate = 44100.0;

    // The envelope parameters' values (field order as in the settings), looked up once: a note
    // start reads them without a search by name. Null for a parameter the state lacks.
    std::array<std::array<const std::atomic<float>*, numEnvelopeFields>, numEnvelopes> envelopeValues {};

    // Callbacks (any thread) store, the audio thread applies.
    PendingValues<numSettings> pending;
    VoiceParameterFanOut::Reader reader; // the audio thread (or while no block is processed)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_VoiceModulators)
};
