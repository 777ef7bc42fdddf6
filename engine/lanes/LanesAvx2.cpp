// The voices in lanes of four, with AVX2.
#define QUELBAR_LANE_TARGET "avx2"
#define QUELBAR_LANE_WIDTH 4
#define QUELBAR_LANE_NAMESPACE avx2_lanes
#define QUELBAR_LANE_ENTRY runFrameAvx2
#include "lanes/LanesForTarget.inc"
