#include "tools/simulator/CRecorderSimulator.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "data/ByteReader.h"
#include "data/CPrivateProfile.h"
#include "data/CReadOnlyFile.h"
#include "data/LocalTime.h"
#include "tests/common/TempDir.h"

namespace orvel::sim {
namespace {

namespace fs = std::filesystem;

struct ReadFrame {
    FrameEntry entry;
    int file = 0;
};

// A backup read back through the viewer's own record parsers, with every
// structural rule of a used block checked on the way.
struct ReadBack {
    std::vector<ReadFrame> frames;     // in file, block and table order
    std::vector<AudioEntry> audio;
    std::vector<std::uint64_t> fileSizes;
    std::vector<int> usedBlocks;       // per file
    std::vector<int> freeBlocks;       // per file, all after the used ones
    // Why full blocks were closed.
    int frameTableFull = 0;
    int audioTableFull = 0;
    int payloadAreaFull = 0;
};

void CheckBlock(const std::vector<std::uint8_t>& block, const std::string& where, std::uint32_t nextEntryBytes,
                bool lastOfFile, int fileIndex, ReadBack& out)
{
    const BlockHeader h = ParseBlockHeader(std::span<const std::uint8_t, kBlockHeaderSize>(block.data(), kBlockHeaderSize));
    const BlockFooter f = ParseBlockFooter(std::span<const std::uint8_t, kFooterSize>(block.data() + kFooterOffset, kFooterSize));
    EXPECT_EQ(h.inUse, 1u) << where;
    EXPECT_LE(h.startTime, h.endTime) << where;
    EXPECT_TRUE(f.TotalsValid()) << where;

    std::array<int, kChannelCount> frameCounts{};
    std::array<int, kChannelCount> audioCounts{};
    std::uint32_t payloadEnd = kBlockHeaderSize;
    const auto checkPayload = [&](std::uint32_t offset, std::uint32_t size) {
        EXPECT_GE(offset, kBlockHeaderSize) << where;
        EXPECT_LE(std::uint64_t{offset} + size, kFrameTableOffset) << where;
        payloadEnd = std::max(payloadEnd, offset + size);
    };
    for (int i = 0; i < f.frameTotal; ++i) {
        const FrameEntry e = ParseFrameEntry(std::span<const std::uint8_t, kEntrySize>(
            block.data() + kFrameTableOffset + kEntrySize * i, kEntrySize));
        ASSERT_TRUE(e.IsValid()) << where << " frame " << i;
        EXPECT_TRUE(e.time >= h.startTime && e.time <= h.endTime) << where << " frame " << i;
        checkPayload(e.offset, e.size);
        const ByteReader payload(std::span<const std::uint8_t>(block.data() + e.offset, e.size));
        EXPECT_EQ(payload.U16(0), 352) << where << " frame " << i;
        EXPECT_EQ(payload.U16(2), 240) << where << " frame " << i;
        ++frameCounts[e.channel];
        out.frames.push_back({e, fileIndex});
    }
    for (int i = 0; i < f.audioTotal; ++i) {
        const AudioEntry e = ParseAudioEntry(std::span<const std::uint8_t, kEntrySize>(
            block.data() + kAudioTableOffset + kEntrySize * i, kEntrySize));
        ASSERT_TRUE(e.IsValid()) << where << " audio " << i;
        EXPECT_TRUE(e.time >= h.startTime && e.time <= h.endTime) << where << " audio " << i;
        EXPECT_EQ(e.size, kAudioChunkBytes) << where;
        checkPayload(e.offset, e.size);
        ++audioCounts[e.channel];
        out.audio.push_back(e);
    }
    for (int c = 0; c < kChannelCount; ++c) {
        EXPECT_EQ(f.frameCounts[c], frameCounts[c]) << where << " channel " << c;
        EXPECT_EQ(f.audioCounts[c], audioCounts[c]) << where << " channel " << c;
    }

    // Only the last block of a file may close before it is full: at a NewFile stretch or the end.
    if (lastOfFile)
        return;
    if (f.frameTotal == kFrameTableCapacity)
        ++out.frameTableFull;
    else if (f.audioTotal == kAudioTableCapacity)
        ++out.audioTableFull;
    else if (kFrameTableOffset - payloadEnd < nextEntryBytes)
        ++out.payloadAreaFull;
    else
        ADD_FAILURE() << where << " was closed before it was full";
}

std::uint32_t InUseWord(const CReadOnlyFile& file, int block)
{
    std::array<std::uint8_t, 4> word{};
    return file.ReadExact(block * kBlockSize, word) ? ByteReader(word).U32(0) : 0;
}

ReadBack ReadBackup(const fs::path& dir, std::uint32_t frameBytes)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (IsDataFileName(entry.path().filename().string()))
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());   // the running number is the recording order

