#pragma once

#include <JuceHeader.h>

#include <cstdint>
#include <optional>
#include <vector>

// Helpers of the sample oscillator for reading what comes from outside (sample files, their
// metadata, state documents) without trusting its numbers.
namespace SampleOscillatorHelpers
{
// C atoi semantics (leading white space, optional sign, digits up to the first other
// character, 0 for no digits), saturating at the int range instead of overflowing.
int parseLeadingInt (const juce::String& text) noexcept;

// A double turned into an int by truncation, NaN as 0, saturating at the int range.
int toIntSaturated (double value) noexcept;

// The file's sample rate truncated to whole hertz, or 0 when it is not finite, below 1 Hz
// or above the oscillator's maximum.
int saneSampleRate (double rate) noexcept;

// The WAV or AIFF reader's length in frames, limited to what a file of this size can hold (a
// frame in its frame's bytes, at least one), to maxTotalSamples over all channels and to the int
// range.
int boundedFrameCount (const juce::AudioFormatReader& reader, std::int64_t fileSize, std::int64_t maxTotalSamples) noexcept;

// The fine tune, in semitones, that a sampler chunk's pitch fraction (the text of
// "MidiPitchFraction") gives, or nothing when it leaves the fine tune alone. The field is
// unsigned and counts 2^32 per semitone upward; this program stores its fine tune x 256 there,
// so 1 to 256 are read in that unit (value / 256). 0, and the small negative numbers written
// as signed (-256 to -1, which read as 0xFFFFFF00 and above), leave the fine tune alone.
std::optional<double> fineTuneFromPitchFraction (const juce::String& text);

// The first loop of a sample file's metadata and the loop parameters' values it gives, for a
// file of `length` frames: "Loop0Start" and "Loop0End" as C atoi reads them (a missing key as
// 0). The file names a loop when the length and the end are above 0; the loop gives the
// parameters their values when, besides, its start is before its end: the start's share of the
// file and the loop's share of what follows the start, each limited to 0 .. 1.
struct MetadataLoop
{
    double start = 0.0, end = 0.0;
    bool named = false, usable = false;
    double startShare = 0.0, lengthShare = 1.0;
};

MetadataLoop readMetadataLoop (const juce::StringPairArray& metadata, double length);

// False when the framework's WAV or AIFF reader would spend on the file's metadata out of
// proportion to its size, never finish, or fault. The chunks are walked exactly as the reader
// walks them (the same stream calls, so the same stops and steps), and every chunk the reader
// reads is looked at:
// - a chunk it allocates at its claimed size before reading it ("bext", "smpl", "inst", "INST",
//   "cue " in a WAV file; "INST" in an AIFF file) that claims more than the file holds after its
//   header (up to 4 GB);
// - cue labels, notes and regions of a WAV file's "adtl" list that reach past the end of the file
//   (the reader never ends) or whose texts make it read the file more than twice over;
// - marker and comment records of an AIFF file that the chunk cannot hold, or whose texts make
//   the reader read the file more than twice over, and loop categories it would step past;
// - an XML text ("axml", "iXML") the framework's parser cannot end, overflows the stack on or
//   reads past the end of (one that is not well-formed UTF-8 among them); XML texts of more than
//   maxXmlTextBytes together, or whose sub-texts would cost the reader more than
//   SafeXml::maxSubTextBytes to take;
// - more chunks, information list items and cue list records in all than maxSteps;
// - more cue points or sample loops in all than maxCuePoints and maxSampleLoops, more cue
//   labels, notes and regions in all than maxCueTexts; a second "iXML" or "axml" chunk;
// - more markers in all than maxCuePoints, more comments in all than maxAiffComments in an AIFF
//   file;
// - a format chunk of more than 128 channels, one whose numbers make the reader divide the
//   lowest int by -1, or one that gives the reader a frame larger than its read buffer (5,760
//   bytes, which it then never steps through); an RF64 data length that overflows the reader's
//   arithmetic;
// - a format chunk of an Ogg Vorbis tag, which hands the file to the Ogg Vorbis reader: such a
//   stream may decode to far more audio than any bound on its size lets real files keep.
// A path that names something other than a regular file holding some bytes once its links are
// followed (a pipe, a device, a proc file) gives false. Any other file (another format, one that
// cannot be opened) gives true: the reader decides.
bool metadataChunksFitFile (const juce::File& file);

// What a WAV file's metadata may hold of what the reader makes several metadata texts of, each
// kept with the sample. Cue points become slices: a slice file holds 64, the chain map plays 92
// (notes 36 to 127). The program reads the first sample loop; the framework's writer keeps 64.
// Cue texts: a label, a note and a region for each cue point.
constexpr int maxCuePoints = 1024;
constexpr int maxSampleLoops = 1024;
constexpr int maxCueTexts = 3 * maxCuePoints;

// An AIFF file's markers are its cue points and labels, bounded as above (each becomes a slice
// kept in every saved state). Its comments are cue notes, each kept as three metadata texts:
// a note for each cue point, as a WAV file's cue texts are reckoned.
constexpr int maxAiffComments = maxCuePoints;

// The records the framework's readers step through one at a time, each step a few system calls
// (they read through a stream that is not buffered): a WAV file's chunks, the items of its
// information lists and the records of its cue lists, and an AIFF file's chunks, in all. Real
// files have tens, or a few more than their cue texts (up to maxCueTexts). At the bound, a walk
// takes about 0.045 s in the release build; a load walks the file three times.
constexpr int maxSteps = maxCueTexts + 1024;

// A WAV file's XML texts ("iXML", "axml"), together: the reader parses each whole, and the
// program uses none of their text. Real ones hold a few kilobytes (tens with an XMP packet).
// A text of 1 MB takes the reader about 0.02 s to parse in the release build.
constexpr std::int64_t maxXmlTextBytes = 1 << 20;

// False when the framework's WAV or AIFF reader cannot step through the reader's frames: it
// reads whole frames through a buffer of 5,760 bytes, so a frame under a byte (an AIFF header
// may say 1 to 7 bits per sample) divides by zero and a frame over the buffer (thousands of
// channels) never advances.
bool framesFitTheReader (const juce::AudioFormatReader& reader) noexcept;

// The reader's length in frames limited to 0 .. the int range.
int clampedLength (const juce::AudioFormatReader& reader) noexcept;

// The file of that name in the folder, found as a case-insensitive file system would find
// it; the exact name (possibly not existing) when there is no such file.
juce::File findSiblingIgnoringCase (const juce::File& folder, const juce::String& name);

// The folder's WAV files the sample browser shows: its files (not sub-folders), hidden ones
// left out, whose names end in ".wav" in any case, sorted by full path ignoring case. The
// folder list of previous, next and random sample, and the folder-wide metadata writes.
juce::Array<juce::File> findWavFiles (const juce::File& folder);

// The texts of "Cue0Offset", "Cue1Offset", ... (keys compared ignoring case) for the cues
// 0 .. claimed - 1 that are present in a row from cue 0.
std::vector<juce::String> collectCueOffsets (const juce::StringPairArray& metadata, int claimed);

void writeLittleEndianFloats (const float* source, int count, char* destination) noexcept;
void readLittleEndianFloats (const char* source, int count, float* destination) noexcept;

// Decodes the framework's base-64 text ("<byte count>.<characters>") when its byte count is
// one the characters can carry and covers bytesNeeded; false otherwise (nothing allocated
// beyond what the text can hold).
bool decodeBase64Bounded (const juce::String& text, size_t bytesNeeded, juce::MemoryBlock& result);
} // namespace SampleOscillatorHelpers
