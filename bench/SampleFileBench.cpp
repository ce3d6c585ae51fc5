// WAV files with the most metadata the check in front of the framework's reader lets through
// (engine/oscillators/sample/SampleOscillatorHelpers.h): the cue points and sample loops of a
// chunk, of which the reader makes six metadata texts each, and the cue labels, notes and
// regions, of which it makes two to eight, all kept with the sample; cue points become slices.
// Each file is a second of mono audio with the feature at its bound (texts filling the file to
// 1 MB or 10 MB), loaded into WAVE A as a chosen file is loaded (its metadata read). Reported per
// case: the wall time of the load, the peak resident memory it added (run each case in a process
// of its own: --benchmark_filter) and the memory it kept allocated. The steps/ cases hold the
// most records the framework's readers step through one at a time (a few system calls each):
// tiny chunks, items of an information list, empty AIFF chunks. The
// "over" cases are past the bound, as files made to cost were before it: refused at once.
// With QUARNEL_BENCH_FRESH_HEAP set, the allocator is held as in a fresh process (XmlBench.cpp).
// Run: scripts/build.sh bench quarnel_sample_bench && build/bench/bench/quarnel_sample_bench

#include "BenchSupport.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "wrappers/UserFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
using benchsupport::repeated;

using SampleOscillatorHelpers::maxCuePoints;
using SampleOscillatorHelpers::maxSteps;
using SampleOscillatorHelpers::maxCueTexts;
using SampleOscillatorHelpers::maxSampleLoops;

constexpr int frames = 44100;

void le32 (std::string& s, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        s += (char) ((v >> (8 * i)) & 0xff);
}

void le16 (std::string& s, juce::uint32 v)
{
    s += (char) (v & 0xff);
    s += (char) ((v >> 8) & 0xff);
}

void be32 (std::string& s, juce::uint32 v)
{
    for (int i = 3; i >= 0; --i)
        s += (char) ((v >> (8 * i)) & 0xff);
}

std::string chunk (const char* id, const std::string& body)
{
    std::string c (id, 4);
    le32 (c, (juce::uint32) body.size());
    c += body;
    if (body.size() % 2 != 0)
        c += '\0';
    return c;
}

std::string cueChunk (int points)
{
    std::string body;
    le32 (body, (juce::uint32) points);
    for (int i = 0; i < points; ++i)
    {
        for (const auto v : { (juce::uint32) i, (juce::uint32) i, 0x61746164u, 0u, 0u })
            le32 (body, v);
        le32 (body, (juce::uint32) ((juce::int64) i * frames / points));
    }
    return chunk ("cue ", body);
}

std::string samplerChunk (int loops)
{
    std::string body;
    for (const auto v : { 0u, 0u, 22675u, 60u, 0u, 0u, 0u, (juce::uint32) loops, 0u })
        le32 (body, v);
    for (int i = 0; i < loops; ++i)
        for (const auto v : { (juce::uint32) i, 0u, 1000u, 2000u, 0u, 0u })
            le32 (body, v);
    return chunk ("smpl", body);
}

// Labels, notes and regions in turn, their texts `textBytes` long.
std::string cueTexts (int count, size_t textBytes)
{
    std::string body = "adtl";
    const std::string text (textBytes, 'x');

    for (int i = 0; i < count; ++i)
    {
        std::string record;
        le32 (record, (juce::uint32) (i / 3));

        if (i % 3 == 2)
            for (const auto v : { 1000u, 0x20676e72u, 0u, 0u })
                le32 (record, v);

        record += text;
        record += '\0';
        body += chunk (i % 3 == 0 ? "labl" : i % 3 == 1 ? "note" : "ltxt", record);
    }

    return chunk ("LIST", body);
}

// `count` chunks of an unknown kind, each of one byte and its pad byte: the reader steps
// through them one at a time.
std::string tinyChunks (size_t count)
{
    return repeated (chunk ("zzzz", "a"), count);
}

// An information list of `count` items of a type the reader keeps no text of: it steps 8 bytes
// at a time.
std::string infoItems (size_t count)
{
    std::string items;
    le32 (items, 0x5a5a5a5a);
    le32 (items, 1);
    return chunk ("LIST", "INFO" + repeated (items, count));
}

std::string wavFile (const std::string& metadata)
{
    std::string body = "WAVE";
    std::string format;
    for (const auto v : { 1u, 1u })
        le16 (format, v);
    le32 (format, 44100);
    le32 (format, 88200);
    le16 (format, 2);
    le16 (format, 16);
    body += chunk ("fmt ", format);

    std::string audio;
    for (int i = 0; i < frames; ++i)
        le16 (audio, (juce::uint32) (i * 37 % 8000));
    body += chunk ("data", audio) + metadata;

    std::string file = "RIFF";
    le32 (file, (juce::uint32) body.size());
    return file + body;
}

