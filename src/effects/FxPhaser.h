#pragma once

#include "effects/FeedbackMixStage.h"

#include <JuceHeader.h>

#include <array>
#include <vector>

// Six-stage phaser: first-order TPT all-pass filters in series with feedback, their cutoff
// taken every fourth sample from a list of LFO values (0 to 1) handed in by the owning unit,
// mixed with the input by a linear dry/wet mixer.
//
// Single-threaded: the owning unit calls every member from the audio thread, or while
// processing is stopped. Only prepare() allocates.
class FxPhaser : public FeedbackMixStage
{
public:
    static constexpr int numStages = 6;

    FxPhaser();

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears filters, mixer and feedback memories and restarts the four-sample count.
    void reset() noexcept;

    // In place. Of `values` (one LFO value per sample of the block) only the first quarter or
    // so is read: the k-th cutoff update of the block uses values[k]. They are overwritten
    // with the cutoffs used.
    void process (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float>& values) noexcept;

    void setCentreFrequency (float hz) noexcept { centreFrequency = hz; }
    void setNormalisedCentre (float newCentre) noexcept { normalisedCentre = newCentre; }

    float getCentreFrequency() const noexcept { return centreFrequency; }
    float getNormalisedCentre() const noexcept { return normalisedCentre; }
    int getUpdateCounter() const noexcept { return updateCounter; }
    float getCutoff() const noexcept { return filters[0].getCutoffFrequency(); }

    // min (0.49 x rate, 20 kHz): the top of the sweep.
    static float highestFrequency (double rate) noexcept;

private:
    std::array<juce::dsp::FirstOrderTPTFilter<float>, numStages> filters;
    float normalisedCentre = 0.5f;
    int updateCounter = 0; // samples modulo 4, across blocks
    float centreFrequency = 1300.0f;

    JUCE_DECLARE_NON_COPYABLE (FxPhaser)
};
