// The array forms on two lanes with SSE2, the x86-64 base: every processor
// the engine runs on has it.
#include "EngineMathsKernels.h"

#include <emmintrin.h>

namespace
{
typedef double Double2 __attribute__((vector_size(16)));
typedef uint64_t Bits2 __attribute__((vector_size(16)));

struct Sse2Lanes
{
    using D = Double2;
    using U = Bits2;
    using M = decltype(D{} < D{});
    static constexpr int width = 2;

    static D load(const double* p)
    {
        D v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(double* p, D v) { std::memcpy(p, &v, sizeof v); }
    static D fromBits(U u) { return (D)u; }
    static U toBits(D d) { return (U)d; }
    static D splat(double c) { return D{ c, c }; }
    static D select(M m, D a, D b) { return m ? a : b; }
    static D blend(U m, D a, D b) { return fromBits((toBits(a) & m) | (toBits(b) & ~m)); }
    static D pick(U m, double a, double b) { return blend(m, splat(a), splat(b)); }
    static D gather(const double* table, U index) { return D{ table[index[0]], table[index[1]] }; }
    static bool any(M m) { return _mm_movemask_pd((__m128d)m) != 0; }
    static bool all(M m) { return _mm_movemask_pd((__m128d)m) == 3; }
};

using Forms = maths_kernels::ArrayForms<Sse2Lanes>;
} // namespace

namespace engine_maths::sse2
{
void cosArray(const double* x, double* y, int32_t n) { Forms::cosArray(x, y, n); }
void sinArray(const double* x, double* y, int32_t n) { Forms::sinArray(x, y, n); }
void sincosArray(const double* x, double* sine, double* cosine, int32_t n) { Forms::sincosArray(x, sine, cosine, n); }
void tanhArray(const double* x, double* y, int32_t n) { Forms::tanhArray(x, y, n); }
void expArray(const double* x, double* y, int32_t n) { Forms::expArray(x, y, n); }
} // namespace engine_maths::sse2
