#include <gtest/gtest.h>

#include <array>

#include "data/BackupTypes.h"

namespace orvel {
namespace {

FrameEntry ValidFrame()
{
    FrameEntry e;
    e.channel = 3;
    e.frameType = 32;
    e.eventFlags = EventFlags::Normal;
    e.time = 1700000000;
    e.offset = 0x0C;
    e.size = 1000;
    return e;
}

TEST(FrameEntryTest, ValidityRules)
{
    struct Case {
        const char* what;
        void (*change)(FrameEntry&);
        bool valid;
    };
    const Case cases[] = {
        {"plain", [](FrameEntry&) {}, true},
        {"channel 15", [](FrameEntry& e) { e.channel = 15; }, true},
        {"channel 16", [](FrameEntry& e) { e.channel = 16; }, false},
        {"time 0", [](FrameEntry& e) { e.time = 0; }, false},
        {"time negative", [](FrameEntry& e) { e.time = -5; }, false},
        {"offset 0", [](FrameEntry& e) { e.offset = 0; }, false},
        {"offset just before the frame table", [](FrameEntry& e) { e.offset = kFrameTableOffset - 1; }, true},
        {"offset at the frame table", [](FrameEntry& e) { e.offset = kFrameTableOffset; }, false},
        {"size 0", [](FrameEntry& e) { e.size = 0; }, false},
        {"size below the limit", [](FrameEntry& e) { e.size = kMaxFramePayload - 1; }, true},
        {"size at the limit", [](FrameEntry& e) { e.size = kMaxFramePayload; }, false},
    };
    for (const Case& c : cases) {
        FrameEntry e = ValidFrame();
        c.change(e);
        EXPECT_EQ(e.IsValid(), c.valid) << c.what;
    }
}

TEST(FrameEntryTest, FieldsSitAtTheirOffsetsLittleEndian)
{
    const std::array<std::uint8_t, kEntrySize> bytes = {0xAA, 0x05, 0x21, 0x06, 0x78, 0x56, 0x34, 0x12, 0xE7, 0x03,
                                                        0xBB, 0xCC, 0x0C, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x00};
    const FrameEntry e = ParseFrameEntry(bytes);
    EXPECT_EQ(e.channel, 5);
    EXPECT_EQ(e.frameType, 33);
    EXPECT_EQ(e.eventFlags, 6);
    EXPECT_EQ(e.time, 0x12345678);
    EXPECT_EQ(e.milliseconds, 999);
    EXPECT_EQ(e.offset, 0x10000Cu);
    EXPECT_EQ(e.size, 0x200u);
    std::array<std::uint8_t, kEntrySize> again{};
    WriteFrameEntry(e, again);
    EXPECT_EQ(again, bytes);

    // The same bytes as an audio entry: the channel is byte 2, not byte 1.
    const AudioEntry a = ParseAudioEntry(bytes);
    EXPECT_EQ(a.channel, 0x21);
    EXPECT_EQ(a.time, 0x12345678);
    std::array<std::uint8_t, kEntrySize> audioAgain{};
    WriteAudioEntry(a, audioAgain);
    EXPECT_EQ(audioAgain, bytes);
}

TEST(FrameEntryTest, EqualSecondsAreOrderedByMilliseconds)
{
    FrameEntry a = ValidFrame(), b = ValidFrame();
    a.milliseconds = 900;
    b.milliseconds = 100;
    b.time = a.time;
    EXPECT_LT(b.PositionMs(), a.PositionMs());
    b.time = a.time + 1;
    EXPECT_GT(b.PositionMs(), a.PositionMs());
}

TEST(BlockGeometryTest, BlockCountIsSizeOverTwoMebibytesCappedAt64)
{
    EXPECT_EQ(BlockCountForSize(100ull << 20), 50);
    EXPECT_EQ(BlockCountForSize((2ull << 20) - 1), 0);
    EXPECT_EQ(BlockCountForSize(2ull << 20), 1);
    EXPECT_EQ(BlockCountForSize(200ull << 20), 64);
    // The tables fill the block exactly up to the footer.
    EXPECT_EQ(kFrameTableOffset + kFrameTableCapacity * kEntrySize, kAudioTableOffset);
    EXPECT_EQ(kAudioTableOffset + kAudioTableCapacity * kEntrySize, kFooterOffset);
    EXPECT_EQ(kFooterOffset + kFooterSize, kBlockSize);
}

TEST(BlockGeometryTest, FooterCountsAndTotals)
{
    std::array<std::uint8_t, kFooterSize> bytes{};
    bytes[2 * 15] = 7;          // frames of channel 15
    bytes[0x20 + 2 * 1] = 2;    // audio of channel 1
    bytes[0x40] = 0x00;         // frame total 2048
    bytes[0x41] = 0x08;
    bytes[0x42] = 128;          // audio total
    const BlockFooter f = ParseBlockFooter(bytes);
    EXPECT_EQ(f.frameCounts[15], 7);
    EXPECT_EQ(f.audioCounts[1], 2);
    EXPECT_EQ(f.frameTotal, 2048);
    EXPECT_EQ(f.audioTotal, 128);
    EXPECT_TRUE(f.TotalsValid());
    BlockFooter bad = f;
    bad.frameTotal = 2049;
    EXPECT_FALSE(bad.TotalsValid());
    bad = f;
    bad.frameTotal = 0;
    EXPECT_FALSE(bad.TotalsValid());
}

TEST(DataFileNameTest, OnlyNamesEndingInLowerCaseDdf)
{
    EXPECT_TRUE(IsDataFileName("a.ddf"));
    EXPECT_TRUE(IsDataFileName("BK0001.ddf"));
    EXPECT_TRUE(IsDataFileName("ddf"));
    EXPECT_TRUE(IsDataFileName("backupddf"));
    EXPECT_FALSE(IsDataFileName("b.DDF"));
    EXPECT_FALSE(IsDataFileName("a.ddf.bak"));
    EXPECT_FALSE(IsDataFileName("df"));
}

TEST(EventLabelTest, LabelsOfTheFlagCombinations)
{
    const std::pair<int, const char*> cases[] = {{1, "AUDIO"}, {2, "SENSOR"}, {3, "S/A"}, {4, "MOTION"}, {5, "M/A"},
                                                 {6, "M/S"},   {7, "M/S/A"},  {8, "PRE"}, {16, "NORMAL"}, {12, ""},
                                                 {0, ""},      {20, ""}};
    for (const auto& [flags, label] : cases)
        EXPECT_EQ(EventLabel(static_cast<std::uint8_t>(flags)), label) << flags;
}

TEST(MinMapRecordTest, RoundTripAndBlockIndex)
{
    MinMapRecord r{1700000123, 5 * 0x200000u + kFrameTableOffset + 16 * 2047, 15, 6, '/', 0x1234};
    std::array<std::uint8_t, kMinMapRecordSize> bytes{};
    WriteMinMapRecord(r, bytes);
    EXPECT_EQ(bytes[8], 15);
    EXPECT_EQ(bytes[9], 6);
    EXPECT_EQ(bytes[10], '/');
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12], 0x34);
    EXPECT_EQ(bytes[13], 0x12);
    EXPECT_EQ(ParseMinMapRecord(bytes), r);
    EXPECT_EQ(r.BlockIndex(), 5);
}

} // namespace
} // namespace orvel
