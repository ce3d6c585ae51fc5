// ZQ_SampleOscillator: the parameter cache, the listener callbacks, the rebuild of the playback
// buffer with its slice tables, and the wave-scan positions.

#include "engine/oscillators/sample/ZQ_SampleOscillator.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/Identifiers.h"

#include <algorithm>
#include <cmath>

using namespace SampleOscillatorHelpers;

enum class ZQ_SampleOscillator::Param
{
    sampleStart,
    loopStart,
    loopLength,
    loopXfade,
    enableReverse,
    enableXfade,
    enableLoop,
    fadeAttack,
    fadeDecay,
    fadeEdges,
    sliceScale,
    idxSliceTotal,
    uniAmt,
    uniSpread,
    uniDetune,
    pulseWidth,
    pulseWidthMod,
    fineTune,
    semitone,
    volAttack,
    volDecay,
    volSustain,
    volRelease,
    volScale,
    volShape,
    volLoopMode,
    uniSync,
    triOscFmPure,
    veloVol,
    triOscVolSin,
    triOscVolSaw,
    triOscVolSqu,
    triOscVolSub,
    triOscMaster,
    filterMix,
    sliceIndexA,
    sliceIndexB,
    triOscFmFreq,
    triOscFmVol,
    triOscPhaSin,
    triOscPhaSaw,
    triOscPhaSqu,
    wavescanSize,
    wavescanSpread,
    wavescanStack
};

void ZQ_SampleOscillator::buildParameterTable()
{
    const std::pair<juce::String, Param> table[] = {
        { ids.SAMPLE_START, Param::sampleStart },
        { ids.LOOP_START, Param::loopStart },
        { ids.LOOP_LENGTH, Param::loopLength },
        { ids.LOOP_XFADE, Param::loopXfade },
        { ids.ENABLE_REVERSE, Param::enableReverse },
        { ids.ENABLE_XFADE, Param::enableXfade },
        { ids.ENABLE_LOOP, Param::enableLoop },
        { ids.FADE_ATTACK, Param::fadeAttack },
        { ids.FADE_DECAY, Param::fadeDecay },
        { ids.FADE_EDGES, Param::fadeEdges },
        { ids.SLICE_SCALE, Param::sliceScale },
        { ids.IDX_SLICE_TOTAL, Param::idxSliceTotal },
        { ids.UNI_AMT, Param::uniAmt },
        { ids.UNI_SPREAD, Param::uniSpread },
        { ids.UNI_DETUNE, Param::uniDetune },
        { ids.PULSE_WIDTH, Param::pulseWidth },
        { ids.PULSE_WIDTH_MOD, Param::pulseWidthMod },
        { ids.FINE_TUNE, Param::fineTune },
        { ids.SEMITONE, Param::semitone },
        { ids.VOL_ATTACK, Param::volAttack },
        { ids.VOL_DECAY, Param::volDecay },
        { ids.VOL_SUSTAIN, Param::volSustain },
        { ids.VOL_RELEASE, Param::volRelease },
        { ids.VOL_SCALE, Param::volScale },
        { ids.VOL_SHAPE, Param::volShape },
        { ids.VOL_LOOP_MODE, Param::volLoopMode },
        { ids.UNI_SYNC, Param::uniSync },
        { ids.TRIOSC_FM_PURE, Param::triOscFmPure },
        { ids.VELO_VOL, Param::veloVol },
        { ids.TRIOSC_VOL_SIN, Param::triOscVolSin },
        { ids.TRIOSC_VOL_SAW, Param::triOscVolSaw },
        { ids.TRIOSC_VOL_SQU, Param::triOscVolSqu },
        { ids.TRIOSC_VOL_SUB, Param::triOscVolSub },
        { ids.TRIOSC_MASTER, Param::triOscMaster },
        { ids.FILTER_MIX, Param::filterMix },
        { ids.SLICE_INDEXA, Param::sliceIndexA },
        { ids.SLICE_INDEXB, Param::sliceIndexB },
        { ids.TRIOSC_FM_FREQ, Param::triOscFmFreq },
        { ids.TRIOSC_FM_VOL, Param::triOscFmVol },
        { ids.TRIOSC_PHA_SIN, Param::triOscPhaSin },
        { ids.TRIOSC_PHA_SAW, Param::triOscPhaSaw },
        { ids.TRIOSC_PHA_SQU, Param::triOscPhaSqu },
        { ids.WAVESCAN_SIZE, Param::wavescanSize },
        { ids.WAVESCAN_SPREAD.toString(), Param::wavescanSpread },
        { ids.WAVESCAN_STACK.toString(), Param::wavescanStack },
    };

    for (const auto& entry : table)
    {
        if (entry.first.isEmpty())
            continue;

        parameterTable.emplace (entry.first, entry.second);
        listenedIds.add (entry.first);
    }
}

