#pragma once

#include "engine/oscillators/classic/Skeleton.h"

namespace KTV
{
namespace Oscillators
{
    namespace Templates
    {
        // One correction at most: a phase further out than one period stays out of range.
        inline double wrapCycles (double p) noexcept
        {
            if (p < 0.0)
                return p + 1.0;
            if (p > 1.0)
                return p - 1.0;
            return p;
        }

        // Phase in radians, 0 to 2 pi. output = sin (phase) * level.
        class Sine : public Helpers::Skeleton
        {
        public:
            double getNextSample() override;
        };

        // Phase in cycles. Rises from -level at phase 0 to +level at 0.5, falls back to -level at 1.
        class Triangle : public Helpers::Skeleton
        {
        public:
            double getNextSample() override
            {
                const double p = wrapCycles (increment + phase);
                phase = p;
                output = (double) level * (p < 0.5 ? 4.0 * p - 1.0 : 1.0 - 4.0 * (p - 0.5));
                return output;
            }
        };

        // Phase in cycles, advanced by incrementMultiplier * increment. output = (2 phase - 1) * level.
        class Saw : public Helpers::Skeleton
        {
        public:
            double getNextSample() override
            {
                const double p = wrapCycles (incrementMultiplier * increment + phase);
                phase = p;
                output = (2.0 * p - 1.0) * (double) level;
                return output;
            }
        };

        // Phase in cycles. +level while phase < pulseWidth, -level while 0.5 <= phase < pulseWidth + 0.5
        // (both can hold at once and cancel); pulse width 0.5 is the symmetric square, 0 is silence.
        class SquarePulse : public Helpers::Skeleton
        {
        public:
            double getNextSample() override
            {
                double p = increment + phase;
                if (p < 0.0)
                    p += 1.0;
                else if (p >= 1.0)
                    p -= 1.0;
                phase = p;
                const double w = pulseWidth;
                const float high = p < w ? level : 0.0f;
                const float low = (p >= 0.5 && p < w + 0.5) ? level : 0.0f;
                output = (double) (high - low);
                return output;
            }
        };
    } // namespace Templates
} // namespace Oscillators
} // namespace KTV
