// AVI clips judged by real clients: ffprobe finds the streams and counts the
// frames, ffmpeg decodes them without complaint, the decoded pictures are
// close to the pictures written, the audio and the captions come back as
// written; and the writer's failures (size change, unwritable place, full
// target, no room for another segment) are clean.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "decode/VideoCodecInterface.h"
#include "export/AviVideoEncoder.h"
#include "export/AviWriter.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tests/tools/FrameTestSupport.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

using test::ReadBytes;

// Colour bars across the top quarter of every picture, left to right, as
// red, green, blue bytes.
constexpr std::uint8_t kBars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// Picture n of a clip, top row first, bytes R, G, B: smooth gradients that
// drift with n, the colour bars, and a white square that moves to the right.
std::vector<std::uint8_t> RgbPicture(int width, int height, int n)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width) * height * 3);
    const int side = std::max(4, height / 4);
    const int squareX = (n * std::max(1, width / 16)) % std::max(1, width - side);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* q = &p[(static_cast<std::size_t>(y) * width + x) * 3];
            q[0] = static_cast<std::uint8_t>(40 + 120 * x / width);
            q[1] = static_cast<std::uint8_t>(60 + 100 * y / height);
            q[2] = static_cast<std::uint8_t>(120 + 60 * std::sin((x + 3 * n) / 23.0));
            if (y < height / 4 && x < width / 2)
                std::copy_n(kBars[x * 8 / width], 3, q);
            if (x >= squareX && x < squareX + side && y >= height / 2 && y < height / 2 + side)
                std::fill_n(q, 3, 255);
        }
    return p;
}

// The same picture as the decoder delivers it: bytes B, G, R, bottom row first.
std::vector<std::uint8_t> DecoderPicture(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    std::vector<std::uint8_t> out(rgb.size());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < row; i += 3) {
            const std::uint8_t* s = &rgb[static_cast<std::size_t>(y) * row + i];
            std::uint8_t* d = &out[static_cast<std::size_t>(height - 1 - y) * row + i];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    return out;
}

// Red and blue swapped.
std::vector<std::uint8_t> Swapped(std::vector<std::uint8_t> rgb)
{
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        std::swap(rgb[i], rgb[i + 2]);
    return rgb;
}

std::vector<std::uint8_t> UpsideDown(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    std::vector<std::uint8_t> out(rgb.size());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgb[static_cast<std::size_t>(y) * row], row, &out[static_cast<std::size_t>(height - 1 - y) * row]);
    return out;
}

// One second of a tone whose pitch follows the second, 16-bit little-endian.
std::vector<std::uint8_t> AudioSecond(int second)
{
    std::vector<std::uint8_t> pcm(AviWriter::kAudioSecondBytes);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto v = static_cast<std::int16_t>(9000 * std::sin(static_cast<double>(i) * (0.05 + 0.01 * second)));
        PutU16(&pcm[2 * i], static_cast<std::uint16_t>(v));
    }
    return pcm;
}

std::string Caption(int frame) { return "Camera 1 : 2024/3/5 - 7:8:" + std::to_string(frame); }

struct ClipCase {
    const char* name;
    int selector;
    int width;
    int height;
    int frameRate;
    int seconds;
    bool audio;
    std::uint64_t segmentLimit;
    const char* codecName;   // as ffprobe names the video codec
    double psnrFloor;        // dB, over every frame
    int colourTolerance;     // per byte, at the middle of each colour bar
};

// Test cases show up by name in gtest's messages.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// What a clip of a case holds: the source pictures (R, G, B, top row first)
// and the audio, one second after the other.
struct Clip {
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<std::uint8_t> pcm;
};

Clip WriteClip(const ClipCase& c, const fs::path& path)
{
    Clip clip;
    AviWriter writer;
    if (c.segmentLimit != 0)
        writer.SetSegmentLimit(c.segmentLimit);
    EXPECT_TRUE(writer.Open(path.string(), c.audio, c.frameRate));
    for (int s = 0; s < c.seconds; ++s) {
        for (int f = 0; f < c.frameRate; ++f) {
            const int n = s * c.frameRate + f;
            clip.pictures.push_back(RgbPicture(c.width, c.height, n));
            const std::vector<std::uint8_t> bgr = DecoderPicture(clip.pictures.back(), c.width, c.height);
            EXPECT_TRUE(writer.WriteFrame(bgr.data(), c.width, c.height, c.selector, Caption(n))) << "frame " << n;
        }
        if (c.audio) {
            const std::vector<std::uint8_t> pcm = AudioSecond(s);
            EXPECT_TRUE(writer.WriteAudio(pcm.data())) << "second " << s;
            clip.pcm.insert(clip.pcm.end(), pcm.begin(), pcm.end());
        }
    }
    EXPECT_TRUE(writer.Close());
    return clip;
}

using Section = std::map<std::string, std::string>;

// The [STREAM] (and [FORMAT]) sections of ffprobe's default output.
std::vector<Section> Sections(const std::string& out, const std::string& name)
{
    std::vector<Section> sections;
    std::istringstream in(out);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "[" + name + "]") {
            sections.emplace_back();
            inside = true;
        } else if (line == "[/" + name + "]") {
            inside = false;
        } else if (inside) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                sections.back()[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return sections;
}

