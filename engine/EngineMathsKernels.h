// The per-lane programs of the engine's maths functions (EngineMaths.h),
// written once over a lane type: plain double for the scalar functions, two
// doubles for SSE2, four for AVX2, eight for AVX-512. Every lane runs the same
// IEEE operations in the same order, so a vector lane gives exactly the
// scalar bits.
//
// The maths sources instantiate these for their ISA (EngineMathsSse2.cpp,
// EngineMathsAvx2.cpp, EngineMathsAvx512.cpp). A translation unit of the
// engine compiled for AVX2 or AVX-512 may include this header too and call
// cosLanes<Avx2Lanes> and the like on its own vectors, inline; one that
// switches its instruction set with GCC's target pragma (which leaves the
// ISA macros alone) defines QUELBAR_MATHS_AVX2 or QUELBAR_MATHS_AVX512 first.
// Everything here has internal linkage, so no function compiled for AVX2 or
// AVX-512 can stand in for another unit's.
#pragma once

#include "EngineMaths.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__AVX2__) || defined(QUELBAR_MATHS_AVX2) || defined(QUELBAR_MATHS_AVX512)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine_maths_data
{
// 2^(j/128) for j = 0..127 as the nearest double (hi) and the nearest double
// to what remains (lo).
inline constexpr double expTableHi[128] = {
    0x1.0000000000000p+0, 0x1.0163da9fb3335p+0, 0x1.02c9a3e778061p+0, 0x1.04315e86e7f85p+0,
    0x1.059b0d3158574p+0, 0x1.0706b29ddf6dep+0, 0x1.0874518759bc8p+0, 0x1.09e3ecac6f383p+0,
    0x1.0b5586cf9890fp+0, 0x1.0cc922b7247f7p+0, 0x1.0e3ec32d3d1a2p+0, 0x1.0fb66affed31bp+0,
    0x1.11301d0125b51p+0, 0x1.12abdc06c31ccp+0, 0x1.1429aaea92de0p+0, 0x1.15a98c8a58e51p+0,
    0x1.172b83c7d517bp+0, 0x1.18af9388c8deap+0, 0x1.1a35beb6fcb75p+0, 0x1.1bbe084045cd4p+0,
    0x1.1d4873168b9aap+0, 0x1.1ed5022fcd91dp+0, 0x1.2063b88628cd6p+0, 0x1.21f49917ddc96p+0,
    0x1.2387a6e756238p+0, 0x1.251ce4fb2a63fp+0, 0x1.26b4565e27cddp+0, 0x1.284dfe1f56381p+0,
    0x1.29e9df51fdee1p+0, 0x1.2b87fd0dad990p+0, 0x1.2d285a6e4030bp+0, 0x1.2ecafa93e2f56p+0,
    0x1.306fe0a31b715p+0, 0x1.32170fc4cd831p+0, 0x1.33c08b26416ffp+0, 0x1.356c55f929ff1p+0,
    0x1.371a7373aa9cbp+0, 0x1.38cae6d05d866p+0, 0x1.3a7db34e59ff7p+0, 0x1.3c32dc313a8e5p+0,
    0x1.3dea64c123422p+0, 0x1.3fa4504ac801cp+0, 0x1.4160a21f72e2ap+0, 0x1.431f5d950a897p+0,
    0x1.44e086061892dp+0, 0x1.46a41ed1d0057p+0, 0x1.486a2b5c13cd0p+0, 0x1.4a32af0d7d3dep+0,
    0x1.4bfdad5362a27p+0, 0x1.4dcb299fddd0dp+0, 0x1.4f9b2769d2ca7p+0, 0x1.516daa2cf6642p+0,
    0x1.5342b569d4f82p+0, 0x1.551a4ca5d920fp+0, 0x1.56f4736b527dap+0, 0x1.58d12d497c7fdp+0,
    0x1.5ab07dd485429p+0, 0x1.5c9268a5946b7p+0, 0x1.5e76f15ad2148p+0, 0x1.605e1b976dc09p+0,
    0x1.6247eb03a5585p+0, 0x1.6434634ccc320p+0, 0x1.6623882552225p+0, 0x1.68155d44ca973p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6c012750bdabfp+0, 0x1.6dfb23c651a2fp+0, 0x1.6ff7df9519484p+0,
    0x1.71f75e8ec5f74p+0, 0x1.73f9a48a58174p+0, 0x1.75feb564267c9p+0, 0x1.780694fde5d3fp+0,
    0x1.7a11473eb0187p+0, 0x1.7c1ed0130c132p+0, 0x1.7e2f336cf4e62p+0, 0x1.80427543e1a12p+0,
    0x1.82589994cce13p+0, 0x1.8471a4623c7adp+0, 0x1.868d99b4492edp+0, 0x1.88ac7d98a6699p+0,
    0x1.8ace5422aa0dbp+0, 0x1.8cf3216b5448cp+0, 0x1.8f1ae99157736p+0, 0x1.9145b0b91ffc6p+0,
    0x1.93737b0cdc5e5p+0, 0x1.95a44cbc8520fp+0, 0x1.97d829fde4e50p+0, 0x1.9a0f170ca07bap+0,
    0x1.9c49182a3f090p+0, 0x1.9e86319e32323p+0, 0x1.a0c667b5de565p+0, 0x1.a309bec4a2d33p+0,
    0x1.a5503b23e255dp+0, 0x1.a799e1330b358p+0, 0x1.a9e6b5579fdbfp+0, 0x1.ac36bbfd3f37ap+0,
    0x1.ae89f995ad3adp+0, 0x1.b0e07298db666p+0, 0x1.b33a2b84f15fbp+0, 0x1.b59728de5593ap+0,
    0x1.b7f76f2fb5e47p+0, 0x1.ba5b030a1064ap+0, 0x1.bcc1e904bc1d2p+0, 0x1.bf2c25bd71e09p+0,
    0x1.c199bdd85529cp+0, 0x1.c40ab5fffd07ap+0, 0x1.c67f12e57d14bp+0, 0x1.c8f6d9406e7b5p+0,
    0x1.cb720dcef9069p+0, 0x1.cdf0b555dc3fap+0, 0x1.d072d4a07897cp+0, 0x1.d2f87080d89f2p+0,
    0x1.d5818dcfba487p+0, 0x1.d80e316c98398p+0, 0x1.da9e603db3285p+0, 0x1.dd321f301b460p+0,
    0x1.dfc97337b9b5fp+0, 0x1.e264614f5a129p+0, 0x1.e502ee78b3ff6p+0, 0x1.e7a51fbc74c83p+0,
    0x1.ea4afa2a490dap+0, 0x1.ecf482d8e67f1p+0, 0x1.efa1bee615a27p+0, 0x1.f252b376bba97p+0,
    0x1.f50765b6e4540p+0, 0x1.f7bfdad9cbe14p+0, 0x1.fa7c1819e90d8p+0, 0x1.fd3c22b8f71f1p+0,
};
inline constexpr double expTableLo[128] = {
    0x0.0p+0, 0x1.b61299ab8cdb7p-54, -0x1.19083535b085dp-56, -0x1.0a31c1977c96ep-54,
    0x1.d73e2a475b465p-55, -0x1.c91dfe2b13c27p-55, 0x1.186be4bb284ffp-57, 0x1.1487818316136p-54,
    0x1.8a62e4adc610bp-54, 0x1.01edc16e24f71p-54, 0x1.03a1727c57b53p-59, -0x1.b9bedc44ebd7bp-57,
    -0x1.6c51039449b3ap-54, -0x1.1b514b36ca5c7p-58, -0x1.32fbf9af1369ep-54, 0x1.2406ab9eeab0ap-55,
    -0x1.19041b9d78a76p-55, -0x1.11023d1970f6cp-54, 0x1.e5b4c7b4968e4p-55, -0x1.95386352ef607p-54,
    0x1.e016e00a2643cp-54, -0x1.1df98027bb78cp-54, 0x1.dc775814a8495p-55, 0x1.2a97e9494a5eep-55,
    0x1.9b07eb6c70573p-54, 0x1.ac155bef4f4a4p-55, 0x1.2bd339940e9d9p-55, -0x1.a4c3a8c3f0d7ep-54,
    0x1.612e8afad1255p-55, -0x1.10adcd6381aa4p-59, 0x1.0024754db41d5p-54, 0x1.1ca0f45d52383p-56,
    0x1.6f46ad23182e4p-55, 0x1.a9ce78e18047cp-55, 0x1.32721843659a6p-54, -0x1.b5cee5c4e4628p-55,
    -0x1.63aeabf42eae2p-54, -0x1.e958d3c9904bdp-54, -0x1.5e436d661f5e3p-56, -0x1.efff8375d29c3p-54,
    0x1.ada0911f09ebcp-55, -0x1.7d023f956f9f3p-54, -0x1.ef3691c309278p-58, -0x1.1c7dde35f7999p-55,
    0x1.89b7a04ef80d0p-59, 0x1.c944bd1648a76p-54, 0x1.3c1a3b69062f0p-56, 0x1.9cb62f3d1be56p-54,
    0x1.d4397afec42e2p-56, 0x1.8ecdbbc6a7833p-54, -0x1.4b309d25957e3p-54, -0x1.f768569bd93efp-55,
    -0x1.07abe1db13cadp-55, -0x1.d689cefede59bp-55, 0x1.9bb2c011d93adp-54, 0x1.295e15b9a1de8p-55,
    0x1.6324c054647adp-54, 0x1.c4b1b816986a2p-60, 0x1.ba6f93080e65ep-54, -0x1.3e2429b56de47p-54,
    -0x1.383c17e40b497p-54, -0x1.c483c759d8933p-55, -0x1.bb60987591c34p-54, 0x1.038ae44f73e65p-57,
    -0x1.bdd3413b26456p-54, -0x1.2895667ff0b0dp-56, -0x1.bbe3a683c88abp-57, -0x1.83c0f25860ef6p-55,
    -0x1.16e4786887a99p-55, -0x1.0a8d96c65d53cp-54, -0x1.0245957316dd3p-54, 0x1.866b80a02162dp-54,
    -0x1.41577ee04992fp-55, 0x1.f124cd1164dd6p-54, 0x1.05d02ba15797ep-56, -0x1.27c86626d972bp-54,
    -0x1.d4c1dd41532d8p-54, -0x1.8d684a341cdfbp-55, -0x1.fc6f89bd4f6bap-54, 0x1.994c2f37cb53ap-54,
    0x1.6e9f156864b27p-54, -0x1.0d55e32e9e3aap-56, 0x1.5cc13a2e3976cp-55, -0x1.dd6792e582524p-54,
    -0x1.75fc781b57ebcp-57, -0x1.64b7c96a5f039p-56, -0x1.d185b7c1b85d1p-54, -0x1.173bd91cee632p-54,
    0x1.c7c46b071f2bep-56, 0x1.824ca78e64c6ep-56, -0x1.359495d1cd533p-54, 0x1.6305c7ddc36abp-54,
    -0x1.d2f6edb8d41e1p-54, 0x1.bcb7ecac563c7p-54, 0x1.0fac90ef7fd31p-54, -0x1.f9234cae76cd0p-55,
    0x1.7a1cd345dcc81p-54, -0x1.bdef54c80e425p-54, -0x1.2805e3084d708p-57, -0x1.c71dfbbba6de3p-54,
    -0x1.5584f7e54ac3bp-56, -0x1.efcd30e54292ep-54, 0x1.23dd07a2d9e84p-55, -0x1.efdca3f6b9c73p-54,
    0x1.11065895048ddp-55, 0x1.b4537e083c60ap-54, 0x1.2884dff483cadp-54, 0x1.1acbc48805c44p-56,
    0x1.503cbd1e949dbp-56, -0x1.dd83b53829d72p-55, -0x1.cbc3743797a9cp-54, -0x1.d487b719d8578p-54,
    0x1.2ed02d75b3707p-55, -0x1.11ec18beddfe8p-54, 0x1.c2300696db532p-54, 0x1.2da5778f018c3p-54,
    -0x1.1a5cd4f184b5cp-54, -0x1.7b627817a1496p-54, 0x1.39e8980a9cc8fp-55, 0x1.2d522ca0c8de2p-54,
    -0x1.e9c23179c2893p-54, -0x1.c93f3b411ad8cp-54, 0x1.dc7f486a4b6b0p-54, 0x1.3a1a5bf0d8e43p-54,
    0x1.9d3e12dd8a18bp-54, -0x1.dbb12d006350ap-54, 0x1.74853f3a5931ep-55, 0x1.2eb74966579e7p-57,
};
} // namespace engine_maths_data

