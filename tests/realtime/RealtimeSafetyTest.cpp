// The audio thread's rules, checked on the real processor: while 64 voices render, host
// automation arrives, learnt MIDI controllers drive parameters, SysEx passes through, and the
// message thread loads samples, restores the state, loads a preset, changes the polyphony,
// the effect order, the reverb time and the modes, processBlock (and the automation delivered
// on the audio thread) must not allocate, free, sleep, open a file or take any lock but the
// synthesiser's own, and after warm-up must meet almost no fresh memory page (minor page
// faults of the audio thread, counted by the system). Locks that had to wait are timed and
// printed.

#include "RealtimeProbe.h"

#include <JuceHeader.h>
#include "TestFolders.h"
#include <gtest/gtest.h>

#include "engine/synth/Synthesiser.h"
#include "processor/Identifiers.h"
#include "processor/QuarnelAudioProcessor.h"

#include <atomic>
#include <iostream>
#include <thread>

#include <sys/resource.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void writeSample (const juce::File& file, int frames, double cycleLength)
{
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));
    juce::AudioBuffer<float> audio (2, frames);

    for (int i = 0; i < frames; ++i)
    {
        const auto phase = std::fmod ((double) i / cycleLength, 1.0);
        audio.setSample (0, i, (float) (phase * 1.6 - 0.8));
        audio.setSample (1, i, (float) std::sin (phase * juce::MathConstants<double>::twoPi) * 0.7f);
    }

    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

// Minor page faults the audio thread may meet after warm-up in the whole run.
constexpr long pageFaultBudget = 16;

// A voice that allocates scratch memory in its render: the fault the test must catch.
class AllocatingVoice : public zq::SynthesiserVoice
{
public:
    bool canPlaySound (zq::SynthesiserSound*) override { return true; }
    void startNote (int, float, zq::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int start, int count) override
    {
        std::vector<float> scratch ((size_t) count, 0.0f);
        output.addFrom (0, start, scratch.data(), count);
    }
};

struct RunResult
{
    int blocks = 0;
    int mostActiveVoices = 0;
    float peak = 0.0f;
    int messageThreadChanges = 0;
    long pageFaultsAfterWarmUp = 0; // minor faults of the audio thread inside processBlock
    long pageFaultsInWarmUp = 0;
};

// Blocks the audio thread plays before its page faults count: the first notes, the first
// delay sweep and the framework's first calls meet their memory here.
constexpr int warmUpBlocks = 64;

// Minor page faults of the calling thread so far.
long threadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Parameters a host automates every block (on the audio thread, as a VST3 host's wrapper
// delivers them: setValue, then the listeners).
const juce::StringArray automatedIds { ids::FIL_CUTOFF1, ids::FIL_RESO1, ids::FIL_CUTOFF2, ids::SAMPLE_START1, ids::LOOP_START2, ids::UNI_DETUNE1, ids::LFO1_FREQ, ids::REV_MIX, ids::DEL_MIX, ids::MOD1_DEPTH, ids::MASTER_VOL, "MATRIX_3_10" };

// Controllers bound by MIDI learn, and the parameter each drives.
const std::vector<std::pair<int, juce::String>> learntControllers { { 1, ids::FIL_CUTOFF1 }, { 2, ids::UNI_AMT1 }, { 7, ids::OSC_MIX }, { 74, ids::WAVESCAN_SIZE1 } };
} // namespace

class RealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QuarnelAudioProcessor>();
        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        processor->getCustomData().setProperty (ids::POLY_TOTAL, 64, nullptr);
        processor->rebuildVoices();

        folder = makeUniqueTestFolder ("quarnel-rt");
        folder.createDirectory();
        samples = { folder.getChildFile ("saw.wav"), folder.getChildFile ("long.wav") };
        writeSample (samples[0], 24000, 109.0);
        writeSample (samples[1], 96000, 218.0);
        processor->getOscillator (0)->loadSample (samples[0], true);
        processor->getOscillator (1)->loadSample (samples[1], true);

        auto table = processor->getSettings().getChildWithName (ids::MIDI_LEARN);
        for (const auto& [cc, id] : learntControllers)
            table.getChild (cc).setProperty (ids::CTRL_ID, id, nullptr);

        // Sustained sound, so every note holds its voice.
        setParameter (ids::VOL_SUSTAIN1, 1.0f);
        setParameter (ids::VOL_SUSTAIN2, 1.0f);
        pump (300);

        // The state the script restores, and the same document as a preset file.
        processor->getStateInformation (savedState);
        presetFile = folder.getChildFile ("restore.quarnel");
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (savedState.getData(), (int) savedState.getSize()))
            xml->writeTo (presetFile);

        rtprobe::allowMutex (&processor->getSynth()->getLock());
        rtprobe::reset();
    }

    void TearDown() override
    {
        processor.reset();
        folder.deleteRecursively();
    }

    void setParameter (const juce::String& id, float realValue)
    {
        auto* p = processor->getParameters()->getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    // One change of the message thread's script; returns false when the script is done.
    bool messageThreadStep (int step, int steps)
    {
        auto customData = processor->getCustomData();

        switch (step % 11)
        {
            case 0:
                processor->getOscillator (step / 8 % 2)->loadSample (samples[(size_t) (step / 16 % 2)], true);
                break;
            case 1:
                customData.setProperty (ids::FX_ORDER, 1 + step / 8 % 4, nullptr);
                break;
            case 2:
                setParameter (ids::REVERB_TIME, (float) (step % 5) * 0.2f);
                break;
            case 3:
                customData.setProperty (ids::WAV_MODE1, juce::String (1 + step / 8 % 9), nullptr);
                break;
            case 4:
                customData.setProperty (ids::FIL_MODE1, 1 + step / 8 % 7, nullptr);
                customData.setProperty (ids::FILTER_ROUTING, juce::String (1 + step / 8 % 3), nullptr);
                break;
            case 5:
                customData.setProperty (ids::VOICE_FX_ORDER, juce::String (1 + step / 8 % 6), nullptr);
                customData.setProperty (ids::WAV_MODE2, juce::String (1 + (step / 8 + 4) % 9), nullptr);
                break;
            case 6:
                customData.setProperty (ids::TRIOSC_MODE1, juce::String (1 + step / 8 % 3), nullptr);
                customData.setProperty (ids::LFO1_SHAPE, 1 + step / 8 % 7, nullptr);
                break;
            case 7: // arm MIDI learn: the next controller binds on the audio thread
                processor->getOptions().setProperty (ids::LAST_KNOB_IDX, ids::RED_MIX, nullptr);
                processor->getOptions().setProperty (ids::MIDI_LEARN_ENABLE, 1, nullptr);
                break;
            case 8: // the host restores the state (every parameter is set again)
                processor->setStateInformation (savedState.getData(), (int) savedState.getSize());
                break;
            case 9: // a preset load from the browser
            {
                auto requests = processor->getReceiveData();
                requests.setProperty (ids::LOAD_PRESET, presetFile.getFullPathName(), nullptr);
                requests.setProperty (ids::LOAD_PRESET_TRIG, (int) requests.getProperty (ids::LOAD_PRESET_TRIG) + 1, nullptr);
                break;
            }
            case 10: // the polyphony changes while the notes play: the voices are rebuilt
                customData.setProperty (ids::POLY_TOTAL, step / 11 % 2 == 0 ? 48 : 64, nullptr);
                break;
            default:
                break;
        }

        return step < steps;
    }

    // Renders at least minimumBlocks and until the message thread has made `steps` changes.
    RunResult run (int minimumBlocks, int steps)
    {
        RunResult result;
        std::atomic<bool> scriptDone { false };
        auto& p = *processor;
        auto parameters = processor->getParameters();

        std::vector<juce::RangedAudioParameter*> automated;
        for (const auto& id : automatedIds)
            automated.push_back (parameters->getParameter (id));

        std::thread audio ([&]
                           {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (8192);

            // A SysEx in every block, longer than a short message's storage.
            std::vector<juce::uint8> sysEx (300, 0x11);
            sysEx.front() = 0xf0;
            sysEx.back() = 0xf7;

            for (int block = 0; block < minimumBlocks || ! scriptDone.load(); ++block)
            {
                // The host's part: MIDI for this block (made outside the watched regions).
                midi.clear();

                if (block % 64 == 0)
                {
                    // 64 held notes, then 16 more that steal, then all of them released.
                    for (int n = 0; n < 80; ++n)
                        midi.addEvent (juce::MidiMessage::noteOn (1 + n % 2, 24 + n, (juce::uint8) (40 + n)), n % blockSize);
                }
                else if (block % 64 == 48)
                {
                    for (int n = 0; n < 80; ++n)
                        midi.addEvent (juce::MidiMessage::noteOff (1 + n % 2, 24 + n), n % blockSize);
                }

                for (const auto& [cc, id] : learntControllers)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, (block * 7 + cc) % 128), (cc * 3) % blockSize);

                midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), 5);
                midi.addEvent (sysEx.data(), (int) sysEx.size(), 9);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 17);
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), 33);
                midi.addEvent (juce::MidiMessage::aftertouchChange (1, 40, block % 128), 65);

                {
                    const rtprobe::ScopedRegion region (rtprobe::Region::automation);

                    for (size_t i = 0; i < automated.size(); ++i)
                    {
                        const auto value = (float) ((block + (int) i * 13) % 100) / 100.0f;
                        automated[i]->setValue (value);
                        automated[i]->sendValueChangedMessageToListeners (value);
                    }
                }

                const long faultsBefore = threadMinorFaults();
                {
                    const rtprobe::ScopedRegion region (rtprobe::Region::render);
                    p.processBlock (buffer, midi);
                }
                const long faults = threadMinorFaults() - faultsBefore;
                (block < warmUpBlocks ? result.pageFaultsInWarmUp : result.pageFaultsAfterWarmUp) += faults;

                result.peak = std::max (result.peak, buffer.getMagnitude (0, blockSize));

                // Counted under the synthesiser's lock: a polyphony change on the message
                // thread deletes voices.
                int active = 0;
                {
                    const juce::ScopedLock sl (p.getSynth()->getLock());
                    for (int v = 0; v < p.getSynth()->getNumVoices(); ++v)
                        active += p.getSynth()->getVoice (v)->isVoiceActive() ? 1 : 0;
                }
                result.mostActiveVoices = std::max (result.mostActiveVoices, active);
                result.blocks = block + 1;

                // A breath between blocks, as a device callback has: the message thread gets
                // the synthesiser's lock for its sample swaps instead of starving.
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            } });

        for (int step = 0; messageThreadStep (step, steps); ++step)
        {
            ++result.messageThreadChanges;
            pump (10);
        }

        scriptDone = true;
        audio.join();
        pump (50);
        return result;
    }

    enum class Verdict
    {
        synthesiser, // one of the synthesiser's own locks (its render lock is not even counted)
        parameterNotification, // the framework's listener locks of a parameter changed on this thread
        fault
    };

    // Locks are judged by the function that takes them (the innermost frame).
    static Verdict judge (const rtprobe::Event& e)
    {
        if (e.kind != rtprobe::Kind::lock || e.stack.empty())
            return Verdict::fault;

        const auto& inner = e.stack.front();

        if (inner.rfind ("zq::Synthesiser::", 0) == 0)
            return Verdict::synthesiser;

        // Host automation and learnt controllers change parameters on the audio thread; the
        // framework then tells each parameter's listeners under that parameter's own lock.
        for (const char* notifier : { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners",
                                      "juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged",
                                      "juce::AudioProcessor::sendParamChangeMessageToListeners" })
            if (inner.rfind (notifier, 0) == 0)
                return Verdict::parameterNotification;

        return Verdict::fault;
    }

    static const char* name (Verdict v)
    {
        return v == Verdict::synthesiser ? "synthesiser's own" : v == Verdict::parameterNotification ? "parameter notification"
                                                                                                     : "FAULT";
    }

    struct Findings
    {
        long faults = 0;
        long parameterNotificationLocks = 0;
        std::string text;
    };

    // Every place of an event in the watched regions, judged, with its call stack.
    static Findings findings()
    {
        Findings f;

        for (const auto& e : rtprobe::events())
        {
            const auto verdict = judge (e);
            f.faults += verdict == Verdict::fault ? e.times : 0;
            f.parameterNotificationLocks += verdict == Verdict::parameterNotification ? e.times : 0;

            f.text += std::string ("-- ") + name (verdict) + ": " + std::to_string (e.times) + " x " + rtprobe::name (e.kind)
                      + " in " + rtprobe::name (e.region)
                      + (e.kind == rtprobe::Kind::allocation ? " (first " + std::to_string (e.size) + " bytes)" : std::string()) + "\n";

            for (size_t i = 0; i < e.stack.size() && i < 12; ++i)
                f.text += "    " + e.stack[i] + "\n";
        }

        if (const auto lost = rtprobe::eventsNotRecorded())
        {
            f.faults += lost;
            f.text += std::to_string (lost) + " events at places beyond the first 128\n";
        }

        return f;
    }

    std::unique_ptr<QuarnelAudioProcessor> processor;
    juce::File folder;
    std::vector<juce::File> samples;
    juce::MemoryBlock savedState;
    juce::File presetFile;
};

