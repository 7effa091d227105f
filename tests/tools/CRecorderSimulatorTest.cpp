/*
 * Tests the backup simulator by making backups from scenario texts into temporary folders and
 * reading them back block by block through the viewer's record parsers. ReadBackup walks the data
 * files in name order and hands each used block to CheckBlock, which checks its header, footer,
 * tables and payload ranges and collects frames and audio into one ReadBack. JudgeFill then
 * classifies why the previous block of the same file was closed, using the next block's first
 * payload size. ExpectTimeOrder, ExpectFiles and ExpectStretchContents compare the gathered
 * ReadBack with the Scenario and the simulator's Summary. Further tests cover channel
 * interleaving, Backup.ini, refusing an occupied folder, decoding pictures and the demo scenario.
 */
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

#include "base/ByteReader.h"
#include "data/CPrivateProfile.h"
#include "data/CReadOnlyFile.h"
#include "data/LocalTime.h"
#include "decode/FrameCodec.h"
#include "decode/FrameCodecTables.h"
#include "decode/VideoCodecInterface.h"
#include "tests/tools/FrameTestSupport.h"
#include "tools/simulator/CTestPicture.h"
#include "tests/common/TempDir.h"

namespace orvel::sim {
namespace {

namespace fs = std::filesystem;

struct ReadFrame {
    FrameEntry entry;
    // Index into the sorted list of data file names; ExpectFiles uses it to see that a NewFile
    // stretch starts in a different file than the frame before it.
    int file = 0;
    // Payload header: width and height as stored (own codec: + 1000 when
    // block-rotated; repeats: the entry's size and offset), and of the own
    // codec its format, kind, quality; of the others the FourCC.
    int width = 0;
    int height = 0;
    // Filled only for own-codec payloads (frame types above 16), from the single bytes at payload
    // offsets 4, 5 and 6.
    int chromaFormat = 0;
    int kind = 0;
    int quality = 0;
    // Filled only for payloads of frame types up to 16 other than repeats, from the 32-bit word at
    // payload offset 16.
    std::uint32_t fourcc = 0;
};

// What decides whether a block was closed early: judged once the next block's
// first payload is known.
struct BlockFill {
    std::string where;
    int frameTotal = 0;
    int audioTotal = 0;
    // Highest offset + size over the block's payloads; it starts at kBlockHeaderSize, so a block
    // without payloads counts as filled up to its header.
    std::uint32_t payloadEnd = 0;
    std::uint32_t firstPayload = 0;   // size of the payload at the block's start
};

// A backup read back through the viewer's own record parsers, with every
// structural rule of a used block checked on the way.
struct ReadBack {
    std::vector<ReadFrame> frames;     // in file, block and table order
    std::vector<AudioEntry> audio;
    // Sizes in bytes, one per data file, in the sorted name order.
    std::vector<std::uint64_t> fileSizes;
    std::vector<int> usedBlocks;       // per file
    std::vector<int> freeBlocks;       // per file, all after the used ones
    // One entry per used block over all files in reading order; JudgeFill compares each with the
    // one after it.
    std::vector<BlockFill> blocks;
    // Why full blocks were closed.
    int frameTableFull = 0;
    int audioTableFull = 0;
    int payloadAreaFull = 0;
};

// Parses the header and footer, walks the frame table and then the audio table, and checks every
// entry's time against the header's range and every payload against the area between header and
// frame table; finally the footer's per-channel counts must match the entries counted. An ASSERT
// failure returns only from this function, so ReadBackup goes on with the next block.
void CheckBlock(const std::vector<std::uint8_t>& block, const std::string& where, int fileIndex, ReadBack& out,
                BlockFill& fill)
{
    const BlockHeader h = ParseBlockHeader(std::span<const std::uint8_t, kBlockHeaderSize>(block.data(), kBlockHeaderSize));
    const BlockFooter f = ParseBlockFooter(std::span<const std::uint8_t, kFooterSize>(block.data() + kFooterOffset, kFooterSize));
    EXPECT_EQ(h.inUse, 1u) << where;
    EXPECT_LE(h.startTime, h.endTime) << where;
    EXPECT_TRUE(f.TotalsValid()) << where;

    std::array<int, kChannelCount> frameCounts{};
    std::array<int, kChannelCount> audioCounts{};
    // Reset for this block; firstPayload stays 0 unless some payload begins right after the
    // header.
    fill = BlockFill{where, f.frameTotal, f.audioTotal, kBlockHeaderSize, 0};
    const auto checkPayload = [&](std::uint32_t offset, std::uint32_t size) {
        EXPECT_GE(offset, kBlockHeaderSize) << where;
        // Widened to 64 bits so a huge size cannot wrap offset + size around and slip past the
        // frame-table bound.
        EXPECT_LE(std::uint64_t{offset} + size, kFrameTableOffset) << where;
        EXPECT_LT(size, kMaxFramePayload) << where;
        fill.payloadEnd = std::max(fill.payloadEnd, offset + size);
        // For a type 2 frame the offset and size passed in include the change map, so the first
        // payload's size counts its map as well.
        if (offset == kBlockHeaderSize)
            fill.firstPayload = size;
    };
    for (int i = 0; i < f.frameTotal; ++i) {
        const FrameEntry e = ParseFrameEntry(std::span<const std::uint8_t, kEntrySize>(
            block.data() + kFrameTableOffset + kEntrySize * i, kEntrySize));
        ASSERT_TRUE(e.IsValid()) << where << " frame " << i;
        EXPECT_TRUE(e.time >= h.startTime && e.time <= h.endTime) << where << " frame " << i;
        ++frameCounts[e.channel];
        // For a repeat, width and height take the entry's size and offset, and no payload range is
        // checked.
        if (e.frameType == 4) {   // a repeat stores no payload
            out.frames.push_back({e, fileIndex, static_cast<int>(e.size), static_cast<int>(e.offset), 0, 0, 0, 0});
            continue;
        }
        const bool codec = e.frameType <= 16;
        // The minimum size is checked before any header field is read, so the reads below stay
        // inside the payload.
        ASSERT_GE(e.size, codec ? 44u : kFrameCodecHeaderBytes) << where << " frame " << i;
        const ByteReader payload(std::span<const std::uint8_t>(block.data() + e.offset, e.size));
        if (!codec) {
            checkPayload(e.offset, e.size);
            // Own-codec header: 16-bit width and height at offsets 0 and 2, then the format, kind
            // and quality bytes.
            out.frames.push_back({e, fileIndex, payload.U16(0), payload.U16(2), payload.U8(4), payload.U8(5), payload.U8(6), 0});
            continue;
        }
        // Payloads of types up to 16 hold a 32-bit width and height at offsets 4 and 8.
        const int width = payload.S32(4);
        const int height = payload.S32(8);
        // A change map of one bit per 8x8 block of the unpacked picture precedes a type 2 payload.
        const std::uint32_t map = e.frameType == 2 ? static_cast<std::uint32_t>(width * (height == 272 ? 480 : 240) / 512) : 0;
        // The map lies just before the entry's offset, so the offset must leave room for it; map
        // and payload are then checked as one range.
        ASSERT_GE(e.offset, map) << where << " frame " << i;
        checkPayload(e.offset - map, e.size + map);
        out.frames.push_back({e, fileIndex, width, height, 0, 0, 0, payload.U32(16)});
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
}

// Only the last block of a file may close before it is full (at a NewFile
// stretch or the end): every other one had no room for the next payload.
void JudgeFill(const BlockFill& block, const BlockFill& next, ReadBack& out)
{
    if (block.frameTotal == kFrameTableCapacity)
        ++out.frameTableFull;
    else if (block.audioTotal == kAudioTableCapacity)
        ++out.audioTableFull;
    else if (kFrameTableOffset - block.payloadEnd < next.firstPayload)
        ++out.payloadAreaFull;
    else
        ADD_FAILURE() << block.where << " was closed before it was full";
}

// Reads the block's first four bytes, its in-use word; a failed read gives 0, so the block is
// treated as free.
std::uint32_t InUseWord(const CReadOnlyFile& file, int block)
{
    std::array<std::uint8_t, 4> word{};
    return file.ReadExact(block * kBlockSize, word) ? ByteReader(word).U32(0) : 0;
}

// Reads every block of every data file in the folder; free blocks must be all zero bytes and may
// only follow the used ones. JudgeFill runs only when a later used block of the same file arrives,
// so the last used block of each file is never judged, which lets it close early.
ReadBack ReadBackup(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (IsDataFileName(entry.path().filename().string()))
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());   // the running number is the recording order

    ReadBack out;
    // One buffer is reused for every block of every file.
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
            // A nonzero free count means this file had a free block before this used one.
            EXPECT_EQ(free, 0) << where << ": a used block after a free one";
            BlockFill fill;
            CheckBlock(block, where, fi, out, fill);
            if (used > 0)
                JudgeFill(out.blocks.back(), fill, out);
            out.blocks.push_back(fill);
            ++used;
        }
        out.usedBlocks.push_back(used);
        out.freeBlocks.push_back(free);
    }
    return out;
}