// The lane programs are small and hot: inlined into their loops.
#define MATHS_INLINE inline __attribute__((always_inline))

namespace
{
namespace maths_kernels
{
// The lane type of the scalar functions. A vector lane type offers the same
// members over vectors (GCC vector extensions), with masks of all-ones lanes.
struct ScalarLanes
{
    using D = double;
    using U = uint64_t;
    using M = bool;

    static D fromBits(U u)
    {
        D d;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    static U toBits(D d)
    {
        U u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    }
    static D splat(double c) { return c; }
    static D select(M m, D a, D b) { return m ? a : b; }
    // By a mask of all ones or all zeros: a where it is set, else b.
    static D pick(U m, double a, double b) { return m != 0 ? a : b; }
    static D blend(U m, D a, D b) { return m != 0 ? a : b; }
    static D gather(const double* table, U index) { return table[index]; }
    static bool any(M m) { return m; }
    static bool all(M m) { return m; }
};

constexpr uint64_t signBit = 0x8000000000000000u;
constexpr uint64_t oneBits = 0x3ff0000000000000u; // 1.0
// Added to a value of magnitude below 2^51, this rounds it to an integer
// (nearest, ties to even), which then sits in the low bits of the sum.
constexpr double shifter = 0x1.8p52;

template <class L>
MATHS_INLINE typename L::D absolute(typename L::D x)
{
    return L::fromBits(L::toBits(x) & ~signBit);
}

// The magnitude of `magnitude` with the sign of `sign`.
template <class L>
MATHS_INLINE typename L::D withSignOf(typename L::D magnitude, typename L::D sign)
{
    return L::fromBits((L::toBits(magnitude) & ~signBit) | (L::toBits(sign) & signBit));
}

// a * b = hi + lo exactly (Dekker's product: halves of 26 bits, no fused
// multiply-add), for products far from overflow and underflow.
template <class L>
MATHS_INLINE void exactProduct(typename L::D a, typename L::D b, typename L::D& hi, typename L::D& lo)
{
    using D = typename L::D;
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const D ca = a * splitter;
    const D aHi = ca - (ca - a);
    const D aLo = a - aHi;
    const D cb = b * splitter;
    const D bHi = cb - (cb - b);
    const D bLo = b - bHi;
    hi = a * b;
    lo = (((aHi * bHi - hi) + aHi * bLo) + aLo * bHi) + aLo * bLo;
}

// The rounding error of s = a + b (Knuth's two-sum, for any a and b).
template <class L>
MATHS_INLINE typename L::D sumError(typename L::D a, typename L::D b, typename L::D s)
{
    using D = typename L::D;
    const D bVirtual = s - a;
    return (a - (s - bVirtual)) + (b - bVirtual);
}

// ---- Exponentials ------------------------------------------------------
// x = (n / 128) ln 2 + r with |r| <= ln2 / 256: the integer n travels in the
// bits of the shifted quotient (its low bits), so no float-to-integer
// conversion is needed. Then e^x = 2^(n div 128) x 2^((n mod 128) / 128) x e^r.
constexpr double invLn2Over128 = 0x1.71547652b82fep+7; // 128 / ln 2
constexpr double ln2Over128Hi = 0x1.62e42fef00000p-8;   // 33 bits: n x hi is exact
constexpr double ln2Over128Lo = 0x1.473de6af278edp-41;
constexpr double log2Of10Times128 = 0x1.a934f0979a371p+8;
constexpr double log10Of2Over128Hi = 0x1.3441350900000p-9; // 33 bits
constexpr double log10Of2Over128Lo = 0x1.ef3fde623e256p-42;
constexpr double ln2 = 0x1.62e42fefa39efp-1;
constexpr double ln10 = 0x1.26bb1bbb55516p+1;

template <class L>
MATHS_INLINE void reduceNatural(typename L::D x, typename L::D& r, typename L::U& n)
{
    using D = typename L::D;
    const D t = x * invLn2Over128 + shifter;
    const D k = t - shifter;
    r = (x - k * ln2Over128Hi) - k * ln2Over128Lo;
    n = L::toBits(t);
}

template <class L>
MATHS_INLINE void reduceBase2(typename L::D x, typename L::D& r, typename L::U& n)
{
    using D = typename L::D;
    const D t = x * 128.0 + shifter;
    const D k = t - shifter;
    r = (x - k * 0.0078125) * ln2;
    n = L::toBits(t);
}

template <class L>
MATHS_INLINE void reduceBase10(typename L::D x, typename L::D& r, typename L::U& n)
{
    using D = typename L::D;
    const D t = x * log2Of10Times128 + shifter;
    const D k = t - shifter;
    r = ((x - k * log10Of2Over128Hi) - k * log10Of2Over128Lo) * ln10;
    n = L::toBits(t);
}

// e^r - 1 for |r| <= ln2 / 256 (Taylor to r^5: the rest is below 2^-60).
template <class L>
MATHS_INLINE typename L::D expMinusOnePolynomial(typename L::D r)
{
    using D = typename L::D;
    const D r2 = r * r;
    return r + r2 * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0))));
}

