#pragma once

#include "processor/ModMatrixRow.h"
#include <JuceHeader.h>
#include <memory>
#include <vector>

// The host-visible parameter list: 204 named parameters with the 2,016 matrix amounts between
// the first 168 and the last 36. Creation order is the parameter index hosts see, so it must
// never change: stored host projects automate parameters by that index.

constexpr int numParametersBeforeMatrix = 168;
constexpr int numMatrixAmounts = numModSources * numModDestinations; // 2016
constexpr int numParametersAfterMatrix = 36;
constexpr int numNamedParameters = numParametersBeforeMatrix + numParametersAfterMatrix; // 204
constexpr int numParameters = numNamedParameters + numMatrixAmounts; // 2220

// The growing list of owned parameters before it becomes the layout.
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Each appends one automatable parameter with ID version hint 1 and the framework's default
// attributes. A default outside the range is kept as given; the framework limits it when it
// normalises it.
void addFloatParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, float defaultValue, float skew, float minimum, float maximum, float interval);
void addBoolParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, bool defaultValue);
void addIntParameter (ParameterList& parameters, const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue);

// "MATRIX_<source>_<destination>", decimal without leading zeros.
juce::String matrixAmountId (int source, int destination);

// Builds every parameter in host order. While it makes the matrix amounts it replaces
// modMatrixIndex by a new MOD_MATRIX_INDEX tree (one child per amount, typed by the amount's
// ID, with `out` = destination and `in` = source) and resizes modMatrixTable to one row per
// source with each cell naming its amount. Called once by the processor's constructor, on the
// thread that constructs it.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (juce::ValueTree& modMatrixIndex, std::vector<ModMatrixRow>& modMatrixTable);