    ReadBack out;
    std::vector<std::uint8_t> block(kBlockSize);
    const std::vector<std::uint8_t> zero(kBlockSize, 0);
    for (int fi = 0; fi < static_cast<int>(names.size()); ++fi) {
        CReadOnlyFile file(names[fi]);
        EXPECT_TRUE(file.IsOpen()) << names[fi];
        out.fileSizes.push_back(file.Size());
        EXPECT_EQ(file.Size() % kBlockSize, 0u) << names[fi];
        int used = 0;
        int free = 0;
        const int blocks = BlockCountForSize(file.Size());
        for (int b = 0; b < blocks; ++b) {
            EXPECT_TRUE(file.ReadExact(b * kBlockSize, block));
            const std::string where = names[fi] + " block " + std::to_string(b);
            if (InUseWord(file, b) == 0) {
                EXPECT_EQ(block, zero) << where;
                ++free;
                continue;
            }
            EXPECT_EQ(free, 0) << where << ": a used block after a free one";
            const bool lastOfFile = b + 1 == blocks || InUseWord(file, b + 1) == 0;
            CheckBlock(block, where, std::max(frameBytes, kAudioChunkBytes), lastOfFile, fi, out);
            ++used;
        }
        out.usedBlocks.push_back(used);
        out.freeBlocks.push_back(free);
    }
    return out;
}

void ExpectTimeOrder(const ReadBack& r)
{
    for (std::size_t i = 1; i < r.frames.size(); ++i)
        ASSERT_LE(r.frames[i - 1].entry.PositionMs(), r.frames[i].entry.PositionMs()) << "frame " << i;
    for (std::size_t i = 1; i < r.audio.size(); ++i)
        ASSERT_LE(r.audio[i - 1].PositionMs(), r.audio[i].PositionMs()) << "audio " << i;
}

// The layout rules of the scenario: files of at most BlocksPerFile used blocks
// followed by FreeBlocks free ones, and a new file where a stretch asks for one.
void ExpectFiles(const Scenario& s, const ReadBack& r, const BackupSummary& sum)
{
    ASSERT_EQ(sum.files.size(), r.fileSizes.size());
    int used = 0;
    for (std::size_t i = 0; i < r.fileSizes.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "BK%04zu.ddf", i + 1);
        EXPECT_EQ(fs::path(sum.files[i]).filename(), name);
        EXPECT_EQ(r.freeBlocks[i], s.freeBlocks) << sum.files[i];
        EXPECT_GE(r.usedBlocks[i], 1) << sum.files[i];
        EXPECT_LE(r.usedBlocks[i], s.blocksPerFile) << sum.files[i];
        // Only the last file and files closed by a NewFile may hold fewer blocks.
        EXPECT_EQ(r.fileSizes[i], std::uint64_t(r.usedBlocks[i] + s.freeBlocks) * kBlockSize);
        used += r.usedBlocks[i];
    }
    EXPECT_EQ(used, sum.usedBlocks);
    EXPECT_EQ(sum.frames, r.frames.size());
    EXPECT_EQ(sum.audioChunks, r.audio.size());

    for (const Stretch& st : s.stretches) {
        if (!st.newFile)
            continue;
        const auto first = std::find_if(r.frames.begin(), r.frames.end(),
                                        [&](const ReadFrame& f) { return f.entry.time >= st.start; });
        ASSERT_NE(first, r.frames.end());
        if (first != r.frames.begin()) {
            EXPECT_NE(first->file, std::prev(first)->file) << "NewFile at " << st.start;
        }
    }
}