std::vector<std::string> Lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

struct TopChunk {
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t type;
};

// The file's top-level chunks (the RIFF segments); the walk stops at a chunk
// that runs past the end.
std::vector<TopChunk> TopLevel(const std::vector<std::uint8_t>& file, std::uint64_t* end = nullptr)
{
    const ByteReader r(file);
    std::vector<TopChunk> chunks;
    std::uint64_t at = 0;
    while (r.Has(at, 12)) {
        const TopChunk c{r.U32(at), r.U32(at + 4), r.U32(at + 8)};
        chunks.push_back(c);
        at += 8 + static_cast<std::uint64_t>(c.size) + (c.size & 1);
        if (c.size == 0)
            break;
    }
    if (end != nullptr)
        *end = at;
    return chunks;
}

constexpr std::uint32_t Fcc(const char (&s)[5]) { return MakeFourCC(s[0], s[1], s[2], s[3]); }

struct Chunk {
    std::uint32_t id;
    std::uint64_t data;   // offset of the chunk's data
    std::uint32_t size;
};

// Every chunk of the file in file order, descending into RIFF and LIST.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& file)
{
    const ByteReader r(file);
    std::vector<Chunk> chunks;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, file.size()}};
    while (!ranges.empty()) {
        auto& [at, end] = ranges.back();
        if (at + 8 > end || !r.Has(at, 8)) {
            ranges.pop_back();
            continue;
        }
        const Chunk c{r.U32(at), at + 8, r.U32(at + 4)};
        at += 8 + static_cast<std::uint64_t>(c.size) + (c.size & 1);
        chunks.push_back(c);
        if (c.id == Fcc("RIFF") || c.id == Fcc("LIST"))
            ranges.emplace_back(c.data + 4, std::min<std::uint64_t>(c.data + c.size, file.size()));
    }
    return chunks;
}

class AviClip : public ::testing::TestWithParam<ClipCase> {
protected:
    void SetUp() override
    {
        path = dir / "clip.avi";
        clip = WriteClip(GetParam(), path);
    }
    int Frames() const { return GetParam().frameRate * GetParam().seconds; }

    TempDir dir;
    fs::path path;
    Clip clip;
};

// The cases with an audio stream.
class AviClipWithAudio : public AviClip {};
// The cases whose decoder reports picture types (Cinepak's does not).
class AviClipWithPictureTypes : public AviClip {};

TEST_P(AviClip, FfprobeFindsTheStreamsAndCountsEveryFrame)
{
    const ClipCase& c = GetParam();
    const RunResult r = RunProgram({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-count_frames",
                                    "-count_packets", path.string()},
                                   dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Section> streams = Sections(r.out, "STREAM");
    ASSERT_EQ(streams.size(), c.audio ? 3u : 2u) << r.out;

    const Section& video = streams[0];
    EXPECT_EQ(video.at("codec_type"), "video");
    EXPECT_EQ(video.at("codec_name"), c.codecName);
    EXPECT_EQ(video.at("width"), std::to_string(c.width));
    EXPECT_EQ(video.at("height"), std::to_string(c.height));
    EXPECT_EQ(video.at("r_frame_rate"), std::to_string(c.frameRate) + "/1");
    EXPECT_EQ(video.at("nb_frames"), std::to_string(Frames()));
    EXPECT_EQ(video.at("nb_read_frames"), std::to_string(Frames()));

    if (c.audio) {
        const Section& audio = streams[1];
        EXPECT_EQ(audio.at("codec_type"), "audio");
        EXPECT_EQ(audio.at("codec_name"), "pcm_s16le");
        EXPECT_EQ(audio.at("sample_rate"), "16000");
        EXPECT_EQ(audio.at("channels"), "1");
        // The stream's length in samples: its duration at 16 kHz.
        EXPECT_EQ(audio.at("nb_frames"), std::to_string(16000 * c.seconds));
    }

    const Section& text = streams.back();
    EXPECT_EQ(text.at("codec_type"), "subtitle");
    EXPECT_EQ(text.at("nb_frames"), std::to_string(Frames()));
    EXPECT_EQ(text.at("nb_read_packets"), std::to_string(Frames()));

    const std::vector<Section> format = Sections(r.out, "FORMAT");
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].at("format_name"), "avi");
    EXPECT_DOUBLE_EQ(std::stod(format[0].at("duration")), c.seconds);
}

