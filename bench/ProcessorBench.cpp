// The real processor rendered offline at 48 kHz, as a host's audio callback drives it.
// Counters: rt_share = processing time / audio time (the share of one core that real-time
// playback needs), per_voice_sample = processing time / (sounding voices x samples).
//
// Run through scripts/bench.sh, which prints the medians as one table.

#include "BenchSupport.h"
#include "editor/QuarnelAudioProcessorEditor.h"
#include <chrono>

#include "engine/modulation/ModulationIndices.h"
#include "processor/Identifiers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace
{
using benchsupport::Rig;

void addCounters (benchmark::State& state, const Rig& rig, int voices)
{
    // The audio that the iterations rendered: for example, 1,000 blocks of 512 samples at 48 kHz
    // are about 10.67 s. As a rate, the counter is divided by the elapsed time, and kInvert turns
    // it into elapsed time per audio second, so 0.107 s of work gives rt_share 0.01.
    const double audioSeconds = (double) state.iterations() * rig.getBlockSize() / benchsupport::sampleRate;
    state.counters["rt_share"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = voices;

    // Only cases with sounding voices get this counter. The table reads the missing counter as 0
    // and leaves the per-voice cell empty, so idle and the global effects show none.
    if (voices > 0)
        state.counters["per_voice_sample"] = benchmark::Counter ((double) state.iterations() * rig.getBlockSize() * voices,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One renderBlock per iteration. The counters are added after the loop, once state.iterations()
// holds the final count that both rates are built from.
void renderLoop (benchmark::State& state, Rig& rig, int voices)
{
    for (auto _ : state)
        rig.renderBlock();

    addCounters (state, rig, voices);
}

//==============================================================================
void idle (benchmark::State& state)
{
    // The block size comes from the first argument (256 or 512 through blockSizes). holdNotes (0)
    // starts no notes, so this is the floor the table's "x idle" column divides by.
    Rig rig ((int) state.range (0));
    rig.holdNotes (0);
    renderLoop (state, rig, 0);
}

void defaultPreset (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    // The voice count passed to the counters is what holdNotes returns, not the requested note
    // count.
    const int voices = rig.holdNotes ((int) state.range (1));
    renderLoop (state, rig, voices);
}

// Both oscillators in POLY with unison 9, the filters in series with modulated cutoffs, every
// voice effect at work and about 20 matrix amounts.
void heavyPatch (benchmark::State& state)
{
    Rig rig ((int) state.range (0));

    for (const auto& id : { ids::WAV_MODE1, ids::WAV_MODE2 })
        rig.setProperty (id, "1");

    rig.setParameter (ids::UNI_AMT1, 9.0f);
    rig.setParameter (ids::UNI_AMT2, 9.0f);
    rig.setProperty (ids::FILTER_ROUTING, "1");
    rig.setProperty (ids::VOICE_FX_ORDER, "1");
    rig.setParameter (ids::DECIMATE_AMT, 0.5f);
    rig.setParameter (ids::RED_MIX, 0.7f);
    rig.setParameter (ids::RED_BIT, 0.5f);
    rig.setParameter (ids::SATURATION, 0.6f);
    rig.setParameter (ids::FIL_DRIVE, 0.5f);
    rig.setParameter (ids::NOISE_LEVEL1, 0.1f);
    rig.setParameter (ids::NOISE_LEVEL2, 0.1f);

    using namespace ModSource;
    using namespace ModDestination;
    const std::pair<int, int> amounts[] = {
        { lfo1, cut1 },
        { lfo2, cut2 },
        { filterEnvelope, cut1 },
        { filterEnvelope, cut2 },
        { velocity, volume },
        { key, cut1 },
        { modWheel, reso1 },
        { lfo3, pitch1 },
        { lfo4, pitch2 },
        { envelope3, oscMix },
        { envelope4, filterMix },
        { noise, saturation },
        { lfo1, bitReduction },
        { lfo2, detune1 },
        { lfo3, detune2 },
        { aftertouch, start1 },
        { lfo4, pulseWidth1 },
        { envelope3, decimateAmount },
        { lfo1, freqLfo3 },
        { constant, levelLfo1 },
    };

    // Each matrix amount is addressed by a parameter id built from the two indices, for example
    // source 3 and destination 7 give "MATRIX_3_7"; every listed pair is set to 0.4.
    for (const auto& [source, destination] : amounts)
        rig.setParameter ("MATRIX_" + juce::String (source) + "_" + juce::String (destination), 0.4f);

    const int voices = rig.holdNotes (64);
    renderLoop (state, rig, voices);
}

void waveScan (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    rig.setProperty (ids::WAV_MODE1, "8");
    rig.setProperty (ids::WAV_MODE2, "8");
    const int voices = rig.holdNotes (64);
    renderLoop (state, rig, voices);
}

void lofiOscillator (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    rig.setProperty (ids::WAV_MODE1, "9");
    rig.setProperty (ids::WAV_MODE2, "9");
    rig.setParameter (ids::TRIOSC_FM_VOL1, 0.5f);
    rig.setParameter (ids::TRIOSC_FM_VOL2, 0.5f);
    rig.setParameter (ids::TRIOSC_FM_FREQ1, 0.3f);
    rig.setParameter (ids::TRIOSC_FM_FREQ2, 0.3f);
    const int voices = rig.holdNotes (64);
    renderLoop (state, rig, voices);
}

// All four global effects mixed in, no notes: the effects' own cost (compare with idle).
void globalEffects (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    // The effect order comes from the second argument, so each block size runs with order 1 and
    // order 4.
    rig.setProperty (ids::FX_ORDER, (int) state.range (1));
    rig.setParameter (ids::REV_MIX, 0.5f);
    rig.setParameter (ids::REVERB_TIME, 0.9f);
    rig.setParameter (ids::DEL_MIX, 0.5f);
    rig.setParameter (ids::DEL_BYPASS, 0.0f);
    rig.setParameter (ids::DEL_TIME, 1.0f);
    rig.setParameter (ids::DEL_TIMEL, 1.0f);
    rig.setParameter (ids::DEL_TIMER, 1.0f);
    rig.setParameter (ids::MOD1_MIX, 0.5f);
    rig.setParameter (ids::MOD2_MIX, 0.5f);
    rig.setParameter (ids::FX_MIX, 1.0f);
    // With no notes, voices is passed as 0 and only the effects' cost is measured.
    rig.holdNotes (0);
    renderLoop (state, rig, 0);
}

void construction (benchmark::State& state)
{
    benchsupport::initialise();

    // The processor is both made and destroyed inside each timed iteration, so its destructor's
    // time is counted too. DoNotOptimize keeps the construction from being dropped.
    for (auto _ : state)
    {
        auto p = std::make_unique<QuarnelAudioProcessor>();
        benchmark::DoNotOptimize (p.get());
    }
}

// Opening an editor: construction of every panel, control and matrix field, then the look
// refresh the widget factory runs once the window is up. Closing: the host's delete.
void editorOpen (benchmark::State& state)
{
    Rig rig (512);

    for (auto _ : state)
    {
        // Only construction and refreshAllLooks fall inside the manual time. The editor's deletion
        // at the end of the iteration happens after SetIterationTime and is not counted.
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<QuarnelAudioProcessorEditor> editor (dynamic_cast<QuarnelAudioProcessorEditor*> (rig.processor().createEditor()));
        editor->getWidgetFactory().refreshAllLooks();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

void editorClose (benchmark::State& state)
{
    Rig rig (512);

    for (auto _ : state)
    {
        // The open and the look refresh are untimed here. Only the reset that deletes the editor
        // is measured.
        std::unique_ptr<QuarnelAudioProcessorEditor> editor (dynamic_cast<QuarnelAudioProcessorEditor*> (rig.processor().createEditor()));
        editor->getWidgetFactory().refreshAllLooks();
        const auto start = std::chrono::steady_clock::now();
        editor.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

// Shared by the single-argument cases: each runs once with 256-sample and once with 512-sample
// blocks.
void blockSizes (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block" })->Arg (256)->Arg (512);
}

BENCHMARK (idle)->Apply (blockSizes);
// The product gives eight cases: two block sizes times 1, 8, 16 and 64 notes.
BENCHMARK (defaultPreset)->ArgNames ({ "block", "notes" })->ArgsProduct ({ { 256, 512 }, { 1, 8, 16, 64 } });
BENCHMARK (heavyPatch)->Apply (blockSizes);
BENCHMARK (waveScan)->Apply (blockSizes);
BENCHMARK (lofiOscillator)->Apply (blockSizes);
BENCHMARK (globalEffects)->ArgNames ({ "block", "order" })->ArgsProduct ({ { 256, 512 }, { 1, 4 } });
// Fixed at five iterations, since each one builds a whole processor.
BENCHMARK (construction)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (editorOpen)->Name ("editor/open")->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (editorClose)->Name ("editor/close")->UseManualTime()->Unit (benchmark::kMillisecond);

//==============================================================================
// The console report, then one table of the medians (with --quarnel_table).
class TableReporter : public benchmark::ConsoleReporter
{
public:
    // With repetitions, only the median aggregate is kept. In a single run, which has repetitions
    // of 1 or less, the plain iteration run stands in for it.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                medians.push_back (run);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        // Keyed by the argument string up to the first '/'. For example, defaultPreset's
        // "block:256/notes:8" looks up idle's "block:256", so each case is compared with idle at
        // the same block size.
        std::map<std::string, double> idleShare;

        for (const auto& run : medians)
            if (run.run_name.function_name == "idle")
                idleShare[run.run_name.args] = counter (run, "rt_share");

        std::printf ("\n| case | rt_share | x idle | per voice-sample | time per block or call |\n|---|---:|---:|---:|---:|\n");

        for (const auto& run : medians)
        {
            const double share = counter (run, "rt_share");
            const double perVoice = counter (run, "per_voice_sample");
            const auto block = run.run_name.args.substr (0, run.run_name.args.find ('/'));
            const auto idle = idleShare.find (block);
            // The time per iteration in the run's own unit. For the manual-time editor cases this
            // is the time passed to SetIterationTime.
            const double time = run.GetAdjustedRealTime();

            // rt_share is printed as a percentage with three decimals and the ratio to idle with
            // one. The per-voice cost is printed in nanoseconds. Any cell whose counter is 0 or
            // has no idle match is left empty.
            std::printf ("| %s | %s | %s | %s | %.3g %s |\n",
                         run.run_name.str().c_str(),
                         share > 0.0 ? juce::String (share * 100.0, 3).toRawUTF8() : "",
                         share > 0.0 && idle != idleShare.end() && idle->second > 0.0 ? juce::String (share / idle->second, 1).toRawUTF8() : "",
                         perVoice > 0.0 ? (juce::String (perVoice * 1.0e9, 1) + " ns").toRawUTF8() : "",
                         time,
                         benchmark::GetTimeUnitString (run.time_unit));
        }

        // The repetition count is taken from the first kept run, or 0 if none were kept.
        std::printf ("\nrt_share in percent of one core; medians of %d repetitions.\n", medians.empty() ? 0 : (int) medians.front().repetitions);
    }

private:
    // A missing counter reads as 0, which the table treats as "no value".
    static double counter (const Run& run, const char* name)
    {
        const auto found = run.counters.find (name);
        return found != run.counters.end() ? found->second.value : 0.0;
    }

    std::vector<Run> medians;
};
} // namespace

int main (int argc, char** argv)
{
    benchsupport::initialise();

    bool table = false;
    std::vector<char*> args;

    // The table flag is removed from the list before benchmark::Initialize, so the library never
    // sees it. argv[0] is kept because the loop starts at 0.
    for (int i = 0; i < argc; ++i)
    {
        if (std::string (argv[i]) == "--quarnel_table")
            table = true;
        else
            args.push_back (argv[i]);
    }

    int count = (int) args.size();
    // Initialize may shrink count as it consumes the flags it knows.
    benchmark::Initialize (&count, args.data());

    if (table)
    {
        TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    benchsupport::removeTemporaryHome();
    std::fflush (nullptr);
    // std::_Exit does not flush stdio buffers or run static destructors, so the printed table is
    // flushed just before it.
    std::_Exit (0); // the framework stays up until the end
}
