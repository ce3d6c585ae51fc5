#pragma once

#include <JuceHeader.h>

#include "engine/oscillators/sample/AudioDataChunk.h"
#include "engine/support/IdlePolled.h"
#include "engine/support/MessageThreadCheck.h"
#include "engine/support/ParameterCacheTable.h"
#include "engine/voice/SamplePlayState.h"
#include "processor/OscillatorIds.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class GlobalVoice;

/*  One sample oscillator ("WAVE A" or "WAVE B"): the loaded sample, the processed playback copy
    the voices play, the file's metadata (root note, fine tune, loop, slices), the folder list
    for previous / next / random sample, a cache of the oscillator's parameters for the voices,
    and the set-up of a voice's play state at note start.

    Threads:
    - Loading, the playback-buffer rebuild, the tree callbacks and the timer run on the message
      thread. The new playback buffer and the numbers that describe it (sample length, loop
      geometry, slice tables) are built aside and swapped in under the render lock (the
      synthesiser's lock, see setRenderLock); the old memory is freed after the lock is released.
    - parameterChanged may run on the audio thread (automation, learnt controllers): it only
      stores atomics and arms the rebuild countdown that the 33 ms timer counts.
    - The 33 ms timer sleeps while no rebuild is counting down and no wave-scan position waits
      to be published. Armed on the message thread, it starts at once; armed on another
      thread, the shared voice state's permanent 33 ms timer sees it (poll), takes the tick
      there and starts it. Either way ticks come every 33 ms while there is work, as if it ran
      for the object's whole life (which it does without a shared voice state).
    - startPlayState, setPulseWidth and computeUnisonRatios run on the audio thread under the
      render lock; they read atomics and the swapped-in slice tables and allocate nothing.
    - updateSlice / updateWavescanPositions may run on either thread; the wave-scan positions
      and WAVESAN_LENGTH reach the shared vector and the OPTIONS tree on the message thread
      (from the tree callbacks at once, otherwise on the timer's next tick).
*/
class ZQ_SampleOscillator : public juce::ValueTree::Listener, public juce::AudioProcessorValueTreeState::Listener, public juce::Timer, public IdlePolled
{
public:
    enum WaveMode
    {
        poly = 1,
        cycle = 2,
        chainIdx = 3,
        chainMap = 4,
        idxSplit = 5,
        mapSplit = 6,
        chromatic = 7,
        waveScan = 8,
        lofiOsc = 9
    };

    enum FadeMode
    {
        fadeEdges = 1,
        fadeShape = 2,
        fadeEnvelope = 3,
        fadeCrossfade = 4
    };

    static constexpr int maxUnison = SamplePlayState::maxUnison;
    static constexpr int rebuildTimerMs = 33;
    static constexpr int rebuildTickLimit = 6; // the rebuild runs on the seventh tick after the last change
    static constexpr float peakLevel = 0.9f;
    static constexpr float sliceNormaliseLevel = 0.8f;

    // Limits for audio that comes from outside (files and state documents).
    static constexpr std::int64_t maxTotalSamples = std::int64_t (1) << 28; // channels x frames
    static constexpr int maxEmbeddedChannels = 64;
    static constexpr int maxSampleRate = 1000000;

    // Stored values as the oscillator reads them: a wave mode from 1 to 9 (any other value reads
    // as a missing one, 0, which no mode's step takes), a root note kept within 0 to 127 (60 for
    // one that is no number or past the int range).
    static int storedWaveMode (const juce::var& value) noexcept;
    static int storedRootNote (const juce::var& value) noexcept;

    ZQ_SampleOscillator (std::shared_ptr<juce::AudioBuffer<float>> playBuffer,
                         std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                         juce::ValueTree customData,
                         juce::ValueTree slices,
                         juce::ValueTree indexSlices,
                         juce::ValueTree options,
                         juce::String dataFolder,
                         OscillatorIds ids,
                         std::shared_ptr<GlobalVoice> globalVoice,
                         int oscillatorIndex,
                         juce::ValueTree requests,
                         std::shared_ptr<std::vector<float>> wavescanPositions);
    ~ZQ_SampleOscillator() override;

    // The lock under which the playback buffer is swapped: the synthesiser's render lock. Until
    // this is called the oscillator uses a lock of its own. Message thread, before rendering.
    void setRenderLock (const juce::CriticalSection& lock) noexcept;

