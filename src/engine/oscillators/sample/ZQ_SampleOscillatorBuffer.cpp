// ZQ_SampleOscillator: the parameter cache, the listener callbacks, the rebuild of the playback
// buffer with its slice tables, and the wave-scan positions.

#include "engine/oscillators/sample/ZQ_SampleOscillator.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace SampleOscillatorHelpers;

// Keeps a cache of the oscillator's parameter values and turns each change into a reaction: moving
// the start frame, recomputing the pan gains or wave-scan positions, or arming a delayed rebuild
// of the playback buffer. parameterChanged stores values through the table from makeParameterTable
// and switches on each row's Reaction, while mode, normalise and root-note changes in the tree go
// through valueTreePropertyChanged. Rebuilds are debounced by a tick counter: requestRebuild sets
// rebuildTicks to 0, each tick from the timer or poll raises it, and at rebuildTickLimit it is
// swapped to -1 and rebuildPlayBuffer runs. rebuildPlayBuffer copies the loaded audio, reverses
// it, crossfades the loop or shapes each slice, and swaps the result with its loop geometry and
// slice tables in under the render lock. Wave-scan positions are staged in atomics on any thread
// and published to the shared vector and options on the message thread.
enum class ZQ_SampleOscillator::Reaction : int
{
    // No follow-up step: parameterChanged only stores the value.
    none,
    moveStart, // the start frame follows SAMPLE_START
    rebuild, // the playback buffer is rebuilt on the timer
    panGains, // the unison pan gains are recomputed
    wavescan // the wave-scan positions are recomputed
};

namespace
{
// Truncates with saturation for the integer parameters, so a slice total of 3.7 stores 3 and
// values beyond the int range stop at its limits.
int whole (float v) noexcept { return toIntSaturated ((double) v); }

// Keeps the mix and its complement side by side, so a mix of 0.25 stores 0.25 and 0.75 and readers
// need no subtraction.
void storeFilterMix (ZQ_SampleOscillator::ParameterCache& c, float v) noexcept
{
    c.filterMix = (double) v;
    c.filterMixInverse = 1.0 - (double) v;
}
} // namespace

