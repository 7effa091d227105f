#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/ByteReader.h"
#include "data/CDayLists.h"
#include "data/CMinMapFile.h"
#include "data/CMinMapReader.h"
#include "data/CReadOnlyFile.h"
#include "tests/common/DataFileMaker.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Frame;
using test::MakeBlock;
using test::WriteDataFile;

constexpr std::int32_t kT = 1709633700;   // 2024-03-05 10:15:00 UTC (tests run with TZ=UTC)

FileIndexRecord Record(const std::string& path, std::uint16_t number)
{
    FileIndexRecord r;
    r.driveLetter = '/';
    r.present = kPresentIndexed;
    r.fileNumber = number;
    r.firstTime = 1;
    r.path = path;
    return r;
}

std::vector<MinMapRecord> Condense(const std::string& path)
{
    return CMinMapFile::CondenseDataFile(path, '/', 0);
}

std::uint32_t Position(int block, int index)
{
    return static_cast<std::uint32_t>(block * kBlockSize + kFrameTableOffset + 16 * index);
}

TEST(MinMapCondenseTest, OneRecordPerChannelAndLocalMinute)
{
    test::TempDir dir;
    const std::string path = dir / "a.ddf";
    WriteDataFile(path, {MakeBlock({
                            {0, kT, 4},         // 10:15:00 motion
                            {1, kT + 10, 16},
                            {0, kT + 59, 2},    // 10:15:59 sensor: same minute
                            {0, kT + 60, 16},   // 10:16:00: next minute
                            {16, kT + 61, 16},  // channel 16 is skipped
                            {1, kT + 70, 16},
                        })});
    const std::vector<MinMapRecord> got = Condense(path);
    // Records come in the order their minute closed; the open ones at the end in channel order.
    const std::vector<MinMapRecord> expected = {
        {kT, Position(0, 0), 0, 6, '/', 0},
        {kT + 10, Position(0, 1), 1, 16, '/', 0},
        {kT + 60, Position(0, 3), 0, 16, '/', 0},
        {kT + 70, Position(0, 5), 1, 16, '/', 0},
    };
    EXPECT_EQ(got, expected);
}

TEST(MinMapCondenseTest, AMinuteAcrossABlockBoundaryKeepsTheFirstBlock)
{
    test::TempDir dir;
    const std::string path = dir / "a.ddf";
    WriteDataFile(path, {MakeBlock({{2, kT + 1, 16}, {2, kT + 20, 16}}), MakeBlock({{2, kT + 30, 4}, {2, kT + 40, 16}})});
    const std::vector<MinMapRecord> got = Condense(path);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].BlockIndex(), 0);
    EXPECT_EQ(got[0].eventFlags, 20);
    EXPECT_EQ(got[0].time, kT + 1);
}

TEST(MinMapCondenseTest, BlocksWithoutATimeSpanOrWithBadEntries)
{
    test::TempDir dir;
    // Start equal to end: the block contributes nothing.
    sim::CBlockBuilder flat;
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(flat.AddFrame(3, 32, 16, kT, 0, payload));
    ASSERT_TRUE(flat.AddFrame(3, 32, 16, kT + 120, 0, payload));
    flat.OverrideTimes(kT, kT);
    // A zero time stops the block; entries before it count.
    sim::CBlockBuilder zero;
    ASSERT_TRUE(zero.AddFrame(4, 32, 16, kT, 0, payload));
    ASSERT_TRUE(zero.AddRawFrameEntry(FrameEntry{0, 4, 32, 16, 0, 0, 0, 12, 4}));
    ASSERT_TRUE(zero.AddFrame(4, 32, 16, kT + 300, 0, payload));
    // A time after the block's end stops the block too.
    sim::CBlockBuilder late;
    ASSERT_TRUE(late.AddFrame(5, 32, 16, kT, 0, payload));
    ASSERT_TRUE(late.AddFrame(5, 32, 16, kT + 60, 0, payload));
    ASSERT_TRUE(late.AddFrame(5, 32, 16, kT + 600, 0, payload));
    late.OverrideTimes(kT, kT + 120);
    const std::string path = dir / "a.ddf";
    WriteDataFile(path, {flat.Finish(), zero.Finish(), late.Finish()});

    const std::vector<MinMapRecord> got = Condense(path);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].channel, 5);   // closed by 10:16 of the same channel
    EXPECT_EQ(got[0].time, kT);
    EXPECT_EQ(got[1].channel, 4);
    EXPECT_EQ(got[1].time, kT);
    EXPECT_EQ(got[2].channel, 5);
    EXPECT_EQ(got[2].time, kT + 60);
}

TEST(MinMapCondenseTest, ADamagedFrameTotalSkipsTheBlock)
{
    test::TempDir dir;
    sim::CBlockBuilder damaged;
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(damaged.AddFrame(0, 32, 16, kT, 0, payload));
    ASSERT_TRUE(damaged.AddFrame(0, 32, 16, kT + 100, 0, payload));
    damaged.OverrideTotals(40000, 0);
    const std::string path = dir / "a.ddf";
    WriteDataFile(path, {damaged.Finish(), MakeBlock({{1, kT + 200}, {1, kT + 201}})});
    const std::vector<MinMapRecord> got = Condense(path);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].channel, 1);
}

// Reads the raw file: size, trailer, directory and areas.
struct RawMinMap {
    std::uint64_t size = 0;
    std::uint32_t n = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dir;
};

