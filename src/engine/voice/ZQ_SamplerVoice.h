#pragma once

#include <JuceHeader.h>

#include "engine/filters/ZQ_FilterStereo.h"
#include "engine/modulation/ModDestinationTable.h"
#include "engine/modulation/ModulationIndices.h"
#include "engine/oscillators/classic/ZQ_Interpolator.h"
#include "engine/oscillators/classic/ZQ_Oscillator.h"
#include "engine/support/PendingValues.h"
#include "engine/synth/Synthesiser.h"
#include "engine/voice/DcBlocker.h"
#include "engine/voice/FilterRouting.h"
#include "engine/voice/SamplePlayState.h"
#include "engine/voice/UnisonBlockReader.h"
#include "engine/voice/VoiceEffectStages.h"
#include "engine/voice/VoiceParameterFanOut.h"
#include "engine/voice/VoiceTicker.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

class EnvelopeGenerator;
struct ModMatrixLists;
class GlobalVoice;
class VoiceModMatrix;
class ZQ_SampleOscillator;

/*  The synthesiser's voice: plays both sample oscillators ("WAVE A" and "WAVE B"), or their
    classic-waveform modules in LOFI OSC mode, for one note, through noise, envelopes, velocity,
    mix, clip, stereo spread, the voice effects, two filters in one of nine routings, a DC
    blocker and the output level. A voice that is given a new note while it still sounds
    releases quickly and starts the waiting note when its amplitude envelopes have ended.

    Threads:
    - startNote, stopNote and renderNextBlock run on the audio thread under the synthesiser's
      lock; everything the render touches belongs to that thread.
    - The voice registers no parameter listener: GlobalVoice's VoiceParameterFanOut hears each
      parameter once for all voices. The 2 ms tick (message thread; one VoiceTicker steps every
      voice and sleeps while no tick has work) takes the voice's own parameters with
      timerReader and handles them in parameterChanged (slice refresh counters, posts to the
      modules); the audio thread takes the modules' parameters with moduleReaders at each
      note start and render call. valueTreePropertyChanged and the tick only store
      atomics (or post to the modules, which do the same); the audio thread takes them at the
      next note start or render call (slice refreshes, module modes, the effect order). The
      values startNote needs from CUSTOM_DATA are cached here.
    - prepare runs on the message thread while no block is processed.
*/
class ZQ_SamplerVoice : public zq::SynthesiserVoice, public juce::AudioProcessorValueTreeState::Listener, public juce::ValueTree::Listener, private VoiceTicker::Client
{
public:
    static constexpr int numOscillators = 2;

    ZQ_SamplerVoice (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                     int voiceIndex,
                     const int* heldKeyCount,
                     std::shared_ptr<GlobalVoice> globalVoice,
                     juce::ValueTree settingsTree,
                     juce::ValueTree customData,
                     std::shared_ptr<ZQ_SampleOscillator> oscillator1,
                     std::shared_ptr<ZQ_SampleOscillator> oscillator2,
                     OscillatorIds oscillatorIds1,
                     OscillatorIds oscillatorIds2,
                     std::shared_ptr<playHeadData> playHead1,
                     std::shared_ptr<playHeadData> playHead2);
    ~ZQ_SamplerVoice() override;

    // Applies the voice's current sample rate to every rate-dependent member.
    void prepare();

