// Editor-scale control sets: building (construction, theme node, shared art, layout) and
// painting 162 knobs and the 2,016 fields of the modulation matrix.

#include "ControlsRig.h"

#include <benchmark/benchmark.h>

namespace
{
using benchsupport::ControlsRig;

void knobsBuild (benchmark::State& state)
{
    ControlsRig rig;
    for (auto _ : state)
    {
        rig.buildKnobs (ControlsRig::editorKnobs);
        // Clearing runs untimed, so each timed build starts from an empty parent and control
        // teardown is kept out of the build figure.
        state.PauseTiming();
        rig.clear();
        state.ResumeTiming();
    }
}

void knobsPaint (benchmark::State& state)
{
    ControlsRig rig;
    rig.buildKnobs (ControlsRig::editorKnobs);
    // The same built set is painted over and over, so only painting is timed.
    for (auto _ : state)
        rig.paint();
}

void digitalFieldsBuild (benchmark::State& state)
{
    ControlsRig rig;
    for (auto _ : state)
    {
        rig.buildDigitalFields (ControlsRig::matrixFields);
        state.PauseTiming();
        rig.clear();
        state.ResumeTiming();
    }
}

void digitalFieldsPaint (benchmark::State& state)
{
    ControlsRig rig;
    rig.buildDigitalFields (ControlsRig::matrixFields);
    for (auto _ : state)
        rig.paint();
}
} // namespace

// The count in each name is text only and does not set how many controls are built.
BENCHMARK (knobsBuild)->Name ("controls/knobs:162/build")->Unit (benchmark::kMillisecond);
BENCHMARK (knobsPaint)->Name ("controls/knobs:162/paint")->Unit (benchmark::kMillisecond);
BENCHMARK (digitalFieldsBuild)->Name ("controls/digitalFields:2016/build")->Unit (benchmark::kMillisecond);
BENCHMARK (digitalFieldsPaint)->Name ("controls/digitalFields:2016/paint")->Unit (benchmark::kMillisecond);
