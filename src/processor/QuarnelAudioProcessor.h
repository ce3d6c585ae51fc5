#pragma once

#include <JuceHeader.h>

#include "effects/ZQ_FX.h"
#include "engine/modulation/LfoGenerator.h"
#include "engine/modulation/ZQ_GlobalModulators.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/synth/ZQ_SamplerSound.h"
#include "engine/synth/ZQ_Synthesizer.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/ModMatrixRow.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"
#include "processor/ScopedMessageThreadLock.h"
#include "processor/SettingsAutosave.h"
#include "processor/SettingsFile.h"
#include "wrappers/DocumentOpener.h"
#include "wrappers/TerminationSignals.h"

// The root object of one instrument instance: owns the parameter state, the shared trees,
// every engine object and the master stage, and answers the framework's questions.
//
// Threads: the constructor, destructor, prepareToPlay, createEditor and the tree listener run
// on the message thread (or the host's UI thread); processBlock runs on the audio thread.
// `constructed`, `rebuildingVoices` and `prepared` are atomics read across the two.
class QuarnelAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::ValueTree::Listener
{
public:
    QuarnelAudioProcessor();
    ~QuarnelAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void rebuildVoices();
    void stepOscillatorSample (bool next, int oscillatorIndex);

    // Writes the settings tree to the settings file without undoing what other instances wrote
    // there (SettingsFile); a failed write leaves the file as it was and reports "Could not save
    // Settings.xml!" in OPTIONS' MESSAGE. A damaged settings file is kept aside first and said so.
    // Besides the fixed moments, a change of the settings tree is written soon after it is made
    // (SettingsAutosave); this write takes the place of one still waiting.
    void saveSettings();

    // True while a change of the settings tree waits to be written (for tests).
    bool isSettingsWritePending() const { return settingsAutosave != nullptr && settingsAutosave->isPending(); }

    // Message thread: reads the settings file again as construction reads it into the running
    // settings tree. The tree and its MIDI_LEARN table stay the objects the synthesiser, the
    // voices and the editor hold, so they see the new contents. Without unpacking, a version that
    // asks for the first-run install is handled as an install that succeeded, but the carried
    // archives and the manual are not unpacked again (for a data folder construction filled).
    void reloadSettings (bool unpackFactoryContent = true);

    // State documents: the host state and preset files. createStateXml and restoreStateFromXml
    // may be called on a host's UI thread; they then hold the message thread's lock.
    std::shared_ptr<juce::XmlElement> createStateXml();
    void restoreStateFromXml (std::shared_ptr<juce::XmlElement> document);
    void applyParameterValues();

    // Preset and theme files. A save that cannot write and check the new file, or cannot secure
    // the old one (trash or backup), leaves the old file as it was and reports "Could not save
    // <name>!" in OPTIONS' MESSAGE, as does a theme save without a theme to write.
    void savePresetFile (const juce::File& file);
    void saveDefaultPreset();
    // False when the file is missing, unreadable or not a state document (nothing changes).
    bool loadPresetFile (const juce::File& file);
    void saveThemeFile (const juce::File& file);
    void loadThemeFile (const juce::File& file);
    juce::File getDefaultThemeFile() const;

    // The data folder and its files, as setupUserData fixed them.
    juce::File getDataFolder() const { return dataFolder; }
    juce::File getPresetsFolder() const { return presetsFolder; }
    juce::File getThemesFolder() const { return themesFolder; }
    juce::File getSamplesFolder() const { return samplesFolder; }
    juce::File getManualFile() const { return manualFile; }
    juce::File getDefaultPresetFile() const { return defaultPresetFile; }
    juce::File getSettingsFile() const { return settingsFile; }
    juce::String getDocumentsFolder() const { return documentsFolder; }
    bool isSettingsFileValid() const noexcept { return settingsFileValid; }

    // The program that opens the manual (xdg-open unless a test replaces it).
    void setDocumentLauncher (const juce::String& program) { documentOpener = std::make_unique<DocumentOpener> (program); }

