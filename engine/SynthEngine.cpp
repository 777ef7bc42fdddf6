/*
 * Builds, resets, resizes and frees the engine and answers parameter queries; rendering itself is
 * in perform. create zeroes the engine's memory, picks the lane path, fits the delay rings to the
 * rate, resets every field and then builds the parameter table from the values that reset stored.
 * reset and setSampleRate both go through resetEngine and fitLines, so all ring allocation and
 * freeing happens in fitLines. Parameters are clamped to their range and stored with relaxed
 * atomic writes, which lets another thread set them while a call renders.
 */
#include "SynthEngine.h"

#include "NumericFunctions.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

namespace
{
// Each of the three tables takes one column of the shared parameter list, so entry i of each
// belongs to parameter index i.
constexpr double parameterMinimum[ep::count] = {
#define QUELBAR_PARAM_MIN(name, lo, hi, def) lo,
    QUELBAR_ENGINE_PARAMETERS(QUELBAR_PARAM_MIN)
#undef QUELBAR_PARAM_MIN
};

constexpr double parameterMaximum[ep::count] = {
#define QUELBAR_PARAM_MAX(name, lo, hi, def) hi,
    QUELBAR_ENGINE_PARAMETERS(QUELBAR_PARAM_MAX)
#undef QUELBAR_PARAM_MAX
};

constexpr double parameterDefault[ep::count] = {
#define QUELBAR_PARAM_DEFAULT(name, lo, hi, def) def,
    QUELBAR_ENGINE_PARAMETERS(QUELBAR_PARAM_DEFAULT)
#undef QUELBAR_PARAM_DEFAULT
};

constexpr const char* inputChannelNames[] = { "in1" };
constexpr const char* outputChannelNames[] = { "out1", "out2" };

bool validIndex(int32_t index)
{
    return index >= 0 && index < ep::count;
}

// A relaxed atomic store: a reader on another thread sees the whole old or whole new double, with
// no ordering against other fields.
void storeParameter(SynthEngine& engine, int32_t index, double value)
{
    __atomic_store(&engine.paramValues[index], &value, __ATOMIC_RELAXED);
}

// Puts every field after the header into its start state. Allocates nothing:
// the lines keep their rings, cleared.
void resetEngine(SynthEngine& engine, double sampleRate, int32_t vectorSize)
{
    engine.errorCode = SynthEngine::noError;
    engine.blockLength = vectorSize;
    engine.rate = sampleRate;
    engine.invRate = divideOrZero(1.0, sampleRate);

    // Velocities are parameters too, so after a reset they hold their defaults and no voice runs
    // until one is set.
    for (int32_t i = 0; i < ep::count; ++i)
        storeParameter(engine, i, parameterDefault[i]);

    for (EngineVoice& voice : engine.voices)
        voice = EngineVoice {};
    engine.frameClock = 0.0;

    // The upward line's ring is the downward line's, cleared with it.
    for (int32_t i = 0; i < SynthEngine::delayCount; i += 2)
    {
        DelayBuffer::reset(engine.delays[i]);
        // The upward line's page record is zeroed directly before its reset; its ring is the
        // downward line's and is cleared with it.
        std::memset(engine.delays[i + 1].writtenPages, 0, sizeof engine.delays[i + 1].writtenPages);
        DelayBuffer::reset(engine.delays[i + 1]);
    }
}

// The longest delay any tap can ask for at `rate`: the window it latches
// next, or the one it holds, if longer.
double longestReach(const SynthEngine& engine, double rate)
{
    // Starts from the window this rate would latch, then takes the largest window any tap still
    // holds, so a smaller ring never cuts a window already in use.
    double reach = PitchShifter::windowAt(rate);
    for (const EngineVoice& voice : engine.voices)
        for (const DetuneShifter& shifter : voice.detune)
            for (const PitchShifter* pitch : { &shifter.down, &shifter.up })
                for (const ShifterTap& tap : pitch->taps)
                    if (tap.windowLength > reach)
                        reach = tap.windowLength;
    return reach;
}

void releaseEngine(SynthEngine* engine)
{
    // Copied out first: the engine's own memory is freed through the allocator after its
    // destructor has run.
    const EngineAllocator allocator = engine->allocator;
    // params is still null when create fails before the table is made.
    if (engine->params != nullptr)
        allocator.deallocate(allocator.context, engine->params);
    for (DelayBuffer& buffer : engine->delays)
        DelayBuffer::release(buffer, allocator);
    engine->~SynthEngine();
    allocator.deallocate(allocator.context, engine);
}
} // namespace

