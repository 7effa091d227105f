// Every frame kind of a simulator backup decoded through CDataReader as the
// viewer decodes it: in recording order, primed where needed, in both output
// formats, against the source pictures the simulator encoded.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <unistd.h>

#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "data/CDataReader.h"
#include "data/CInstanceDir.h"
#include "decode/VideoPixel.h"
#include "tests/common/Psnr.h"
#include "tests/common/TempDir.h"
#include "tools/simulator/CMjpegEncoder.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CTestPicture.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using sim::PlanarPicture;

constexpr int kYuy2 = VideoDecoder::kOutputYuy2;
constexpr int kRgb = VideoDecoder::kOutputRgb24;

// One stretch per codec path, each on its own channel, one after the other.
// PSNR floors in dB (luma and chroma of the whole picture, in each output
// format); what was measured is printed beside them.
struct PathCase {
    const char* name;
    const char* keys;
    double floor;
};
const PathCase kPaths[] = {
    {"own, standalone", "Codec=own\nFrameKinds=IPPSP\n", 30},
    {"own, rotated", "Codec=own\nRotated=1\n", 30},
    {"mjpg", "Codec=mjpg\nFrameKinds=IPP\n", 34},
    {"mjpg, rotated, 360 wide", "Codec=mjpg\nRotated=1\nPictureSize=360x240\nFrameKinds=IP\n", 34},
    {"mp42", "Codec=mp42\nFrameKinds=IPPPPP\n", 32},
    {"field 320x240", "Codec=field\nPictureSize=320x240\nFrameKinds=IPPR\n", 30},
    {"field 640x240", "Codec=field\nPictureSize=640x240\nFrameKinds=IPR\n", 30},
    {"field 640x480", "Codec=field\nPictureSize=640x480\nFrameKinds=IRP\n", 30},
};
constexpr int kPathCount = static_cast<int>(std::size(kPaths));
constexpr std::int64_t kStart = 1709625600;   // 2024-03-05 08:00:00 UTC (tests run with TZ=UTC)
constexpr int kStretchSeconds = 3;

std::string ScenarioText()
{
    std::string text = "[Backup]\nBlocksPerFile=4\n";
    for (int i = 0; i < kPathCount; ++i)
        text += "[Stretch" + std::to_string(i + 1) + "]\nStart=@" + std::to_string(kStart + 10 * i) +
                "\nDuration=" + std::to_string(kStretchSeconds) + "\nChannels=" + std::to_string(i) + "\nRate=2\n" +
                kPaths[i].keys;
    return text;
}

double Psnr(const std::uint8_t* a, const Bytes& b) { return test::Psnr({a, b.size()}, b); }

// What a faithful decoder shows for a planar picture, bottom row first.
Bytes ExpectedRgb(const PlanarPicture& p)
{
    Bytes rgb(static_cast<std::size_t>(p.width) * p.height * 3);
    const int d = ChromaDivisor(p.chromaFormat);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t c = static_cast<std::size_t>(y / d) * p.ChromaWidth() + x / d;
            video::YuvToRgb(p.luma[static_cast<std::size_t>(y) * p.width + x], p.chroma1[c], p.chroma2[c],
                            &rgb[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3]);
        }
    return rgb;
}

// The MPEG-4 path's YUY2, made from its 24-bit picture.
Bytes Mp42Yuy2(const Bytes& rgb, int width, int height)
{
    Bytes out(static_cast<std::size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &rgb[static_cast<std::size_t>(height - 1 - y) * width * 3];
        std::uint8_t* d = &out[static_cast<std::size_t>(y) * width * 2];
        for (int x = 0; x < width; x += 2, d += 4, s += 6) {
            d[0] = video::LumaOfRgb(s);
            d[1] = video::Chroma1OfRgb(s);
            d[2] = video::LumaOfRgb(s + 3);
            d[3] = video::Chroma2OfRgb(s);
        }
    }
    return out;
}

Bytes Expected(const PlanarPicture& p, int format, bool mp42)
{
    if (format == kRgb)
        return ExpectedRgb(p);
    return mp42 ? Mp42Yuy2(ExpectedRgb(p), p.width, p.height) : sim::Yuy2FromPlanar(p);
}