// Positions must not decrease over the whole backup in reading order, checked separately for
// frames and audio; ASSERT stops at the first break instead of reporting every later pair.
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
    // The summary's counts must match what was read back: blocks, frames and audio chunks.
    EXPECT_EQ(used, sum.usedBlocks);
    EXPECT_EQ(sum.frames, r.frames.size());
    EXPECT_EQ(sum.audioChunks, r.audio.size());

    // For each NewFile stretch, the first frame at or after its start must lie in another file
    // than the frame just before it; finding it by time relies on the order ExpectTimeOrder
    // checks.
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
// kAudioIntervalSeconds per audio channel, with the stretch's event flags,
// frame kinds (by default an intra frame first and on every 10th frame of a
// channel) and picture headers.
void ExpectStretchContents(const Scenario& s, const ReadBack& r)
{
    for (std::size_t si = 0; si < s.stretches.size(); ++si) {
        const Stretch& st = s.stretches[si];
        const std::int64_t seconds = st.end - st.start;
        std::array<std::int64_t, kChannelCount> frames{};
        std::array<std::int64_t, kChannelCount> audio{};
        for (const ReadFrame& f : r.frames) {
            // Stretches are half-open: a frame at exactly st.end belongs to the next stretch.
            if (f.entry.time < st.start || f.entry.time >= st.end)
                continue;
            // A frame of a channel outside the stretch's channel mask ends this check at once.
            ASSERT_TRUE(st.channels & (1u << f.entry.channel)) << "stretch " << si + 1;
            EXPECT_EQ(f.entry.eventFlags, st.eventFlags) << "stretch " << si + 1;
            // The pattern repeats per channel: with "ISPPS", a channel's seventh frame (index 6)
            // gives 6 % 5 = 1, an 'S'.
            const std::size_t n = static_cast<std::size_t>(frames[f.entry.channel]) % st.frameKinds.size();
            const char kind = st.frameKinds[n];
            ++frames[f.entry.channel];
            const int w = s.WidthOf(st);
            const int h = s.HeightOf(st);
            const std::string where = "stretch " + std::to_string(si + 1) + " channel " + std::to_string(f.entry.channel);
            if (st.codec != StretchCodec::Own) {
                // Key frames are type 1; the others by codec (a field P may come out as a repeat).
                const int other = st.codec == StretchCodec::Mjpg ? 16 : st.codec == StretchCodec::Mp42 ? 8 : 2;
                if (kind == 'I')
                    EXPECT_EQ(f.entry.frameType, 1) << where;
                else if (kind == 'R')
                    EXPECT_EQ(f.entry.frameType, 4) << where;
                else
                    EXPECT_TRUE(f.entry.frameType == other || (other == 2 && f.entry.frameType == 4)) << where;
                const bool field = st.codec == StretchCodec::Field && f.entry.frameType != 4;
                EXPECT_EQ(f.width, w) << where;
                // Field frames that are not repeats store 272 for a 480-row picture and 136
                // otherwise; repeats and the other codecs store the picture height.
                EXPECT_EQ(f.height, field ? (h == 480 ? 272 : 136) : h) << where;
                if (f.entry.frameType != 4) {
                    // A rotated stretch changes the FourCC only on key frames (type 1).
                    const bool turned = st.rotated && f.entry.frameType == 1;
                    EXPECT_EQ(f.fourcc, st.codec == StretchCodec::Mp42 ? kFourCCMp42
                                        : turned                       ? MakeFourCC('B', 'U', 'L', 'J')
                                                                       : kFourCCMjpg)
                        << where;
                }
                continue;
            }
            // Own-codec kinds map to frame types: 'I' to 32, 'P' to 33, and anything else to 34.
            const int expectedType = kind == 'I' ? 32 : kind == 'P' ? 33 : 34;
            EXPECT_EQ(f.entry.frameType, expectedType) << where;
            if (kind == 'S') {
                // An 'S' frame must carry a kind byte other than the two used for 'I' and 'P'.
                EXPECT_TRUE(f.kind != 0x20 && f.kind != 0x21) << f.kind;
            } else {
                EXPECT_EQ(f.kind, kind == 'I' ? 0x20 : 0x21);
            }
            // A rotated stretch adds 1000 to both stored dimensions.
            const int marker = st.rotated ? 1000 : 0;
            EXPECT_EQ(f.width, w + marker);
            EXPECT_EQ(f.height, h + marker);
            EXPECT_EQ(f.chromaFormat, s.chromaFormat);
            EXPECT_EQ(f.quality, s.quality);
        }
        for (const AudioEntry& a : r.audio)
            if (a.time >= st.start && a.time < st.end)
                ++audio[a.channel];
        for (int c = 0; c < kChannelCount; ++c) {
            const bool on = st.channels & (1u << c);
            // Example: Rate=7.5 over 2 minutes gives llround(7.5 * 120) = 900 frames per channel
            // in the mask, and 0 for the rest.
            EXPECT_EQ(frames[c], on ? std::llround(st.framesPerSecond * double(seconds)) : 0)
                << "stretch " << si + 1 << " channel " << c;
            const bool sound = st.audioChannels & (1u << c);
            // Rounded up, so a stretch ending part way through an interval still gets a chunk for
            // it.
            const std::int64_t chunks = (seconds + kAudioIntervalSeconds - 1) / kAudioIntervalSeconds;
            EXPECT_EQ(audio[c], sound ? chunks : 0) << "stretch " << si + 1 << " channel " << c;
        }
    }
}

