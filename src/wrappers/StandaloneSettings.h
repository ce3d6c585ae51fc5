#pragma once

#include <JuceHeader.h>

/*  The standalone program's own settings file (~/.config/Quarnel.settings: the audio and MIDI
    devices, the window's place, the last state), which the framework reads and writes itself:
    juce::PropertiesFile reads it as its binary form when it starts with that form's magic
    number (compressed or not), else parses it as XML and keeps the "val" text, or the first
    child element written out on one line, of each VALUE element as a value. The standalone
    holder parses the "audioSetup" value as XML again, and each save parses every value to see
    whether it holds XML. None of these reads is checked by the framework, so the file is
    looked at before it reads it.

    Message thread, before the framework opens the file.
*/
namespace StandaloneSettings
{
// VALUE elements of the file: the framework keeps its values in an array it searches for each
// one it adds, a cost in the square of their number. The program writes six.
constexpr int maxValues = 256;

// Digits of each channel list in the audio setup: the device manager writes the channels it
// turns on as a binary number, a bit for each channel (the highest channel's number of digits),
// and parses it back at a cost in the square of its digits (a million took 19 s). Its ALSA
// devices offer at most 256 channels; 1,024 leaves room for a JACK graph of several large
// interfaces, and parses in well under a millisecond.
constexpr int maxChannelDigits = 1024;

// True when the framework may read the file: it is missing (or a folder, which it reads
// nothing from), or it is a regular file of well-formed UTF-8 (a byte-order mark at its start
// taken; no zero byte) whose text passes SafeXml (as a document written back) and holds a
// PROPERTIES document of at most maxValues values, each of which passes SafeXml as the framework
// makes it; the root's start tag ends within the file's first 8,192 bytes, which the framework
// parses first on their own; the "filterState" value is the block's size in digits, a '.' and at
// least that many bytes' worth of the framework's base64; the channel lists of the "audioSetup"
// value are binary numbers of at most maxChannelDigits digits. A file in the binary form, one
// that gives no such document, and a pipe or a device in the file's place give false.
bool mayBeRead (const juce::File& file);

// Before the framework opens the file: one it may not read is kept aside, renamed as a damaged
// Settings.xml is (SettingsFile::damagedCopyFor: "Quarnel.damaged.settings", numbered when
// taken; through a link, the file it names is renamed beside itself). True when the framework
// may then open the path; false when a file it may not read is still there (a pipe or a device,
// or a file that could not be renamed).
bool keepAsideIfUnreadable (const juce::File& file);
} // namespace StandaloneSettings
