/*
 * Tests a delay line on a power-of-two ring of doubles, and the sample block beneath it, with
 * every allocation going through a counting TestAllocator's hooks. A line is built by createRing
 * then moveToRing, and is given back by release. In between, each engine frame writes at the
 * current position and steps, and read looks a fractional number of frames behind it with linear
 * interpolation and clamped delays. advance, reset, writeSilence and a move to a ring of another
 * size must each leave the line as plain frame-by-frame steps would.
 */
#include "DelayBuffer.h"
#include "TestAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A line on a ring of its own, the longest there is.
struct DelayBufferTest : ::testing::Test
{
    TestAllocator memory;
    DelayBuffer buffer {};

    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, so moveToRing never gets a null
        // ring.
        DataBlock* ring = DelayBuffer::createRing(memory.hooks(), DelayBuffer::longestRing);
        ASSERT_NE(ring, nullptr);
        DelayBuffer::moveToRing(buffer, ring, memory.hooks());
    }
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
    // wrapMask is length minus one, so a position wraps with a bitwise and; the longest delay,
    // 88200, fits inside the ring.
    EXPECT_EQ(buffer.length, 131072);
    EXPECT_EQ(buffer.wrapMask, 131071);
    EXPECT_EQ(buffer.maxDelay, 88200);
    EXPECT_EQ(buffer.readIndex, 0);
    EXPECT_EQ(buffer.writeIndex, 0);
    // Later tests compare against this count of two to show that no further allocation happened.
    EXPECT_EQ(memory.allocations, 2); // the block and its samples
    for (double delay : { 0.0, 1.0, 2.5, 88200.0 })
        EXPECT_EQ(DelayBuffer::read(buffer, delay), 0.0);
}

TEST_F(DelayBufferTest, ReadsInterpolateBehindTheCurrentFrame)
{
    frame(3.0); // two frames back
    frame(8.0); // one frame back
    // After frame(3) and frame(8) the read index is 2, so delay 1 reads slot 1 (8.0) and delay 2
    // reads slot 0 (3.0).
    EXPECT_EQ(DelayBuffer::read(buffer, 1.0), 8.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 0.0), 8.0); // clamped to 1 once a write lies behind
    EXPECT_EQ(DelayBuffer::read(buffer, 2.0), 3.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.5), 8.0 * 0.5 + 3.0 * 0.5);
    // Delay 1.25 lies a quarter of the way from the 8.0 toward the 3.0: 8 − 0.25 × 5 = 6.75.
    EXPECT_EQ(DelayBuffer::read(buffer, 1.25), (8.0 - 3.0) * 0.75 + 3.0);
    EXPECT_EQ(DelayBuffer::read(buffer, -7.0), 8.0); // negative delays read at the lower bound
}

TEST_F(DelayBufferTest, ZeroDelayReadsTheCurrentPositionOnlyWhileItHoldsThisFramesWrite)
{
    frame(1.0);
    DelayBuffer::write(buffer, 5.0); // R == W now
    // Without the step, the write sits at the read position, so delay 0 reads it unclamped while
    // delay 1 still gives the previous frame's 1.0.
    EXPECT_EQ(DelayBuffer::read(buffer, 0.0), 5.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1.0), 1.0);
}