// 2^(n div 128) for n div 128 in [-1022, 1023], assembled in the exponent.
template <class L>
MATHS_INLINE typename L::D powerOfTwoOf(typename L::U n)
{
    return L::fromBits(((n & ~uint64_t{ 127 }) << 45) + oneBits);
}

// 2^((n mod 128) / 128) x e^r as an unevaluated sum: the table's leading
// part and the rest.
template <class L>
MATHS_INLINE void expTableAndTail(typename L::D r, typename L::U n, typename L::D& hi, typename L::D& tail)
{
    using D = typename L::D;
    const D p = expMinusOnePolynomial<L>(r);
    const typename L::U j = n & uint64_t{ 127 };
    hi = L::gather(engine_maths_data::expTableHi, j);
    const D lo = L::gather(engine_maths_data::expTableLo, j);
    tail = lo + hi * p;
}

// The same rounded to a double: in [1, 2) but for the last rounding.
template <class L>
MATHS_INLINE typename L::D expMantissa(typename L::D r, typename L::U n)
{
    typename L::D hi, tail;
    expTableAndTail<L>(r, n, hi, tail);
    return hi + tail;
}

// 2^(n / 128) x e^r where the result is a normal number.
template <class L>
MATHS_INLINE typename L::D expInNormalRange(typename L::D r, typename L::U n)
{
    return expMantissa<L>(r, n) * powerOfTwoOf<L>(n);
}

