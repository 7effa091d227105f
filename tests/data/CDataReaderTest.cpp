/*
 * Checks CDataReader against hand-made backups: block loads, whole-file channel loads, audio
 * loads, time searches and opening by key. Each test builds blocks with sim::CBlockBuilder or
 * test::MakeBlock, damages some of them on purpose, and hands the files to the fixture's
 * OpenFiles. It then builds a reader on m_mgr and opens a file by index or key before loading.
 * Loads return a mask of the channels they found, and the chosen list (block, channel or audio) is
 * what the count, get and find calls read. Several tests compare a whole-file channel list entry
 * by entry with the block lists of the same channel.
 */
#include <gtest/gtest.h>

#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "data/CDataReader.h"
#include "data/CInstanceDir.h"
#include "decode/VideoDecoder.h"
#include "tests/common/HandMadeBackup.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Frame;
using test::MakeBlock;
using test::WriteDataFile;

constexpr std::int32_t kT = 1709625600;   // 2024-03-05 08:00:00 UTC (tests run with TZ=UTC)

using test::Blocks;

// Takes the block by value and returns the changed copy, so one footer count can disagree with the
// table; for channel 5 the 16-bit count at kFooterFrameCounts + 10 is overwritten.
std::vector<std::uint8_t> WithFooterCount(std::vector<std::uint8_t> block, int channel, std::uint16_t count)
{
    PutU16(&block[kFooterFrameCounts + 2 * channel], count);
    return block;
}

using CDataReaderTest = test::HandMadeBackup;

// Of five entries, the one with offset 0 and the one on channel 16 are dropped, which leaves three
// valid frames on channels 1 and 2.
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

    // The result is a mask of the channels loaded: (1 << 1) | (1 << 2) gives 0b110. An all-channel
    // load sorts by time, then by milliseconds.
    EXPECT_EQ(reader.LoadBlock(kAllChannels, 0), 0b110);
    EXPECT_TRUE(reader.AllChannelBlock());
    ASSERT_EQ(reader.FrameCount(), 3);
    EXPECT_EQ(reader.GetFrame(0, FrameList::Block).time, kT + 1);
    EXPECT_EQ(reader.GetFrame(1, FrameList::Block).channel, 1);   // kT+5.100 before kT+5.500
    EXPECT_EQ(reader.GetFrame(2, FrameList::Block).channel, 2);
    EXPECT_EQ(reader.GetFrame(3, FrameList::Block).time, 0);       // out of range: all zero
    // Loading the block that is already loaded again returns -1.
    EXPECT_EQ(reader.LoadBlock(kAllChannels, 0), -1);

    // Channel 1's frames stay in the order they were added, so kT+5 (added first) comes before
    // kT+1.
    EXPECT_EQ(reader.LoadBlock(1, 0), 0b10);   // one channel: table order, not sorted
    EXPECT_FALSE(reader.AllChannelBlock());
    ASSERT_EQ(reader.FrameCount(), 2);
    EXPECT_EQ(reader.GetFrame(0, FrameList::Block).time, kT + 5);
    EXPECT_EQ(reader.LoadBlock(1, 0), -1);
    // A block index past the file's last block counts as free, and the load gives 0.
    EXPECT_EQ(reader.LoadBlock(1, 1), 0);      // beyond the file: free
}

