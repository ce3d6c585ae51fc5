/*
 * Draws a sample oscillator's waveform as a JUCE component, with markers that depend on the wave
 * mode (sample start, slice boundaries, loop region, wave-scan positions) and one play head per
 * voice. Its popup menu sets theme colours and the root note, sends the sample to the other
 * oscillator, and writes root-note metadata, loop metadata or crossfaded audio into .wav files.
 * Parameter and value-tree callbacks may arrive on any thread; off the message thread they only
 * raise atomic dirty flags, which each timer tick consumes through applyPendingChanges before it
 * asks for a repaint. Painting blits a cached image of everything but the play heads, which are
 * drawn live on top. The image is rebuilt when geometry, theme colours, the highlighted slice, the
 * size or the pixel scale change. The timer stops itself after idle ticks; wake, followShowing and
 * poll start it again.
 */
#include "browser/waveform/ZQ_WaveDisplay.h"

#include "browser/waveform/WavFileRewriter.h"
#include "controls/ThemeHelper.h"
#include "controls/ThemeTree.h"
#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"
#include "processor/StoredNumber.h"

#include <cmath>
#include <limits>

namespace
{
// The oscillator's wave modes.
constexpr int poly = ZQ_SampleOscillator::poly;
constexpr int cycle = ZQ_SampleOscillator::cycle;
constexpr int chainIdx = ZQ_SampleOscillator::chainIdx;
constexpr int chainMap = ZQ_SampleOscillator::chainMap;
constexpr int idxSplit = ZQ_SampleOscillator::idxSplit;
constexpr int mapSplit = ZQ_SampleOscillator::mapSplit;
constexpr int chromatic = ZQ_SampleOscillator::chromatic;
constexpr int waveScan = ZQ_SampleOscillator::waveScan;

// Chain modes take their boundaries from chainSlices and split modes from splitSlices; chromatic
// counts as a split mode.
bool isChainMode (int mode) { return mode == chainIdx || mode == chainMap; }
bool isSplitMode (int mode) { return mode == idxSplit || mode == mapSplit || mode == chromatic; }

// A stored sample rate, within the int range (0 for any other value), and a slice's share of
// the sample, from 0 to 1 (0 for any other value).
int storedSampleRate (const juce::var& value) noexcept
{
    return StoredNumber::toInt (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
}

float sliceShare (const juce::ValueTree& slice) noexcept { return (float) StoredNumber::toDouble (slice[ids::PERCENTAGE], 0.0, 1.0, 0.0); }

// Closing a two-point sub-path only retraces its own segment, so stroking it gives one vertical
// line of the stroke's thickness.
juce::Path verticalLine (float x, float top, float bottom)
{
    juce::Path p;
    p.startNewSubPath (x, top);
    p.lineTo (x, bottom);
    p.closeSubPath();
    return p;
}

// A file named by a tree property: only absolute paths name a file.
juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool isWavFile (const juce::File& file)
{
    // The extension test is case-sensitive: a file ending in ".WAV" fails it, and so does an empty
    // File.
    return file != juce::File() && file.existsAsFile() && file.getFileExtension() == ".wav";
}

juce::String countText (int written, int total, const juce::String& failure)
{
    // With 3 of 5 files written and a failure text, the result is "3", Of, "5", Written, then ": "
    // and the failure; an empty failure leaves that suffix off.
    auto text = juce::String (written) + ids::wavemenu::Of + juce::String (total) + ids::wavemenu::Written;
    return failure.isEmpty() ? text : text + ": " + failure;
}

// This order is the order of LookSignature's colour slots: currentLook fills slot i from role i.
const std::array<juce::Identifier, 6>& colourRoles()
{
    static const std::array<juce::Identifier, 6> roles { ids::back, ids::wave, ids::loop, ids::playhead, ids::start, ids::border };
    return roles;
}

// The colour submenus of the popup menu, in menu order. An item's ID is the menu's firstId + 1
// + the palette index it picks; the hundred IDs above firstId belong to the menu.
struct ColourMenu
{
    const juce::String& caption;
    juce::Identifier role;
    int firstId;
};

const std::array<ColourMenu, 6>& colourMenus()
{
    static const std::array<ColourMenu, 6> menus { {
        { ids::wavemenu::BackColour, ids::back, ZQ_WaveDisplay::backColours },
        { ids::wavemenu::WaveColour, ids::wave, ZQ_WaveDisplay::waveColours },
        { ids::wavemenu::LoopColour, ids::loop, ZQ_WaveDisplay::loopColours },
        { ids::wavemenu::HeadColour, ids::playhead, ZQ_WaveDisplay::headColours },
        { ids::wavemenu::StartColour, ids::start, ZQ_WaveDisplay::startColours },
        { ids::wavemenu::BorderColour, ids::border, ZQ_WaveDisplay::borderColours },
    } };
    return menus;
}

// The colour submenu a popup menu item belongs to; nullptr for the other items.
const ColourMenu* colourMenuOf (int id)
{
    // The first menu whose range holds the ID wins, and firstId itself lies outside its own menu's
    // range. For a menu with firstId F, item F + 4 maps back to palette index 3 in
    // handleMenuResult.
    for (const auto& menu : colourMenus())
        if (id > menu.firstId && id <= menu.firstId + 100)
            return &menu;

    return nullptr;
}
} // namespace

// A null sample buffer is replaced by an empty one, so every later getNumSamples call has a buffer
// to read and an empty sample simply draws no wave.
ZQ_WaveDisplay::ZQ_WaveDisplay (std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse,
                                std::shared_ptr<juce::AudioBuffer<float>> sampleBufferToUse,
                                juce::ValueTree customDataToUse,
                                juce::ValueTree chainSlicesToUse,
                                juce::ValueTree splitSlicesToUse,
                                juce::ValueTree optionsToUse,
                                OscillatorIds idsToUse,
                                juce::ValueTree receiveDataToUse,
                                juce::ValueTree messageCarrierToUse,
                                std::shared_ptr<ThemeHelper> themeToUse,
                                juce::String nameToUse,
                                juce::Identifier rootNoteIdToUse,
                                PlayHeads playHeadsToUse,
                                const std::shared_ptr<std::vector<float>>& wavescanPositionsHolder)
    : parameters (std::move (parametersToUse))
    , sampleBuffer (sampleBufferToUse != nullptr ? std::move (sampleBufferToUse) : std::make_shared<juce::AudioBuffer<float>>())
    , customData (customDataToUse)
    , chainSlices (chainSlicesToUse)
    , splitSlices (splitSlicesToUse)
    , options (optionsToUse)
    , receiveData (receiveDataToUse)
    , messageCarrier (messageCarrierToUse)
    , ids (std::move (idsToUse))
    , theme (std::move (themeToUse))
    , name (std::move (nameToUse))
    , rootNoteId (rootNoteIdToUse)
    , playHeads (std::move (playHeadsToUse))
    , wavescanPositions (wavescanPositionsHolder)
    , waveModeId (ids.WAV_MODE)
    , normaliseId (ids.NORMALIZE)
    , samplePathId (ids.SAMPLE_PATH)
    , lastUsedPathId (ids.LAST_USED_PATH)
    , fileSampleRateId (ids.FILE_SAMPLERATE)
    , wavescanLengthId (ids.WAVESAN_LENGTH)
    , updateWavescanId (ids.UPDATE_WAVESCAN)
{
    setName (name);
    thumbnail.addChangeListener (this);

    // initOscillatorIds fills both oscillators' ID sets. otherIds becomes the set whose wave-mode
    // ID differs from this view's, and sendSampleToOtherOscillator writes into it.
    OscillatorIds first, second;
    initOscillatorIds (first, second);
    otherIds = ids.WAV_MODE == first.WAV_MODE ? second : first;

    auto themeTree = theme->getThemeTree();
    themeNode = ThemeTree::getControlNode (themeTree, ids::WAVEFORM, name);
    // A theme change heard off the message thread does not wake the timer here; poll's comparison
    // of currentLook with the cached look catches it instead.
    themeWatcher = std::make_unique<TreeChangeListener> (themeTree, [this]
                                                         { if (messageThread.isMessageThread()) wake(); });

    // The destructor removes the listeners using the same list, so adding and removing stay
    // paired.
    for (const auto& id : listenedParameters())
        parameters->addParameterListener (id, this);

    // Starts the timer, and runs one tick at once, if the view can already be painted.
    followShowing();

    customData.addListener (this);
    options.addListener (this);

    receiveData.setProperty (updateWavescanId, StoredNumber::nextCount (receiveData[updateWavescanId]), nullptr);
    // The voice count sets both how many play heads are drawn and the height of each one's lane.
    voiceCount = QuarnelAudioProcessor::voiceCountFor (customData[juce::Identifier (ids::POLY_TOTAL)]);
}

ZQ_WaveDisplay::~ZQ_WaveDisplay()
{
    // Unregistering first means the followed audio state holds no reference to this view once its
    // members start to go.
    if (audioState != nullptr)
        audioState->removePolled (*this);

    stopTimer();

    for (const auto& id : listenedParameters())
        parameters->removeParameterListener (id, this);

    customData.removeListener (this);
    options.removeListener (this);
    thumbnail.removeChangeListener (this);
}

//==============================================================================
juce::StringArray ZQ_WaveDisplay::listenedParameters() const
{
    // SLICE_INDEXA only wakes the timer: a tick reads it for the highlighted slice.
    return { ids.SAMPLE_START, ids.LOOP_START, ids.LOOP_LENGTH, ids.IDX_SLICE_TOTAL, ids.SLICE_SCALE, ids.OSC_ENABLE, ids.WAVESCAN_SIZE, ids.WAVESCAN_STACK.toString(), ids.SLICE_INDEXA };
}

float ZQ_WaveDisplay::parameterValue (const juce::String& id) const
{
    // An ID with no parameter reads as 0, and every caller treats that 0 as an ordinary value.
    if (auto* value = parameters->getRawParameterValue (id))
        return value->load();

    return 0.0f;
}

// True when the parameter holds what the loader leaves in it when it sets it to loadedValue
// (snapped to the parameter's step, limited to its range).
bool ZQ_WaveDisplay::parameterHoldsLoaded (const juce::String& id, double loadedValue) const
{
    auto* parameter = parameters->getParameter (id);

    if (parameter == nullptr)
        return false;

    // The round trip through the normalised range snaps to the interval and limits to the range,
    // as the loader's own set would: with an interval of 0.01, 0.3333 becomes 0.33.
    const float loaded = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) loadedValue));
    const float step = parameter->getNormalisableRange().interval;
    // The tolerance is a quarter step (0.0025 for that interval), or 1e-7 for a continuous
    // parameter, so rounding noise does not count as a change.
    return std::abs (parameterValue (id) - loaded) <= juce::jmax (step * 0.25f, 1.0e-7f);
}

