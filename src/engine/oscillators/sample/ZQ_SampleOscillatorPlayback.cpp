// ZQ_SampleOscillator: the sample player. A voice's play state is set up here at note start,
// on the audio thread under the render lock: only atomics and the swapped-in slice tables are
// read, and nothing allocates.

#include "engine/oscillators/sample/ZQ_SampleOscillator.h"

#include "engine/voice/GlobalVoice.h"
#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "processor/RandomSources.h"

#include <algorithm>
#include <cmath>

using namespace SampleOscillatorHelpers;

namespace
{
// A random value in [0.01, 1) from the sample oscillators' generator.
float drawStartValue() noexcept
{
    // Sets up a voice's play state at note start for each wave mode: where playback starts, which
    // region it plays and where each unison member begins. startPlayState picks the region (the
    // whole sample in cycle mode, a slice of sliceTable or indexSliceTable in the chain and index
    // modes, a wave-scan frame through updateSlice, or the loop region otherwise) and then fills
    // the member positions. setPulseWidth, computeUnisonRatios and updatePanGains derive the pulse
    // end, each member's playback ratio and its pan gains from the cached parameters. updateSlice
    // also stores stacked wave-scan frames in shared atomics and stages them through
    // updateWavescanPositions for publishing on the message thread.
    return RandomSources::draw (RandomSources::Kind::sampleOscillator, 0.01f, 1.0f);
}
} // namespace

// A member outside 0 .. maxUnison - 1 reads as frame 0, here and for the frame end below.
int ZQ_SampleOscillator::getWavescanFrameStart (int member) const noexcept
{
    return juce::isPositiveAndBelow (member, maxUnison) ? wavescanFrameStarts[(size_t) member].load() : 0;
}

int ZQ_SampleOscillator::getWavescanFrameEnd (int member) const noexcept
{
    return juce::isPositiveAndBelow (member, maxUnison) ? wavescanFrameEnds[(size_t) member].load() : 0;
}

//==============================================================================
void ZQ_SampleOscillator::setSliceBounds (SamplePlayState& state, const std::vector<int>& table, int index) const noexcept
{
    // A slice that does not exist plays nothing: its bounds are 0 and 0.
    const int numSlices = (int) table.size() - 1;
    // A table of 5 boundaries holds 4 slices, indices 0 .. 3; index 3 plays from the fourth
    // boundary to the fifth.
    int start = 0, end = 0;

    // (An empty table has numSlices -1, which isPositiveAndBelow would take as a huge limit.)
    if (index >= 0 && index < numSlices)
    {
        start = table[(size_t) index];
        end = table[(size_t) index + 1];
    }

    state.playStart = start;
    state.regionStart = start;
    state.regionEnd = end;
    state.sampleEnd = end;
}

// Scales index plus modulation by the slice count and truncates, clamped to a real slice. With 4
// slices, index 0.6 and modulation 0.1 give trunc(2.8) = 2; index 1 gives 4, clamped to 3; a
// negative or NaN result gives 0.
int ZQ_SampleOscillator::pickIndexedSlice (const std::vector<int>& table, double index, double modulation) const noexcept
{
    const int numSlices = (int) table.size() - 1;

    if (numSlices < 1)
        return 0;

    const double n = (double) (float) numSlices;
    const double chosen = std::trunc (n * index + n * modulation);

    if (! (chosen > 0.0)) // also NaN
        return 0;

    return (int) std::min (chosen, (double) (numSlices - 1));
}

