#pragma once

#include <JuceHeader.h>

#include "engine/support/IdlePolled.h"
#include "engine/support/ParameterCacheTable.h"
#include "engine/voice/VoiceParameterFanOut.h"
#include "engine/voice/VoiceTicker.h"
#include "processor/ModMatrixRow.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// The lists of matrix sources and destinations that carry any amount, ascending.
struct ModMatrixLists
{
    std::vector<int> activeSources;
    std::vector<int> activeDestinations;
    std::vector<int> inactiveDestinations;
};

/*  The state every voice shares: cached global voice parameters and CUSTOM_DATA selectors,
    the per-block performance values (tempo, 32nd note, vibrato, global LFOs, pitch wheel,
    pressure, controllers), the 28 x 72 matrix amounts with their active lists, and lookup
    tables.

    Threads: every cached value and performance value is an atomic. Parameter callbacks store
    them from whichever thread changes the parameter (message thread for edits and presets,
    audio thread for automation and learnt controllers); the voices read them on the audio
    thread. The active lists are rebuilt on the message thread by a permanently running timer
    (which also polls the voices' ticker and the other sleeping timers, see IdlePolled) and
    published in O(1); the audio thread reads them through ModMatrixListsReader. The
    parameters the voices follow go through the fan-out (VoiceParameterFanOut: one listener per
    parameter, atomics, a reader per voice and thread).
*/
class GlobalVoice : public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener, public juce::Timer
{
public:
    GlobalVoice (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                 juce::ValueTree customData,
                 std::shared_ptr<std::vector<double>> controllerValues,
                 juce::ValueTree settings,
                 std::vector<ModMatrixRow> table,
                 juce::ValueTree modMatrixIndex);
    ~GlobalVoice() override;

    static constexpr int numUnisonModes = 10;
    static constexpr int numUnisonMembers = 10;
    static constexpr int tableSize = 10000;
    static constexpr int rebuildTickLimit = 10;
    static constexpr int rebuildTimerMs = 33;

    //==============================================================================
    // Cached parameters (written by parameter callbacks on any thread, read by the voices).
    // Each starts from its parameter's value at construction; the initialisers below hold only
    // for a parameter the state lacks.
    std::atomic<double> pitchRate { 1.0 }; // PITCH_RATE
    std::atomic<double> mechanics { 0.0 }; // MECHANICS
    std::atomic<double> vibratoAmount { 0.0 }; // VIB_AMT
    std::atomic<double> vibratoModWheel { 1.0 }; // VIB_MW
    std::atomic<double> warble { 0.0 }; // WARBLE
    std::atomic<double> warbleFrequency { 0.5 }; // WARBLE_FREQ
    std::array<std::atomic<double>, 2> filterCutoff { { 1.0, 1.0 } }; // FIL_CUTOFF1/2
    std::array<std::atomic<double>, 2> filterResonance { { 1.0, 1.0 } }; // FIL_RESO1/2
    std::atomic<bool> cutoffLink { false }; // CUTOFF_LINK
    std::atomic<double> pitchBendRange { 2.0 }; // PITCH_BEND (semitones)
    std::array<std::atomic<double>, 2> noiseLevel { { 0.0, 0.0 } }; // NOISE_LEVEL1/2
    std::atomic<double> reduceBits { 0.0 }; // RED_BIT
    std::atomic<double> reduceMix { 0.0 }; // RED_MIX
    std::atomic<double> oscMaster { 0.5 }; // OSC_MASTER
    std::atomic<double> oscMix { 1.0 }; // 1 - OSC_MIX
    std::atomic<double> saturation { 0.0 }; // SATURATION
    std::array<std::atomic<double>, 2> filterMixes { { 0.5, 0.5 } }; // 1 - FILTER_MIX1/2
    std::atomic<double> filterMix { 0.5 }; // FILTER_MIX (routing mix)
    std::array<std::atomic<double>, 2> oscSpreadGains { { 1.0, 1.0 } }; // from OSC_SPREAD
    std::array<std::atomic<bool>, 2> oscEnable { { true, true } }; // OSC_ENABLE1/2
    std::atomic<float> velocityFilter { 1.0f }; // VELO_FIL1
    std::array<std::atomic<double>, 4> lfoFrequency { { 1.0, 1.0, 1.0, 1.0 } }; // LFOn_FREQ
    std::array<std::atomic<double>, 4> lfoMultiplier { { 1.0, 1.0, 1.0, 1.0 } }; // LFOn_MULTI
    std::array<std::atomic<bool>, 4> lfoReset { { true, true, true, true } }; // LFOn_RESET
    std::array<std::atomic<bool>, 4> lfoMono { { false, true, false, false } }; // LFOn_MONO
    std::atomic<double> decimateAmount { 0.0 }; // DECIMATE_AMT
    std::atomic<double> decimateFrequency { 0.0 }; // DECIMATE_FREQ

