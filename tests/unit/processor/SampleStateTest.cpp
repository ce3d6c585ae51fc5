// Samples in the state: embedded audio, the fall-back to the file, and the sample requests.
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A WAV fixture of pseudo-random audio (24-bit), with an optional root note.
juce::File writeWav (const juce::File& file, int channels, int frames, double rate, int seed, int rootNote = -1)
{
    // The parent folder may not exist yet. The old file is deleted because a FileOutputStream
    // opened on an existing file writes after its end, which would leave the earlier fixture's
    // bytes in front.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::StringPairArray metadata;
    if (rootNote >= 0)
    {
        // The WAV writer turns these two keys into a sampler chunk. The root-note test below
        // expects ROOT_NOTE1 to take the value written here: 50 for a.wav and 70 for b.wav.
        metadata.set ("MidiUnityNote", juce::String (rootNote));
        metadata.set ("NumSampleLoops", "0");
    }

    juce::WavAudioFormat wav;
    auto out = std::make_unique<juce::FileOutputStream> (file);
    // On success the writer owns the stream, so out lets go of it only after this check. On
    // failure an empty File comes back, and out still deletes the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, (unsigned int) channels, 24, metadata, 0));
    if (writer == nullptr)
        return {};
    out.release();

    // The seed makes each fixture identical on every run. Samples lie in [-0.8, 0.8), well inside
    // the 24-bit range.
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
    // The writer is destroyed as the function returns, which finishes the file's header before any
    // test reads the file.
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

// Oscillators are counted from 0 here, while the path ids count from 1: oscillator 0 plays
// SAMPLE_PATH1.
AudioDataChunk audioOf (QuarnelAudioProcessor& p, int oscillator)
{
    return p.getOscillator (oscillator)->createAudioData();
}

// The ASSERTs end only this helper, not the calling test. Comparing the data as a whole makes the
// check bit-exact.
void expectSameAudio (const AudioDataChunk& a, const AudioDataChunk& b)
{
    ASSERT_TRUE (a.valid);
    ASSERT_TRUE (b.valid);
    EXPECT_EQ (a.channels, b.channels);
    EXPECT_EQ (a.samples, b.samples);
    EXPECT_EQ (a.sampleRate, b.sampleRate);
    EXPECT_TRUE (a.data == b.data);
}

// Writes the full path into the receive-data tree. The tests read the processor's response right
// after, without pumping any messages.
void post (QuarnelAudioProcessor& p, const juce::Identifier& id, const juce::File& file)
{
    p.getReceiveData().setProperty (id, file.getFullPathName(), nullptr);
}

// A property that is not set reads as 0, so the first count-up sets 1. Any new value counts as a
// fresh request.
void countUp (juce::ValueTree tree, const juce::String& id)
{
    tree.setProperty (id, (int) tree.getProperty (id) + 1, nullptr);
}

// The tests compare this counter before and after a request to tell whether a sample was loaded.
int waveRefresh (QuarnelAudioProcessor& p)
{
    return (int) p.getCustomData().getProperty (ids::WAVE_REFRESH);
}

// Turns on embedding of the loaded samples in the saved state. The bit-exact test needs this once
// its files are deleted.
void embed (QuarnelAudioProcessor& p)
{
    p.getSettings().setProperty (ids::GLOBAL_SAMPLE_TO_CHUNK, "1", nullptr);
}
} // namespace

