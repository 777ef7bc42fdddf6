// The voices in lanes of eight, with AVX-512, for processors that have it
// (chosen at run time). As with the AVX2 lanes, only the lanes' own code after
// the target switch uses the wider instructions.
#include "DelayBuffer.h"
#include "KernelMaths.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"
#include "lanes/VoiceLanes.h"
#include "voice/EnvelopeSteps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#if defined(__x86_64__) || defined(_M_X64)
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512dq,avx512vl,avx512bw")
#define QUELBAR_LANE_WIDTH 8
#define QUELBAR_LANE_NAMESPACE avx512_lanes
#include "lanes/LaneKernels.inc"
#pragma GCC pop_options

namespace voice_lanes
{
void runFrameAvx512(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst)
{
    avx512_lanes::runFrame(engine, rows, left, right, withFirst);
}
} // namespace voice_lanes
#else
namespace voice_lanes
{
void runFrameAvx512(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst)
{
    runFrameSse2(engine, rows, left, right, withFirst);
}
} // namespace voice_lanes
#endif
