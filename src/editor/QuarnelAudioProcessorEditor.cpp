#include "editor/QuarnelAudioProcessorEditor.h"

QuarnelAudioProcessorEditor::QuarnelAudioProcessorEditor (QuarnelAudioProcessor& p,
                                                          std::shared_ptr<juce::AudioProcessorValueTreeState> params,
                                                          std::shared_ptr<juce::AudioBuffer<float>> buffer1,
                                                          std::shared_ptr<juce::AudioBuffer<float>> buffer2,
                                                          juce::ValueTree custom,
                                                          juce::ValueTree settingsTree,
                                                          OscillatorIds ids1,
                                                          OscillatorIds ids2,
                                                          juce::ValueTree receive,
                                                          juce::ValueTree optionsTree,
                                                          PlayHeads heads1,
                                                          PlayHeads heads2,
                                                          std::shared_ptr<std::vector<float>> scan1,
                                                          std::shared_ptr<std::vector<float>> scan2)
    : juce::AudioProcessorEditor (p)
    , quarnel (p)
    , parameters (std::move (params))
    , sampleBuffer1 (std::move (buffer1))
    , sampleBuffer2 (std::move (buffer2))
    , customData (custom)
    , settings (settingsTree)
    , receiveData (receive)
    , options (optionsTree)
    , oscillatorIds1 (ids1)
    , oscillatorIds2 (ids2)
    , playHeads1 (std::move (heads1))
    , playHeads2 (std::move (heads2))
    , waveScan1 (std::move (scan1))
    , waveScan2 (std::move (scan2))
{
    setSize (800, 450);
    quarnel.saveSettings();
}

QuarnelAudioProcessorEditor::~QuarnelAudioProcessorEditor() = default;

void QuarnelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1f24));
    g.setColour (juce::Colours::whitesmoke);
    g.setFont (juce::Font (32.0f, juce::Font::bold));
    g.drawFittedText ("Quarnel", getLocalBounds(), juce::Justification::centred, 1);
}