// The loop of the current sample's file when the loop parameters still hold what loading it
// gave them, for a file of the sample's length.
std::optional<juce::Range<juce::int64>> ZQ_WaveDisplay::loopOfCurrentFileIfHeld() const
{
    // Each early return yields no loop: no file, chunks that do not fit, no stream or reader, a
    // length other than the buffer's, an unusable loop, or loop parameters moved since loading.
    // computeLoopPoints then derives the loop from the parameters.
    const auto file = fileFromPath (customData[samplePathId].toString());

    if (! file.existsAsFile() || ! SampleOscillatorHelpers::metadataChunksFitFile (file))
        return {};

    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream, so it is released from the unique_ptr first; the
    // true flag has the format delete it if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    const auto n = (juce::int64) sampleBuffer->getNumSamples();

    if (reader == nullptr || reader->lengthInSamples != n)
        return {};

    const auto& metadata = reader->metadataValues;
    const auto loop = SampleOscillatorHelpers::readMetadataLoop (metadata, (double) n);

    if (! loop.usable || ! parameterHoldsLoaded (ids.LOOP_START, loop.startShare) || ! parameterHoldsLoaded (ids.LOOP_LENGTH, loop.lengthShare))
        return {};

    // The numbers as the file holds them (the loader saturates them at the int range).
    const auto start = metadata.getValue (ids::wavmeta::Loop0Start, "0").getLargeIntValue();
    const auto end = metadata.getValue (ids::wavmeta::Loop0End, "0").getLargeIntValue();
    // Returning the file's raw numbers lets a rewrite put back the very loop the file holds,
    // rather than one re-rounded from the parameter shares.
    return juce::Range<juce::int64> (start, end);
}

int ZQ_WaveDisplay::getWaveMode() const
{
    return ZQ_SampleOscillator::storedWaveMode (customData[waveModeId]);
}

void ZQ_WaveDisplay::updateScale()
{
    sampleCount = sampleBuffer->getNumSamples();
    channelCount = sampleBuffer->getNumChannels();
    height = getHeight();
    width = getWidth();
    // For example, 44100 samples over 200 pixels give 220.5 samples per pixel; a zero width gives
    // 0 rather than dividing by zero.
    samplesPerPixel = width > 0 ? (float) sampleCount / (float) width : 0.0f;
}

void ZQ_WaveDisplay::loadThumbnail()
{
    // Clearing and invalidating come before the empty-sample check, so a sample with no frames
    // leaves a thumbnail with no channels and paintCachedLayer draws no wave or loop area.
    thumbnail.clear();
    updateScale();
    invalidateCache();

    if (sampleCount < 1)
        return;

    // A negative stored rate is raised to 0 before it reaches the thumbnail.
    const int sampleRate = juce::jmax (0, storedSampleRate (customData[fileSampleRateId]));
    drawingArea = { 0, 0, width, height };

    // Filled here, on the message thread, where the oscillator also rewrites its buffer: no
    // reader on the cache's thread ever sees the buffer.
    thumbnailCache.clear();
    thumbnail.clear();
    // Resetting for the buffer's channel count and then adding the whole buffer as one block makes
    // the thumbnail mirror the buffer from its first frame to its last.
    thumbnail.reset (channelCount, sampleRate, 0);
    thumbnail.addBlock (0, *sampleBuffer, 0, sampleCount);

    // Marker geometry depends on width and height, which updateScale may just have changed.
    updateMarkers();
    updateSliceMarkers();
    repaint();
}