TEST_P(AviClip, FfmpegDecodesEveryFrameCloseToTheSource)
{
    const ClipCase& c = GetParam();
    const RunResult check = RunProgram({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "null", "-"}, dir);
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.err, "");

    const fs::path raw = dir / "frames.rgb";
    const RunResult r = RunProgram({"ffmpeg", "-v", "error", "-i", path.string(), "-map", "0:v", "-f", "rawvideo",
                                    "-pix_fmt", "rgb24", raw.string()},
                                   dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> decoded = ReadBytes(raw);
    const std::size_t frameBytes = static_cast<std::size_t>(c.width) * c.height * 3;
    ASSERT_EQ(decoded.size(), frameBytes * static_cast<std::size_t>(Frames()));

    const test::CTestPicture::Rect whole{0, 0, c.width * 3, c.height};
    for (int n = 0; n < Frames(); ++n) {
        const std::vector<std::uint8_t> frame(decoded.begin() + static_cast<std::ptrdiff_t>(frameBytes * n),
                                              decoded.begin() + static_cast<std::ptrdiff_t>(frameBytes * (n + 1)));
        const std::vector<std::uint8_t>& source = clip.pictures[static_cast<std::size_t>(n)];
        EXPECT_GE(test::Psnr(source, frame, c.width * 3, whole), c.psnrFloor) << "frame " << n;
        // The floor tells a right picture from one in the wrong byte order
        // or upside down.
        EXPECT_LT(test::Psnr(Swapped(source), frame, c.width * 3, whole), c.psnrFloor) << "frame " << n;
        EXPECT_LT(test::Psnr(UpsideDown(source, c.width, c.height), frame, c.width * 3, whole), c.psnrFloor)
            << "frame " << n;
        // Byte order and orientation: each bar keeps its colour at its place.
        for (int bar = 0; bar < 4; ++bar) {
            const std::size_t at = (static_cast<std::size_t>(c.height / 8) * c.width + c.width * (2 * bar + 1) / 16) * 3;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(frame[at + k], kBars[bar][k], c.colourTolerance) << "frame " << n << " bar " << bar;
        }
    }
}

// Seeking starts at the frames the index calls key frames, so the index must
// flag exactly the frames the decoder finds to be intra frames: the flags of
// the standard indexes (all frames) and of idx1 (the first segment) against
// the picture types ffprobe decodes.
TEST_P(AviClipWithPictureTypes, IndexFlagsExactlyTheIntraFrames)
{
    const ClipCase& c = GetParam();
    const RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "frame=pict_type", "-of", "csv=p=0", path.string()},
                                   dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> types = Lines(r.out);
    ASSERT_EQ(types.size(), static_cast<std::size_t>(Frames()));

    const std::vector<std::uint8_t> file = ReadBytes(path);
    const ByteReader reader(file);
    std::vector<bool> standard, legacy;
    for (const Chunk& chunk : Chunks(file)) {
        if (chunk.id == Fcc("ix00")) {
            const std::uint32_t entries = reader.U32(chunk.data + 4);
            for (std::uint32_t i = 0; i < entries; ++i)
                standard.push_back((reader.U32(chunk.data + 24 + 8 * i + 4) & 0x8000'0000u) == 0);
        } else if (chunk.id == Fcc("idx1")) {
            for (std::uint64_t at = chunk.data; at + 16 <= chunk.data + chunk.size; at += 16)
                if (reader.U32(at) == Fcc(c.selector == AviVideoEncoder::kSelectorUncompressed ? "00db" : "00dc"))
                    legacy.push_back((reader.U32(at + 4) & 0x10u) != 0);
        }
    }
    ASSERT_EQ(standard.size(), types.size());
    ASSERT_FALSE(legacy.empty());
    ASSERT_LE(legacy.size(), types.size());
    int deltas = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(standard[i], types[i] == "I") << "frame " << i << " " << types[i];
        if (i < legacy.size()) {
            EXPECT_EQ(legacy[i], types[i] == "I") << "frame " << i << " " << types[i];
        }
        deltas += types[i] != "I";
    }
    // A compressed clip longer than one group of pictures has delta frames,
    // or the comparison above proves little.
    if (c.selector == AviVideoEncoder::kSelectorMpeg4 && Frames() > 12) {
        EXPECT_GT(deltas, 0);
    }
}

