#pragma once

#include "engine/oscillators/classic/Skeleton.h"

namespace KTV
{
namespace Oscillators
{
    namespace Templates
    {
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
            double getNextSample() override;
        };

        // Phase in cycles, advanced by incrementMultiplier * increment. output = (2 phase - 1) * level.
        class Saw : public Helpers::Skeleton
        {
        public:
            double getNextSample() override;
        };

        // Phase in cycles. +level while phase < pulseWidth, -level while 0.5 <= phase < pulseWidth + 0.5
        // (both can hold at once and cancel); pulse width 0.5 is the symmetric square, 0 is silence.
        class SquarePulse : public Helpers::Skeleton
        {
        public:
            double getNextSample() override;
        };
    } // namespace Templates
} // namespace Oscillators
} // namespace KTV