void ZQ_WaveDisplay::updateMarkers()
{
    // The paths are built from scratch and replace the old ones only when they differ, so a tick
    // that recomputes unchanged markers does not force a redraw of the cached layer. With a width
    // under 1 the list is empty and the previous thickness is kept.
    updateScale();
    std::vector<juce::Path> paths;
    float thickness = markerThickness;

    if (width >= 1)
    {
        const int mode = getWaveMode();
        const int unison = (int) parameterValue (ids.UNI_AMT);
        const bool stacking = parameterValue (ids.WAVESCAN_STACK.toString()) != 0.0f;
        const auto w = (float) width;
        const auto h = (float) height;

        // Thickness shrinks as the view widens: 500 pixels give 2 and 250 give 4; chain and split
        // modes use half of that.
        thickness = 1000.0f / w;

        if (mode == poly)
        {
            paths.push_back (verticalLine (w * parameterValue (ids.SAMPLE_START), 0.0f, h));
        }
        else if (isChainMode (mode))
        {
            thickness = 500.0f / w;

            // Every child but the last gets a line one pixel left of its share: children at 0, 0.5
            // and 1 over a width of 400 put lines at -1 and 199.
            for (int i = 0; i < chainSlices.getNumChildren() - 1; ++i)
                paths.push_back (verticalLine (w * sliceShare (chainSlices.getChild (i)) - 1.0f, 0.0f, h));
        }
        else if (isSplitMode (mode))
        {
            thickness = 500.0f / w;
            // The count is truncated, and n equal slices put lines at 0, w/n, 2w/n and so on: 4
            // slices over 400 pixels give lines at 0, 100, 200 and 300. A count of 0 draws no
            // lines.
            const int n = (int) parameterValue (ids.IDX_SLICE_TOTAL);

            for (int i = 0; i < n; ++i)
                paths.push_back (verticalLine (w * (float) i / (float) n, 0.0f, h));
        }
        else if (mode == waveScan)
        {
            // Of the nine slots, slot 0 is the start line. Slots 1 up to min(unison, 9, positions)
            // - 1 hold the stacked voices' positions, and the rest stay empty paths that stroke to
            // nothing. Cycle mode and unknown modes get no markers at all.
            paths.resize (9);
            paths[0] = verticalLine (w * parameterValue (ids.SAMPLE_START), 0.0f, h);

            const auto positions = wavescanPositions; // the holder is read at every use
            // The voice lines cover the middle half of the height: a height of 80 gives q = 20, so
            // they run from 20 to 60.
            const int q = height / 4;

            if (stacking && positions != nullptr)
                for (int i = 1; i < juce::jmin (unison, 9, (int) positions->size()); ++i)
                    paths[(size_t) i] = verticalLine (w * (*positions)[(size_t) i], (float) q, (float) (height - q));
        }
    }

    // Comparing the whole path list and the thickness decides whether the cached layer is stale.
    if (paths != markerPaths || thickness != markerThickness)
    {
        markerPaths = std::move (paths);
        markerThickness = thickness;
        invalidateCache();
    }
}

void ZQ_WaveDisplay::updateSliceMarkers()
{
    const int mode = getWaveMode();
    updateScale();

    // Mode numbers outside the range from poly to waveScan change nothing and leave the cache as
    // it is.
    if (mode < poly || mode > waveScan)
        return;

    const auto w = (float) width;

    if (mode == poly)
    {
        const int s = (int) (w * parameterValue (ids.LOOP_START));
        // With width 400, loop start 0.25 and length 0.5: s = 100, so the rectangle starts at x
        // 100 and is (300 * 0.5) - 1 = 149 wide, inset one pixel top and bottom. Its left edge is
        // kept at 1 or more so it stays inside the border.
        loopRectangle = { juce::jmax (s, 1), 1, (int) ((float) (width - s) * parameterValue (ids.LOOP_LENGTH)) - 1, height - 2 };
    }
    else if (mode == cycle)
    {
        loopRectangle = { 0, 0, width, height };
    }
    else if (isChainMode (mode) || isSplitMode (mode))
    {
        // N children give N - 1 rectangles, each running from one child's share to the next. The
        // list is rebuilt in full here; poly, cycle and wave-scan modes leave it untouched.
        const auto& list = isChainMode (mode) ? chainSlices : splitSlices;
        sliceRectangles.clear();

        for (int i = 0; i < list.getNumChildren() - 1; ++i)
        {
            const auto from = sliceShare (list.getChild (i));
            const auto to = sliceShare (list.getChild (i + 1));
            sliceRectangles.emplace_back (from * w, 0.0f, (to - from) * w, (float) height);
        }
    }
    else
    {
        // In wave-scan mode the rectangle starts at the sample start and is as wide as the stored
        // wave-scan fraction of the view.
        loopRectangle = { juce::jmax ((int) (w * parameterValue (ids.SAMPLE_START)), 1), 1, (int) (w * wavescanFraction), height - 2 };
    }

    invalidateCache();
}

//==============================================================================
void ZQ_WaveDisplay::invalidateCache()
{
    cacheValid = false;
}

int ZQ_WaveDisplay::highlightedSlice() const
{
    // Only the index modes of chain and split highlight a slice; -1 means none is highlighted.
    const int mode = getWaveMode();

    if (mode != chainIdx && mode != idxSplit)
        return -1;

    const auto& list = mode == chainIdx ? chainSlices : splitSlices;

    if (mode == idxSplit && sliceRectangles.empty())
        return -1;

    // The index parameter picks among children - 2 steps and is truncated: 5 children (4 slices)
    // and an index of 0.5 give 0.5 * 3 = 1.5, so slice 1. The result must also name an existing
    // rectangle, so an empty or shorter list yields -1.
    const int k = (int) (parameterValue (ids.SLICE_INDEXA) * (float) (list.getNumChildren() - 2));
    return juce::isPositiveAndBelow (k, (int) sliceRectangles.size()) ? k : -1;
}

ZQ_WaveDisplay::LookSignature ZQ_WaveDisplay::currentLook() const
{
    // Captures what the cached layer shows but no listener reports: the six theme colours as ARGB
    // and the highlighted slice. The timer and poll compare it with cachedLook.
    LookSignature look;

    for (size_t i = 0; i < colourRoles().size(); ++i)
        look.colours[i] = theme->getColourFor (themeNode, colourRoles()[i]).getARGB();

    look.highlightedSlice = highlightedSlice();
    return look;
}