// Block 1's totals are out of range, so neither an all-channel load nor a channel-0 load gets
// anything from it. Block 2's zeroed channel-4 count hides channel 4 from a channel-4 load, yet
// the all-channel load still reports bit 1 << 4.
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
    // Channel 5 has kT in block 0, kT+100 and kT+101 in block 1 and kT+200 in block 2. Block 3 is
    // free, so the load stops there and kT+400 in block 4 is never reached, which gives 4 entries.
    OpenFiles({{MakeBlock({{5, kT}, {6, kT + 1}}), MakeBlock({{5, kT + 100}, {5, kT + 101}}),
           MakeBlock({{5, kT + 200}, {6, kT + 201}}), std::nullopt, MakeBlock({{5, kT + 400}, {5, kT + 401}})}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    reader.LoadChannel(5);
    ASSERT_EQ(reader.Count(FrameList::Channel), 4);
    const FrameEntry third = reader.GetFrame(2, FrameList::Channel);
    EXPECT_EQ(third.time, kT + 101);
    EXPECT_EQ(third.block, 1);
    // The entry belongs to block 1, so its file position falls within the byte range of the second
    // block.
    EXPECT_GE(third.FilePosition(), kBlockSize);
    EXPECT_LT(third.FilePosition(), 2 * kBlockSize);
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(reader.ReadPayload(third.FilePosition(), third.size, payload));
    EXPECT_EQ(payload.size(), third.size);
}

// A block of channel 5's frames of every type (the repeat without payload),
// interleaved with channel 6's.
sim::CBlockBuilder EveryTypeBlock(std::int32_t t0)
{
    // Each call gives channel 5 eight frames, one per listed type, each paired with a type-32
    // channel-6 frame at 500 ms of the same second. The builder is returned unfinished so callers
    // can add raw entries or change totals before Finish.
    sim::CBlockBuilder b;
    const std::uint8_t payload[8] = {0x60, 0x01, 0xF0, 0x00, 1, 2, 3, 4};
    std::int32_t t = t0;
    for (const FrameType type : {FrameType::CodecKey, FrameType::FieldPackedDelta, FrameType::Repeat,
                                 FrameType::CodecDelta8, FrameType::CodecDelta16, FrameType::OwnIntra,
                                 FrameType::OwnInter, FrameType::OwnStandalone}) {
        // The repeat has no payload; the 352x240 size given here is what decoding it must later
        // yield.
        if (type == FrameType::Repeat)
            EXPECT_TRUE(b.AddRepeatFrame(5, EventFlags::Normal, t, 0, 352, 240));
        else
            EXPECT_TRUE(b.AddFrame(5, static_cast<std::uint8_t>(type), EventFlags::Normal, t, 0, payload));
        EXPECT_TRUE(b.AddFrame(6, 32, EventFlags::Normal, t++, 500, payload));
    }
    return b;
}

// The entries of a channel's block lists, block after block.
std::vector<FrameEntry> BlockLists(CDataReader& reader, int channel, int blocks)
{
    // The result of LoadBlock is ignored, so a block that loads nothing for the channel should add
    // nothing to the output.
    std::vector<FrameEntry> out;
    for (int b = 0; b < blocks; ++b) {
        reader.LoadBlock(channel, b);
        const std::span<const FrameEntry> frames = reader.Frames(FrameList::Block);
        out.insert(out.end(), frames.begin(), frames.end());
    }
    return out;
}

// Entries of every type come out of a whole-file channel load exactly as
// block loads give them: a repeat frame keeps its picture height in the offset
// field and shows the channel's picture from any block.
TEST_F(CDataReaderTest, EveryFrameTypeComesOutOfAChannelListAsOutOfItsBlockList)
{
    // Three blocks of eight channel-5 entries give 24 entries, three of them repeats.
    OpenFiles({{EveryTypeBlock(kT).Finish(), EveryTypeBlock(kT + 100).Finish(), EveryTypeBlock(kT + 200).Finish()}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Export);
    reader.SetDecoderSlot(2);
    const std::vector<FrameEntry> blockLists = BlockLists(reader, 5, 3);
    ASSERT_EQ(blockLists.size(), 3u * 8);
    reader.LoadChannel(5);
    ASSERT_EQ(reader.Count(FrameList::Channel), 3 * 8);
    int repeats = 0;
    for (std::size_t i = 0; i < blockLists.size(); ++i) {
        const FrameEntry e = reader.GetFrame(static_cast<int>(i), FrameList::Channel);
        SCOPED_TRACE("type " + std::to_string(e.frameType) + " in block " + std::to_string(e.block));
        EXPECT_EQ(e, blockLists[i]);
        if (!FrameTypes::IsRepeat(e.frameType))
            continue;
        DecodedPicture picture;
        // A repeat decodes to the 352x240 picture in every block, although it carries no payload.
        EXPECT_TRUE(reader.DecodeEntry(e, VideoDecoder::kOutputRgb24, picture));
        EXPECT_EQ(picture.width, 352);
        EXPECT_EQ(picture.height, 240);
        ++repeats;
    }
    EXPECT_EQ(repeats, 3);
}

// A whole-file channel load applies the rules of a block load to every block:
// invalid entries are dropped, blocks whose footer counts are out of range
// give nothing.
TEST_F(CDataReaderTest, AChannelListAppliesTheBlockLoadRules)
{
    // The four raw channel-5 entries are all invalid, so this block still yields just its eight
    // regular channel-5 entries.
    sim::CBlockBuilder invalid = EveryTypeBlock(kT + 100);
    for (const FrameEntry& e : {FrameEntry{0, 5, 32, 16, kT + 120, 0, 0, 0, 8},                        // offset 0
                                FrameEntry{0, 5, 32, 16, kT + 121, 0, 0, kFrameTableOffset, 8},        // inside the table
                                FrameEntry{0, 5, 32, 16, kT + 122, 0, 0, 12, kMaxFramePayload},        // too large
                                FrameEntry{0, 5, 32, 16, -3, 0, 0, 12, 8}})                            // no time
        ASSERT_TRUE(invalid.AddRawFrameEntry(e));
    sim::CBlockBuilder overfull = EveryTypeBlock(kT + 200);
    overfull.OverrideTotals(2049, 0);
    OpenFiles({{EveryTypeBlock(kT).Finish(), invalid.Finish(), overfull.Finish(),
                WithFooterCount(EveryTypeBlock(kT + 300).Finish(), 5, 0), EveryTypeBlock(kT + 400).Finish()}});

    // Channel 5 keeps blocks 0, 1 and 4 (3 * 8): block 2 is overfull and block 3 has its channel-5
    // count zeroed. Channel 6 loses only block 2 (4 * 8), since block 3's zero count belongs to
    // channel 5. Channel 7 has no frames.
    const struct {
        int channel;
        std::size_t entries;
    } cases[] = {{5, 3 * 8}, {6, 4 * 8}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel));
        CDataReader reader(*m_mgr);
        reader.OpenByIndex(0, ReadPurpose::Export);
        const std::vector<FrameEntry> blockLists = BlockLists(reader, c.channel, 5);
        ASSERT_EQ(blockLists.size(), c.entries);
        reader.LoadChannel(c.channel);
        ASSERT_EQ(reader.Count(FrameList::Channel), static_cast<int>(c.entries));
        // After LoadChannel, FrameCount reports the channel list's size as well.
        EXPECT_EQ(reader.FrameCount(), static_cast<int>(c.entries));
        for (std::size_t i = 0; i < c.entries; ++i)
            EXPECT_EQ(reader.GetFrame(static_cast<int>(i), FrameList::Channel), blockLists[i]) << "entry " << i;
    }
}

