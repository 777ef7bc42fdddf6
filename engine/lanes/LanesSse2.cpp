// The voices in lanes of two, with SSE2 (every x86-64 processor has it).
#include <emmintrin.h>

#define QUELBAR_LANE_WIDTH 2
#define QUELBAR_LANE_NAMESPACE sse2_lanes
#include "lanes/LaneKernels.inc"

namespace voice_lanes
{
void runFrameSse2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst)
{
    sse2_lanes::runFrame(engine, rows, left, right, withFirst);
}
} // namespace voice_lanes
