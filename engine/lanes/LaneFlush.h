// The kernels' flush to zero on a vector of doubles (a GCC vector type of
// any width): lane by lane the same bits as flushToZero.
#pragma once

#include <cstdint>
#include <cstring>

namespace voice_lanes
{
// Each source file gets its own copy (no shared symbol): the lanes' files
// are built for different instruction sets, which pass vectors differently.
namespace
{
// Non-zero magnitudes below 2^-1021 (the upper ten exponent bits all 0)
// become +0; everything else, +0 and -0 included, passes unchanged. In
// integers this is one compare: with m the magnitude's bits, 0 < m < 2^53
// (the bits of 2^-1021) is m - 1 < 2^53 - 1 unsigned, which is a signed
// compare once both sides have their top bit flipped (m - 1 + 2^63 is
// m + 2^63 - 1, wrapping). Two lanes of SSE2 have no 64-bit compare: they
// compare the magnitudes as doubles instead.
template <class V>
inline V flushLanes(V x)
{
    typedef uint64_t Bits __attribute__((vector_size(sizeof(V))));
    typedef int64_t Signed __attribute__((vector_size(sizeof(V))));
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    const Bits magnitude = bits & 0x7fffffffffffffffULL;
    Signed tiny;
    if constexpr (sizeof(V) >= 32)
    {
        const Bits moved = magnitude + 0x7fffffffffffffffULL;
        Signed shifted;
        std::memcpy(&shifted, &moved, sizeof shifted);
        tiny = shifted < (Signed {} + (INT64_MIN + 0x001fffffffffffffLL));
    }
    else
    {
        V m;
        std::memcpy(&m, &magnitude, sizeof m);
        tiny = (m < (V {} + 0x1p-1021)) & (m > V {});
    }
    Bits cleared;
    std::memcpy(&cleared, &tiny, sizeof cleared);
    bits &= ~cleared;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
} // namespace
} // namespace voice_lanes