// Read in binary mode so the CRLF line ends stay as written for the exact comparison.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case parses its scenario, makes a backup into a folder that does not exist yet, reads it
// back, runs every layout and content check, and requires exactly the given closing rules to have
// occurred.
TEST(CRecorderSimulatorTest, WritesScenariosInTheRecordersFormat)
{
    const struct {
        const char* name;
        const char* text;
        // Example for "tables": 16 * 30 * 25 = 12000 frames in Stretch1, 3 channels * 7.5 * 120 =
        // 2700 in Stretch2 and 16 * 0.2 * 120 = 384 in Stretch3; for "payload area", 2 channels at
        // 1 fps for 21 s give 42.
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
PictureSize=64x32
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
         16 * 30 * 25 + 3 * 900 + 16 * 24, 2 * 25 + 16 * 120, true, true, false},
        {"payload area",
         R"([Backup]
BlocksPerFile=2
FrameBytes=300000
ChromaFormat=0
Quality=90
[Stretch1]
Start=2024-03-05T23:59:50Z
Duration=21
Channels=0,9
Rate=1
Event=4|2|1
Audio=9
FrameKinds=ISPPS
Rotated=1
)",
         2 * 21, 21, false, false, true},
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

        const ReadBack r = ReadBackup(out);
        EXPECT_EQ(r.frames.size(), c.frames);
        EXPECT_EQ(r.audio.size(), c.audio);
        ExpectTimeOrder(r);
        ExpectFiles(s, r, sim.Summary());
        ExpectStretchContents(s, r);
        // Each closing reason must occur if and only if the case expects it.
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
    // 16 channels at 30 fps for one second give 480 frames.
    ASSERT_TRUE(ParseScenario("[Stretch1]\nStart=@1709625600\nDuration=1\nChannels=all\nRate=30\n", s, error)) << error;
    test::TempDir dir;
    CRecorderSimulator sim;
    ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
    const ReadBack r = ReadBackup(dir.Path());
    std::set<int> millis;
    for (const ReadFrame& f : r.frames)
        millis.insert(f.entry.milliseconds);
    // 480 distinct millisecond values mean every frame of the second got its own time.
    EXPECT_EQ(millis.size(), 16u * 30);   // no two frames share a millisecond
}

