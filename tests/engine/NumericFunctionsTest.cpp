#include "NumericFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

struct Case3
{
    double x, a, b, expected;
};

TEST(NumericFunctions, WrapToRange)
{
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
    EXPECT_EQ(far, 0.25);
    EXPECT_TRUE(std::isnan(floatModulo(inf, 1))); // inf - trunc(inf) is NaN, but defined
}

TEST(NumericFunctions, SkewedTriangle)
{
    const Case3 cases[] = {
        { 0.25, 0.5, 0, 0.5 }, { 0.75, 0.5, 0, 0.5 }, { 0.5, 0.5, 0, 1.0 },
        { 1.25, 0.5, 0, 0.5 }, { 0.3, 2, 0, 0.3 },    { 0.3, -1, 0, 0.7 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(skewedTriangle(c.x, c.a), c.expected) << c.x << " peak " << c.a;
    EXPECT_TRUE(std::isnan(skewedTriangle(0.3, nan)));
}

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

TEST(NumericFunctions, ZeroIfHuge)
{
    EXPECT_EQ(zeroIfHuge(inf), 0.0);
    EXPECT_EQ(zeroIfHuge(-inf), 0.0);
    EXPECT_EQ(zeroIfHuge(nan), 0.0);
    EXPECT_EQ(zeroIfHuge(1e308), 0.0);
    EXPECT_EQ(zeroIfHuge(8e307), 8e307);
    EXPECT_EQ(zeroIfHuge(1.0), 1.0);
}

TEST(NumericFunctions, SmoothingConvergesGeometrically)
{
    double v = 0.0;
    v = smoothTowards(v, 1.0);
    EXPECT_EQ(v, 0.02);
    for (int n = 2; n <= 200; ++n)
        v = smoothTowards(v, 1.0);
    EXPECT_NEAR(v, 1.0 - std::pow(0.98, 200), 1e-12);
}

TEST(NumericFunctions, ZeroDivisorGivesZero)
{
    EXPECT_EQ(divideOrZero(3.0, 0.0), 0.0);
    EXPECT_EQ(divideOrZero(3.0, -0.0), 0.0);
    EXPECT_EQ(divideOrZero(3.0, 2.0), 1.5);
}
} // namespace