// Builds one row per parameter: the id it answers to, how the parameter's float becomes its cache
// field, and the Reaction parameterChanged takes afterwards. Every loop, fade, reverse, crossfade
// and slice parameter is tagged for a rebuild because each changes the prepared audio, while the
// sample start only moves the start frame.
ZQ_SampleOscillator::Table ZQ_SampleOscillator::makeParameterTable (const OscillatorIds& ids)
{
    using C = ParameterCache;
    using R = Reaction;

    return Table {
        { ids.SAMPLE_START, Table::field<&C::sampleStart, cached::real>, R::moveStart },
        { ids.LOOP_START, Table::field<&C::loopStart, cached::real>, R::rebuild },
        { ids.LOOP_LENGTH, Table::field<&C::loopLength, cached::real>, R::rebuild },
        { ids.LOOP_XFADE, Table::field<&C::loopXfade, cached::real>, R::rebuild },
        { ids.ENABLE_REVERSE, Table::field<&C::enableReverse, cached::on>, R::rebuild },
        { ids.ENABLE_XFADE, Table::field<&C::enableXfade, cached::on>, R::rebuild },
        { ids.ENABLE_LOOP, Table::field<&C::enableLoop, cached::on>, R::rebuild },
        { ids.FADE_ATTACK, Table::field<&C::fadeAttack, cached::real>, R::rebuild },
        { ids.FADE_DECAY, Table::field<&C::fadeDecay, cached::real>, R::rebuild },
        { ids.FADE_EDGES, Table::field<&C::fadeEdges, cached::real>, R::rebuild },
        { ids.SLICE_SCALE, Table::field<&C::sliceScale, cached::real>, R::rebuild },
        { ids.IDX_SLICE_TOTAL, Table::field<&C::idxSliceTotal, whole>, R::rebuild },
        { ids.UNI_AMT, Table::field<&C::uniAmt, whole>, R::panGains },
        { ids.UNI_SPREAD, Table::field<&C::uniSpread, cached::real>, R::panGains },
        { ids.UNI_DETUNE, Table::field<&C::uniDetune, cached::real> },
        { ids.PULSE_WIDTH, Table::field<&C::pulseWidth, cached::real> },
        { ids.PULSE_WIDTH_MOD, Table::field<&C::pulseWidthMod, cached::real> },
        { ids.FINE_TUNE, Table::field<&C::fineTune, cached::real> },
        { ids.SEMITONE, Table::field<&C::semitone, whole> },
        { ids.VOL_ATTACK, Table::field<&C::volAttack, cached::real> },
        { ids.VOL_DECAY, Table::field<&C::volDecay, cached::real> },
        { ids.VOL_SUSTAIN, Table::field<&C::volSustain, cached::real> },
        { ids.VOL_RELEASE, Table::field<&C::volRelease, cached::real> },
        { ids.VOL_SCALE, Table::field<&C::volScale, cached::real> },
        { ids.VOL_SHAPE, Table::field<&C::volShape, cached::real> },
        { ids.VOL_LOOP_MODE, Table::field<&C::volLoopMode, cached::on> },
        { ids.UNI_SYNC, Table::field<&C::uniSync, cached::on> },
        { ids.TRIOSC_FM_PURE, Table::field<&C::triOscFmPure, cached::on> },
        { ids.VELO_VOL, Table::field<&C::veloVol, cached::single> },
        { ids.TRIOSC_VOL_SIN, Table::field<&C::triOscVolSin, cached::single> },
        { ids.TRIOSC_VOL_SAW, Table::field<&C::triOscVolSaw, cached::single> },
        { ids.TRIOSC_VOL_SQU, Table::field<&C::triOscVolSqu, cached::single> },
        { ids.TRIOSC_VOL_SUB, Table::field<&C::triOscVolSub, cached::single> },
        { ids.TRIOSC_MASTER, Table::field<&C::triOscMaster, cached::single> },
        { ids.FILTER_MIX, storeFilterMix },
        { ids.SLICE_INDEXA, Table::field<&C::sliceIndexA, cached::real> },
        { ids.SLICE_INDEXB, Table::field<&C::sliceIndexB, cached::real> },
        { ids.TRIOSC_FM_FREQ, Table::field<&C::triOscFmFreq, cached::real> },
        { ids.TRIOSC_FM_VOL, Table::field<&C::triOscFmVol, cached::real> },
        { ids.TRIOSC_PHA_SIN, Table::field<&C::triOscPhaSin, cached::real> },
        { ids.TRIOSC_PHA_SAW, Table::field<&C::triOscPhaSaw, cached::real> },
        { ids.TRIOSC_PHA_SQU, Table::field<&C::triOscPhaSqu, cached::real> },
        { ids.WAVESCAN_SIZE, Table::field<&C::wavescanSize, cached::real>, R::wavescan },
        { ids.WAVESCAN_SPREAD.toString(), Table::field<&C::wavescanSpread, cached::real>, R::wavescan },
        { ids.WAVESCAN_STACK.toString(), Table::field<&C::wavescanStack, cached::on>, R::wavescan },
    };
}

// A stored wave mode outside poly .. lofiOsc reads as 0, as the fade and unison modes below do
// with their own ranges.
int ZQ_SampleOscillator::storedWaveMode (const juce::var& value) noexcept
{
    return StoredNumber::toInt (value, poly, lofiOsc, 0);
}

// Any integer is accepted and then clamped to the MIDI note range, so 200 becomes 127 and -5
// becomes 0; a value that is no number falls back to 60.
int ZQ_SampleOscillator::storedRootNote (const juce::var& value) noexcept
{
    return juce::jlimit (0, 127, StoredNumber::toInt (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 60));
}

