/*
 * Tests that CBlockBuilder lays out one block image: payloads added with AddFrame and AddAudio are
 * packed after the header, each gets a table row, and the footer counts them per channel. Finish
 * returns a kBlockSize image and empties the builder. The helpers parse the header, the footer and
 * table rows back from their fixed offsets, so each check reads the block as a reader of the image
 * would. Raw entries and the Override calls put values into the image that the normal path would
 * not produce, and they hold only until the next Finish.
 */
#include "tools/simulator/CBlockBuilder.h"

#include <vector>

#include <gtest/gtest.h>

namespace orvel::sim {
namespace {

// Reads row i of the frame table through a span fixed at kEntrySize, so i must lie inside the
// table for the view to stay within the image.
FrameEntry FrameAt(const std::vector<std::uint8_t>& image, int i)
{
    return ParseFrameEntry(std::span<const std::uint8_t, kEntrySize>(image.data() + kFrameTableOffset + kEntrySize * i,
                                                                     kEntrySize));
}

AudioEntry AudioAt(const std::vector<std::uint8_t>& image, int i)
{
    return ParseAudioEntry(std::span<const std::uint8_t, kEntrySize>(image.data() + kAudioTableOffset + kEntrySize * i,
                                                                     kEntrySize));
}

BlockHeader HeaderOf(const std::vector<std::uint8_t>& image)
{
    return ParseBlockHeader(std::span<const std::uint8_t, kBlockHeaderSize>(image.data(), kBlockHeaderSize));
}

BlockFooter FooterOf(const std::vector<std::uint8_t>& image)
{
    return ParseBlockFooter(std::span<const std::uint8_t, kFooterSize>(image.data() + kFooterOffset, kFooterSize));
}

TEST(CBlockBuilderTest, FinishWritesHeaderTablesAndFooter)
{
    CBlockBuilder b;
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5};
    const std::vector<std::uint8_t> chunk(100, 7);
    // Payloads are placed in the order of the Add calls, across both tables: frame 0, then the
    // audio chunk, then frame 1. The offset checks below trace this order.
    ASSERT_TRUE(b.AddFrame(3, 32, EventFlags::Motion, 1000, 250, payload));
    ASSERT_TRUE(b.AddAudio(5, 990, 10, chunk));   // audio is the earliest entry
    ASSERT_TRUE(b.AddFrame(15, 33, EventFlags::Normal, 1002, 999, payload));

    const std::vector<std::uint8_t> image = b.Finish();
    ASSERT_EQ(image.size(), kBlockSize);
    EXPECT_TRUE(b.IsEmpty());

    const BlockHeader h = HeaderOf(image);
    // startTime 990 comes from the audio entry rather than from the first frame added, and endTime
    // 1002 comes from the last frame.
    EXPECT_EQ(h.inUse, 1u);
    EXPECT_EQ(h.startTime, 990);
    EXPECT_EQ(h.endTime, 1002);

    const FrameEntry f0 = FrameAt(image, 0);
    EXPECT_EQ(f0.channel, 3);
    EXPECT_EQ(f0.frameType, 32);
    EXPECT_EQ(f0.eventFlags, EventFlags::Motion);
    EXPECT_EQ(f0.time, 1000);
    EXPECT_EQ(f0.milliseconds, 250);
    EXPECT_EQ(f0.offset, kBlockHeaderSize);   // payloads start right after the header
    EXPECT_EQ(f0.size, payload.size());
    // Byte 4 of the payload is 5, so the payload was copied to the offset the entry names.
    EXPECT_EQ(image[f0.offset + 4], 5);

    const AudioEntry a0 = AudioAt(image, 0);
    EXPECT_EQ(a0.channel, 5);
    EXPECT_EQ(a0.offset, f0.offset + payload.size());
    EXPECT_EQ(a0.size, chunk.size());
    EXPECT_EQ(FrameAt(image, 1).offset, a0.offset + chunk.size());

