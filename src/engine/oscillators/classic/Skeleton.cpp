/*
 * Keeps the per-sample phase increment equal to frequency / sample rate whenever either of them is
 * set.
 */
#include "engine/oscillators/classic/Skeleton.h"

namespace KTV
{
namespace Helpers
{
    void Skeleton::setFrequency (double f) noexcept
    {
        if (f != frequency)
        {
            frequency = f;

            if (sampleRate > 0.0)
                increment = f / sampleRate;
        }
    }

    void Skeleton::setSampleRate (double sr) noexcept
    {
        if (sr != sampleRate)
            sampleRate = sr;

        if (frequency > 0.0)
            increment = frequency / sr;

        // Any rate call, even one with the same rate, also puts the phase back to its start and
        // clears the output.
        phase = startPhase;
        output = 0.0;
    }
} // namespace Helpers
} // namespace KTV