namespace
{
// The fade mode (1 to 4) and unison mode (1 to 9) as stored: any other value reads as a
// missing one, 0 (no fade; the detuned unison of the first mode).
int storedFadeMode (const juce::var& value) noexcept { return StoredNumber::toInt (value, 1, ZQ_SampleOscillator::fadeCrossfade, 0); }
int storedUnisonMode (const juce::var& value) noexcept { return StoredNumber::toInt (value, 1, 9, 0); }
} // namespace

void ZQ_SampleOscillator::initialiseCaches()
{
    // Values as the parameter state holds them now; later changes arrive through parameterChanged.
    parameterTable.attach (*parameters, *this, cache);

    // Absent properties take the defaults passed here (1 for each mode, true for normalise, 60 for
    // the root note), and each still goes through the same range check as a stored value.
    waveMode = storedWaveMode (customData.getProperty (waveModeId, 1));
    fadeMode = storedFadeMode (customData.getProperty (fadeModeId, 1));
    unisonMode = storedUnisonMode (customData.getProperty (uniModeId, 1));
    normalise = (bool) customData.getProperty (normaliseId, true);
    rootNote = storedRootNote (customData.getProperty (rootNoteId, 60));
}

//==============================================================================
void ZQ_SampleOscillator::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: stores values and arms the rebuild countdown; nothing here allocates or locks
    // except on the message thread, where a sleeping timer is started.
    if (parameterID == ids.FINE_TUNE)
        fineTuneAsLoaded = false;

    // The table converts and stores the value; when it hands back no row there is no reaction to
    // take.
    const auto* row = parameterTable.store (cache, parameterID, newValue);

    if (row == nullptr)
        return;

    switch (row->tag)
    {
        case Reaction::moveStart:
        {
            // The new start is a share of the current sample length, e.g. 0.25 of 48000 frames
            // gives frame 12000, applied at once without a rebuild. The modulation range is the
            // smaller distance from it to frame 0 or to the loop end, so with a loop end of 40000
            // it is min(28000, 12000) = 12000, letting start modulation move equally far either
            // way.
            const int start = toIntSaturated ((double) sampleLength.load() * (double) newValue);
            startFrame = start;
            startModulationRange = std::min ((float) (loopEndFrame.load() - start), (float) start);
            break;
        }

        case Reaction::rebuild:
            // Deferred, so a burst of changes leads to one rebuild after the last of them rather
            // than one per value.
            requestRebuild();
            break;

        case Reaction::panGains:
            updatePanGains();
            break;

        case Reaction::wavescan:
            updateWavescanPositions();
            break;

        case Reaction::none:
            break;
    }
}

// Fade mode changes wait for the debounced rebuild; normalise, wave mode and unison mode rebuild
// at once on the thread that delivers the tree change.
void ZQ_SampleOscillator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == fadeModeId)
    {
        fadeMode = storedFadeMode (customData.getProperty (fadeModeId));
        requestRebuild();
    }
    else if (property == normaliseId)
    {
        normalise = (bool) customData.getProperty (normaliseId);
        rebuildPlayBuffer();
    }
    else if (property == waveModeId)
    {
        // The rebuild comes first so the wave-scan positions are computed from the new sample
        // length and mode, and they are published right away rather than on the next tick.
        waveMode = storedWaveMode (customData.getProperty (waveModeId));
        rebuildPlayBuffer();
        updateWavescanPositions();
        publishWavescanPositions();
    }
    else if (property == uniModeId)
    {
        unisonMode = storedUnisonMode (customData.getProperty (uniModeId));
        rebuildPlayBuffer();
    }
    else if (property == ids.UPDATE_WAVESCAN)
    {
        updateWavescanPositions();
        publishWavescanPositions();
    }
    else if (property == rootNoteId)
    {
        // Cached for the voices, which read it at note start on the audio thread.
        rootNote = storedRootNote (customData.getProperty (rootNoteId));
    }
}

void ZQ_SampleOscillator::requestRebuild()
{
    // Writing 0 restarts the countdown whether it was idle (-1) or part way, so the rebuild
    // follows rebuildTickLimit ticks after the latest request.
    rebuildTicks.store (0);
    wakeOnMessageThread();
}