// Every stretch holds rate x duration frames per channel and one audio chunk per
// 2 s per audio channel, with the stretch's event flags and an intra frame first
// and on every 10th frame of a channel.
void ExpectStretchContents(const Scenario& s, const ReadBack& r)
{
    for (std::size_t si = 0; si < s.stretches.size(); ++si) {
        const Stretch& st = s.stretches[si];
        const std::int64_t seconds = st.end - st.start;
        std::array<std::int64_t, kChannelCount> frames{};
        std::array<std::int64_t, kChannelCount> audio{};
        for (const ReadFrame& f : r.frames) {
            if (f.entry.time < st.start || f.entry.time >= st.end)
                continue;
            ASSERT_TRUE(st.channels & (1u << f.entry.channel)) << "stretch " << si + 1;
            EXPECT_EQ(f.entry.eventFlags, st.eventFlags) << "stretch " << si + 1;
            const int expectedType = frames[f.entry.channel] % 10 == 0 ? 32 : 33;
            EXPECT_EQ(f.entry.frameType, expectedType) << "stretch " << si + 1 << " channel " << int{f.entry.channel};
            ++frames[f.entry.channel];
        }
        for (const AudioEntry& a : r.audio)
            if (a.time >= st.start && a.time < st.end)
                ++audio[a.channel];
        for (int c = 0; c < kChannelCount; ++c) {
            const bool on = st.channels & (1u << c);
            EXPECT_EQ(frames[c], on ? std::llround(st.framesPerSecond * double(seconds)) : 0)
                << "stretch " << si + 1 << " channel " << c;
            const bool sound = st.audioChannels & (1u << c);
            EXPECT_EQ(audio[c], sound ? (seconds + 1) / 2 : 0) << "stretch " << si + 1 << " channel " << c;
        }
    }
}

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CRecorderSimulatorTest, WritesScenariosInTheRecordersFormat)
{
    const struct {
        const char* name;
        const char* text;
        std::uint64_t frames;
        std::uint64_t audio;
        // Which rule closes full blocks.
        bool frameTable, audioTable, payloadArea;
    } cases[] = {
        {"tables",
         R"([Backup]
BlocksPerFile=3
FreeBlocks=2
FrameBytes=200
[Stretch1]
Start=2024-03-05 08:00:00
Duration=25
Channels=all
Rate=30
Audio=0,1
[Stretch2]
Start=2024-03-05 08:30:00
Duration=2m
Channels=2-4
Rate=7.5
Event=MOTION|SENSOR
[Stretch3]
Start=2024-03-05 09:00:00
Duration=2m
Channels=all
Rate=0.2
Event=PRE
Audio=all
NewFile=1
)",
         16 * 30 * 25 + 3 * 900 + 16 * 24, 2 * 13 + 16 * 60, true, true, false},
        {"payload area",
         R"([Backup]
BlocksPerFile=2
FrameBytes=300000
[Stretch1]
Start=2024-03-05T23:59:50Z
Duration=21
Channels=0,9
Rate=1
Event=4|2|1
Audio=9
)",
         2 * 21, 11, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string error;
        ASSERT_TRUE(ParseScenario(c.text, s, error)) << error;

        test::TempDir dir;
        const fs::path out = dir / "new" / "backup";   // made when missing
        CRecorderSimulator sim;
        ASSERT_TRUE(sim.MakeBackup(s, out.string(), error)) << error;

        const ReadBack r = ReadBackup(out, s.frameBytes);
        EXPECT_EQ(r.frames.size(), c.frames);
        EXPECT_EQ(r.audio.size(), c.audio);
        ExpectTimeOrder(r);
        ExpectFiles(s, r, sim.Summary());
        ExpectStretchContents(s, r);
        EXPECT_EQ(r.frameTableFull > 0, c.frameTable);
        EXPECT_EQ(r.audioTableFull > 0, c.audioTable);
        EXPECT_EQ(r.payloadAreaFull > 0, c.payloadArea);
        EXPECT_FALSE(fs::exists(out / "Backup.ini"));   // no camera settings given
    }
}

TEST(CRecorderSimulatorTest, ChannelsTakeTurnsWithinASecond)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario("[Stretch1]\nStart=@1709625600\nDuration=1\nChannels=all\nRate=30\n", s, error)) << error;
    test::TempDir dir;
    CRecorderSimulator sim;
    ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
    const ReadBack r = ReadBackup(dir.Path(), s.frameBytes);
    std::set<int> millis;
    for (const ReadFrame& f : r.frames)
        millis.insert(f.entry.milliseconds);
    EXPECT_EQ(millis.size(), 16u * 30);   // no two frames share a millisecond
}

