#pragma once

#include <JuceHeader.h>

#include <functional>

/*  Rewrites a WAV file that belongs to the user without ever losing or damaging it.

    The new file is the old one copied chunk by chunk, byte for byte, beside it (beside the file
    a symbolic link names, which is the file replaced; the link stays) under a hidden temporary
    name; only the fields being written change: in the sampler chunk ("smpl") the
    root note, the pitch fraction and the first loop's type, start and end (a loop is added to a
    chunk that has none, a sampler chunk to a file that has none), the root note of an
    instrument chunk, and, for new audio, the body of the "data" chunk. The new file is then
    reopened and checked (every chunk the same or changed as meant, the values read back, the
    audio format and length, the new audio). Only then is the old file given a second name in the
    trash of its file system (or, when there is none, its one verified ".bak" copy beside it)
    while its name still holds it, and one rename puts the new file in its place
    (SafeFileWriter::moveIntoPlace). A file whose structure cannot be kept intact is refused; any failure leaves
    the old file exactly as it was and is returned as a failed result with a short reason. A
    rewrite first clears what an earlier one cut short left beside the file
    (InterruptedSaves::clearLeftoversOf).

    New audio is written only in sample formats the framework's writer reproduces exactly: 8,
    16 and 24-bit integer or 32-bit float samples. Message thread.
*/
class WavFileRewriter
{
public:
    // Edits the metadata that the new file gets, starting from a copy of the old file's own.
    // The reader is the old file's, for its length and format. The edit may change the keys
    // of the fields above; it may also set "MetaDataSource", "NumSampleLoops", "SamplerData"
    // and "Loop0Identifier", which leave the sampler chunk's other loops, its sampler data and
    // its loop identifiers as they are. Any other change refuses the rewrite.
    using MetadataEdit = std::function<void (juce::StringPairArray& metadata, const juce::AudioFormatReader& oldFile)>;

    // Decides whether the old file may be rewritten (with new audio: whether the audio may
    // replace the old file's audio): false refuses the rewrite with the given reason. The
    // reader is the old file's.
    using Check = std::function<bool (juce::AudioFormatReader& oldFile, juce::String& reason)>;

    // Same audio, new metadata; with a check, only a file it accepts.
    static juce::Result rewriteMetadata (const juce::File& file, const MetadataEdit& edit, const Check& check = nullptr);

    // The audio (the old file's channels and length, written in its sample format) with the
    // edited metadata replaces the old file's audio. Before the old file is touched,
    // a copy of it is made as backupFolder/<file name> and verified; an earlier backup of that
    // name goes to the trash first.
    static juce::Result rewriteAudio (const juce::File& file,
                                      const juce::AudioBuffer<float>& audio,
                                      const Check& check,
                                      const MetadataEdit& edit,
                                      const juce::File& backupFolder);

    // The sampler values that are read back from the new file when the edit set them.
    static const juce::StringArray& checkedKeys();

    // True when both files hold the same bytes.
    static bool sameContent (const juce::File& a, const juce::File& b);
};