void ZQ_SampleOscillator::wakeOnMessageThread()
{
    // Any thread: only the message thread starts the timer; elsewhere the poll sees the work.
    if (messageThread.isMessageThread() && ! isTimerRunning())
        startTimer (rebuildTimerMs);
}

void ZQ_SampleOscillator::timerCallback()
{
    // The timer stops once a tick leaves no work, but only when globalVoice is set; without it the
    // timer keeps running.
    if (! tick() && globalVoice != nullptr)
        stopTimer();
}

// If the catch-up tick still leaves work, the timer is started to finish it.
void ZQ_SampleOscillator::poll()
{
    // The tick that a timer running all along would have taken by now.
    if (! isTimerRunning() && hasTickWork() && tick())
        startTimer (rebuildTimerMs);
}

bool ZQ_SampleOscillator::tick()
{
    // Positions staged by updateWavescanPositions on any thread are published first, on every
    // tick, whether or not a rebuild is counting down.
    publishWavescanPositions();

    int ticks = rebuildTicks.load();

    // -1 means no rebuild is pending. With a limit of 3, a request sets 0, three ticks raise it to
    // 3, and the fourth swaps it to -1 and rebuilds.
    if (ticks >= 0)
    {
        if (ticks < rebuildTickLimit)
        {
            // If a request reset the count between the load and here, the exchange fails and the
            // reset stands, so the increment never overwrites the 0.
            rebuildTicks.compare_exchange_strong (ticks, ticks + 1);
        }
        // A change that arrives meanwhile resets the count and wins.
        else if (rebuildTicks.compare_exchange_strong (ticks, -1))
        {
            // Runs only for the tick that wins the swap to -1, so one countdown gives one rebuild.
            rebuildPlayBuffer();
            sendWaveRefresh();
        }
    }

    return hasTickWork();
}

//==============================================================================
ZQ_SampleOscillator::LoopGeometry ZQ_SampleOscillator::computeLoopGeometry (int length) const noexcept
{
    // Turns the cached shares into frame positions for a sample of length frames. With 1000
    // frames, loop start 0.2, loop length 0.5 and crossfade 0.25 the loop is 200 .. 600 and 100
    // frames blend from source 100 into destination 500. With crossfade 0.75 the 300 frames are
    // cut to 200, so the source is frame 0 and the destination 400.
    LoopGeometry g;
    const double loopStartShare = juce::jlimit (0.0, 1.0, cache.loopStart.load());
    const double loopLengthShare = juce::jlimit (0.0, 1.0, cache.loopLength.load());
    const double startShare = juce::jlimit (0.0, 1.0, cache.sampleStart.load());
    const double xfadeShare = juce::jlimit (0.0, 1.0, cache.loopXfade.load());

    g.loopStart = juce::jlimit (0, length, (int) ((double) length * loopStartShare));
    // The length is a share of the frames after the loop start, so the loop can never pass the end
    // of the sample.
    g.loopLength = juce::jlimit (0, length - g.loopStart, (int) ((float) (length - g.loopStart) * loopLengthShare));
    g.loopEnd = g.loopStart + g.loopLength;
    g.startFrame = juce::jlimit (0, length, (int) ((double) length * startShare));

    g.crossfadeLength = (int) ((double) g.loopLength * xfadeShare);

    // The crossfade can reach back no further than the sample's first frame.
    if (g.crossfadeLength >= g.loopStart)
        g.crossfadeLength = g.loopStart;

    g.crossfadeSource = g.loopStart - g.crossfadeLength;
    g.crossfadeDestination = g.loopEnd - g.crossfadeLength;
    return g;
}

namespace
{
// A slice's "value" as an int, truncated with saturation; one that is no number reads as a
// missing one, 0.
int sliceValue (const juce::ValueTree& slice)
{
    return toIntSaturated (StoredNumber::toDouble (slice.getProperty (ids::value), std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.0));
}
} // namespace