void ZQ_WaveDisplay::paintCachedLayer (juce::Graphics& g)
{
    const int mode = getWaveMode();

    g.setColour (theme->getColourFor (themeNode, ids::back));
    g.fillRect (drawingArea);
    g.setColour (theme->getColourFor (themeNode, ids::border));
    g.drawRect (drawingArea.toFloat(), 1.0f);

    // The loop area and the wave are drawn only once the thumbnail has channels; markers are drawn
    // in any case.
    if (thumbnail.getNumChannels() > 0)
    {
        g.setColour (theme->getColourFor (themeNode, ids::loop));

        if (mode == poly || mode == cycle || mode == waveScan)
            g.fillRect (loopRectangle);
        else if (const int k = highlightedSlice(); k >= 0)
            g.fillRect (sliceRectangles[(size_t) k]);

        g.setColour (theme->getColourFor (themeNode, ids::wave));
        // In split modes the drawn time span is scaled by SLICE_SCALE: 0.5 stretches the first
        // half of the thumbnail over the whole area.
        const double scale = isSplitMode (mode) ? (double) parameterValue (ids.SLICE_SCALE) : 1.0;
        thumbnail.drawChannels (g, drawingArea, 0.0, thumbnail.getTotalLength() * scale, 1.0f);
    }

    const juce::PathStrokeType stroke (markerThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto start = theme->getColourFor (themeNode, ids::start);

    for (size_t i = 0; i < markerPaths.size(); ++i)
    {
        // In wave-scan mode the voice position lines are drawn slightly transparent, so the opaque
        // start line stands out.
        g.setColour (mode == waveScan && i > 0 ? start.withAlpha ((juce::uint8) 0xcc) : start);
        g.strokePath (markerPaths[i], stroke);
    }
}

int ZQ_WaveDisplay::collectPlayHeads (std::array<HeadMark, maxPlayHeads>& marks) const
{
    // Every slot is reset first, so slots left unfilled below compare equal to default marks in
    // playHeadsMoved.
    marks.fill ({});
    auto* enable = parameters->getParameter (ids.OSC_ENABLE);

    if (! playHeadsShown.load() || (enable != nullptr && enable->getValue() == 0.0f) || playHeads == nullptr)
        return 0;

    // At most the smallest of the voice count, maxPlayHeads and the number of play-head records is
    // shown.
    const int count = juce::jmin (voiceCount, maxPlayHeads, (int) playHeads->size());
    // Each voice gets a lane of whole pixels: a height of 120 and 4 voices give lanes 30 high,
    // with voice 2 starting at 60.
    const int laneHeight = (int) ((float) getHeight() / (float) voiceCount);
    const int w = getWidth();

    for (int i = 0; i < count; ++i)
    {
        const auto& record = (*playHeads)[(size_t) i];

        if (record == nullptr || ! record->active.load() || w < 1)
            continue;

        const float position = record->position.load();
        const float level = record->level.load();

        // The position share is limited to 0..1 and a non-finite one reads as 0, so x lies between
        // 0 and the width.
        marks[(size_t) i].x = (float) w * (std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f);
        marks[(size_t) i].lane = i * laneHeight;
        // Level maps to alpha: 0.5 gives roundToInt (127.5) = 128; 0, negative and non-finite
        // levels give 0, and 1 or more gives 255.
        marks[(size_t) i].alpha = (juce::uint8) (level <= 0.0f || ! std::isfinite (level) ? 0 : level >= 1.0f ? 255
                                                                                                              : juce::roundToInt (level * 255.0f));
    }

    return count;
}

void ZQ_WaveDisplay::drawPlayheads (juce::Graphics& g)
{
    // The painted marks are kept so that playHeadsMoved can compare the next ones with them.
    paintedHeadCount = collectPlayHeads (paintedHeads);

    if (paintedHeadCount == 0)
        return;

    const auto colour = theme->getColourFor (themeNode, ids::playhead);
    const auto laneHeight = (float) (int) ((float) getHeight() / (float) voiceCount);

    for (int i = 0; i < paintedHeadCount; ++i)
    {
        const auto& mark = paintedHeads[(size_t) i];

        // Marks with a negative x are not drawn; every mark filled by collectPlayHeads has an x of
        // at least 0.
        if (mark.x < 0.0f)
            continue;

        // A 2-pixel line with butt ends down the voice's lane.
        g.setColour (colour.withAlpha (mark.alpha));
        g.fillRect (juce::Rectangle<float> (mark.x - 1.0f, (float) mark.lane, 2.0f, laneHeight));
    }
}

void ZQ_WaveDisplay::paint (juce::Graphics& g)
{
    // Clearing the flag here lets the next requestRepaint ask again.
    repaintRequested = false;

    // The first paint loads the thumbnail even if no resize has done so yet.
    if (! thumbnailLoaded)
    {
        thumbnailLoaded = true;
        loadThumbnail();
    }

    if (getWidth() < 1 || getHeight() < 1)
        return;

    // The cached image is built at physical resolution, with the scale limited to 1..4. A 300 by
    // 100 view at scale 2 gives a 600 by 200 image, drawn back into the 300 by 100 bounds.
    const float scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int imageWidth = juce::roundToInt ((float) getWidth() * scale);
    const int imageHeight = juce::roundToInt ((float) getHeight() * scale);

    // The image is rebuilt when invalidated, or when the scale or image size no longer match;
    // cachedLook records the look it was built with.
    if (! cacheValid || scale != cachedScale || cachedLayer.getWidth() != imageWidth || cachedLayer.getHeight() != imageHeight)
    {
        cachedLayer = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);
        juce::Graphics layer (cachedLayer);
        layer.addTransform (juce::AffineTransform::scale (scale));
        paintCachedLayer (layer);
        cachedScale = scale;
        cachedLook = currentLook();
        cacheValid = true;
    }

    g.drawImage (cachedLayer, getLocalBounds().toFloat());
    drawPlayheads (g);
}

void ZQ_WaveDisplay::resized()
{
    // A new size changes every pixel position, so the thumbnail and both kinds of marker are
    // rebuilt.
    loadThumbnail();
}

//==============================================================================
bool ZQ_WaveDisplay::hasPendingChanges() const noexcept
{
    return thumbnailDirty.load() || wavescanLengthDirty.load() || voiceCountDirty.load() || markersDirty.load() || sliceMarkersDirty.load();
}

void ZQ_WaveDisplay::applyPendingChanges()
{
    // Each flag is cleared before its work runs, so a flag another thread raises during that work
    // survives to the next tick.
    if (thumbnailDirty.exchange (false))
        loadThumbnail();

    // A new wave-scan length raises the marker flags, which the steps below then handle in this
    // same call.
    if (wavescanLengthDirty.exchange (false))
    {
        wavescanFraction = (float) (double) options[wavescanLengthId];
        markersDirty = true;
        sliceMarkersDirty = true;
    }

    if (voiceCountDirty.exchange (false))
        voiceCount = QuarnelAudioProcessor::voiceCountFor (customData[juce::Identifier (ids::POLY_TOTAL)]);

    if (markersDirty.exchange (false))
        updateMarkers();

    if (sliceMarkersDirty.exchange (false))
        updateSliceMarkers();
}

