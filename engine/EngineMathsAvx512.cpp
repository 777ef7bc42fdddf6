// The array forms on eight lanes with AVX-512. This file alone is compiled
// for AVX-512 (its fused multiply-adds are never formed: the engine compiles
// with -ffp-contract=off, so every lane does the scalar program's
// operations), and its functions run only where the processor has it.
#include "EngineMathsKernels.h"

namespace engine_maths
{
const VectorPath& avx512PathOfThisBuild()
{
    return maths_kernels::vectorPathOf<maths_kernels::Avx512Lanes>();
}
} // namespace engine_maths
