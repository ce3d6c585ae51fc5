/*
 * Test files are assembled in memory: writeChunk frames one RIFF chunk, and writeWav nests fmt,
 * optional smpl and cue, and data chunks inside a RIFF chunk, so sizes and counts can be set to
 * disagree with the bytes present. OscillatorTest builds its state in SetUp in dependency order:
 * folders, then custom data and trees, then GlobalVoice, then the oscillator that takes all of
 * them. TearDown drops the oscillator and deletes the folder.
 */
#pragma once

// Shared fixture of the sample oscillator tests: the program's parameter state, shared trees,
// identifier sets and GlobalVoice, a temporary folder, and writers of WAV, AIFF and slice
// companion files built byte by byte (so tests can make hostile ones).

#include <JuceHeader.h>
#include "TestFolders.h"
#include <gtest/gtest.h>

#include "engine/voice/GlobalVoice.h"
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/SharedTrees.h"
#include "unit/support/NullAudioProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace oscfixture
{
// The bare processor, under the name the sample tests know it by.
using ParameterHost = NullAudioProcessor;

//==============================================================================
// Files made byte by byte.
struct Loop
{
    juce::uint32 start = 0, end = 0;
    juce::uint32 type = 0, fraction = 0, playCount = 0;
    juce::int64 identifier = -1; // -1: the loop's index
};

struct WavSpec
{
    int channels = 1;
    int rate = 44100;
    std::vector<float> frames; // interleaved, written as 16-bit PCM
    bool withSmpl = false;
    juce::uint32 unityNote = 60;
    juce::uint32 pitchFraction = 0;
    std::vector<Loop> loops;
    bool withCue = false;
    juce::uint32 claimedCues = 0; // the count the cue chunk's header claims
    std::vector<juce::uint32> cueOffsets; // the cue records actually present
    juce::int64 claimedDataBytes = -1; // the data chunk's claimed size (-1: the real size)
};

// Writes the four-character id, a little-endian size and the body; a non-negative claimed value
// replaces the real size in the header, so a test can make it disagree with the body.
inline void writeChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body, juce::int64 claimed = -1)
{
    out.write (id, 4);
    out.writeInt ((int) (claimed >= 0 ? claimed : (juce::int64) body.getSize()));
    out.write (body.getData(), body.getSize());
    // An odd-sized body gets one pad byte to keep RIFF's even alignment, and the pad is not
    // counted in the size.
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
}

// Chunks go in the order fmt, smpl, cue, data, inside one RIFF chunk whose size is that of the
// whole WAVE body, pads included.
inline void writeWav (const juce::File& file, const WavSpec& spec)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    juce::MemoryOutputStream fmt;
    // PCM format tag, then channel count, rate, bytes per second and bytes per frame, derived for
    // 16-bit samples: stereo at 44100 gives 176400 bytes per second and 4 bytes per frame.
    fmt.writeShort (1);
    fmt.writeShort ((short) spec.channels);
    fmt.writeInt (spec.rate);
    fmt.writeInt (spec.rate * spec.channels * 2);
    fmt.writeShort ((short) (spec.channels * 2));
    fmt.writeShort (16);
    writeChunk (body, "fmt ", fmt.getMemoryBlock());

    if (spec.withSmpl)
    {
        juce::MemoryOutputStream smpl;
        // Nine header words, the eighth being the loop count from loops.size(), then six words per
        // loop: identifier, type, start, end, fraction and play count, written as given with no
        // check that they fit the frames.
        for (juce::uint32 v : { 0u, 0u, 22675u, spec.unityNote, spec.pitchFraction, 0u, 0u, (juce::uint32) spec.loops.size(), 0u })
            smpl.writeInt ((int) v);
        for (size_t i = 0; i < spec.loops.size(); ++i)
            for (juce::uint32 v : { spec.loops[i].identifier < 0 ? (juce::uint32) i : (juce::uint32) spec.loops[i].identifier, spec.loops[i].type, spec.loops[i].start, spec.loops[i].end, spec.loops[i].fraction, spec.loops[i].playCount })
                smpl.writeInt ((int) v);
        writeChunk (body, "smpl", smpl.getMemoryBlock());
    }

    if (spec.withCue)
    {
        juce::MemoryOutputStream cue;
        // The claimed count is written as given, independent of how many 24-byte records follow,
        // so the two can disagree.
        cue.writeInt ((int) spec.claimedCues);
        for (size_t i = 0; i < spec.cueOffsets.size(); ++i)
        {
            cue.writeInt ((int) i + 1);
            cue.writeInt ((int) i);
            cue.write ("data", 4);
            cue.writeInt (0);
            cue.writeInt (0);
            cue.writeInt ((int) spec.cueOffsets[i]);
        }
        writeChunk (body, "cue ", cue.getMemoryBlock());
    }

    juce::MemoryOutputStream data;
    for (float f : spec.frames)
        data.writeShort ((short) juce::jlimit (-32768, 32767, juce::roundToInt (f * 32767.0f)));
    writeChunk (body, "data", data.getMemoryBlock(), spec.claimedDataBytes);

    juce::MemoryOutputStream riff;
    writeChunk (riff, "RIFF", body.getMemoryBlock());
    file.replaceWithData (riff.getData(), riff.getDataSize());
}

// A mono ramp of n frames whose peak is `peak` (frame i = peak * (i + 1) / n).
inline std::vector<float> ramp (int n, float peak = 0.5f)
{
    std::vector<float> v ((size_t) n);
    // Example: n = 4 and peak 0.5 give 0.125, 0.25, 0.375 and 0.5; the ramp never starts at zero.
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = peak * (float) (i + 1) / (float) n;
    return v;
}

