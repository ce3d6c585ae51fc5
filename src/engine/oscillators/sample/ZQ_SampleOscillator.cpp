/*
 * Loads a sample file or a state document's embedded audio into the oscillator and reads the
 * file's metadata into the custom-data tree and the parameters. loadSample opens the file through
 * createReader, which hands out WAV and AIFF readers only. With readMetadata set, it then takes
 * the root note, fine tune, slice points or loop points, and records the paths and the folder
 * list. readAudioFile decodes the frames, scales them to a 0.9 peak into loadedAudio and calls
 * rebuildPlayBuffer. createAudioData and loadFromAudioData exchange loadedAudio as little-endian
 * floats, one whole channel after another. WAVE_REFRESH is bumped after every load attempt.
 */
#include "engine/oscillators/sample/ZQ_SampleOscillator.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"
#include "engine/oscillators/sample/SliceFileRecord.h"
#include "engine/voice/GlobalVoice.h"
#include "processor/Identifiers.h"
#include "processor/InterruptedSaves.h"
#include "processor/RandomSources.h"
#include "processor/StoredNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace SampleOscillatorHelpers;

ZQ_SampleOscillator::ZQ_SampleOscillator (std::shared_ptr<juce::AudioBuffer<float>> playBufferToUse,
                                          std::shared_ptr<juce::AudioProcessorValueTreeState> parametersToUse,
                                          juce::ValueTree customDataToUse,
                                          juce::ValueTree slicesToUse,
                                          juce::ValueTree indexSlicesToUse,
                                          juce::ValueTree optionsToUse,
                                          juce::String dataFolderToUse,
                                          OscillatorIds idsToUse,
                                          std::shared_ptr<GlobalVoice> globalVoiceToUse,
                                          int oscillatorIndexToUse,
                                          juce::ValueTree requestsToUse,
                                          std::shared_ptr<std::vector<float>> wavescanPositionsToUse)
    : playBuffer (std::move (playBufferToUse))
    , parameters (std::move (parametersToUse))
    , loadedAudio (std::make_shared<juce::AudioBuffer<float>>())
    , customData (customDataToUse)
    , slices (slicesToUse)
    , indexSlices (indexSlicesToUse)
    , options (optionsToUse)
    , requests (requestsToUse)
    , dataFolder (std::move (dataFolderToUse))
    , ids (std::move (idsToUse))
    , globalVoice (std::move (globalVoiceToUse))
    , oscillatorIndex (oscillatorIndexToUse)
    , wavescanPositions (std::move (wavescanPositionsToUse))
    , waveModeId (ids.WAV_MODE)
    , fadeModeId (ids.FADE_MODE)
    , normaliseId (ids.NORMALIZE)
    , uniModeId (ids.UNI_MODE)
    , rootNoteId (ids.ROOT_NOTE)
    , fileSampleRateId (ids.FILE_SAMPLERATE)
    , lastUsedPathId (ids.LAST_USED_PATH)
    , parameterTable (makeParameterTable (ids))
{
    // An empty buffer takes the place of a missing one, so getPlayBuffer always has a buffer to
    // dereference.
    if (playBuffer == nullptr)
        playBuffer = std::make_shared<juce::AudioBuffer<float>>();

    // Without the registered formats, findFormatForFileExtension in createReader finds nothing and
    // every load fails.
    formatManager.registerBasicFormats();

    // Every unison member starts at unity gain on both sides with empty wave-scan frames and no
    // pending position, before updatePanGains sets the gains.
    for (int m = 0; m < maxUnison; ++m)
    {
        leftGains[(size_t) m] = 1.0;
        rightGains[(size_t) m] = 1.0;
        wavescanFrameStarts[(size_t) m] = 0;
        wavescanFrameEnds[(size_t) m] = 0;
        pendingPositions[(size_t) m] = 0.0f;
    }

    initialiseCaches();

    updatePanGains();

    // The same object listens to both trees; the destructor removes both listeners.
    customData.addListener (this);
    requests.addListener (this);

    // Parameter callbacks may come on the audio thread, so they only arm a countdown: the
    // shared voice state's permanent timer polls it while this timer sleeps. Without one, this
    // timer runs for the object's whole life.
    if (globalVoice != nullptr)
        globalVoice->addPolled (*this);
    else
        startTimer (rebuildTimerMs);
}