    //==============================================================================
    // Loading (message thread). A load also clears what an interrupted rewrite of the file left
    // beside it (InterruptedSaves::clearLeftoversOf).
    void loadSample (juce::File file, bool readMetadata);
    void readAudioFile (juce::File file);
    void readLoopPoints (juce::AudioFormatReader& reader, bool autoMode);
    void readSlicePoints (juce::File companionFile, juce::AudioFormatReader& reader);
    void applySliceChainSettings();
    void updateFolderList (juce::File file);
    void loadRandomSample();
    void loadAdjacentSample (bool next);
    void sendWaveRefresh();

    // State exchange. loadFromAudioData returns false (and changes nothing) when the chunk is
    // not usable: the caller then loads the sample from its file instead.
    AudioDataChunk createAudioData() const;
    bool loadFromAudioData (const AudioDataChunk& chunk);

    //==============================================================================
    // Playback buffer (message thread)
    void rebuildPlayBuffer();
    void updateWavescanPositions();

    // Equal-power crossfade inside one buffer; stops at the buffer's end (source and destination).
    static void crossfadeRegion (juce::AudioBuffer<float>& buffer, int source, int destination, int count, double scale, bool fadeIn);
    // Scales [first, end) of every channel so its peak becomes level; a silent region stays.
    static void normaliseRegion (juce::AudioBuffer<float>& buffer, float level, int first, int end);

    //==============================================================================
    // Sample player (audio thread, under the render lock)
    SamplePlayState startPlayState (SamplePlayState state);
    void updateSlice (SamplePlayState& state);
    void setPulseWidth (double width, SamplePlayState& state) const noexcept;
    void computeUnisonRatios (float pitch, float rate, SamplePlayState& state, double detune) const noexcept;
    void updatePanGains() noexcept;
    int getRootNote() const noexcept { return rootNote.load(); }

    //==============================================================================
    // Read by the voices. The playback buffer is read under the render lock.
    const juce::AudioBuffer<float>& getPlayBuffer() const noexcept { return *playBuffer; }
    bool isReplacingBuffer() const noexcept { return replacingBuffer.load(); }
    int getSampleLength() const noexcept { return sampleLength.load(); }
    int getFileSampleRate() const noexcept { return fileSampleRate.load(); }
    int getChannelCount() const noexcept { return channelCount.load(); }
    int getWaveMode() const noexcept { return waveMode.load(); }
    int getFadeMode() const noexcept { return fadeMode.load(); }
    int getUnisonMode() const noexcept { return unisonMode.load(); }
    bool getNormalise() const noexcept { return normalise.load(); }
    int getUnisonCount() const noexcept { return juce::jlimit (1, maxUnison, cache.uniAmt.load()); }

    int getStartFrame() const noexcept { return startFrame.load(); }
    float getStartModulationRange() const noexcept { return startModulationRange.load(); }
    int getLoopStart() const noexcept { return loopStartFrame.load(); }
    int getLoopLength() const noexcept { return loopLengthFrames.load(); }
    int getLoopEnd() const noexcept { return loopEndFrame.load(); }
    int getCrossfadeLength() const noexcept { return crossfadeLength.load(); }
    int getCrossfadeSource() const noexcept { return crossfadeSource.load(); }
    int getCrossfadeDestination() const noexcept { return crossfadeDestination.load(); }

    int getWavescanFrameLength() const noexcept { return wavescanFrameLength.load(); }
    int getWavescanFrameStart (int member) const noexcept;
    int getWavescanFrameEnd (int member) const noexcept;

    // Read per sample by the classic-waveform modules, so defined here to be inlined.
    double getLeftGain (int member) const noexcept
    {
        return juce::isPositiveAndBelow (member, maxUnison) ? leftGains[(size_t) member].load (std::memory_order_relaxed) : 0.0;
    }

    double getRightGain (int member) const noexcept
    {
        return juce::isPositiveAndBelow (member, maxUnison) ? rightGains[(size_t) member].load (std::memory_order_relaxed) : 0.0;
    }

    // The end of the equal-division slices (the last "value" of IDX_SLICES), 0 when there are none.
    int getIndexSlicesEnd() const noexcept { return indexSlicesEnd.load(); }