// An empty list gives 0, which passes the length check in rebuildPlayBuffer for any sample.
int ZQ_SampleOscillator::lastSliceValue (const juce::ValueTree& list)
{
    const int n = list.getNumChildren();
    return n > 0 ? sliceValue (list.getChild (n - 1)) : 0;
}

// Keeps the list's order without sorting, so a boundary below its predecessor makes an empty
// slice, which prepareBuffer skips.
std::vector<int> ZQ_SampleOscillator::readSliceBoundaries (const juce::ValueTree& list, int length)
{
    // Slice lists may come from presets: every boundary is clamped to the buffer.
    std::vector<int> boundaries;
    boundaries.reserve ((size_t) list.getNumChildren());

    for (const auto& child : list)
        boundaries.push_back (juce::jlimit (0, length, sliceValue (child)));

    return boundaries;
}

void ZQ_SampleOscillator::rebuildPlayBuffer()
{
    // Message thread. Everything is built aside; only the swap happens under the render lock.
    juce::AudioBuffer<float> fresh;
    // Each rebuild starts from a copy of the loaded audio, so reversals, fades and normalisation
    // never stack across rebuilds.
    fresh.makeCopyOf (*loadedAudio);
    const int length = fresh.getNumSamples();
    const int mode = waveMode.load();

    const auto geometry = computeLoopGeometry (length);
    std::vector<int> newSliceTable = readSliceBoundaries (slices, length);

    if (length > 0)
    {
        // In the chain modes the stored slice list shapes the buffer; a list whose last boundary
        // lies past this sample's end leaves the copy unprocessed.
        if (mode == chainIdx || mode == chainMap)
        {
            // A slice list that belongs to a longer sample is not applied.
            if (length >= lastSliceValue (slices))
                prepareBuffer (fresh, newSliceTable);
        }
        else if (mode == idxSplit || mode == mapSplit || mode == chromatic)
        {
            // In the index and chromatic modes the index slices are regenerated from the slice
            // scale and total first, then read back to shape the buffer.
            updateScaledSlices (length);
            prepareBuffer (fresh, readSliceBoundaries (indexSlices, length));
        }
        else
        {
            // In every other mode the whole buffer is reversed before the loop crossfade, so the
            // blend works on the audio in the order it plays.
            if (cache.enableReverse.load())
                fresh.reverse (0, length);

            if (cache.enableXfade.load() && geometry.loopLength > 0)
                crossfadeRegion (fresh, geometry.crossfadeSource, geometry.crossfadeDestination, geometry.crossfadeLength, 1.0, true);
        }
    }

    // Read after any regeneration above; in other modes it holds whatever the index list already
    // held.
    std::vector<int> newIndexTable = readSliceBoundaries (indexSlices, length);
    const int newIndexEnd = newIndexTable.empty() ? 0 : newIndexTable.back();
    // Clamped here because the share itself is not: 1.5 of 1000 frames gives 1500, stored as 1000.
    const int newStartFrame = toIntSaturated ((double) length * cache.sampleStart.load());
    const int clampedStartFrame = juce::jlimit (0, length, newStartFrame);

    {
        // The buffer, its geometry and its tables all change inside this lock, so a reader holding
        // it sees them all old or all new.
        const juce::ScopedLock sl (*renderLock);
        replacingBuffer = true;

        *playBuffer = std::move (fresh);
        sampleLength = length;
        startFrame = clampedStartFrame;
        loopStartFrame = geometry.loopStart;
        loopLengthFrames = geometry.loopLength;
        loopEndFrame = geometry.loopEnd;
        crossfadeLength = geometry.crossfadeLength;
        crossfadeSource = geometry.crossfadeSource;
        crossfadeDestination = geometry.crossfadeDestination;
        sliceTable.swap (newSliceTable);
        indexSliceTable.swap (newIndexTable);
        indexSlicesEnd = newIndexEnd;

        replacingBuffer = false;
    }

    // The old buffer and tables (now in fresh, newSliceTable, newIndexTable) are freed here,
    // outside the lock.
}

