#pragma once

// Temporary stand-ins for engine objects that the processor builds in its fixed order.
// Each keeps the constructor and the few operations the processor calls, so the real class
// replaces the inside and not the shape. Removed class by class as the engine lands.

#include <JuceHeader.h>
#include "processor/ModMatrixRow.h"
#include "processor/Identifiers.h"
#include "processor/OscillatorIds.h"
#include "processor/PlayHeadData.h"
#include "engine/GlobalVoice.h"
#include "engine/LfoGenerator.h"
#include "engine/ZQ_GlobalModulators.h"
#include "engine/Synthesiser.h"
#include "engine/ZQ_SamplerSound.h"
#include "engine/ZQ_Synthesizer.h"
#include "engine/ZQ_SampleOscillator.h"

class ZQ_SamplerVoice : public zq::SynthesiserVoice
{
public:
    bool canPlaySound (zq::SynthesiserSound*) override { return false; }
    void startNote (int, float, zq::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void prepare() {}
};