TEST (SampleState, embeddedSamplesTravelBitExact)
{
    ScopedTestHome home;
    const auto one = writeWav (home.folder().getChildFile ("import/one.wav"), 2, 3000, 48000.0, 1);
    const auto two = writeWav (home.folder().getChildFile ("import/two.wav"), 1, 1500, 22050.0, 2);

    QuarnelAudioProcessor source;
    embed (source);
    post (source, ids::SAMPLE_PATH1, one);
    post (source, ids::SAMPLE_PATH2, two);
    // Unless both files loaded, there would be nothing to embed.
    ASSERT_EQ (audioOf (source, 0).samples, 3000);
    ASSERT_EQ (audioOf (source, 1).samples, 1500);

    // A deep copy, so the check after saving compares against the tree as it was.
    const auto customBefore = source.getCustomData().createCopy();
    const auto document = source.createStateXml();
    EXPECT_TRUE (source.getCustomData().isEquivalentTo (customBefore)); // saving changes nothing

    // The audio children come last in CUSTOM_DATA, oscillator 1 before 2. Each holds one child
    // whose four attributes appear in a fixed order.
    const auto* custom = document->getChildByName ("CUSTOM_DATA");
    const int n = custom->getNumChildElements();
    ASSERT_GE (n, 2);
    EXPECT_EQ (custom->getChildElement (n - 2)->getTagName(), juce::String ("AUDIO_DATA1"));
    EXPECT_EQ (custom->getChildElement (n - 1)->getTagName(), juce::String ("AUDIO_DATA2"));
    const auto* data = custom->getChildElement (n - 2)->getChildElement (0);
    ASSERT_EQ (custom->getChildElement (n - 2)->getNumChildElements(), 1);
    ASSERT_EQ (data->getNumAttributes(), 4);
    EXPECT_EQ (data->getAttributeName (0), juce::String ("value"));
    EXPECT_EQ (data->getAttributeName (1), juce::String ("SAMPLERATE"));
    EXPECT_EQ (data->getAttributeName (2), juce::String ("CHANNELS"));
    EXPECT_EQ (data->getAttributeName (3), juce::String ("SAMPLES"));
    EXPECT_EQ (data->getIntAttribute ("SAMPLERATE"), 48000);
    EXPECT_EQ (data->getIntAttribute ("CHANNELS"), 2);
    EXPECT_EQ (data->getIntAttribute ("SAMPLES"), 3000);
    // The number before the dot is 24000 = 2 channels × 3000 frames × 4 bytes, so each stored
    // sample takes four bytes.
    EXPECT_TRUE (data->getStringAttribute ("value").startsWith ("24000."));

    juce::MemoryBlock block;
    // The binary form a host keeps; it is restored below into a fresh processor.
    source.getStateInformation (block);

    // The files are gone: only the state can bring the audio back.
    ASSERT_TRUE (one.deleteFile());
    // With both files gone, matching audio in the restored processor can only come from the
    // embedded data.
    ASSERT_TRUE (two.deleteFile());
    QuarnelAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    expectSameAudio (audioOf (restored, 0), audioOf (source, 0));
    expectSameAudio (audioOf (restored, 1), audioOf (source, 1));

    // A second save describes the sample loaded at that moment, once per oscillator.
    const auto three = writeWav (home.folder().getChildFile ("import/three.wav"), 1, 700, 44100.0, 3);
    // The next save must describe three.wav (700 frames) and must not add to the first save's
    // chunks: exactly two AUDIO_DATA children.
    post (source, ids::SAMPLE_PATH1, three);
    const auto second = source.createStateXml();
    const auto* secondCustom = second->getChildByName ("CUSTOM_DATA");
    int audioChildren = 0;
    for (auto* child : secondCustom->getChildIterator())
        audioChildren += child->getTagName().startsWith ("AUDIO_DATA") ? 1 : 0;
    EXPECT_EQ (audioChildren, 2);
    EXPECT_EQ (secondCustom->getChildByName ("AUDIO_DATA1")->getChildElement (0)->getIntAttribute ("SAMPLES"), 700);
}

