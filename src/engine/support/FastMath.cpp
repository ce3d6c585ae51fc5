/*
 * Defines, on SSE2 builds only, the constant table that tanhOfPairs loads, each value repeated in
 * both lanes so that one aligned load fills a pair.
 */
#include "engine/support/FastMath.h"

namespace zq::fastmath::detail
{
#if defined(__SSE2__)
// Initializers follow TanhConstants' member order; the series rows run from 1/720 to 1/2, the
// innermost Horner coefficient first.
const TanhConstants tanhConstants {
    { -0.0, -0.0 },
    { roundingShift, roundingShift },
    { 1.0, 1.0 },
    { 9.5, 9.5 },
    { 2.8853900817779268147198493620037, 2.8853900817779268147198493620037 },
    { 0.69314718055994530941723212145818, 0.69314718055994530941723212145818 },
    { 1023, 1023 },
    { { 1.0 / 720.0, 1.0 / 720.0 }, { 1.0 / 120.0, 1.0 / 120.0 }, { 1.0 / 24.0, 1.0 / 24.0 }, { 1.0 / 6.0, 1.0 / 6.0 }, { 1.0 / 2.0, 1.0 / 2.0 } },
};
#endif
} // namespace zq::fastmath::detail