// An AIFF file of a second of mono audio, its common and sound chunks after `count` empty chunks
// of an unknown kind, which the reader steps through one at a time.
std::string aiffFile (size_t count)
{
    std::string empty = "APPL";
    be32 (empty, 0);

    std::string common = "COMM";
    be32 (common, 18);
    common += std::string ("\0\1", 2);
    be32 (common, frames);
    common += std::string ("\0\x10", 2);
    common += std::string ("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);

    std::string sound = "SSND";
    be32 (sound, 8 + 2 * frames);
    be32 (sound, 0);
    be32 (sound, 0);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = (juce::uint32) (i * 37 % 8000);
        sound += (char) ((v >> 8) & 0xff);
        sound += (char) (v & 0xff);
    }

    const auto body = "AIFF" + repeated (empty, count) + common + sound;
    std::string file = "FORM";
    be32 (file, (juce::uint32) body.size());
    return file + body;
}

// The texts' length that fills the file to about `bytes` with `count` texts.
size_t textBytesFor (int count, size_t bytes)
{
    return bytes / (size_t) count;
}

// Bytes allocated and not yet freed (the resident memory misses what reuses freed blocks).
std::int64_t allocatedBytes()
{
    const auto info = mallinfo2();
    return (std::int64_t) (info.uordblks + info.hblkhd);
}

void runCase (benchmark::State& state, const std::string& bytes, const char* name = "in.wav")
{
    // The allocator as in a process that has not yet freed a large block (see XmlBench.cpp).
    if (std::getenv ("QUARNEL_BENCH_FRESH_HEAP") != nullptr)
    {
        mallopt (M_MMAP_THRESHOLD, 128 * 1024);
        mallopt (M_TRIM_THRESHOLD, 128 * 1024);
    }

    benchsupport::initialise();
    const auto file = UserFolders::getDocumentsFolder().getChildFile ("bench-input").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());

    const auto accepted = SampleOscillatorHelpers::metadataChunksFitFile (file);
    auto processor = std::make_unique<QuarnelAudioProcessor>();
    auto& oscillator = *processor->getOscillator (0);
    std::int64_t peak = 0, kept = 0;

    for (auto _ : state)
    {
        benchsupport::pump (1);
        const auto before = benchsupport::residentBytes();
        const auto allocatedBefore = allocatedBytes();
        benchsupport::resetPeak();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        oscillator.loadSample (file, true);

        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        peak = std::max<std::int64_t> (peak, benchsupport::peakBytes() - before);
        kept = allocatedBytes() - allocatedBefore;
    }

    state.counters["peakMB"] = (double) peak / (1024.0 * 1024.0);
    state.counters["keptMB"] = (double) kept / (1024.0 * 1024.0);
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["loaded"] = oscillator.getSampleLength() == frames ? 1 : 0;
    state.counters["metadataKeys"] = oscillator.getMetadata().size();
    state.counters["fileMB"] = (double) bytes.size() / (1024.0 * 1024.0);
}

void add (const std::string& name, std::function<std::string()> make, const char* fileName = "in.wav")
{
    benchmark::RegisterBenchmark (name.c_str(), [make, fileName] (benchmark::State& state) { runCase (state, make(), fileName); })
        ->UseManualTime()
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
}

const bool registered = []
{
    constexpr size_t mb = 1 << 20;

    add ("cuePoints", [] { return wavFile (cueChunk (maxCuePoints)); });
    add ("sampleLoops", [] { return wavFile (samplerChunk (maxSampleLoops)); });

    for (const size_t megabytes : { 1, 10 })
    {
        add ("cueTexts/MB:" + std::to_string (megabytes), [megabytes] { return wavFile (cueTexts (maxCueTexts, textBytesFor (maxCueTexts, megabytes * mb))); });
        add ("all/MB:" + std::to_string (megabytes), [megabytes]
             { return wavFile (cueChunk (maxCuePoints) + samplerChunk (maxSampleLoops) + cueTexts (maxCueTexts, textBytesFor (maxCueTexts, megabytes * mb))); });
    }

    // Records the reader steps through one at a time, up to the bound on them all (the format,
    // data and list chunks among them).
    add ("steps/chunks", [] { return wavFile (tinyChunks ((size_t) maxSteps - 2)); });
    add ("steps/infoItems", [] { return wavFile (infoItems ((size_t) maxSteps - 3)); });
    add ("steps/aiffChunks", [] { return aiffFile ((size_t) maxSteps - 2); }, "in.aif");

    // Past the bounds.
    add ("over/cuePoints:300000", [] { return wavFile (cueChunk (300000)); });
    add ("over/cueTexts:300000", [] { return wavFile (cueTexts (300000, 8)); });
    add ("over/chunks/MB:10", [] { return wavFile (tinyChunks (10 * mb / 10)); });
    add ("over/infoItems/MB:10", [] { return wavFile (infoItems (10 * mb / 8)); });
    add ("over/aiffChunks/MB:10", [] { return aiffFile (10 * mb / 8); }, "in.aif");
    return true;
}();
} // namespace

BENCHMARK_MAIN();
