// The engine alone at 48 kHz in 512-frame blocks. Run by hand, on one core:
//   taskset -c 2 ./build/benchmarks/engine_benchmark
// "realtime" is seconds of audio rendered per second of CPU time. Before the
// timings the program prints the engine's resident memory: a new idle
// engine, and the same engine after 10 s of 16 voices with detune on
// (--no_memory_report leaves that out). --lanes=scalar|sse2|avx2|avx512 chooses how
// the voices run (by default the widest way the processor has).
#include "SynthEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t blockFrames = 512;

// --lanes=scalar|sse2|avx2|avx512 runs the voices that way; by default the widest
// the processor has.
int32_t lanePath = 0;

enum class Load
{
    idle,
    oneVoice,
    defaultSound,
    defaultSoundDetuned,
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

    // The host layout's default sound holds its envelopes' sustain at 0.5.
    for (int32_t sustain : { ep::AAAmpSustain, ep::AAFilterSustain, ep::OscApitchSustain, ep::OscAvolSustain,
                             ep::OscBpitchSustain, ep::OscBvolSustain, ep::OscCpitchSustain, ep::OscCvolSustain })
        set(sustain, 0.5);

    if (load == Load::defaultSoundDetuned)
        set(ep::AADetune, 0.5);

    if (load == Load::fullLadder || load == Load::fullLadderDriven)
    {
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
    }

    for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
    {
        set(ep::noteA + slot, 36 + 3 * slot);
        set(ep::velA + slot, 100);
    }
}

struct Buffers
{
    std::vector<double> in = std::vector<double>(blockFrames);
    std::vector<double> left = std::vector<double>(blockFrames);
    std::vector<double> right = std::vector<double>(blockFrames);
    double* inputs[1] = { in.data() };
    double* outputs[2] = { left.data(), right.data() };
};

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
    if (lanePath != 0)
        engine->lanePath = lanePath;

    Buffers b;
    for (auto _ : state)
    {
        const int32_t error = SynthEngine::perform(engine, b.inputs, b.outputs, blockFrames);
        benchmark::DoNotOptimize(b.left.data());
        benchmark::DoNotOptimize(b.right.data());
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

// The process's resident set in KiB, or -1 where it cannot be read.
long residentKiB()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long size = 0;
    long resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * 4 : -1;
}

void reportMemory()
{
    struct Case
    {
        const char* what;
        Load load;
    };
    for (const Case c : { Case { "default sound, detune on", Load::defaultSoundDetuned },
                          Case { "three oscillators, detune on, ladder", Load::fullLadder } })
    {
        const long before = residentKiB();
        SynthEngine* engine = SynthEngine::create(sampleRate);
        if (engine == nullptr)
            return;
        SynthEngine::setSampleRate(engine, sampleRate, blockFrames);
        const long idle = residentKiB();

        configure(engine, c.load);
        Buffers b;
        const long buffers = residentKiB();
        for (int32_t done = 0; done < 10 * static_cast<int32_t>(sampleRate); done += blockFrames)
            SynthEngine::perform(engine, b.inputs, b.outputs, blockFrames);
        const long played = residentKiB();
        SynthEngine::destroy(engine);

        std::printf("engine resident memory: new and idle %.2f MiB; after 10 s of 16 voices (%s) %.2f MiB\n",
                    (idle - before) / 1024.0, c.what, (played - before - (buffers - idle)) / 1024.0);
    }
}
} // namespace

BENCHMARK_CAPTURE(renderEngine, idle, Load::idle);
BENCHMARK_CAPTURE(renderEngine, one_voice, Load::oneVoice);
BENCHMARK_CAPTURE(renderEngine, sixteen_voices_default_sound, Load::defaultSound);
BENCHMARK_CAPTURE(renderEngine, sixteen_voices_ladder, Load::fullLadder);
BENCHMARK_CAPTURE(renderEngine, sixteen_voices_ladder_drive, Load::fullLadderDriven);

int main(int argc, char** argv)
{
    // --no_memory_report leaves the memory figures out (for profiling the timings alone).
    bool memoryReport = true;
    for (int i = 1; i < argc;)
    {
        bool ours = true;
        if (std::strcmp(argv[i], "--no_memory_report") == 0)
            memoryReport = false;
        else if (std::strcmp(argv[i], "--lanes=scalar") == 0)
            lanePath = voice_lanes::scalar;
        else if (std::strcmp(argv[i], "--lanes=sse2") == 0)
            lanePath = voice_lanes::sse2;
        else if (std::strcmp(argv[i], "--lanes=avx2") == 0)
            lanePath = voice_lanes::avx2;
        else if (std::strcmp(argv[i], "--lanes=avx512") == 0)
            lanePath = voice_lanes::avx512;
        else
            ours = false;
        if (!ours)
        {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    if (lanePath > voice_lanes::widestPath())
    {
        std::fprintf(stderr, "this processor has no lanes of %d\n", static_cast<int>(lanePath));
        return 1;
    }
    if (memoryReport)
        reportMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