    const BlockFooter ft = FooterOf(image);
    // Counts are kept per channel and per table: channels 3 and 15 hold one frame each, and
    // channel 5 holds one audio chunk.
    EXPECT_EQ(ft.frameCounts[3], 1);
    EXPECT_EQ(ft.frameCounts[15], 1);
    EXPECT_EQ(ft.audioCounts[5], 1);
    EXPECT_EQ(ft.frameTotal, 2);
    EXPECT_EQ(ft.audioTotal, 1);
}

TEST(CBlockBuilderTest, RefusesEntriesWhenTablesOrPayloadAreaAreFull)
{
    const std::vector<std::uint8_t> small(4, 1);
    CBlockBuilder frames;
    // Fills the frame table to capacity, spreading rows over the channels with i % kChannelCount.
    // The next frame is refused even though payload space remains.
    for (int i = 0; i < kFrameTableCapacity; ++i)
        ASSERT_TRUE(frames.AddFrame(i % kChannelCount, 33, 16, 100, 0, small));
    EXPECT_FALSE(frames.AddFrame(0, 33, 16, 100, 0, small));
    EXPECT_TRUE(frames.AddAudio(0, 100, 0, small));   // the audio table is separate

    CBlockBuilder audio;
    for (int i = 0; i < kAudioTableCapacity; ++i)
        ASSERT_TRUE(audio.AddAudio(0, 100, 0, small));
    EXPECT_FALSE(audio.AddAudio(0, 100, 0, small));

    // The payload area holds 0x1F55A0 bytes: exactly four frames of a quarter each.
    const std::vector<std::uint8_t> quarter((kFrameTableOffset - kBlockHeaderSize) / 4, 2);
    CBlockBuilder area;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(area.AddFrame(0, 32, 16, 100, 0, quarter));
    // Four quarters leave exactly zero bytes, so even a 4-byte frame or audio chunk is refused,
    // and the refused frame is not counted.
    EXPECT_EQ(area.PayloadSpace(), 0u);
    EXPECT_FALSE(area.AddFrame(0, 33, 16, 100, 0, small));
    EXPECT_FALSE(area.AddAudio(0, 100, 0, small));
    EXPECT_EQ(area.FrameCount(), 4);
}

TEST(CBlockBuilderTest, RawEntriesAndOverridesGoIntoTheImageAsGiven)
{
    CBlockBuilder b;
    // AddRawFrameEntry writes the entry as given: channel 16, frame type 99 and this offset and
    // size reach the image unchanged, even though IsValid rejects the result.
    FrameEntry odd;
    odd.channel = 16;
    odd.frameType = 99;
    odd.time = 0;
    odd.offset = 0x1F55AC;
    odd.size = 0x5BE00;
    ASSERT_TRUE(b.AddRawFrameEntry(odd));
    // A start time after the end time, in-use 7 and totals unrelated to the tables are written as
    // set, not recomputed from the entries.
    b.OverrideTimes(500, 400);
    b.OverrideInUse(7);
    b.OverrideTotals(3000, 200);
    const std::vector<std::uint8_t> image = b.Finish();

    const FrameEntry e = FrameAt(image, 0);
    EXPECT_EQ(e.channel, 16);
    EXPECT_EQ(e.frameType, 99);
    EXPECT_EQ(e.offset, 0x1F55ACu);
    EXPECT_FALSE(e.IsValid());
    const BlockHeader h = HeaderOf(image);
    EXPECT_EQ(h.inUse, 7u);
    EXPECT_EQ(h.startTime, 500);
    EXPECT_EQ(h.endTime, 400);
    const BlockFooter f = FooterOf(image);
    EXPECT_EQ(f.frameTotal, 3000);
    EXPECT_EQ(f.audioTotal, 200);
    for (int c = 0; c < kChannelCount; ++c)
        EXPECT_EQ(f.frameCounts[c], 0);   // channel 16 has no count of its own

    // Overrides last for one block only.
    ASSERT_TRUE(b.AddFrame(0, 32, 16, 1234, 0, std::vector<std::uint8_t>(8, 1)));
    const BlockHeader next = HeaderOf(b.Finish());
    EXPECT_EQ(next.inUse, 1u);
    EXPECT_EQ(next.startTime, 1234);
}

} // namespace
} // namespace orvel::sim
