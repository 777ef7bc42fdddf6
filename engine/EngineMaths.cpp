// The scalar maths functions: the lane programs of EngineMathsKernels.h on one
// double, the arguments outside their fast ranges, and the choice of vector
// path for the array forms.
#include "EngineMaths.h"

#include "EngineMathsKernels.h"

#include <limits>

namespace engine_maths
{
// EngineMathsAvx2.cpp, EngineMathsAvx512.cpp: the AVX2 and AVX-512 paths, to
// be run only where the processor has them.
const VectorPath& avx2PathOfThisBuild();
const VectorPath& avx512PathOfThisBuild();

namespace
{
using S = maths_kernels::ScalarLanes;
namespace k = maths_kernels;

constexpr double infinity = std::numeric_limits<double>::infinity();

// 2^e for e in [-1022, 1023].
double powerOfTwo(int64_t e)
{
    return S::fromBits(static_cast<uint64_t>(e + 1023) << 52);
}

// mantissa x 2^(n div 128), n as the reductions leave it, for results that may
// overflow or fall below the normal range: scaled in two steps, so that only
// the last one rounds.
double scaleWide(double mantissa, uint64_t n)
{
    const int64_t quotient = static_cast<int64_t>(n - S::toBits(k::shifter));
    const int64_t e = (quotient - (quotient & 127)) / 128;
    if (e > 0)
        return (mantissa * powerOfTwo(e - 1)) * 2.0;
    return (mantissa * powerOfTwo(e + 1022)) * 0x1p-1022;
}

// The three exponentials: in the fast range the lane program, else NaN stays
// NaN, beyond `overflowFrom` the result is +inf, below `zeroBelow` it is +0,
// between the two the same reduction with the wide scaling.
template <class Reduce>
double expOfAny(double x, double fastLimit, double overflowFrom, double zeroBelow, Reduce reduce)
{
    double r;
    uint64_t n;
    if (k::absolute<S>(x) < fastLimit)
    {
        reduce(x, r, n);
        return k::expInNormalRange<S>(r, n);
    }
    if (x != x)
        return x + x;
    if (x > overflowFrom)
        return infinity;
    if (x < zeroBelow)
        return 0.0;
    reduce(x, r, n);
    return scaleWide(k::expMantissa<S>(r, n), n);
}

// ---- sin and cos of large arguments ---------------------------------------
// The bits of 2/pi after the binary point, most significant first, behind one
// word of zeros (so that a window may start before the first bit).
constexpr uint64_t twoOverPiBits[21] = {
    0x0000000000000000u, 0xa2f9836e4e441529u, 0xfc2757d1f534ddc0u, 0xdb6295993c439041u, 0xfe5163abdebbc561u,
    0xb7246e3a424dd2e0u, 0x06492eea09d1921cu, 0xfe1deb1cb129a73eu, 0xe88235f52ebb4484u, 0xe99c7026b45f7e41u,
    0x3991d639835339f4u, 0x9c845f8bbdf9283bu, 0x1ff897ffde05980fu, 0xef2f118b5a0a6d1fu, 0x6d367ecf27cb09b7u,
    0x4f463f669e5fea2du, 0x7527bac7ebe5f17bu, 0x3d0739f78a5292eau, 0x6bfb5fb11f8d5d08u, 0x56033046fc7b6babu,
    0xf0cfbc209af4361du,
};

__extension__ typedef unsigned __int128 Uint128;

// 64 bits of the padded 2/pi bit string from bit position `position` on.
uint64_t twoOverPiWord(int position)
{
    const int word = position / 64;
    const int shift = position % 64;
    if (shift == 0)
        return twoOverPiBits[word];
    return (twoOverPiBits[word] << shift) | (twoOverPiBits[word + 1] >> (64 - shift));
}

// For finite a >= 2^18: a = n pi/2 + y, y = yHi + yLo in [-pi/4, pi/4]; returns
// n mod 4. a = m 2^e with an integer m < 2^53; the bits of 2/pi that would
// only add multiples of 4 to a x 2/pi are skipped, the next 192 multiply m
// exactly, and of the product the two bits above the point give the quadrant
// and the 128 below it the fraction.
uint64_t reduceQuarterTurnsWide(double a, double& yHi, double& yLo)
{
    const uint64_t bits = S::toBits(a);
    const int e = static_cast<int>(bits >> 52) - 1075;
    const uint64_t m = (bits & 0x000fffffffffffffu) | 0x0010000000000000u;

    // The window starts at bit e - 1 of 2/pi (bit 1 being worth 1/2); in the
    // padded string, bit b sits at position b + 63.
    const int start = e - 1 + 63;
    const uint64_t w0 = twoOverPiWord(start);
    const uint64_t w1 = twoOverPiWord(start + 64);
    const uint64_t w2 = twoOverPiWord(start + 128);

    const Uint128 p2 = static_cast<Uint128>(m) * w2;
    const Uint128 p1 = static_cast<Uint128>(m) * w1;
    const Uint128 p0 = static_cast<Uint128>(m) * w0;
    const uint64_t word0 = static_cast<uint64_t>(p2);
    const Uint128 sum1 = (p2 >> 64) + static_cast<uint64_t>(p1);
    const uint64_t word1 = static_cast<uint64_t>(sum1);
    const Uint128 sum2 = (sum1 >> 64) + (p1 >> 64) + static_cast<uint64_t>(p0);
    const uint64_t word2 = static_cast<uint64_t>(sum2);

    // The product is worth m x window x 2^-190: bits 190 and 191 are the
    // quadrant, bits 62..189 the fraction.
    uint64_t quadrant = word2 >> 62;
    Uint128 fraction = (static_cast<Uint128>((word2 << 2) | (word1 >> 62)) << 64) | ((word1 << 2) | (word0 >> 62));
    bool negative = false;
    if ((fraction >> 127) != 0)
    {
        // Nearer to the next quarter turn: y is negative.
        quadrant += 1;
        fraction = ~fraction + 1;
        negative = true;
    }
    if (fraction == 0)
    {
        yHi = 0.0;
        yLo = 0.0;
        return quadrant & 3;
    }

    // The fraction (worth fraction x 2^-128) as hi + lo of 53 bits each.
    int leadingZeros = 0;
    while ((fraction >> 127) == 0)
    {
        fraction <<= 1;
        ++leadingZeros;
    }
    const double fHi = static_cast<double>(static_cast<uint64_t>(fraction >> 75)) * powerOfTwo(-53 - leadingZeros);
    const double fLo =
        static_cast<double>(static_cast<uint64_t>((fraction << 53) >> 75)) * powerOfTwo(-106 - leadingZeros);

    // y = (fHi + fLo) x pi/2 in double-double arithmetic.
    double productHi, productLo;
    k::exactProduct<S>(fHi, k::piOver2Hi, productHi, productLo);
    const double tail = productLo + (fHi * k::piOver2Mid + fLo * k::piOver2Hi);
    yHi = productHi + tail;
    yLo = (productHi - yHi) + tail;
    if (negative)
    {
        yHi = -yHi;
        yLo = -yLo;
    }
    return quadrant & 3;
}

// a = |x| reduced to a quadrant and y = yHi + yLo; false for NaN and infinities.
bool reduceAnyMagnitude(double a, uint64_t& quadrant, double& yHi, double& yLo)
{
    if (a < k::sinCosSmallLimit)
    {
        quadrant = k::reduceSmall<S>(a, yHi, yLo);
        return true;
    }
    if (a < k::sinCosFastLimit)
    {
        quadrant = k::reduceMedium<S>(a, yHi, yLo);
        return true;
    }
    if (!(a <= std::numeric_limits<double>::max()))
        return false;
    quadrant = reduceQuarterTurnsWide(a, yHi, yLo);
    return true;
}

// x^3 = (hi + lo) x, with x^2 = hi + lo and hi x both exact products.
double cubeInRange(double x)
{
    double squareHi, squareLo, productHi, productLo;
    k::exactProduct<S>(x, x, squareHi, squareLo);
    k::exactProduct<S>(squareHi, x, productHi, productLo);
    return productHi + (productLo + squareLo * x);
}

const bool processorHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

const bool processorHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
}();
} // namespace