    // Cached parameter values: written by parameterChanged (any thread), read by the voices.
    struct ParameterCache
    {
        std::atomic<double> sampleStart { 0.0 };
        std::atomic<double> loopStart { 0.3 };
        std::atomic<double> loopLength { 0.8 };
        std::atomic<double> loopXfade { 0.999 };
        std::atomic<bool> enableReverse { false };
        std::atomic<bool> enableXfade { true };
        std::atomic<bool> enableLoop { true };
        std::atomic<double> fadeAttack { 0.0001 };
        std::atomic<double> fadeDecay { 0.0001 };
        std::atomic<double> fadeEdges { 0.0 };
        std::atomic<double> sliceScale { 1.0 };
        std::atomic<int> idxSliceTotal { 16 };
        std::atomic<int> uniAmt { 1 };
        std::atomic<double> uniSpread { 0.5 };
        std::atomic<double> uniDetune { 0.2 };
        std::atomic<double> pulseWidth { 1.0 };
        std::atomic<double> pulseWidthMod { 0.0 };
        std::atomic<double> fineTune { 0.0 };
        std::atomic<int> semitone { 0 };
        std::atomic<double> volAttack { 0.0 };
        std::atomic<double> volDecay { 0.5 };
        std::atomic<double> volSustain { 0.8 };
        std::atomic<double> volRelease { 0.006 };
        std::atomic<double> volScale { 8.0 };
        std::atomic<double> volShape { 1.0 };
        std::atomic<bool> volLoopMode { false };
        std::atomic<bool> uniSync { true };
        std::atomic<bool> triOscFmPure { false };
        std::atomic<float> veloVol { 0.0f };
        std::atomic<float> triOscVolSin { 0.5f };
        std::atomic<float> triOscVolSaw { 0.5f };
        std::atomic<float> triOscVolSqu { 0.5f };
        std::atomic<float> triOscVolSub { 0.5f };
        std::atomic<float> triOscMaster { 0.8f };
        std::atomic<double> filterMix { 0.5 }; // FILTER_MIX x
        std::atomic<double> filterMixInverse { 0.5 }; // 1 - x
        std::atomic<double> sliceIndexA { 0.25 };
        std::atomic<double> sliceIndexB { 0.25 };
        std::atomic<double> triOscFmFreq { 0.0 };
        std::atomic<double> triOscFmVol { 0.0 };
        std::atomic<double> triOscPhaSin { 0.0 };
        std::atomic<double> triOscPhaSaw { 0.0 };
        std::atomic<double> triOscPhaSqu { 0.0 };
        std::atomic<double> wavescanSize { 0.09019 };
        std::atomic<double> wavescanSpread { 0.5 };
        std::atomic<bool> wavescanStack { true };
    };

    const ParameterCache& getCache() const noexcept { return cache; }