// What a player does with the index: ffmpeg seeks to a frame in the middle of
// a group of pictures (in the last segment, too) through the key frame before
// it, and shows the right picture.
TEST_P(AviClip, SeekingShowsTheRightPicture)
{
    const ClipCase& c = GetParam();
    const std::size_t frameBytes = static_cast<std::size_t>(c.width) * c.height * 3;
    const test::CTestPicture::Rect whole{0, 0, c.width * 3, c.height};
    for (const int n : {5, Frames() / 2 + 1, Frames() - 2}) {
        const int ms = n * 1000 / c.frameRate;
        char at[32];
        std::snprintf(at, sizeof at, "%d.%03d", ms / 1000, ms % 1000);
        const fs::path raw = dir / "seek.rgb";
        const RunResult r = RunProgram({"ffmpeg", "-v", "error", "-y", "-ss", at, "-i", path.string(), "-map", "0:v",
                                        "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
                                       dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "") << "seek to frame " << n;
        const std::vector<std::uint8_t> frame = ReadBytes(raw);
        ASSERT_EQ(frame.size(), frameBytes) << "seek to frame " << n;
        EXPECT_GE(test::Psnr(clip.pictures[static_cast<std::size_t>(n)], frame, c.width * 3, whole), c.psnrFloor)
            << "seek to frame " << n;
    }
}

// Stream headers and formats as the export's layout has them.
TEST_P(AviClip, HeadersFollowTheLayout)
{
    const ClipCase& c = GetParam();
    const std::vector<std::uint8_t> file = ReadBytes(path);
    const ByteReader r(file);
    std::vector<Chunk> strh, strf;
    std::uint64_t avih = 0, dmlh = 0;
    for (const Chunk& chunk : Chunks(file)) {
        if (chunk.id == Fcc("strh"))
            strh.push_back(chunk);
        else if (chunk.id == Fcc("strf"))
            strf.push_back(chunk);
        else if (chunk.id == Fcc("avih"))
            avih = chunk.data;
        else if (chunk.id == Fcc("dmlh"))
            dmlh = chunk.data;
    }
    const std::size_t streams = c.audio ? 3 : 2;
    ASSERT_EQ(strh.size(), streams);
    ASSERT_EQ(strf.size(), streams);
    ASSERT_NE(avih, 0u);
    ASSERT_NE(dmlh, 0u);
    const auto w = static_cast<std::uint32_t>(c.width), h = static_cast<std::uint32_t>(c.height);
    const auto frames = static_cast<std::uint32_t>(Frames());

    EXPECT_EQ(r.U32(avih), 1'000'000u / static_cast<std::uint32_t>(c.frameRate));
    EXPECT_EQ(r.U32(avih + 12), 0x10u | 0x100u | 0x800u);   // index, interleaved, trust chunk types
    EXPECT_EQ(r.U32(avih + 24), streams);
    EXPECT_EQ(r.U32(avih + 32), w);
    EXPECT_EQ(r.U32(avih + 36), h);
    EXPECT_EQ(r.U32(dmlh), frames);

    // Stream header: type, handler, scale, rate, length, suggested buffer,
    // sample size, frame rectangle.
    struct Expected {
        const char* type;
        std::uint32_t handler, rate, length, buffer, sampleSize;
        std::uint16_t rect[4];
    };
    std::vector<Expected> expected;
    const std::uint32_t handler = c.selector == AviVideoEncoder::kSelectorMpeg4     ? Fcc("M4S2")
                                  : c.selector == AviVideoEncoder::kSelectorCinepak ? Fcc("cvid")
                                                                                    : 0;
    expected.push_back({"vids", handler, static_cast<std::uint32_t>(c.frameRate), frames, w * h * 3, 0,
                        {0, 0, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)}});
    if (c.audio)
        expected.push_back({"auds", 0, 16000, 16000u * static_cast<std::uint32_t>(c.seconds), 32000, 2, {0, 0, 0, 0}});
    expected.push_back({"txts", Fcc("DRAW"), static_cast<std::uint32_t>(c.frameRate), frames, 260, 0,
                        {0, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h + 20)}});
    for (std::size_t i = 0; i < streams; ++i) {
        const std::uint64_t at = strh[i].data;
        const Expected& e = expected[i];
        SCOPED_TRACE(e.type);
        EXPECT_EQ(strh[i].size, 56u);
        EXPECT_EQ(r.U32(at), MakeFourCC(e.type[0], e.type[1], e.type[2], e.type[3]));
        EXPECT_EQ(r.U32(at + 4), e.handler);
        EXPECT_EQ(r.U32(at + 20), 1u);   // scale
        EXPECT_EQ(r.U32(at + 24), e.rate);
        EXPECT_EQ(r.U32(at + 32), e.length);
        EXPECT_EQ(r.U32(at + 36), e.buffer);
        EXPECT_EQ(r.U32(at + 44), e.sampleSize);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.U16(at + 48 + 2 * static_cast<std::uint64_t>(k)), e.rect[k]) << "rectangle field " << k;
    }

    // Formats: the 40-byte picture header, the 18-byte PCM header, one word 4.
    const std::uint64_t bih = strf[0].data;
    EXPECT_EQ(strf[0].size, 40u);
    EXPECT_EQ(r.U32(bih), 40u);
    EXPECT_EQ(r.U32(bih + 4), w);
    EXPECT_EQ(r.U32(bih + 8), h);
    EXPECT_EQ(r.U16(bih + 12), 1u);
    EXPECT_EQ(r.U16(bih + 14), 24u);
    EXPECT_EQ(r.U32(bih + 16), handler);
    EXPECT_EQ(r.U32(bih + 20), w * h * 3);
    if (c.audio) {
        const std::uint64_t wave = strf[1].data;
        EXPECT_EQ(strf[1].size, 18u);
        EXPECT_EQ(r.U16(wave), 1u);
        EXPECT_EQ(r.U16(wave + 2), 1u);
        EXPECT_EQ(r.U32(wave + 4), 16000u);
        EXPECT_EQ(r.U32(wave + 8), 32000u);
        EXPECT_EQ(r.U16(wave + 12), 2u);
        EXPECT_EQ(r.U16(wave + 14), 16u);
        EXPECT_EQ(r.U16(wave + 16), 0u);
    }
    EXPECT_EQ(strf.back().size, 4u);
    EXPECT_EQ(r.U32(strf.back().data), 4u);
}