// e^x for |x| < 708, where the result is a normal number.
constexpr double expFastLimit = 708.0;
template <class L>
MATHS_INLINE typename L::D expFast(typename L::D x)
{
    typename L::D r;
    typename L::U n;
    reduceNatural<L>(x, r, n);
    return expInNormalRange<L>(r, n);
}

// ---- tanh ---------------------------------------------------------------
// Below 2^-4 the odd Taylor series (to x^13: the rest is below 2^-65 x);
// from there e^2a as 2^k (T + t), an unevaluated sum, and
// tanh a = (e^2a - 1) / (e^2a + 1) with numerator and denominator as
// double-double values and one corrected division. From 22 on tanh rounds to 1.
constexpr double tanhSeriesLimit = 0.0625;
constexpr double tanhOneFrom = 22.0;

template <class L>
MATHS_INLINE typename L::D tanhSeries(typename L::D a)
{
    using D = typename L::D;
    const D z = a * a;
    const D p = -1.0 / 3.0
                + z * (2.0 / 15.0
                       + z * (-17.0 / 315.0 + z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))));
    return a + a * (z * p);
}

template <class L>
MATHS_INLINE typename L::D tanhFromExp(typename L::D a)
{
    using D = typename L::D;
    typename L::D r;
    typename L::U n;
    reduceNatural<L>(a + a, r, n);
    D hi, tail;
    expTableAndTail<L>(r, n, hi, tail);
    const D scale = powerOfTwoOf<L>(n);

    // e^2a = big + small, big = 2^k x hi exactly, big >= 1.
    const D big = hi * scale;
    const D small = tail * scale;

    // Numerator and denominator, each as a leading double and a remainder.
    const D numHi = big - 1.0;
    const D numLo = ((big - numHi) - 1.0) + small;
    const D denHi = big + 1.0;
    const D denLo = ((big - denHi) + 1.0) + small;

    // A first quotient within an ulp or so, corrected by its exact remainder.
    const D reciprocal = 1.0 / (denHi + denLo);
    const D q = (numHi + numLo) * reciprocal;
    D productHi, productLo;
    exactProduct<L>(q, denHi, productHi, productLo);
    const D remainder = (((numHi - productHi) - productLo) + numLo) - q * denLo;
    return q + remainder * reciprocal;
}

