/*
 * Gives each sample oscillator test a ZQ_SampleOscillator wired to its own parameter state, value
 * trees and temporary Data folder, plus writers of input files. SetUp builds the folder and a
 * parameter state from createLayout on a do-nothing ParameterHost. It then builds the CUSTOM_DATA
 * tree holding both slice lists, OPTIONS, RECEIVE_DATA, a shared play buffer and nine positions,
 * and only after all of these the oscillator that takes them. TearDown drops the oscillator before
 * deleting the folder. writeWav assembles RIFF chunks through writeChunk from a WavSpec whose
 * claimed sizes and counts may disagree with the bytes written.
 */
#pragma once

// Shared fixture of the sample oscillator tests: a small parameter state with oscillator 1's
// parameters, the trees the oscillator uses, a temporary folder, and writers of WAV, AIFF and
// slice companion files built byte by byte (so tests can make hostile ones).

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "engine/GlobalVoice.h"
#include "engine/ZQ_SampleOscillator.h"
#include "processor/Identifiers.h"

#include <functional>
#include <memory>
#include <vector>

namespace oscfixture
{
    // Gives the parameter state a processor to register its parameters on; it declares a stereo
    // output and does nothing when called.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())) {}
        const juce::String getName() const override { return "host"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // Every float parameter's range has interval 0.00001. Every ID is version 1 and its display
    // name is the ID itself. Only oscillator 1's parameters are added; names from makeIds such as
    // UNI_MODE1, WAV_MODE1, NORMALIZE1 and ROOT_NOTE1 are not here, and SetUp stores them in
    // customData instead.
    inline juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        auto addFloat = [&layout] (const char* id, float lo, float hi, float def)
        {
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (lo, hi, 0.00001f), def));
        };
        auto addBool = [&layout] (const char* id, bool def)
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, def));
        };
        auto addInt = [&layout] (const char* id, int lo, int hi, int def)
        {
            layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, id, lo, hi, def));
        };

        addFloat ("SAMPLE_START1", 0.0f, 1.0f, 0.0f);
        addFloat ("LOOP_START1", 0.0f, 1.0f, 0.3f);
        addFloat ("LOOP_LENGTH1", 0.003f, 1.0f, 0.8f);
        addFloat ("LOOP_XFADE1", 0.0f, 0.999f, 1.0f);
        addBool ("ENABLE_LOOP1", true);
        addBool ("ENABLE_REVERSE1", false);
        addBool ("ENABLE_XFADE1", true);
        addFloat ("VOL_ATTACK1", 0.0f, 1.0f, 0.0f);
        addFloat ("VOL_DECAY1", 0.0f, 1.0f, 0.5f);
        addFloat ("VOL_SUSTAIN1", 0.0f, 1.0f, 0.8f);
        addFloat ("VOL_RELEASE1", 0.006f, 1.0f, 0.002f);
        addFloat ("VOL_SCALE1", 1.0f, 256.0f, 8.0f);
        addFloat ("VOL_SHAPE1", 0.5f, 8.0f, 1.0f);
        addBool ("VOL_LOOP_MODE1", false);
        addFloat ("VELO_VOL1", -1.0f, 1.0f, 0.0f);
        addInt ("UNI_AMT1", 1, 9, 1);
        addFloat ("UNI_DETUNE1", 0.0f, 1.0f, 0.2f);
        addFloat ("UNI_SPREAD1", 0.5f, 1.0f, 0.5f);
        addBool ("UNI_SYNC1", true);
        addFloat ("FADE_ATTACK1", 0.0001f, 1.0f, 0.0f);
        addFloat ("FADE_DECAY1", 0.0001f, 1.0f, 0.0f);
        addBool ("FADE_MODE1", true);
        addFloat ("FADE_EDGES1", 0.0f, 1.0f, 0.0f);
        addFloat ("SLICE_SCALE1", 0.25f, 1.0f, 1.0f);
        addFloat ("SLICE_INDEXA1", 0.0f, 1.0f, 0.25f);
        addFloat ("SLICE_INDEXB1", 0.0f, 1.0f, 0.25f);
        addInt ("IDX_SLICE_TOTAL1", 1, 64, 16);
        addFloat ("PULSE_WIDTH1", 0.0f, 1.0f, 1.0f);
        addFloat ("PULSE_WIDTH_MOD1", -1.0f, 1.0f, 0.0f);
        addInt ("SEMITONE1", -48, 48, 0);
        addFloat ("FINE_TUNE1", -1.0f, 1.0f, 0.0f);
        addBool ("AUTO_MODE1", true);
        addFloat ("FILTER_MIX1", 0.0f, 1.0f, 0.5f);
        addFloat ("WAVESCAN_SIZE1", 0.0f, 1.0f, 0.09019f);
        addBool ("WAVESCAN_STACK1", true);
        addFloat ("WAVESCAN_SPREAD1", 0.0f, 1.0f, 0.5f);
        addFloat ("TRIOSC_VOL_SIN1", 0.0f, 1.0f, 0.5f);
        addFloat ("TRIOSC_VOL_SAW1", 0.0f, 1.0f, 0.5f);
        addFloat ("TRIOSC_VOL_SQU1", 0.0f, 1.0f, 0.5f);
        addFloat ("TRIOSC_VOL_SUB1", 0.0f, 1.0f, 0.5f);
        addFloat ("TRIOSC_PHA_SIN1", 0.0f, 1.0f, 0.0f);
        addFloat ("TRIOSC_PHA_SAW1", 0.0f, 1.0f, 0.0f);
        addFloat ("TRIOSC_PHA_SQU1", 0.0f, 1.0f, 0.0f);
        addFloat ("TRIOSC_FM_FREQ1", 0.0f, 1.0f, 0.0f);
        addFloat ("TRIOSC_FM_VOL1", 0.0f, 1.0f, 0.0f);
        addBool ("TRIOSC_FM_PURE1", false);
        addFloat ("TRIOSC_MASTER1", 0.0f, 1.0f, 0.8f);
        return layout;
    }

    // Fills OscillatorIds for oscillator 1: the literal names are each field's name with the
    // suffix 1. The sample paths, WAVESAN_LENGTH, UPDATE_WAVESCAN and STACK_TREE come from the ids
    // constants, and the WAVESCAN_STACK and WAVESCAN_SPREAD fields are built as juce::Identifier.
    inline OscillatorIds makeIds()
    {
        OscillatorIds s;
        s.SAMPLE_START = "SAMPLE_START1"; s.LOOP_START = "LOOP_START1"; s.LOOP_LENGTH = "LOOP_LENGTH1";
        s.LOOP_XFADE = "LOOP_XFADE1"; s.ENABLE_LOOP = "ENABLE_LOOP1"; s.ENABLE_REVERSE = "ENABLE_REVERSE1";
        s.ENABLE_XFADE = "ENABLE_XFADE1"; s.VOL_ATTACK = "VOL_ATTACK1"; s.VOL_DECAY = "VOL_DECAY1";
        s.VOL_SUSTAIN = "VOL_SUSTAIN1"; s.VOL_RELEASE = "VOL_RELEASE1"; s.VOL_SCALE = "VOL_SCALE1";
        s.VOL_LOOP_MODE = "VOL_LOOP_MODE1"; s.VOL_SHAPE = "VOL_SHAPE1"; s.VELO_VOL = "VELO_VOL1";
        s.FILTER_MIX = "FILTER_MIX1"; s.UNI_AMT = "UNI_AMT1"; s.UNI_DETUNE = "UNI_DETUNE1";
        s.UNI_SPREAD = "UNI_SPREAD1"; s.UNI_MODE = "UNI_MODE1"; s.SLICE_INDEXA = "SLICE_INDEXA1";
        s.IDX_SLICE_TOTAL = "IDX_SLICE_TOTAL1"; s.SLICE_INDEXB = "SLICE_INDEXB1"; s.SLICE_SCALE = "SLICE_SCALE1";
        s.FADE_ATTACK = "FADE_ATTACK1"; s.FADE_DECAY = "FADE_DECAY1"; s.FADE_MODE = "FADE_MODE1";
        s.NORMALIZE = "NORMALIZE1"; s.FADE_EDGES = "FADE_EDGES1"; s.PULSE_WIDTH = "PULSE_WIDTH1";
        s.PULSE_WIDTH_MOD = "PULSE_WIDTH_MOD1"; s.WAV_MODE = "WAV_MODE1"; s.LAST_USED_PATH = "LAST_USED_PATH1";
        s.FILE_SAMPLERATE = "FILE_SAMPLERATE1"; s.PLAYHEADS = "PLAYHEADS1"; s.SEMITONE = "SEMITONE1";
        s.FINE_TUNE = "FINE_TUNE1"; s.FIL_CUTOFF = "FIL_CUTOFF1"; s.FIL_RESO = "FIL_RESO1"; s.FIL_MODE = "FIL_MODE1";
        s.FIL_ENVAMT = "FIL_ENVAMT1"; s.OSC_ENABLE = "OSC_ENABLE1"; s.UNI_SYNC = "UNI_SYNC1";
        s.AUTO_MODE = "AUTO_MODE1"; s.ROOT_NOTE = "ROOT_NOTE1";
        s.SAMPLE_PATH = ids::SAMPLE_PATH1; s.SAMPLE_PATH_RELATIVE = ids::SAMPLE_PATH_RELATIVE1;
        s.WAVESCAN_SIZE = "WAVESCAN_SIZE1"; s.WAVESAN_LENGTH = ids::WAVESAN_LENGTH1;
        s.UPDATE_WAVESCAN = ids::UPDATE_WAVESCAN1; s.WAVESCAN_STACK = juce::Identifier ("WAVESCAN_STACK1");
        s.WAVESCAN_SPREAD = juce::Identifier ("WAVESCAN_SPREAD1"); s.STACK_TREE = ids::STACK_TREE1;
        s.TRIOSC_VOL_SIN = "TRIOSC_VOL_SIN1"; s.TRIOSC_VOL_SAW = "TRIOSC_VOL_SAW1"; s.TRIOSC_VOL_SQU = "TRIOSC_VOL_SQU1";
        s.TRIOSC_VOL_SUB = "TRIOSC_VOL_SUB1"; s.TRIOSC_PHA_SIN = "TRIOSC_PHA_SIN1"; s.TRIOSC_PHA_SAW = "TRIOSC_PHA_SAW1";
        s.TRIOSC_PHA_SQU = "TRIOSC_PHA_SQU1"; s.TRIOSC_MODE = "TRIOSC_MODE1"; s.TRIOSC_FM_FREQ = "TRIOSC_FM_FREQ1";
        s.TRIOSC_FM_VOL = "TRIOSC_FM_VOL1"; s.TRIOSC_FM_MODE = "TRIOSC_FM_MODE1"; s.TRIOSC_FM_PURE = "TRIOSC_FM_PURE1";
        s.TRIOSC_MASTER = "TRIOSC_MASTER1";
        return s;
    }

    inline std::shared_ptr<GlobalVoice> makeGlobalVoice (std::shared_ptr<juce::AudioProcessorValueTreeState>)
    {
        return std::make_shared<GlobalVoice>();
    }

    //==============================================================================
    // Files made byte by byte.
    struct Loop
    {
        // Frame positions copied into a smpl loop record as given; nothing checks them against the
        // data length or against each other.
        juce::uint32 start = 0, end = 0;
    };

    // A default spec describes a mono 44100 Hz file with no frames and only fmt and data chunks;
    // smpl and cue chunks appear only when their flags are set.
    struct WavSpec
    {
        int channels = 1;
        int rate = 44100;
        std::vector<float> frames;             // interleaved, written as 16-bit PCM
        bool withSmpl = false;
        juce::uint32 unityNote = 60;
        juce::uint32 pitchFraction = 0;
        std::vector<Loop> loops;
        bool withCue = false;
        juce::uint32 claimedCues = 0;          // the count the cue chunk's header claims
        std::vector<juce::uint32> cueOffsets;  // the cue records actually present
        juce::int64 claimedDataBytes = -1;     // the data chunk's claimed size (-1: the real size)
    };

    // Writes one RIFF chunk: four id bytes, the size as a little-endian 32-bit int, the body, and
    // a zero pad byte when the body length is odd, since RIFF keeps chunks at even offsets.
    inline void writeChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body, juce::int64 claimed = -1)
    {
        out.write (id, 4);
        // A non-negative claim replaces the real size in the header only. The body is always
        // written in full, and the pad byte follows the real length, so the header can claim more
        // or less than follows.
        out.writeInt ((int) (claimed >= 0 ? claimed : (juce::int64) body.getSize()));
        out.write (body.getData(), body.getSize());
        if ((body.getSize() & 1) != 0)
            out.writeByte (0);
    }

    // Builds the whole file in memory and replaces the file in one write. The WAVE form type comes
    // first, then fmt, the optional smpl, the optional cue and data, each through writeChunk, all
    // wrapped in one RIFF chunk.
    inline void writeWav (const juce::File& file, const WavSpec& spec)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);

        juce::MemoryOutputStream fmt;
        // The fmt chunk holds PCM format tag 1, channels, rate, byte rate = rate * channels * 2
        // and block align = channels * 2 for 16-bit samples. Mono at 44100 Hz gives 88200 and 2;
        // stereo gives 176400 and 4.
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
            // Nine header words carry the spec's unity note and pitch fraction in fourth and fifth
            // place and the loop count in eighth. That count always matches the records that
            // follow.
            for (juce::uint32 v : { 0u, 0u, 22675u, spec.unityNote, spec.pitchFraction, 0u, 0u, (juce::uint32) spec.loops.size(), 0u })
                smpl.writeInt ((int) v);
            // Each loop record is six words: its index, a zero, start, end and two zeros.
            for (size_t i = 0; i < spec.loops.size(); ++i)
                for (juce::uint32 v : { (juce::uint32) i, 0u, spec.loops[i].start, spec.loops[i].end, 0u, 0u })
                    smpl.writeInt ((int) v);
            writeChunk (body, "smpl", smpl.getMemoryBlock());
        }

        if (spec.withCue)
        {
            juce::MemoryOutputStream cue;
            // claimedCues is written as given while the records come from cueOffsets. claimedCues
            // 5 with two offsets gives a header promising five records with only two present.
            cue.writeInt ((int) spec.claimedCues);
            for (size_t i = 0; i < spec.cueOffsets.size(); ++i)
            {
                // Each cue record is six words: ID i + 1, position i, the chunk id data, two zeros
                // and the sample offset.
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
        // Each value becomes a 16-bit sample by rounding f * 32767 and clamping. For example, 0.25
        // gives 8192, -1.0 gives -32767 and 1.5 clamps to 32767. Stereo frames must already be
        // interleaved.
        for (float f : spec.frames)
            data.writeShort ((short) juce::jlimit (-32768, 32767, juce::roundToInt (f * 32767.0f)));
        // The data chunk's header may claim claimedDataBytes while the samples written stay the
        // real ones; the default -1 keeps the real size.
        writeChunk (body, "data", data.getMemoryBlock(), spec.claimedDataBytes);

        juce::MemoryOutputStream riff;
        writeChunk (riff, "RIFF", body.getMemoryBlock());
        file.replaceWithData (riff.getData(), riff.getDataSize());
    }

    // A mono ramp of n frames whose peak is `peak` (frame i = peak * (i + 1) / n).
    inline std::vector<float> ramp (int n, float peak = 0.5f)
    {
        // With n = 4 and peak 0.5 the frames are 0.125, 0.25, 0.375 and 0.5: no frame is zero and
        // the last equals peak. n = 0 gives an empty vector.
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = peak * (float) (i + 1) / (float) n;
        return v;
    }

    inline void writeAiff (const juce::File& file, const std::vector<float>& frames, int rate, const juce::StringPairArray& metadata)
    {
        // The old file is deleted first because juce::FileOutputStream appends to an existing
        // file. The writer makes a mono 16-bit AIFF at the given rate and hands the metadata to
        // JUCE's writer.
        file.deleteFile();
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, metadata, 0));
        juce::AudioBuffer<float> buffer (1, (int) frames.size());
        for (int i = 0; i < (int) frames.size(); ++i)
            buffer.setSample (0, i, frames[(size_t) i]);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // A slice companion record: count and starts big-endian at their offsets, `size` bytes long.
    inline void writeOt (const juce::File& file, juce::uint32 count, const std::vector<juce::uint32>& starts, int size = 832, juce::uint8 filler = 0)
    {
        // The buffer is at least 832 bytes so every fixed offset fits, and each byte that put does
        // not write holds filler.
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
        // Starts lie 12 bytes apart from offset 58, at most 64 of them; the 64th ends at byte 817,
        // before the count at 826. Starts beyond 64 are dropped, and count is written whatever the
        // number of starts.
        for (size_t i = 0; i < starts.size() && i < 64; ++i)
            put (58 + 12 * (int) i, starts[i]);
        put (826, count);
        // Only the first size bytes reach the file. Size 100 keeps bytes 0 to 99, cutting off the
        // count and every start from index 4 on. A size above 832 adds more filler.
        file.replaceWithData (block.getData(), (size_t) size);
    }

    //==============================================================================
    class OscillatorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // getNonexistentChildFile picks an unused name under the temp directory, so each test
            // gets a folder of its own.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quarnel-osc", "", false);
            folder.createDirectory();
            dataFolder = folder.getChildFile ("Data");
            dataFolder.createDirectory();

            parameters = std::make_shared<juce::AudioProcessorValueTreeState> (host, nullptr, "Parameters", createLayout());

            // Several properties are stored as strings such as "1"; waveMode reads WAV_MODE1 back
            // through var's conversion to int.
            customData = juce::ValueTree (ids::CUSTOM_DATA);
            customData.setProperty (ids::UNI_MODE1, 1, nullptr);
            customData.setProperty (ids::WAV_MODE1, "1", nullptr);
            customData.setProperty (ids::FADE_MODE1, "1", nullptr);
            customData.setProperty (ids::NORMALIZE1, "0", nullptr);
            customData.setProperty (ids::ROOT_NOTE1, "60", nullptr);
            customData.setProperty (ids::WAVE_REFRESH, 100, nullptr);
            // Both slice lists start with SLICE_TOTAL 0 and no children. They are appended to
            // customData, so they can be reached through it as well as through the slices and
            // indexSlices handles.
            slices = juce::ValueTree (ids::SLICES1);
            slices.setProperty (ids::SLICE_TOTAL, 0, nullptr);
            indexSlices = juce::ValueTree (ids::IDX_SLICES1);
            indexSlices.setProperty (ids::SLICE_TOTAL, 0, nullptr);
            indexSlices.setProperty (ids::SCALED_MAX, 1.0, nullptr);
            customData.appendChild (slices, nullptr);
            customData.appendChild (indexSlices, nullptr);
            options = juce::ValueTree (ids::OPTIONS);
            options.setProperty (ids::WAVESAN_LENGTH1, 0, nullptr);
            requests = juce::ValueTree (ids::RECEIVE_DATA);
            requests.setProperty (ids::UPDATE_WAVESCAN1, 1, nullptr);

            playBuffer = std::make_shared<juce::AudioBuffer<float>>();
            positions = std::make_shared<std::vector<float>> (9, 0.0f);
            globalVoice = makeGlobalVoice (parameters);
            // The oscillator comes last because its constructor is handed every member set above,
            // the GlobalVoice included.
            osc = makeOscillator (playBuffer);
        }

        void TearDown() override
        {
            // The oscillator is released first, while the Data folder it was given still exists.
            osc.reset();
            folder.deleteRecursively();
        }

        std::shared_ptr<ZQ_SampleOscillator> makeOscillator (std::shared_ptr<juce::AudioBuffer<float>> buffer)
        {
            // Passes the fixture's shared state, the Data folder path, oscillator 1's ids and the
            // argument 0. Calling it again with another buffer gives a second oscillator on the
            // same parameters and trees.
            return std::make_shared<ZQ_SampleOscillator> (buffer, parameters, customData, slices, indexSlices, options,
                                                          dataFolder.getFullPathName(), makeIds(), globalVoice, 0, requests, positions);
        }

        void setParam (const juce::String& id, float realValue)
        {
            // convertTo0to1 maps the real value into the parameter's normalised range before
            // setValueNotifyingHost, so listeners are told as for a host change.
            auto* p = parameters->getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
        }

        float param (const juce::String& id) const { return parameters->getRawParameterValue (id)->load(); }
        // WAV_MODE1 is stored as the string "1"; casting the var parses it to 1.
        int waveMode() const { return (int) customData[ids::WAV_MODE1]; }
        int refreshCount() const { return (int) customData[ids::WAVE_REFRESH]; }

        // Returns each child's value property in child order; an empty list gives an empty vector.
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
            // The floats are copied byte for byte in the machine's own order and base64-encoded,
            // with one channel, the frame count and the rate beside them. On failure ASSERT_TRUE
            // returns only from this helper, so a caller that must stop has to check
            // HasFatalFailure.
            AudioDataChunk chunk;
            juce::MemoryBlock bytes (frames.size() * sizeof (float));
            std::memcpy (bytes.getData(), frames.data(), bytes.getSize());
            chunk.text = bytes.toBase64Encoding();
            chunk.channels = 1;
            chunk.samples = (int) frames.size();
            chunk.sampleRate = rate;
            ASSERT_TRUE (osc->loadFromAudioData (chunk));
        }

        // The host is declared before parameters, so the state built on it in SetUp is destroyed
        // before the host itself.
        ParameterHost host;
        juce::File folder, dataFolder;
        std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
        juce::ValueTree customData, slices, indexSlices, options, requests;
        std::shared_ptr<juce::AudioBuffer<float>> playBuffer;
        std::shared_ptr<std::vector<float>> positions;
        std::shared_ptr<GlobalVoice> globalVoice;
        std::shared_ptr<ZQ_SampleOscillator> osc;
    };
}
