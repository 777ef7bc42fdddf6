// The engine's phrases against the reference file of what the engine gave
// for them, with the voices run one by one and in lanes of each width the
// processor has: every perform result the same, and every stored sample
// within 1e-9. Built with the C library's maths functions (as the reference
// was), every output bit the same. And the same phrases with the delay
// lines kept the plain way, bit for bit.
#include "Phrases.h"

#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
class ReferencePhrases : public testing::TestWithParam<int32_t>
{
};

TEST_P(ReferencePhrases, RenderAsTheReferenceHasThem)
{
    if (GetParam() > voice_lanes::widestPath())
        GTEST_SKIP() << "this processor has no lanes of " << GetParam();

    std::vector<reference::Stored> expected;
    ASSERT_TRUE(reference::read(QUELBAR_REFERENCE_FILE, expected)) << QUELBAR_REFERENCE_FILE;

    const std::vector<reference::Rendered> rendered = reference::renderAll(GetParam());
    ASSERT_EQ(rendered.size(), expected.size());

    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const reference::Rendered& r = rendered[i];
        const reference::Stored& e = expected[i];
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.name, e.name);
        ASSERT_EQ(r.left.size(), e.frames);
        EXPECT_EQ(reference::hashCodes(r), e.codesHash);

        // Every stored frame within 1e-9; the first one that is not, shown.
        const reference::Stored now = reference::summarise(r);
        ASSERT_EQ(now.left.size(), e.left.size());
        ASSERT_EQ(now.right.size(), e.right.size());
        double largest = 0.0;
        for (size_t k = 0; k < e.left.size(); ++k)
        {
            ASSERT_NEAR(now.left[k], e.left[k], 1e-9) << "left, frame " << k * reference::stride;
            ASSERT_NEAR(now.right[k], e.right[k], 1e-9) << "right, frame " << k * reference::stride;
            largest = std::max({ largest, std::fabs(now.left[k] - e.left[k]), std::fabs(now.right[k] - e.right[k]) });
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", largest);
        RecordProperty("largestDifference" + std::to_string(i), text);

#if defined(QUELBAR_LIBRARY_MATHS)
        EXPECT_EQ(now.outputHash, e.outputHash) << "not bit for bit";
#endif
    }
}

// The delay lines kept as the engine keeps them (rings as long as the taps
// reach; a shifter that did not write its lines for some frames clears what
// they passed when it next runs) against the plain way (the longest rings,
// a 0.0 written into every line not written, frame by frame): every bit and
// every perform result the same, in every phrase.
TEST_P(ReferencePhrases, SoundAsWithTheLinesKeptThePlainWay)
{
    if (GetParam() > voice_lanes::widestPath())
        GTEST_SKIP() << "this processor has no lanes of " << GetParam();

    const std::vector<reference::Rendered> kept = reference::renderAll(GetParam());
    const std::vector<reference::Rendered> plain = reference::renderAll(GetParam(), true);
    ASSERT_EQ(kept.size(), plain.size());
    for (size_t i = 0; i < kept.size(); ++i)
    {
        SCOPED_TRACE(kept[i].name);
        EXPECT_EQ(kept[i].codes, plain[i].codes);
        EXPECT_EQ(reference::hashOutput(kept[i]), reference::hashOutput(plain[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(VoicePaths, ReferencePhrases,
                         testing::Values(voice_lanes::scalar, voice_lanes::sse2, voice_lanes::avx2, voice_lanes::avx512),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == voice_lanes::scalar ? std::string("OneByOne")
                                                                      : "Lanes" + std::to_string(info.param);
                         });
} // namespace
