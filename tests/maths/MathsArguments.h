// Argument sets for the maths functions' tests: what the engine gives each
// function, densely, and the edges of each function's paths. Generated from
// a plain 64-bit generator and IEEE arithmetic only, so every platform draws
// the same arguments.
#pragma once

#include "NumericFunctions.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace maths_test
{
inline double fromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline uint64_t toBits(double d)
{
    return engine_detail::bitsOf(d);
}

class Arguments
{
public:
    explicit Arguments(uint64_t seed) : state(seed) {}

    std::vector<double> values;

    // [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

    void uniform(int count, double low, double high)
    {
        for (int i = 0; i < count; ++i)
            values.push_back(low + (high - low) * unit());
    }

    // Magnitudes spread evenly over the binades 2^lowExponent .. 2^highExponent
    // (down into the subnormals when lowExponent < -1022), either sign.
    void logUniform(int count, int lowExponent, int highExponent)
    {
        const uint64_t span = static_cast<uint64_t>(highExponent - lowExponent);
        for (int i = 0; i < count; ++i)
        {
            const uint64_t r = next();
            const int exponent = lowExponent + static_cast<int>((r >> 12) % span);
            const uint64_t mantissa = next() >> 12;
            double v;
            if (exponent < -1022)
                v = fromBits(mantissa >> (-1022 - exponent)); // a subnormal
            else
                v = fromBits((static_cast<uint64_t>(exponent + 1023) << 52) | mantissa);
            values.push_back((r & 1) != 0 ? -v : v);
        }
    }

    // Each centre and the `count` doubles on either side of it.
    void around(std::initializer_list<double> centres, int count)
    {
        for (const double centre : centres)
            around(centre, count);
    }

    void around(double centre, int count)
    {
        double below = centre;
        double above = centre;
        values.push_back(centre);
        for (int i = 0; i < count; ++i)
        {
            below = step(below, -1);
            above = step(above, +1);
            values.push_back(below);
            values.push_back(above);
        }
    }

    void add(std::initializer_list<double> list) { values.insert(values.end(), list.begin(), list.end()); }

    // The values every function must handle: zeros, the smallest and largest
    // magnitudes, infinities and NaN.
    void specials()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        add({ 0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, -0x1p-1022, 0x1.fffffffffffffp-1023,
              std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), inf, -inf,
              std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() });
    }

    // The next double up (direction +1) or down (-1); infinities stay.
    static double step(double x, int direction)
    {
        if (x != x || (x == std::numeric_limits<double>::infinity() && direction > 0)
            || (x == -std::numeric_limits<double>::infinity() && direction < 0))
            return x;
        if (x == 0.0)
            return direction > 0 ? 0x1p-1074 : -0x1p-1074;
        const uint64_t bits = toBits(x);
        const bool awayFromZero = (x > 0.0) == (direction > 0);
        return fromBits(awayFromZero ? bits + 1 : bits - 1);
    }

private:
    uint64_t state;

    uint64_t next()
    {
        // splitmix64
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
};

// The crossfade's own arguments: (p - 0.5) x 3.1415926535898 for p in [0, 1).
inline double crossfadeArgument(double p)
{
    return (p - 0.5) * 3.1415926535898;
}

// Argument sets per function, shared by the accuracy and the vector tests.
inline std::vector<double> cosCrossfadeArguments(int count)
{
    Arguments a(1);
    for (int i = 0; i < count; ++i)
        a.values.push_back(crossfadeArgument(a.unit()));
    // The range's ends, the quadrant changes at +-pi/4, and tiny arguments.
    a.around({ crossfadeArgument(0.0), crossfadeArgument(1.0 - 0x1p-53) }, 20000);
    a.around({ 0x1.921fb54442d18p-1, -0x1.921fb54442d18p-1, 0x1.921fb54442d18p+0, -0x1.921fb54442d18p+0 }, 5000);
    a.logUniform(20000, -1074, -1);
    a.specials();
    return a.values;
}

// What the filters and oscillator cores give sin and cos, and far beyond:
// every finite double, multiples of pi/2 near and far, the reductions' limits.
inline std::vector<double> sinCosWideArguments(int count)
{
    Arguments a(2);
    a.uniform(count / 2, -7.0, 7.0);
    a.logUniform(count / 2, -1074, 1024);
    for (int n = 1; n <= 64; ++n)
        a.around(n * 0x1.921fb54442d18p+0, 200);
    for (int i = 0; i < 200; ++i)
    {
        // Near n pi/2 for large n (n x pi/2 rounded to double).
        const double n = static_cast<double>(1u << (i % 30)) * (1.0 + a.unit());
        a.around(n * 0x1.921fb54442d18p+0, 20);
    }
    a.around({ 3.9, 0x1p18 }, 2000);
    a.around(0x1.6ac5b262ca1ffp+849, 100); // the finite double nearest a multiple of pi/2
    a.specials();
    return a.values;
}

inline std::vector<double> tanhArguments(int count)
{
    Arguments a(3);
    a.uniform(count / 2, -3.0, 3.0);
    a.logUniform(count / 2, -1074, 1024);
    a.around({ 0.0625, -0.0625, 22.0, 19.0 }, 10000); // the series' end, 1 from 22 on, round to 1 from about 19
    a.specials();
    return a.values;
}

inline std::vector<double> expArguments(int count)
{
    Arguments a(4);
    a.uniform(count / 2, -750.0, 712.0);
    a.uniform(count / 4, -3.0, 3.0);
    a.logUniform(count / 4, -1074, 1024);
    // The fast range's ends, overflow, subnormal results, the smallest subnormal.
    a.around({ 708.0, -708.0, 709.782712893384, -708.3964185322641, -745.1332191019411 }, 5000);
    a.specials();
    return a.values;
}
} // namespace maths_test
