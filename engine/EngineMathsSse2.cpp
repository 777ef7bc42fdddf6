// The array forms on two lanes with SSE2, the x86-64 base: every processor
// the engine runs on has it.
#include "EngineMathsKernels.h"

namespace engine_maths
{
const VectorPath& sse2Path()
{
    return maths_kernels::vectorPathOf<maths_kernels::Sse2Lanes>();
}
} // namespace engine_maths
