#pragma once

#include <array>

/*  The voice's DC blocker at the end of its filter chain: a first-order high-pass per side,
    y = c ((x + y[-1]) - x[-1]), in float. Audio thread only.
*/
struct DcBlocker
{
    // The coefficient for a sample rate (a 20 Hz corner).
    void prepare (double sampleRate) noexcept
    {
        const float rc = 1.0f / (2.0f * 3.1415927f * 20.0f);
        coefficient = rc / (1.0f / (float) sampleRate + rc);
    }

    // One stereo sample through the blocker.
    void process (float& left, float& right) noexcept
    {
        const float yl = coefficient * ((left + lastOutput[0]) - lastInput[0]);
        const float yr = coefficient * ((right + lastOutput[1]) - lastInput[1]);
        lastInput = { left, right };
        lastOutput = { yl, yr };
        left = yl;
        right = yr;
    }

    void clear() noexcept
    {
        lastInput = { 0.0f, 0.0f };
        lastOutput = { 0.0f, 0.0f };
    }

    float coefficient = 0.0f;
    std::array<float, 2> lastInput { { 0.0f, 0.0f } };
    std::array<float, 2> lastOutput { { 0.0f, 0.0f } };
};