void ZQ_SampleOscillator::initialiseCaches()
{
    // Values as the parameter state holds them now; later changes arrive through parameterChanged.
    for (const auto& entry : parameterTable)
        if (auto* value = parameters->getRawParameterValue (entry.first))
            storeParameter (entry.second, value->load());

    waveMode = (int) customData.getProperty (waveModeId, 1);
    fadeMode = (int) customData.getProperty (fadeModeId, 1);
    unisonMode = (int) customData.getProperty (uniModeId, 1);
    normalise = (bool) customData.getProperty (normaliseId, true);
    rootNote = juce::jlimit (0, 127, (int) customData.getProperty (rootNoteId, 60));
}

void ZQ_SampleOscillator::storeParameter (Param which, float value) noexcept
{
    const double v = value;
    const bool on = value != 0.0f;
    auto& c = cache;

    switch (which)
    {
        case Param::sampleStart:
            c.sampleStart = v;
            break;
        case Param::loopStart:
            c.loopStart = v;
            break;
        case Param::loopLength:
            c.loopLength = v;
            break;
        case Param::loopXfade:
            c.loopXfade = v;
            break;
        case Param::enableReverse:
            c.enableReverse = on;
            break;
        case Param::enableXfade:
            c.enableXfade = on;
            break;
        case Param::enableLoop:
            c.enableLoop = on;
            break;
        case Param::fadeAttack:
            c.fadeAttack = v;
            break;
        case Param::fadeDecay:
            c.fadeDecay = v;
            break;
        case Param::fadeEdges:
            c.fadeEdges = v;
            break;
        case Param::sliceScale:
            c.sliceScale = v;
            break;
        case Param::idxSliceTotal:
            c.idxSliceTotal = toIntSaturated (v);
            break;
        case Param::uniAmt:
            c.uniAmt = toIntSaturated (v);
            break;
        case Param::uniSpread:
            c.uniSpread = v;
            break;
        case Param::uniDetune:
            c.uniDetune = v;
            break;
        case Param::pulseWidth:
            c.pulseWidth = v;
            break;
        case Param::pulseWidthMod:
            c.pulseWidthMod = v;
            break;
        case Param::fineTune:
            c.fineTune = v;
            break;
        case Param::semitone:
            c.semitone = toIntSaturated (v);
            break;
        case Param::volAttack:
            c.volAttack = v;
            break;
        case Param::volDecay:
            c.volDecay = v;
            break;
        case Param::volSustain:
            c.volSustain = v;
            break;
        case Param::volRelease:
            c.volRelease = v;
            break;
        case Param::volScale:
            c.volScale = v;
            break;
        case Param::volShape:
            c.volShape = v;
            break;
        case Param::volLoopMode:
            c.volLoopMode = on;
            break;
        case Param::uniSync:
            c.uniSync = on;
            break;
        case Param::triOscFmPure:
            c.triOscFmPure = on;
            break;
        case Param::veloVol:
            c.veloVol = value;
            break;
        case Param::triOscVolSin:
            c.triOscVolSin = value;
            break;
        case Param::triOscVolSaw:
            c.triOscVolSaw = value;
            break;
        case Param::triOscVolSqu:
            c.triOscVolSqu = value;
            break;
        case Param::triOscVolSub:
            c.triOscVolSub = value;
            break;
        case Param::triOscMaster:
            c.triOscMaster = value;
            break;
        case Param::filterMix:
            c.filterMix = v;
            c.filterMixInverse = 1.0 - v;
            break;
        case Param::sliceIndexA:
            c.sliceIndexA = v;
            break;
        case Param::sliceIndexB:
            c.sliceIndexB = v;
            break;
        case Param::triOscFmFreq:
            c.triOscFmFreq = v;
            break;
        case Param::triOscFmVol:
            c.triOscFmVol = v;
            break;
        case Param::triOscPhaSin:
            c.triOscPhaSin = v;
            break;
        case Param::triOscPhaSaw:
            c.triOscPhaSaw = v;
            break;
        case Param::triOscPhaSqu:
            c.triOscPhaSqu = v;
            break;
        case Param::wavescanSize:
            c.wavescanSize = v;
            break;
        case Param::wavescanSpread:
            c.wavescanSpread = v;
            break;
        case Param::wavescanStack:
            c.wavescanStack = on;
            break;
    }
}

