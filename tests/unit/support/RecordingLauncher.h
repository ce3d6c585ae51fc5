#pragma once

#include <JuceHeader.h>
#include <sys/stat.h>

// A stand-in for xdg-open: a script that writes each argument it gets on a line of `record`.
inline juce::File makeRecordingLauncher (const juce::File& folder, const juce::File& record)
{
    const auto launcher = folder.getChildFile ("launcher");
    launcher.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName() + "\"\n", false, false, "\n");
    ::chmod (launcher.getFullPathName().toRawUTF8(), 0700);
    return launcher;
}

// What the launcher wrote, once it has run (empty after five seconds without).
inline juce::String waitForRecord (const juce::File& record)
{
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    juce::Thread::sleep (50);
    return record.loadFileAsString();
}
