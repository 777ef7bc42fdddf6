/*
 * Checks the engine's parameter table against an expected table kept here. rows() groups parameter
 * names that share one minimum, maximum and default, and voices() builds the sixteen per-voice
 * names for the note and velocity groups. The first test checks the count, a strict byte order of
 * the engine's names, and that each engine name appears exactly once in rows(). The second pins
 * the names at the indices the processor relies on. The third checks each name's range, default,
 * current value and fixed metadata in the engine.
 */
#include "EngineFixture.h"

#include <cctype>
#include <map>
#include <vector>

namespace
{
// One group of parameter names that share the same minimum, maximum and default value.
struct Row
{
    std::vector<std::string> names;
    double minimum, maximum, defaultValue;
};

// Returns sixteen names, the prefix followed by A through O and then ZZZ. In byte order "ZZZ"
// sorts after every single capital letter, so "noteZZZ" lands right after "noteO" (indices 121 and
// 122 below). For example, voices("vel") gives velA … velO, velZZZ.
std::vector<std::string> voices(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const char* letter : { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "ZZZ" })
        names.push_back(prefix + letter);
    return names;
}

// Every parameter's range and default, grouped as the instrument documents them.
const std::vector<Row>& rows()
{
    // A function-local static, built on the first call and returned by reference, so the tests
    // share one copy of the table.
    static const std::vector<Row> table = {
        { { "AAAmpAttack", "AAFilterAttack", "OscApitchAttack", "OscAvolAttack", "OscBpitchAttack", "OscBvolAttack",
            "OscCpitchAttack", "OscCvolAttack" },
          5, 79336, 5 },
        { { "AAAmpDecay", "AAAmpRelease", "AAFilterDecay", "AAFilterRelease", "OscApitchDecay", "OscApitchRelease",
            "OscAvolDecay", "OscAvolRelease", "OscBpitchDecay", "OscBpitchRelease", "OscBvolDecay", "OscBvolRelease",
            "OscCpitchDecay", "OscCpitchRelease", "OscCvolDecay", "OscCvolRelease" },
          5, 79336, 250 },
        { { "AAAmpSustain", "AAFilterSustain", "OscApitchSustain", "OscAvolSustain", "OscBpitchSustain",
            "OscBvolSustain", "OscCpitchSustain", "OscCvolSustain" },
          0, 1, 0.7 },
        { { "AAAmpLoop", "AAFilterLoop", "OscApitchLoop", "OscAvolLoop", "OscBpitchLoop", "OscBvolLoop",
            "OscCpitchLoop", "OscCvolLoop" },
          0, 1, 0 },
        { { "ampGate", "filterGate", "oscApitchGate", "oscAvolGate", "oscBpitchGate", "oscBvolGate", "oscCpitchGate",
            "oscCvolGate" },
          0, 1, 0.666667 },
        { { "ampBPM", "filterBPM", "oscApitchBPM", "oscAvolBPM", "oscBpitchBPM", "oscBvolBPM", "oscCpitchBPM",
            "oscCvolBPM" },
          0, 1, 1 },
        { { "midiBPM" }, 1, 999, 0 },
        { { "AAFilterAmount" }, -99, 99, 0 },
        { { "OscApitchAmount", "OscBpitchAmount", "OscCpitchAmount" }, -24, 24, 0 },
        { { "OscAvolAmount", "OscBvolAmount", "OscCvolAmount" }, -100, 100, 0 },
        { { "AACutoff" }, 30, 22000, 22000 },
        { { "AAHighpass" }, 30, 22000, 30 },
        { { "AARes", "AACombo" }, 0, 1, 0 },
        { { "AASlope" }, 12, 24, 12 },
        { { "AAKey" }, 0, 100, 0 },
        { { "AAGain" }, -70, 12, 0 },
        { { "Drive" }, 0, 1, 0 },
        { { "AAOscApitch", "OscBpitch", "OscCpitch" }, -24, 24, 0 },
        { { "AAOscAfine", "OscBfine", "OscCfine" }, -1, 1, 0 },
        { { "AAOscAwidth", "OscBwidth", "OscCwidth", "AAOscAlfoShape", "OscBlfoShape", "OscClfoShape" }, 0, 1, 0 },
        { { "AAOscApulse", "OscBpulse", "OscCpulse", "AAOscAamount", "OscBamount", "OscCamount" }, 0, 100, 0 },
        { { "AAOscAspeed", "OscBspeed", "OscCspeed" }, 0.002, 1000, 1 },
        { { "AAOscAspeedSync", "OscBspeedSync", "OscCspeedSync" }, 0, 1, 0 },
        { { "AAOscAvol" }, -70, 0, 0 },
        { { "OscBvol", "OscCvol" }, -70, 0, -70 },
        { { "OscApan", "OscBpan", "OscCpan" }, -1, 1, 0 },
        { { "AAGlide", "GlideB", "GlideC" }, 0, 480000, 0 },
        { { "AALegato", "LegatoB", "LegatoC", "AADetune", "DetuneB", "DetuneC" }, 0, 1, 0 },
        { { "AAGlideSync", "GlideSyncB", "GlideSyncC" }, 0, 1000, 0 },
        { { "AAOscASync", "OscBSync", "OscCSync", "AAPolo" }, 0, 1, 0 },
        { { "AAThemes" }, 0, 1000, 0 },
        { voices("note"), 0, 127, 0 },
        { voices("vel"), 0, 127, 0 },
        { { "pitchWheel" }, -1, 1, 0 },
        { { "oscSync", "oscBSync", "oscCSync" }, 0, 1, 0 },
        { { "ymidiB" }, 0, 127, 0 },
    };
    return table;
}

