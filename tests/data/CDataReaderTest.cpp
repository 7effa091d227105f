#include <gtest/gtest.h>

#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "data/CDataReader.h"
#include "data/CInstanceDir.h"
#include "tests/common/HandMadeBackup.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Frame;
using test::MakeBlock;
using test::WriteDataFile;

constexpr std::int32_t kT = 1709625600;   // 2024-03-05 08:00:00 UTC (tests run with TZ=UTC)

using test::Blocks;

std::vector<std::uint8_t> WithFooterCount(std::vector<std::uint8_t> block, int channel, std::uint16_t count)
{
    PutU16(&block[kFooterFrameCounts + 2 * channel], count);
    return block;
}

using CDataReaderTest = test::HandMadeBackup;

TEST_F(CDataReaderTest, BlockLoadsFilterSortAndRefuseARepeat)
{
    sim::CBlockBuilder b;
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(b.AddFrame(2, 32, 16, kT + 5, 500, payload));
    ASSERT_TRUE(b.AddFrame(1, 32, 16, kT + 5, 100, payload));   // same second, earlier milliseconds
    ASSERT_TRUE(b.AddFrame(1, 33, 16, kT + 1, 0, payload));
    ASSERT_TRUE(b.AddRawFrameEntry(FrameEntry{0, 3, 32, 16, kT + 2, 0, 0, 0, 8}));      // offset 0: invalid
    ASSERT_TRUE(b.AddRawFrameEntry(FrameEntry{0, 16, 32, 16, kT + 2, 0, 0, 12, 8}));    // channel 16: invalid
    OpenFiles({{b.Finish()}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    ASSERT_TRUE(reader.IsOpen());

    EXPECT_EQ(reader.LoadBlock(kAllChannels, 0), 0b110);
    EXPECT_TRUE(reader.AllChannelBlock());
    ASSERT_EQ(reader.FrameCount(), 3);
    EXPECT_EQ(reader.GetFrame(0, FrameList::Block).time, kT + 1);
    EXPECT_EQ(reader.GetFrame(1, FrameList::Block).channel, 1);   // kT+5.100 before kT+5.500
    EXPECT_EQ(reader.GetFrame(2, FrameList::Block).channel, 2);
    EXPECT_EQ(reader.GetFrame(3, FrameList::Block).time, 0);       // out of range: all zero
    EXPECT_EQ(reader.LoadBlock(kAllChannels, 0), -1);

    EXPECT_EQ(reader.LoadBlock(1, 0), 0b10);   // one channel: table order, not sorted
    EXPECT_FALSE(reader.AllChannelBlock());
    ASSERT_EQ(reader.FrameCount(), 2);
    EXPECT_EQ(reader.GetFrame(0, FrameList::Block).time, kT + 5);
    EXPECT_EQ(reader.LoadBlock(1, 0), -1);
    EXPECT_EQ(reader.LoadBlock(1, 1), 0);      // beyond the file: free
}

TEST_F(CDataReaderTest, DamagedCountsLoadNothing)
{
    sim::CBlockBuilder over;
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(over.AddFrame(0, 32, 16, kT, 0, payload));
    ASSERT_TRUE(over.AddFrame(0, 32, 16, kT + 1, 0, payload));
    over.OverrideTotals(2049, 0);
    // Channel 4's own count says 0 although the table holds its frames.
    const auto zeroCount = WithFooterCount(MakeBlock({{4, kT + 10}, {4, kT + 11}}), 4, 0);
    OpenFiles({{MakeBlock({{0, kT - 10}, {0, kT - 9}}), over.Finish(), zeroCount}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    EXPECT_EQ(reader.LoadBlock(kAllChannels, 1), 0);
    EXPECT_EQ(reader.FrameCount(), 0);
    EXPECT_EQ(reader.LoadBlock(0, 1), 0);
    EXPECT_EQ(reader.LoadBlock(4, 2), 0);
    EXPECT_EQ(reader.LoadBlock(kAllChannels, 2), 1 << 4);
}

TEST_F(CDataReaderTest, WholeFileChannelLoadStopsAtTheFirstFreeBlock)
{
    OpenFiles({{MakeBlock({{5, kT}, {6, kT + 1}}), MakeBlock({{5, kT + 100}, {5, kT + 101}}),
           MakeBlock({{5, kT + 200}, {6, kT + 201}}), std::nullopt, MakeBlock({{5, kT + 400}, {5, kT + 401}})}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    reader.LoadChannel(5);
    ASSERT_EQ(reader.Count(FrameList::Channel), 4);
    const FrameEntry third = reader.GetFrame(2, FrameList::Channel);
    EXPECT_EQ(third.time, kT + 101);
    EXPECT_GE(third.offset, kBlockSize);   // made absolute
    EXPECT_LT(third.offset, 2 * kBlockSize);
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(reader.ReadPayload(third.offset, third.size, payload));
    EXPECT_EQ(payload.size(), third.size);
}

TEST_F(CDataReaderTest, FindFrameDirections)
{
    OpenFiles({{MakeBlock({{0, kT + 10}, {0, kT + 20}, {0, kT + 20, 16, 500}, {0, kT + 30}})}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    ASSERT_EQ(reader.LoadBlock(0, 0), 1);
    struct Case {
        std::int32_t time;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {kT + 20, 0, 1},    // the first of an equal run
        {kT + 15, -1, 0},   // between: the earlier one
        {kT + 15, 1, 1},    // the later one
        {kT + 15, 0, -1},
        {kT + 5, -1, 0},    // before everything
        {kT + 5, 1, 0},
        {kT + 99, 1, 3},    // after everything: the last
        {kT + 99, -1, 3},
        {-1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.FindFrame(c.time, c.direction, FrameList::Block), c.expected) << c.time << " " << c.direction;
    EXPECT_EQ(reader.FindFrame(kT, 1, FrameList::Channel), -1);   // empty list
}

TEST_F(CDataReaderTest, AudioLoadsFindsAndRefusesOversizeChunks)
{
    sim::CBlockBuilder b;
    const std::vector<std::uint8_t> chunk(3250, 7), huge(kMaxAudioPayload + 1, 9);
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(b.AddFrame(0, 32, 16, kT, 0, payload));
    ASSERT_TRUE(b.AddFrame(0, 32, 16, kT + 10, 0, payload));
    ASSERT_TRUE(b.AddAudio(0, kT, 0, chunk));
    ASSERT_TRUE(b.AddAudio(1, kT + 1, 0, chunk));
    ASSERT_TRUE(b.AddAudio(0, kT + 2, 0, chunk));
    ASSERT_TRUE(b.AddAudio(0, kT + 4, 0, huge));
    OpenFiles({{b.Finish()}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Audio);
    EXPECT_EQ(reader.AudioChannels(0), 0b11);
    reader.LoadAudio(0);
    ASSERT_EQ(reader.AudioCount(), 3);
    reader.FindAudio(kT + 3, 1);
    EXPECT_EQ(reader.CurrentAudio(), 2);
    reader.FindAudio(kT + 3, -1);
    EXPECT_EQ(reader.CurrentAudio(), 1);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(reader.ReadAudioPayload(reader.GetAudio(1).offset, reader.GetAudio(1).size, bytes));
    EXPECT_EQ(bytes, chunk);
    EXPECT_FALSE(reader.ReadAudioPayload(reader.GetAudio(2).offset, reader.GetAudio(2).size, bytes));
    reader.LoadAudio(kAllChannels);
    EXPECT_EQ(reader.AudioCount(), 4);
}

TEST_F(CDataReaderTest, OpenByKeyKeepsAnOpenFileAndCloseResets)
{
    OpenFiles({{MakeBlock({{0, kT}, {0, kT + 1}})}, {MakeBlock({{1, kT + 100}, {1, kT + 101}})}});
    CDataReader reader(*m_mgr);
    EXPECT_EQ(reader.Key(), FileKey{});
    const std::uint8_t drive = m_mgr->FileList().Item(1).driveLetter;
    reader.OpenByKey(drive, 1, ReadPurpose::Search);
    ASSERT_EQ(reader.LoadBlock(kAllChannels, 0), 1 << 1);
    reader.SetPrimed(1);
    reader.OpenByKey(drive, 1, ReadPurpose::Search);   // same file: nothing changes
    EXPECT_EQ(reader.FrameCount(), 2);
    EXPECT_TRUE(reader.Primed(1));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Primed(1));
    EXPECT_EQ(reader.Key(), FileKey{});
    reader.OpenByKey(drive, 7, ReadPurpose::Search);   // no such file
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.IsBlockValid(0));
}

} // namespace
} // namespace orvel