RawMinMap ReadRaw(const std::string& path)
{
    RawMinMap raw;
    CReadOnlyFile f(path);
    raw.size = f.Size();
    std::uint8_t trailer[8];
    EXPECT_TRUE(f.ReadExact(raw.size - 8, trailer));
    raw.n = ByteReader(trailer).U32(0);
    EXPECT_EQ(ByteReader(trailer).U32(4), 0u);
    std::vector<std::uint8_t> dir(12 * raw.n);
    EXPECT_TRUE(f.ReadExact(raw.size - 8 - 12 * raw.n, dir));
    for (std::uint32_t k = 0; k < raw.n; ++k) {
        raw.dir.emplace_back(ByteReader(dir).U32(12 * k), ByteReader(dir).U32(12 * k + 4));
        EXPECT_EQ(ByteReader(dir).U32(12 * k + 8), 0u);
    }
    return raw;
}

TEST(CMinMapFileTest, LayoutOfAreasDirectoryAndTrailer)
{
    test::TempDir dir;
    WriteDataFile(dir / "a.ddf", {MakeBlock({{0, kT}, {1, kT + 1}, {0, kT + 61}})});
    WriteDataFile(dir / "b.ddf", {std::nullopt});   // no used block: nothing
    WriteDataFile(dir / "c.ddf", {MakeBlock({{7, kT + 900}, {7, kT + 901}})});
    const std::vector<FileIndexRecord> index = {Record(dir / "a.ddf", 0), Record(dir / "b.ddf", 1),
                                                Record(dir / "missing.ddf", 2), Record(dir / "c.ddf", 3)};
    const std::string mapPath = dir / "midx.dmx";
    {
        CMinMapFile map(mapPath);
        NullProgressSink progress;
        ASSERT_TRUE(map.Build(index, progress));
        const RawMinMap raw = ReadRaw(mapPath);
        EXPECT_EQ(raw.size, 4u * 131072);
        EXPECT_EQ(raw.n, 4u);
        // a: 3 records at 0; b: opened, none, at 48 + 512; missing: zero; c: 1 record after b's gap.
        EXPECT_EQ(raw.dir, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                               {0, 3}, {3 * 16 + 512, 0}, {0, 0}, {3 * 16 + 512 + 512, 1}}));

        CMinMapReader reader;
        ASSERT_TRUE(reader.Open(mapPath));
        EXPECT_EQ(reader.ReadArea(0), Condense(dir / "a.ddf"));
        const std::vector<MinMapRecord> c = reader.ReadArea(3);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].channel, 7);
        EXPECT_EQ(c[0].fileNumber, 3);
    }
    // Destroying the object deletes the file.
    EXPECT_FALSE(std::filesystem::exists(mapPath));
}

TEST(CMinMapFileTest, GrowsWhenTheAreasNeedMoreRoomThanReserved)
{
    test::TempDir dir;
    // 16 channels x 20 minutes x 64 blocks: 20,480 records, more than the
    // 16,384 that the reserve of two files can hold.
    std::vector<std::optional<std::vector<std::uint8_t>>> blocks;
    std::int32_t t = kT;
    for (int b = 0; b < 64; ++b) {
        std::vector<Frame> frames;
        for (int m = 0; m < 20; ++m, t += 60)
            for (int c = 0; c < 16; ++c)
                frames.push_back({c, t, 16});
        blocks.push_back(MakeBlock(frames));
    }
    WriteDataFile(dir / "big.ddf", blocks);
    WriteDataFile(dir / "small.ddf", {MakeBlock({{3, t + 1000}, {3, t + 1001}})});
    const std::vector<FileIndexRecord> index = {Record(dir / "big.ddf", 0), Record(dir / "small.ddf", 1)};
    const std::string mapPath = dir / "midx.dmx";
    CMinMapFile map(mapPath);
    NullProgressSink progress;
    ASSERT_TRUE(map.Build(index, progress));

    const RawMinMap raw = ReadRaw(mapPath);
    EXPECT_GT(raw.size, 2u * 131072);
    EXPECT_EQ(raw.size % 131072, 0u);
    ASSERT_EQ(raw.dir.size(), 2u);
    EXPECT_EQ(raw.dir[0], std::make_pair(0u, 20480u));
    EXPECT_EQ(raw.dir[1], std::make_pair(20480u * 16 + 512, 1u));
    // Neither area reaches into the directory.
    EXPECT_LE(raw.dir[1].first + 16 * raw.dir[1].second, raw.size - 8 - 24);

    CMinMapReader reader;
    ASSERT_TRUE(reader.Open(mapPath));
    EXPECT_EQ(reader.ReadArea(0), Condense(dir / "big.ddf"));
    ASSERT_EQ(reader.ReadArea(1).size(), 1u);
    EXPECT_EQ(reader.ReadArea(1)[0].channel, 3);
}

TEST(CMinMapReaderTest, DamagedDirectoryReadsAsNoData)
{
    test::TempDir dir;
    WriteDataFile(dir / "a.ddf", {MakeBlock({{0, kT}})});
    const std::string mapPath = dir / "midx.dmx";
    CMinMapFile map(mapPath);
    NullProgressSink progress;
    ASSERT_TRUE(map.Build({Record(dir / "a.ddf", 0)}, progress));
    // Corrupt the directory: a count that runs past the directory.
    {
        std::fstream f(mapPath, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(131072 - 8 - 12 + 4);
        const char huge[4] = {0x00, 0x00, 0x01, 0x00};
        f.write(huge, 4);
    }
    CMinMapReader reader;
    ASSERT_TRUE(reader.Open(mapPath));
    EXPECT_EQ(reader.RecordCount(0), 0u);
    EXPECT_FALSE(reader.DateHasData({2024, 3, 5}));
    CMinMapReader missing;
    EXPECT_FALSE(missing.Open(dir / "none.dmx"));
    EXPECT_FALSE(missing.DateHasData({2024, 3, 5}));
}

} // namespace
} // namespace orvel
