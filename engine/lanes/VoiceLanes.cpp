#include "lanes/VoiceLanes.h"

#include "SynthEngine.h"

#include <cstring>
#include <type_traits>

namespace voice_lanes
{
namespace
{
// Voices by slot in perform's run order.
constexpr int32_t runOrder[ep::voiceCount] = { 8, 6, 7, 5, 14, 12, 13, 11, 10, 9, 3, 1, 2, 4, 0, 15 };

static_assert(std::is_trivially_copyable<EngineVoice>::value, "a voice is plain data");
static_assert(sizeof(EngineVoice) % sizeof(double) == 0, "a voice is a row of doubles");
constexpr size_t fields = sizeof(EngineVoice) / sizeof(double);
} // namespace

Path widestPath()
{
#if defined(__x86_64__) || defined(_M_X64)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return avx2;
    return sse2;
#else
    return scalar;
#endif
}

void gather(const SynthEngine& engine, double (*rows)[laneCount])
{
    double values[fields];
    for (int32_t lane = 0; lane < laneCount; ++lane)
    {
        if (lane < lanePositions)
            std::memcpy(values, static_cast<const void*>(&engine.voices[runOrder[firstLanePosition + lane]]), sizeof values);
        else
            std::memset(values, 0, sizeof values);
        for (size_t k = 0; k < fields; ++k)
            rows[k][lane] = values[k];
    }
}

void scatter(SynthEngine& engine, const double (*rows)[laneCount])
{
    double values[fields];
    for (int32_t lane = 0; lane < lanePositions; ++lane)
    {
        for (size_t k = 0; k < fields; ++k)
            values[k] = rows[k][lane];
        std::memcpy(static_cast<void*>(&engine.voices[runOrder[firstLanePosition + lane]]), values, sizeof values);
    }
}
} // namespace voice_lanes
