#pragma once

#include <JuceHeader.h>

#include <cstdint>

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
// Single-threaded: the owner calls every member from the audio thread, or while processing is
// stopped. Only reserveLineLength() maps memory.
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

    // Recomputes both delays in samples from time, right factor, comb flag, tempo and rate.
    // A tempo that is not positive and finite leaves them as they were.
    void updateDelayTimes() noexcept;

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

    void resizeLine (Line& line, int newLength) noexcept;
    void releaseTail (Line& line, int from, int to) noexcept;

    Line left, right;
    int capacity = 0; // samples mapped in both lines
    int lineLength = 44100;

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