// The simulator's source picture of a frame; field pictures lose their last
// luma row (two of 480) to the packing, which the viewer shows black.
PlanarPicture Source(const sim::Scenario& s, int path, int channel, std::int64_t positionMs)
{
    const sim::Stretch& st = s.stretches[static_cast<std::size_t>(path)];
    const std::uint8_t format = st.codec == sim::StretchCodec::Field ? kChromaFormatQuarter
                                : st.codec == sim::StretchCodec::Own  ? s.chromaFormat
                                                                      : kChromaFormatHalf;
    sim::CTestPicture maker(s.WidthOf(st), s.HeightOf(st), format);
    PlanarPicture p = maker.Render(channel, positionMs);
    if (st.codec == sim::StretchCodec::Field) {
        const std::ptrdiff_t lost = std::ptrdiff_t(p.height / 240) * p.width;
        std::fill(p.luma.end() - lost, p.luma.end(), 0);
    }
    return p;
}

// Entries of every used block, in recording order.
std::vector<FrameEntry> AllFrames(CDataReader& reader)
{
    std::vector<FrameEntry> out;
    for (int b = 0; reader.LoadBlock(kAllChannels, b) > 0; ++b)
        for (const FrameEntry& e : reader.Frames(FrameList::Block))
            out.push_back(e);
    return out;
}

class CDataReaderDecodeTest : public ::testing::Test {
protected:
    // One backup for the suite, in a folder of this process: ctest runs the
    // tests in processes of their own, side by side.
    static void SetUpTestSuite()
    {
        s_dir = fs::path(ORVEL_TEST_TMP) / ("CDataReaderDecodeTest-" + std::to_string(::getpid()));
        fs::remove_all(s_dir);
        std::string error;
        ASSERT_TRUE(sim::ParseScenario(ScenarioText(), s_scenario, error)) << error;
        sim::CRecorderSimulator simulator;
        ASSERT_TRUE(simulator.MakeBackup(s_scenario, (s_dir / "backup").string(), error)) << error;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

    void SetUp() override { Open((s_dir / "backup").string()); }

    void Open(const std::string& folder)
    {
        m_mgr.reset();   // before its work folder
        m_work = std::make_unique<CInstanceDir>();
        std::string error;
        ASSERT_TRUE(m_work->Create(error, (m_tmp / "work").string())) << error;
        m_mgr = std::make_unique<CBackupMgr>(m_work->Path());
        NullProgressSink progress;
        ASSERT_TRUE(m_mgr->Open(folder, progress)) << m_mgr->Error().Message();
    }

    std::unique_ptr<CDataReader> Reader(int slot)
    {
        auto reader = std::make_unique<CDataReader>(*m_mgr);
        reader->OpenByIndex(0, ReadPurpose::None);
        reader->SetDecoderSlot(slot);
        return reader;
    }

    static int PathOf(const FrameEntry& e) { return static_cast<int>((e.time - kStart) / 10); }

    static fs::path s_dir;
    static sim::Scenario s_scenario;
    test::TempDir m_tmp;
    std::unique_ptr<CInstanceDir> m_work;
    std::unique_ptr<CBackupMgr> m_mgr;
};

fs::path CDataReaderDecodeTest::s_dir;
sim::Scenario CDataReaderDecodeTest::s_scenario;

// Slot 1 decodes in YUY2 and slot 2 in RGB, each frame once and in order, as
// playback and export do: inter and delta frames need their predecessors.
TEST_F(CDataReaderDecodeTest, EveryFrameKindDecodesInBothFormats)
{
    const auto yuy2Reader = Reader(1);
    const auto rgbReader = Reader(2);
    const std::vector<FrameEntry> frames = AllFrames(*yuy2Reader);
    ASSERT_EQ(frames.size(), std::size_t{kPathCount} * kStretchSeconds * 2);

    std::map<int, double> worst[2];                   // per path, per format
    std::map<int, Bytes> keyPicture[2];               // per channel: the last type 1 output
    std::set<int> types;
    int rotatedMjpg = 0;
    for (const FrameEntry& e : frames) {
        const int path = PathOf(e);
        SCOPED_TRACE(std::string(kPaths[path].name) + ", frame type " + std::to_string(e.frameType) + " at " +
                     std::to_string(e.PositionMs()));
        types.insert(e.frameType);
        const sim::Stretch& st = s_scenario.stretches[static_cast<std::size_t>(path)];
        if (e.frameType == 1 && st.codec == sim::StretchCodec::Mjpg && st.rotated) {
            Bytes payload;
            ASSERT_TRUE(yuy2Reader->ReadPayload(e.FilePosition(), e.size, payload));
            rotatedMjpg += std::equal(payload.begin() + 16, payload.begin() + 20, "BULJ");
        }
        const PlanarPicture source = Source(s_scenario, path, e.channel, e.PositionMs());
        for (const int format : {kYuy2, kRgb}) {
            CDataReader& reader = format == kYuy2 ? *yuy2Reader : *rgbReader;
            DecodedPicture out;
            ASSERT_TRUE(reader.DecodeEntry(e, format, out));
            ASSERT_NE(out.pixels, nullptr);
            ASSERT_EQ(out.width, source.width);
            ASSERT_EQ(out.height, source.height);
            const Bytes expected = Expected(source, format, st.codec == sim::StretchCodec::Mp42);
            const std::size_t bytes = expected.size();
            Bytes& key = keyPicture[format - 1][e.channel];
            if (e.frameType == 4) {
                // The repeat shows the last key picture, exactly.
                ASSERT_EQ(key.size(), bytes);
                EXPECT_TRUE(std::equal(key.begin(), key.end(), out.pixels));
                continue;
            }
            if (e.frameType == 1)
                key.assign(out.pixels, out.pixels + bytes);
            if (st.codec == sim::StretchCodec::Field && format == kYuy2) {
                // 136 header lines give 240 with a black last row (272: 480 and two rows).
                const std::uint8_t* last = out.pixels + bytes - std::size_t(source.height / 240) * source.width * 2;
                for (const std::uint8_t* p = last; p < out.pixels + bytes; p += 2)
                    ASSERT_EQ(*p, 0);
            }
            const double psnr = Psnr(out.pixels, expected);
            double& w = worst[format - 1].try_emplace(path, 99.0).first->second;
            w = std::min(w, psnr);
        }
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 4, 8, 16, 32, 33, 34}));
    EXPECT_EQ(rotatedMjpg, kStretchSeconds);   // the key frames of the rotated stretch
    for (int path = 0; path < kPathCount; ++path) {
        EXPECT_GE(worst[0][path], kPaths[path].floor) << kPaths[path].name << " YUY2";
        EXPECT_GE(worst[1][path], kPaths[path].floor) << kPaths[path].name << " RGB";
        std::cout << "[ psnr     ] " << kPaths[path].name << ": YUY2 >= " << worst[0][path] << " dB, RGB >= "
                  << worst[1][path] << " dB (floor " << kPaths[path].floor << ")\n";
    }
}

