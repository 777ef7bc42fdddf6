// The voices in lanes of four, with AVX2, for processors that have it (chosen
// at run time). Everything the lanes include is compiled first, for every
// processor; only the lanes' own code after the target switch uses AVX2, so
// no inline function shared with the rest of the engine is built for it.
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
#pragma GCC target("avx2")
#define QUELBAR_LANE_WIDTH 4
#define QUELBAR_LANE_NAMESPACE avx2_lanes
#include "lanes/LaneKernels.inc"
#pragma GCC pop_options

namespace voice_lanes
{
void runFrameAvx2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst)
{
    avx2_lanes::runFrame(engine, rows, left, right, withFirst);
}
} // namespace voice_lanes
#else
namespace voice_lanes
{
void runFrameAvx2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst)
{
    runFrameSse2(engine, rows, left, right, withFirst);
}
} // namespace voice_lanes
#endif
