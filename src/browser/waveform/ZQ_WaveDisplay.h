#pragma once

#include <JuceHeader.h>

#include "controls/TreeChangeListener.h"
#include "engine/support/IdlePolled.h"
#include "engine/support/MessageThreadCheck.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"
#include "wrappers/DocumentOpener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class GlobalVoice;
class ThemeHelper;
class ZQ_SampleOscillator;

/*  One sample oscillator's waveform: the sample, the loop region or highlighted slice, the start,
    slice and wave-scan markers and one play head per sounding voice; it accepts dropped sample
    files and offers the waveform menu (root note, WAV metadata writers, send to the other
    oscillator, colours).

    Threads (everything else runs on the message thread):
    - parameterChanged can run on the audio thread (automation, learnt controllers): it only
      raises flags; the 16 ms timer rebuilds the markers from them.
    - Tree changes made off the message thread are handled the same way: flags for the timer.
    - The thumbnail is filled on the message thread straight from the oscillator's playback
      buffer (the oscillator rewrites that buffer on the message thread too), never by a reader
      on the thumbnail cache's thread.
    - Play heads come from the voices' atomic play-head records; the wave-scan positions are
      written by the oscillator on the message thread.

    Painting: background, waveform, loop and markers are cached in an image that is redrawn only
    when one of them changed; the timer repaints only when a play head moved or the layer is
    stale, and asks once until the view is painted (a view that is showing but covered is not
    painted, and asking again would not paint it).

    Sleeping (only once followAudio has been given the shared voice state): after half a second
    of ticks with nothing to do (no flag raised, nothing to repaint, no block rendered, not in
    wave-scan mode) the 16 ms timer stops. Changes made on the message thread (parameters,
    trees, the theme) start it again at once; play heads, which only move while blocks are
    rendered, and flags raised on other threads are seen by poll, which the shared voice
    state's 33 ms timer calls: it takes a tick at once and starts the timer.
*/
class ZQ_WaveDisplay : public juce::Component,
                       public juce::ValueTree::Listener,
                       public juce::ChangeListener,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public juce::Timer,
                       public juce::FileDragAndDropTarget,
                       public IdlePolled
{
public:
    using PlayHeads = std::shared_ptr<std::vector<std::shared_ptr<playHeadData>>>;

    enum MenuIds
    {
        rootToFile = 1,
        rootToFolder = 2,
        copyToAll = 4,
        rootLoopToFile = 9,
        rootLoopToFolder = 10,
        crossfadeToFile = 11,
        revealFile = 12,
        sendToOther = 13,
        backColours = 200,
        waveColours = 300,
        loopColours = 400,
        headColours = 500,
        startColours = 600,
        borderColours = 700,
        rootNotes = 1000
    };

    ZQ_WaveDisplay (std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer,
                    juce::ValueTree customData,
                    juce::ValueTree chainSlices,
                    juce::ValueTree splitSlices,
                    juce::ValueTree options,
                    OscillatorIds ids,
                    juce::ValueTree receiveData,
                    juce::ValueTree messageCarrier,
                    std::shared_ptr<ThemeHelper> theme,
                    juce::String name,
                    juce::Identifier rootNoteId,
                    PlayHeads playHeads,
                    const std::shared_ptr<std::vector<float>>& wavescanPositions);
    ~ZQ_WaveDisplay() override;

    //==============================================================================
    void updateScale();
    void loadThumbnail();
    void updateMarkers();
    void updateSliceMarkers();
    void drawPlayheads (juce::Graphics& g);

    // The menu: built by one function, shown by another, its result handled by a third.
    juce::PopupMenu buildPopupMenu();
    void showPopupMenu();
    void handleMenuResult (int id);

    // The writers return what they did: the single-file ones a result, the folder ones the
    // number of files written (and of candidates, and the first failure's reason). A folder
    // writer's candidates are the folder's ".wav" files the sample browser shows, in the order
    // of the oscillator's folder list. The root and loop writers leave a file the loop does not
    // fit as it is (one it would end past the end of), which counts as a failure.
    struct FolderResult
    {
        int written = 0, total = 0;
        juce::String firstFailure;
    };

    juce::Result writeRootNoteMeta (const juce::File& file);
    FolderResult writeRootNoteMetaToFolder (const juce::File& folder);
    juce::Result writeRootAndLoopMeta (const juce::File& file);
    FolderResult writeRootAndLoopMetaToFolder (const juce::File& folder);
    juce::Result writeLoopCrossfade (const juce::File& file);

    // Sets "MidiUnityNote" and "MidiPitchFraction"; a pitch fraction the metadata already holds
    // stays when it reads as the current fine tune (it may be in the format's own unit), and one
    // that loading leaves aside stays while the fine tune is 0 and unchanged since the load.
    void setRootNoteMetadata (juce::StringPairArray& metadata) const;

    // Marks the set as WAV metadata with one loop; a loop the file already has keeps its type
    // and identifier, a new one is a forward loop with identifier 0.
    static void makeLoopMetadata (juce::StringPairArray& metadata);

    // "Loop0Start" and "Loop0End" for the oscillator's current sample, rounded to the nearest
    // sample; fileLength stands for the loop end outside wave mode 1 when it is not negative (the
    // crossfade writer's rule). While the loop parameters still hold what the current sample
    // file's own loop gives them on loading, that loop: their step of 0.00001 cannot tell the
    // samples of a long file apart, and a loop shorter than the parameter's minimum does not fit.
    juce::Range<juce::int64> computeLoopPoints (juce::int64 fileLength) const;

    // True for a path whose extension (from the last '.' after the last separator) is exactly
    // ".wav", ".WAV", ".aif", ".aiff" or ".ot".
    static bool isAcceptedSamplePath (const juce::String& path);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    // The 16 ms timer runs only while the view is showing and not empty: everything a tick
    // keeps (markers, thumbnail, play heads, the cached layer) is for painting. On being shown
    // the view ticks once at once, so nothing that waited is painted late.
    void followShowing();

    // Lets the timer sleep while idle, polled by the shared voice state's timer, which also
    // counts the blocks rendered (message thread; the view keeps the state alive).
    void followAudio (std::shared_ptr<GlobalVoice> globalVoice);
    void poll() override;

    // The view's oscillator, asked by the metadata writers whether the fine tune is still what
    // the last sample load left (message thread; not kept alive by the view).
    void followOscillator (std::weak_ptr<const ZQ_SampleOscillator> sampleOscillator);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // What the view shows, for tests and the editor.
    const std::vector<juce::Path>& getMarkerPaths() const noexcept { return markerPaths; }
    juce::Rectangle<int> getLoopRectangle() const noexcept { return loopRectangle; }
    const std::vector<juce::Rectangle<float>>& getSliceRectangles() const noexcept { return sliceRectangles; }
    float getMarkerThickness() const noexcept { return markerThickness; }
    int getVoiceCount() const noexcept { return voiceCount; }
    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    juce::ValueTree getThemeNode() const { return themeNode; }
    int getWaveMode() const;

    static constexpr int timerIntervalMs = 16;
    static constexpr int idleTicksBeforeSleep = 32; // half a second of ticks with nothing to do
    static constexpr int maxPlayHeads = 64;

private:
    struct HeadMark
    {
        float x = -1.0f;
        int lane = 0;
        juce::uint8 alpha = 0;
        bool operator!= (const HeadMark& other) const noexcept { return x != other.x || lane != other.lane || alpha != other.alpha; }
    };

    struct LookSignature
    {
        std::array<juce::uint32, 6> colours {};
        int highlightedSlice = -1;
        bool operator!= (const LookSignature& other) const noexcept { return colours != other.colours || highlightedSlice != other.highlightedSlice; }
    };

    juce::StringArray listenedParameters() const;
    float parameterValue (const juce::String& id) const;
    bool parameterHoldsLoaded (const juce::String& id, double loadedValue) const;
    std::optional<juce::Range<juce::int64>> loopOfCurrentFileIfHeld() const;
    int highlightedSlice() const;
    LookSignature currentLook() const;
    int collectPlayHeads (std::array<HeadMark, maxPlayHeads>& marks) const;
    void paintCachedLayer (juce::Graphics& g);
    void invalidateCache();
    bool hasPendingChanges() const noexcept;
    void applyPendingChanges();
    bool playHeadsMoved() const;
    void requestRepaint();
    void wake();
    void showingChanged();
    bool canPaint() const { return isShowing() && getWidth() >= 1 && getHeight() >= 1; }
    void sendSampleToOtherOscillator();
    void report (const juce::String& text);
    FolderResult writeToFolder (const juce::File& folder, bool withLoop);
    void setColourRole (const juce::Identifier& role, int paletteIndex);

    //==============================================================================
    bool thumbnailLoaded = false;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer;
    int height = 0, width = 0;
    int sampleCount = 0, channelCount = 0;
    float samplesPerPixel = 1.0f;
    std::vector<juce::Path> markerPaths;
    juce::Rectangle<int> loopRectangle;
    std::vector<juce::Rectangle<float>> sliceRectangles;
    float markerThickness = 2.0f;
    std::atomic<bool> playHeadsShown { true };
    juce::Rectangle<int> drawingArea;
    juce::AudioFormatManager thumbnailFormatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail { 800, thumbnailFormatManager, thumbnailCache };
    int voiceCount = 1;
    juce::ValueTree customData, chainSlices, splitSlices, options, receiveData, messageCarrier;
    juce::ValueTree themeNode;
    const OscillatorIds ids;
    OscillatorIds otherIds;
    std::shared_ptr<ThemeHelper> theme;
    const juce::String name;
    const juce::Identifier rootNoteId;
    float wavescanFraction = 0.0f;
    PlayHeads playHeads;
    const std::shared_ptr<std::vector<float>>& wavescanPositions;

    // Identifiers taken from the set once.
    const juce::Identifier waveModeId, normaliseId, samplePathId, lastUsedPathId, fileSampleRateId, wavescanLengthId, updateWavescanId;

    // Raised by callbacks on any thread, taken by the timer.
    std::atomic<bool> markersDirty { false }, sliceMarkersDirty { false }, thumbnailDirty { false }, voiceCountDirty { false }, wavescanLengthDirty { false };

    // The cached layer and what the last paint showed.
    juce::Image cachedLayer;
    float cachedScale = 0.0f;
    bool cacheValid = false;
    LookSignature cachedLook;
    std::array<HeadMark, maxPlayHeads> paintedHeads {};
    int paintedHeadCount = 0;
    bool repaintRequested = false; // by a tick, until the next paint

    // The sleeping timer's poller and what the ticks have seen of the audio.
    std::shared_ptr<GlobalVoice> audioState;
    std::uint32_t seenBlocks = 0;
    int idleTicks = 0;
    const MessageThreadCheck messageThread;

    // The oscillator whose sample the view shows, for the metadata writers.
    std::weak_ptr<const ZQ_SampleOscillator> oscillator;

    DocumentOpener opener;

    // Tells the view when it or one of its parents is shown or hidden, when it is resized, or
    // when it moves to another window.
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (ZQ_WaveDisplay& v)
            : juce::ComponentMovementWatcher (&v), view (v) {}
        void componentMovedOrResized (bool, bool wasResized) override
        {
            if (wasResized)
                view.showingChanged();
        }
        void componentPeerChanged() override { view.showingChanged(); }
        void componentVisibilityChanged() override { view.showingChanged(); }
        ZQ_WaveDisplay& view;
    };
    ShowingWatcher showingWatcher { *this };

    // Wakes a sleeping timer when the theme changes (colours, palette entries): a tick compares
    // the look and redraws the layer. Elsewhere than on the message thread, the poll compares it.
    std::unique_ptr<TreeChangeListener> themeWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_WaveDisplay)
};
