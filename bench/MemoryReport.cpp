// Resident memory of processors after construction and prepareToPlay at 48 kHz (one, then
// eight), the construction time of an instance (a host's scan instance pays it too), and the
// memory of editor-scale control sets (162 knobs, the 2,016 matrix fields).
// Prints Markdown table rows; scripts/bench.sh adds them to the benchmark table.

#include "BenchSupport.h"
#include "ControlsRig.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

int main()
{
    benchsupport::initialise();

    // The first instance installs the factory content into the fresh data folder: not counted.
    delete new QuarnelAudioProcessor();
    benchsupport::pump (100);
    malloc_trim (0); // what it freed goes back to the system, so it is not reused unseen

    const auto base = benchsupport::residentBytes();
    std::vector<std::unique_ptr<QuarnelAudioProcessor>> instances;
    std::vector<double> milliseconds;
    std::int64_t afterOne = 0;

    for (int i = 0; i < 8; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        instances.push_back (std::make_unique<QuarnelAudioProcessor>());
        milliseconds.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        instances.back()->setPlayConfigDetails (0, 2, benchsupport::sampleRate, 512);
        instances.back()->prepareToPlay (benchsupport::sampleRate, 512);
        benchsupport::pump (50);

        if (i == 0)
            afterOne = benchsupport::residentBytes();
    }

    const auto afterEight = benchsupport::residentBytes();
    std::sort (milliseconds.begin(), milliseconds.end());
    const auto mb = [] (std::int64_t bytes)
    { return (double) bytes / (1024.0 * 1024.0); };

    std::printf ("| memory: process before any instance | %.1f MB |\n", mb (base));
    std::printf ("| memory: one instance (constructed, prepared at 48 kHz) | %.1f MB |\n", mb (afterOne - base));
    std::printf ("| memory: eight instances | %.1f MB (%.1f MB each) |\n", mb (afterEight - base), mb (afterEight - base) / 8.0);
    std::printf ("| construction time of an instance (median of 8) | %.1f ms |\n", milliseconds[milliseconds.size() / 2]);

    instances.clear();

    // Editor-scale control sets, each built on its own theme and look-and-feel.
    const auto controlsMemory = [&] (const char* what, auto build)
    {
        malloc_trim (0);
        const auto before = benchsupport::residentBytes();
        {
            benchsupport::ControlsRig rig;
            build (rig);
            rig.paint();
            std::printf ("| memory: %s (built and painted) | %.1f MB |\n", what, mb (benchsupport::residentBytes() - before));
        }
    };
    controlsMemory ("162 knobs", [] (auto& rig)
                    { rig.buildKnobs (benchsupport::ControlsRig::editorKnobs); });
    controlsMemory ("2,016 digital fields", [] (auto& rig)
                    { rig.buildDigitalFields (benchsupport::ControlsRig::matrixFields); });

    benchsupport::removeTemporaryHome();
    std::fflush (nullptr);
    std::_Exit (0);
}