// PrimeChannel decodes the last key frame at or before an entry of its
// channel: afterwards the entry decodes to its own picture on a fresh slot.
TEST_F(CDataReaderDecodeTest, PrimeChannelDecodesThePrecedingKeyFrame)
{
    const struct {
        int path;
        int step;      // entries of the channel after its first key frame
        int type;      // the entry's type
    } cases[] = {
        {0, 2, 33},    // own: I P P S P, an inter frame needs the I
        {0, 4, 33},    // own: the inter frame after the standalone one still needs the I
        {5, 1, 2},     // field: a change frame needs the key as repeat picture
        {5, 3, 4},     // field: the repeat shows the key
        {4, 1, 8},     // mp42: the first delta frame after the key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kPaths[c.path].name);
        Open((s_dir / "backup").string());   // fresh decoder slots
        const auto reader = Reader(1);
        int block = 0, index = -1;
        for (; index < 0 && reader->LoadBlock(c.path, block) > 0; ++block)
            if (reader->FrameCount() > c.step)
                index = c.step;
        ASSERT_GE(index, 0);
        const FrameEntry e = reader->GetFrame(index, FrameList::Block);
        ASSERT_EQ(e.frameType, c.type);
        EXPECT_FALSE(reader->Primed(c.path));
        EXPECT_EQ(reader->PrimeChannel(index, FrameList::Block), 1);
        EXPECT_TRUE(reader->Primed(c.path));
        DecodedPicture out;
        ASSERT_TRUE(reader->DecodeEntry(e, kYuy2, out));
        const PlanarPicture source = Source(s_scenario, c.path, e.channel, e.PositionMs());
        const Bytes expected = Expected(source, kYuy2, c.path == 4);
        // A repeat shows the key's picture.
        const Bytes keySource = Expected(Source(s_scenario, c.path, e.channel, reader->GetFrame(0, FrameList::Block).PositionMs()),
                                         kYuy2, c.path == 4);
        EXPECT_GE(Psnr(out.pixels, c.type == 4 ? keySource : expected), kPaths[c.path].floor);
    }
    // Nothing to prime from: an index outside the list.
    const auto reader = Reader(1);
    ASSERT_GT(reader->LoadBlock(kAllChannels, 0), 0);
    EXPECT_EQ(reader->PrimeChannel(reader->FrameCount(), FrameList::Block), 0);
    EXPECT_EQ(reader->PrimeChannel(-1, FrameList::Block), 0);
}

