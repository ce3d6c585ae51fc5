/*
 * These tests cover what the processor reports to a host, which output layouts it accepts, and how
 * POLY_TOTAL becomes a voice count. They also check processing a block with no notes, the master
 * stage's gain, low cut and ceiling, and sample paths stored with backslashes. The helpers set
 * parameters in plain units, fill every channel with one sine, and measure only the second half of
 * a buffer so filters have settled. Each test builds its own processor; the one that reads sample
 * files runs inside a ScopedTestHome.
 */
#include "processor/QuarnelAudioProcessor.h"
#include "unit/support/ScopedTestHome.h"
#include <gtest/gtest.h>

namespace
{
// Plain value in, converted to 0..1. A failed ASSERT returns from this helper only.
void setParameter (QuarnelAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.getParameters()->getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

// Phase comes from the sample index, so every call restarts at zero phase on every channel: 1000
// Hz at 48000 gives 48 samples per cycle.
void fillSine (juce::AudioBuffer<float>& b, double frequency, double rate, float amplitude)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
}

// For 9600 samples this is the peak of samples 4800 to 9599, past the start-up of the filters and
// the limiter.
float peakOfLastHalf (const juce::AudioBuffer<float>& b)
{
    const int half = b.getNumSamples() / 2;
    return b.getMagnitude (half, b.getNumSamples() - half);
}
} // namespace

TEST (Processor, answersTheHostsQuestions)
{
    QuarnelAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("Quarnel"));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Only program 0 exists, so a request for program 3 leaves the current program at 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_TRUE (p.isConstructed());
    EXPECT_FALSE (p.isPrepared());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
}

TEST (Processor, busLayouts)
{
    QuarnelAudioProcessor p;
    struct Case
    {
        juce::AudioChannelSet set;
        bool supported;
    };
    // One output bus at a time: mono and stereo are accepted, while 5.1 and a disabled bus are
    // rejected.
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported) << c.set.getDescription();
    }
}

TEST (Processor, polyTotalGivesTheVoiceCount)
{
    struct Case
    {
        juce::var value;
        int voices;
    };
    // Values below 1, non-numeric text and a void var all give 1; anything above 64 gives 64.
    // Strings and ints are read alike.
    const Case cases[] = {
        { juce::var ("0"), 1 },
        { juce::var (-3), 1 },
        { juce::var ("abc"), 1 },
        { juce::var(), 1 },
        { juce::var ("8"), 8 },
        { juce::var (16), 16 },
        { juce::var ("64"), 64 },
        { juce::var ("65"), 64 },
        { juce::var (1000), 64 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QuarnelAudioProcessor::voiceCountFor (c.value), c.voices) << c.value.toString();

    QuarnelAudioProcessor p;
    p.getCustomData().setProperty (ids::POLY_TOTAL, "64", nullptr);
    // rebuildVoices applies the clamped count from POLY_TOTAL to the synth, so "-1" leaves one
    // voice.
    p.rebuildVoices();
    EXPECT_EQ (p.getSynth()->getNumVoices(), 64);
    p.getCustomData().setProperty (ids::POLY_TOTAL, "-1", nullptr);
    p.rebuildVoices();
    EXPECT_EQ (p.getSynth()->getNumVoices(), 1);
}

TEST (Processor, blockIsSilentWithoutNotesAndMidiPassesThrough)
{
    QuarnelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.isPrepared());

    // The input holds a sine, and the output must be exactly zero, so the block overwrites its
    // buffer rather than adding to it.
    juce::AudioBuffer<float> buffer (2, 256);
    fillSine (buffer, 440.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    // Both events must come back unchanged in position and content.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 200);

    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    ASSERT_EQ (midi.getNumEvents(), 2);
    auto it = midi.begin();
    EXPECT_EQ ((*it).samplePosition, 10);
    EXPECT_TRUE ((*it).getMessage().isControllerOfType (7));
    ++it;
    EXPECT_EQ ((*it).samplePosition, 200);
    EXPECT_EQ ((*it).getMessage().getPitchWheelValue(), 9000);

    // A second prepare on an already prepared processor must leave it prepared.
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.isPrepared());
}

