/*
 * Checks the shared identifier and text constants. One text gives one juce::Identifier key. File
 * extensions and default names read as expected. Display names and help texts keep their exact
 * spelling.
 */
#include "processor/Identifiers.h"
#include <gtest/gtest.h>

TEST (Identifiers, sameTextIsSameKey)
{
    // The knob's and the waveform view's "back" are one property name.
    const juce::Identifier knobBack ("back");
    EXPECT_EQ (ids::back, knobBack);
    // juce::Identifier pools its text, so two identifiers built from the same text share one
    // character buffer; equal addresses show one key, not only equal text.
    EXPECT_EQ (ids::back.getCharPointer().getAddress(), knobBack.getCharPointer().getAddress());

    juce::ValueTree node ("KNOB");
    node.setProperty (ids::back, "ff000000", nullptr);
    // A property set through the constant is found again through a newly built Identifier of the
    // same text.
    EXPECT_EQ (node.getProperty (juce::Identifier ("back")).toString(), juce::String ("ff000000"));
}

TEST (Identifiers, extensionsAndDefaultThemeNames)
{
    EXPECT_EQ (ids::PRESET_EXTENSION, juce::String (".quarnel"));
    EXPECT_EQ (ids::THEME_EXTENSION, juce::String ("qnTheme"));
    // The theme extension has no leading dot, unlike the preset extension, so a theme file name
    // needs an explicit dot.
    EXPECT_EQ (ids::DEFAULT_THEME_NAME + "." + ids::THEME_EXTENSION, juce::String ("Default Theme.qnTheme"));
    EXPECT_EQ (ids::DEFAULT_SET_NAME, juce::String ("Default Set"));
    EXPECT_EQ (ids::WAVESAN_LENGTH1.toString(), juce::String ("WAVESAN_LENGTH1"));
}

TEST (Identifiers, displayNamesAndHelpTextsAsSpelt)
{
    // Shared captions, and texts that keep their spelling.
    EXPECT_EQ (ids::names::Cutoff_Filter1, ids::names::Cutoff_Filter2);
    EXPECT_EQ (ids::names::LessGreater, juce::String ("<>"));
    EXPECT_EQ (ids::names::freq, juce::String ("freq"));
    EXPECT_EQ (ids::names::TRI, juce::String ("TRI"));
    EXPECT_EQ (ids::names::VOICE_FX_ORDER, juce::String ("VOICE FX ORDER"));
    EXPECT_EQ (ids::help::FIL_ENVAMT, juce::String ("The amount of Filter Envelope applied to the Fiter Cutoff"));
    EXPECT_EQ (ids::help::LFO_SYNC, juce::String ("Current;y unused"));
    EXPECT_TRUE (ids::help::VIB_DELAY.isEmpty());
    EXPECT_EQ (ids::help::TRIOSC_VOL_SIN, juce::String ("The Volume of the Triangle Wave"));
    EXPECT_EQ (ids::help::TRIOSC_MASTER, juce::String ("Overall Level of the Oscillator module"));
}
