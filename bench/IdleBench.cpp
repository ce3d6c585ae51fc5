// What an instance costs while nothing happens: the processor with the default preset's
// voices (or 64), never prepared (a standalone without an audio device), its window closed or
// open on the screen, the message loop running. Counters: rt_share = CPU time of the whole
// process (every thread) / wall time, so the share of one core; wakeups_per_s = voluntary
// context switches per second of the process (a thread going to sleep until it is woken),
// the thread wake-ups that idle timers cost; unlike the CPU time it hardly depends on the
// machine's load.

#include "BenchSupport.h"

#include "processor/Identifiers.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sys/resource.h>

namespace juce
{
// The framework's own message loop step (juce_events, Linux): waits for the next event and
// dispatches it. MessageManager::runDispatchLoopUntil instead polls with 1 ms sleeps, which
// would wake this thread a thousand times a second by itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the message loop as a program's main loop does, for about the given time.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// The framework installs its lenient X error handler only inside a JUCEApplication; a window
// made here would otherwise end the program at the first BadAtom.
int ignoreXErrors (void*, void*) { return 0; }

void installXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (&ignoreXErrors);
    }
}

struct Usage
{
    double cpuSeconds = 0.0;
    long switches = 0;

    static Usage now()
    {
        rusage r {};
        getrusage (RUSAGE_SELF, &r);
        const auto seconds = [] (const timeval& t)
        { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return { seconds (r.ru_utime) + seconds (r.ru_stime), r.ru_nvcsw };
    }
};

// Measures the process's CPU share and wake-ups over the benchmark's iterations of a second.
void measureIdle (benchmark::State& state)
{
    constexpr int measuredMs = 1000;
    double cpu = 0.0, wall = 0.0, switches = 0.0;

    for (auto _ : state)
    {
        const auto before = Usage::now();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (measuredMs);
        const auto after = Usage::now();
        wall += (juce::Time::getMillisecondCounterHiRes() - start) * 1.0e-3;
        cpu += after.cpuSeconds - before.cpuSeconds;
        switches += (double) (after.switches - before.switches);
    }

    state.counters["rt_share"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["wakeups_per_s"] = wall > 0.0 ? switches / wall : 0.0;
}

void idleCost (benchmark::State& state)
{
    benchsupport::initialise();
    const bool windowOpen = state.range (0) != 0;
    const int voices = (int) state.range (1);

    if (windowOpen && juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display for the window");
        return;
    }

    auto processor = std::make_unique<QuarnelAudioProcessor>();
    processor->getCustomData().setProperty (ids::POLY_TOTAL, voices, nullptr);
    processor->rebuildVoices();

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    if (windowOpen)
    {
        installXErrorHandler();
        editor.reset (processor->createEditor());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    // The opening work (the look refresh, the sample rebuilds, the new voices' first ticks)
    // is over before the measured seconds.
    runMessageLoop (2000);

    measureIdle (state);
    state.counters["voices"] = voices;

    editor.reset();
    processor.reset();
}

// The floor under the window-open case: an empty window of the size an editor opens at with
// fresh settings, and nothing else (no processor), so only the framework's own timers of a
// window and of the message loop run.
void idleFloorEmptyWindow (benchmark::State& state)
{
    benchsupport::initialise();

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display for the window");
        return;
    }

    installXErrorHandler();
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (0, 0, 1200, 1080);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);

    runMessageLoop (2000);
    measureIdle (state);
    window.removeFromDesktop();
}
} // namespace

BENCHMARK (idleFloorEmptyWindow)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (idleCost)->ArgNames ({ "window", "voices" })->ArgsProduct ({ { 0, 1 }, { 8, 64 } })->Iterations (3)->Unit (benchmark::kMillisecond);