TEST (Processor, masterStageGainLowCutAndCeiling)
{
    constexpr double rate = 48000.0;
    // 9600 samples is 0.2 s at 48 kHz.
    constexpr int n = 9600;

    QuarnelAudioProcessor p;
    p.prepareToPlay (rate, n);

    juce::AudioBuffer<float> buffer (2, n);

    // Master volume 0 silences the block.
    setParameter (p, ids::MASTER_VOL, 0.0f);
    fillSine (buffer, 1000.0, rate, 0.5f);
    p.processMasterStage (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, n), 0.0f);

    // The default 0.5 multiplies by 20; the framework's limiter then adds its fixed make-up
    // gain (7.5 dB plus the 0.1 dB threshold) to a quiet 1 kHz tone that it does not limit.
    const float makeUp = std::pow (10.0f, 7.5f / 40.0f) * juce::Decibels::decibelsToGain (0.1f);
    setParameter (p, ids::MASTER_VOL, 0.5f);
    fillSine (buffer, 1000.0, rate, 0.001f);
    p.processMasterStage (buffer);
    // 0.001 times 20 is 0.02. The make-up factor is about 1.540 × 1.012 ≈ 1.558, so the expected
    // peak is about 0.031, within 0.001.
    EXPECT_NEAR (peakOfLastHalf (buffer), 0.02f * makeUp, 0.001f);

    // Low cut 0.5 is a 1 kHz high-pass, 0.01 a 20 Hz one: a 100 Hz tone loses far more in the first.
    auto lowCutPeak = [&] (float lowCut)
    {
        // Preparing again resets the filter state, so each run starts from the same point.
        p.prepareToPlay (rate, n);
        setParameter (p, ids::LOW_CUT, lowCut);
        fillSine (buffer, 100.0, rate, 0.001f);
        p.processMasterStage (buffer);
        return peakOfLastHalf (buffer);
    };
    const float at20Hz = lowCutPeak (0.01f);
    const float at1kHz = lowCutPeak (0.5f);
    // The 20 Hz cut keeps over 30% of the level of a 100 Hz tone, and the 1 kHz cut must leave
    // under 5% of that.
    EXPECT_GT (at20Hz, 0.02f * makeUp * 0.3f);
    EXPECT_LT (at1kHz, at20Hz * 0.05f);

    // Full-scale content never leaves -1..1.
    setParameter (p, ids::MASTER_VOL, 1.0f);
    fillSine (buffer, 1000.0, rate, 1.0f);
    p.processMasterStage (buffer);
    EXPECT_LE (buffer.getMagnitude (0, n), 1.0f);
    // Above 0.9, so the ceiling holds the signal in range instead of silencing it.
    EXPECT_GT (buffer.getMagnitude (0, n), 0.9f);
}

TEST (Processor, storedSamplePathsWithBackslashesLoadAtPrepare)
{
    // Paths stored by files written on Windows use backslashes; both oscillators resolve a
    // relative path inside the Samples folder.
    ScopedTestHome home;
    juce::File samples;
    {
        // Building and destroying a first processor in the scoped home leaves the sample files
        // that the moves below need.
        QuarnelAudioProcessor installer;
        samples = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Fernhollow/Quarnel/Samples");
    }

    // The default preset's samples are gone, so the oscillators start empty.
    ASSERT_TRUE (samples.getChildFile ("Tones/Warm Saw C3.wav").moveFileTo (samples.getChildFile ("Tones/Moved Saw.wav")));
    ASSERT_TRUE (samples.getChildFile ("Single Cycle/Sine.wav").moveFileTo (samples.getChildFile ("Single Cycle/Moved Sine.wav")));

    QuarnelAudioProcessor p;
    // With the default preset's files moved away, neither oscillator has a sample.
    ASSERT_EQ (p.getOscillator (0)->getSampleLength(), 0);
    ASSERT_EQ (p.getOscillator (1)->getSampleLength(), 0);

    p.getCustomData().setProperty (ids::SAMPLE_PATH1, "Tones\\Moved Saw.wav", nullptr);
    p.getCustomData().setProperty (ids::SAMPLE_PATH2, "Single Cycle\\Moved Sine.wav", nullptr);
    // The backslash relative paths are resolved inside the Samples folder when audio is prepared.
    p.prepareToPlay (48000.0, 256);
    EXPECT_GT (p.getOscillator (0)->getSampleLength(), 0);
    EXPECT_GT (p.getOscillator (1)->getSampleLength(), 0);
}