// Checks the exact bytes of Backup.ini (only the sections and keys given, CRLF line ends, a blank
// line between sections) and then reads it back through CPrivateProfile, where an absent key
// yields the default passed in.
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

// A folder already holding a .ddf file makes MakeBackup fail, name that file in the error and add
// nothing to the folder; the same simulator then succeeds on a new subfolder, and Summary reports
// that latest backup.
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
    // Only old.ddf is left, so the refused call created no files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // Without camera settings no Backup.ini is written.
    const fs::path fresh = dir / "fresh";
    ASSERT_TRUE(sim.MakeBackup(s, fresh.string(), error)) << error;
    EXPECT_FALSE(fs::exists(fresh / "Backup.ini"));
    EXPECT_EQ(sim.Summary().files.size(), 1u);
    // One channel over 10 s at the default rate gives 10 frames.
    EXPECT_EQ(sim.Summary().frames, 10u);
}

// Frames read back from a made backup, as the viewer finds them (frame table
// entries, payloads at their offsets), decode to the pictures of their own
// camera and time: the whole picture is close to the source, and the camera
// number region is close to its own label and far from another camera's.
TEST(CRecorderSimulatorTest, FramesDecodeToTheirCamerasPictures)
{
    const struct {
        const char* name;
        const char* backup;
        const char* stretch;
    } cases[] = {
        {"half chroma", "", ""},
        {"quarter chroma, rotated, standalone frames", "ChromaFormat=0\nQuality=90\n", "FrameKinds=ISPPP\nRotated=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string error;
        ASSERT_TRUE(ParseScenario(std::string("[Backup]\n") + c.backup +
                                      "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=12\nChannels=0,5\n" +
                                      c.stretch,
                                  s, error))
            << error;
        test::TempDir dir;
        CRecorderSimulator sim;
        ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
        ASSERT_EQ(sim.Summary().files.size(), 1u);

        CReadOnlyFile file(sim.Summary().files[0]);
        std::vector<std::uint8_t> block(kBlockSize);
        ASSERT_TRUE(file.ReadExact(0, block));
        const BlockFooter footer =
            ParseBlockFooter(std::span<const std::uint8_t, kFooterSize>(block.data() + kFooterOffset, kFooterSize));
        // Two channels over 12 s give 24 frames, all in the first block.
        ASSERT_EQ(footer.frameTotal, 24);

        CTestPicture source(s.pictureWidth, s.pictureHeight, s.chromaFormat);
        FrameCodec codec;
        // One set of reference planes per channel, so each frame decodes against the earlier
        // pictures of its own camera.
        std::array<ReferencePlanes, kChannelCount> refs;
        for (auto& r : refs)
            r = ReferencePlanes::Allocate();
        // Start the worst values high and the best low, so the first frame sets them.
        double worstWhole = 99, worstOwn = 99, bestOther = 0;
        for (int i = 0; i < footer.frameTotal; ++i) {
            const FrameEntry e = ParseFrameEntry(std::span<const std::uint8_t, kEntrySize>(
                block.data() + kFrameTableOffset + kEntrySize * i, kEntrySize));
            std::vector<std::uint8_t> payload(block.begin() + e.offset, block.begin() + e.offset + e.size);
            // Both stored dimensions above 1000 mark a block-rotated frame; the 1000 is removed
            // before decoding, and RotateTiles is applied to the decoded picture.
            const bool rotated = ByteReader(payload).U16(0) > 1000 && ByteReader(payload).U16(2) > 1000;
            if (rotated) {   // the reader's marker handling
                PutU16(payload.data(), static_cast<std::uint16_t>(ByteReader(payload).U16(0) - 1000));
                PutU16(payload.data() + 2, static_cast<std::uint16_t>(ByteReader(payload).U16(2) - 1000));
            }
            PlanarPicture decoded;
            ASSERT_TRUE(test::DecodeToPlanar(codec, payload, &refs[e.channel], decoded)) << "frame " << i;
            if (rotated)
                RotateTiles(decoded);

            const PlanarPicture own = source.Render(e.channel, e.PositionMs());
            const CTestPicture::Rect label = source.CameraNumberRect();
            worstWhole = std::min(worstWhole, test::Psnr(own, decoded).Min());
            worstOwn = std::min(worstOwn, test::Psnr(own.luma, decoded.luma, own.width, label));
            // The other camera is 5 for channel 0 and 0 for channel 5.
            const PlanarPicture other = source.Render(e.channel == 0 ? 5 : 0, e.PositionMs());
            bestOther = std::max(bestOther, test::Psnr(other.luma, decoded.luma, own.width, label));
        }
        // The whole picture must be at least 32 dB and the camera label region 28 dB from the
        // frame's own source, while no frame's label may come within 20 dB of the other camera's.
        EXPECT_GE(worstWhole, 32.0);
        EXPECT_GE(worstOwn, 28.0);
        EXPECT_LE(bestOther, 20.0);
        std::cout << "[ backup   ] " << c.name << ": whole picture >= " << worstWhole << " dB, camera label "
                  << worstOwn << " dB own, " << bestOther << " dB another camera\n";
    }
}

TEST(CRecorderSimulatorTest, DemoCoversTwoDaysEveryEventAndSeveralFiles)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(ParseScenario(DemoScenarioText(), s, error)) << error;

    test::TempDir dir;
    CRecorderSimulator sim;
    // The time is measured only for the printed report; no limit is checked.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim.MakeBackup(s, dir.Str(), error)) << error;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);

    const ReadBack r = ReadBackup(dir.Path());
    ExpectTimeOrder(r);
    ExpectFiles(s, r, sim.Summary());
    ExpectStretchContents(s, r);

    std::uint64_t total = 0;
    for (std::uint64_t size : r.fileSizes)
        total += size;
    EXPECT_GE(r.fileSizes.size(), 2u);
    // Total bytes over all data files, bounded in decimal megabytes.
    EXPECT_LT(total, 80u * 1000 * 1000);
    EXPECT_FALSE(r.audio.empty());

    std::set<int> events;
    std::set<int> dates;
    for (const ReadFrame& f : r.frames) {
        events.insert(f.entry.eventFlags);
        dates.insert(DateKey(ToLocalFields(f.entry.time).Date()));
    }
    // The frames' event flags must take exactly these values, no more and no fewer.
    EXPECT_EQ(events, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 16}));
    EXPECT_EQ(dates.size(), 2u);

    // One stretch runs from the first day into the second.
    const bool overMidnight = std::any_of(s.stretches.begin(), s.stretches.end(), [](const Stretch& st) {
        // end - 1 is the stretch's last second, since end itself is excluded.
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