bool ZQ_WaveDisplay::playHeadsMoved() const
{
    std::array<HeadMark, maxPlayHeads> marks;
    const int count = collectPlayHeads (marks);
    bool moved = count != paintedHeadCount;

    // A different count already counts as a move; otherwise the first differing mark does.
    for (int i = 0; i < count && ! moved; ++i)
        moved = marks[(size_t) i] != paintedHeads[(size_t) i];

    return moved;
}

void ZQ_WaveDisplay::requestRepaint()
{
    // One request until the view is painted: the paint draws whatever is current then.
    if (repaintRequested)
        return;

    repaintRequested = true;
    repaint();
}

void ZQ_WaveDisplay::timerCallback()
{
    // Taken before the flags are cleared, so work done in this tick keeps the timer awake.
    const bool hadChanges = hasPendingChanges();
    applyPendingChanges();

    // Wave-scan positions change without any notification, so in that mode the markers are
    // recomputed every tick.
    const bool scanning = getWaveMode() == waveScan;

    if (scanning)
        updateMarkers(); // the wave-scan positions move

    // A changed colour or highlighted slice makes the cached layer stale.
    if (cacheValid && currentLook() != cachedLook)
        invalidateCache();

    const bool wasRequested = repaintRequested;

    // Only the paint draws the current play heads; this tick just asks for one.
    if (! cacheValid || playHeadsMoved())
        requestRepaint();

    if (audioState == nullptr)
        return;

    // Play heads move only while blocks are rendered: while they come the ticks go on.
    const auto blocks = audioState->getBlockCount();
    // Any applied change, wave-scanning, newly rendered blocks, or a repaint requested this tick
    // keeps the timer going; after idleTicksBeforeSleep quiet ticks it stops. Without a followed
    // audio state the tick returns above, so the timer runs on until the view can no longer paint.
    const bool busy = hadChanges || scanning || blocks != seenBlocks || repaintRequested != wasRequested;
    seenBlocks = blocks;

    if (busy)
        idleTicks = 0;
    else if (++idleTicks >= idleTicksBeforeSleep)
        stopTimer();
}

void ZQ_WaveDisplay::followShowing()
{
    // An empty view paints nothing either.
    if (! canPaint())
    {
        stopTimer();
        return;
    }

    // A timer that is already running is left alone, and its idle count is not reset here.
    if (! isTimerRunning())
    {
        idleTicks = 0;
        startTimer (timerIntervalMs);
        timerCallback();
    }
}

void ZQ_WaveDisplay::showingChanged()
{
    // A request made while the view could not be painted may have been dropped.
    repaintRequested = false;
    followShowing();
}

void ZQ_WaveDisplay::wake()
{
    // Unlike followShowing, this runs no tick at once; the first tick comes one interval later.
    if (! isTimerRunning() && canPaint())
    {
        idleTicks = 0;
        startTimer (timerIntervalMs);
    }
}

void ZQ_WaveDisplay::followAudio (std::shared_ptr<GlobalVoice> globalVoice)
{
    // At most one audio state polls the view: the old one lets go before the new one is stored.
    if (audioState != nullptr)
        audioState->removePolled (*this);

    audioState = std::move (globalVoice);

    if (audioState != nullptr)
    {
        // Starting from the current block count keeps blocks rendered before following began from
        // counting as activity.
        seenBlocks = audioState->getBlockCount();
        audioState->addPolled (*this);
    }
}

void ZQ_WaveDisplay::followOscillator (std::weak_ptr<const ZQ_SampleOscillator> sampleOscillator)
{
    // The weak pointer does not keep the oscillator alive; setRootNoteMetadata locks it only in
    // the one case that needs it.
    oscillator = std::move (sampleOscillator);
}

void ZQ_WaveDisplay::poll()
{
    // A running timer does this work itself, and a view that cannot paint has nothing to do.
    if (isTimerRunning() || ! canPaint())
        return;

    // What a sleeping timer would miss: flags raised off the message thread, blocks rendered
    // (moving play heads), a changed look (theme colours, the highlighted slice).
    const bool work = hasPendingChanges()
                      || audioState->getBlockCount() != seenBlocks
                      || (cacheValid && currentLook() != cachedLook)
                      || (! repaintRequested && cacheValid && playHeadsMoved());

    // Waking alone would wait one interval; the direct tick applies the changes at once.
    if (work)
    {
        wake();
        timerCallback();
    }
}

void ZQ_WaveDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The thumbnail's own change messages make the cached layer stale and ask for a paint
    // directly, outside requestRepaint's single-request gate.
    if (source == &thumbnail)
    {
        invalidateCache();
        repaint();
    }
}

void ZQ_WaveDisplay::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: flags only.
    if (parameterID == ids.SAMPLE_START || parameterID == ids.WAVESCAN_SIZE || parameterID == ids.IDX_SLICE_TOTAL || parameterID == ids.SLICE_SCALE)
    {
        markersDirty = true;
        sliceMarkersDirty = true;
    }
    else if (parameterID == ids.LOOP_START || parameterID == ids.LOOP_LENGTH)
    {
        sliceMarkersDirty = true;
    }
    else if (parameterID == ids.OSC_ENABLE)
    {
        // The shown flag is atomic and is read through load by collectPlayHeads, so it is set
        // directly rather than through a dirty flag.
        playHeadsShown = newValue != 0.0f;
    }
    else if (parameterID == ids.WAVESCAN_STACK.toString())
    {
        markersDirty = true;
    }

    // A sleeping timer is started only here; on other threads the poll sees the change.
    if (messageThread.isMessageThread())
        wake();
}

void ZQ_WaveDisplay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const bool onMessageThread = messageThread.isMessageThread();

    // These changes come from customData or options, whose listener this view is. On the message
    // thread the thumbnail is loaded at once.
    if (property == ids::WAVE_REFRESH || property == normaliseId || property == waveModeId)
    {
        if (onMessageThread)
            loadThumbnail();

        // The oscillator rebuilds its buffer on the same two changes, maybe after this view has
        // heard of them: the next tick loads the thumbnail once more.
        if (! onMessageThread || property != ids::WAVE_REFRESH)
            thumbnailDirty = true;
    }
    else if (property == wavescanLengthId)
    {
        if (onMessageThread)
        {
            wavescanFraction = (float) (double) options[wavescanLengthId];
            updateMarkers();
            updateSliceMarkers();
        }
        else
        {
            wavescanLengthDirty = true;
        }
    }
    else if (tree.getType().toString().startsWith ("STACK"))
    {
        if (onMessageThread)
        {
            updateMarkers();
            // The markers are computed now and once more 100 ms later; the SafePointer skips the
            // second pass if the view has been deleted in the meantime.
            juce::Timer::callAfterDelay (100, [safe = juce::Component::SafePointer<ZQ_WaveDisplay> (this)]
                                         {
                                             if (safe != nullptr)
                                             {
                                                 safe->updateMarkers();
                                                 safe->wake();
                                             } });
        }
        else
        {
            markersDirty = true;
        }
    }
    else if (property.toString() == ids::POLY_TOTAL)
    {
        // The voice count decides how many play heads are drawn and their lane heights.
        if (onMessageThread)
            voiceCount = QuarnelAudioProcessor::voiceCountFor (customData[property]);
        else
            voiceCountDirty = true;
    }
    else
    {
        // Other properties neither change the view nor wake the timer.
        return;
    }

    // The next tick repaints what changed here or takes the flags raised here.
    if (onMessageThread)
        wake();
}