// The OpenDML indexes, followed the way a strict reader does: every stream's
// super index names each of its standard indexes, those name every data
// chunk of the stream exactly once and in order, and the durations add up to
// the stream's length; idx1 names the chunks of the first segment.
TEST_P(AviClip, IndexesReachEveryChunk)
{
    const ClipCase& c = GetParam();
    const std::vector<std::uint8_t> file = ReadBytes(path);
    const ByteReader r(file);
    const std::vector<Chunk> chunks = Chunks(file);
    std::map<std::uint64_t, Chunk> byHeader;   // chunk header offset -> chunk
    std::vector<Chunk> strh, indx;
    std::uint64_t firstMovi = 0, idx1 = 0, secondRiff = file.size();
    std::uint32_t idx1Size = 0;
    for (const Chunk& chunk : chunks) {
        byHeader[chunk.data - 8] = chunk;
        if (chunk.id == Fcc("strh"))
            strh.push_back(chunk);
        else if (chunk.id == Fcc("indx"))
            indx.push_back(chunk);
        else if (chunk.id == Fcc("LIST") && r.U32(chunk.data) == Fcc("movi") && firstMovi == 0)
            firstMovi = chunk.data;
        else if (chunk.id == Fcc("idx1"))
            idx1 = chunk.data, idx1Size = chunk.size;
        else if (chunk.id == Fcc("RIFF") && chunk.data != 8 && secondRiff == file.size())
            secondRiff = chunk.data - 8;
    }
    ASSERT_EQ(indx.size(), strh.size());
    ASSERT_NE(firstMovi, 0u);
    ASSERT_NE(idx1, 0u);

    for (std::size_t s = 0; s < indx.size(); ++s) {
        SCOPED_TRACE("stream " + std::to_string(s));
        const std::uint64_t super = indx[s].data;
        const std::uint32_t chunkId = r.U32(super + 8);
        EXPECT_EQ(r.U16(super), 4u);
        EXPECT_EQ(r.U8(super + 3), 0u);   // index of indexes
        std::vector<std::uint64_t> indexed;
        std::uint64_t duration = 0;
        for (std::uint32_t k = 0; k < r.U32(super + 4); ++k) {
            const std::uint64_t e = super + 24 + 16 * static_cast<std::uint64_t>(k);
            const std::uint64_t at = r.U32(e) | static_cast<std::uint64_t>(r.U32(e + 4)) << 32;
            ASSERT_EQ(byHeader.count(at), 1u) << "super index entry " << k;
            const Chunk& ix = byHeader[at];
            EXPECT_EQ(ix.id, MakeFourCC('i', 'x', static_cast<char>('0' + s / 10), static_cast<char>('0' + s % 10)));
            EXPECT_EQ(r.U32(e + 8), ix.size + 8);
            duration += r.U32(e + 12);
            EXPECT_EQ(r.U16(ix.data), 2u);
            EXPECT_EQ(r.U8(ix.data + 3), 1u);   // index of chunks
            EXPECT_EQ(r.U32(ix.data + 8), chunkId);
            const std::uint64_t base = r.U32(ix.data + 12) | static_cast<std::uint64_t>(r.U32(ix.data + 16)) << 32;
            for (std::uint32_t n = 0; n < r.U32(ix.data + 4); ++n) {
                const std::uint64_t entry = ix.data + 24 + 8 * static_cast<std::uint64_t>(n);
                const std::uint64_t header = base + r.U32(entry) - 8;
                ASSERT_EQ(byHeader.count(header), 1u) << "standard index entry " << n;
                EXPECT_EQ(byHeader[header].id, chunkId);
                EXPECT_EQ(byHeader[header].size, r.U32(entry + 4) & 0x7FFF'FFFFu);
                indexed.push_back(header);
            }
        }
        std::vector<std::uint64_t> present;
        for (const Chunk& chunk : chunks)
            if (chunk.id == chunkId)
                present.push_back(chunk.data - 8);
        EXPECT_EQ(indexed, present);
        EXPECT_EQ(duration, r.U32(strh[s].data + 32));   // the stream's length
        if (c.segmentLimit != 0) {
            EXPECT_GT(r.U32(super + 4), 1u) << "a split clip has a standard index per segment";
        }
    }

    // idx1: offsets from the first movi list's "movi", the first segment only.
    std::size_t legacy = 0;
    for (std::uint64_t e = idx1; e < idx1 + idx1Size; e += 16, ++legacy) {
        const std::uint64_t header = firstMovi + r.U32(e + 8);
        ASSERT_EQ(byHeader.count(header), 1u) << "idx1 entry " << legacy;
        EXPECT_EQ(byHeader[header].id, r.U32(e));
        EXPECT_EQ(byHeader[header].size, r.U32(e + 12));
    }
    const auto inFirst = std::count_if(chunks.begin(), chunks.end(), [&](const Chunk& chunk) {
        return chunk.data < secondRiff &&
               std::any_of(indx.begin(), indx.end(), [&](const Chunk& i) { return r.U32(i.data + 8) == chunk.id; });
    });
    EXPECT_EQ(legacy, static_cast<std::size_t>(inFirst));
}

TEST_P(AviClip, SegmentsAreChainedRiffsWithinTheLimit)
{
    const ClipCase& c = GetParam();
    const std::vector<std::uint8_t> file = ReadBytes(path);
    std::uint64_t end = 0;
    const std::vector<TopChunk> riffs = TopLevel(file, &end);
    EXPECT_EQ(end, file.size());
    ASSERT_FALSE(riffs.empty());
    EXPECT_EQ(riffs[0].type, Fcc("AVI "));
    for (std::size_t i = 0; i < riffs.size(); ++i) {
        EXPECT_EQ(riffs[i].id, Fcc("RIFF"));
        if (i > 0) {
            EXPECT_EQ(riffs[i].type, Fcc("AVIX"));
        }
        if (c.segmentLimit != 0) {
            EXPECT_LE(riffs[i].size + 8u, c.segmentLimit) << "segment " << i;
        }
    }
    // A small limit must really split the clip, the default must not.
    if (c.segmentLimit != 0) {
        EXPECT_GE(riffs.size(), 3u);
    } else {
        EXPECT_EQ(riffs.size(), 1u);
    }
}

TEST_P(AviClipWithAudio, AudioComesBackAsWritten)
{
    const fs::path raw = dir / "audio.raw";
    const RunResult r = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path.string(), "-map", "0:a", "-c", "copy", "-f", "s16le", raw.string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(raw) == clip.pcm);
}

