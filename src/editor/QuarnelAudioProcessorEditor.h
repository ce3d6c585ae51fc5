#pragma once

#include "processor/QuarnelAudioProcessor.h"
#include <JuceHeader.h>

// The editor window. It keeps shared handles on what the processor gives it and writes the
// settings file once when it opens.
class QuarnelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    using PlayHeads = std::shared_ptr<std::vector<std::shared_ptr<playHeadData>>>;

    QuarnelAudioProcessorEditor (QuarnelAudioProcessor& processor,
                                 std::shared_ptr<juce::AudioProcessorValueTreeState> parameters,
                                 std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer1,
                                 std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer2,
                                 juce::ValueTree customData,
                                 juce::ValueTree settings,
                                 OscillatorIds oscillatorIds1,
                                 OscillatorIds oscillatorIds2,
                                 juce::ValueTree receiveData,
                                 juce::ValueTree options,
                                 PlayHeads playHeads1,
                                 PlayHeads playHeads2,
                                 std::shared_ptr<std::vector<float>> waveScan1,
                                 std::shared_ptr<std::vector<float>> waveScan2);
    ~QuarnelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    QuarnelAudioProcessor& quarnel;
    std::shared_ptr<juce::AudioProcessorValueTreeState> parameters;
    std::shared_ptr<juce::AudioBuffer<float>> sampleBuffer1, sampleBuffer2;
    juce::ValueTree customData, settings, receiveData, options;
    OscillatorIds oscillatorIds1, oscillatorIds2;
    PlayHeads playHeads1, playHeads2;
    std::shared_ptr<std::vector<float>> waveScan1, waveScan2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnelAudioProcessorEditor)
};
