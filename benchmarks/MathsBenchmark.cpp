// The engine's maths functions against the C library's, per value. Run by hand:
//   ./build/benchmarks/maths_benchmark
// "per_value" is the time per result; each case works through 1152 arguments
// as the engine gives them to the function.
#include "EngineMaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int32_t count = 1152; // six frames of the shifters' crossfades

enum class Function
{
    cos,  // the detune shifters' crossfade
    tanh, // the ladder
    exp   // the drive
};

std::vector<double> arguments(Function f)
{
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x;
    if (f == Function::cos)
    {
        // 96 pitch shifters, each with its two taps half a sweep apart, their
        // phases moving slowly from frame to frame.
        constexpr int shifters = 96;
        double phase[shifters], speed[shifters];
        for (int s = 0; s < shifters; ++s)
        {
            phase[s] = unit(random);
            speed[s] = (unit(random) - 0.5) * 1e-4;
        }
        while (static_cast<int32_t>(x.size()) < count)
            for (int s = 0; s < shifters; ++s)
            {
                phase[s] = phase[s] + speed[s] - std::floor(phase[s] + speed[s]);
                const double other = phase[s] + 0.5 >= 1.0 ? phase[s] - 0.5 : phase[s] + 0.5;
                x.push_back((phase[s] - 0.5) * 3.1415926535898);
                x.push_back((other - 0.5) * 3.1415926535898);
            }
        x.resize(count);
        return x;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const double u = unit(random) - 0.5;
        if (f == Function::tanh)
            x.push_back(std::copysign(std::exp2(-24.0 + 12.0 * unit(random)), u)); // the ladder's stages x 2.5e-5
        else
            x.push_back(u * 16.0); // the drive's exponentials at +12 dB of gain
    }
    return x;
}

using ArrayForm = void (*)(const double*, double*, int32_t);

void run(benchmark::State& state, Function f, ArrayForm form)
{
    const std::vector<double> x = arguments(f);
    std::vector<double> y(count);
    for (auto _ : state)
    {
        form(x.data(), y.data(), count);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_value"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <double (*function)(double)>
void scalarLoop(const double* x, double* y, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        y[i] = function(x[i]);
}

double libraryCos(double x) { return std::cos(x); }
double libraryTanh(double x) { return std::tanh(x); }
double libraryExp(double x) { return std::exp(x); }

// The array forms of one vector path, by function.
ArrayForm formOf(const engine_maths::VectorPath& path, Function f)
{
    return f == Function::cos ? path.cosArray : f == Function::tanh ? path.tanhArray : path.expArray;
}

void runSse2(benchmark::State& state, Function f)
{
    run(state, f, formOf(engine_maths::sse2Path(), f));
}

// A path the processor may lack (avx2Path, avx512Path).
template <const engine_maths::VectorPath* (*path)()>
void runIfPresent(benchmark::State& state, Function f)
{
    if (path() == nullptr)
    {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    run(state, f, formOf(*path(), f));
}

void runAvx2(benchmark::State& state, Function f)
{
    runIfPresent<engine_maths::avx2Path>(state, f);
}

void runAvx512(benchmark::State& state, Function f)
{
    runIfPresent<engine_maths::avx512Path>(state, f);
}
} // namespace

BENCHMARK_CAPTURE(run, cos_library, Function::cos, scalarLoop<libraryCos>);
BENCHMARK_CAPTURE(run, cos_scalar, Function::cos, scalarLoop<engine_maths::cos>);
BENCHMARK_CAPTURE(runSse2, cos_sse2, Function::cos);
BENCHMARK_CAPTURE(runAvx2, cos_avx2, Function::cos);
BENCHMARK_CAPTURE(runAvx512, cos_avx512, Function::cos);
BENCHMARK_CAPTURE(run, tanh_library, Function::tanh, scalarLoop<libraryTanh>);
BENCHMARK_CAPTURE(run, tanh_scalar, Function::tanh, scalarLoop<engine_maths::tanh>);
BENCHMARK_CAPTURE(runSse2, tanh_sse2, Function::tanh);
BENCHMARK_CAPTURE(runAvx2, tanh_avx2, Function::tanh);
BENCHMARK_CAPTURE(runAvx512, tanh_avx512, Function::tanh);
BENCHMARK_CAPTURE(run, exp_library, Function::exp, scalarLoop<libraryExp>);
BENCHMARK_CAPTURE(run, exp_scalar, Function::exp, scalarLoop<engine_maths::exp>);
BENCHMARK_CAPTURE(runSse2, exp_sse2, Function::exp);
BENCHMARK_CAPTURE(runAvx2, exp_avx2, Function::exp);
BENCHMARK_CAPTURE(runAvx512, exp_avx512, Function::exp);

BENCHMARK_MAIN();