TEST (SampleState, unusableEmbeddedAudioFallsBackToTheFile)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    // The fixture lies inside the samples folder, where the relative path set below points.
    // other.wav lies outside and is told apart by its 900 frames and 2 channels.
    const auto fixture = writeWav (p.getSamplesFolder().getChildFile ("Mine/fixture.wav"), 1, 1200, 44100.0, 7);
    const auto other = writeWav (home.folder().getChildFile ("other.wav"), 2, 900, 44100.0, 8);

    struct Case
    {
        const char* name;
        const char* channels;
        const char* samples;
        const char* rate;
        const char* value;
        const char* dataTag;
    };
    // Each case embeds a chunk the processor cannot use. Sizes are zero, negative, too large for
    // an int, or larger than the text. Or the text is empty or not the encoding, the rate is
    // negative, or the child has the wrong tag.
    const Case cases[] = {
        { "no channels", "0", "10", "44100", "40.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "DATA" },
        { "empty text", "1", "10", "44100", "", "DATA" },
        { "huge frame count", "2", "2000000000", "44100", "8.AAAAAAAAAAA", "DATA" },
        { "huge channel count", "2000000000", "4", "44100", "8.AAAAAAAAAAA", "DATA" },
        { "negative sizes", "-2", "-4", "44100", "8.AAAAAAAAAAA", "DATA" },
        { "text shorter than its sizes", "1", "100000", "44100", "8.AAAAAAAAAAA", "DATA" },
        { "garbage text", "1", "4", "44100", "\x01\x02 not base 64 at all", "DATA" },
        { "absurd sample rate", "1", "2", "-7", "8.AAAAAAAAAAA", "DATA" },
        { "no DATA child", "1", "2", "44100", "8.AAAAAAAAAAA", "OTHER" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Loading other.wav first on every pass makes the fall-back visible. Afterwards the
        // oscillator must hold the fixture's 1200 mono frames, not other's 900 stereo frames and
        // nothing from the chunk.
        post (p, ids::SAMPLE_PATH1, other);
        ASSERT_EQ (audioOf (p, 0).samples, 900);

        auto document = p.createStateXml();
        auto* custom = document->getChildByName ("CUSTOM_DATA");
        // A relative path with backslashes must still resolve to the fixture's full path on this
        // platform.
        custom->setAttribute ("SAMPLE_PATH_RELATIVE1", "Samples\\Mine\\fixture.wav"); // as written on Windows
        auto* data = custom->createNewChildElement ("AUDIO_DATA1")->createNewChildElement (c.dataTag);
        data->setAttribute ("value", juce::String::fromUTF8 (c.value));
        data->setAttribute ("SAMPLERATE", c.rate);
        data->setAttribute ("CHANNELS", c.channels);
        data->setAttribute ("SAMPLES", c.samples);

        // createStateXml gives a unique_ptr, which is moved into the shared_ptr that
        // restoreStateFromXml takes.
        p.restoreStateFromXml (std::shared_ptr<juce::XmlElement> (std::move (document)));

        const auto audio = audioOf (p, 0);
        EXPECT_EQ (audio.samples, 1200);
        EXPECT_EQ (audio.channels, 1);
        // The stored path is the fixture's absolute path, rebuilt from the relative one.
        EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), fixture.getFullPathName());
    }
}

// Samples are WAV and AIFF files; a preset or a host's state may name any file. A FLAC or Ogg
// Vorbis file, which the framework's format set would decode at costs no check bounds and with
// faults in its readers, is refused as an unreadable sample at once: the sample before stays.
TEST (SampleState, aPresetNamingACompressedFileKeepsTheSample)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto fixture = writeWav (p.getSamplesFolder().getChildFile ("Mine/fixture.wav"), 1, 1200, 44100.0, 7);

    // Writes 4410 frames (0.1 s at 44100 Hz) of a mono 16-bit tone with the framework's own
    // writer. The first two cases are therefore files the framework itself produces.
    const auto written = [&home] (juce::AudioFormat&& format, const char* name)
    {
        const auto file = home.folder().getChildFile (name);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 44100, 1, 16, {}, 0));
        EXPECT_NE (writer, nullptr) << name;

        if (writer != nullptr)
        {
            juce::AudioBuffer<float> audio (1, 4410);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, 0.25f + 0.25f * std::sin ((float) i * 0.05f));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        return file;
    };

    // The found files live in the fuzz corpus beside the tests' source folder.
    const auto corpus = juce::File (QUARNEL_TEST_SOURCE_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/fuzz_sample_file");

    struct Case
    {
        const char* what;
        juce::File file;
    };

    const Case cases[] = {
        { "FLAC as the framework writes it", written (juce::FlacAudioFormat(), "Tone.flac") },
        { "Ogg Vorbis as the framework writes it", written (juce::OggVorbisAudioFormat(), "Tone.ogg") },
        // 98 bytes: frames of 24 bits in a stream whose information says 8 (the reader shifts
        // each sample past the int's range).
        { "found: FLAC frames wider than the stream information", corpus.getChildFile ("flac-frames-wider-than-the-stream-information.flac") },
        // 524 bytes: a chain of an 8-channel and a mono stream (the reader copies 8 channels from
        // the second's one).
        { "found: Ogg Vorbis chain of 8 then 1 channels", corpus.getChildFile ("ogg-chain-of-8-then-1-channels.ogg") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.file.existsAsFile());
        // Each case starts from the fixture, so refusing the compressed file must leave its 1200
        // frames and its path in place.
        post (p, ids::SAMPLE_PATH1, fixture);
        ASSERT_EQ (audioOf (p, 0).samples, 1200);

        // A minimal preset: a root with only CUSTOM_DATA, whose relative-path attribute holds the
        // compressed file's absolute path.
        juce::XmlElement preset ("Parameters");
        preset.createNewChildElement ("CUSTOM_DATA")->setAttribute ("SAMPLE_PATH_RELATIVE1", c.file.getFullPathName());
        const auto presetFile = home.folder().getChildFile ("Compressed.quarnel");
        ASSERT_TRUE (preset.writeTo (presetFile));
        p.loadPresetFile (presetFile);

        // Neither the audio nor the stored path changes.
        EXPECT_EQ (audioOf (p, 0).samples, 1200);
        EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), fixture.getFullPathName());
    }
}

