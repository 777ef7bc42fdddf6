// The engine alone at 48 kHz in 512-frame blocks. Run by hand:
//   ./build/benchmarks/engine_benchmark
// "realtime" is seconds of audio rendered per second of CPU time.
#include "SynthEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t blockFrames = 512;

enum class Load
{
    idle,
    oneVoice,
    fullLadder,
    fullLadderDriven
};

void configure(SynthEngine* e, Load load)
{
    auto set = [e](int32_t index, double value) { SynthEngine::setParameter(e, index, value); };
    set(ep::midiBPM, 120);
    if (load == Load::idle)
        return;

    if (load == Load::oneVoice)
    {
        set(ep::noteA, 60);
        set(ep::velA, 100);
        return;
    }

    // Three oscillators at different pitches, detune on, the ladder filter.
    set(ep::OscBvol, -6);
    set(ep::OscCvol, -6);
    set(ep::OscBpitch, 7);
    set(ep::OscCpitch, -12);
    set(ep::AADetune, 0.3);
    set(ep::DetuneB, 0.5);
    set(ep::DetuneC, 0.7);
    set(ep::AASlope, 24);
    set(ep::AACutoff, 2000);
    set(ep::AARes, 0.4);
    set(ep::Drive, load == Load::fullLadderDriven ? 1 : 0);
    for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
    {
        set(ep::noteA + slot, 36 + 3 * slot);
        set(ep::velA + slot, 100);
    }
}

void renderEngine(benchmark::State& state, Load load)
{
    SynthEngine* engine = SynthEngine::create(sampleRate);
    if (engine == nullptr)
    {
        state.SkipWithError("no engine");
        return;
    }
    SynthEngine::setSampleRate(engine, sampleRate, blockFrames);
    configure(engine, load);

    std::vector<double> in(blockFrames), left(blockFrames), right(blockFrames);
    double* inputs[] = { in.data() };
    double* outputs[] = { left.data(), right.data() };

    for (auto _ : state)
    {
        const int32_t error = SynthEngine::perform(engine, inputs, outputs, blockFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        if (error != 0)
        {
            state.SkipWithError("engine error");
            break;
        }
    }

    state.counters["realtime"] =
        benchmark::Counter(blockFrames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    SynthEngine::destroy(engine);
}
} // namespace

BENCHMARK_CAPTURE(renderEngine, idle, Load::idle);
BENCHMARK_CAPTURE(renderEngine, one_voice, Load::oneVoice);
BENCHMARK_CAPTURE(renderEngine, sixteen_voices_ladder, Load::fullLadder);
BENCHMARK_CAPTURE(renderEngine, sixteen_voices_ladder_drive, Load::fullLadderDriven);

BENCHMARK_MAIN();