double cos(double x)
{
    uint64_t quadrant;
    double yHi, yLo;
    if (!reduceAnyMagnitude(k::absolute<S>(x), quadrant, yHi, yLo))
        return x - x;
    return k::cosOfReduced<S>(quadrant, yHi, yLo);
}

double sin(double x)
{
    uint64_t quadrant;
    double yHi, yLo;
    if (!reduceAnyMagnitude(k::absolute<S>(x), quadrant, yHi, yLo))
        return x - x;
    return k::sinOfReduced<S>(quadrant, yHi, yLo, x);
}

void sincos(double x, double& sine, double& cosine)
{
    uint64_t quadrant;
    double yHi, yLo;
    if (!reduceAnyMagnitude(k::absolute<S>(x), quadrant, yHi, yLo))
    {
        sine = x - x;
        cosine = sine;
        return;
    }
    sine = k::sinOfReduced<S>(quadrant, yHi, yLo, x);
    cosine = k::cosOfReduced<S>(quadrant, yHi, yLo);
}

double tanh(double x)
{
    const double a = k::absolute<S>(x);
    double r;
    if (a < k::tanhSeriesLimit)
    {
        r = k::tanhSeries<S>(a);
    }
    else
    {
        r = k::tanhFromExp<S>(a); // NaN for NaN
        if (a >= k::tanhOneFrom)
            r = 1.0;
    }
    return k::withSignOf<S>(r, x);
}

