#pragma once

#include <JuceHeader.h>

#include <functional>

/*  Rewrites a WAV file that belongs to the user without ever losing or damaging it.

    The new file is written beside the old one under a hidden temporary name with the
    framework's WAV writer; chunks the framework does not know are copied over unchanged. The new
    file is then reopened and checked (audio format, length, the sampler values that were set,
    the copied chunks and, for a metadata-only rewrite, every byte of the audio). Only then is
    the old file secured, in the user's trash or, when that fails, as a verified ".bak" copy
    beside it, and the new file renamed into its place. Any failure leaves the old file exactly
    as it was and is returned as a failed result with a short reason.

    Only plain RIFF WAV files whose audio the framework's writer reproduces exactly are
    rewritten: 8, 16 and 24-bit integer or 32-bit float samples. Message thread.
*/
class WavFileRewriter
{
public:
    // Edits the metadata that the new file gets, starting from a copy of the old file's own.
    // The reader is the old file's, for its length and format.
    using MetadataEdit = std::function<void (juce::StringPairArray& metadata, const juce::AudioFormatReader& oldFile)>;

    // Decides whether audio may replace the old file's audio: false refuses the rewrite with
    // the given reason. The reader is the old file's.
    using AudioCheck = std::function<bool (juce::AudioFormatReader& oldFile, juce::String& reason)>;

    // Same audio, new metadata.
    static juce::Result rewriteMetadata (const juce::File& file, const MetadataEdit& edit);

    // The audio (every channel, all its samples, at the old file's sample rate and sample
    // format) with the edited metadata replaces the old file. Before the old file is touched,
    // a copy of it is made as backupFolder/<file name> and verified; an earlier backup of that
    // name goes to the trash first.
    static juce::Result rewriteAudio (const juce::File& file,
                                      const juce::AudioBuffer<float>& audio,
                                      const AudioCheck& check,
                                      const MetadataEdit& edit,
                                      const juce::File& backupFolder);

    // The sampler values that are read back from the new file when the edit set them.
    static const juce::StringArray& checkedKeys();

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);
};
