#include "engine/oscillators/classic/WaveformTemplates.h"
#include <gtest/gtest.h>

#include <cmath>

using namespace KTV::Oscillators::Templates;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Puts the oscillator's phase one increment before `p`, so the next call lands on p.
template <typename Osc>
double valueAt (double p, float level = 0.5f, double width = 1.0)
{
    Osc o;
    o.level = level;
    o.pulseWidth = width;
    o.increment = 0.01;
    o.phase = p - 0.01 * (std::is_same<Osc, Sine>::value ? twoPi : 1.0);
    return o.getNextSample();
}
} // namespace

TEST (WaveformTemplates, valuesAtKnownPhases)
{
    // Triangle: -1 at 0, +1 at 0.5, 0 at 0.25 and 0.75.
    EXPECT_NEAR (valueAt<Triangle> (0.25), 0.0, 1e-12);
    EXPECT_NEAR (valueAt<Triangle> (0.5), 0.5, 1e-12);
    EXPECT_NEAR (valueAt<Triangle> (0.75), 0.0, 1e-12);
    EXPECT_NEAR (valueAt<Triangle> (0.125), -0.25, 1e-12);

    // Saw: -level at 0 rising to +level at 1.
    EXPECT_NEAR (valueAt<Saw> (0.25), -0.25, 1e-12);
    EXPECT_NEAR (valueAt<Saw> (0.75), 0.25, 1e-12);

    // Sine in radians.
    EXPECT_NEAR (valueAt<Sine> (twoPi / 4.0), 0.5, 1e-12);
    EXPECT_NEAR (valueAt<Sine> (3.0 * twoPi / 4.0), -0.5, 1e-12);

    // Square of width 0.5.
    EXPECT_FLOAT_EQ ((float) valueAt<SquarePulse> (0.2, 0.5f, 0.5), 0.5f);
    EXPECT_FLOAT_EQ ((float) valueAt<SquarePulse> (0.7, 0.5f, 0.5), -0.5f);
}

TEST (WaveformTemplates, pulseWidths)
{
    struct Case
    {
        double width;
        double phase;
        float expected;
    };
    const Case cases[] = {
        { 0.0, 0.1, 0.0f },
        { 0.0, 0.6, 0.0f }, // silence
        { 1.0, 0.1, 1.0f },
        { 1.0, 0.6, 0.0f }, // +level, then the two pulses cancel
        { 0.25, 0.1, 1.0f },
        { 0.25, 0.3, 0.0f },
        { 0.25, 0.6, -1.0f },
        { 0.25, 0.8, 0.0f },
        { 0.75, 0.3, 1.0f },
        { 0.75, 0.6, 0.0f },
        { 0.75, 0.8, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width << " phase " << c.phase);
        EXPECT_FLOAT_EQ ((float) valueAt<SquarePulse> (c.phase, 1.0f, c.width), c.expected);
    }
}

TEST (WaveformTemplates, oneWrapPerCall)
{
    Saw saw;
    saw.level = 1.0f;
    saw.increment = 0.0;
    saw.phase = 4.0; // as left by a radians phase copy
    EXPECT_DOUBLE_EQ (saw.getNextSample(), 5.0); // 4 - 1 = 3, 2 * 3 - 1
    EXPECT_DOUBLE_EQ (saw.phase, 3.0);

    Triangle tri;
    tri.level = 1.0f;
    tri.phase = 1.0; // exactly 1 is not wrapped
    EXPECT_DOUBLE_EQ (tri.getNextSample(), -1.0);
    EXPECT_DOUBLE_EQ (tri.phase, 1.0);

    SquarePulse sq;
    sq.phase = 1.0; // the square wraps at 1 itself
    sq.getNextSample();
    EXPECT_DOUBLE_EQ (sq.phase, 0.0);

    Sine sine;
    sine.level = 1.0f;
    sine.increment = -0.25; // backwards: wraps below 0 once
    EXPECT_NEAR (sine.getNextSample(), -1.0, 1e-12);
    EXPECT_NEAR (sine.phase, 0.75 * twoPi, 1e-12);

    Triangle back;
    back.level = 1.0f;
    back.increment = -0.25;
    back.getNextSample();
    EXPECT_DOUBLE_EQ (back.phase, 0.75);
}

TEST (WaveformTemplates, setters)
{
    Saw s;
    s.setFrequency (441.0); // no sample rate yet: increment stays
    EXPECT_EQ (s.increment, 0.0);
    s.startPhase = 0.3;
    s.phase = 0.9;
    s.output = 0.7;
    s.setSampleRate (44100.0);
    EXPECT_DOUBLE_EQ (s.increment, 0.01);
    EXPECT_DOUBLE_EQ (s.phase, 0.3);
    EXPECT_EQ (s.output, 0.0);

    s.setFrequency (-882.0); // negative frequencies run the phase backwards
    EXPECT_DOUBLE_EQ (s.increment, -0.02);

    s.incrementMultiplier = 2.0;
    s.phase = 0.5;
    s.getNextSample();
    EXPECT_DOUBLE_EQ (s.phase, 0.46);

    KTV::Helpers::Skeleton base;
    base.output = 0.25;
    EXPECT_EQ (base.getNextSample(), 0.25);
}
