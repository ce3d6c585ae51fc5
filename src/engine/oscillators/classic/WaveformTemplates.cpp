#include "engine/oscillators/classic/WaveformTemplates.h"

#include "engine/support/FastMath.h"

#include <cmath>

namespace KTV
{
namespace Oscillators
{
    namespace Templates
    {
        namespace
        {
            constexpr double twoPi = 6.283185307179586;

            // One correction at most: a phase further out than one period stays out of range.
            double wrapCycles (double p) noexcept
            {
                if (p < 0.0)
                    return p + 1.0;

                if (p > 1.0)
                    return p - 1.0;

                return p;
            }
        } // namespace

        double Sine::getNextSample()
        {
            phase = phase + increment * twoPi;

            if (phase < 0.0)
                phase += twoPi;
            else if (phase >= twoPi)
                phase -= twoPi;

            output = zq::fastmath::sinOfCycle (phase * (1.0 / twoPi)) * (double) level;
            return output;
        }

        double Triangle::getNextSample()
        {
            const double p = wrapCycles (increment + phase);
            phase = p;
            output = (double) level * (p < 0.5 ? 4.0 * p - 1.0 : 1.0 - 4.0 * (p - 0.5));
            return output;
        }

        double Saw::getNextSample()
        {
            const double p = wrapCycles (incrementMultiplier * increment + phase);
            phase = p;
            output = (2.0 * p - 1.0) * (double) level;
            return output;
        }

        double SquarePulse::getNextSample()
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
    } // namespace Templates
} // namespace Oscillators
} // namespace KTV