// ---- sin and cos ---------------------------------------------------------
// |x| = n pi/2 + y with y = yHi + yLo in [-pi/4, pi/4] (and a little). Below
// 3.9 (n <= 2) pi/2 is taken in three parts of 53 bits, where n times the first
// two are exact; up to 2^18 in three parts of 33 bits and a fourth of 53, n
// times each of the first three exact; beyond it the scalar functions reduce
// with the bits of 2/pi.
constexpr double sinCosSmallLimit = 3.9;
constexpr double sinCosFastLimit = 0x1p18;
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
constexpr double piOver2Hi = 0x1.921fb54442d18p+0;
constexpr double piOver2Mid = 0x1.1a62633145c07p-54;
constexpr double piOver2Lo = -0x1.f1976b7ed8fbcp-110;
constexpr double piOver2Part1 = 0x1.921fb54400000p+0;
constexpr double piOver2Part2 = 0x1.0b4611a600000p-34;
constexpr double piOver2Part3 = 0x1.3198a2e000000p-69;
constexpr double piOver2Part4 = 0x1.b839a252049c1p-104;

// n = a x 2/pi rounded to an integer, as a double, and in the low bits of t.
template <class L>
MATHS_INLINE typename L::D nearestQuarterTurns(typename L::D a, typename L::D& t)
{
    t = a * twoOverPi + shifter;
    return t - shifter;
}

// For 0 <= a < sinCosSmallLimit: returns bits whose low two are n mod 4.
template <class L>
MATHS_INLINE typename L::U reduceSmall(typename L::D a, typename L::D& yHi, typename L::D& yLo)
{
    using D = typename L::D;
    D t;
    const D k = nearestQuarterTurns<L>(a, t);
    const D head = a - k * piOver2Hi; // exact
    const D second = k * piOver2Mid;  // exact, and below head's last bit
    yHi = head - second;
    yLo = ((head - yHi) - second) - k * piOver2Lo;
    return L::toBits(t);
}