// The floors sit some 6 dB under what these pictures reach (MPEG-4 at
// quantiser 4: 39 to 40 dB, the 4:2:0 chroma at the colour bars' edges
// costing most; Cinepak: 36 to 39 dB) and far above a picture upside down or
// with red and blue swapped (9 to 11 dB, checked with every frame).
// Uncompressed frames must come back exactly (99 = equal).
const ClipCase kClipCases[] = {
    {"Mpeg4RecorderSizeWithAudio", AviVideoEncoder::kSelectorMpeg4, 704, 480, 5, 3, true, 0, "mpeg4", 33.0, 40},
    {"Mpeg4TopRateWithoutAudio", AviVideoEncoder::kSelectorMpeg4, 352, 240, 20, 2, false, 0, "mpeg4", 33.0, 40},
    {"Mpeg4AcrossSegments", AviVideoEncoder::kSelectorMpeg4, 352, 240, 10, 4, true, 96 * 1024, "mpeg4", 33.0, 40},
    {"UncompressedAcrossSegments", AviVideoEncoder::kSelectorUncompressed, 64, 48, 4, 3, true, 64 * 1024,
     "rawvideo", 99.0, 0},
    {"Cinepak", AviVideoEncoder::kSelectorCinepak, 96, 64, 4, 4, false, 0, "cinepak", 30.0, 64},
};

std::vector<ClipCase> ClipCasesWhere(bool (*keep)(const ClipCase&))
{
    std::vector<ClipCase> cases;
    std::copy_if(std::begin(kClipCases), std::end(kClipCases), std::back_inserter(cases), keep);
    return cases;
}

std::string ClipName(const ::testing::TestParamInfo<ClipCase>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(Clips, AviClip, ::testing::ValuesIn(kClipCases), ClipName);
INSTANTIATE_TEST_SUITE_P(Clips, AviClipWithAudio,
                         ::testing::ValuesIn(ClipCasesWhere([](const ClipCase& c) { return c.audio; })), ClipName);
INSTANTIATE_TEST_SUITE_P(Clips, AviClipWithPictureTypes,
                         ::testing::ValuesIn(ClipCasesWhere([](const ClipCase& c) {
                             return c.selector != AviVideoEncoder::kSelectorCinepak;
                         })),
                         ClipName);

struct CaptionCase {
    const char* name;
    std::string caption;
    std::string stored;   // what the text sample holds before its zero
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class AviCaption : public ::testing::TestWithParam<CaptionCase> {};

// Captions are text, never a format: '%' comes out unchanged.
TEST_P(AviCaption, TextSampleIsTheCaptionWithItsZero)
{
    const CaptionCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "captions.avi";
    constexpr int kFrames = 3;
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), false, 5));
    const std::vector<std::uint8_t> picture = DecoderPicture(RgbPicture(32, 32, 0), 32, 32);
    std::string expected;
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_TRUE(writer.WriteFrame(picture.data(), 32, 32, AviVideoEncoder::kSelectorMpeg4, c.caption));
        expected += c.stored;
        expected += '\0';
    }
    ASSERT_TRUE(writer.Close());

    const fs::path data = dir / "captions.bin";
    const RunResult r = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path.string(), "-map", "0:s", "-c", "copy", "-f", "data", data.string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> bytes = ReadBytes(data);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

const std::string kLong(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Captions, AviCaption,
    ::testing::Values(CaptionCase{"Plain", "Camera 3 : 2024/3/5 - 7:8:9", "Camera 3 : 2024/3/5 - 7:8:9"},
                      CaptionCase{"PercentSigns", "Camera %d : 100% %s%n%%", "Camera %d : 100% %s%n%%"},
                      CaptionCase{"Empty", "", ""},
                      CaptionCase{"CutTo259Bytes", kLong, kLong.substr(0, AviWriter::kCaptionBytes - 1)},
                      CaptionCase{"EndsAtAZeroByte", std::string("Camera 1\0hidden", 15), "Camera 1"}),
    [](const ::testing::TestParamInfo<CaptionCase>& p) { return std::string(p.param.name); });

// Nothing exists before the first frame, and a writer that was never given
// one leaves nothing behind.
TEST(AviWriter, CreatesNoFileBeforeTheFirstFrame)
{
    TempDir dir;
    const fs::path path = dir / "later.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), true, 10));
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::uint8_t> pcm = AudioSecond(0);
    EXPECT_FALSE(writer.WriteAudio(pcm.data()));   // no stream to take it yet
    EXPECT_FALSE(writer.Enabled());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(fs::exists(path));
}

