/*
 * Tests parameter access through the engine fixture's name- and index-based set and get. It covers
 * clamping into each parameter's range, refusing NaN, ignoring indices outside 0..count-1,
 * parameter counts known at compile time, and whole values under a concurrent writer and reader.
 */
#include "EngineFixture.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using ParameterAccess = EngineTest;

constexpr double inf = std::numeric_limits<double>::infinity();

TEST_F(ParameterAccess, SetClampsToTheRange)
{
    // Values outside the range are clamped to its nearer end: AACutoff to 30..22000, AAGain's
    // infinities to 12 and -70, AAGlide's 1e300 to 480000. Fractional values inside, such as note
    // 60.5, are stored as given.
    const struct
    {
        const char* name;
        double value, stored;
    } cases[] = {
        { "AACutoff", 50000, 22000 },   { "AACutoff", 10, 30 },         { "AACutoff", 30, 30 },
        { "AACutoff", 22000, 22000 },   { "AAFilterAmount", -100, -99 }, { "midiBPM", 0, 1 },
        { "velA", 200, 127 },           { "pitchWheel", -1.5, -1 },      { "noteA", 60.5, 60.5 },
        { "AALegato", 0.3, 0.3 },       { "AAGain", inf, 12 },           { "AAGain", -inf, -70 },
        { "AAOscAspeed", 0, 0.002 },    { "AAGlide", 1e300, 480000 },
    };
    for (const auto& c : cases)
    {
        set(c.name, c.value);
        EXPECT_EQ(get(c.name), c.stored) << c.name << " <- " << c.value;
    }
}

// A NaN store leaves the previous value, whatever its sign bit.
TEST_F(ParameterAccess, NaNNeverReachesAField)
{
    set("AACutoff", 1000);
    set("AACutoff", std::nan(""));
    EXPECT_EQ(get("AACutoff"), 1000);
    set("velA", -std::nan(""));
    EXPECT_EQ(get("velA"), 0);
}

TEST_F(ParameterAccess, OutOfRangeIndicesDoNothing)
{
    // One past the end and both int32 limits are included. Each call must leave the output
    // untouched, return null names and units and 0 bounds, and leave every parameter at its
    // default.
    for (int32_t bad : { -1, int32_t { ep::count }, 1000, INT32_MIN, INT32_MAX })
    {
        SynthEngine::setParameter(engine, bad, 5.0);
        double out = 42.0;
        SynthEngine::getParameter(engine, bad, &out);
        EXPECT_EQ(out, 42.0);
        EXPECT_EQ(SynthEngine::getParameterName(engine, bad), nullptr);
        EXPECT_EQ(SynthEngine::getParameterUnits(engine, bad), nullptr);
        EXPECT_EQ(SynthEngine::getParameterMin(engine, bad), 0.0);
        EXPECT_EQ(SynthEngine::getParameterMax(engine, bad), 0.0);
    }
    for (int32_t i = 0; i < ep::count; ++i)
        EXPECT_EQ(get(i), engine->params[i].defaultValue) << i;

    EXPECT_STREQ(SynthEngine::getParameterName(engine, ep::count - 1), "ymidiB");
    // Units for a valid index are an empty string, not null.
    ASSERT_NE(SynthEngine::getParameterUnits(engine, 0), nullptr);
    EXPECT_STREQ(SynthEngine::getParameterUnits(engine, 0), "");
}

TEST(ParameterCounts, AreConstantsWithoutAnEngine)
{
    static_assert(SynthEngine::numParams() == 156);
    static_assert(SynthEngine::numInputs() == 1);
    static_assert(SynthEngine::numOutputs() == 2);
}

// 200000 alternating stores race with reads until the writer signals done. A torn double would
// show up as a value outside the accepted set.
TEST_F(ParameterAccess, ConcurrentWritesAreWholeValues)
{
    // A writer flips between two values while a reader watches: every value
    // read is one of them (and the thread sanitizer sees no plain race).
    const int32_t cutoff = indexOf("AACutoff");
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i)
            SynthEngine::setParameter(engine, cutoff, (i & 1) ? 123.456789 : 21987.654321);
        done = true;
    });
    while (!done)
    {
        const double v = get(cutoff);
        ASSERT_TRUE(v == 22000 || v == 123.456789 || v == 21987.654321) << v;
    }
    writer.join();
}
} // namespace