TEST_F (RealtimeSafety, renderingUnderLoadNeitherAllocatesNorBlocks)
{
    const auto result = run (600, 11 * 12);

    EXPECT_GE (result.blocks, 600);
    EXPECT_GT (result.messageThreadChanges, 120);
    EXPECT_EQ (result.mostActiveVoices, 64);

    // A fresh page costs a fault, and a fault can cost more than a block's time: after warm-up
    // the audio thread meets only the odd one (a page the message thread freed and the
    // allocator handed back).
    std::cout << "[ INFO     ] minor page faults on the audio thread: " << result.pageFaultsInWarmUp << " in the first " << warmUpBlocks
              << " blocks, " << result.pageFaultsAfterWarmUp << " after\n";

    if (! rtprobe::isActive())
        GTEST_SKIP() << "no probe in this build (ThreadSanitizer watches the same run for races)";

    EXPECT_LE (result.pageFaultsAfterWarmUp, pageFaultBudget); // the sanitizer's shadow memory faults on its own

    EXPECT_GT (rtprobe::allowedLockCount(), result.blocks); // the synthesiser's lock, taken every block

    const auto f = findings();
    EXPECT_EQ (f.faults, 0) << f.text;

    // Not a fault, but worth seeing in the log: the framework's own locks per parameter change,
    // and how often and how long a lock made the audio thread wait.
    const auto synthWaits = rtprobe::lockWaits (true);
    const auto otherWaits = rtprobe::lockWaits (false);
    std::cout << "[ INFO     ] " << result.blocks << " blocks, at most " << result.mostActiveVoices << " voices active, peak " << result.peak
              << "; parameter-notification locks on the audio thread: " << f.parameterNotificationLocks << "\n"
              << "[ INFO     ] lock waits: synthesiser's lock " << synthWaits.count << " (longest " << (double) synthWaits.longestNs / 1.0e6
              << " ms), other locks " << otherWaits.count << " (longest " << (double) otherWaits.longestNs / 1.0e6 << " ms)\n";
}

TEST_F (RealtimeSafety, anAllocationPlantedInTheRenderPathIsCaught)
{
    if (! rtprobe::isActive())
        GTEST_SKIP() << "no probe in this build";

    processor->getSynth()->addVoice (new AllocatingVoice());
    const auto result = run (64, 8);
    ASSERT_GE (result.blocks, 64);

    EXPECT_GT (rtprobe::count (rtprobe::Kind::allocation, rtprobe::Region::render), 0);
    EXPECT_GT (rtprobe::count (rtprobe::Kind::free, rtprobe::Region::render), 0);

    const auto f = findings();
    EXPECT_GT (f.faults, 0);
    EXPECT_NE (f.text.find ("AllocatingVoice::renderNextBlock"), std::string::npos) << f.text;
}