TEST(AviWriter, RefusesFrameRatesOutsideOneToTwenty)
{
    TempDir dir;
    for (const int rate : {-1, 0, 21, 30}) {
        AviWriter writer;
        EXPECT_FALSE(writer.Open((dir / "rate.avi").string(), false, rate)) << rate;
        EXPECT_FALSE(writer.Enabled());
    }
    for (const int rate : {AviWriter::kMinFrameRate, AviWriter::kMaxFrameRate}) {
        AviWriter writer;
        EXPECT_TRUE(writer.Open((dir / "rate.avi").string(), false, rate)) << rate;
    }
}

struct SizeCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class AviSizeChange : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AviSizeChange, FailsAndDisablesTheWriterKeepingWhatWasWritten)
{
    const SizeCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "sizes.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), true, 4));
    const std::vector<std::uint8_t> first = DecoderPicture(RgbPicture(64, 48, 0), 64, 48);
    const std::vector<std::uint8_t> other = DecoderPicture(RgbPicture(c.width, c.height, 1), c.width, c.height);
    ASSERT_TRUE(writer.WriteFrame(first.data(), 64, 48, AviVideoEncoder::kSelectorMpeg4, "one"));

    EXPECT_FALSE(writer.WriteFrame(other.data(), c.width, c.height, AviVideoEncoder::kSelectorMpeg4, "two"));
    EXPECT_FALSE(writer.Enabled());
    // Disabled for good: a frame of the right size and audio fail too.
    EXPECT_FALSE(writer.WriteFrame(first.data(), 64, 48, AviVideoEncoder::kSelectorMpeg4, "three"));
    const std::vector<std::uint8_t> pcm = AudioSecond(0);
    EXPECT_FALSE(writer.WriteAudio(pcm.data()));
    EXPECT_EQ(writer.FramesWritten(), 1u);
    EXPECT_TRUE(writer.Close());

    const RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=nb_read_frames,width,height", "-of", "csv=p=0",
                                    path.string()},
                                   dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "64,48,1\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, AviSizeChange,
                         ::testing::Values(SizeCase{"Wider", 80, 48}, SizeCase{"Taller", 64, 96},
                                           SizeCase{"Smaller", 32, 24}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) { return std::string(p.param.name); });