TEST(CRecorderSimulatorTest, WritesBackupIniWithTheCameraKeysGiven)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario("[Camera]\nNumber=4\n[CamName]\nCam00=Gate\nCam03=Side door\n"
                              "[Stretch1]\nStart=@1709625600\nDuration=10\nChannels=0\n",
                              s, error))
        << error;
    test::TempDir dir;
    CRecorderSimulator sim;
    ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
    ASSERT_TRUE(sim.Summary().wroteBackupIni);
    EXPECT_EQ(ReadText(dir / "Backup.ini"),
              "[Camera]\r\nNumber=4\r\n\r\n[CamName]\r\nCam00=Gate\r\nCam03=Side door\r\n");
    const CPrivateProfile ini = CPrivateProfile::Load((dir / "Backup.ini").string());
    EXPECT_EQ(ini.GetInt("Camera", "Number", 16), 4);
    EXPECT_EQ(ini.GetString("CamName", "Cam03", "", 255), "Side door");
    EXPECT_EQ(ini.GetString("CamName", "Cam01", "none", 255), "none");
}

TEST(CRecorderSimulatorTest, RefusesAFolderThatHoldsADataFile)
{
    test::TempDir dir;
    std::ofstream(dir / "old.ddf") << "x";
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario("[Stretch1]\nStart=@1709625600\nDuration=10\nChannels=0\n", s, error)) << error;
    CRecorderSimulator sim;
    EXPECT_FALSE(sim.MakeBackup(s, dir.Str(), error));
    EXPECT_NE(error.find("old.ddf"), std::string::npos) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // Without camera settings no Backup.ini is written.
    const fs::path fresh = dir / "fresh";
    ASSERT_TRUE(sim.MakeBackup(s, fresh.string(), error)) << error;
    EXPECT_FALSE(fs::exists(fresh / "Backup.ini"));
    EXPECT_EQ(sim.Summary().files.size(), 1u);
    EXPECT_EQ(sim.Summary().frames, 10u);
}

TEST(CRecorderSimulatorTest, DemoCoversTwoDaysEveryEventAndSeveralFiles)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario(DemoScenarioText(), s, error)) << error;

    test::TempDir dir;
    CRecorderSimulator sim;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);

    const ReadBack r = ReadBackup(dir.Path(), s.frameBytes);
    ExpectTimeOrder(r);
    ExpectFiles(s, r, sim.Summary());
    ExpectStretchContents(s, r);

    std::uint64_t total = 0;
    for (std::uint64_t size : r.fileSizes)
        total += size;
    EXPECT_GE(r.fileSizes.size(), 2u);
    EXPECT_LT(total, 80u * 1000 * 1000);
    EXPECT_FALSE(r.audio.empty());

    std::set<int> events;
    std::set<int> dates;
    for (const ReadFrame& f : r.frames) {
        events.insert(f.entry.eventFlags);
        dates.insert(DateKey(ToLocalFields(f.entry.time).Date()));
    }
    EXPECT_EQ(events, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 16}));
    EXPECT_EQ(dates.size(), 2u);

    // One stretch runs from the first day into the second.
    const bool overMidnight = std::any_of(s.stretches.begin(), s.stretches.end(), [](const Stretch& st) {
        return ToLocalFields(st.start).Date() != ToLocalFields(st.end - 1).Date();
    });
    EXPECT_TRUE(overMidnight);

    ASSERT_TRUE(sim.Summary().wroteBackupIni);
    const CPrivateProfile ini = CPrivateProfile::Load((dir / "Backup.ini").string());
    EXPECT_EQ(ini.GetString("CamName", "Cam01", "", 255), "Lobby");

    std::cout << "[ demo     ] " << r.fileSizes.size() << " files, " << total / (1024 * 1024) << " MiB, "
              << r.frames.size() << " frames, " << r.audio.size() << " audio chunks, " << ms.count() << " ms\n";
}

} // namespace
} // namespace orvel::sim
