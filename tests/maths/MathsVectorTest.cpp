// The vector paths of the maths functions give the scalar functions' bits,
// and the scalar functions give the same bits on every platform. Built for
// Linux and, cross-compiled, run under wine for the Windows module.
#include "EngineMaths.h"
#include "MathsArguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
using engine_maths::VectorPath;
using maths_test::toBits;

// One array form of a path, or the dispatching free function for a null path.
using Run = void (*)(const VectorPath* path, const double* x, double* y, int32_t n);

struct Function
{
    const char* name;
    double (*scalar)(double);
    Run run;
    std::vector<double> arguments;
};

// Either output of the pair form.
template <bool wantSine>
void runSincos(const VectorPath* path, const double* x, double* y, int32_t n)
{
    std::vector<double> other(static_cast<size_t>(n));
    double* sine = wantSine ? y : other.data();
    double* cosine = wantSine ? other.data() : y;
    if (path != nullptr)
        path->sincosArray(x, sine, cosine, n);
    else
        engine_maths::sincosArray(x, sine, cosine, n);
}

std::vector<Function> functions()
{
    std::vector<double> sinCos = maths_test::cosCrossfadeArguments(100000);
    const std::vector<double> wide = maths_test::sinCosWideArguments(100000);
    sinCos.insert(sinCos.end(), wide.begin(), wide.end());
    namespace m = engine_maths;
    return {
        { "cos", m::cos,
          [](const VectorPath* p, const double* x, double* y, int32_t n) {
              p != nullptr ? p->cosArray(x, y, n) : m::cosArray(x, y, n);
          },
          sinCos },
        { "sin", m::sin,
          [](const VectorPath* p, const double* x, double* y, int32_t n) {
              p != nullptr ? p->sinArray(x, y, n) : m::sinArray(x, y, n);
          },
          sinCos },
        { "sincos (sine)", m::sin, runSincos<true>, sinCos },
        { "sincos (cosine)", m::cos, runSincos<false>, sinCos },
        { "tanh", m::tanh,
          [](const VectorPath* p, const double* x, double* y, int32_t n) {
              p != nullptr ? p->tanhArray(x, y, n) : m::tanhArray(x, y, n);
          },
          maths_test::tanhArguments(200000) },
        { "exp", m::exp,
          [](const VectorPath* p, const double* x, double* y, int32_t n) {
              p != nullptr ? p->expArray(x, y, n) : m::expArray(x, y, n);
          },
          maths_test::expArguments(200000) },
    };
}

// The arguments shuffled, so that every vector mixes the sets' kinds (special
// lanes beside ordinary ones), and cut at a length that leaves a tail.
std::vector<double> mixed(std::vector<double> x)
{
    maths_test::Arguments order(9);
    for (size_t i = x.size() - 1; i > 0; --i)
        std::swap(x[i], x[static_cast<size_t>(order.unit() * static_cast<double>(i + 1))]);
    if (x.size() % 4 == 0)
        x.pop_back();
    return x;
}

TEST(MathsVectors, EveryVectorPathGivesTheScalarBits)
{
    const VectorPath* avx2 = engine_maths::avx2Path();
    if (avx2 == nullptr)
        std::printf("This processor has no AVX2: only the SSE2 path is compared.\n");
    EXPECT_EQ(&engine_maths::vectorPath(), avx2 != nullptr ? avx2 : &engine_maths::sse2Path());
    EXPECT_EQ(engine_maths::sse2Path().width, 2);

    struct Path
    {
        const char* name;
        const VectorPath* path;
    };
    std::vector<Path> paths = { { "SSE2", &engine_maths::sse2Path() }, { "dispatched", nullptr } };
    if (avx2 != nullptr)
    {
        EXPECT_EQ(avx2->width, 4);
        paths.push_back({ "AVX2", avx2 });
    }
    if (const VectorPath* avx512 = engine_maths::avx512Path())
    {
        EXPECT_EQ(avx512->width, 8);
        paths.push_back({ "AVX-512", avx512 });
    }
    else
        std::printf("This processor has no AVX-512: its path is not compared.\n");

    for (const Function& f : functions())
    {
        const std::vector<double> x = mixed(f.arguments);
        const int32_t n = static_cast<int32_t>(x.size());
        std::vector<double> expected(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            expected[i] = f.scalar(x[i]);

        for (const Path& path : paths)
        {
            std::vector<double> y(x.size());
            f.run(path.path, x.data(), y.data(), n);
            int mismatches = 0;
            for (size_t i = 0; i < x.size() && mismatches < 5; ++i)
                if (toBits(y[i]) != toBits(expected[i]))
                {
                    ADD_FAILURE() << f.name << " " << path.name << " at " << x[i] << ": " << y[i] << " instead of "
                                  << expected[i];
                    ++mismatches;
                }

            // In place, and for every short length (the tail alone).
            std::vector<double> inPlace = x;
            f.run(path.path, inPlace.data(), inPlace.data(), n);
            EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), y.begin(),
                                   [](double a, double b) { return toBits(a) == toBits(b); }))
                << f.name << " " << path.name << " in place";
            for (int32_t length = 0; length < 16; ++length)
            {
                std::vector<double> shortOut(16, 7.0);
                f.run(path.path, x.data(), shortOut.data(), length);
                for (int32_t i = 0; i < 16; ++i)
                    EXPECT_EQ(toBits(shortOut[i]), toBits(i < length ? expected[i] : 7.0))
                        << f.name << " " << path.name << " length " << length;
            }
        }
    }
}

TEST(MathsVectors, SincosGivesTheBitsOfSinAndCos)
{
    for (const double x : maths_test::sinCosWideArguments(100000))
    {
        double s, c;
        engine_maths::sincos(x, s, c);
        ASSERT_EQ(toBits(s), toBits(engine_maths::sin(x))) << x;
        ASSERT_EQ(toBits(c), toBits(engine_maths::cos(x))) << x;
    }
}

// A hash of the scalar functions' bits (NaN counted as one value: only the
// class is promised), the same on Linux and Windows and with any C library.
// A change of these constants is a change of the engine's sound.
TEST(MathsVectors, ResultsAreTheSameOnEveryPlatform)
{
    maths_test::Arguments powers(10);
    powers.uniform(100000, -330.0, 330.0);
    powers.uniform(100000, -4.0, 1.0);
    powers.logUniform(100000, -1074, 1024);
    powers.specials();
    const std::vector<double> sinCos = maths_test::sinCosWideArguments(100000);
    namespace m = engine_maths;
    const struct
    {
        const char* name;
        double (*f)(double);
        std::vector<double> arguments;
        uint64_t hash;
    } cases[] = {
        { "cos", m::cos, sinCos, 0x50a6de29c6811feeu },
        { "sin", m::sin, sinCos, 0xd38793c22561dc79u },
        { "tanh", m::tanh, maths_test::tanhArguments(100000), 0xef3cf6f77db29af7u },
        { "exp", m::exp, maths_test::expArguments(100000), 0x4262fab65c6e6dfau },
        { "exp2", m::exp2, powers.values, 0x911ac8b1ee1d4350u },
        { "exp10", m::exp10, powers.values, 0xfca1794f30482a06u },
        { "cube", m::cube, powers.values, 0x631e72ef3f232767u },
    };
    for (const auto& c : cases)
    {
        uint64_t hash = 0xcbf29ce484222325u; // FNV-1a over the results' bytes
        for (const double x : c.arguments)
        {
            const double y = c.f(x);
            const uint64_t bits = y != y ? 0x7ff8000000000000u : toBits(y);
            for (int byte = 0; byte < 8; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3u;
        }
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    }
}
} // namespace
