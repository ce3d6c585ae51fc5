#pragma once

#include <JuceHeader.h>

#include <array>
#include <vector>

// Schroeder/Moorer reverb: eight parallel damped feedback combs into four series all-passes per
// channel, with wet/dry/width gains. The comb lengths are scaled by a size factor (REVERB_TIME),
// and in stereo the comb feedback is raised by 1.018.
//
// Single-threaded: the owner calls every member from the audio thread, or while processing is
// stopped. The lines only allocate when they grow past what reserveLines() set aside.
class FxReverb
{
public:
    struct Parameters
    {
        float roomSize = 0.5f;
        float damping = 0.5f;
        float wetLevel = 0.33f;
        float dryLevel = 0.4f;
        float width = 1.0f;
    };

    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int stereoSpread = 23;
    static constexpr float largestSizeFactor = 20.0f;

    FxReverb (const Parameters& initial, float sizeFactor, double sampleRate);

    // New gain, damping and feedback targets; the ramps reach them over 10 ms of samples.
    void setParameters (const Parameters& newParameters);
    const Parameters& getParameters() const noexcept { return parameters; }

    void setSizeFactor (float newSizeFactor) noexcept { sizeFactor = newSizeFactor; }
    float getSizeFactor() const noexcept { return sizeFactor; }

    // Stores the rate, also as a whole number; setSampleRate() then applies it.
    void setRate (double newSampleRate) noexcept;
    double getRate() const noexcept { return sampleRate; }

    // Recomputes every line length from the stored rate and size factor, clears every line and
    // resets the ramp lengths. Allocates only if a line outgrows its reserved storage.
    void setSampleRate();

    // Sets aside storage for every line at this rate and the largest size factor, so that later
    // size-factor changes at that rate never allocate. Message thread.
    void reserveLines (double rate);

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    int getCombLength (int channel, int index) const noexcept { return combs[(size_t) channel][(size_t) index].getLength(); }
    int getAllPassLength (int channel, int index) const noexcept { return allPasses[(size_t) channel][(size_t) index].getLength(); }

    // The circular line under both filters: a capacity reserved ahead, of which the first
    // `length` samples are in use.
    class Line
    {
    public:
        void reserve (int capacity)
        {
            if ((int) line.size() < capacity)
                line.resize ((size_t) capacity, 0.0f);
        }
        int getLength() const noexcept { return length; }

    protected:
        // A new length restarts at the line's start; either way the part in use is cleared.
        void resize (int newLength);
        void advance() noexcept
        {
            if (++index >= length)
                index = 0;
        }

        std::vector<float> line; // capacity; only the first `length` samples are in use
        int length = 0;
        int index = 0;
    };

    class CombFilter : public Line
    {
    public:
        void setSize (int newLength);
        float process (float input, float damping, float feedback) noexcept;

    private:
        float memory = 0.0f;
    };

    class AllPassFilter : public Line
    {
    public:
        void setSize (int newLength) { resize (newLength); }
        float process (float input) noexcept;
    };

private:
    static int scaledLength (int tuning, double rate) noexcept;
    int combTuning (int index) const noexcept;

    Parameters parameters;
    float inputGain = 0.015f;
    float sizeFactor = 1.0f;
    double sampleRate = 44100.0;
    int wholeSampleRate = 44100;

    std::array<std::array<CombFilter, numCombs>, 2> combs;
    std::array<std::array<AllPassFilter, numAllPasses>, 2> allPasses;

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE (FxReverb)
};