    // Cached CUSTOM_DATA properties (written by the tree callback, read by the voices).
    std::array<std::atomic<int>, 2> filterMode { { 2, 2 } }; // FIL_MODE1/2
    std::atomic<int> filterRouting { 1 }; // FILTER_ROUTING
    std::atomic<bool> envelopeLink { true }; // ENVELOPE_LINK

    //==============================================================================
    // Performance values, written by their owners as noted, read by the voices.
    std::atomic<double> tempo { 120.0 }; // block frame (setTempoInfo)
    std::atomic<double> sampleRate { 44100.0 }; // block frame, prepareToPlay
    std::atomic<double> thirtySecondNote { 7.5 * 44100.0 / 120.0 }; // samples; block frame
    std::atomic<double> vibratoValue { 0.0 }; // block frame, once per block
    std::array<std::atomic<double>, 4> globalLfoValues { { 0.0, 0.0, 0.0, 0.0 } }; // ZQ_GlobalModulators::process
    std::atomic<double> pitchWheel { 0.0 }; // synthesiser, -1 to 1
    std::atomic<double> pressure { 0.0 }; // synthesiser, 0 to 1

    // Stores tempo and sample rate and the length of a 32nd note (7.5 * rate / tempo samples).
    void setTempoInfo (double newTempo, double newSampleRate) noexcept;

    // The last value / 127 of MIDI controller 0-127 (written by the synthesiser on the audio
    // thread); 0 for a number outside the table.
    double getControllerValue (int controller) const noexcept;
    std::shared_ptr<std::vector<double>> getControllerValues() const { return controllerValues; }

    //==============================================================================
    // Matrix amounts, indexed [source 0-27][destination 0-71].
    double getAmount (int source, int destination) const noexcept;

    // The copied matrix table (IDs of each cell); its value arrays are not kept up to date,
    // the live amounts are read with getAmount.
    const std::vector<ModMatrixRow>& getMatrixTable() const noexcept { return matrixTable; }

    // Read access to the published active lists, for the audio thread only (one reader
    // thread). Take one for the length of a render call; the lists it shows stay complete and
    // unchanged while it lives, even when the message thread publishes newer ones. Nested
    // readers on the same thread share the same lists.
    class ModMatrixListsReader
    {
    public:
        explicit ModMatrixListsReader (const GlobalVoice& owner) noexcept;
        ~ModMatrixListsReader() noexcept;
        const ModMatrixLists& operator*() const noexcept { return *lists; }
        const ModMatrixLists* operator->() const noexcept { return lists; }

    private:
        const GlobalVoice& globalVoice;
        const ModMatrixLists* lists = nullptr;
        JUCE_DECLARE_NON_COPYABLE (ModMatrixListsReader)
    };

    ModMatrixListsReader readModMatrixLists() const noexcept { return ModMatrixListsReader (*this); }

    // Rebuilds and publishes the three lists now (message thread; the timer calls it).
    void scanModMatrix();