// Damaged payloads in a copy of the backup: the decode of the damaged frame
// fails, every other decode of the run goes on, nothing crashes or reads out
// of bounds (the sanitizer build checks the latter).
TEST_F(CDataReaderDecodeTest, DamagedPayloadsFailTheirDecode)
{
    const fs::path copy = m_tmp / "damaged";
    fs::create_directories(copy);
    for (const auto& file : fs::directory_iterator(s_dir / "backup"))
        fs::copy_file(file.path(), copy / file.path().filename());
    std::vector<FrameEntry> frames;
    {
        const auto reader = Reader(1);
        frames = AllFrames(*reader);
    }
    // First frame of a path with a given type: where to damage, and how.
    struct Damage {
        int path;
        int type;
        std::uint32_t at;       // payload offset
        std::vector<std::uint8_t> bytes;
    };
    const Damage damages[] = {
        {0, 32, 0, {0x00, 0x00}},                      // own: width 0
        {2, 1, 44, std::vector<std::uint8_t>(600, 0)},   // mjpg: no markers, tables or frame header
        {3, 1, 16, {'X', 'J', 'P', 'G'}},              // mjpg: FourCC neither MJPG nor BULJ
        {5, 2, 8, {100, 0, 0, 0}},                     // field change frame: 100 header lines
        {5, 2, 4, {0xA0, 0x0F, 0, 0}},                 // field change frame: 4000 wide, too large
        {4, 1, 40, std::vector<std::uint8_t>(64, 0xFF)},   // mp42: a key frame of noise
    };
    std::set<std::pair<int, std::int64_t>> damaged;   // channel, position
    {
        std::fstream f((copy / fs::path(m_mgr->FileIndex().PathOf(0)).filename()), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        for (const Damage& d : damages) {
            const auto it = std::find_if(frames.begin(), frames.end(), [&](const FrameEntry& e) {
                return PathOf(e) == d.path && e.frameType == d.type && !damaged.count({e.channel, e.PositionMs()});
            });
            ASSERT_NE(it, frames.end());
            damaged.insert({it->channel, it->PositionMs()});
            f.seekp(static_cast<std::streamoff>(it->FilePosition() + d.at));
            f.write(reinterpret_cast<const char*>(d.bytes.data()), static_cast<std::streamsize>(d.bytes.size()));
        }
        ASSERT_TRUE(f.flush());
    }
    Open(copy.string());
    const auto reader = Reader(1);
    int failed = 0, decoded = 0;
    for (const FrameEntry& e : AllFrames(*reader)) {
        DecodedPicture out;
        const bool ok = reader->DecodeEntry(e, kRgb, out);
        if (damaged.count({e.channel, e.PositionMs()})) {
            EXPECT_FALSE(ok) << kPaths[PathOf(e)].name << " type " << int{e.frameType};
            failed += !ok;
        } else {
            decoded += ok;
        }
    }
    EXPECT_EQ(failed, static_cast<int>(std::size(damages)));
    EXPECT_GT(decoded, kPathCount * kStretchSeconds);
}

} // namespace
} // namespace orvel
