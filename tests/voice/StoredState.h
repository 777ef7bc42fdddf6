// Checks over every double a kernel record stores.
#pragma once

#include <cmath>
#include <cstring>

// Copies the record's bytes into an array of doubles and returns false at the first subnormal one,
// so a decaying state that slips below the normal range is caught.
template <class Record>
bool storesNoSubnormal(const Record& record)
{
    static_assert(sizeof(Record) % sizeof(double) == 0, "kernel records hold doubles only");
    double values[sizeof(Record) / sizeof(double)];
    std::memcpy(values, &record, sizeof values);
    for (double v : values)
        if (std::fpclassify(v) == FP_SUBNORMAL)
            return false;
    return true;
}

template <class Record>
bool storesOnlyFiniteValues(const Record& record)
{
    // The same whole-record copy, failing on any NaN or infinity.
    double values[sizeof(Record) / sizeof(double)];
    std::memcpy(values, &record, sizeof values);
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
