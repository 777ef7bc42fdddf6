#include "DelayBuffer.h"
#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct DelayBufferTest : ::testing::Test
{
    TestAllocator memory;
    DelayBuffer buffer {};

    void SetUp() override { ASSERT_TRUE(DelayBuffer::reset(buffer, memory.hooks())); }
    void TearDown() override { DelayBuffer::release(buffer, memory.hooks()); }

    // One engine frame: write x at the current position, then advance.
    void frame(double x)
    {
        DelayBuffer::write(buffer, x);
        DelayBuffer::step(buffer);
    }
};

TEST_F(DelayBufferTest, StartsSilentWithTheRingSet)
{
    EXPECT_EQ(buffer.length, 131072);
    EXPECT_EQ(buffer.wrapMask, 131071);
    EXPECT_EQ(buffer.maxDelay, 88200);
    EXPECT_EQ(buffer.readIndex, 0);
    EXPECT_EQ(buffer.writeIndex, 0);
    EXPECT_EQ(memory.allocations, 2); // the block and its samples
    for (double delay : { 0.0, 1.0, 2.5, 88200.0 })
        EXPECT_EQ(DelayBuffer::read(buffer, delay), 0.0);
}

TEST_F(DelayBufferTest, ReadsInterpolateBehindTheCurrentFrame)
{
    frame(3.0); // two frames back
    frame(8.0); // one frame back
    EXPECT_EQ(DelayBuffer::read(buffer, 1.0), 8.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 0.0), 8.0); // clamped to 1 once a write lies behind
    EXPECT_EQ(DelayBuffer::read(buffer, 2.0), 3.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.5), 8.0 * 0.5 + 3.0 * 0.5);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.25), (8.0 - 3.0) * 0.75 + 3.0);
    EXPECT_EQ(DelayBuffer::read(buffer, -7.0), 8.0); // negative delays read at the lower bound
}

TEST_F(DelayBufferTest, ZeroDelayReadsTheCurrentPositionOnlyWhileItHoldsThisFramesWrite)
{
    frame(1.0);
    DelayBuffer::write(buffer, 5.0); // R == W now
    EXPECT_EQ(DelayBuffer::read(buffer, 0.0), 5.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.0), 1.0);
}

TEST_F(DelayBufferTest, LongDelaysAreClampedAndNonFiniteOnesAreDefined)
{
    frame(4.0);
    for (int i = 0; i < 88199; ++i)
        frame(0.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 88200.0), 4.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1e9), 4.0);
    EXPECT_EQ(DelayBuffer::read(buffer, std::numeric_limits<double>::infinity()), 4.0);
    EXPECT_EQ(DelayBuffer::read(buffer, -std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(DelayBuffer::read(buffer, std::nan("")), 0.0);
}

TEST_F(DelayBufferTest, StepWrapsAtTheRingLength)
{
    for (int i = 0; i < 131071; ++i)
        DelayBuffer::step(buffer);
    EXPECT_EQ(buffer.readIndex, 131071);
    frame(2.0);
    EXPECT_EQ(buffer.readIndex, 0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.0), 2.0); // read across the wrap
}

TEST_F(DelayBufferTest, AdvancingIsSteppingFrameByFrame)
{
    for (const int32_t start : { 0, 5, 131000, 131071 })
        for (const int32_t frames : { 0, 1, 71, 72, 131072, 300000 })
        {
            DelayBuffer stepped = buffer;
            stepped.readIndex = start;
            DelayBuffer advanced = stepped;
            for (int32_t i = 0; i < frames; ++i)
                DelayBuffer::step(stepped);
            DelayBuffer::advance(advanced, frames);
            EXPECT_EQ(advanced.readIndex, stepped.readIndex) << start << " + " << frames;
        }
}

TEST_F(DelayBufferTest, LaterResetsClearWithoutAllocating)
{
    frame(1.0);
    frame(2.0);
    ASSERT_TRUE(DelayBuffer::reset(buffer, memory.hooks()));
    EXPECT_EQ(memory.allocations, 2);
    EXPECT_EQ(buffer.readIndex, 0);
    EXPECT_EQ(buffer.writeIndex, 0);
    for (int i = 0; i < buffer.length; ++i)
        ASSERT_EQ(buffer.samples[i], 0.0) << i;
}

TEST(DataBlock, ResizeKeepsContentAndClearsOnSameSize)
{
    TestAllocator memory;
    DataBlock block { 0, 0, nullptr, 0.0 };
    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 8));
    EXPECT_EQ(block.frames, 8);
    EXPECT_EQ(block.channels, 1);
    for (int i = 0; i < 8; ++i)
        block.samples[i] = i + 1;

    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 4)); // shrink keeps the first frames
    EXPECT_EQ(block.frames, 4);
    EXPECT_EQ(block.samples[3], 4.0);

    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 6)); // grow pads with silence
    EXPECT_EQ(block.samples[3], 4.0);
    EXPECT_EQ(block.samples[5], 0.0);

    const int before = memory.allocations;
    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 6)); // same size: cleared in place
    EXPECT_EQ(memory.allocations, before);
    EXPECT_EQ(block.samples[3], 0.0);

    memory.hooks().deallocate(memory.hooks().context, block.samples);
    EXPECT_EQ(memory.bytesHeld, 0);
}

TEST(DataBlock, ResizeKeepsTheFirstChannelOfInterleavedFrames)
{
    TestAllocator memory;
    DataBlock block { 0, 0, nullptr, 0.0 };
    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 6));
    block.frames = 3;
    block.channels = 2;
    for (int i = 0; i < 6; ++i)
        block.samples[i] = i;
    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 4));
    EXPECT_EQ(block.channels, 1);
    EXPECT_EQ(block.samples[0], 0.0);
    EXPECT_EQ(block.samples[1], 2.0);
    EXPECT_EQ(block.samples[2], 4.0);
    EXPECT_EQ(block.samples[3], 0.0);
    memory.hooks().deallocate(memory.hooks().context, block.samples);
}

TEST(DataBlock, FailedAllocationsFallBackAndStopAfterFourFrames)
{
    TestAllocator memory;
    std::vector<std::size_t> asked;
    memory.refuse = [&](std::size_t bytes, int) {
        asked.push_back(bytes);
        return true;
    };
    DataBlock block { 0, 0, nullptr, 0.0 };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(resizeDataBuffer(memory.hooks(), block, 131072));
    const std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(asked, (std::vector<std::size_t> { 131072 * 8, 512 * 8, 4 * 8 }));
    EXPECT_EQ(block.samples, nullptr);
    EXPECT_EQ(block.frames, 0);
    EXPECT_EQ(messages, "allocating [data]: out of memory\n"
                        "allocating [data]: out of memory\n"
                        "allocating [data]: out of memory\n");
}

TEST(DataBlock, HugeRequestsAreConstrained)
{
    TestAllocator memory;
    std::size_t firstAsk = 0;
    memory.refuse = [&](std::size_t bytes, int attempt) {
        if (attempt == 0)
            firstAsk = bytes;
        return true; // do not really take 256 MiB
    };
    DataBlock block { 0, 0, nullptr, 0.0 };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    resizeDataBuffer(memory.hooks(), block, 40000000);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: constraining [data] to < 256MB\n");
    EXPECT_EQ(firstAsk, std::size_t { 33554432 } * 8);
}
} // namespace