// 72,000 frames of one channel in one file: more than a 16-bit count holds.
TEST_F(CDataReaderTest, AChannelListCountsEveryFrameOfAFullFile)
{
    constexpr int kBlocks = 36;
    constexpr int kPerBlock = 2000;
    test::Blocks blocks;
    for (int b = 0; b < kBlocks; ++b) {
        std::vector<test::Frame> frames;
        for (int i = 0; i < kPerBlock; ++i) {
            const int n = b * kPerBlock + i;
            // Frame n is at second n / 25 and millisecond (n % 25) * 40, so 25 frames fill each
            // second; frame 26, for example, lands at kT+1 with 40 ms.
            frames.push_back({9, kT + n / 25, EventFlags::Normal, static_cast<std::uint16_t>(n % 25 * 40)});
        }
        blocks.push_back(MakeBlock(frames));
    }
    OpenFiles({blocks});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Export);
    reader.LoadChannel(9);
    ASSERT_EQ(reader.Count(FrameList::Channel), kBlocks * kPerBlock);
    EXPECT_EQ(reader.FrameCount(), kBlocks * kPerBlock);
    const FrameEntry last = reader.GetFrame(kBlocks * kPerBlock - 1, FrameList::Channel);
    EXPECT_EQ(last.block, kBlocks - 1);
    // The last frame, n = 71999, sits at kT+2879 with 960 ms, so its position is kT*1000 +
    // 71999*40. Searching for its second with direction 0 returns the first of that second's 25
    // frames: 72000 - 25 = 71975.
    EXPECT_EQ(last.PositionMs(), std::int64_t{kT} * 1000 + std::int64_t{kBlocks * kPerBlock - 1} * 40);
    // The search reaches the end of the list.
    EXPECT_EQ(reader.FindFrame(last.time, 0, FrameList::Channel), kBlocks * kPerBlock - 25);
}

