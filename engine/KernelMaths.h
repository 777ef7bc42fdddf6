// The maths functions the kernels call per sample. They are the engine's own
// (EngineMaths.h): within one unit in the last place of the correctly rounded
// result and the same on every platform, so a sound does not depend on the C
// library it was built with. A build with QUELBAR_LIBRARY_MATHS takes the C
// library's instead: the reference phrases are written with it, and it must
// give them bit for bit.
#pragma once

#include "EngineMaths.h"

#include <cmath>
#include <cstdint>

namespace kernel_maths
{
#if defined(QUELBAR_LIBRARY_MATHS)
inline double cos(double x) { return std::cos(x); }
inline double sin(double x) { return std::sin(x); }
inline double tanh(double x) { return std::tanh(x); }
inline double exp(double x) { return std::exp(x); }
inline double exp2(double x) { return std::pow(2.0, x); }
inline double exp10(double x) { return std::pow(10.0, x); }
inline double cube(double x) { return std::pow(x, 3.0); }
inline double halfPower(double x) { return std::pow(x, 0.5); }

inline void cosArray(const double* x, double* y, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        y[i] = std::cos(x[i]);
}

inline void tanhArray(const double* x, double* y, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        y[i] = std::tanh(x[i]);
}
#else
inline double cos(double x) { return engine_maths::cos(x); }
inline double sin(double x) { return engine_maths::sin(x); }
inline double tanh(double x) { return engine_maths::tanh(x); }
inline double exp(double x) { return engine_maths::exp(x); }
inline double exp2(double x) { return engine_maths::exp2(x); }
inline double exp10(double x) { return engine_maths::exp10(x); }
inline double cube(double x) { return engine_maths::cube(x); }
// x^0.5: the square root, correctly rounded, with the power function's
// results at -0 (+0) and minus infinity (+infinity).
inline double halfPower(double x)
{
    if (x == 0.0)
        return 0.0;
    if (x == -HUGE_VAL)
        return HUGE_VAL;
    return std::sqrt(x);
}

inline void cosArray(const double* x, double* y, int32_t n)
{
    engine_maths::cosArray(x, y, n);
}

inline void tanhArray(const double* x, double* y, int32_t n)
{
    engine_maths::tanhArray(x, y, n);
}
#endif

// The square of x: the power function squares exactly (one rounded product).
inline double square(double x)
{
    return x * x;
}
} // namespace kernel_maths