// For 0 <= a < sinCosFastLimit.
template <class L>
MATHS_INLINE typename L::U reduceMedium(typename L::D a, typename L::D& yHi, typename L::D& yLo)
{
    using D = typename L::D;
    D t;
    const D k = nearestQuarterTurns<L>(a, t);
    const D head = a - k * piOver2Part1; // exact
    const D second = k * piOver2Part2;   // exact
    const D third = k * piOver2Part3;    // exact
    const D s1 = head - second;
    const D e1 = sumError<L>(head, -second, s1);
    const D s2 = s1 - third;
    const D e2 = sumError<L>(s1, -third, s2);
    const D tail = (e1 + e2) - k * piOver2Part4;
    yHi = s2 + tail;
    yLo = (s2 - yHi) + tail;
    return L::toBits(t);
}

// sin(y + yLo) in the lanes whose mask `useSin` is all ones, cos(y + yLo) in
// the others, for |y| <= pi/4 + a little and |yLo| below half an ulp of y: one
// program whose coefficients are picked per lane, so that a vector of mixed
// quadrants does the work of one kernel.
//   sin: y + (yLo (1 - y^2/2) + y^3 S(y^2))
//   cos: (1 - y^2/2) + (e - y yLo + y^4 C(y^2)), e the rounding error of
//        1 - y^2/2, so that the last addition is the only rounding that counts.
// S and C are minimax fits (relative error below 2^-57 and 2^-60).
template <class L>
MATHS_INLINE typename L::D sinOrCosKernel(typename L::U useSin, typename L::D y, typename L::D yLo)
{
    using D = typename L::D;
    const D z = y * y;
    const D z2 = z * z;
    // Estrin's scheme: three independent pairs, so the chain stays short.
    const D p12 = L::pick(useSin, -0x1.5555555555549p-3, 0x1.555555555554cp-5)
                  + z * L::pick(useSin, 0x1.111111110f928p-7, -0x1.6c16c16c1518ap-10);
    const D p34 = L::pick(useSin, -0x1.a01a019c3414dp-13, 0x1.a01a019cb3042p-16)
                  + z * L::pick(useSin, 0x1.71de359b026a0p-19, -0x1.27e4f80ae6deap-22);
    const D p56 = L::pick(useSin, -0x1.ae5e8345ab539p-26, 0x1.1ee9ec973fe48p-29)
                  + z * L::pick(useSin, 0x1.5d9b60ec77fa0p-33, -0x1.8faef9e1e3f34p-37);
    const D p = p12 + z2 * (p34 + z2 * p56);
    const D halfZ = 0.5 * z;
    const D head = 1.0 - halfZ;
    const D lead = L::blend(useSin, y, head);
    const D power = L::blend(useSin, z * y, z2); // y^3 or y^4
    const D roundingError = L::fromBits(L::toBits((1.0 - head) - halfZ) & ~useSin);
    const D tail = roundingError + L::blend(useSin, head, -y) * yLo;
    return lead + (tail + power * p);
}

// The quadrant's choice of kernel and sign: cos x is cos y, -sin y, -cos y,
// sin y in quadrants 0..3, sin x is sin y, cos y, -sin y, -cos y (and takes
// the sign of x, which was reduced by its magnitude).
template <class L>
MATHS_INLINE typename L::D cosOfReduced(typename L::U quadrant, typename L::D yHi, typename L::D yLo)
{
    using U = typename L::U;
    const U odd = U{} - (quadrant & uint64_t{ 1 });
    const U sign = ((quadrant + uint64_t{ 1 }) & uint64_t{ 2 }) << 62;
    return L::fromBits(L::toBits(sinOrCosKernel<L>(odd, yHi, yLo)) ^ sign);
}

template <class L>
MATHS_INLINE typename L::D sinOfReduced(typename L::U quadrant, typename L::D yHi, typename L::D yLo,
                                        typename L::D x)
{
    using U = typename L::U;
    const U even = (quadrant & uint64_t{ 1 }) - uint64_t{ 1 };
    const U sign = ((quadrant & uint64_t{ 2 }) << 62) ^ (L::toBits(x) & signBit);
    return L::fromBits(L::toBits(sinOrCosKernel<L>(even, yHi, yLo)) ^ sign);
}

// ---- Whole vectors ----------------------------------------------------------
// A lane type for vectors adds `width`, `load` and `store` (unaligned); the
// SSE2 and AVX2 ones are below. Lanes whose argument is outside a function's
// fast range go through the scalar function, which gives them the same bits.

