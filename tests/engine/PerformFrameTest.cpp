/*
 * Tests perform's contract at the level of a block. A zero-length call resets the block state and
 * the sample period, idle voices give exact silence while the delay rings advance, and a missing
 * buffer gives error 101. That error stays until resetState is called. Outputs are pre-filled with
 * 9.0, so any frame perform leaves untouched still reads 9.0 afterwards.
 */
#include "EngineFixture.h"

#include <vector>

namespace
{
struct PerformFrame : EngineTest
{
    std::vector<double> in = std::vector<double>(256, 0.0);
    // 9.0 marks frames that perform did not write.
    std::vector<double> left = std::vector<double>(256, 9.0);
    std::vector<double> right = std::vector<double>(256, 9.0);

    int32_t render(int32_t frames, bool withInput = true)
    {
        // With withInput false, the single input pointer is null, which perform treats as a
        // missing buffer.
        double* inputs[] = { withInput ? in.data() : nullptr };
        double* outputs[] = { left.data(), right.data() };
        return SynthEngine::perform(engine, inputs, outputs, frames);
    }
};

TEST_F(PerformFrame, ZeroFramesWritesNothing)
{
    // invRate is set to a wrong value first, to show that even a zero-frame call sets it back to
    // 1/44100.
    engine->invRate = 0.5;
    EXPECT_EQ(render(0), 0);
    EXPECT_EQ(engine->blockLength, 0);
    EXPECT_EQ(engine->loopBudget, 0);
    EXPECT_EQ(engine->invRate, 1.0 / 44100.0);
    EXPECT_EQ(left[0], 9.0);
}

TEST_F(PerformFrame, IdleVoicesGiveExactSilenceWhileTheDelaysAdvance)
{
    EXPECT_EQ(render(200), 0);
    EXPECT_EQ(engine->blockLength, 200);
    // The budget is 100000 per frame less one per frame: 200 × 100000 − 200 = 19,999,800.
    EXPECT_EQ(engine->loopBudget, 200 * 100000 - 200);
    for (int f = 0; f < 200; ++f)
    {
        ASSERT_EQ(left[f], 0.0);
        ASSERT_EQ(right[f], 0.0);
    }
    EXPECT_EQ(left[200], 9.0);
    for (const DelayBuffer& d : engine->delays)
        EXPECT_EQ(d.readIndex, 200);
}

TEST_F(PerformFrame, MissingBuffersAreAStickyError)
{
    EXPECT_EQ(render(16, false), 101);
    EXPECT_EQ(left[0], 9.0);
    // The error persists, so even a valid call writes nothing and returns 101 until resetState.
    EXPECT_EQ(render(16), 101); // sticky, even with every pointer set
    EXPECT_EQ(left[0], 9.0);
    EXPECT_EQ(engine->blockLength, 16);

    SynthEngine::resetState(engine);
    EXPECT_EQ(render(16), 0);
    EXPECT_EQ(left[0], 0.0);
}

TEST_F(PerformFrame, ProcessRendersWhateverTheChannelCounts)
{
    double* inputs[] = { in.data() };
    double* outputs[] = { left.data(), right.data() };
    // Zero input and output channel counts still render all 8 frames. Frame 8 keeps its sentinel.
    EXPECT_EQ(SynthEngine::process(engine, inputs, 0, outputs, 0, 8), 0);
    EXPECT_EQ(left[7], 0.0);
    EXPECT_EQ(left[8], 9.0);
}

TEST_F(PerformFrame, VeryLongBlocksGetABudgetThatFits)
{
    // 30000 × 100000 = 3,000,000,000 exceeds the 32-bit maximum of 2,147,483,647. The budget still
    // has to come out positive, and the whole block must be written.
    std::vector<double> longIn(30000), longLeft(30000, 9.0), longRight(30000, 9.0);
    double* inputs[] = { longIn.data() };
    double* outputs[] = { longLeft.data(), longRight.data() };
    EXPECT_EQ(SynthEngine::perform(engine, inputs, outputs, 30000), 0);
    EXPECT_EQ(longLeft[29999], 0.0);
    EXPECT_GT(engine->loopBudget, 0);
}
} // namespace