struct PlaceCase {
    const char* name;
    // Where to write, given a fresh folder (which the case may fill).
    fs::path (*prepare)(const fs::path& dir);
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class AviUnwritablePlace : public ::testing::TestWithParam<PlaceCase> {};

// Root ignores permission bits, so the places are ones nobody can create a
// file in: a missing folder, a path through a file, a read-only file system,
// and an existing clip, which is never replaced.
TEST_P(AviUnwritablePlace, FirstFrameFailsAndDisablesTheWriter)
{
    TempDir dir;
    const fs::path path = GetParam().prepare(dir.Path());
    const bool existed = fs::exists(path);
    const std::vector<std::uint8_t> before = existed ? ReadBytes(path) : std::vector<std::uint8_t>{};

    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), false, 5));
    const std::vector<std::uint8_t> picture = DecoderPicture(RgbPicture(32, 32, 0), 32, 32);
    EXPECT_FALSE(writer.WriteFrame(picture.data(), 32, 32, AviVideoEncoder::kSelectorMpeg4, "x"));
    EXPECT_FALSE(writer.Enabled());
    EXPECT_FALSE(writer.WriteFrame(picture.data(), 32, 32, AviVideoEncoder::kSelectorMpeg4, "x"));
    writer.Close();
    EXPECT_EQ(fs::exists(path), existed);
    if (existed) {
        EXPECT_TRUE(ReadBytes(path) == before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, AviUnwritablePlace,
    ::testing::Values(PlaceCase{"MissingFolder", [](const fs::path& d) { return d / "missing" / "clip.avi"; }},
                      PlaceCase{"PathThroughAFile",
                                [](const fs::path& d) {
                                    std::ofstream(d / "file") << "x";
                                    return d / "file" / "clip.avi";
                                }},
                      PlaceCase{"ReadOnlyFileSystem", [](const fs::path&) { return fs::path("/proc/orvel-clip.avi"); }},
                      PlaceCase{"ExistingFile",
                                [](const fs::path& d) {
                                    std::ofstream(d / "clip.avi") << "an earlier clip";
                                    return d / "clip.avi";
                                }}),
    [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

struct RefusedCase {
    const char* name;
    int selector;
    int width;
    int height;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AviRefusedFirstFrame : public ::testing::TestWithParam<RefusedCase> {};

// A first frame no compressor takes fails before any file exists.
TEST_P(AviRefusedFirstFrame, FailsWithoutCreatingAFile)
{
    const RefusedCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "refused.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), false, 5));
    const std::vector<std::uint8_t> picture = DecoderPicture(RgbPicture(c.width, c.height, 0), c.width, c.height);
    EXPECT_FALSE(writer.WriteFrame(picture.data(), c.width, c.height, c.selector, "x"));
    EXPECT_FALSE(writer.Enabled());
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Refused, AviRefusedFirstFrame,
    ::testing::Values(RefusedCase{"UnknownSelector", 3, 32, 32},
                      RefusedCase{"UncompressedRowsNeedingPadding", AviVideoEncoder::kSelectorUncompressed, 30, 32},
                      RefusedCase{"CinepakHeightNotAMultipleOf4", AviVideoEncoder::kSelectorCinepak, 32, 30}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

// Writes 352 x 240 frames at 10 a second with audio until a write fails,
// then checks what the writer says; the result's bits are what went wrong.
int FillTheTarget(const fs::path& path)
{
    AviWriter writer;
    writer.Open(path.string(), true, 10);
    const std::vector<std::uint8_t> pcm = AudioSecond(0);
    bool failed = false;
    for (int s = 0; s < 60 && !failed; ++s) {
        for (int f = 0; f < 10 && !failed; ++f) {
            const std::vector<std::uint8_t> p = DecoderPicture(RgbPicture(352, 240, s * 10 + f), 352, 240);
            failed = !writer.WriteFrame(p.data(), 352, 240, AviVideoEncoder::kSelectorMpeg4, Caption(f));
        }
        failed = failed || !writer.WriteAudio(pcm.data());
    }
    int result = 0;
    if (!failed)
        result |= 1;   // the limit was never reached
    if (writer.Enabled())
        result |= 2;
    const std::vector<std::uint8_t> p = DecoderPicture(RgbPicture(352, 240, 0), 352, 240);
    if (writer.WriteFrame(p.data(), 352, 240, AviVideoEncoder::kSelectorMpeg4, "after"))
        result |= 4;
    if (writer.Close())
        result |= 8;   // an incomplete file must not be reported as finished
    return result;
}

// A full target: the file size limit makes writes fail with EFBIG once the
// clip reaches it (SIGXFSZ ignored), as a full disk's ENOSPC would. Run in a
// child process so that the limit does not reach the other tests.
TEST(AviWriterDeathTest, FullTargetFailsCleanly)
{
    TempDir dir;
    const fs::path path = dir / "full.avi";
    constexpr rlim_t kLimit = 96 * 1024;
    const rlimit limit{kLimit, kLimit};
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
            std::_Exit(FillTheTarget(path));
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_LE(fs::file_size(path), kLimit);
}

// The headers count frames and the sizes are filled in only by Close(): a
// clip that was never closed does not pass for a complete one.
TEST(AviWriter, UnclosedClipDoesNotLookComplete)
{
    TempDir dir;
    const fs::path path = dir / "unclosed.avi";
    {
        AviWriter writer;
        ASSERT_TRUE(writer.Open(path.string(), true, 5));
        const std::vector<std::uint8_t> pcm = AudioSecond(0);
        for (int n = 0; n < 10; ++n) {
            const std::vector<std::uint8_t> p = DecoderPicture(RgbPicture(64, 48, n), 64, 48);
            ASSERT_TRUE(writer.WriteFrame(p.data(), 64, 48, AviVideoEncoder::kSelectorMpeg4, Caption(n)));
        }
        ASSERT_TRUE(writer.WriteAudio(pcm.data()));
    }
    const std::vector<std::uint8_t> file = ReadBytes(path);
    const ByteReader r(file);
    ASSERT_TRUE(r.Has(0, 64));
    EXPECT_EQ(r.U32(0), Fcc("RIFF"));
    EXPECT_EQ(r.U32(4), 0u);               // RIFF size
    EXPECT_EQ(r.U32(24), Fcc("avih"));
    EXPECT_EQ(r.U32(32 + 12), 0u);         // flags: no index
    EXPECT_EQ(r.U32(32 + 16), 0u);         // total frames
    const std::string text(file.begin(), file.end());
    const std::size_t dmlh = text.find("dmlh");
    ASSERT_NE(dmlh, std::string::npos);
    EXPECT_EQ(r.U32(dmlh + 8), 0u);
    for (std::size_t at = text.find("indx"); at != std::string::npos; at = text.find("indx", at + 4))
        EXPECT_EQ(r.U32(at + 12), 0u) << "super index entries in use";
    EXPECT_EQ(text.find("idx1"), std::string::npos);
}

// With a limit of one byte every chunk needs a segment of its own, so the
// super indexes run out after kMaxSegments chunks: the frame that needs one
// more fails and everything before it stays readable.
TEST(AviWriter, RunningOutOfSegmentsFailsAndKeepsTheClip)
{
    TempDir dir;
    const fs::path path = dir / "segments.avi";
    AviWriter writer;
    writer.SetSegmentLimit(1);
    ASSERT_TRUE(writer.Open(path.string(), false, 20));
    const std::vector<std::uint8_t> p = DecoderPicture(RgbPicture(16, 16, 0), 16, 16);
    int written = 0;
    while (written <= AviWriter::kMaxSegments &&
           writer.WriteFrame(p.data(), 16, 16, AviVideoEncoder::kSelectorMpeg4, "s"))
        ++written;
    // Each frame is a video and a text chunk.
    EXPECT_EQ(written, AviWriter::kMaxSegments / 2);
    EXPECT_FALSE(writer.Enabled());
    EXPECT_TRUE(writer.Close());

    const std::vector<std::uint8_t> file = ReadBytes(path);
    EXPECT_EQ(TopLevel(file).size(), static_cast<std::size_t>(AviWriter::kMaxSegments));
    const RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path.string()},
                                   dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(written) + "\n");
}

} // namespace
} // namespace orvel