    //==============================================================================
    // Lookup tables. The cutoff table gives Hz for 0-1; the equal-power table sqrt(x).
    // Inputs are clamped to 0-1.
    float getCutoffFrequency (float x) const noexcept { return cutoffTable.processSample (x); }
    // A NaN (a modulation sum gone bad) gives the gain of 0, silence: the table's own clamp
    // passes a NaN on and would index outside the table with it.
    float getEqualPowerGain (float x) const noexcept { return equalPowerTable.processSample (x >= 0.0f ? x : 0.0f); }

    // Unison intervals in semitones, [unison mode][member]; 0 outside the table.
    float getUnisonInterval (int unisonMode, int member) const noexcept;
    const std::array<std::array<float, numUnisonMembers>, numUnisonModes>& getUnisonRows() const noexcept { return unisonRows; }

    // Message thread, while no block is processed (prepareToPlay).
    void rebuildCutoffTable (double newSampleRate);
    void prepare();

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    // The parameters the voices follow, heard once for all of them (see VoiceParameterFanOut).
    VoiceParameterFanOut& getVoiceParameters() noexcept { return *voiceParameters; }

    // The voices' 2 ms ticks, one timer for all of them (see VoiceTicker); polled by this
    // object's permanent timer.
    VoiceTicker& getVoiceTicker() noexcept { return *voiceTicker; }

    // Sleeping message-thread timers polled on every tick of this object's permanent 33 ms
    // timer (see IdlePolled). Add and remove on the message thread (or a thread holding the
    // message-manager lock); the list's lock is never taken on the audio thread.
    void addPolled (IdlePolled& client);
    void removePolled (IdlePolled& client);

    // Any thread: the blocks rendered so far (see VoiceTicker::getBlockCount).
    std::uint32_t getBlockCount() const noexcept { return voiceTicker->getBlockCount(); }

private:
    using Table = ParameterCacheTable<GlobalVoice>;
    static Table makeParameterTable();
    void readCustomDataProperty (const juce::Identifier& property);
    void initialiseCutoffTable (float factor);

    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    juce::ValueTree customData;
    std::shared_ptr<std::vector<double>> controllerValues;
    juce::ValueTree settings;
    std::vector<ModMatrixRow> matrixTable;
    juce::ValueTree modMatrixIndex;

    // Built once in the constructor, read by parameter callbacks on any thread.
    const Table cachedParameters;
    std::unordered_map<juce::String, std::pair<int, int>> matrixCells;
    juce::StringArray listenedIds; // the matrix amounts

    // Amounts: written by parameter callbacks (any thread), read by the voices and the scan.
    std::array<std::array<std::atomic<double>, numModDestinations>, numModSources> amounts;

    // Three list buffers: the published one, one an audio-thread reader may still hold, and
    // one to build into. Written only by the message thread's scan.
    std::array<ModMatrixLists, 3> listBuffers;
    std::atomic<int> publishedLists { 0 }; // scan writes, readers read
    mutable std::atomic<int> readerLists { -1 }; // reader (audio thread) writes, scan reads
    mutable int readerDepth = 0; // reader thread only

    // Debounce of the rebuild: callbacks (any thread) reset the count and raise the flag; the
    // permanently running timer (message thread) counts and rebuilds.
    std::atomic<int> tickCounter { 0 };
    std::atomic<bool> matrixChanged { false };

    juce::dsp::LookupTableTransform<float> cutoffTable;
    juce::dsp::LookupTableTransform<float> equalPowerTable;
    std::array<std::array<float, numUnisonMembers>, numUnisonModes> unisonRows {};

    std::unique_ptr<VoiceParameterFanOut> voiceParameters;
    std::unique_ptr<VoiceTicker> voiceTicker; // after the fan-out it reads, so it goes first

    juce::CriticalSection polledLock;
    std::vector<IdlePolled*> polled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalVoice)
};