inline void writeAiff (const juce::File& file, const std::vector<float>& frames, int rate, const juce::StringPairArray& metadata)
{
    // Deleted first because a FileOutputStream opened on an existing file appends rather than
    // replaces.
    file.deleteFile();
    juce::AiffAudioFormat format;
    // The writer takes ownership of the stream and finishes the file when it is destroyed at the
    // end of this function.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, metadata, 0));
    juce::AudioBuffer<float> buffer (1, (int) frames.size());
    for (int i = 0; i < (int) frames.size(); ++i)
        buffer.setSample (0, i, frames[(size_t) i]);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// A slice companion record: count and starts big-endian at their offsets, `size` bytes long.
inline void writeOt (const juce::File& file, juce::uint32 count, const std::vector<juce::uint32>& starts, int size = 832, juce::uint8 filler = 0)
{
    // The buffer is at least 832 bytes so every put stays in bounds; only the first size bytes
    // reach the file, so a smaller size cuts off later fields such as the count.
    juce::MemoryBlock block ((size_t) std::max (size, 832), false);
    block.fillWith (filler);
    auto* b = static_cast<juce::uint8*> (block.getData());
    auto put = [b] (int offset, juce::uint32 v)
    {
        b[offset] = (juce::uint8) (v >> 24);
        b[offset + 1] = (juce::uint8) (v >> 16);
        b[offset + 2] = (juce::uint8) (v >> 8);
        b[offset + 3] = (juce::uint8) v;
    };
    // At most 64 starts, 12 bytes apart from offset 58: start 2 lands at 82.
    for (size_t i = 0; i < starts.size() && i < 64; ++i)
        put (58 + 12 * (int) i, starts[i]);
    put (826, count);
    file.replaceWithData (block.getData(), (size_t) size);
}

//==============================================================================
class OscillatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeUniqueTestFolder ("quarnel-osc");
        folder.createDirectory();
        dataFolder = folder.getChildFile ("Data");
        dataFolder.createDirectory();

        juce::ValueTree slices2, indexSlices2;
        // The second pair of slice trees exists only to satisfy this call; the fixture keeps just
        // the first pair. The two sample paths point at files SetUp does not create.
        createDefaultCustomData (customData, options, slices, indexSlices, slices2, indexSlices2, dataFolder, dataFolder.getChildFile ("Presets"), dataFolder.getChildFile ("Themes"), dataFolder.getChildFile ("a.wav"), dataFolder.getChildFile ("b.wav"), folder.getFullPathName());
        customData.setProperty (ids::NORMALIZE1, "0", nullptr); // fades are easier to see without it
        requests = createReceiveData();
        settings = juce::ValueTree ("DATA");
        initOscillatorIds (ids1, ids2);

        playBuffer = std::make_shared<juce::AudioBuffer<float>>();
        positions = std::make_shared<std::vector<float>> (9, 0.0f);
        // GlobalVoice is given the same parameter state and the host's matrix table and index
        // tree, plus 128 zeroed doubles.
        globalVoice = std::make_shared<GlobalVoice> (parameters, customData, std::make_shared<std::vector<double>> (128, 0.0), settings, host.modMatrixTable, host.modMatrixIndex);
        // Built last because it takes the GlobalVoice and every tree set up above.
        osc = makeOscillator (playBuffer);
    }

    void TearDown() override
    {
        osc.reset();
        folder.deleteRecursively();
    }

    // Lets a test make another oscillator on a buffer of its own; it always uses ids1 and index 0
    // with the fixture's shared trees and GlobalVoice.
    std::shared_ptr<ZQ_SampleOscillator> makeOscillator (std::shared_ptr<juce::AudioBuffer<float>> buffer)
    {
        return std::make_shared<ZQ_SampleOscillator> (buffer, parameters, customData, slices, indexSlices, options, dataFolder.getFullPathName(), ids1, globalVoice, 0, requests, positions);
    }

    void setParam (const juce::String& id, float realValue) { host.set (id, realValue); }

    float param (const juce::String& id) const { return parameters->getRawParameterValue (id)->load(); }
    int waveMode() const { return (int) customData[ids::WAV_MODE1]; }
    int refreshCount() const { return (int) customData[ids::WAVE_REFRESH]; }

    std::vector<int> sliceValues (const juce::ValueTree& list) const
    {
        std::vector<int> v;
        for (const auto& c : list)
            v.push_back ((int) c[ids::value]);
        return v;
    }

    // Loads a mono buffer straight into the oscillator (through the state path).
    void loadFrames (const std::vector<float>& frames, int rate = 44100)
    {
        // The floats are copied raw, in the machine's byte order, and carried as Base64 text with
        // channel count, length and rate alongside.
        AudioDataChunk chunk;
        juce::MemoryBlock bytes (frames.size() * sizeof (float));
        std::memcpy (bytes.getData(), frames.data(), bytes.getSize());
        chunk.text = bytes.toBase64Encoding();
        chunk.channels = 1;
        chunk.samples = (int) frames.size();
        chunk.sampleRate = rate;
        // ASSERT_TRUE in this void helper ends only the helper on failure; the calling test
        // carries on unless it checks for fatal failures.
        ASSERT_TRUE (osc->loadFromAudioData (chunk));
    }

    ParameterLayoutHost host;
    juce::File folder, dataFolder;
    // Initialised from host, so host must stay declared before it.
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters = host.parameters;
    juce::ValueTree customData, slices, indexSlices, options, requests, settings;
    OscillatorIds ids1, ids2;
    std::shared_ptr<juce::AudioBuffer<float>> playBuffer;
    std::shared_ptr<std::vector<float>> positions;
    std::shared_ptr<GlobalVoice> globalVoice;
    std::shared_ptr<ZQ_SampleOscillator> osc;
};
} // namespace oscfixture
