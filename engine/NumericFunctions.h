// Small numeric rules shared by every kernel. Their results decide phases,
// waveforms and stored state, so each follows its evaluation order exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine_detail
{
inline uint64_t bitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The upper ten of the eleven exponent bits (bits 53..62).
inline uint32_t upperExponentBits(double x)
{
    return static_cast<uint32_t>((bitsOf(x) >> 53) & 0x3ffu);
}
} // namespace engine_detail

// x wrapped into [min(a, b), max(a, b)). The quotient is truncated in double,
// so a value far outside the range (or NaN, or an infinity) has a defined
// result instead of an out-of-range integer conversion.
inline double wrapToRange(double x, double a, double b)
{
    if (a == b)
        return a;

    double lower = a;
    double upper = b;
    if (a > b)
    {
        lower = b;
        upper = a;
    }

    if (lower <= x && x < upper)
        return x;

    const double range = upper - lower;
    if (range <= 1e-9)
        return lower;

    double periods = std::trunc((x - lower) / range);
    if (x < lower)
        periods = periods - 1.0;

    double y = x - periods * range;
    if (y >= upper)
        y = y - range;
    return y;
}

// x modulo m, with the sign of x; 0 when |m| is at most 2^-52 or m is NaN.
inline double floatModulo(double x, double m)
{
    constexpr double tiny = 0x1p-52;
    if (!(m > tiny || m < -tiny))
        return 0.0;

    m = std::fabs(m);

    if (x >= m)
    {
        if (x >= 2.0 * m)
        {
            const double q = x / m;
            return (q - std::trunc(q)) * m;
        }
        return x - m;
    }

    if (x <= -m)
    {
        if (x <= -2.0 * m)
        {
            const double q = x / m;
            return (q - std::trunc(q)) * m;
        }
        return x + m;
    }

    return x;
}

// A triangle over one cycle of phase: 0 at phase 0, 1 at the peak, back
// towards 0 at phase 1. Peak 1 gives a rising saw, peak 0 a falling one.
inline double skewedTriangle(double phase, double peak)
{
    const double p = wrapToRange(phase, 0.0, 1.0);

    double d = peak;
    if (peak < 0.0)
        d = 0.0;
    else if (peak > 1.0)
        d = 1.0;

    if (p < d)
        return p / d;
    return 1.0 - (p - d) / (1.0 - d);
}

// Stored state goes through this: every magnitude below 2^-1021 (subnormals
// included) becomes +0. Zeros, larger values, infinities and NaN pass.
inline double flushToZero(double x)
{
    if (engine_detail::upperExponentBits(x) == 0 && x != 0.0)
        return 0.0;
    return x;
}

// Infinities, NaN and magnitudes of 2^1023 and more become +0.
inline double zeroIfHuge(double x)
{
    if (engine_detail::upperExponentBits(x) == 0x3ffu)
        return 0.0;
    return x;
}

// The kernels' common one-pole smoothing, once per sample, flushed.
inline double smoothTowards(double current, double target)
{
    return flushToZero((target - current) * 0.02 + current);
}

// A quotient whose divisor is exactly 0 is 0 in the kernels.
inline double divideOrZero(double numerator, double divisor)
{
    return divisor == 0.0 ? 0.0 : numerator / divisor;
}

inline void storeField(double& field, double v)
{
    field = v;
}

// Writes v into field and the field that follows it in memory.
inline void storeFieldPair(double* firstOfTwo, double v)
{
    firstOfTwo[0] = v;
    firstOfTwo[1] = v;
}
