/*
 * Each kernel is a free function over one channel's four-float history, wrapped by a static member
 * that runs left then right, and the active one is chosen from a table of function pointers
 * indexed by mode less one. The tree callback only posts the clamped INTERP_MODE value; process()
 * takes it and calls setMode before running the kernel.
 */
#include "engine/oscillators/classic/ZQ_Interpolator.h"

#include "processor/Identifiers.h"
#include "processor/StoredNumber.h"

namespace
{
const juce::Identifier interpModeId { ids::INTERP_MODE };

float linearChannel (ZQ_Interpolator::History& h, float x) noexcept
{
    // Both slots take x, so the result is x itself and no earlier input is kept between calls.
    h[0] = x;
    h[1] = x;
    return 0.5f * h[0] + 0.5f * h[1];
}

float bilinearChannel (ZQ_Interpolator::History& h, float x) noexcept
{
    // The history shifts one place before x is stored, so h[1] is the previous input: 0.2 then 0.6
    // gives 0.4.
    h[3] = h[2];
    h[2] = h[1];
    h[1] = h[0];
    h[0] = x;
    return 0.5f * h[1] + 0.5f * x;
}

// h1 holds the newest input, h2 the one before, h3 the one before that; h0 repeats h1.
void shiftThreePoint (ZQ_Interpolator::History& h, float x, float& b, float& c) noexcept
{
    // b and c are read before any write, giving the inputs one and two calls back.
    b = h[1];
    c = h[2];
    h[0] = x;
    h[3] = c;
    h[2] = b;
    h[1] = x;
}

// With a constant input of 1 every term past 2x cancels and the result is 1, so a steady signal
// passes unchanged.
float cubicChannel (ZQ_Interpolator::History& h, float x) noexcept
{
    float b, c;
    shiftThreePoint (h, x, b, c);
    // Catmull-Rom through (x, x, b, c) at t = 0.5.
    return 0.5f * (2.0f * x + 0.5f * (b - x) + 0.25f * (2.0f * x - 5.0f * x + 4.0f * b - c) + 0.125f * (-x + 3.0f * x - 3.0f * b + c));
}

float hermiteChannel (ZQ_Interpolator::History& h, float x) noexcept
{
    float b, c;
    shiftThreePoint (h, x, b, c);
    // Coefficients of a cubic in t, evaluated at t = 0.5 in nested form by the return; with x = b
    // = c = 1, c1, c2 and c3 are 0 and the output is 1.
    const float c0 = x;
    const float c1 = 0.5f * (b - x);
    const float c2 = x - 2.5f * x + 2.0f * b - 0.5f * c;
    const float c3 = 0.5f * (c - x) + 1.5f * (x - b);
    return ((c3 * 0.5f + c2) * 0.5f + c1) * 0.5f + c0;
}
} // namespace

ZQ_Interpolator::ZQ_Interpolator (juce::ValueTree customDataTree)
    : customData (std::move (customDataTree))
{
    // Ordered by mode, so mode m runs kernels[m - 1]; kernels[2] below is mode 3, bilinear.
    kernels = { &ZQ_Interpolator::noInterpolation, &ZQ_Interpolator::linear, &ZQ_Interpolator::bilinear, &ZQ_Interpolator::cubic, &ZQ_Interpolator::hermite };
    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
    mode = 3;
    kernel = kernels[2];
    customData.addListener (this);
}

ZQ_Interpolator::~ZQ_Interpolator()
{
    customData.removeListener (this);
}

void ZQ_Interpolator::setMode (int newMode) noexcept
{
    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
    mode = newMode;

    // A mode such as 0 is stored but leaves the previous kernel running, with the histories
    // already cleared.
    if (newMode >= 1 && newMode <= 5)
        kernel = kernels[(size_t) (newMode - 1)];
}

void ZQ_Interpolator::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) noexcept
{
    if (int newMode = 0; pendingMode.take (newMode))
        setMode (newMode);

    kernel (*this, inLeft, inRight, outLeft, outRight);
}

void ZQ_Interpolator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != interpModeId)
        return;

    // A missing property, or a mode outside 1 to 5, reads as 0 (the kernel stays).
    pendingMode.post (StoredNumber::toInt (customData.getProperty (interpModeId), 1, 5, 0));
}

void ZQ_Interpolator::noInterpolation (ZQ_Interpolator&, const float* inL, const float* inR, float* outL, float* outR)
{
    *outL = *inL;
    *outR = *inR;
}

void ZQ_Interpolator::linear (ZQ_Interpolator& self, const float* inL, const float* inR, float* outL, float* outR)
{
    *outL = linearChannel (self.historyLeft, *inL);
    *outR = linearChannel (self.historyRight, *inR);
}

void ZQ_Interpolator::bilinear (ZQ_Interpolator& self, const float* inL, const float* inR, float* outL, float* outR)
{
    *outL = bilinearChannel (self.historyLeft, *inL);
    *outR = bilinearChannel (self.historyRight, *inR);
}

void ZQ_Interpolator::cubic (ZQ_Interpolator& self, const float* inL, const float* inR, float* outL, float* outR)
{
    *outL = cubicChannel (self.historyLeft, *inL);
    *outR = cubicChannel (self.historyRight, *inR);
}

void ZQ_Interpolator::hermite (ZQ_Interpolator& self, const float* inL, const float* inR, float* outL, float* outR)
{
    *outL = hermiteChannel (self.historyLeft, *inL);
    *outR = hermiteChannel (self.historyRight, *inR);
}