// e^x overflows above 709.7827 and is below half the smallest subnormal under
// -745.1332; 2^x from 1024 and under -1075; 10^x above 308.2547 and under
// -323.6. In the fast ranges the results are normal numbers.
double exp(double x)
{
    return expOfAny(x, k::expFastLimit, 709.8, -746.0, k::reduceNatural<S>);
}

double exp2(double x)
{
    return expOfAny(x, 1020.0, 1024.0, -1075.0, k::reduceBase2<S>);
}

double exp10(double x)
{
    return expOfAny(x, 307.0, 308.3, -324.0, k::reduceBase10<S>);
}

double cube(double x)
{
    const double a = k::absolute<S>(x);
    if (a >= 0x1p-300 && a <= 0x1p300)
        return cubeInRange(x);
    // Zeros, infinities, NaN, results beyond the largest double (from 2^342)
    // and below half the smallest subnormal (under 2^-359).
    if (!(a > 0x1p300 && a < 0x1p342) && !(a < 0x1p-300 && a >= 0x1p-359))
        return x * x * x;
    if (a > 0x1p300)
        return cubeInRange(x * 0x1p-120) * 0x1p360;
    return cubeInRange(x * 0x1p240) * 0x1p-720;
}

const VectorPath* avx2Path()
{
    return processorHasAvx2 ? &avx2PathOfThisBuild() : nullptr;
}

const VectorPath* avx512Path()
{
    return processorHasAvx512 ? &avx512PathOfThisBuild() : nullptr;
}

const VectorPath& vectorPath()
{
    return processorHasAvx2 ? avx2PathOfThisBuild() : sse2Path();
}

void cosArray(const double* x, double* y, int32_t n)
{
    vectorPath().cosArray(x, y, n);
}

void sinArray(const double* x, double* y, int32_t n)
{
    vectorPath().sinArray(x, y, n);
}

void sincosArray(const double* x, double* sine, double* cosine, int32_t n)
{
    vectorPath().sincosArray(x, sine, cosine, n);
}

void tanhArray(const double* x, double* y, int32_t n)
{
    vectorPath().tanhArray(x, y, n);
}

void expArray(const double* x, double* y, int32_t n)
{
    vectorPath().expArray(x, y, n);
}
} // namespace engine_maths