SynthEngine* SynthEngine::create(double sampleRate)
{
    return create(sampleRate, EngineAllocator::system());
}

SynthEngine* SynthEngine::create(double sampleRate, const EngineAllocator& allocator)
{
    void* memory = allocator.allocate(allocator.context, sizeof(SynthEngine));
    if (memory == nullptr)
    {
        std::fputs("allocating [data]: out of memory\n", stderr);
        return nullptr;
    }
    // Zeroed before construction so every field the constructor leaves alone starts at 0, among
    // them ringSize and plainLines.
    std::memset(memory, 0, sizeof(SynthEngine));
    auto* engine = new (memory) SynthEngine();
    engine->allocator = allocator;
    engine->lanePath = voice_lanes::fastestPath();
    // -1: the lines stand at no common position outside a call.
    engine->linePosition = -1;

    if (!fitLines(engine, sampleRate, true))
    {
        releaseEngine(engine);
        return nullptr;
    }
    // After fitLines, so the new rings are cleared by the reset; 1024 is the start vector size.
    resetEngine(*engine, sampleRate, 1024);

    engine->sampleRate = sampleRate;
    engine->vectorSize = 1024;
    engine->inputCount = numInputs();
    engine->outputCount = numOutputs();
    engine->inputNames = inputChannelNames;
    engine->outputNames = outputChannelNames;

    auto* table = static_cast<EngineParamInfo*>(allocator.allocate(allocator.context, sizeof(EngineParamInfo) * ep::count));
    if (table == nullptr)
    {
        std::fputs("allocating [data]: out of memory\n", stderr);
        releaseEngine(engine);
        return nullptr;
    }

    for (int32_t i = 0; i < ep::count; ++i)
    {
        EngineParamInfo& info = table[i];
        // resetEngine has just stored the default here, so the table's default is the stored one.
        info.defaultValue = engine->param(i);
        info.defaultHandle = nullptr;
        info.hasInputRange = 0;
        info.hasRange = 1;
        info.inputLow = 0.0;
        info.inputHigh = 1.0;
        info.minimum = parameterMinimum[i];
        info.maximum = parameterMaximum[i];
        info.name = engine_detail::parameterNames[i];
        info.units = "";
        info.valueKind = 0;
        info.scaleExponent = 0.0;
    }
    engine->paramCount = ep::count;
    engine->params = table;
    return engine;
}

void SynthEngine::reset(SynthEngine* engine, double sampleRate, int32_t vectorSize)
{
    if (engine == nullptr)
        return;
    // Fits with shrink false: a reset at a new rate can grow the rings but never shrinks them.
    resetEngine(*engine, sampleRate, vectorSize);
    // A reset at the rate the rings were made for (as the audio thread's)
    // neither allocates nor frees.
    if (sampleRate != engine->sampleRate)
        fitLines(engine, sampleRate, false);
}

void SynthEngine::resetState(SynthEngine* engine)
{
    if (engine != nullptr)
        reset(engine, engine->sampleRate, engine->vectorSize);
}

void SynthEngine::setSampleRate(SynthEngine* engine, double sampleRate, int32_t vectorSize)
{
    if (engine == nullptr)
        return;
    engine->sampleRate = sampleRate;
    engine->vectorSize = vectorSize;
    engine->rate = sampleRate;
    engine->invRate = divideOrZero(1.0, sampleRate);
    // The warning does not stop the change; the rings are still fitted, and shrunk if the rate
    // allows.
    if (!playsAt(sampleRate))
        std::fputs("sample rate out of range\n", stderr);
    fitLines(engine, sampleRate, true);
}

