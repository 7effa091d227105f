// MPEG-4 frames that ffmpeg encodes from known RGB pictures decode to the
// colours a standard MPEG-4 decoder gives (ITU-R BT.601, limited range),
// judged against ffmpeg's own decoding of the same frames and against the
// pictures they were made from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "decode/VideoDecoder.h"
#include "tests/common/ClipProbe.h"
#include "tests/common/Psnr.h"
#include "tests/common/ReferencePictures.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 352;
constexpr int kHeight = 240;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 3;

// Top row first, red first.
Bytes Picture(int kind, int frame)
{
    Bytes rgb(kFrameBytes);
    // White, yellow, cyan, green, magenta, red, blue, black.
    static const std::uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
            if (kind == 0) {
                const std::uint8_t* bar = kBars[x / (kWidth / 8)];
                p[0] = bar[0], p[1] = bar[1], p[2] = bar[2];
            } else if (kind == 1) {
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
            } else {   // smooth colours that move from frame to frame
                const double s = x + 6.0 * frame;
                p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
                p[1] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1));
                p[2] = static_cast<std::uint8_t>(std::lround(127.5 + 120 * std::sin(s / 23.0) * std::cos(y / 31.0)));
            }
        }
    return rgb;
}

struct Packet {
    std::size_t pos = 0;
    std::size_t size = 0;
    bool key = false;
};

TEST(Mp42Colours, FfmpegFramesDecodeAsFfmpegDecodesThem)
{
    test::TempDir dir;
    // Colour bars, a grey ramp and moving colours; ffmpeg codes every change
    // of picture as a key frame, the frames after as delta frames.
    const int kinds[] = {0, 0, 1, 1, 2, 2, 2, 2};
    const int frames = static_cast<int>(std::size(kinds));
    std::vector<Bytes> source;
    {
        std::ofstream raw(dir / "source.rgb", std::ios::binary);
        for (int f = 0; f < frames; ++f) {
            source.push_back(Picture(kinds[f], f));
            raw.write(reinterpret_cast<const char*>(source.back().data()), std::streamsize(kFrameBytes));
        }
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string clip = (dir / "clip.avi").string();
    const test::RunResult encoded =
        test::RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", "25",
                          "-i", (dir / "source.rgb").string(), "-c:v", "msmpeg4v2", "-q:v", "2", "-g", "3", clip},
                         dir);
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;

    // Where ffmpeg put each frame in the clip, and its own decoding of them.
    const test::RunResult probed = test::RunProgram(
        {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pos,size,flags", "-of", "json", clip},
        dir);
    ASSERT_EQ(probed.exitCode, 0) << probed.err;
    const nlohmann::json listed = nlohmann::json::parse(probed.out);
    std::vector<Packet> packets;
    for (const auto& p : listed["packets"])
        packets.push_back({std::stoul(p["pos"].get<std::string>()), std::stoul(p["size"].get<std::string>()),
                           p["flags"].get<std::string>().front() == 'K'});
    ASSERT_EQ(packets.size(), std::size_t(frames));
    std::string errors;
    const Bytes reference = test::DecodeStream(clip, dir.Path(), true, errors);
    ASSERT_EQ(reference.size(), kFrameBytes * frames) << errors;
    const Bytes file = test::ReadBytes(clip);

    const auto keys = std::count_if(packets.begin(), packets.end(), [](const Packet& p) { return p.key; });
    EXPECT_TRUE(packets[0].key);
    EXPECT_GE(keys, 3);
    EXPECT_GE(frames - keys, 3) << "delta frames";

    VideoDecoder decoder;
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Packet& p = packets[std::size_t(f)];
        ASSERT_LE(p.pos + p.size, file.size());
        // As the recorder stores it: the compressed frame's header, then the frame.
        Bytes payload(BitmapInfoHeader::kSize + p.size);
        BitmapInfoHeader in;
        in.biWidth = kWidth;
        in.biHeight = kHeight;
        in.biBitCount = 24;
        in.biCompression = kFourCCMp42;
        in.biSizeImage = static_cast<std::uint32_t>(p.size);
        in.Store(payload.data());
        std::copy_n(file.begin() + std::ptrdiff_t(p.pos), p.size, payload.begin() + BitmapInfoHeader::kSize);

        const std::uint8_t* picture = nullptr;
        BitmapInfoHeader header;
        ASSERT_TRUE(decoder.DecodeFrame(p.key ? 1 : 8, payload, VideoDecoder::kOutputRgb24, picture, header));
        const Bytes ours = test::TopDownRgb({picture, kFrameBytes}, kWidth, kHeight);
        const std::span<const std::uint8_t> theirs(reference.data() + kFrameBytes * std::size_t(f), kFrameBytes);
        const double oursToSource = test::Psnr(ours, source[std::size_t(f)]);
        const double theirsToSource = test::Psnr(theirs, source[std::size_t(f)]);
        std::printf("frame %d (picture %d): ours %.2f dB, ffmpeg %.2f dB against the source; ours %.2f dB against ffmpeg's\n",
                    f, kinds[f], oursToSource, theirsToSource, test::Psnr(ours, theirs));
        EXPECT_GE(oursToSource, theirsToSource - 1.0);
        EXPECT_GE(oursToSource, 35.0);
    }
}

} // namespace
} // namespace orvel