TEST (SampleState, anOscillatorWithoutASampleEmbedsNothing)
{
    ScopedTestHome home;
    {
        QuarnelAudioProcessor first;
    }
    ASSERT_TRUE (home.dataFolder().getChildFile ("Samples").deleteRecursively());

    QuarnelAudioProcessor p;
    embed (p);
    ASSERT_FALSE (audioOf (p, 0).valid);
    const auto only = writeWav (home.folder().getChildFile ("only.wav"), 1, 500, 44100.0, 4);
    // Only oscillator 2 gets audio, so the save must hold AUDIO_DATA2 and no AUDIO_DATA1.
    post (p, ids::SAMPLE_PATH2, only);

    const auto document = p.createStateXml();
    const auto* custom = document->getChildByName ("CUSTOM_DATA");
    EXPECT_EQ (custom->getChildByName ("AUDIO_DATA1"), nullptr);
    EXPECT_NE (custom->getChildByName ("AUDIO_DATA2"), nullptr);
}

TEST (SampleState, samplePathRequestsLoadOnlyAnotherFile)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto folder = home.folder().getChildFile ("kit");
    // Root notes 50 and 70 go into the files' metadata, so a load can be checked by its
    // ROOT_NOTE1.
    const auto a = writeWav (folder.getChildFile ("a.wav"), 1, 3000, 44100.0, 5, 50);
    const auto b = writeWav (folder.getChildFile ("b.wav"), 1, 3100, 44100.0, 6, 70);

    post (p, ids::SAMPLE_PATH1, a);
    EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), a.getFullPathName());
    EXPECT_EQ ((int) p.getCustomData().getProperty (ids::ROOT_NOTE1), 50); // the file's own metadata

    // The path in place again: nothing loads.
    const int refresh = waveRefresh (p);
    // A request for the path already loaded leaves WAVE_REFRESH as it was.
    post (p, ids::SAMPLE_PATH1, a);
    EXPECT_EQ (waveRefresh (p), refresh);

    // After the next file of the folder was loaded another way, the first one loads again.
    p.stepOscillatorSample (true, 0);
    // Stepping forward from a.wav gives b.wav, the next file in the folder.
    ASSERT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), b.getFullPathName());
    // The same path posted again now loads, because the loaded path changed to b.wav in between.
    post (p, ids::SAMPLE_PATH1, a);
    EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), a.getFullPathName());
    EXPECT_EQ (audioOf (p, 0).samples, 3000);

    // Oscillator 2 the same way; a random pick stays in the folder.
    post (p, ids::SAMPLE_PATH2, b);
    // b.wav's 3100 frames tell this load apart from a.wav's 3000.
    EXPECT_EQ (audioOf (p, 1).samples, 3100);
    const int before = waveRefresh (p);
    // Counting RANDOM_WAVE2 up asks for a random pick. WAVE_REFRESH must grow, and the new path
    // must stay inside kit.
    countUp (p.getReceiveData(), ids::RANDOM_WAVE2);
    EXPECT_GT (waveRefresh (p), before);
    EXPECT_TRUE (juce::File (p.getCustomData().getProperty (ids::SAMPLE_PATH2).toString()).isAChildOf (folder));

    // A path that names nothing loadable leaves the sample.
    post (p, ids::SAMPLE_PATH1, folder.getChildFile ("missing.wav"));
    // missing.wav does not exist, so a.wav's 3000 frames remain.
    EXPECT_EQ (audioOf (p, 0).samples, 3000);
}

