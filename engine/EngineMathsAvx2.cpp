// The array forms on four lanes with AVX2. This file alone is compiled for
// AVX2 (without FMA: every lane does the scalar program's operations), and
// its functions run only where the processor reports AVX2.
#include "EngineMathsKernels.h"

#include <immintrin.h>

namespace
{
typedef double Double4 __attribute__((vector_size(32)));
typedef uint64_t Bits4 __attribute__((vector_size(32)));

struct Avx2Lanes
{
    using D = Double4;
    using U = Bits4;
    using M = decltype(D{} < D{});
    static constexpr int width = 4;

    static D load(const double* p)
    {
        D v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(double* p, D v) { std::memcpy(p, &v, sizeof v); }
    static D fromBits(U u) { return (D)u; }
    static U toBits(D d) { return (U)d; }
    static D splat(double c) { return D{ c, c, c, c }; }
    static D select(M m, D a, D b) { return m ? a : b; }
    static D blend(U m, D a, D b) { return (D)_mm256_blendv_pd((__m256d)b, (__m256d)a, (__m256d)m); }
    // Bit 1 of each mask lane picks the second of the pair {b, a}.
    static D pick(U m, double a, double b) { return (D)_mm256_permutevar_pd(_mm256_set_pd(a, b, a, b), (__m256i)m); }
    static D gather(const double* table, U index) { return (D)_mm256_i64gather_pd(table, (__m256i)index, 8); }
    static bool any(M m) { return _mm256_movemask_pd((__m256d)m) != 0; }
    static bool all(M m) { return _mm256_movemask_pd((__m256d)m) == 15; }
};

using Forms = maths_kernels::ArrayForms<Avx2Lanes>;
} // namespace

namespace engine_maths::avx2
{
void cosArray(const double* x, double* y, int32_t n) { Forms::cosArray(x, y, n); }
void sinArray(const double* x, double* y, int32_t n) { Forms::sinArray(x, y, n); }
void sincosArray(const double* x, double* sine, double* cosine, int32_t n) { Forms::sincosArray(x, sine, cosine, n); }
void tanhArray(const double* x, double* y, int32_t n) { Forms::tanhArray(x, y, n); }
void expArray(const double* x, double* y, int32_t n) { Forms::expArray(x, y, n); }
} // namespace engine_maths::avx2