//==============================================================================
void ZQ_WaveDisplay::mouseEnter (const juce::MouseEvent&)
{
    // Hovering shows the sample's path through the message carrier; mouseExit clears it.
    messageCarrier.setProperty (ids::MESSAGE, customData[samplePathId].toString(), nullptr);
}

void ZQ_WaveDisplay::mouseExit (const juce::MouseEvent&)
{
    messageCarrier.setProperty (ids::MESSAGE, juce::String(), nullptr);
}

void ZQ_WaveDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isRightButtonDown())
        showPopupMenu();
}

bool ZQ_WaveDisplay::isAcceptedSamplePath (const juce::String& path)
{
    // The extension is the text from the last dot, and that dot must come after the last
    // separator: "/a.b/file" has no extension and is refused.
    const int separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const int dot = path.lastIndexOfChar ('.');

    if (dot < 0 || dot < separator)
        return false;

    const auto extension = path.substring (dot);
    // The comparison is case-sensitive: ".wav" and ".WAV" pass, but ".Wav" does not.
    return extension == ".wav" || extension == ".WAV" || extension == ".aif" || extension == ".aiff" || extension == ".ot";
}

bool ZQ_WaveDisplay::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (isAcceptedSamplePath (path))
            return true;

    return false;
}

void ZQ_WaveDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the files the view accepts are requested, in the order they came.
    for (const auto& path : files)
    {
        // Relative paths are skipped, as are other extensions.
        if (! isAcceptedSamplePath (path) || ! juce::File::isAbsolutePath (path))
            continue;

        // Each accepted file is written in turn to the same receiveData property, with its folder
        // as the last-used path, so after several files the last one is the value left.
        receiveData.setProperty (samplePathId, path, nullptr);
        receiveData.setProperty (lastUsedPathId, juce::File (path).getParentDirectory().getFullPathName(), nullptr);
        repaint();
    }
}

//==============================================================================
juce::PopupMenu ZQ_WaveDisplay::buildPopupMenu()
{
    std::vector<juce::PopupMenu> colours;

    for (const auto& c : colourMenus())
    {
        juce::PopupMenu sub;
        // The third argument is the item ID of the current palette index, firstId + 1 + index,
        // which matches the mapping in colourMenuOf.
        theme->addColourMenuItems (sub, c.firstId, c.firstId + 1 + theme->getPaletteIndex (themeNode, c.role));
        colours.push_back (sub);
    }

    juce::PopupMenu rootMenu;
    // Root-note items are numbered from rootNotes, and the current note's item ID is rootNotes
    // plus the stored note; handleMenuResult subtracts rootNotes again.
    theme->addRootNoteMenuItems (rootMenu, rootNotes + ZQ_SampleOscillator::storedRootNote (customData[rootNoteId]));

    const int mode = getWaveMode();

    juce::PopupMenu save;
    save.addSectionHeader (ids::wavemenu::WarningDestructive);
    save.addSectionHeader (ids::wavemenu::ReplacesExisting);
    save.addSectionHeader (ids::wavemenu::RootNoteMeta);
    save.addItem (rootToFile, ids::wavemenu::ToCurrentWav);
    save.addItem (rootToFolder, ids::wavemenu::ToAllInFolder);

    // Loop metadata and crossfade writing are offered only in poly and cycle modes.
    if (mode == poly || mode == cycle)
    {
        save.addSectionHeader (ids::wavemenu::RootLoopMeta);
        save.addItem (rootLoopToFile, ids::wavemenu::ToCurrentWav);
        save.addItem (rootLoopToFolder, ids::wavemenu::ToAllInFolder);
        save.addSectionHeader (ids::wavemenu::RootLoopXfadeWav);
        save.addItem (crossfadeToFile, ids::wavemenu::ToCurrentWav);
    }

    juce::PopupMenu menu;
    // The send item's text names the other oscillator, chosen by comparing this view's name.
    menu.addItem (sendToOther, name == ids::wavemenu::WAVEFORM_1 ? ids::wavemenu::SendToOscB : ids::wavemenu::SendToOscA);
    menu.addSectionHeader (ids::wavemenu::META);
    menu.addSubMenu (ids::wavemenu::CurrentRootNote, rootMenu);
    menu.addSubMenu (ids::wavemenu::SaveMetaToWav, save);
    menu.addItem (revealFile, ids::wavemenu::ShowInExplorer);
    menu.addSectionHeader (ids::wavemenu::THEME);
    menu.addSeparator();

    for (size_t i = 0; i < colours.size(); ++i)
        menu.addSubMenu (colourMenus()[i].caption, colours[i]);

    menu.addSeparator();
    menu.addItem (copyToAll, ids::wavemenu::CopyToAll);
    return menu;
}

void ZQ_WaveDisplay::showPopupMenu()
{
    auto menu = buildPopupMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    const auto menuOptions = juce::PopupMenu::Options()
                                 .withTargetScreenArea (juce::Rectangle<int> (1, 1).withPosition (juce::Desktop::getMousePosition()))
                                 .withDeletionCheck (*this);

    // The menu is asynchronous; the deletion check and the SafePointer drop the result if the view
    // goes away while the menu is open.
    menu.showMenuAsync (menuOptions, [safe = juce::Component::SafePointer<ZQ_WaveDisplay> (this)] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (id); });
}

void ZQ_WaveDisplay::setColourRole (const juce::Identifier& role, int paletteIndex)
{
    // The palette index is stored on this control's theme node, where getPaletteIndex and
    // getColourFor read it back.
    themeNode.setProperty (role, paletteIndex, nullptr);
    invalidateCache();

    // A border change only needs the cached layer redrawn; the other roles also go through
    // resized, which reloads the thumbnail.
    if (role != ids::border)
        resized();

    repaint();
}

void ZQ_WaveDisplay::report (const juce::String& text)
{
    messageCarrier.setProperty (ids::MESSAGE, text, nullptr);
}

