// The engine's own maths functions. Every result is at most one unit in the
// last place from the correctly rounded value, for every double argument, and
// depends on nothing but IEEE double arithmetic: no C library, no fused
// multiply-adds, no flush-to-zero. So a sound renders to the same bits with
// any C library and on every platform the engine is built for.
//
// Each function exists once as a scalar program. The array forms run that
// same program on 2 lanes (SSE2) or 4 lanes (AVX2, chosen at run time when the
// processor has it) and give, value by value, exactly the scalar function's
// bits; the rare arguments outside a function's fast range go through the
// scalar function lane by lane. NaN in gives NaN out.
//
// Where the engine calls them (per sample) and with what arguments:
// - cos: the detune shifters' crossfade, cos((p - 0.5) * 3.1415926535898)
//   with p in [0, 1): arguments in [-1.5707963267949, 1.5707963267949), or
//   NaN when the working rate is not a number.
// - sin, cos (sincos): the filters' coefficients, cos and sin of
//   2 pi f / rate: at most 0.499 x 2 pi, below that any value the smoothed
//   frequency and the rate give; the oscillator core's low-pass corner.
// - tanh: the ladder, tanh(stage x 2.5e-5): any finite double the stages
//   hold, and whatever their inputs bring (infinities, NaN).
// - exp: the drive (any double: the curve's exponentials overflow and
//   underflow by design), the ladder's stage gain, note frequencies.
// - exp2, exp10: 2^x and 10^x for the detune ratio and the level and gain
//   factors; cube: the ladder's u^3.
#pragma once

#include <cstdint>

namespace engine_maths
{
double cos(double x);
double sin(double x);
void sincos(double x, double& sine, double& cosine);
double tanh(double x);
double exp(double x);
double exp2(double x);  // 2^x
double exp10(double x); // 10^x
double cube(double x);  // x^3

// y[i] = f(x[i]) for i in [0, n), with the widest vector path the processor
// runs. y may be x. Results are the scalar function's, bit for bit. A loop
// over voices hands over its voices' arguments at once (2, 4, 16 or all of a
// frame's): whole vectors go through the vector path, the rest one by one.
void cosArray(const double* x, double* y, int32_t n);
void sinArray(const double* x, double* y, int32_t n);
void sincosArray(const double* x, double* sine, double* cosine, int32_t n);
void tanhArray(const double* x, double* y, int32_t n);
void expArray(const double* x, double* y, int32_t n);

// One vector path: its width and its array forms, as above.
struct VectorPath
{
    int32_t width;
    void (*cosArray)(const double* x, double* y, int32_t n);
    void (*sinArray)(const double* x, double* y, int32_t n);
    void (*sincosArray)(const double* x, double* sine, double* cosine, int32_t n);
    void (*tanhArray)(const double* x, double* y, int32_t n);
    void (*expArray)(const double* x, double* y, int32_t n);
};

// The path the array forms above use on this processor (AVX2 where it has
// it, else SSE2), and each path by itself, for tests and benchmarks:
// avx2Path() is null where the processor lacks AVX2.
const VectorPath& vectorPath();
const VectorPath& sse2Path();
const VectorPath* avx2Path();
} // namespace engine_maths