using ParameterTable = EngineTest;

TEST_F(ParameterTable, HoldsEveryNameOnceInStrictByteOrder)
{
    // Both the static count and the instance's count must be 156. ASSERT stops the test on a
    // mismatch, so the loops below never index past the table.
    ASSERT_EQ(SynthEngine::numParams(), 156);
    ASSERT_EQ(engine->paramCount, 156);
    // Each adjacent pair must compare strictly less, so the whole list is ascending and has no
    // repeated name.
    for (int32_t i = 1; i < 156; ++i)
        EXPECT_LT(std::strcmp(SynthEngine::getParameterName(engine, i - 1), SynthEngine::getParameterName(engine, i)), 0)
            << "at " << i;

    // Counts each expected name across all rows. 156 distinct keys means the rows name as many
    // distinct parameters as the engine has. A name found in the engine but not in rows is
    // inserted by operator[] with count 0 and fails the check.
    std::map<std::string, int> seen;
    for (const Row& row : rows())
        for (const std::string& name : row.names)
            ++seen[name];
    EXPECT_EQ(seen.size(), 156u);
    for (int32_t i = 0; i < 156; ++i)
        EXPECT_EQ(seen[SynthEngine::getParameterName(engine, i)], 1) << SynthEngine::getParameterName(engine, i);
}

TEST_F(ParameterTable, NamesSitAtTheIndicesTheProcessorReliesOn)
{
    const std::pair<int32_t, const char*> fixed[] = {
        { 0, "AAAmpAttack" }, { 20, "AAOscASync" }, { 21, "AAOscAamount" }, { 101, "OscCwidth" }, { 102, "ampBPM" },
        { 106, "midiBPM" },   { 107, "noteA" },     { 121, "noteO" },       { 122, "noteZZZ" },   { 138, "pitchWheel" },
        { 139, "velA" },      { 154, "velZZZ" },    { 155, "ymidiB" },
    };
    // Each pinned index must hold exactly the listed name.
    for (const auto& [index, name] : fixed)
        EXPECT_STREQ(SynthEngine::getParameterName(engine, index), name);

    // The host-fed names are exactly those that begin with an upper-case letter.
    for (int32_t i = 0; i < 156; ++i)
        EXPECT_EQ(i <= 101, std::isupper(static_cast<unsigned char>(SynthEngine::getParameterName(engine, i)[0])) != 0)
            << i;
}

TEST_F(ParameterTable, EveryRowHasItsRangeAndDefault)
{
    for (const Row& row : rows())
        for (const std::string& name : row.names)
        {
            // The name must resolve to a non-negative index before it is used to read
            // engine->params.
            const int32_t i = indexOf(name);
            ASSERT_GE(i, 0);
            const EngineParamInfo& info = engine->params[i];
            EXPECT_EQ(info.minimum, row.minimum) << name;
            EXPECT_EQ(info.maximum, row.maximum) << name;
            EXPECT_EQ(info.defaultValue, row.defaultValue) << name;
            // Straight after the fixture's setup, each parameter's live value must already equal
            // its default.
            EXPECT_EQ(get(i), row.defaultValue) << name;
            EXPECT_EQ(SynthEngine::getParameterMin(engine, i), row.minimum) << name;
            EXPECT_EQ(SynthEngine::getParameterMax(engine, i), row.maximum) << name;

            // These metadata fields hold the same values for every parameter, whatever its row.
            EXPECT_STREQ(info.units, "") << name;
            EXPECT_EQ(info.defaultHandle, nullptr);
            EXPECT_EQ(info.hasInputRange, 0);
            EXPECT_EQ(info.hasRange, 1);
            EXPECT_EQ(info.inputLow, 0.0);
            EXPECT_EQ(info.inputHigh, 1.0);
            EXPECT_EQ(info.valueKind, 0);
            EXPECT_EQ(info.scaleExponent, 0.0);

            // midiBPM defaults to 0 while its range starts at 1, so the default-inside-range check
            // cannot hold for it.
            if (name != "midiBPM") // the one default that lies below its minimum
            {
                EXPECT_GE(info.defaultValue, info.minimum) << name;
                EXPECT_LE(info.defaultValue, info.maximum) << name;
            }
        }
}
} // namespace