//==============================================================================
namespace
{
// Scales `count` frames from `first` on every channel by gain (ramp), where ramp rises
// linearly from 0 by 1 / count a frame.
template <typename Gain>
void scaleByRamp (juce::AudioBuffer<float>& buffer, int first, int count, Gain gain)
{
    if (count <= 0)
        return;

    // With count 4 the ramp takes 0, 0.25, 0.5 and 0.75, so a fade in never reaches full gain and
    // a fade out ends at 0.25 rather than 0.
    const float step = 1.0f / (float) count;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int k = 0; k < count; ++k)
            data[first + k] *= gain ((float) k * step);
    }
}

void fadeIn (juce::AudioBuffer<float>& buffer, int first, int count)
{
    scaleByRamp (buffer, first, count, [] (float ramp)
                 { return ramp; });
}

void fadeOut (juce::AudioBuffer<float>& buffer, int first, int count)
{
    scaleByRamp (buffer, first, count, [] (float ramp)
                 { return 1.0f - ramp; });
}

// A count of frames from a share of a slice, within 0 .. the slice's length.
int shareOf (int length, double share)
{
    // e.g. 80 frames for a share of 0.1 of an 800-frame slice; a share above 1 gives the whole
    // slice.
    return juce::jlimit (0, length, (int) ((double) length * share));
}
} // namespace

// Blends count frames from source into destination in place on each channel, the source weight
// rising from 0 by scale / count a frame, or falling from 1 when fadeIn is false. With count 4 and
// scale 1 the weights are 0, 0.25, 0.5 and 0.75. A negative position or a count of 0 does nothing,
// and the blend stops at the buffer's end.
void ZQ_SampleOscillator::crossfadeRegion (juce::AudioBuffer<float>& buffer, int source, int destination, int count, double scale, bool fadeIn)
{
    const int length = buffer.getNumSamples();

    if (count <= 0 || source < 0 || destination < 0)
        return;

    const float step = (float) (scale / (double) count);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int k = 0; k < count; ++k)
        {
            if (destination + k >= length || source + k >= length)
                break;

            float w = (float) k * step;

            if (! fadeIn)
                w = 1.0f - w;

            w = juce::jlimit (0.0f, 1.0f, w);
            // Square-root weights make an equal-power blend: the squared weights always sum to 1,
            // so uncorrelated material keeps a steady level across it.
            data[destination + k] = std::sqrt (1.0f - w) * data[destination + k] + std::sqrt (w) * data[source + k];
        }
    }
}

// One gain from the loudest channel is applied to all channels, keeping their balance: a peak of
// 0.5 with level 0.9 gives a gain of 1.8, and a silent region is left as it is.
void ZQ_SampleOscillator::normaliseRegion (juce::AudioBuffer<float>& buffer, float level, int first, int end)
{
    // end is kept at or after first, so a reversed range counts as empty.
    first = juce::jlimit (0, buffer.getNumSamples(), first);
    end = juce::jlimit (first, buffer.getNumSamples(), end);
    const int count = end - first;

    if (count <= 0)
        return;

    float peak = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, first, count));

    if (peak > 0.0f)
        buffer.applyGain (first, count, level / peak);
}