// Takes the state by value and returns the filled copy: the wave mode decides the region, then
// each unison member gets a start position.
SamplePlayState ZQ_SampleOscillator::startPlayState (SamplePlayState state)
{
    const int length = sampleLength.load();
    const int mode = waveMode.load();
    const int members = getUnisonCount();
    const bool sync = cache.uniSync.load();

    state.pitchNote = state.note;

    switch (mode)
    {
        case cycle:
            state.playStart = 0;
            state.regionStart = 0;
            state.regionEnd = length;
            state.sampleEnd = length;
            break;

        case chainIdx:
            state.sliceIndex = pickIndexedSlice (sliceTable, cache.sliceIndexA.load(), state.indexModulation);
            setSliceBounds (state, sliceTable, state.sliceIndex);
            break;

        case chainMap:
            // The pitch stays at note 60 for every slice, and note 36 maps to slice 0, note 37 to
            // slice 1; notes with no slice get bounds 0 .. 0.
            state.pitchNote = 60;
            state.sliceIndex = state.note - 36;
            setSliceBounds (state, sliceTable, state.sliceIndex);
            break;

        case idxSplit:
            state.sliceIndex = pickIndexedSlice (indexSliceTable, cache.sliceIndexB.load(), state.indexModulation);
            setSliceBounds (state, indexSliceTable, state.sliceIndex);
            break;

        case mapSplit:
        case chromatic:
        {
            if (mode == mapSplit)
                state.pitchNote = 60;

            const int numSlices = (int) indexSliceTable.size() - 1;

            if (numSlices < 1)
            {
                state.sliceIndex = 0;
                setSliceBounds (state, indexSliceTable, -1);
                break;
            }

            // Wraps the note around the slice count, also below 60: with 4 slices, note 58 gives
            // (-2 % 4 + 4) % 4 = 2.
            state.sliceIndex = ((state.note - 60) % numSlices + numSlices) % numSlices;
            setSliceBounds (state, indexSliceTable, state.sliceIndex);
            break;
        }

        case waveScan:
            updateSlice (state);
            break;

        default:
        {
            // In the remaining modes the loop bounds the region and the modulated start is clamped
            // to 0 .. loop end: a start frame of 12000 with range 12000 and modulation -0.5 starts
            // at 6000.
            const int loopEnd = loopEndFrame.load();
            state.regionStart = loopStartFrame.load();
            state.regionEnd = loopEnd;
            state.sampleEnd = length;
            const int offset = toIntSaturated ((double) startModulationRange.load() * state.startModulation);
            const auto start = (std::int64_t) offset + startFrame.load();
            state.playStart = (int) juce::jlimit<std::int64_t> (0, std::max (0, loopEnd), start);
            break;
        }
    }

    state.positions[0] = state.playStart;

    if (mode == cycle)
    {
        for (int m = 1; m < members; ++m)
        {
            if (sync)
            {
                // A short sample must not start a member before its first frame.
                const float r = drawStartValue();
                // With r 0.5 and 1000 frames the member starts at frame 498.
                state.positions[(size_t) m] = std::max (0, toIntSaturated ((double) (r * (float) length) - 2.0));
            }
            else
            {
                state.positions[(size_t) m] = state.playStart;
            }
        }
    }
    else if (mode == waveScan && cache.wavescanStack.load())
    {
        // Each member starts at its own stacked frame, member 0 included, replacing the play start
        // set above.
        for (int m = 0; m < members; ++m)
            state.positions[(size_t) m] = wavescanFrameStarts[(size_t) m].load();
    }
    else
    {
        // One random offset for the whole note, drawn also when there is a single member.
        const int offset = (int) (drawStartValue() * 10000.0);

        // The offset lies in 100 .. 9999 frames and is added only with unison sync.
        for (int m = 1; m < members; ++m)
            state.positions[(size_t) m] = sync ? (double) state.playStart + offset : (double) state.playStart;
    }

    return state;
}

// Places the note's wave-scan frame at the modulated start and, with stacking, one frame per
// member spread across the rest of the sample. Below 32 frames the state is left as it came.
void ZQ_SampleOscillator::updateSlice (SamplePlayState& state)
{
    const int length = sampleLength.load();

    if (length < 32)
        return;

    const int members = getUnisonCount();

    int frame = toIntSaturated (cache.wavescanSize.load() * 2048.0);
    frame = frame < 32 ? 32 : std::min (frame, length);

    // The modulated start stays inside the sample, so the frame (and every stacked frame)
    // lies within the playback buffer.
    const int offset = toIntSaturated ((double) startModulationRange.load() * state.startModulation);
    const auto unclamped = (std::int64_t) offset + startFrame.load();
    // Capped at length - frame so the whole frame fits in the sample.
    const int start = (int) juce::jlimit<std::int64_t> (0, length - frame, unclamped);

    // The spread share of what lies after the start is split evenly between members: 48000 frames,
    // start 8000, spread 0.5 and 4 members give a step of 5000.
    const int step = (int) ((float) (length - start) * (float) juce::jlimit (0.0, 1.0, cache.wavescanSpread.load())) / members;

    wavescanFrameLength = frame;
    state.frameLength = (float) frame;
    state.playStart = start;
    state.regionStart = start;
    state.regionEnd = (int) ((float) start + (float) frame);
    state.sampleEnd = state.regionEnd;

    if (cache.wavescanStack.load())
    {
        for (int m = 0; m < members; ++m)
        {
            const int first = start + m * step;
            // A member whose frame would reach the sample's end falls back to the base frame.
            const bool fits = first + frame < length;
            wavescanFrameStarts[(size_t) m] = fits ? first : start;
            wavescanFrameEnds[(size_t) m] = fits ? first + frame : start + frame;
        }
    }

    // Stages the new starts as shared positions for the next publish.
    updateWavescanPositions();
}

