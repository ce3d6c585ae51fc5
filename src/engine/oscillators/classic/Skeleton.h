#pragma once

namespace KTV
{
namespace Helpers
{
    // Base of the classic waveform oscillators: a phase accumulator that advances by a fixed
    // increment per sample. Owners set the public fields directly (phases, levels, pulse
    // width); frequency and sample rate go through the setters so the increment follows them.
    // Not band-limited. Used on one thread at a time (the owner's render thread).
    class Skeleton
    {
    public:
        virtual ~Skeleton() = default;

        // Computes the next sample, stores it in output and returns it. The base returns the
        // stored output unchanged.
        virtual double getNextSample() { return output; }

        void setFrequency (double f) noexcept;
        void setSampleRate (double sr) noexcept;

        double sampleRate = 0.0;
        double frequency = 0.0;
        double increment = 0.0; // frequency / sample rate, cycles per sample
        float level = 0.0f;
        double output = 0.0;
        double phase = 0.0; // radians for Sine, cycles for the others
        double startPhase = 0.0;
        double incrementMultiplier = 1.0; // read only by Saw
        double pulseWidth = 1.0; // read only by SquarePulse, in cycles
    };
} // namespace Helpers
} // namespace KTV