// Writes an audio entry into the block's table as given, counted in the
// totals and, for channels 0..15, in its channel's count.
std::vector<std::uint8_t> WithRawAudio(std::vector<std::uint8_t> block, const AudioEntry& e)
{
    // The new entry goes into the slot right after the last counted one, so repeated calls append
    // entries in order.
    const std::uint16_t total = ByteReader(block).U16(kFooterAudioTotal);
    WriteAudioEntry(e, std::span<std::uint8_t, kEntrySize>(&block[kAudioTableOffset + kEntrySize * total], kEntrySize));
    PutU16(&block[kFooterAudioTotal], static_cast<std::uint16_t>(total + 1));
    if (e.channel < kChannelCount) {
        const std::size_t at = kFooterAudioCounts + 2u * e.channel;
        PutU16(&block[at], static_cast<std::uint16_t>(ByteReader(block).U16(at) + 1));
    }
    return block;
}

// Audio loads refuse what block loads refuse: blocks not in use, damaged
// counts, invalid entries.
TEST_F(CDataReaderTest, AudioLoadsApplyTheBlockRules)
{
    const std::vector<std::uint8_t> chunk(300, 7);
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    // Each block holds one frame plus a 300-byte chunk on channel 2 at t0 and one on channel 3 at
    // t0+1. Setting inUse to 0 makes the block count as not in use.
    const auto audioBlock = [&](std::int32_t t0, std::optional<std::uint32_t> inUse) {
        sim::CBlockBuilder b;
        EXPECT_TRUE(b.AddFrame(0, 32, 16, t0, 0, payload));
        EXPECT_TRUE(b.AddAudio(2, t0, 0, chunk));
        EXPECT_TRUE(b.AddAudio(3, t0 + 1, 0, chunk));
        if (inUse)
            b.OverrideInUse(*inUse);
        return b.Finish();
    };
    std::vector<std::uint8_t> invalid = audioBlock(kT, std::nullopt);
    for (const AudioEntry& e : {AudioEntry{0, 0, 2, 0, kT + 5, 0, 0, 0, 300},                    // offset 0
                                AudioEntry{0, 0, 2, 0, kT + 6, 0, 0, kFrameTableOffset, 300},    // inside the table
                                AudioEntry{0, 0, 2, 0, kT + 7, 0, 0, 12, 0},                     // empty
                                AudioEntry{0, 0, 16, 0, kT + 8, 0, 0, 12, 300}})                 // channel 16
        invalid = WithRawAudio(invalid, e);
    std::vector<std::uint8_t> damaged = audioBlock(kT + 300, std::nullopt);
    // A channel-2 count above the table's capacity hides block 3 from a channel-2 load, but
    // channel-3 and all-channel loads still list both of its chunks (kT+300 and kT+301).
    PutU16(&damaged[kFooterAudioCounts + 2 * 2], kAudioTableCapacity + 1);
    OpenFiles({{invalid, audioBlock(kT + 100, 0), audioBlock(kT + 200, std::nullopt), damaged}});

    // Block 0 keeps only its two regular chunks, block 1 gives nothing as it is not in use, and
    // block 2 gives both chunks.
    const struct {
        int channel;
        std::vector<std::int32_t> times;
    } cases[] = {
        {2, {kT, kT + 200}},
        {3, {kT + 1, kT + 201, kT + 301}},
        {kAllChannels, {kT, kT + 1, kT + 200, kT + 201, kT + 300, kT + 301}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel));
        CDataReader reader(*m_mgr);
        reader.OpenByIndex(0, ReadPurpose::Audio);
        reader.LoadAudio(c.channel);
        std::vector<std::int32_t> times;
        for (int i = 0; i < reader.AudioCount(); ++i) {
            const AudioEntry a = reader.GetAudio(i);
            times.push_back(a.time);
            std::vector<std::uint8_t> bytes;
            // Every chunk a load keeps reads back as the same 300 bytes.
            EXPECT_TRUE(reader.ReadAudioPayload(a.FilePosition(), a.size, bytes)) << a.time;
            EXPECT_EQ(bytes, chunk) << a.time;
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST_F(CDataReaderTest, FindFrameDirections)
{
    // The indexes are 0 (kT+10), 1 (kT+20), 2 (kT+20 with 500 ms) and 3 (kT+30).
    OpenFiles({{MakeBlock({{0, kT + 10}, {0, kT + 20}, {0, kT + 20, 16, 500}, {0, kT + 30}})}});
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    ASSERT_EQ(reader.LoadBlock(0, 0), 1);
    struct Case {
        std::int32_t time;
        int direction;
        int expected;
    };
    // Direction 0 needs an exact second and otherwise gives -1. Direction -1 takes the earlier
    // neighbour and direction 1 the later one, and both clamp to the first or last entry outside
    // the range. A negative time gives -1.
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
    // No LoadChannel has run, so the channel list is empty.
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
    // Block 0 holds audio on channels 0 and 1, which gives the mask 0b11.
    EXPECT_EQ(reader.AudioChannels(0), 0b11);
    reader.LoadAudio(0);
    // The oversized kT+4 chunk is counted among channel 0's three entries (kT, kT+2, kT+4); only
    // reading its payload is refused.
    ASSERT_EQ(reader.AudioCount(), 3);
    // Between kT+2 and kT+4, searching forward picks index 2 (kT+4) and searching backward picks
    // index 1 (kT+2).
    reader.FindAudio(kT + 3, 1);
    EXPECT_EQ(reader.CurrentAudio(), 2);
    reader.FindAudio(kT + 3, -1);
    EXPECT_EQ(reader.CurrentAudio(), 1);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(reader.ReadAudioPayload(reader.GetAudio(1).FilePosition(), reader.GetAudio(1).size, bytes));
    EXPECT_EQ(bytes, chunk);
    EXPECT_FALSE(reader.ReadAudioPayload(reader.GetAudio(2).FilePosition(), reader.GetAudio(2).size, bytes));
    reader.LoadAudio(kAllChannels);
    // The all-channel list adds channel 1's kT+1 chunk to channel 0's three.
    EXPECT_EQ(reader.AudioCount(), 4);
}

TEST_F(CDataReaderTest, OpenByKeyKeepsAnOpenFileAndCloseResets)
{
    OpenFiles({{MakeBlock({{0, kT}, {0, kT + 1}})}, {MakeBlock({{1, kT + 100}, {1, kT + 101}})}});
    CDataReader reader(*m_mgr);
    EXPECT_EQ(reader.Key(), FileKey{});
    // Item 1 is the second file, whose frames are on channel 1, so the load's mask is 1 << 1.
    const std::uint8_t drive = m_mgr->FileList().Item(1).driveLetter;
    reader.OpenByKey(drive, 1, ReadPurpose::Search);
    ASSERT_EQ(reader.LoadBlock(kAllChannels, 0), 1 << 1);
    reader.SetPrimed(1);
    // Reopening the same key keeps the loaded block and the primed flag; Close clears both and the
    // key.
    reader.OpenByKey(drive, 1, ReadPurpose::Search);   // same file: nothing changes
    EXPECT_EQ(reader.FrameCount(), 2);
    EXPECT_TRUE(reader.Primed(1));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Primed(1));
    EXPECT_EQ(reader.Key(), FileKey{});
    // With no file 7, the reader stays closed and no block counts as valid.
    reader.OpenByKey(drive, 7, ReadPurpose::Search);   // no such file
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.IsBlockValid(0));
}

} // namespace
} // namespace orvel
