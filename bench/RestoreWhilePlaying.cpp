// Lock waits of the audio thread while the message thread restores the state and loads a
// preset, again and again, with 64 voices playing: how many locks found their mutex taken and
// the longest wait, for the synthesiser's lock and for every other lock (the framework's
// parameter listener locks, taken on the audio thread by learnt controllers). The probe of the
// real-time test times the waits. Prints Markdown table rows; scripts/bench.sh adds them.

#include "BenchSupport.h"
#include "RealtimeProbe.h"

#include "processor/Identifiers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    benchsupport::initialise();

    constexpr int blockSize = 256;
    constexpr int rounds = 40;
    benchsupport::Rig rig (blockSize);
    auto& p = rig.processor();

    // Controllers 1 and 74 drive parameters on the audio thread, as learnt controllers do.
    auto table = p.getSettings().getChildWithName (ids::MIDI_LEARN);
    table.getChild (1).setProperty (ids::CTRL_ID, ids::FIL_CUTOFF1, nullptr);
    table.getChild (74).setProperty (ids::CTRL_ID, ids::VOL_ATTACK1, nullptr);

    rig.setParameter (ids::VOL_SUSTAIN1, 1.0f);
    rig.setParameter (ids::VOL_SUSTAIN2, 1.0f);
    const int sounding = rig.holdNotes (64);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quarnel-restore", ".quarnel", false);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        xml->writeTo (preset);

    rtprobe::allowMutex (&p.getSynth()->getLock());
    rtprobe::reset();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<double> longestBlockMs { 0.0 };

    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / benchsupport::sampleRate));

        for (int b = 0; ! done.load(); ++b)
        {
            const auto start = std::chrono::steady_clock::now();
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (b * 3) % 128), 64);

            {
                const rtprobe::ScopedRegion region (rtprobe::Region::render);
                p.processBlock (buffer, midi);
            }

            const auto took = std::chrono::steady_clock::now() - start;
            const double ms = std::chrono::duration<double, std::milli> (took).count();
            longestBlockMs.store (std::max (longestBlockMs.load(), ms));
            ++blocks;

            if (took < period)
                std::this_thread::sleep_for (period - took); // a device's pace
        } });

    for (int round = 0; round < rounds; ++round)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
        benchsupport::pump (20);

        auto requests = p.getReceiveData();
        requests.setProperty (ids::LOAD_PRESET, preset.getFullPathName(), nullptr);
        requests.setProperty (ids::LOAD_PRESET_TRIG, (int) requests.getProperty (ids::LOAD_PRESET_TRIG) + 1, nullptr);
        benchsupport::pump (20);
    }

    done = true;
    audio.join();
    preset.deleteFile();

    const auto synthWaits = rtprobe::lockWaits (true);
    const auto otherWaits = rtprobe::lockWaits (false);
    std::printf ("| restore while playing (%d voices, %d restores + %d preset loads, %d blocks of %d): longest block | %.2f ms |\n",
                 sounding,
                 rounds,
                 rounds,
                 blocks.load(),
                 blockSize,
                 longestBlockMs.load());
    std::printf ("| restore while playing: waits on the synthesiser's lock (count, longest) | %ld, %.3f ms |\n", synthWaits.count, (double) synthWaits.longestNs / 1.0e6);
    std::printf ("| restore while playing: waits on other locks (count, longest; of %ld such locks taken) | %ld, %.3f ms |\n",
                 rtprobe::count (rtprobe::Kind::lock, rtprobe::Region::render),
                 otherWaits.count,
                 (double) otherWaits.longestNs / 1.0e6);

    benchsupport::removeTemporaryHome();
    std::fflush (nullptr);
    std::_Exit (0);
}