void ZQ_WaveDisplay::handleMenuResult (int id)
{
    const auto currentFile = fileFromPath (customData[samplePathId].toString());

    const auto reportOne = [this] (const juce::Result& r)
    { report (countText (r.wasOk() ? 1 : 0, 1, r.getErrorMessage())); };

    const auto reportFolder = [this] (const FolderResult& r)
    { report (countText (r.written, r.total, r.firstFailure)); };

    // Colour ranges are checked before root notes, and both before the fixed items. An item ID of
    // F + 4 in a colour menu with firstId F stores palette index 3.
    if (const auto* colourMenu = colourMenuOf (id))
        setColourRole (colourMenu->role, id - colourMenu->firstId - 1);
    else if (id >= 1000 && id <= 1199)
        customData.setProperty (rootNoteId, id - rootNotes, nullptr);
    else if (id == rootToFile)
        reportOne (currentFile.getFileExtension() == ".wav" ? writeRootNoteMeta (currentFile) : juce::Result::fail ("the current sample is no .wav file"));
    else if (id == rootToFolder || id == rootLoopToFolder)
    {
        const auto folder = currentFile.getParentDirectory();

        // Folder writes run only when the sample's parent folder exists; otherwise nothing is
        // written or reported.
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
            reportFolder (id == rootToFolder ? writeRootNoteMetaToFolder (folder) : writeRootAndLoopMetaToFolder (folder));
    }
    else if (id == rootLoopToFile)
        reportOne (writeRootAndLoopMeta (currentFile));
    else if (id == crossfadeToFile)
        reportOne (writeLoopCrossfade (currentFile));
    else if (id == revealFile)
        opener.reveal (currentFile);
    else if (id == sendToOther)
        sendSampleToOtherOscillator();
    else if (id == copyToAll)
        theme->copyToAllUnlocked (ids::WAVEFORM, themeNode);

    // Every result, including a dismissed menu with ID 0, reloads the thumbnail and repaints.
    loadThumbnail();
    repaint();
}

void ZQ_WaveDisplay::sendSampleToOtherOscillator()
{
    // The sample path reaches the other oscillator through receiveData under that oscillator's ID.
    // The parameters follow as normalised values, each with a host notification, and a pair is
    // copied only when both parameters exist.
    receiveData.setProperty (otherIds.SAMPLE_PATH, customData[samplePathId].toString(), nullptr);

    const auto copyParameter = [this] (const juce::String& from, const juce::String& to)
    {
        auto* source = parameters->getParameter (from);
        auto* target = parameters->getParameter (to);

        if (source != nullptr && target != nullptr)
            target->setValueNotifyingHost (source->getValue());
    };

    copyParameter (ids.LOOP_START, otherIds.LOOP_START);
    copyParameter (ids.LOOP_LENGTH, otherIds.LOOP_LENGTH);
    copyParameter (ids.LOOP_XFADE, otherIds.LOOP_XFADE);
    copyParameter (ids.ENABLE_LOOP, otherIds.ENABLE_LOOP);
    copyParameter (ids.ENABLE_REVERSE, otherIds.ENABLE_REVERSE);

    // The wave and fade modes are stored in customData as well; the fade mode is also copied as a
    // parameter below.
    customData.setProperty (juce::Identifier (otherIds.WAV_MODE), customData[waveModeId], nullptr);
    customData.setProperty (juce::Identifier (otherIds.FADE_MODE), customData[juce::Identifier (ids.FADE_MODE)], nullptr);

    copyParameter (ids.FADE_MODE, otherIds.FADE_MODE);
    copyParameter (ids.SLICE_SCALE, otherIds.SLICE_SCALE);
    copyParameter (ids.SLICE_INDEXA, otherIds.SLICE_INDEXA);
    copyParameter (ids.SLICE_INDEXB, otherIds.SLICE_INDEXB);
    copyParameter (ids.FADE_EDGES, otherIds.FADE_EDGES);
    copyParameter (ids.FADE_DECAY, otherIds.FADE_DECAY);
    copyParameter (ids.FADE_ATTACK, otherIds.FADE_ATTACK);
    copyParameter (ids.PULSE_WIDTH, otherIds.PULSE_WIDTH);
    copyParameter (ids.PULSE_WIDTH_MOD, otherIds.PULSE_WIDTH_MOD);
}

//==============================================================================
void ZQ_WaveDisplay::setRootNoteMetadata (juce::StringPairArray& metadata) const
{
    // The unity note is always written; the pitch fraction below may be kept as it is.
    const int rootNote = ZQ_SampleOscillator::storedRootNote (customData[rootNoteId]);
    metadata.set (ids::wavmeta::MidiUnityNote, juce::String (rootNote));

    if (metadata.containsKey (ids::wavmeta::MidiPitchFraction))
    {
        // A fraction that already reads as the current fine tune stays: another program's, in the
        // format's own unit, would otherwise be replaced by one that only this program reads so.
        // One that loading leaves aside (0, or a small negative number written as signed) stays
        // while the fine tune is 0 and untouched since the load: no tuning replaced it.
        if (const auto stored = SampleOscillatorHelpers::fineTuneFromPitchFraction (metadata.getValue (ids::wavmeta::MidiPitchFraction, {})))
        {
            if (parameterHoldsLoaded (ids.FINE_TUNE, *stored))
                return;
        }
        else if (parameterHoldsLoaded (ids.FINE_TUNE, 0.0))
        {
            if (const auto source = oscillator.lock(); source != nullptr && source->isFineTuneAsLoaded())
                return;
        }
    }

    // The file stores the fraction unsigned: a negative one is written as 0.
    const int fraction = juce::jmax (0, (int) (parameterValue (ids.FINE_TUNE) * 256.0f));
    // The fraction is the fine tune times 256, truncated: 0.5 gives 128 and -0.2 gives 0.
    metadata.set (ids::wavmeta::MidiPitchFraction, juce::String (fraction));
}

void ZQ_WaveDisplay::makeLoopMetadata (juce::StringPairArray& metadata)
{
    // The callers set the loop's start and end after this, so it only prepares one loop entry and
    // the sampler chunk fields.
    metadata.set (ids::wavmeta::MetaDataSource, "WAV");

    // The file's own first loop keeps its type and identifier (and its fraction and play count,
    // which are never written): only its start and end are the program's. A new loop is forward.
    if (! metadata.containsKey (ids::wavmeta::Loop0Type))
    {
        metadata.set (ids::wavmeta::Loop0Type, "0");
        metadata.set (ids::wavmeta::Loop0Identifier, "0");
    }

    // Exactly one loop is declared, however many the file held before.
    metadata.set (ids::wavmeta::SamplerData, "0");
    metadata.set (ids::wavmeta::NumSampleLoops, "1");
}

juce::Range<juce::int64> ZQ_WaveDisplay::computeLoopPoints (juce::int64 fileLength) const
{
    // n is the current sample's length in frames.
    const auto n = (juce::int64) sampleBuffer->getNumSamples();

    if (getWaveMode() == poly)
    {
        // A file loop that the parameters still hold is returned exactly as the file stores it.
        if (const auto loop = loopOfCurrentFileIfHeld())
            return *loop;

        // With n = 1000, loop start 0.2 and length 0.5: e = 200 and end = 0.5 * 800 + 200 = 600,
        // giving a loop from 200 to 600. The length share is of what lies after the start.
        const double e = (double) parameterValue (ids.LOOP_START) * (double) n;
        const double end = (double) parameterValue (ids.LOOP_LENGTH) * ((double) n - e) + e;
        return { (juce::int64) std::llround (e), (juce::int64) std::llround (end) };
    }

    // Other modes loop the whole file; a negative length, as writeRootAndLoopMeta passes, falls
    // back to the buffer's length.
    return { 0, fileLength >= 0 ? fileLength : n };
}

