// WAV files with the most metadata the check in front of the framework's reader lets through
// (engine/oscillators/sample/SampleOscillatorHelpers.h): the cue points and sample loops of a
// chunk, of which the reader makes six metadata texts each, and the cue labels, notes and
// regions, of which it makes two to eight, all kept with the sample; cue points become slices.
// Each file is a second of mono audio with the feature at its bound (texts filling the file to
// 1 MB or 10 MB), loaded into WAVE A as a chosen file is loaded (its metadata read). Reported per
// case: the wall time of the load, the peak resident memory it added (run each case in a process
// of its own: --benchmark_filter) and the memory it kept allocated. The
// "over" cases are past the bound, as files made to cost were before it: refused at once.
// Run: scripts/build.sh bench quarnel_sample_bench && build/bench/bench/quarnel_sample_bench

#include "BenchSupport.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "wrappers/UserFolders.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
using SampleOscillatorHelpers::maxCuePoints;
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

void runCase (benchmark::State& state, const std::string& bytes)
{
    benchsupport::initialise();
    const auto file = UserFolders::getDocumentsFolder().getChildFile ("bench-input").getChildFile ("in.wav");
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

void add (const std::string& name, std::function<std::string()> make)
{
    benchmark::RegisterBenchmark (name.c_str(), [make] (benchmark::State& state) { runCase (state, make()); })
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

    // Past the bounds.
    add ("over/cuePoints:300000", [] { return wavFile (cueChunk (300000)); });
    add ("over/cueTexts:300000", [] { return wavFile (cueTexts (300000, 8)); });
    return true;
}();
} // namespace

BENCHMARK_MAIN();
