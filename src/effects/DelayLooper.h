#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <limits>

// Tempo-synchronised stereo delay that doubles as a looper. Times count in 64th notes of the
// tempo; the right time is the left one times a factor; the read position can swing with a
// sine; hold keeps new input out of the lines so the stored audio circulates (for ever with
// feedback 1) while the live input passes at full level; comb shortens both times 100-fold.
//
// Each line holds 1,024 seconds of audio (over 180 MB at 44.1 kHz). The lines are anonymous
// memory mappings: pages nobody has written cost nothing, and a shortened line hands its tail
// back to the system. Clearing is constant time: each line counts the samples written since
// the last clear and reads silence where nothing has been written since.
//
// Positions wrap at the working length: what the longest delay setting (512 x 2 64th notes)
// plus the deepest modulation reaches at the current tempo and rate, with a quarter more as
// headroom, never more than the line. Audio older than that can never be read, so the pages
// beyond it are never touched; prepareWorkingRegion() touches the working region before
// playback, and trimMemory() hands back what a shorter working length no longer uses. The
// length follows the tempo only when the need leaves the band from the length down to half of
// it: a change moves the positions (what lies at each position is kept, and a grown line
// reads silence in its new part until it is written), so small tempo changes leave it alone.
//
// Threads: the owner calls every member from the audio thread, or while processing is stopped,
// except trimMemory() (message thread, at any time). trimMemory() fences the audio thread's
// growth with growLimit and checks it with updatingWorkingLength (both sequentially consistent)
// before it returns pages; the audio thread learns of the returned range through
// releasedFrom / releaseSerial. Only reserveLineLength() maps memory.
class DelayLooper
{
public:
    DelayLooper();
    ~DelayLooper();

    // 2 x floor (512 x rate): 1,024 seconds.
    static int lineLengthFor (double sampleRate) noexcept;

    // Maps (or grows) both lines to hold this many samples, keeping their content. Returns
    // false when the memory could not be mapped; the lines then stay as they were. Message
    // thread, never while processing.
    bool reserveLineLength (int numSamples);
    int getLineCapacity() const noexcept { return capacity; }

    // Stores the rate and sets the line length to lineLengthFor (rate), within the reserved
    // storage (no allocation). A shortened line keeps its first part and wraps its write
    // position; a lengthened one gains silence. Rates that are not positive are ignored.
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate; }
    int getLineLength() const noexcept { return lineLength; }
    int getWorkingLength() const noexcept { return workingLength; }

    // Recomputes both delays in samples from time, right factor, comb flag, tempo and rate, and
    // the working length. A tempo that is not positive and finite leaves them as they were.
    void updateDelayTimes() noexcept;

    // Samples the longest delay setting plus the modulation's reach need at this rate and tempo
    // (beats per minute), at most the line length for that rate; the working length adds a
    // quarter.
    static int workingLengthFor (double sampleRate, double bpm) noexcept;

    // While processing is stopped: touches the working region for this tempo (beats per
    // minute) so the audio thread meets no fresh page there, and returns the pages beyond the
    // region and the current working length to the system.
    void prepareWorkingRegion (double bpm) noexcept;

    // Message thread, at any time: returns the pages the working length no longer reaches.
    // Returns true when pages were returned.
    bool trimMemory() noexcept;

    // Bytes of both lines that are in resident memory now.
    std::size_t residentBytes() const noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Both lines read as silence from now on; write positions and settings stay.
    void clear() noexcept;

    // Settings (the owner calls updateDelayTimes() after time, right factor, comb or tempo).
    void setTempo (double bpm) noexcept;
    void setTime (double sixtyFourths) noexcept { time = sixtyFourths; }
    void setRightFactor (double factor) noexcept { rightFactor = factor; }
    void setComb (bool shouldComb) noexcept { comb = shouldComb; }
    void setFeedback (double newFeedback) noexcept { feedback = newFeedback; }
    void setMix (float wet) noexcept;
    void setModulationRate (double hz) noexcept { modulationRate = hz; }
    void setModulationDepth (double samples) noexcept { modulationDepth = samples; }
    void setHold (bool shouldHold) noexcept { hold = shouldHold; }

    // 64th notes per minute and per second (tempo x 16, tempo x 16 / 60), written by the
    // block frame or setTempo(); the placeholder before the first block makes every time
    // near zero.
    double tempoPerMinute = 5292000.0 * 60.0;
    double tempoPerSecond = 5292000.0;

    bool getComb() const noexcept { return comb; }
    int getLeftDelay() const noexcept { return leftDelay; }
    int getRightDelay() const noexcept { return rightDelay; }
    double getLeftSeconds() const noexcept { return leftSeconds; }
    double getRightSeconds() const noexcept { return rightSeconds; }
    float getWetLevel() const noexcept { return wetLevel; }
    float getDryLevel() const noexcept { return dryLevel; }
    int getWriteIndex (int channel) const noexcept { return (channel == 0 ? left : right).writeIndex; }
    float getModulationPhase() const noexcept { return modulationPhase; }

private:
    struct Line
    {
        float* data = nullptr;
        int writeIndex = 0;
        int written = 0; // samples written since the last clear, at most the line length
        int mappedSamples = 0;
    };

    void resizeLine (Line& line, int oldLength, int newLength) noexcept;
    void releaseTail (Line& line, int from, int to) noexcept;
    void applyWorkingLength() noexcept;
    void takeReleases() noexcept;

    Line left, right;
    int capacity = 0; // samples mapped in both lines
    int lineLength = 44100;
    int workingLength = 44100; // positions wrap here; at most lineLength
    int wantedWorkingLength = 44100; // the length to have, before the growth limit
    int highestWritten = 0; // audio thread: end of the positions written since their last release

    std::atomic<int> growLimit { std::numeric_limits<int>::max() }; // trimMemory -> audio thread
    std::atomic<bool> updatingWorkingLength { false }; // audio thread -> trimMemory
    std::atomic<int> publishedWorkingLength { 44100 }; // audio thread -> trimMemory
    std::atomic<int> publishedHighestWritten { 0 }; // audio thread -> trimMemory
    std::atomic<int> releasedFrom { 0 }; // trimMemory -> audio thread: positions from here are zero
    std::atomic<std::uint32_t> releaseSerial { 0 };
    std::atomic<std::uint32_t> takenReleaseSerial { 0 }; // audio thread -> trimMemory
    std::uint32_t seenReleaseSerial = 0; // audio thread

    double feedback = 0.5;
    double sampleRate = 44100.0;
    double time = 1.0; // 64th notes
    double leftSeconds = 1.0, rightSeconds = 1.0;
    int leftDelay = 0, rightDelay = 0; // samples
    float dryLevel = 0.5f, wetLevel = 0.5f;
    bool hold = false;
    double rightFactor = 1.0;
    bool comb = false;
    double modulationRate = 5.0; // Hz
    double modulationDepth = 1.0; // samples
    float modulationPhase = 0.0f; // radians, kept in [0, 2 pi)

    JUCE_DECLARE_NON_COPYABLE (DelayLooper)
};