// Shapes the audio between each pair of consecutive boundaries in place according to the fade
// mode, with optional reverse and normalisation. Fewer than two boundaries mean no slice, and a
// fade mode with no case leaves the buffer untouched.
void ZQ_SampleOscillator::prepareBuffer (juce::AudioBuffer<float>& buffer, const std::vector<int>& boundaries) const
{
    // boundaries are clamped to the buffer (readSliceBoundaries); empty or inverted slices are skipped.
    const int numSlices = (int) boundaries.size() - 1;

    if (numSlices < 1)
        return;

    const bool reverse = cache.enableReverse.load();
    const bool normaliseSlices = normalise.load();
    const double edges = cache.fadeEdges.load();
    const double attack = cache.fadeAttack.load();
    const double decay = cache.fadeDecay.load();
    const double xfade = juce::jlimit (0.0, 1.0, cache.loopXfade.load());

    auto reverseSlice = [&] (int start, int end)
    {
        if (reverse)
            buffer.reverse (start, end - start);
    };

    auto normaliseSlice = [&] (int start, int end)
    {
        if (normaliseSlices)
            normaliseRegion (buffer, sliceNormaliseLevel, start, end);
    };

    // Calls work (start, end) for every non-empty slice, first to last.
    auto forEachSlice = [&] (auto work)
    {
        for (int i = 0; i < numSlices; ++i)
        {
            const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

            if (end > start)
                work (start, end);
        }
    };

    switch (fadeMode.load())
    {
        case fadeEdges:
            // Normalises before fading, so the fades lower normalised audio. Both ends fade over
            // the same share; with 1000 frames and a share of 0.6 the fade in covers 0 .. 600 and
            // the fade out 400 .. 1000, and both gains multiply where they overlap.
            forEachSlice ([&] (int start, int end)
                          {
                              const int n = shareOf (end - start, edges);
                              reverseSlice (start, end);
                              normaliseSlice (start, end);
                              fadeIn (buffer, start, n);
                              fadeOut (buffer, end - n, n); });
            break;

        case fadeShape:
            // Fades first and normalises last, so the faded slice's peak is brought to the level.
            forEachSlice ([&] (int start, int end)
                          {
                              const int a = shareOf (end - start, attack);
                              const int d = shareOf (end - start, decay);
                              reverseSlice (start, end);
                              fadeIn (buffer, start, a);
                              fadeOut (buffer, end - d, d);
                              normaliseSlice (start, end); });
            break;

        case fadeEnvelope:
        {
            // The parameters' own single-precision values, as the state holds them.
            const float u = (float) attack;
            // The decay share is reduced by the attack and then taken of the frames attack leaves:
            // a 1000-frame slice with attack 0.2 and decay 0.5 gives a = 200, c = 0.4, d = 320,
            // and frames 520 .. 1000 are silenced.
            const float c = (1.0f - u) * (float) decay;

            forEachSlice ([&] (int start, int end)
                          {
                              const int n = end - start;
                              const int a = juce::jlimit (0, n, (int) ((float) n * u));
                              const int d = juce::jlimit (0, n - a, (int) ((float) (n - a) * c));
                              reverseSlice (start, end);
                              fadeIn (buffer, start, a);
                              fadeOut (buffer, start + a, d);
                              buffer.clear (start + a + d, end - (start + a + d));
                              normaliseSlice (start, end); });
            break;
        }

        // Blends each slice's edge with neighbouring audio, using the loop crossfade share.
        case fadeCrossfade:
        {
            const int length = buffer.getNumSamples();
            const int s0 = boundaries[0], e0 = boundaries[1];

            if (e0 > s0)
            {
                // The first slice begins with the frames that follow its end.
                const int g = (int) ((double) e0 * xfade);
                reverseSlice (s0, e0);

                // g is a share of e0 itself: with e0 1000 and a share of 0.1, g is 100, and the
                // frames from s0 on take frames 1000 .. 1099 at full weight first, sliding back to
                // their own. Skipped when those frames would reach the buffer's end.
                if (e0 + g < length)
                    crossfadeRegion (buffer, e0, s0, g, 1.0, false);

                normaliseSlice (s0, e0);
            }

            // Runs from the last slice down, so slices 2 onward read their predecessor's tail
            // before it is reversed or normalised, while slice 1 reads slice 0 as shaped above.
            for (int i = numSlices - 1; i >= 1; --i)
            {
                const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

                if (end <= start)
                    continue;

                // The slice's last frames blend into the frames just before its start.
                const int d = (int) ((double) (end - start) * xfade);
                reverseSlice (start, end);

                // A slice 2000 .. 3000 with a share of 0.1 gives d = 100, and frames 2900 .. 2999
                // take in frames 1900 .. 1999 with a rising weight; a slice too close to frame 0
                // is left unblended.
                if (start - d > 0)
                    crossfadeRegion (buffer, start - d, end - d, d, 1.0, true);

                normaliseSlice (start, end);
            }
            break;
        }

        default:
            break;
    }
}

