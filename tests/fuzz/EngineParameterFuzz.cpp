// Fuzz target: the engine's parameter setter with any index and any value
// (NaN, infinities, out-of-range indices included), each batch followed by a
// block of perform. Every parameter must stay inside its range (or keep its
// reset value) and the output must stay finite.
//
// The input is a sequence of 12-byte records, each a 32-bit index and a
// 64-bit value in the machine's byte order. After every 16 records, and at
// the end, one block runs.
//
// One engine serves the whole run (a new one allocates and writes its delay
// rings).
#include "SynthEngine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int blockSize = 16;
constexpr std::size_t recordSize = sizeof(std::int32_t) + sizeof(double);
constexpr std::size_t recordsPerBlock = 16;

SynthEngine* engine = nullptr;
double input[blockSize];
double left[blockSize];
double right[blockSize];
double* inputs[1] = { input };
double* outputs[2] = { left, right };

[[noreturn]] void fail(const char* what, int index)
{
    std::fprintf(stderr, "fuzz check failed: %s (%d)\n", what, index);
    std::abort();
}

void performAndCheck()
{
    SynthEngine::perform(engine, inputs, outputs, blockSize);
    for (int i = 0; i < blockSize; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            fail("the output is not finite at frame", i);

    // A parameter never written keeps its reset value, which for "midiBPM"
    // (0, below its range of 1 .. 999) lies outside its range.
    for (std::int32_t index = 0; index < SynthEngine::numParams(); ++index)
    {
        const EngineParamInfo& info = engine->params[index];
        const double value = engine->param(index);
        if (!(value >= info.minimum && value <= info.maximum) && value != info.defaultValue)
            fail("a parameter left its range", index);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine = SynthEngine::create(44100.0);
    if (engine == nullptr)
        fail("no engine", 0);
    SynthEngine::reset(engine, 44100.0, blockSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The notes of earlier inputs are released, so that the voices an input
    // hears are mostly its own.
    for (std::int32_t voice = 0; voice < ep::voiceCount; ++voice)
        SynthEngine::setParameter(engine, ep::velA + voice, 0.0);

    std::size_t records = 0;
    for (; size >= recordSize; data += recordSize, size -= recordSize)
    {
        std::int32_t index = 0;
        double value = 0.0;
        std::memcpy(&index, data, sizeof index);
        std::memcpy(&value, data + sizeof index, sizeof value);
        SynthEngine::setParameter(engine, index, value);
        if (++records % recordsPerBlock == 0)
            performAndCheck();
    }
    performAndCheck();
    return 0;
}