    bool canPlaySound (zq::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, zq::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void aftertouchChanged (int) override {}
    void channelPressureChanged (int) override {}
    using zq::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    // Every parameter the voice and its parts follow through the shared fan-out.
    static juce::StringArray followedParameterIds();

    // Message thread (the timer hands the shared values on here).
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // The voice's 2 ms tick (message thread), run by the shared voice ticker of GlobalVoice.
    void timerCallback();

    // True while a coming tick has something to do (a refresh counter at or below its mark, a
    // sample change not yet handed on).
    bool hasTickWork() const noexcept;

    // Asks for the effect order of VOICE_FX_ORDER (any thread); the slots follow on the audio
    // thread at the next note start or render call.
    void updateVoiceFxOrder();

    //==============================================================================
    // Read access for the owner's tests (audio-thread state: read while nothing renders).
    int getVoiceIndex() const noexcept { return voiceIndex; }
    bool isSounding() const noexcept { return sounding; }
    bool hasPendingNote() const noexcept { return pendingNoteWaiting; }
    int getPendingNote() const noexcept { return pendingNote; }
    const SamplePlayState& getPlayState (int oscillator) const noexcept { return playStates[(size_t) oscillator]; }
    double getPitch (int oscillator) const noexcept { return pitch[(size_t) oscillator]; }
    double getRateRatio (int oscillator) const noexcept { return rateRatio[(size_t) oscillator]; }
    int getRootNote (int oscillator) const noexcept { return rootNote[(size_t) oscillator]; }
    VoiceModMatrix& getModMatrix() noexcept { return *modMatrix; }
    const ZQ_FilterStereo& getFilter (int index) const noexcept { return *filters[(size_t) index]; }
    const VoiceEffectStages& getEffectStages() const noexcept { return *effectStages; }
    const ZQ_Interpolator& getInterpolator (int index) const noexcept { return *interpolators[(size_t) index]; }
    int getSliceRefreshCount (int oscillator) const noexcept { return sliceRefreshCount[(size_t) oscillator].load(); }
    std::array<float, 2> getDcState() const noexcept { return dcBlocker.lastOutput; }

private:
    using ModuleDestinations = TriOscUnit::DestinationIndices;

    bool tick() override;

    // Slice refresh requests handed from the timer to the audio thread.
    enum RefreshRequest
    {
        noRefresh = 0,
        refreshSlice = 1, // updateSlice only (a sample change in WAVE SCAN)
        refreshSliceAndPositions = 2 // updateSlice, then the unison positions
    };

    void createOscillator (int slot, const OscillatorIds& ids, std::shared_ptr<ZQ_SampleOscillator> sampleOscillator, SamplePlayState& playState, std::shared_ptr<std::vector<double>> destinations, const ModuleDestinations& moduleDestinations);

    // Audio thread.
    void startRealNote (int midiNoteNumber, float velocity);
    void freeVoice();
    void applyPendingChanges();
    void takeModuleParameters() noexcept;
    void applySliceRefresh (int oscillator, int request);
    struct CallSettings;
    void takeUnisonSettings (int oscillator);
    void takePlaySettings (int oscillator, CallSettings& call);
    void readSample (const CallSettings& call, int oscillator, double pulseEnd, float& outLeft, float& outRight);
    void updatePitch (int rootNoteNumber, double& pitchOut, double& rateRatioOut, const ZQ_SampleOscillator& sampleOscillator, const SamplePlayState& playState, double pitchModulation, double warble) const;
    void updatePlayHead (playHeadData& record, const SamplePlayState& playState, const ZQ_SampleOscillator& sampleOscillator, float level) const;
    static void wrapPositions (const UnisonBlockReader::Wrap& wrap, int members, SamplePlayState& playState) noexcept;
    void finishPositions() noexcept;
    void clearSignalState() noexcept;

    // What one render call fixes for all its samples.
    struct CallSettings
    {
        const std::vector<double>* destinations = nullptr; // the matrix's destination values, written in place
        std::array<const float*, numOscillators> sourceLeft {}, sourceRight {};
        std::array<int, numOscillators> sourceLength {};
        std::array<int, numOscillators> members {};
        std::array<int, numOscillators> waveModes {};
        std::array<bool, numOscillators> enabled {};
        std::array<float, numOscillators> moduleLevels {};
        double spreadOwnSide = 1.0, spreadOtherSide = 1.0; // OSC_SPREAD gains, 1 unless both oscillators play
        double filterMix = 0.5;
        float noiseLevel2 = 0.0f;
        FilterRouting::Route route = nullptr;
        std::array<bool, numOscillators> readInBlocks {}; // the members are read a block at a time (see unisonReaders)
        std::array<bool, numOscillators> pulseCut {}; // the pulse width cuts the read (CYCLE, WAVE SCAN)
        std::array<bool, numOscillators> pulseWidthModes {}; // the pulse width is followed (CYCLE, WAVE SCAN, LOFI OSC)
        std::array<bool, numOscillators> noise {}; // the voice noise runs on the oscillator
        std::array<bool, numOscillators> followPulse {}; // the pulse width is followed per sample (it is modulated)
        bool stepSmoothers = true; // filter, saturation and output smoothers move during the call
        bool recordDestinations = true; // a destination the audio path reads is modulated
        int longestSubBlock = 1; // samples; 1 while a playing classic-waveform module's destinations are modulated
        const EnvelopeGenerator* ampEnvelope1 = nullptr;
        const EnvelopeGenerator* ampEnvelope2 = nullptr;
        bool envelopeLink = true; // the note ends with amp envelope 1 alone
    };

    // The render runs a sub-block of samples at a time, stage after stage (audio thread; defined
    // beside the render and inlined into it). Every sample keeps its own values and the order
    // of everything that has state (see SubBlock).
    struct SubBlock;
    void planSubBlocks (CallSettings& call, const ModMatrixLists& lists) noexcept;
    forcedinline void followPulseWidth (size_t oscillator, double width) noexcept;
    forcedinline void recordDestinations (const std::vector<double>& destinations, int sample) noexcept;
    forcedinline int modulateSubBlock (const CallSettings& call, int count, bool& ended) noexcept;
    forcedinline void readOscillatorsOverSubBlock (const CallSettings& call, int first, int count, int samplesToRender) noexcept;
    template <bool smoothersMove, bool destinationsMove>
    forcedinline void filterSubBlock (const CallSettings& call, int count, float* targetLeft, float* targetRight) noexcept;
    template <bool destinationsMove>
    forcedinline void spreadOntoPaths (const CallSettings& call, int count) noexcept;
    void saturate (float amount) noexcept;

    // The filter stage's settings that move from sample to sample, handed on by the route
    // before each sample (FilterRouting::Paths::beforeSample) of a stretch from first on.
    struct MovingSettings
    {
        ZQ_SamplerVoice& voice;
        int first;
    };
    template <bool smoothersMove, bool destinationsMove>
    static void handOnSampleSettings (void* owner, int sample) noexcept;
    bool buffersReady() const noexcept;

    //==============================================================================
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    const int voiceIndex;
    const int* heldKeyCount; // the processor's count, written by the audio thread each block
    std::shared_ptr<GlobalVoice> globalVoice;
    juce::ValueTree settingsTree;
    juce::ValueTree customData; // message thread only
    std::array<std::shared_ptr<ZQ_SampleOscillator>, numOscillators> sampleOscillators;
    std::array<OscillatorIds, numOscillators> oscillatorIds;
    std::array<std::shared_ptr<playHeadData>, numOscillators> playHeads; // audio thread writes, the view reads (atomics)

    std::unique_ptr<VoiceModMatrix> modMatrix;
    std::array<std::unique_ptr<ZQ_FilterStereo>, numOscillators> filters;
    std::array<std::unique_ptr<ZQ_Oscillator>, numOscillators> oscModules;
    std::array<std::unique_ptr<ZQ_Interpolator>, numOscillators> interpolators;
    std::unique_ptr<VoiceEffectStages> effectStages;

    const std::array<ModuleDestinations, numOscillators> moduleDestinations { { ModDestinationTable::moduleColumns (0), ModDestinationTable::moduleColumns (1) } };

    // Audio thread: note, play and pitch state.
    std::array<SamplePlayState, numOscillators> playStates;
    std::array<double, numOscillators> pitch { { 0.0, 0.0 } };
    std::array<double, numOscillators> rateRatio { { 1.0, 1.0 } };
    std::array<double, numOscillators> lastPulseSum { { -1.0, -1.0 } };
    float appliedSaturation = std::numeric_limits<float>::quiet_NaN(); // the effect stages' SAT amount
    std::array<int, numOscillators> rootNote { { 60, 60 } };
    const int startFadeSilent = 10;
    const int startFadeEnd = 20;
    const double startFadeStep = 0.1;
    bool pendingNoteWaiting = false;
    int pendingNote = 60;
    float pendingVelocity = 1.0f;
    zq::SynthesiserSound* pendingSound = nullptr; // not owned; the synthesiser holds it
    bool sounding = false;

    // Audio thread: each oscillator's unison count and member gains, taken once per render call
    // so the members of one call are mixed alike.
    std::array<int, numOscillators> unisonCount { { 1, 1 } };
    std::array<std::array<double, SamplePlayState::maxUnison>, numOscillators> memberLeftGains {};
    std::array<std::array<double, SamplePlayState::maxUnison>, numOscillators> memberRightGains {};

    // Audio thread: each oscillator's members read and their positions stepped a block at a
    // time once the start fade is over.
    std::array<UnisonBlockReader, numOscillators> unisonReaders;

    // Audio thread: one sub-block of the render. The modulation stage steps the matrix sample
    // by sample and keeps here what each sample's audio needs of it (smoothers' next values,
    // destination values, pulse ends); the oscillator and filter stages then run over the
    // sub-block. The matrix's noise and the voice noise draw from generators of their own, so
    // both keep their sequences. A sub-block ends after the sample at which the note ends.
    static constexpr int subBlockLength = 64;

    struct SubBlock
    {
        template <typename Value>
        using Samples = std::array<Value, (size_t) subBlockLength>;

        Samples<float> saturation {}, bitDepth {}, noise1 {}, outputLevel {};
        Samples<float> cutoff1 {}, resonance1 {}, cutoff2 {}, resonance2 {};
        Samples<double> filterMix1 {}, filterMix2 {}, decimateAmount {}, decimateFreq {};
        std::array<Samples<double>, numOscillators> pulseEnds {};
        std::array<Samples<float>, numOscillators> gains {}; // amp envelope x velocity x mix
        std::array<Samples<float>, numOscillators> left {}, right {}; // each oscillator's signal
        alignas (16) std::array<float, 4 * (size_t) subBlockLength> paths {}; // A left, A right, B left, B right per sample
        Samples<float> outLeft {}, outRight {}; // the voice's signal before the output level
    };
    SubBlock subBlock;

    // Audio thread: the DC blocker after the filters.
    DcBlocker dcBlocker;

    // Slice refresh: parameter callbacks (any thread) reset the counters, the timer (message
    // thread) counts them and raises a request, the audio thread carries it out.
    std::array<std::atomic<int>, numOscillators> sliceRefreshCount {};
    const int sliceRefreshMark = 1;
    std::array<std::atomic<bool>, numOscillators> samplePathChanged {}; // tree callback raises, timer takes
    std::array<std::atomic<int>, numOscillators> refreshRequests {}; // timer raises, audio thread takes

    // Shared parameter values: the timer's reader (message thread) and the modules' readers
    // (audio thread).
    VoiceParameterFanOut::Reader timerReader;
    std::array<VoiceParameterFanOut::Reader, numOscillators> moduleReaders;

    // CUSTOM_DATA values the note start needs: tree callback (message thread) writes, audio
    // thread reads. The module mode is also taken at the next render call.
    std::array<std::atomic<int>, numOscillators> fmModes {};
    std::array<PendingValue<int>, numOscillators> moduleModes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_SamplerVoice)
};