// Teardown runs in the reverse order of set-up. Leaving the shared poll list before stopTimer
// means the shared timer cannot start this timer again once it has been stopped.
ZQ_SampleOscillator::~ZQ_SampleOscillator()
{
    if (globalVoice != nullptr)
        globalVoice->removePolled (*this);

    stopTimer();

    // Parameter callbacks may come from any thread, so they are detached before the atomics they
    // write are destroyed.
    parameterTable.detach (*parameters, *this);

    customData.removeListener (this);
    requests.removeListener (this);
}

void ZQ_SampleOscillator::setRenderLock (const juce::CriticalSection& lock) noexcept
{
    // Only the pointer is kept, so the lock passed in must outlive this oscillator.
    renderLock = &lock;
}

//==============================================================================
void ZQ_SampleOscillator::setParameter (const juce::String& id, float realValue)
{
    // Straight to the parameter (host and listeners are told at once). Going through the
    // parameter state's tree instead would drop the change whenever that tree still holds a
    // stale value equal to the new one, as it does until the state's timer has flushed it.
    if (auto* parameter = parameters->getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// With readMetadata false, the root note, tune, loop and slices stay as they are; only the audio,
// the paths and the folder list change.
void ZQ_SampleOscillator::loadSample (juce::File file, bool readMetadata)
{
    // A companion slice file beside the chosen file means: load the WAV file of that name.
    const auto directory = file.getParentDirectory();
    const auto baseName = file.getFileNameWithoutExtension();
    // For example, picking "kick.ot" or "kick.wav" looks for "kick.ot". If it exists, "kick.wav"
    // is loaded; when no such WAV exists, createReader gives no reader and the load stops.
    const auto companionFile = findSiblingIgnoringCase (directory, baseName + ".ot");

    if (companionFile.existsAsFile())
        file = findSiblingIgnoringCase (directory, baseName + ".wav");

    auto reader = createReader (file);

    if (reader == nullptr)
        return;

    // A file without frames or a usable rate gives no sample: it is treated as unreadable.
    if (readFrameCount (*reader, file) <= 0 || saneSampleRate (reader->sampleRate) <= 0 || reader->numChannels <= 0)
        return;

    // What an interrupted rewrite of this sample left beside it (samples live anywhere, so the
    // start's clean-up never sees them).
    InterruptedSaves::clearLeftoversOf (file);

    // readLoopPoints and readSlicePoints use this bounded frame count while it is non-zero; it
    // goes back to 0 after the load.
    openingFileLength = readFrameCount (*reader, file);
    customData.setProperty (fileSampleRateId, reader->sampleRate, nullptr);

    const auto* autoParameter = parameters->getRawParameterValue (ids.AUTO_MODE);
    const bool autoMode = autoParameter != nullptr && autoParameter->load() != 0.0f;
    metadata = reader->metadataValues;

    if (readMetadata)
    {
        // A missing note reads as 60, and the note is held within 0 to 127; for example, "200"
        // becomes 127.
        const int unityNote = juce::jlimit (0, 127, parseLeadingInt (metadata.getValue ("MidiUnityNote", "60")));
        customData.setProperty (rootNoteId, unityNote, nullptr);

        if (const auto semitones = fineTuneFromPitchFraction (metadata.getValue ("MidiPitchFraction", "0")))
            if (auto* fineTune = parameters->getParameter (ids.FINE_TUNE))
                fineTune->setValueNotifyingHost (fineTune->convertTo0to1 ((float) *semitones));

        // The old slices are cleared first, so a file without slice points never keeps the
        // previous sample's slices.
        slices.removeAllChildren (nullptr);
        readSlicePoints (companionFile, *reader);

        // This runs after the slice reading, so a file shorter than 2049 frames in auto mode ends
        // in cycle mode with its loop on, even if slices were read. A 2048-frame file qualifies.
        if (openingFileLength < 2049 && autoMode)
        {
            // A single cycle.
            setParameter (ids.ENABLE_LOOP, 1.0f);
            setParameter (ids.ENABLE_XFADE, 0.0f);
            setParameter (ids.LOOP_START, 0.0f);
            setParameter (ids.LOOP_LENGTH, 1.0f);
            customData.setProperty (waveModeId, (int) cycle, nullptr);
        }
        else if (slices.getNumChildren() == 0)
        {
            // Loop points from the metadata are read only when no slices were found.
            readLoopPoints (*reader, autoMode);
        }
    }

    customData.setProperty (ids.SAMPLE_PATH_RELATIVE, file.getRelativePathFrom (juce::File (dataFolder)), nullptr);
    customData.setProperty (ids.SAMPLE_PATH, file.getFullPathName(), nullptr);
    customData.setProperty (lastUsedPathId, directory.getFullPathName(), nullptr);

    updateFolderList (file);
    // readAudioFile opens a second reader of its own; the first one stays open until the reset
    // below.
    readAudioFile (file);

    reader.reset();
    openingFileLength = 0;
    // This is set after the fine-tune change above, so that change does not leave the flag false.
    fineTuneAsLoaded = true; // whatever the load did to it
    sendWaveRefresh();
}

int ZQ_SampleOscillator::readFrameCount (juce::AudioFormatReader& reader, const juce::File& file) const
{
    return boundedFrameCount (reader, file.getSize(), maxTotalSamples);
}

std::unique_ptr<juce::AudioFormatReader> ZQ_SampleOscillator::createReader (const juce::File& file)
{
    if (! file.existsAsFile() || ! metadataChunksFitFile (file))
        return {};

    // Samples are WAV and AIFF files, and only those readers of the format set are handed one:
    // another (a FLAC or Ogg Vorbis file a preset or a host's state names) is unreadable.
    auto* format = formatManager.findFormatForFileExtension (file.getFileExtension());

    if (dynamic_cast<juce::WavAudioFormat*> (format) == nullptr && dynamic_cast<juce::AiffAudioFormat*> (format) == nullptr)
        return {};

    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    // The reader owns the stream from here on. With the flag true, JUCE also deletes the stream
    // when opening fails, which is why it is released rather than kept.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

    if (reader != nullptr && ! framesFitTheReader (*reader))
        return {};

    return reader;
}

void ZQ_SampleOscillator::readAudioFile (juce::File file)
{
    const auto reader = createReader (file);

    if (reader == nullptr)
        return;

    const int frames = readFrameCount (*reader, file);
    const int rate = saneSampleRate (reader->sampleRate);
    const int channels = (int) reader->numChannels;

    // Only audio that was read replaces the old: the numbers the voices read always describe
    // the audio in the buffers.
    if (rate > 0 && frames > 0 && channels > 0)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        // The buffer is cleared before reading, so frames the reader cannot fill stay silent.
        audio.clear();
        reader->read (&audio, 0, frames, 0, true, true);

        // The peak is taken across all channels, so they keep their balance. For example, a peak
        // of 0.45 gives a gain of 2. Silent audio is left unscaled.
        float peak = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
            peak = std::max (peak, audio.getMagnitude (ch, 0, frames));

        if (peak > 0.0f)
            audio.applyGain ((float) (0.9 / (double) peak));

        *loadedAudio = std::move (audio);
        fileSampleRate = rate;
        channelCount = channels;

        rebuildPlayBuffer();
    }

    // WAVE_REFRESH is bumped even when nothing was read.
    sendWaveRefresh();
}

void ZQ_SampleOscillator::readLoopPoints (juce::AudioFormatReader& reader, bool autoMode)
{
    const double length = openingFileLength > 0 ? openingFileLength : clampedLength (reader);
    const auto loop = readMetadataLoop (metadata, length);

    if (loop.usable)
    {
        setParameter (ids.LOOP_START, (float) loop.startShare);
        setParameter (ids.LOOP_LENGTH, (float) loop.lengthShare);
        setParameter (ids.ENABLE_LOOP, 1.0f);
        setParameter (ids.ENABLE_XFADE, 0.0f);
    }

    // A named loop selects poly mode in auto mode even when its points are not usable.
    if (loop.named && autoMode)
        customData.setProperty (waveModeId, (int) poly, nullptr);
}

void ZQ_SampleOscillator::readSlicePoints (juce::File companionFile, juce::AudioFormatReader& reader)
{
    const int frames = openingFileLength > 0 ? openingFileLength : clampedLength (reader);

    // A start's share of the length; for example, 22050 of 88200 frames gives 0.25. With no
    // frames, every share is 0.
    auto shareOf = [frames] (int start)
    { return frames > 0 ? (double) ((float) start / (float) frames) : 0.0; };

    auto addSlice = [this] (int start, bool withPercentage, double percentage)
    {
        juce::ValueTree slice (ids::SLICE);
        slice.setProperty (ids::value, start, nullptr);

        if (withPercentage)
            slice.setProperty (ids::PERCENTAGE, percentage, nullptr);

        slices.appendChild (slice, nullptr);
    };

    if (companionFile.existsAsFile())
    {
        SliceFileRecord record;
        readOtFile (companionFile, record);
        const int count = record.getSliceCount();

        for (int i = 0; i < count; ++i)
        {
            // Slice starts are held within [0, frames].
            const int start = juce::jlimit (0, frames, record.getSliceStart (i));
            addSlice (start, true, shareOf (start));
        }

        // The closing entry at the file's end has no percentage. SLICE_TOTAL counts only the
        // starts, not this entry.
        addSlice (frames, false, 0.0);
        slices.setProperty (ids::SLICE_TOTAL, count, nullptr);
        customData.setProperty (waveModeId, (int) chainMap, nullptr);
        applySliceChainSettings();
        return;
    }

    const auto countText = metadata.getValue ("NumCuePoints", "unknown");

    // The "unknown" default stands for a missing count key: without one, no cue slices are read.
    if (countText == "unknown")
        return;

    // The header's count is only a claim: take the cue offsets actually present.
    const auto offsets = collectCueOffsets (metadata, parseLeadingInt (countText));

    // Two cue offsets or fewer give no slices.
    if ((int) offsets.size() <= 2)
        return;

    for (auto& offsetText : offsets)
    {
        const int offset = juce::jlimit (0, frames, parseLeadingInt (offsetText));
        addSlice (offset, true, shareOf (offset));
    }

    // Unlike the companion-file path, the closing entry here carries a share of 1.0, and
    // SLICE_TOTAL is not set.
    addSlice (frames, true, 1.0);
    applySliceChainSettings();
}

void ZQ_SampleOscillator::applySliceChainSettings()
{
    // The settings go through setParameter, so the host sees each one.
    customData.setProperty (waveModeId, (int) chainMap, nullptr);
    customData.setProperty (fadeModeId, (int) fadeEdges, nullptr);
    setParameter (ids.ENABLE_LOOP, 0.0f);
    setParameter (ids.ENABLE_XFADE, 0.0f);
    setParameter (ids.FADE_ATTACK, 0.0f);
    setParameter (ids.FADE_DECAY, 1.0f);
    setParameter (ids.FADE_MODE, 1.0f);
    setParameter (ids.SLICE_SCALE, 1.0f);
    setParameter (ids.FADE_EDGES, 0.0f);
    setParameter (ids.UNI_AMT, 1.0f);
}

//==============================================================================
void ZQ_SampleOscillator::updateFolderList (juce::File file)
{
    const auto directory = file.getParentDirectory();

    // The folder is rescanned only when it changes or its list is empty, so a file added to the
    // same folder later is not listed until then.
    if (directory != folder || folderList.isEmpty())
    {
        folder = directory;
        folderList = findWavFiles (directory);
    }

    // A file missing from the list, such as an AIFF file, leaves currentIndex at -1; a later
    // "next" then steps to entry 0.
    if (! folderList.isEmpty())
        currentIndex = folderList.indexOf (file);
}

void ZQ_SampleOscillator::loadRandomSample()
{
    const int count = folderList.size();

    // A random pick needs at least two files to choose between; it may still pick the current
    // file.
    if (count < 2)
        return;

    const float r = RandomSources::draw (RandomSources::Kind::sampleOscillator, 0.0f, 1.0f);
    // The draw is truncated, and the clamp keeps a draw of 1.0 on the last entry; for example, 5
    // files and r = 0.62 give index 3.
    const int index = juce::jlimit (0, count - 1, (int) (r * (float) count));
    loadSample (folderList[index], true);
}

void ZQ_SampleOscillator::loadAdjacentSample (bool next)
{
    const int count = folderList.size();

    if (count < 2)
        return;

    const int candidate = next ? currentIndex + 1 : currentIndex - 1;

    // Stepping stops at either end of the list; it does not wrap.
    if (! juce::isPositiveAndBelow (candidate, count))
        return;

    // The index advances even when the load then stops at its reader, so the next step moves on
    // past an unreadable file.
    currentIndex = candidate;
    loadSample (folderList[candidate], true);
}

void ZQ_SampleOscillator::sendWaveRefresh()
{
    // A tree only notifies when a value changes, so a counter makes every refresh reach the
    // listeners.
    customData.setProperty (ids::WAVE_REFRESH, StoredNumber::nextCount (customData.getProperty (ids::WAVE_REFRESH)), nullptr);
}

//==============================================================================
AudioDataChunk ZQ_SampleOscillator::createAudioData() const
{
    AudioDataChunk chunk;
    const auto& audio = *loadedAudio;
    const int channels = audio.getNumChannels();
    const int frames = audio.getNumSamples();

    // Empty audio gives a chunk that keeps its default fields.
    if (channels <= 0 || frames <= 0)
        return chunk;

    // For example, 2 channels of 1000 frames take 8000 bytes, and channel 1 starts at byte 4000.
    const size_t bytesPerChannel = (size_t) frames * sizeof (float);
    chunk.data.setSize (bytesPerChannel * (size_t) channels);
    auto* out = static_cast<char*> (chunk.data.getData());

    for (int ch = 0; ch < channels; ++ch)
        writeLittleEndianFloats (audio.getReadPointer (ch), frames, out + bytesPerChannel * (size_t) ch);

    chunk.channels = channels;
    chunk.samples = frames;
    chunk.sampleRate = fileSampleRate.load();
    chunk.valid = true;
    return chunk;
}

bool ZQ_SampleOscillator::loadFromAudioData (const AudioDataChunk& chunk)
{
    const int channels = chunk.channels;
    const int frames = chunk.samples;

    // The product is formed in 64 bits so it cannot overflow; for example, 2 channels of 2^28
    // frames are refused. Every check comes before anything is decoded or changed.
    if (channels < 1 || channels > maxEmbeddedChannels || frames < 1
        || (std::int64_t) channels * frames > maxTotalSamples
        || chunk.sampleRate < 1 || chunk.sampleRate > maxSampleRate)
        return false;

    const size_t bytesPerChannel = (size_t) frames * sizeof (float);
    const size_t bytesNeeded = bytesPerChannel * (size_t) channels;

    juce::MemoryBlock bytes;

    // The decode is told the exact byte count the planar layout needs.
    if (! decodeBase64Bounded (chunk.text, bytesNeeded, bytes))
        return false;

    juce::AudioBuffer<float> audio (channels, frames);
    const auto* in = static_cast<const char*> (bytes.getData());

    // The audio is stored as decoded. It is not rescaled as file loads are, but createAudioData
    // wrote the already-scaled loadedAudio.
    for (int ch = 0; ch < channels; ++ch)
        readLittleEndianFloats (in + bytesPerChannel * (size_t) ch, frames, audio.getWritePointer (ch));

    *loadedAudio = std::move (audio);
    fileSampleRate = chunk.sampleRate;
    channelCount = channels;

    rebuildPlayBuffer();
    sendWaveRefresh();
    return true;
}