//==============================================================================
void ZQ_SampleOscillator::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: stores values and arms the rebuild countdown; nothing here allocates or locks.
    const auto found = parameterTable.find (parameterID);

    if (found == parameterTable.end())
        return;

    const auto which = found->second;
    storeParameter (which, newValue);

    switch (which)
    {
        case Param::sampleStart:
        {
            const int start = toIntSaturated ((double) sampleLength.load() * (double) newValue);
            startFrame = start;
            startModulationRange = std::min ((float) (loopEndFrame.load() - start), (float) start);
            break;
        }

        case Param::loopStart:
        case Param::loopLength:
        case Param::loopXfade:
        case Param::enableReverse:
        case Param::enableXfade:
        case Param::enableLoop:
        case Param::fadeAttack:
        case Param::fadeDecay:
        case Param::fadeEdges:
        case Param::sliceScale:
        case Param::idxSliceTotal:
            requestRebuild();
            break;

        case Param::uniAmt:
        case Param::uniSpread:
            updatePanGains();
            break;

        case Param::wavescanSize:
        case Param::wavescanSpread:
        case Param::wavescanStack:
            updateWavescanPositions();
            break;

        default:
            break;
    }
}

void ZQ_SampleOscillator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == fadeModeId)
    {
        fadeMode = (int) customData.getProperty (fadeModeId);
        requestRebuild();
    }
    else if (property == normaliseId)
    {
        normalise = (bool) customData.getProperty (normaliseId);
        rebuildPlayBuffer();
    }
    else if (property == waveModeId)
    {
        waveMode = (int) customData.getProperty (waveModeId);
        rebuildPlayBuffer();
        updateWavescanPositions();
        publishWavescanPositions();
    }
    else if (property == uniModeId)
    {
        unisonMode = (int) customData.getProperty (uniModeId);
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
        rootNote = juce::jlimit (0, 127, (int) customData.getProperty (rootNoteId));
    }
}

void ZQ_SampleOscillator::timerCallback()
{
    publishWavescanPositions();

    int ticks = rebuildTicks.load();

    if (ticks < 0)
        return;

    if (ticks < rebuildTickLimit)
    {
        rebuildTicks.compare_exchange_strong (ticks, ticks + 1);
        return;
    }

    // A change that arrives meanwhile resets the count and wins.
    if (rebuildTicks.compare_exchange_strong (ticks, -1))
    {
        rebuildPlayBuffer();
        sendWaveRefresh();
    }
}

//==============================================================================
ZQ_SampleOscillator::LoopGeometry ZQ_SampleOscillator::computeLoopGeometry (int length) const noexcept
{
    LoopGeometry g;
    const double loopStartShare = juce::jlimit (0.0, 1.0, cache.loopStart.load());
    const double loopLengthShare = juce::jlimit (0.0, 1.0, cache.loopLength.load());
    const double startShare = juce::jlimit (0.0, 1.0, cache.sampleStart.load());
    const double xfadeShare = juce::jlimit (0.0, 1.0, cache.loopXfade.load());

    g.loopStart = juce::jlimit (0, length, (int) ((double) length * loopStartShare));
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
// A slice's "value" as an int: text and ints as the framework converts them, doubles
// truncated with saturation.
int sliceValue (const juce::ValueTree& slice)
{
    const auto& v = slice.getProperty (ids::value);
    return v.isDouble() ? toIntSaturated ((double) v) : (int) v;
}
} // namespace

int ZQ_SampleOscillator::lastSliceValue (const juce::ValueTree& list)
{
    const int n = list.getNumChildren();
    return n > 0 ? sliceValue (list.getChild (n - 1)) : 0;
}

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
    fresh.makeCopyOf (*loadedAudio);
    const int length = fresh.getNumSamples();
    const int mode = waveMode.load();

    const auto geometry = computeLoopGeometry (length);
    std::vector<int> newSliceTable = readSliceBoundaries (slices, length);

    if (length > 0)
    {
        if (mode == chainIdx || mode == chainMap)
        {
            // A slice list that belongs to a longer sample is not applied.
            if (length >= lastSliceValue (slices))
                prepareBuffer (fresh, newSliceTable);
        }
        else if (mode == idxSplit || mode == mapSplit || mode == chromatic)
        {
            updateScaledSlices (length);
            prepareBuffer (fresh, readSliceBoundaries (indexSlices, length));
        }
        else
        {
            if (cache.enableReverse.load())
                fresh.reverse (0, length);

            if (cache.enableXfade.load() && geometry.loopLength > 0)
                crossfadeRegion (fresh, geometry.crossfadeSource, geometry.crossfadeDestination, geometry.crossfadeLength, 1.0, true);
        }
    }

    std::vector<int> newIndexTable = readSliceBoundaries (indexSlices, length);
    const int newIndexEnd = newIndexTable.empty() ? 0 : newIndexTable.back();
    const int newStartFrame = toIntSaturated ((double) length * cache.sampleStart.load());
    const int clampedStartFrame = juce::jlimit (0, length, newStartFrame);

    {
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
void fadeIn (juce::AudioBuffer<float>& buffer, int first, int count)
{
    if (count <= 0)
        return;

    const float step = 1.0f / (float) count;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int k = 0; k < count; ++k)
            data[first + k] *= (float) k * step;
    }
}

