/*
 * Checks what QuarnelAudioProcessor tells a host about itself: its name, a single unnamed program,
 * no tail, and MIDI both in and out without being a MIDI effect.
 */
#include "processor/QuarnelAudioProcessor.h"
#include <gtest/gtest.h>

TEST (ProcessorBasics, answersTheHostsQuestions)
{
    QuarnelAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("Quarnel"));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
}