// Previous, next and random walk the files the sample browser shows: a Mac's metadata file and
// another instance's rewrite in progress beside them are hidden and never loaded.
TEST (SampleState, samplesStepOnlyThroughTheFilesTheBrowserShows)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto folder = home.folder().getChildFile ("kit");
    writeWav (folder.getChildFile ("a.wav"), 1, 3000, 44100.0, 5);
    const auto b = writeWav (folder.getChildFile ("b.wav"), 1, 3100, 44100.0, 6);
    // The two hidden WAVs have their own frame counts (3200, 3300), so loading either would show.
    // ._a.wav is 24 bytes that are not audio.
    writeWav (folder.getChildFile (".b_temp1234abcd.wav"), 1, 3200, 44100.0, 7);
    writeWav (folder.getChildFile ("._b.wav"), 1, 3300, 44100.0, 8);
    folder.getChildFile ("._a.wav").replaceWithData ("\0\x05\x16\x07\0\x02\0\0Mac OS X        ", 24);

    const auto loaded = [&p]
    { return juce::File (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString()).getFileName(); };

    post (p, ids::SAMPLE_PATH1, b);
    // Stepping back from b.wav skips the hidden names and lands on a.wav.
    p.stepOscillatorSample (false, 0);
    EXPECT_EQ (loaded(), "a.wav");
    p.stepOscillatorSample (false, 0); // the first file the browser shows: nothing before it
    EXPECT_EQ (loaded(), "a.wav");
    EXPECT_EQ (audioOf (p, 0).samples, 3000);
    // Two steps forward end on b.wav. The first reaches it; the second finds nothing after it, so
    // it stays, as the step before a.wav did.
    p.stepOscillatorSample (true, 0);
    p.stepOscillatorSample (true, 0);
    EXPECT_EQ (loaded(), "b.wav");
    EXPECT_EQ (audioOf (p, 0).samples, 3100);

    // Twenty random picks, each a count-up of RANDOM_WAVE1, must all land on one of the two shown
    // files.
    for (int i = 0; i < 20; ++i)
    {
        countUp (p.getReceiveData(), ids::RANDOM_WAVE1);
        ASSERT_TRUE (loaded() == "a.wav" || loaded() == "b.wav") << loaded();
    }
}

TEST (SampleState, theDefaultPresetLoadsTheFactorySamples)
{
    ScopedTestHome home;
    QuarnelAudioProcessor p;
    const auto samples = p.getSamplesFolder();

    // The default preset sets both paths under the samples folder. The sine sample has 2048
    // frames, and the saw's root note is 48.
    EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), samples.getChildFile ("Tones/Warm Saw C3.wav").getFullPathName());
    EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH2).toString(), samples.getChildFile ("Single Cycle/Sine.wav").getFullPathName());
    EXPECT_TRUE (audioOf (p, 0).valid);
    EXPECT_EQ (audioOf (p, 1).samples, 2048);
    EXPECT_EQ ((int) p.getCustomData().getProperty (ids::ROOT_NOTE1), 48);

    // Every factory preset loads its sample.
    for (const auto& preset : p.getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*.quarnel"))
    {
        SCOPED_TRACE (preset.getFileName());
        // Each preset's relative path is resolved against the data folder. Loading the preset must
        // store exactly that full path and give valid audio.
        const auto expected = p.getDataFolder().getChildFile (juce::parseXML (preset)->getChildByName ("CUSTOM_DATA")->getStringAttribute ("SAMPLE_PATH_RELATIVE1"));
        p.loadPresetFile (preset);
        EXPECT_EQ (p.getCustomData().getProperty (ids::SAMPLE_PATH1).toString(), expected.getFullPathName());
        EXPECT_TRUE (expected.existsAsFile());
        EXPECT_TRUE (audioOf (p, 0).valid);
    }
}
