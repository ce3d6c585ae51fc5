// Resident memory of processors after construction and prepareToPlay at 48 kHz (one, then
// eight), the construction time of an instance (a host's scan instance pays it too), and the
// resident memory of one instance after a long offline render with the delay on (48 and
// 96 kHz), next to its figure right after preparation: the delay lines must stay bounded; and
// the memory of editor-scale control sets (162 knobs, the 2,016 matrix fields).
// Prints Markdown table rows; scripts/bench.sh adds them to the benchmark table.

#include "BenchSupport.h"
#include "ControlsRig.h"
#include "editor/QuarnelAudioProcessorEditor.h"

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
    benchsupport::pump (100);

    // One instance, DEL_MIX 0.5 and a delay of 4/64 notes at 120 bpm, 1,200 s of audio in
    // 512-sample blocks; its growth over the process before it was made.
    constexpr double seconds = 1200.0;
    constexpr int blockSize = 512;

    for (double rate : { 48000.0, 96000.0 })
    {
        malloc_trim (0);
        const auto before = benchsupport::residentBytes();
        auto p = std::make_unique<QuarnelAudioProcessor>();
        p->setPlayConfigDetails (0, 2, rate, blockSize);
        p->prepareToPlay (rate, blockSize);

        for (const auto& [id, value] : { std::pair<juce::String, float> { ids::DEL_MIX, 0.5f }, { ids::DEL_TIMEL, 4.0f }, { ids::FX_MIX, 1.0f } })
            if (auto* parameter = p->getParameters()->getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        benchsupport::pump (50);
        const auto prepared = benchsupport::residentBytes();

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blocks = (std::int64_t) (seconds * rate / blockSize);

        for (std::int64_t b = 0; b < blocks; ++b)
        {
            buffer.clear();
            if (b % 4096 == 0) // a note now and then, so the lines carry sound
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (int) (b / 4096 % 24), (juce::uint8) 100), 0);
            else if (b % 4096 == 200)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            p->processBlock (buffer, midi);
            midi.clear();

            if (b % 20000 == 0)
                benchsupport::pump (1); // the message thread's timers (the delay's trim among them)
        }

        const auto played = benchsupport::residentBytes();
        std::printf ("| memory: one instance at %.0f kHz, delay on: prepared / after %.0f s of audio | %.1f MB / %.1f MB (delay lines %.1f MB) |\n",
                     rate / 1000.0,
                     seconds,
                     mb (prepared - before),
                     mb (played - before),
                     mb ((std::int64_t) p->getFx().delay.residentBytes()));
        p.reset();
    }

    // Editor-scale control sets: what the controls add to a theme, look-and-feel and window
    // canvas that are already there.
    const auto controlsMemory = [&] (const char* what, auto build)
    {
        benchsupport::ControlsRig rig;
        rig.paint();
        malloc_trim (0);
        const auto before = benchsupport::residentBytes();
        build (rig);
        rig.paint();
        std::printf ("| memory: %s (built and painted) | %.1f MB |\n", what, mb (benchsupport::residentBytes() - before));
    };
    controlsMemory ("162 knobs", [] (auto& rig)
                    { rig.buildKnobs (benchsupport::ControlsRig::editorKnobs); });
    controlsMemory ("2,016 digital fields", [] (auto& rig)
                    { rig.buildDigitalFields (benchsupport::ControlsRig::matrixFields); });

    // What an open editor adds to its processor: every panel, control, browser, waveform view
    // and matrix field, refreshed and painted once at the default size.
    {
        auto processor = std::make_unique<QuarnelAudioProcessor>();
        malloc_trim (0);
        const auto before = benchsupport::residentBytes();
        std::unique_ptr<QuarnelAudioProcessorEditor> editor (dynamic_cast<QuarnelAudioProcessorEditor*> (processor->createEditor()));
        editor->getWidgetFactory().refreshAllLooks();
        juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
        std::printf ("| memory: one open editor (built, refreshed, painted) | %.1f MB |\n", mb (benchsupport::residentBytes() - before));
    }

    benchsupport::removeTemporaryHome();
    std::fflush (nullptr);
    std::_Exit (0);
}