// Records the slice scale as SCALED_MAX and, in the index and chromatic modes, rewrites the index
// slices as total equal parts of the scaled length plus a closing boundary. With 1000 frames,
// scale 0.8 and total 4 the values are 0, 200, 400, 600 and 800; a scale above 1 gives boundaries
// past the end, which readSliceBoundaries clamps.
void ZQ_SampleOscillator::updateScaledSlices (int length)
{
    const double scaled = (double) length * cache.sliceScale.load();
    // scaled / length equals the scale itself; an empty sample stores 0 instead of dividing by
    // zero.
    indexSlices.setProperty (ids::SCALED_MAX, length > 0 ? scaled / (double) length : 0.0, nullptr);

    const int mode = waveMode.load();

    if (mode != idxSplit && mode != mapSplit && mode != chromatic)
        return;

    // The total is kept to 1 .. 64 slices, so the list holds 2 .. 65 boundaries.
    const int total = juce::jlimit (1, 64, cache.idxSliceTotal.load());
    indexSlices.removeAllChildren (nullptr);

    for (int j = 0; j < total; ++j)
    {
        const double share = (double) j / (double) total;
        juce::ValueTree slice (ids::SLICE);
        slice.setProperty (ids::PERCENTAGE, share, nullptr);
        slice.setProperty (ids::value, (int) (share * scaled), nullptr);
        indexSlices.appendChild (slice, nullptr);
    }

    juce::ValueTree closing (ids::SLICE);
    closing.setProperty (ids::PERCENTAGE, 1.0, nullptr);
    closing.setProperty (ids::value, (int) scaled, nullptr);
    indexSlices.appendChild (closing, nullptr);
}

//==============================================================================
void ZQ_SampleOscillator::updateWavescanPositions()
{
    // Any thread: only atomics here. The shared vector and OPTIONS are written on the message
    // thread: at once by the tree callbacks, otherwise by the timer's next tick.
    const int length = sampleLength.load();

    // Nothing is staged unless the sample has more than 32 frames and wave-scan mode is on.
    if (length <= 32 || waveMode.load() != waveScan)
        return;

    const int members = getUnisonCount();

    // Each member's position is its frame start as a share of the sample, e.g. frame 12000 of
    // 48000 gives 0.25.
    for (int m = 0; m < members; ++m)
        pendingPositions[(size_t) m] = (float) wavescanFrameStarts[(size_t) m].load() / (float) length;

    // The frame is wavescanSize times 2048 frames, at least 32 and at most the sample, so a size
    // of 0.5 gives 1024.
    int frame = toIntSaturated (cache.wavescanSize.load() * 2048.0);
    frame = frame < 32 ? 32 : std::min (frame, length);
    wavescanFrameLength = frame;
    pendingWavesanLength = (float) frame / (float) length;
    // Marked dirty before waking the message thread, so the tick this triggers publishes these
    // values.
    wavescanDirty = true;
    wakeOnMessageThread();
}

void ZQ_SampleOscillator::publishWavescanPositions()
{
    // The exchange clears the flag while reading it, so several stagings between ticks are
    // published once, with the latest values.
    if (! wavescanDirty.exchange (false))
        return;

    // Copies every slot up to maxUnison, bounded by the vector's size, not only the members in
    // use.
    if (wavescanPositions != nullptr)
        for (size_t m = 0; m < std::min ((size_t) maxUnison, wavescanPositions->size()); ++m)
            (*wavescanPositions)[m] = pendingPositions[m].load();

    options.setProperty (ids.WAVESAN_LENGTH, (double) pendingWavesanLength.load(), nullptr);
}
