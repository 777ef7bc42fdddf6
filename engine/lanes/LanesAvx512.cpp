// The voices in lanes of eight, with AVX-512.
#define QUELBAR_LANE_TARGET "avx2,avx512f,avx512dq,avx512vl,avx512bw"
#define QUELBAR_LANE_WIDTH 8
#define QUELBAR_LANE_NAMESPACE avx512_lanes
#define QUELBAR_LANE_ENTRY runFrameAvx512
#include "lanes/LanesForTarget.inc"
