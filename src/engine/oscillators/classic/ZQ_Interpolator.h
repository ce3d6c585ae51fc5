#pragma once

#include <JuceHeader.h>

#include "engine/support/PendingValues.h"

#include <array>
#include <atomic>

// A stereo interpolation stage: one sample pair in, one pair out per call, with a four-value
// history per channel. The kernel follows INTERP_MODE of the CUSTOM_DATA tree:
// 1 none, 2 linear, 3 bilinear, 4 cubic (Catmull-Rom), 5 Hermite; the cubic kernels are
// evaluated at the midpoint, with the newest input standing in for the missing future point.
// Every mode change, also to the same mode, clears both histories.
class ZQ_Interpolator : public juce::ValueTree::Listener
{
public:
    explicit ZQ_Interpolator (juce::ValueTree customDataTree);
    ~ZQ_Interpolator() override;

    // Owner's thread. Clears the histories and stores the mode; modes outside 1..5 keep the
    // previous kernel.
    void setMode (int mode) noexcept;
    int getMode() const noexcept { return mode; }

    // Runs the current kernel once; the left output is written before the right channel is
    // computed. A mode change posted by the tree is applied first.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) noexcept;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    using History = std::array<float, 4>;
    const History& getHistory (int channel) const noexcept { return channel == 0 ? historyLeft : historyRight; }

private:
    using Kernel = void (*) (ZQ_Interpolator&, const float*, const float*, float*, float*);

    static void noInterpolation (ZQ_Interpolator&, const float*, const float*, float*, float*);
    static void linear (ZQ_Interpolator&, const float*, const float*, float*, float*);
    static void bilinear (ZQ_Interpolator&, const float*, const float*, float*, float*);
    static void cubic (ZQ_Interpolator&, const float*, const float*, float*, float*);
    static void hermite (ZQ_Interpolator&, const float*, const float*, float*, float*);

    Kernel kernel = nullptr;
    std::array<Kernel, 5> kernels {};
    int mode = 0;
    History historyLeft {};
    History historyRight {};
    juce::ValueTree customData;

    // Written by the tree callback (message thread), taken by process() (render thread).
    PendingValue<int> pendingMode { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQ_Interpolator)
};