    // Access for the editor and for tests.
    std::shared_ptr<juce::AudioProcessorValueTreeState> getParameters() const { return parameters; }
    std::shared_ptr<ZQ_Synthesizer> getSynth() const { return synth; }
    std::shared_ptr<GlobalVoice> getGlobalVoice() const { return globalVoice; }
    std::shared_ptr<ZQ_SampleOscillator> getOscillator (int index) const { return index >= 1 ? oscillator2 : oscillator1; }
    juce::ValueTree getCustomData() const { return customData; }
    juce::ValueTree getSettings() const { return settings; }
    juce::ValueTree getOptions() const { return options; }
    juce::ValueTree getReceiveData() const { return receiveData; }
    ZQ_FX& getFx() const { return *fx; }
    bool isConstructed() const noexcept { return constructed.load(); }
    bool isPrepared() const noexcept { return prepared.load(); }
    int getHeldKeyCount() const noexcept { return heldKeyCount; }

    static constexpr int maxVoices = 64;

    // POLY_TOTAL as the voice count: the var's integer reading, at least 1 and at most the
    // number of play-head records; a value that is no number, or past the int range, gives 1.
    static int voiceCountFor (const juce::var& polyTotal);

    // The end of every block: low cut, master gain, limiter and clip (public for tests).
    void processMasterStage (juce::AudioBuffer<float>& buffer);

private:
    void setupUserData (bool unpackFactoryContent = true);
    void createDefaultCustomData();
    void handleRequest (const juce::Identifier& property);
    void restoreOscillatorSample (ZQ_SampleOscillator& oscillator, const juce::ValueTree& savedCustomData, const juce::Identifier& audioId, const juce::Identifier& relativePathId);
    void writeDocument (const juce::XmlElement& document, const juce::File& file);
    void reportSaveFailure (const juce::File& file);
    void reportMessage (const juce::String& text);
    void noteDamagedSettings (const juce::File& keptCopy);
    void noteReplacedFiles (int count);
    void noteForUser (const juce::String& text);
    void showPendingNotice();

    std::unique_ptr<ScopedMessageThreadLock> destructionLock; // first member: released last
    juce::ValueTree modMatrixIndex;
    std::vector<ModMatrixRow> modMatrixTable;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree settings;
    juce::ValueTree options;
    juce::File settingsFile;
    std::unique_ptr<SettingsFile> settingsStore;
    std::unique_ptr<SettingsAutosave> settingsAutosave; // message thread
    std::unique_ptr<TerminationSignals> quitSignals; // the standalone program only
    juce::String pendingNotice; // message thread: told on the info line by the next editor
    juce::ValueTree slices1, idxSlices1, slices2, idxSlices2;
    juce::ValueTree customData;
    juce::ValueTree receiveData;
    int heldKeyCount = 0; // written by the audio thread each block; read by note-on and the voices there
    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer1, sampleBuffer2;
    juce::File dataFolder, presetsFolder, themesFolder, samplesFolder;
    juce::File manualFile, defaultPresetFile;
    juce::File defaultSampleFile1, defaultSampleFile2;
    LfoGenerator vibratoLfo; // audio thread only
    bool embeddedSampleLoaded = false;
    juce::BigInteger noteSet;
    juce::dsp::StateVariableTPTFilter<float> masterLowCut;
    juce::dsp::Limiter<float> masterLimiter;
    std::atomic<float>* lowCutValue = nullptr;
    std::atomic<float>* masterVolValue = nullptr;
    std::atomic<float>* vibFreqValue = nullptr;
    juce::String documentsFolder;
    std::atomic<bool> constructed { false };
    std::atomic<bool> rebuildingVoices { true };
    std::shared_ptr<ZQ_Synthesizer> synth;
    std::shared_ptr<GlobalVoice> globalVoice;
    std::unique_ptr<ZQ_FX> fx;
    std::shared_ptr<ZQ_SampleOscillator> oscillator1, oscillator2;
    std::shared_ptr<std::vector<double>> controllerValues;
    OscillatorIds oscillatorIds1, oscillatorIds2;
    bool settingsFileValid = false;
    std::atomic<bool> prepared { false };
    std::shared_ptr<ZQ_GlobalModulators> globalModulators;
    std::shared_ptr<std::vector<std::shared_ptr<playHeadData>>> playHeads1, playHeads2;
    std::shared_ptr<std::vector<float>> waveScan1, waveScan2;
    std::unique_ptr<DocumentOpener> documentOpener { std::make_unique<DocumentOpener>() }; // message thread
    bool mirroringSamplePath = false; // message thread: set while a loaded sample's path is copied onto RECEIVE_DATA

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnelAudioProcessor)
};