template <class L, class Scalar>
typename L::D redoOutsideFastRange(typename L::D v, typename L::D r, double fastLimit, Scalar scalar)
{
    double in[L::width];
    double out[L::width];
    L::store(in, v);
    L::store(out, r);
    for (int lane = 0; lane < L::width; ++lane)
        if (!(absolute<ScalarLanes>(in[lane]) < fastLimit))
            out[lane] = scalar(in[lane]);
    return L::load(out);
}

template <class L>
MATHS_INLINE typename L::D expLanes(typename L::D x)
{
    typename L::D r = expFast<L>(x);
    if (!L::all(absolute<L>(x) < expFastLimit))
        r = redoOutsideFastRange<L>(x, r, expFastLimit, [](double a) { return engine_maths::exp(a); });
    return r;
}

// Every finite lane stays in the vector; NaN and the infinities go through
// the scalar function.
template <class L>
MATHS_INLINE typename L::D tanhLanes(typename L::D x)
{
    using D = typename L::D;
    const D a = absolute<L>(x);
    const auto inSeries = a < tanhSeriesLimit;
    D r;
    if (L::all(inSeries))
        return withSignOf<L>(tanhSeries<L>(a), x);
    r = tanhFromExp<L>(a);
    if (L::any(inSeries))
        r = L::select(inSeries, tanhSeries<L>(a), r);
    r = withSignOf<L>(L::select(a >= tanhOneFrom, L::splat(1.0), r), x);
    constexpr double finite = std::numeric_limits<double>::max();
    if (!L::all(a <= finite))
        r = redoOutsideFastRange<L>(x, r, std::numeric_limits<double>::infinity(),
                                    [](double b) { return engine_maths::tanh(b); });
    return r;
}

// The reduction of |x| for a vector that has lanes beyond the small range:
// the medium one, with the small one's results put back in its lanes.
template <class L>
MATHS_INLINE typename L::U reduceMixedLanes(typename L::D a, typename L::D& yHi, typename L::D& yLo)
{
    using D = typename L::D;
    typename L::U quadrant = reduceMedium<L>(a, yHi, yLo);
    const auto small = a < sinCosSmallLimit;
    if (L::any(small))
    {
        D smallHi, smallLo;
        const typename L::U smallQuadrant = reduceSmall<L>(a, smallHi, smallLo);
        yHi = L::select(small, smallHi, yHi);
        yLo = L::select(small, smallLo, yLo);
        quadrant = L::toBits(L::select(small, L::fromBits(smallQuadrant), L::fromBits(quadrant)));
    }
    return quadrant;
}

// sin and cos of a vector; either output may be left out (null).
template <class L>
MATHS_INLINE void sinCosLanes(typename L::D x, typename L::D* sine, typename L::D* cosine)
{
    using D = typename L::D;
    const D a = absolute<L>(x);
    D yHi, yLo;
    typename L::U quadrant;
    bool redo = false;
    if (L::all(a < sinCosSmallLimit))
    {
        quadrant = reduceSmall<L>(a, yHi, yLo);
    }
    else
    {
        quadrant = reduceMixedLanes<L>(a, yHi, yLo);
        redo = !L::all(a < sinCosFastLimit);
    }
    if (sine != nullptr)
    {
        *sine = sinOfReduced<L>(quadrant, yHi, yLo, x);
        if (redo)
            *sine = redoOutsideFastRange<L>(x, *sine, sinCosFastLimit, [](double b) { return engine_maths::sin(b); });
    }
    if (cosine != nullptr)
    {
        *cosine = cosOfReduced<L>(quadrant, yHi, yLo);
        if (redo)
            *cosine =
                redoOutsideFastRange<L>(x, *cosine, sinCosFastLimit, [](double b) { return engine_maths::cos(b); });
    }
}

template <class L>
MATHS_INLINE typename L::D cosLanes(typename L::D x)
{
    typename L::D c;
    sinCosLanes<L>(x, nullptr, &c);
    return c;
}

template <class L>
MATHS_INLINE typename L::D sinLanes(typename L::D x)
{
    typename L::D s;
    sinCosLanes<L>(x, &s, nullptr);
    return s;
}

// ---- Arrays ---------------------------------------------------------------
// Whole vectors, then the values that fill no whole vector one by one.

template <class L, class Lanes, class Scalar>
void mapArray(const double* x, double* y, int32_t n, Lanes lanes, Scalar scalar)
{
    int32_t i = 0;
    for (; i + L::width <= n; i += L::width)
        L::store(y + i, lanes(L::load(x + i)));
    for (; i < n; ++i)
        y[i] = scalar(x[i]);
}

