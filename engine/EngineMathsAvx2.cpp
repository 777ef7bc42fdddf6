// The array forms on four lanes with AVX2. This file alone is compiled for
// AVX2 (without FMA: every lane does the scalar program's operations), and
// its functions run only where the processor reports AVX2.
#include "EngineMathsKernels.h"

namespace engine_maths
{
const VectorPath& avx2PathOfThisBuild()
{
    return maths_kernels::vectorPathOf<maths_kernels::Avx2Lanes>();
}
} // namespace engine_maths
