// The last argument and result of one pure maths call (a power, an
// exponential, a sine), kept in a kernel's state so that a steady input costs
// no call. The result is the call's own, so caching never changes a sample.
#pragma once

#include <cstdint>
#include <cstring>

struct MathsCache
{
    double argument = 0.0;
    double result = 0.0;
    double filled = 0.0; // 0 until the first call

    template <typename Function>
    double operator()(double x, Function function)
    {
        // Compared bit for bit: -0 and +0, or two NaNs, are not the same argument.
        if (filled == 0.0 || std::memcmp(&x, &argument, sizeof x) != 0)
        {
            argument = x;
            result = function(x);
            filled = 1.0;
        }
        return result;
    }
};
