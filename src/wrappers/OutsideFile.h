#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  Reads of files that come from outside the program: settings, presets, themes, art, samples.
    Such a path may name a named pipe (opening it blocks until a writer comes), a device that
    never ends (/dev/zero) or a file of the proc file system, regular but of size 0 however much
    it yields. The framework's file reads trust existsAsFile() and getSize(), which are true and
    0 for all of these. So an outside file is read only when it is a regular file once its links
    are followed, opened without blocking, and never past the size its opened descriptor gives
    nor past the caller's bound, whatever the file does meanwhile.
*/
namespace OutsideFile
{
// True when the path, its links followed, is a regular file that says it holds some bytes:
// a sample file is opened by the framework's readers only then.
bool isRegularWithData (const juce::File& file);

// True when the path, its links followed, is something other than a regular file (a pipe, a
// device, a socket). False for a regular file and for a path that does not exist.
bool isSpecial (const juce::File& file);

// The file's bytes, when it is a regular file of at most maxBytes; nothing otherwise.
std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes);

// The file's text as juce::File::loadFileAsString reads it (UTF-8, or UTF-16 with a byte-order
// mark), when it is a regular file of at most maxBytes; nothing otherwise.
std::optional<juce::String> readText (const juce::File& file, juce::int64 maxBytes);
} // namespace OutsideFile