template <class L>
struct ArrayForms
{
    static void cosArray(const double* x, double* y, int32_t n) { mapArray<L>(x, y, n, cosLanes<L>, engine_maths::cos); }
    static void sinArray(const double* x, double* y, int32_t n) { mapArray<L>(x, y, n, sinLanes<L>, engine_maths::sin); }
    static void tanhArray(const double* x, double* y, int32_t n)
    {
        mapArray<L>(x, y, n, tanhLanes<L>, engine_maths::tanh);
    }
    static void expArray(const double* x, double* y, int32_t n) { mapArray<L>(x, y, n, expLanes<L>, engine_maths::exp); }
    static void sincosArray(const double* x, double* sine, double* cosine, int32_t n)
    {
        int32_t i = 0;
        for (; i + L::width <= n; i += L::width)
        {
            typename L::D s, c;
            sinCosLanes<L>(L::load(x + i), &s, &c);
            L::store(sine + i, s);
            L::store(cosine + i, c);
        }
        for (; i < n; ++i)
            engine_maths::sincos(x[i], sine[i], cosine[i]);
    }
};

// The vector path of a lane type: its width and its array forms.
template <class L>
const engine_maths::VectorPath& vectorPathOf()
{
    using Forms = ArrayForms<L>;
    static constexpr engine_maths::VectorPath path = { L::width, Forms::cosArray, Forms::sinArray,
                                                       Forms::sincosArray, Forms::tanhArray, Forms::expArray };
    return path;
}

// ---- Lane types ------------------------------------------------------------
// GCC vector extensions: every operator works lane by lane with the scalar
// operation's IEEE rounding; a comparison gives all-ones lanes.
template <class Double, class Bits, int lanes>
struct VectorLanes
{
    using D = Double;
    using U = Bits;
    using M = decltype(D{} < D{});
    static constexpr int width = lanes;

    static D load(const double* p)
    {
        D v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(double* p, D v) { std::memcpy(p, &v, sizeof v); }
    static D fromBits(U u) { return (D)u; }
    static U toBits(D d) { return (U)d; }
    static D splat(double c)
    {
        D v;
        for (int lane = 0; lane < lanes; ++lane)
            v[lane] = c;
        return v;
    }
    static D select(M m, D a, D b) { return m ? a : b; }
    static D blend(U m, D a, D b) { return fromBits((toBits(a) & m) | (toBits(b) & ~m)); }
    static D pick(U m, double a, double b) { return blend(m, splat(a), splat(b)); }
    static D gather(const double* table, U index)
    {
        D v;
        for (int lane = 0; lane < lanes; ++lane)
            v[lane] = table[index[lane]];
        return v;
    }
};

#if defined(__SSE2__)
typedef double Double2 __attribute__((vector_size(16)));
typedef uint64_t Bits2 __attribute__((vector_size(16)));

struct Sse2Lanes : VectorLanes<Double2, Bits2, 2>
{
    static D gather(const double* table, U index) { return D{ table[index[0]], table[index[1]] }; }
    static bool any(M m) { return _mm_movemask_pd((__m128d)m) != 0; }
    static bool all(M m) { return _mm_movemask_pd((__m128d)m) == 3; }
};
#endif

#if defined(__AVX2__) || defined(QUELBAR_MATHS_AVX2) || defined(QUELBAR_MATHS_AVX512)
typedef double Double4 __attribute__((vector_size(32)));
typedef uint64_t Bits4 __attribute__((vector_size(32)));

struct Avx2Lanes : VectorLanes<Double4, Bits4, 4>
{
    static bool any(M m) { return _mm256_movemask_pd((__m256d)m) != 0; }
    static bool all(M m) { return _mm256_movemask_pd((__m256d)m) == 15; }
    static D blend(U m, D a, D b) { return (D)_mm256_blendv_pd((__m256d)b, (__m256d)a, (__m256d)m); }
    // Bit 1 of each mask lane picks the second of the pair {b, a}.
    static D pick(U m, double a, double b) { return (D)_mm256_permutevar_pd(_mm256_set_pd(a, b, a, b), (__m256i)m); }
    static D gather(const double* table, U index) { return (D)_mm256_i64gather_pd(table, (__m256i)index, 8); }
};
#endif

#if (defined(__AVX512F__) && defined(__AVX512DQ__)) || defined(QUELBAR_MATHS_AVX512)
typedef double Double8 __attribute__((vector_size(64)));
typedef uint64_t Bits8 __attribute__((vector_size(64)));

struct Avx512Lanes : VectorLanes<Double8, Bits8, 8>
{
    static bool any(M m) { return _mm512_movepi64_mask((__m512i)m) != 0; }
    static bool all(M m) { return _mm512_movepi64_mask((__m512i)m) == 0xff; }
    static D gather(const double* table, U index)
    {
        return (D)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xff, (__m512i)index, table, 8);
    }
};
#endif
} // namespace maths_kernels
} // namespace
