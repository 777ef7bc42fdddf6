/*
 * Tests the scalar numeric helpers: wrapping into a range, modulo, a skewed triangle, flushing
 * tiny values to zero, zeroing huge ones, geometric smoothing and guarded division. It also checks
 * that the vector lane flush gives the same bits as the scalar flush. Each test is independent and
 * checks a table of inputs against expected results, with extra checks for NaN, infinities and
 * far-out values.
 */
#include "NumericFunctions.h"

// The lanes' vectors of four and eight doubles pass through plain functions
// here, built without AVX: GCC notes the calling convention that gives them.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "lanes/LaneFlush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// Shared by WrapToRange (x wrapped into a..b) and SkewedTriangle (x with peak a, b unused).
struct Case3
{
    double x, a, b, expected;
};

TEST(NumericFunctions, WrapToRange)
{
    // Bounds given high to low, as 2.5 in 1..0, still give 0.5. A zero-width range 2..2 gives its
    // bound. A range as narrow as 1e-10 gives 0 here.
    const Case3 cases[] = {
        { 0.25, 0, 1, 0.25 }, { 1.0, 0, 1, 0.0 },  { -0.25, 0, 1, 0.75 }, { -1.0, 0, 1, 0.0 },
        { 2.5, 1, 0, 0.5 },   { 3, 2, 2, 2 },      { 5, 0, 1e-10, 0 },    { 0.5, 0, 1e-10, 0 },
        { 7.75, 0, 1, 0.75 }, { -3.5, 0, 1, 0.5 }, { 10.5, 2, 4, 2.5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapToRange(c.x, c.a, c.b), c.expected) << c.x << " in " << c.a << ".." << c.b;
}

TEST(NumericFunctions, WrapToRangeIsDefinedFarOutsideTheRange)
{
    // Quotients beyond 32 bits: truncation in double keeps the result defined.
    const double far = wrapToRange(1e12 + 0.5, 0, 1);
    EXPECT_GE(far, 0.0);
    EXPECT_LT(far, 1.0);
    EXPECT_TRUE(std::isnan(wrapToRange(nan, 0, 1)));
    EXPECT_FALSE(std::isfinite(wrapToRange(inf, 0, 1)));
    EXPECT_FALSE(std::isfinite(wrapToRange(-inf, 0, 1)));
}

// The result keeps the sign of x, so -1.5 mod 1 is -0.5. A modulus of 0, 1e-17 or NaN gives 0
// rather than NaN.
TEST(NumericFunctions, FloatModulo)
{
    const struct
    {
        double x, m, expected;
    } cases[] = {
        { 2.5, 1, 0.5 }, { 1.5, 1, 0.5 }, { -1.5, 1, -0.5 }, { -2.5, -1, -0.5 },
        { 0.3, 1, 0.3 }, { 1, 1, 0 },     { -1, 1, 0 },      { 5, 0, 0 },
        { 5, 1e-17, 0 }, { 5, nan, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatModulo(c.x, c.m), c.expected) << c.x << " mod " << c.m;

    EXPECT_TRUE(std::isnan(floatModulo(nan, 1)));
    const double far = floatModulo(1e15 + 0.25, 1);
    // 1e15 + 0.25 is exact in a double, so the fraction survives exactly.
    EXPECT_EQ(far, 0.25);
    EXPECT_TRUE(std::isnan(floatModulo(inf, 1))); // inf - trunc(inf) is NaN, but defined
}

TEST(NumericFunctions, SkewedTriangle)
{
    // 0.25, 0.75 and 1.25 all give 0.5 with the peak at 0.5, so x repeats with period 1. Peaks
    // outside 0..1 (2 and -1) still give finite values.
    const Case3 cases[] = {
        { 0.25, 0.5, 0, 0.5 }, { 0.75, 0.5, 0, 0.5 }, { 0.5, 0.5, 0, 1.0 },
        { 1.25, 0.5, 0, 0.5 }, { 0.3, 2, 0, 0.3 },    { 0.3, -1, 0, 0.7 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(skewedTriangle(c.x, c.a), c.expected) << c.x << " peak " << c.a;
    EXPECT_TRUE(std::isnan(skewedTriangle(0.3, nan)));
}

// The edge is 2^-1021, about 4.45e-308: 3e-308 is flushed, 5e-308 is kept. Flushed negatives
// become +0, yet -0.0 passes with its sign.
TEST(NumericFunctions, FlushToZeroUsesTheUpperExponentBits)
{
    EXPECT_EQ(flushToZero(1e-310), 0.0);
    EXPECT_EQ(flushToZero(3e-308), 0.0); // normal, but below 2^-1021
    EXPECT_EQ(flushToZero(-3e-308), 0.0);
    EXPECT_FALSE(std::signbit(flushToZero(-3e-308)));
    EXPECT_EQ(flushToZero(5e-308), 5e-308);
    EXPECT_EQ(flushToZero(std::ldexp(1.0, -1021)), std::ldexp(1.0, -1021));
    EXPECT_TRUE(std::signbit(flushToZero(-0.0)));
    EXPECT_TRUE(std::isnan(flushToZero(nan)));
    EXPECT_EQ(flushToZero(inf), inf);
}

// The lanes' flush, in vectors of two, four and eight doubles, gives the bits
// of the scalar rule: at and around the edges (2^-1021, subnormals, both
// zeros, the largest values, infinities, NaN) and on random bit patterns.
typedef double Lanes2 __attribute__((vector_size(2 * sizeof(double))));
typedef double Lanes4 __attribute__((vector_size(4 * sizeof(double))));
typedef double Lanes8 __attribute__((vector_size(8 * sizeof(double))));

// Fills each vector of W lanes from consecutive values, wrapping to the start so the last vector
// is full. memcmp compares bits, so a zero's sign and a NaN's payload must match too.
template <class V>
void expectLanesFlushAsTheScalarRule(const std::vector<double>& values)
{
    constexpr int W = sizeof(V) / sizeof(double);
    for (size_t i = 0; i < values.size(); i += W)
    {
        V x {};
        for (int k = 0; k < W; ++k)
            x[k] = values[(i + static_cast<size_t>(k)) % values.size()];
        const V y = voice_lanes::flushLanes(x);
        for (int k = 0; k < W; ++k)
        {
            const double expected = flushToZero(x[k]);
            EXPECT_EQ(std::memcmp(&y[k], &expected, sizeof expected), 0)
                << W << " lanes: " << std::hexfloat << x[k] << " gave " << y[k];
        }
    }
}

TEST(NumericFunctions, TheLanesFlushAsTheScalarRule)
{
    std::vector<double> values;
    // The flush edge 2^-1021 and its neighbours on each side, the smallest and largest normals,
    // the smallest subnormal, zero, one, the largest finite value and infinity. Each is tried with
    // both signs.
    for (const double edge : { 0x1p-1021, 0x1.fffffffffffffp-1022, 0x1p-1022, 0x1.8p-1022, 0x1p-1074,
                               0x1.fffffffffffffp-1023, 0x1.0000000000001p-1021, 0.0, 1.0, 0x1.fffffffffffffp+1023,
                               inf })
    {
        values.push_back(edge);
        values.push_back(-edge);
    }
    values.push_back(nan);
    values.push_back(-nan);
    // A fixed seed gives the same 20000 patterns on every run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        // Random bits, with the exponent drawn near the edge half the time.
        uint64_t bits = random();
        if (i % 2 == 0)
            bits = (bits & 0x800fffffffffffffULL) | ((random() % 4) << 52);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        values.push_back(x);
    }
    expectLanesFlushAsTheScalarRule<Lanes2>(values);
    expectLanesFlushAsTheScalarRule<Lanes4>(values);
    expectLanesFlushAsTheScalarRule<Lanes8>(values);
}

// The cutoff lies between 8e307 (kept) and 1e308 (zeroed). NaN and both infinities also give 0.
TEST(NumericFunctions, ZeroIfHuge)
{
    EXPECT_EQ(zeroIfHuge(inf), 0.0);
    EXPECT_EQ(zeroIfHuge(-inf), 0.0);
    EXPECT_EQ(zeroIfHuge(nan), 0.0);
    EXPECT_EQ(zeroIfHuge(1e308), 0.0);
    EXPECT_EQ(zeroIfHuge(8e307), 8e307);
    EXPECT_EQ(zeroIfHuge(1.0), 1.0);
}

// Each call moves 2% of the remaining distance: from 0 toward 1, the first step gives 0.02, and
// after n steps the value is 1 - 0.98^n.
TEST(NumericFunctions, SmoothingConvergesGeometrically)
{
    double v = 0.0;
    v = smoothTowards(v, 1.0);
    EXPECT_EQ(v, 0.02);
    for (int n = 2; n <= 200; ++n)
        v = smoothTowards(v, 1.0);
    EXPECT_NEAR(v, 1.0 - std::pow(0.98, 200), 1e-12);
}

// A zero divisor of either sign gives 0 instead of an infinity.
TEST(NumericFunctions, ZeroDivisorGivesZero)
{
    EXPECT_EQ(divideOrZero(3.0, 0.0), 0.0);
    EXPECT_EQ(divideOrZero(3.0, -0.0), 0.0);
    EXPECT_EQ(divideOrZero(3.0, 2.0), 1.5);
}
} // namespace