bool SynthEngine::fitLines(SynthEngine* engine, double sampleRate, bool shrink)
{
    if (engine == nullptr)
        return false;
    SynthEngine& e = *engine;

    const bool usableRate = sampleRate > 0.0 && sampleRate <= std::numeric_limits<double>::max();
    // An unusable rate keeps rings that exist; with none yet it asks ringFor for a reach of 0.
    if (!usableRate && e.ringSize > 0)
        return true;
    const int32_t size =
        e.plainLines ? DelayBuffer::longestRing : DelayBuffer::ringFor(usableRate ? longestReach(e, sampleRate) : 0.0);
    // Nothing is allocated when the size is unchanged, or smaller and shrinking is not allowed;
    // the existing rings count as present.
    if (size == e.ringSize || (size < e.ringSize && !shrink))
    {
        e.linesMissing = 0;
        return true;
    }

    // One ring for each pair of lines: the even line takes it and the odd line shares it.
    constexpr int32_t ringCount = delayCount / 2;
    DataBlock* rings[ringCount] = {};
    // All rings are made before any line moves, so a failure leaves the old rings and ringSize
    // untouched.
    for (int32_t k = 0; k < ringCount; ++k)
    {
        rings[k] = DelayBuffer::createRing(e.allocator, size);
        if (rings[k] == nullptr)
        {
            for (DataBlock* made : rings)
                DelayBuffer::destroyRing(e.allocator, made);
            // Shorter rings were only to save memory: the longer ones do.
            if (size < e.ringSize)
                return true;
            // With linesMissing set, perform writes silence and returns missingBuffer.
            e.linesMissing = 1;
            return false;
        }
    }

    for (int32_t k = 0; k < ringCount; ++k)
    {
        DelayBuffer& down = e.delays[2 * k];
        DelayBuffer::moveToRing(down, rings[k], e.allocator);
        DelayBuffer::shareRing(e.delays[2 * k + 1], down);
    }
    e.ringSize = size;
    e.linesMissing = 0;
    return true;
}

bool SynthEngine::usePlainLines(SynthEngine* engine)
{
    if (engine == nullptr)
        return false;
    engine->plainLines = 1;
    // Fitted at the rate in use, with shrink allowed, since plain lines always take the longest
    // ring.
    return fitLines(engine, engine->rate, true);
}

void SynthEngine::destroy(SynthEngine* engine)
{
    if (engine != nullptr)
        releaseEngine(engine);
}

void SynthEngine::setParameter(SynthEngine* engine, int32_t index, double value)
{
    if (engine == nullptr || !validIndex(index))
        return;
    if (value != value)
        return; // NaN would poison every kernel that reads the field: keep the old value

    const double lo = parameterMinimum[index];
    const double hi = parameterMaximum[index];
    double stored;
    // Clamped to the parameter's range: with range 0..1, a value of 3 stores 1, and minus infinity
    // stores 0.
    if (lo > value)
        stored = lo;
    else
        stored = (hi < value) ? hi : value;
    storeParameter(*engine, index, stored);
}

void SynthEngine::getParameter(const SynthEngine* engine, int32_t index, double* out)
{
    if (engine == nullptr || out == nullptr || !validIndex(index))
        return;
    *out = engine->param(index);
}

const char* SynthEngine::getParameterName(const SynthEngine* engine, int32_t index)
{
    // Bounded by paramCount, the size of the table the query reads.
    if (engine == nullptr || index < 0 || index >= engine->paramCount)
        return nullptr;
    return engine->params[index].name;
}

double SynthEngine::getParameterMin(const SynthEngine* engine, int32_t index)
{
    if (engine == nullptr || index < 0 || index >= engine->paramCount)
        return 0.0;
    return engine->params[index].minimum;
}

double SynthEngine::getParameterMax(const SynthEngine* engine, int32_t index)
{
    if (engine == nullptr || index < 0 || index >= engine->paramCount)
        return 0.0;
    return engine->params[index].maximum;
}

const char* SynthEngine::getParameterUnits(const SynthEngine* engine, int32_t index)
{
    if (engine == nullptr || index < 0 || index >= engine->paramCount)
        return nullptr;
    return engine->params[index].units;
}

int32_t SynthEngine::process(SynthEngine* engine, double* const* inputs, int32_t, double* const* outputs, int32_t,
                             int32_t frames)
{
    // The channel counts are not read; perform checks the buffers itself.
    return perform(engine, inputs, outputs, frames);
}