TEST_F(DelayBufferTest, LongDelaysAreClampedAndNonFiniteOnesAreDefined)
{
    frame(4.0);
    for (int i = 0; i < 88199; ++i)
        frame(0.0);
    // The 4.0 lies exactly maxDelay frames back, so every larger delay, infinity included, is
    // clamped onto it.
    EXPECT_EQ(DelayBuffer::read(buffer, 88200.0), 4.0);
    EXPECT_EQ(DelayBuffer::read(buffer, 1e9), 4.0);
    EXPECT_EQ(DelayBuffer::read(buffer, std::numeric_limits<double>::infinity()), 4.0);
    // Minus infinity clamps to the low bound like -7 did, and NaN yields no NaN; the newest frames
    // hold zeros, so both read 0.0.
    EXPECT_EQ(DelayBuffer::read(buffer, -std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(DelayBuffer::read(buffer, std::nan("")), 0.0);
}

TEST_F(DelayBufferTest, StepWrapsAtTheRingLength)
{
    // The write in frame(2) lands in slot 131071 and the step masks 131072 back to 0, so delay 1
    // from slot 0 reads slot 131071.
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
            // Only readIndex is compared: a start at the last slot and counts of a whole ring and
            // more check the wrapping, and 0 frames must leave the position as it was.
            DelayBuffer stepped = buffer;
            stepped.readIndex = start;
            DelayBuffer advanced = stepped;
            for (int32_t i = 0; i < frames; ++i)
                DelayBuffer::step(stepped);
            DelayBuffer::advance(advanced, frames);
            EXPECT_EQ(advanced.readIndex, stepped.readIndex) << start << " + " << frames;
        }
}

TEST_F(DelayBufferTest, ResetsClearWithoutAllocating)
{
    for (int i = 0; i < 1500; ++i)
        frame(1.0 + i);
    // reset zeros all length samples and both indexes, and the count stays at SetUp's two.
    DelayBuffer::reset(buffer);
    EXPECT_EQ(memory.allocations, 2);
    EXPECT_EQ(buffer.readIndex, 0);
    EXPECT_EQ(buffer.writeIndex, 0);
    for (int i = 0; i < buffer.length; ++i)
        ASSERT_EQ(buffer.samples[i], 0.0) << i;
}

TEST(DelayRing, IsTheShortestPowerOfTwoAboveTheReach)
{
    struct Case
    {
        double reach;
        int32_t length;
    };
    // Strictly above: 1023.9 gives 1024 but 1024.0 gives 2048. Zero, negative and NaN reaches get
    // the 1024 floor, and 88200 and beyond are capped at 131072.
    for (const Case c : { Case { 0.0, 1024 }, Case { -5.0, 1024 }, Case { std::nan(""), 1024 }, Case { 1023.9, 1024 },
                          Case { 1024.0, 2048 }, Case { 4410.000000000001, 8192 }, Case { 4800.0, 8192 },
                          Case { 9600.0, 16384 }, Case { 19200.0, 32768 }, Case { 65536.0, 131072 },
                          Case { 88200.0, 131072 }, Case { 1e300, 131072 }, Case { HUGE_VAL, 131072 } })
        EXPECT_EQ(DelayBuffer::ringFor(c.reach), c.length) << c.reach;
}

// A line of `length` samples after `frames` frames of writes 1, 2, 3, ...
struct SmallLine
{
    TestAllocator memory;
    DelayBuffer line {};

    // After f frames, the sample at delay d is f − d + 1.
    SmallLine(int32_t length, int32_t frames)
    {
        DelayBuffer::moveToRing(line, DelayBuffer::createRing(memory.hooks(), length), memory.hooks());
        for (int32_t f = 0; f < frames; ++f)
        {
            DelayBuffer::write(line, 1.0 + f);
            DelayBuffer::step(line);
        }
    }
    ~SmallLine() { DelayBuffer::release(line, memory.hooks()); }
};

// Compares ringSize(a) samples, the ring's actual size, which differs from the length field once a
// line has moved rings.
bool sameRing(const DelayBuffer& a, const DelayBuffer& b)
{
    return a.wrapMask == b.wrapMask && a.readIndex == b.readIndex && a.writeIndex == b.writeIndex
        && std::memcmp(a.samples, b.samples, sizeof(double) * static_cast<size_t>(DelayBuffer::ringSize(a))) == 0;
}

// Frames without a write, then writeSilence, leave the line as the same
// frames with a 0.0 written in each would: from every position and for
// pauses shorter and longer than the ring.
TEST(DelayRing, WritingSilenceIsWritingZerosFrameByFrame)
{
    for (const int32_t start : { 0, 700, 1023, 5000 })
        for (const int32_t frames : { 1, 2, 511, 512, 513, 1000, 1023, 1024, 1025, 3000 })
        {
            // A start of 5000 has already wrapped the 1024 ring, and pauses of 1024 frames and
            // more cover all of it.
            SmallLine plain(1024, start), silenced(1024, start);
            for (int32_t f = 0; f < frames; ++f)
            {
                DelayBuffer::write(plain.line, 0.0);
                DelayBuffer::step(plain.line);
            }
            // writeSilence gets the position that advance reached, plus the pause length. It must
            // zero the frames behind that position and leave writeIndex where the plain writes
            // left it.
            DelayBuffer::advance(silenced.line, frames);
            DelayBuffer::writeSilence(silenced.line, silenced.line.readIndex, frames);
            EXPECT_TRUE(sameRing(plain.line, silenced.line)) << start << " + " << frames;
        }
}

// What a line held behind its position stays there when it moves to a
// longer or a shorter ring, as far as both reach, and its positions stay;
// the rest of a longer ring is silent.
TEST(DelayRing, MovingToAnotherRingKeepsWhatLiesBehind)
{
    for (const int32_t length : { 1024, 4096 })
    {
        // 5000 frames on a 2048 ring leave writes 2953 to 5000, so expected[back − 1] is 5001 −
        // back.
        SmallLine held(2048, 5000);
        const int32_t before = 2048;
        std::vector<double> expected;
        for (int32_t back = 1; back <= before; ++back)
            expected.push_back(DelayBuffer::read(held.line, back));
        DelayBuffer::moveToRing(held.line, DelayBuffer::createRing(held.memory.hooks(), length), held.memory.hooks());
        EXPECT_EQ(DelayBuffer::ringSize(held.line), length);
        // The length field keeps longestRing while ringSize reports the new ring's size.
        EXPECT_EQ(held.line.length, DelayBuffer::longestRing);
        EXPECT_EQ(held.line.readIndex, 5000);
        EXPECT_EQ(held.line.writeIndex, 4999);
        EXPECT_EQ(DelayBuffer::read(held.line, 1.0), 5000.0);
        const int32_t kept = length < before ? length : before;
        for (int32_t back = 1; back <= kept; ++back)
            ASSERT_EQ(DelayBuffer::read(held.line, back), expected[static_cast<size_t>(back - 1)]) << length << ", " << back;
        // Slots that only the 4096 ring reaches are read directly through the new wrapMask.
        for (int32_t back = before + 1; back <= length; ++back)
            ASSERT_EQ(held.line.samples[(held.line.readIndex - back) & held.line.wrapMask], 0.0) << back;
        // The two allocations of the new ring remain, so moving gave back both of the old ring's.
        EXPECT_EQ(held.memory.allocations - held.memory.releases, 2); // the old ring freed
    }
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
    // Asking for the current size reuses the buffer and zeros it, unlike the resizes before it.
    ASSERT_TRUE(resizeDataBuffer(memory.hooks(), block, 6)); // same size: cleared in place
    EXPECT_EQ(memory.allocations, before);
    EXPECT_EQ(block.samples[3], 0.0);

    // The block owns only its samples buffer, so freeing that buffer brings bytesHeld back to
    // zero.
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
    // The 6 doubles read as frames (0,1), (2,3), (4,5); resizing to 4 keeps 0, 2 and 4 and pads
    // the fourth frame with 0.0.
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

    // A refused 131072-frame request is retried at 512 frames and then at 4, in bytes of 8-byte
    // doubles, and then it gives up, printing one line per refusal.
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
        // attempt 0 is the first request, made after the frame count has been constrained.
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
    // 40000000 frames are cut to 33554432, whose 8-byte samples make 256 MiB, and the warning goes
    // to stdout.
    EXPECT_EQ(firstAsk, std::size_t { 33554432 } * 8);
}
} // namespace