void fadeOut (juce::AudioBuffer<float>& buffer, int first, int count)
{
    if (count <= 0)
        return;

    const float step = 1.0f / (float) count;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int k = 0; k < count; ++k)
            data[first + k] *= 1.0f - (float) k * step;
    }
}

// A count of frames from a share of a slice, within 0 .. the slice's length.
int shareOf (int length, double share)
{
    return juce::jlimit (0, length, (int) ((double) length * share));
}
} // namespace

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
            data[destination + k] = std::sqrt (1.0f - w) * data[destination + k] + std::sqrt (w) * data[source + k];
        }
    }
}

void ZQ_SampleOscillator::normaliseRegion (juce::AudioBuffer<float>& buffer, float level, int first, int end)
{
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

    switch (fadeMode.load())
    {
        case fadeEdges:
            for (int i = 0; i < numSlices; ++i)
            {
                const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

                if (end <= start)
                    continue;

                const int n = shareOf (end - start, edges);
                reverseSlice (start, end);
                normaliseSlice (start, end);
                fadeIn (buffer, start, n);
                fadeOut (buffer, end - n, n);
            }
            break;

        case fadeShape:
            for (int i = 0; i < numSlices; ++i)
            {
                const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

                if (end <= start)
                    continue;

                const int a = shareOf (end - start, attack);
                const int d = shareOf (end - start, decay);
                reverseSlice (start, end);
                fadeIn (buffer, start, a);
                fadeOut (buffer, end - d, d);
                normaliseSlice (start, end);
            }
            break;

        case fadeEnvelope:
        {
            // The parameters' own single-precision values, as the state holds them.
            const float u = (float) attack;
            const float c = (1.0f - u) * (float) decay;

            for (int i = 0; i < numSlices; ++i)
            {
                const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

                if (end <= start)
                    continue;

                const int n = end - start;
                const int a = juce::jlimit (0, n, (int) ((float) n * u));
                const int d = juce::jlimit (0, n - a, (int) ((float) (n - a) * c));
                reverseSlice (start, end);
                fadeIn (buffer, start, a);
                fadeOut (buffer, start + a, d);
                buffer.clear (start + a + d, end - (start + a + d));
                normaliseSlice (start, end);
            }
            break;
        }

        case fadeCrossfade:
        {
            const int length = buffer.getNumSamples();
            const int s0 = boundaries[0], e0 = boundaries[1];

            if (e0 > s0)
            {
                // The first slice begins with the frames that follow its end.
                const int g = (int) ((double) e0 * xfade);
                reverseSlice (s0, e0);

                if (e0 + g < length)
                    crossfadeRegion (buffer, e0, s0, g, 1.0, false);

                normaliseSlice (s0, e0);
            }

            for (int i = numSlices - 1; i >= 1; --i)
            {
                const int start = boundaries[(size_t) i], end = boundaries[(size_t) i + 1];

                if (end <= start)
                    continue;

                // The slice's last frames blend into the frames just before its start.
                const int d = (int) ((double) (end - start) * xfade);
                reverseSlice (start, end);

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

void ZQ_SampleOscillator::updateScaledSlices (int length)
{
    const double scaled = (double) length * cache.sliceScale.load();
    indexSlices.setProperty (ids::SCALED_MAX, length > 0 ? scaled / (double) length : 0.0, nullptr);

    const int mode = waveMode.load();

    if (mode != idxSplit && mode != mapSplit && mode != chromatic)
        return;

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

    if (length <= 32 || waveMode.load() != waveScan)
        return;

    const int members = getUnisonCount();

    for (int m = 0; m < members; ++m)
        pendingPositions[(size_t) m] = (float) wavescanFrameStarts[(size_t) m].load() / (float) length;

    int frame = toIntSaturated (cache.wavescanSize.load() * 2048.0);
    frame = frame < 32 ? 32 : std::min (frame, length);
    wavescanFrameLength = frame;
    pendingWavesanLength = (float) frame / (float) length;
    wavescanDirty = true;
}

void ZQ_SampleOscillator::publishWavescanPositions()
{
    if (! wavescanDirty.exchange (false))
        return;

    if (wavescanPositions != nullptr)
        for (size_t m = 0; m < std::min ((size_t) maxUnison, wavescanPositions->size()); ++m)
            (*wavescanPositions)[m] = pendingPositions[m].load();

    options.setProperty (ids.WAVESAN_LENGTH, (double) pendingWavesanLength.load(), nullptr);
}