    //==============================================================================
    // Message thread: for the editor, the waveform view and tests.
    const juce::AudioBuffer<float>& getLoadedAudio() const noexcept { return *loadedAudio; }
    const juce::StringPairArray& getMetadata() const noexcept { return metadata; }
    const juce::Array<juce::File>& getFolderList() const noexcept { return folderList; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getOscillatorIndex() const noexcept { return oscillatorIndex; }
    const OscillatorIds& getIds() const noexcept { return ids; }

    // True from the end of a sample load until "FINE_TUNE" next changes (false before any load).
    // Any thread.
    bool isFineTuneAsLoaded() const noexcept { return fineTuneAsLoaded.load(); }

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void poll() override;

private:
    enum class Reaction : int;
    using Table = ParameterCacheTable<ParameterCache, Reaction>;

    struct LoopGeometry
    {
        int startFrame = 0, loopStart = 0, loopLength = 0, loopEnd = 0;
        int crossfadeLength = 0, crossfadeSource = 0, crossfadeDestination = 0;
    };

    static Table makeParameterTable (const OscillatorIds& ids);
    void initialiseCaches();
    void requestRebuild();
    bool tick(); // one 33 ms tick; true while coming ticks have work
    bool hasTickWork() const noexcept { return rebuildTicks.load() >= 0 || wavescanDirty.load(); }
    void wakeOnMessageThread();
    void setParameter (const juce::String& id, float realValue);
    void publishWavescanPositions();

    LoopGeometry computeLoopGeometry (int length) const noexcept;
    void prepareBuffer (juce::AudioBuffer<float>& buffer, const std::vector<int>& boundaries) const;
    void updateScaledSlices (int length);
    static std::vector<int> readSliceBoundaries (const juce::ValueTree& list, int length);
    static int lastSliceValue (const juce::ValueTree& list);

    // A reader for the file, or none when the file is missing or one its reader would fault on (a
    // metadata chunk claiming more than the file holds, frames the reader cannot step through).
    std::unique_ptr<juce::AudioFormatReader> createReader (const juce::File& file);
    int readFrameCount (juce::AudioFormatReader& reader, const juce::File& file) const;
    void setSliceBounds (SamplePlayState& state, const std::vector<int>& table, int index) const noexcept;
    int pickIndexedSlice (const std::vector<int>& table, double index, double modulation) const noexcept;

    //==============================================================================
    std::shared_ptr<juce::AudioBuffer<float>> playBuffer; // swapped under the render lock; voices read it under the lock
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<juce::AudioBuffer<float>> loadedAudio; // message thread only
    juce::AudioFormatManager formatManager;
    juce::ValueTree customData, slices, indexSlices, options, requests; // message thread only
    juce::String dataFolder;
    const OscillatorIds ids;
    std::shared_ptr<GlobalVoice> globalVoice;
    const int oscillatorIndex;
    std::shared_ptr<std::vector<float>> wavescanPositions; // written on the message thread, drawn by the waveform view

    // Tree identifiers taken from the identifier set once.
    const juce::Identifier waveModeId, fadeModeId, normaliseId, uniModeId, rootNoteId,
        fileSampleRateId, lastUsedPathId;

    // The cached parameters, one row each: built in the constructor, read-only after.
    const Table parameterTable;

    juce::CriticalSection ownLock;
    const juce::CriticalSection* renderLock = &ownLock;

    // Message thread only.
    juce::StringPairArray metadata;
    juce::File folder;
    juce::Array<juce::File> folderList;
    int currentIndex = -1;
    int openingFileLength = 0; // frames of the file loadSample is reading metadata from

    // Describing the playback buffer: written under the render lock (message thread), read by voices.
    std::atomic<bool> replacingBuffer { false };
    std::atomic<int> sampleLength { 0 };
    std::atomic<int> channelCount { 0 };
    std::atomic<int> fileSampleRate { 44100 };
    std::atomic<int> loopStartFrame { 0 }, loopLengthFrames { 0 }, loopEndFrame { 0 };
    std::atomic<int> crossfadeLength { 0 }, crossfadeSource { 0 }, crossfadeDestination { 0 };
    std::atomic<int> indexSlicesEnd { 0 };
    std::vector<int> sliceTable; // SLICES boundaries clamped to the buffer; swapped under the lock
    std::vector<int> indexSliceTable; // IDX_SLICES boundaries clamped to the buffer; swapped under the lock

    // Written by parameterChanged (any thread) and the rebuild; read by the voices.
    std::atomic<int> startFrame { 0 };
    std::atomic<float> startModulationRange { 0.0f };
    std::atomic<bool> fineTuneAsLoaded { false };

    // Cached CUSTOM_DATA values: written by the tree callback (message thread), read by the voices.
    std::atomic<int> waveMode { 1 }, fadeMode { 1 }, unisonMode { 1 }, rootNote { 60 };
    std::atomic<bool> normalise { true };

    ParameterCache cache;

    // Rebuild countdown: -1 idle; callbacks (any thread) set 0; the timer (message thread) counts.
    std::atomic<int> rebuildTicks { -1 };

    // Wave-scan frames and unison gains: written by updateSlice / updatePanGains (any thread), read by voices.
    std::atomic<int> wavescanFrameLength { 0 };
    std::array<std::atomic<int>, maxUnison> wavescanFrameStarts {};
    std::array<std::atomic<int>, maxUnison> wavescanFrameEnds {};
    std::array<std::atomic<double>, maxUnison> leftGains {};
    std::array<std::atomic<double>, maxUnison> rightGains {};

    // Wave-scan positions on their way to the message thread: any thread writes, the timer publishes.
    std::array<std::atomic<float>, maxUnison> pendingPositions {};
    std::atomic<float> pendingWavesanLength { 0.0f };
    std::atomic<bool> wavescanDirty { false };

    const MessageThreadCheck messageThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_SampleOscillator)
};
