#include "engine/oscillators/classic/ZQ_Interpolator.h"
#include "processor/Identifiers.h"
#include <gtest/gtest.h>

namespace
{
const juce::Identifier interpMode { ids::INTERP_MODE };

struct Interpolator : ::testing::Test
{
    juce::ValueTree tree { ids::CUSTOM_DATA };
    ZQ_Interpolator interp { tree };

    // Runs one pair through; returns the left output and checks the right one matches
    // the same kernel fed with the negated input.
    float run (float x)
    {
        float l = 0.0f, r = 0.0f;
        const float negX = -x;
        interp.process (&x, &negX, &l, &r);
        EXPECT_FLOAT_EQ (r, -l);
        return l;
    }

    void expectHistoryClear()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (float v : interp.getHistory (ch))
                EXPECT_EQ (v, 0.0f);
    }
};
} // namespace

TEST_F (Interpolator, startsBilinearWithoutReadingTheTree)
{
    juce::ValueTree t2 { ids::CUSTOM_DATA };
    t2.setProperty (interpMode, 5, nullptr);
    ZQ_Interpolator fresh { t2 };
    EXPECT_EQ (fresh.getMode(), 3);
    float x = 1.0f, l = 0.0f, r = 0.0f;
    fresh.process (&x, &x, &l, &r);
    EXPECT_FLOAT_EQ (l, 0.5f);
}

TEST_F (Interpolator, firstOutputsAfterAModeChange)
{
    struct Case
    {
        int mode;
        float first;
        float second;
        float third;
    };
    // Inputs 2, 4, 8 after the change; history cleared by the change.
    const Case cases[] = {
        { 1, 2.0f, 4.0f, 8.0f },
        { 2, 2.0f, 4.0f, 8.0f },
        { 3, 1.0f, 3.0f, 6.0f },
        { 4, 1.0f, 2.0f + 0.5625f * 2.0f, 4.0f + 0.5625f * 4.0f - 0.0625f * 2.0f },
        { 5, 1.0f, 2.0f + 0.5625f * 2.0f, 4.0f + 0.5625f * 4.0f - 0.0625f * 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Fill the history with something else first, so the clearing shows.
        interp.setMode (3);
        run (7.0f);
        run (-3.0f);

        interp.setMode (c.mode);
        expectHistoryClear();
        EXPECT_NEAR (run (2.0f), c.first, 1.0e-6f);
        EXPECT_NEAR (run (4.0f), c.second, 1.0e-6f);
        EXPECT_NEAR (run (8.0f), c.third, 1.0e-5f);
    }
}

TEST_F (Interpolator, treeModeChangeClearsHistoryAndSwitchesKernel)
{
    interp.setMode (4);
    run (5.0f);
    run (5.0f);

    tree.setProperty (interpMode, 3, nullptr);
    EXPECT_FLOAT_EQ (run (2.0f), 1.0f); // bilinear from a cleared history
    EXPECT_EQ (interp.getMode(), 3);

    // Setting the same value again is no property change; the stored value is unchanged.
    run (2.0f);
    tree.setProperty (interpMode, 3, nullptr);
    EXPECT_FLOAT_EQ (run (4.0f), 3.0f);

    // Other properties are ignored.
    tree.setProperty (juce::Identifier (ids::ENVELOPE_LINK), 1, nullptr);
    EXPECT_FLOAT_EQ (run (4.0f), 4.0f);
}

TEST_F (Interpolator, unknownModeKeepsKernelButClearsHistory)
{
    for (int unknown : { 0, 6 })
    {
        SCOPED_TRACE (unknown);
        interp.setMode (4);
        run (3.0f);
        run (3.0f);
        interp.setMode (unknown);
        EXPECT_EQ (interp.getMode(), unknown);
        expectHistoryClear();
        EXPECT_FLOAT_EQ (run (2.0f), 1.0f); // still the cubic kernel, from a zero history
    }

    // A missing property reads as 0: history cleared, kernel kept.
    interp.setMode (3);
    run (9.0f);
    tree.setProperty (interpMode, 5, nullptr);
    tree.removeProperty (interpMode, nullptr);
    EXPECT_FLOAT_EQ (run (2.0f), 1.0f);
    EXPECT_EQ (interp.getMode(), 0);
}

TEST_F (Interpolator, constantInputConvergesInEveryMode)
{
    struct Case
    {
        int mode;
        int samplesToSettle;
    };
    const Case cases[] = { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        interp.setMode (c.mode);
        float y = 0.0f;
        for (int i = 0; i < c.samplesToSettle; ++i)
        {
            y = run (1.0f);
            if (i + 1 < c.samplesToSettle)
            {
                EXPECT_NE (y, 1.0f);
            }
        }
        EXPECT_FLOAT_EQ (y, 1.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (run (1.0f), 1.0f);
    }
}

TEST_F (Interpolator, cubicHistoryHoldsTheLastThreeInputs)
{
    interp.setMode (5);
    run (1.0f);
    run (2.0f);
    run (3.0f);
    const auto& h = interp.getHistory (0);
    EXPECT_EQ (h[0], 3.0f);
    EXPECT_EQ (h[1], 3.0f);
    EXPECT_EQ (h[2], 2.0f);
    EXPECT_EQ (h[3], 1.0f);
}
