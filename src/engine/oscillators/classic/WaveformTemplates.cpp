/*
 * Advances the sine's phase in radians by increment cycles per sample, wraps it once into 0 to 2
 * pi, and scales a cycle-based sine by level.
 */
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
        } // namespace

        double Sine::getNextSample()
        {
            phase = phase + increment * twoPi;

            if (phase < 0.0)
                phase += twoPi;
            else if (phase >= twoPi)
                phase -= twoPi;

            // Dividing by 2 pi turns radians back into cycles: a phase of pi gives 0.5.
            output = zq::fastmath::sinOfCycle (phase * (1.0 / twoPi)) * (double) level;
            return output;
        }
    } // namespace Templates
} // namespace Oscillators
} // namespace KTV