void ZQ_SampleOscillator::setPulseWidth (double width, SamplePlayState& state) const noexcept
{
    // A NaN or infinite width reads as 1; any other is kept to 0 .. 1. With 1000 frames and width
    // 0.5, cycle mode ends the pulse at frame 500, wave scan halfway through its frame, lofiOsc
    // stores the share itself, and other modes use the sample length.
    const double w = std::isfinite (width) ? juce::jlimit (0.0, 1.0, width) : 1.0;
    const int length = sampleLength.load();

    switch (waveMode.load())
    {
        case cycle:
            state.pulseEnd = (int) ((double) length * w);
            break;

        case waveScan:
            state.pulseEnd = state.playStart + (int) ((double) (state.regionEnd - state.playStart) * w);
            break;

        case lofiOsc:
            state.pulseEnd = w;
            break;

        default:
            state.pulseEnd = length;
            break;
    }
}

// Fills each member's playback ratio from its pitch in semitones. In unison modes 2 .. 9 the
// member's interval is added; otherwise odd members rise by m times detune and even ones fall by
// (m - 1) times detune, so with detune 0.1 members 1 to 4 get +0.1, -0.1, +0.3 and -0.3. 12
// semitones give a ratio of 2; the lofi mode adds 32 semitones and skips rate and pitchRate.
void ZQ_SampleOscillator::computeUnisonRatios (float pitch, float rate, SamplePlayState& state, double detune) const noexcept
{
    const bool lofi = waveMode.load() == lofiOsc;
    const int members = getUnisonCount();
    const int mode = unisonMode.load();
    const bool intervals = mode >= 2 && mode <= 9; // anything else plays as the first mode (detuned unison)
    const double pitchRate = globalVoice != nullptr ? globalVoice->pitchRate.load() : 1.0;

    const float p = lofi ? pitch + 32.0f : pitch;

    for (int m = 0; m < members; ++m)
    {
        float semitones;

        if (intervals)
            semitones = p + (globalVoice != nullptr ? globalVoice->getUnisonInterval (mode, m) : 0.0f);
        else if (m == 0)
            semitones = p;
        else if ((m & 1) != 0)
            semitones = (float) ((double) p + (double) m * detune);
        else
            semitones = (float) ((double) p - (double) (m - 1) * detune);

        const float ratio = std::pow (2.0f, semitones / 12.0f);
        state.ratios[(size_t) m] = lofi ? (double) ratio : (double) (ratio * rate) * pitchRate;
    }
}

// Lays members out in mirrored left/right pairs set by the spread s; odd counts above 3 first get
// a centred member at full gain. With 5 members and s = 1 the gains are (1, 1), (0.5, 0.5), (0.5,
// 0.5), (1, 0) and (0, 1). Each gain is stored at a hundredth.
void ZQ_SampleOscillator::updatePanGains() noexcept
{
    // Any thread (UNI_AMT / UNI_SPREAD callbacks); atomics read by the voices.
    const double s = cache.uniSpread.load();
    const int members = getUnisonCount();

    double left[maxUnison] {}, right[maxUnison] {};
    int next = 0;

    auto add = [&] (double l, double r)
    {
        left[next] = l;
        right[next] = r;
        ++next;
    };

    auto pair = [&] (double share)
    {
        add (1.0 - share, share);
        add (share, 1.0 - share);
    };

    if ((members & 1) != 0 && members > 1 && members != 3)
        add (1.0, 1.0);

    switch (members)
    {
        case 1:
            add (1.0, 1.0);
            break;
        case 2:
            add (s, 1.0 - s);
            add (1.0 - s, s);
            break;
        case 3:
            add (s, s);
            add (1.0 - s, s);
            add (s, 1.0 - s);
            break;
        case 4:
        case 5:
            pair (s * 0.5);
            add (s, 1.0 - s);
            add (1.0 - s, s);
            break;
        case 6:
        case 7:
            pair (0.33 * s);
            pair (0.66 * s);
            add (s, 1.0 - s);
            add (1.0 - s, s);
            break;
        case 8:
        case 9:
            pair (0.25 * s);
            pair (0.5 * s);
            pair (0.75 * s);
            add (s, 1.0 - s);
            add (1.0 - s, s);
            break;
        default:
            break;
    }

    for (int m = 0; m < next; ++m)
    {
        leftGains[(size_t) m] = left[m] * 0.01;
        rightGains[(size_t) m] = right[m] * 0.01;
    }
}