juce::Result ZQ_WaveDisplay::writeRootNoteMeta (const juce::File& file)
{
    // The extension is not checked here; writeToFolder passes only .wav files, and the menu checks
    // the current file itself.
    if (file == juce::File() || ! file.existsAsFile())
        return juce::Result::fail ("no such file");

    return WavFileRewriter::rewriteMetadata (file, [this] (juce::StringPairArray& metadata, const juce::AudioFormatReader&)
                                             { setRootNoteMetadata (metadata); });
}

juce::Result ZQ_WaveDisplay::writeRootAndLoopMeta (const juce::File& file)
{
    if (! isWavFile (file))
        return juce::Result::fail ("no such .wav file");

    // The loop is computed once from the current sample, so every file in a folder gets the same
    // loop numbers; the fits check below keeps them out of shorter files.
    const auto loop = computeLoopPoints (-1);

    // Every file gets the current sample's loop, so it must fit each: it ends within the file,
    // as its reader reports its length. A file it does not fit (a shorter one of the folder) is
    // left as it is.
    const auto fits = [loop] (juce::AudioFormatReader& reader, juce::String& reason)
    {
        // A loop ending exactly at the file's length fits; one ending past it does not.
        if (loop.getEnd() > reader.lengthInSamples)
        {
            reason = "the loop runs past the file's end";
            return false;
        }

        return true;
    };

    // The start and end are set after the loop preparation and root note, so these values are the
    // ones written.
    const auto edit = [this, loop] (juce::StringPairArray& metadata, const juce::AudioFormatReader&)
    {
        makeLoopMetadata (metadata);
        setRootNoteMetadata (metadata);
        metadata.set (ids::wavmeta::Loop0Start, juce::String (loop.getStart()));
        metadata.set (ids::wavmeta::Loop0End, juce::String (loop.getEnd()));
    };

    return WavFileRewriter::rewriteMetadata (file, edit, fits);
}

ZQ_WaveDisplay::FolderResult ZQ_WaveDisplay::writeToFolder (const juce::File& folder, bool withLoop)
{
    // total counts every .wav file tried and written those that succeeded; firstFailure keeps only
    // the first error, prefixed by the file name.
    FolderResult result;

    // The files the sample browser shows in the folder: hidden ones (a Mac's metadata files,
    // another instance's rewrite in progress) are neither written nor counted.
    for (const auto& file : SampleOscillatorHelpers::findWavFiles (folder))
    {
        // Only files ending in lowercase ".wav" are tried or counted.
        if (file.getFileExtension() != ".wav")
            continue;

        ++result.total;
        const auto written = withLoop ? writeRootAndLoopMeta (file) : writeRootNoteMeta (file);

        if (written.wasOk())
            ++result.written;
        else if (result.firstFailure.isEmpty())
            result.firstFailure = file.getFileName() + ": " + written.getErrorMessage();
    }

    return result;
}

ZQ_WaveDisplay::FolderResult ZQ_WaveDisplay::writeRootNoteMetaToFolder (const juce::File& folder)
{
    return writeToFolder (folder, false);
}

ZQ_WaveDisplay::FolderResult ZQ_WaveDisplay::writeRootAndLoopMetaToFolder (const juce::File& folder)
{
    return writeToFolder (folder, true);
}

juce::Result ZQ_WaveDisplay::writeLoopCrossfade (const juce::File& file)
{
    if (! isWavFile (file))
        return juce::Result::fail ("no such .wav file");

    // When the check passes, this buffer becomes the file's new audio.
    const auto& audio = *sampleBuffer;

    // The buffer replaces the file's audio only when it is that file's audio as the oscillator
    // prepared it: the same shape and rate, and the same samples outside the loop's crossfade.
    const auto check = [this, &audio] (juce::AudioFormatReader& reader, juce::String& reason)
    {
        // The reason is set first, so every false return below carries it.
        reason = "the sample shown is not this file's audio";
        const int n = audio.getNumSamples();
        const int channels = audio.getNumChannels();

        // Length, channel count and sample rate must match the buffer and the stored rate before
        // any audio is read.
        if (reader.lengthInSamples != n || (int) reader.numChannels != channels || (int) reader.sampleRate != storedSampleRate (customData[fileSampleRateId]))
            return false;

        juce::AudioBuffer<float> fileAudio (channels, n);

        if (! reader.read (&fileAudio, 0, n, 0, true, true))
            return false;

        // The file's audio is scaled so its loudest channel peaks at 0.9, and reversed when
        // reverse is on, so that it can be compared with the buffer sample by sample.
        float peak = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
            peak = juce::jmax (peak, fileAudio.getMagnitude (ch, 0, n));

        if (peak > 0.0f)
            fileAudio.applyGain ((float) (0.9 / (double) peak));

        if (parameterValue (ids.ENABLE_REVERSE) != 0.0f)
            fileAudio.reverse (0, n);

        // Without a crossfade nothing is skipped, since skipFrom and skipTo both equal n.
        int skipFrom = n, skipTo = n;

        if (parameterValue (ids.ENABLE_XFADE) != 0.0f)
        {
            const int loopStart = juce::jlimit (0, n, (int) ((double) n * juce::jlimit (0.0, 1.0, (double) parameterValue (ids.LOOP_START))));
            const int loopLength = juce::jlimit (0, n - loopStart, (int) ((double) (n - loopStart) * juce::jlimit (0.0, 1.0, (double) parameterValue (ids.LOOP_LENGTH))));
            const int fade = juce::jmin (loopStart, (int) ((double) loopLength * juce::jlimit (0.0, 1.0, (double) parameterValue (ids.LOOP_XFADE))));
            // With n = 1000, loop start 0.2, length 0.5 and crossfade 0.25: loopStart is 200,
            // loopLength 400 and fade min(200, 100) = 100, so samples 499 to 600 are not compared.
            // The fade never exceeds the loop start.
            skipFrom = loopStart + loopLength - fade - 1;
            skipTo = loopStart + loopLength + 1;
        }

        // Any other sample that differs by more than 1e-6, or compares as NaN, rejects the file.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                if ((i < skipFrom || i >= skipTo) && ! (std::abs (fileAudio.getSample (ch, i) - audio.getSample (ch, i)) <= 1.0e-6f))
                    return false;

        return true;
    };

    const auto edit = [this] (juce::StringPairArray& metadata, const juce::AudioFormatReader& reader)
    {
        // Here the loop is computed from the file's own length, so in non-poly modes it spans the
        // whole file.
        const auto loop = computeLoopPoints (reader.lengthInSamples);
        makeLoopMetadata (metadata);
        setRootNoteMetadata (metadata);
        metadata.set (ids::wavmeta::Loop0Start, juce::String (loop.getStart()));
        metadata.set (ids::wavmeta::Loop0End, juce::String (loop.getEnd()));
    };

    // The backup folder is a child of the file's own folder, named by ids::wavemenu::BackupFolder.
    return WavFileRewriter::rewriteAudio (file, audio, check, edit, file.getParentDirectory().getChildFile (ids::wavemenu::BackupFolder));
}
