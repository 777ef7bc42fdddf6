// Every maths function against a reference in quadruple precision (113
// bits), over millions of arguments from what the engine gives it.
//
// "At most 1 ulp from the correctly rounded result": the result is the double
// nearest the true value or one of that double's two neighbours. The
// reference is within a few quad ulps of the truth, so rounding it to double
// gives the correctly rounded value, except where it lies that close to the
// midpoint of two doubles; there the result must be one of those two (then it
// is within 1 of whichever is correctly rounded). Each test prints the largest
// error found, in ulps of the correctly rounded value.
#include "EngineMaths.h"
#include "MathsArguments.h"

#include <gtest/gtest.h>

#include <quadmath.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using maths_test::Arguments;
using Quad = __float128;

// Position on the line of doubles: neighbours differ by 1, +0 and -0 share 0,
// the largest finite double and infinity are neighbours.
int64_t ordinal(double x)
{
    const uint64_t bits = maths_test::toBits(x);
    const int64_t magnitude = static_cast<int64_t>(bits & 0x7fffffffffffffffu);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

// The spacing of doubles at a finite c (the larger one at a power of two).
Quad ulpAt(double c)
{
    const double a = std::fabs(c);
    if (a < 0x1p-1022)
        return 0x1p-1074;
    int exponent;
    std::frexp(a, &exponent);
    return ldexpq(static_cast<Quad>(1), exponent - 53);
}

struct Tally
{
    int64_t count = 0;
    int64_t failures = 0;
    double maxUlps = 0.0;
    double worst = 0.0;
    std::string firstFailure;

    void check(double x, double result, Quad reference)
    {
        ++count;
        if (isnanq(reference))
        {
            if (!std::isnan(result))
                fail(x, result, reference);
            return;
        }

        const double nearest = static_cast<double>(reference);
        if (std::isnan(result))
        {
            fail(x, result, reference);
            return;
        }

        // The two doubles around the reference, and how close it is to their midpoint.
        const double other = Arguments::step(nearest, static_cast<Quad>(nearest) < reference ? +1 : -1);
        const bool nearMidpoint = !std::isinf(nearest) && !std::isinf(other) && nearest != reference
                                  && fabsq(reference - (static_cast<Quad>(nearest) + other) / 2)
                                         <= fabsq(reference) * static_cast<Quad>(0x1p-100);

        const __int128 distance = static_cast<__int128>(ordinal(result)) - ordinal(nearest);
        bool ok;
        if (nearMidpoint)
            ok = result == nearest || result == other;
        else
            ok = distance >= -1 && distance <= 1;
        if (!ok)
            fail(x, result, reference);

        // The error in ulps; an infinity counts as one ulp beyond the largest double.
        double ulps;
        if (std::isinf(result) || std::isinf(nearest))
            ulps = result == nearest ? 0.0 : 1.0;
        else
            ulps = static_cast<double>(fabsq(static_cast<Quad>(result) - reference) / ulpAt(nearest));
        if (ulps > maxUlps)
        {
            maxUlps = ulps;
            worst = x;
        }
    }

    void fail(double x, double result, Quad reference)
    {
        if (failures++ == 0)
        {
            char text[160];
            std::snprintf(text, sizeof text, "f(%a) = %a, reference %a", x, result, static_cast<double>(reference));
            firstFailure = text;
        }
    }
};

template <class Function, class Reference>
void checkAll(const char* name, const std::vector<double>& arguments, Function f, Reference reference)
{
    Tally tally;
    for (const double x : arguments)
        tally.check(x, f(x), reference(x));
    std::printf("%s: %lld arguments, largest error %.3f ulp (at %a)\n", name, static_cast<long long>(tally.count),
                tally.maxUlps, tally.worst);
    EXPECT_EQ(tally.failures, 0) << name << ": " << tally.failures << " results beyond 1 ulp, first "
                                 << tally.firstFailure;
}

TEST(MathsAccuracy, CosOverTheCrossfadeRange)
{
    checkAll("cos, crossfade", maths_test::cosCrossfadeArguments(2000000),
             [](double x) { return engine_maths::cos(x); }, [](double x) { return cosq(x); });
}

TEST(MathsAccuracy, SinAndCosOverEveryMagnitude)
{
    const std::vector<double> arguments = maths_test::sinCosWideArguments(1000000);
    checkAll("sin", arguments, [](double x) { return engine_maths::sin(x); }, [](double x) { return sinq(x); });
    checkAll("cos", arguments, [](double x) { return engine_maths::cos(x); }, [](double x) { return cosq(x); });
}

TEST(MathsAccuracy, Tanh)
{
    checkAll("tanh", maths_test::tanhArguments(2000000), [](double x) { return engine_maths::tanh(x); },
             [](double x) { return tanhq(x); });
}

TEST(MathsAccuracy, Exp)
{
    checkAll("exp", maths_test::expArguments(2000000), [](double x) { return engine_maths::exp(x); },
             [](double x) { return expq(x); });
}

TEST(MathsAccuracy, PowersOfTwoAndTen)
{
    Arguments base2(5);
    base2.uniform(300000, -1080.0, 1030.0);
    base2.uniform(300000, -2.0, 2.0);
    base2.around({ 1020.0, -1020.0, 1024.0, -1074.0 }, 2000);
    base2.specials();
    checkAll("exp2", base2.values, [](double x) { return engine_maths::exp2(x); }, [](double x) { return exp2q(x); });

    Arguments base10(6);
    base10.uniform(300000, -330.0, 312.0);
    base10.uniform(300000, -4.0, 1.0); // gain and level factors
    base10.around({ 307.0, -307.0, 308.25471555991675, -323.3062153431158 }, 2000);
    base10.specials();
    checkAll("exp10", base10.values, [](double x) { return engine_maths::exp10(x); },
             [](double x) { return powq(static_cast<Quad>(10), x); });
}

TEST(MathsAccuracy, Cube)
{
    Arguments a(7);
    a.uniform(300000, 0.0, 0.5); // the ladder's u
    a.logUniform(300000, -1074, 1024);
    a.around({ 0x1p-300, 0x1p300, 0x1p342, 0x1p-359, 0x1.965fea53d6e3cp+341 }, 2000);
    a.specials();
    // x^3 of a double has at most 159 bits; the quad product is within
    // 2^-112 of it.
    checkAll("cube", a.values, [](double x) { return engine_maths::cube(x); },
             [](double x) { return static_cast<Quad>(x) * x * x; });
}

// Exact results where the true value is a double, and the value classes.
TEST(MathsAccuracy, ExactValuesAndValueClasses)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        double result;
        double expected;
    } cases[] = {
        { "cos(0)", engine_maths::cos(0.0), 1.0 },
        { "cos(-0)", engine_maths::cos(-0.0), 1.0 },
        { "sin(0)", engine_maths::sin(0.0), 0.0 },
        { "sin(-0)", engine_maths::sin(-0.0), -0.0 },
        { "sin(2^-1074)", engine_maths::sin(0x1p-1074), 0x1p-1074 },
        { "tanh(0)", engine_maths::tanh(0.0), 0.0 },
        { "tanh(-0)", engine_maths::tanh(-0.0), -0.0 },
        { "tanh(-2^-1074)", engine_maths::tanh(-0x1p-1074), -0x1p-1074 },
        { "tanh(inf)", engine_maths::tanh(inf), 1.0 },
        { "tanh(-inf)", engine_maths::tanh(-inf), -1.0 },
        { "tanh(-1e300)", engine_maths::tanh(-1e300), -1.0 },
        { "exp(0)", engine_maths::exp(0.0), 1.0 },
        { "exp(-0)", engine_maths::exp(-0.0), 1.0 },
        { "exp(inf)", engine_maths::exp(inf), inf },
        { "exp(-inf)", engine_maths::exp(-inf), 0.0 },
        { "exp(710)", engine_maths::exp(710.0), inf },
        { "exp(-746)", engine_maths::exp(-746.0), 0.0 },
        { "exp(-745.1)", engine_maths::exp(-745.1), 0x1p-1074 },
        { "exp(1e-300)", engine_maths::exp(1e-300), 1.0 },
        { "exp2(10)", engine_maths::exp2(10.0), 1024.0 },
        { "exp2(-1074)", engine_maths::exp2(-1074.0), 0x1p-1074 },
        { "exp2(-1075)", engine_maths::exp2(-1075.0), 0.0 },
        { "exp2(1023)", engine_maths::exp2(1023.0), 0x1p1023 },
        { "exp2(1024)", engine_maths::exp2(1024.0), inf },
        { "exp10(0)", engine_maths::exp10(0.0), 1.0 },
        { "exp10(1)", engine_maths::exp10(1.0), 10.0 },
        { "exp10(2)", engine_maths::exp10(2.0), 100.0 },
        { "exp10(-inf)", engine_maths::exp10(-inf), 0.0 },
        { "cube(3)", engine_maths::cube(3.0), 27.0 },
        { "cube(-0.5)", engine_maths::cube(-0.5), -0.125 },
        { "cube(-0)", engine_maths::cube(-0.0), -0.0 },
        { "cube(-inf)", engine_maths::cube(-inf), -inf },
        { "cube(1e200)", engine_maths::cube(1e200), inf },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, c.expected) << c.what;
        EXPECT_EQ(std::signbit(c.result), std::signbit(c.expected)) << c.what;
    }

    for (const double bad : { nan, inf, -inf })
    {
        EXPECT_TRUE(std::isnan(engine_maths::cos(bad))) << bad;
        EXPECT_TRUE(std::isnan(engine_maths::sin(bad))) << bad;
    }
    double s, c;
    engine_maths::sincos(inf, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    for (double (*f)(double) : { engine_maths::tanh, engine_maths::exp, engine_maths::exp2, engine_maths::exp10,
                                 engine_maths::cube })
        EXPECT_TRUE(std::isnan(f(nan)));
}
} // namespace
