// The engine's own maths functions. Every result is at most one unit in the
// last place from the correctly rounded value (the nearest double or one of
// its two neighbours), for every double argument, and depends on nothing but
// IEEE double arithmetic: no C library, no fused multiply-adds, no
// flush-to-zero. So a sound renders to the same bits with any C library and
// on every platform the engine is built for. NaN in gives NaN out; overflow
// gives an infinity and underflow zero or a subnormal, as the C library's.
//
// Each function exists once as a scalar program. The array forms run that
// same program on 2 lanes (SSE2) or 4 lanes (AVX2, chosen at run time when the
// processor has it), or 8 (AVX-512), and give, value by value, exactly the
// scalar function's bits; the rare arguments outside a function's fast range go through the
// scalar function lane by lane.
//
// What the engine gives them (per sample where a control or the pitch moves):
// - cos: the detune shifters' crossfade, cos((p - 0.5) x 3.1415926535898)
//   with the tap phase p in [0, 1): [-1.5707963267949, 1.5707963267949), or
//   NaN when the working rate is not a number. The hottest call: four per
//   shifter and sample.
// - sin and cos (sincos) of the filters' 2 pi f / rate: from 0 up to
//   0.499 x 2 pi (3.135) for the controls' ranges, any value for odd rates;
//   the oscillator core's low-pass corner, 125663.70614359 / oversampled
//   rate, any positive value.
// - tanh: the ladder's stages x 2.5e-5: any finite double the stages hold
//   (below 2^1023), and whatever the input brings (infinities, NaN).
// - exp: the drive's exponentials of u, -u (|u| <= 709), of the bend up to
//   +-1418 (overflowing and underflowing by design) and of -0.75 sqrt|u|; the
//   ladder's stage gain (-2 to 0 at the usual rates); note frequencies.
// - exp2 and exp10 stand for pow(2, x) and pow(10, x): the detune ratio
//   (x in [0, 0.0833]) and the level and gain factors (x in [-3.5, 0.6]);
//   cube for pow(u, 3) of the ladder (u in (0, 0.5]). pow(u, 2) is u x u and
//   pow(v, 0.5) is sqrt(v), both correctly rounded by IEEE arithmetic itself
//   (sqrt differs from pow only at -0 and -inf).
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
// avx2Path() and avx512Path() are null where the processor lacks AVX2 or
// AVX-512. (The voices in lanes of eight run the AVX-512 programs inline.)
const VectorPath& vectorPath();
const VectorPath& sse2Path();
const VectorPath* avx2Path();
const VectorPath* avx512Path();
} // namespace engine_maths
