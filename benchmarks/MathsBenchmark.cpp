// The engine's maths functions against the C library's, per value. Run by hand:
//   ./build/benchmarks/maths_benchmark
// "per_value" is the time per result; each case works through 1024 arguments
// drawn from what the engine gives the function.
#include "EngineMaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int32_t count = 1024;

enum class Function
{
    cos,   // the detune shifters' crossfade
    tanh,  // the ladder
    exp    // the drive
};

std::vector<double> arguments(Function f)
{
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(count);
    for (double& v : x)
    {
        const double u = unit(random);
        if (f == Function::cos)
            v = (u - 0.5) * 3.1415926535898;
        else if (f == Function::tanh)
            v = (u - 0.5) * 6.0;
        else
            v = (u - 0.5) * 40.0;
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

void runAvx2(benchmark::State& state, Function f, ArrayForm form)
{
    if (!engine_maths::avx2Available())
    {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    run(state, f, form);
}
} // namespace

BENCHMARK_CAPTURE(run, cos_library, Function::cos, scalarLoop<libraryCos>);
BENCHMARK_CAPTURE(run, cos_scalar, Function::cos, scalarLoop<engine_maths::cos>);
BENCHMARK_CAPTURE(run, cos_sse2, Function::cos, engine_maths::sse2::cosArray);
BENCHMARK_CAPTURE(runAvx2, cos_avx2, Function::cos, engine_maths::avx2::cosArray);
BENCHMARK_CAPTURE(run, tanh_library, Function::tanh, scalarLoop<libraryTanh>);
BENCHMARK_CAPTURE(run, tanh_scalar, Function::tanh, scalarLoop<engine_maths::tanh>);
BENCHMARK_CAPTURE(run, tanh_sse2, Function::tanh, engine_maths::sse2::tanhArray);
BENCHMARK_CAPTURE(runAvx2, tanh_avx2, Function::tanh, engine_maths::avx2::tanhArray);
BENCHMARK_CAPTURE(run, exp_library, Function::exp, scalarLoop<libraryExp>);
BENCHMARK_CAPTURE(run, exp_scalar, Function::exp, scalarLoop<engine_maths::exp>);
BENCHMARK_CAPTURE(run, exp_sse2, Function::exp, engine_maths::sse2::expArray);
BENCHMARK_CAPTURE(runAvx2, exp_avx2, Function::exp, engine_maths::avx2::expArray);

BENCHMARK_MAIN();
