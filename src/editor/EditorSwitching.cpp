#include "editor/QuarnelAudioProcessorEditor.h"

#include "processor/Identifiers.h"

// Reactions to the shared trees and the slice parameters, the selectors and the view updaters.

void QuarnelAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == customData && property == ids::MATRIX_PANEL_ID)
        updateMatrixPanel();
}

void QuarnelAudioProcessorEditor::parameterChanged (const juce::String&, float) {}

void QuarnelAudioProcessorEditor::selectPanel (int panel)
{
    customData.setProperty (ids::CURRENT_PANEL, panel, nullptr);
}

void QuarnelAudioProcessorEditor::selectWavePanel (int panel)
{
    customData.setProperty (ids::WAVE_PANEL, panel, nullptr);
}

void QuarnelAudioProcessorEditor::selectMatrixPage (int page)
{
    customData.setProperty (ids::MATRIX_PANEL_ID, page, nullptr);
}

void QuarnelAudioProcessorEditor::updateCurrentPanel() {}
void QuarnelAudioProcessorEditor::updateWavePanel() {}

void QuarnelAudioProcessorEditor::updateMatrixPanel()
{
    const int page = (int) customData.getProperty (ids::MATRIX_PANEL_ID, 1);
    if (juce::isPositiveAndNotGreaterThan (page, 4) && page > 0)
        matrixPageButtons[(size_t) page - 1]->setToggleState (true, juce::dontSendNotification);
    showMatrixPage (page);
}

void QuarnelAudioProcessorEditor::updateOscillatorView1() {}
void QuarnelAudioProcessorEditor::updateOscillatorView2() {}
void QuarnelAudioProcessorEditor::updateFilterRoutingView() {}
void QuarnelAudioProcessorEditor::updateUnisonModeView() {}

void QuarnelAudioProcessorEditor::setMatrixRow (int row, float value)
{
    for (int column = 0; column < ModMatrixNames::numDestinations; ++column)
        if (auto* parameter = parameters->getParameter ("MATRIX_" + juce::String (row) + "_" + juce::String (column)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void QuarnelAudioProcessorEditor::setMatrixColumn (int column, float value)
{
    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        if (auto* parameter = parameters->getParameter ("MATRIX_" + juce::String (row) + "_" + juce::String (column)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void QuarnelAudioProcessorEditor::resetMatrix()
{
    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        setMatrixRow (row, 0.0f);
}
