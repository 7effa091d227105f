// DecodeFrame through the codec interface: each path against the source
// picture the simulator encoded, the exact colour arithmetic, the change-map
// merge, the connection rules, decoders of two threads side by side and
// damaged input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "decode/VideoDecoder.h"
#include "decode/VideoPixel.h"
#include "tools/simulator/CFrameEncoder.h"
#include "tools/simulator/CMjpegEncoder.h"
#include "tests/common/Psnr.h"
#include "tools/simulator/CMp42Encoder.h"
#include "tools/simulator/CTestPicture.h"
#include "tools/simulator/FieldPacking.h"

namespace orvel {
namespace {

using sim::PlanarPicture;
using Bytes = std::vector<std::uint8_t>;

// The two output formats under test. The damaged-input test also passes the other values 0 and 3
// and expects refusal.
constexpr int kYuy2 = VideoDecoder::kOutputYuy2;
constexpr int kRgb = VideoDecoder::kOutputRgb24;
// This is the base ms value passed to the picture renderer. Tests add offsets to it (400, 40 * k,
// 5000) to get pictures that differ from frame to frame.
constexpr std::int64_t kStartMs = 1'700'000'000'000;

// Compares the first n bytes of two buffers with the shared span-based PSNR.
double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) { return test::Psnr({a, n}, {b, n}); }

// Renders the simulator's test picture at this size and chroma format, for the given channel and
// ms value.
PlanarPicture Source(int width, int height, std::uint8_t chromaFormat, int channel = 3, std::int64_t ms = kStartMs)
{
    sim::CTestPicture maker(width, height, chromaFormat);
    return maker.Render(channel, ms);
}

// What a faithful decoder shows for a planar picture.
Bytes ExpectedRgb(const PlanarPicture& p)
{
    const Bytes yuy2 = sim::Yuy2FromPlanar(p);
    Bytes rgb(static_cast<std::size_t>(p.width) * p.height * 3);
    // d is the chroma divisor. Each chroma sample covers a d x d block of pixels.
    const int d = ChromaDivisor(p.chromaFormat);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // This is the index of the pixel's chroma sample. Example with d = 2: pixel (5, 3)
            // uses chroma sample (2, 1), at index 1 * ChromaWidth() + 2.
            const std::size_t c = static_cast<std::size_t>(y / d) * p.ChromaWidth() + x / d;
            // Output rows are written bottom-up: source row y goes to row height - 1 - y, which is
            // the order of a 24-bit bitmap picture.
            video::YuvToRgb(p.luma[static_cast<std::size_t>(y) * p.width + x], p.chroma1[c], p.chroma2[c],
                            &rgb[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3]);
        }
    return rgb;
}

// The MPEG-4 path's YUY2 from a bottom-up 24-bit picture.
Bytes Mp42Yuy2(const std::uint8_t* rgb, int width, int height)
{
    Bytes out(static_cast<std::size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        // Reads the RGB rows bottom-up so that YUY2 row y is the picture's top-down row y. s steps
        // six bytes, one pixel pair, per output pair.
        const std::uint8_t* s = rgb + static_cast<std::size_t>(height - 1 - y) * width * 3;
        std::uint8_t* d = &out[static_cast<std::size_t>(y) * width * 2];
        for (int x = 0; x < width; x += 2, d += 4, s += 6) {
            // Both pixels get their own luma, but both chroma bytes come from the left pixel (s)
            // of the pair only.
            d[0] = video::LumaOfRgb(s);
            d[1] = video::Chroma1OfRgb(s);
            d[2] = video::LumaOfRgb(s + 3);
            d[3] = video::Chroma2OfRgb(s);
        }
    }
    return out;
}

// Holds copies of a decode's picture, header and luma copy, so that the results of several
// decodes, and of different decoders, can be compared afterwards.
struct Decoded {
    bool ok = false;
    Bytes picture;
    BitmapInfoHeader header;
    Bytes lumaCopy;
};

Decoded Decode(VideoDecoder& decoder, int frameType, const Bytes& payload, int format,
               const VideoDecoder::References* refs = nullptr)
{
    Decoded d;
    const std::uint8_t* picture = nullptr;
    d.ok = decoder.DecodeFrame(frameType, payload, format, picture, d.header, refs);
    if (d.ok) {
        // MP42 reports its 24-bit header for YUY2 pictures too.
        const std::size_t bytes = std::size_t(d.header.biWidth) * std::size_t(d.header.biHeight) * (format == kRgb ? 3 : 2);
        d.picture.assign(picture, picture + bytes);
        d.lumaCopy.assign(decoder.LumaCopy().begin(), decoder.LumaCopy().end());
    }
    return d;
}

// The payload starts with a bitmap info header, and byte offset 16 is its biCompression field.
// Writing four characters there changes the FourCC the decoder sees.
void SetFourCC(Bytes& payload, const char* text) { std::memcpy(&payload[16], text, 4); }

TEST(VideoPixel, ArithmeticOfTheOutputs)
{
    std::uint8_t rgb[3];
    struct Case {
        std::uint8_t y, c1, c2, b0, b1, b2;
    };
    // 128 grey becomes 130 on each channel. Luma 16 and 235 map to black and white (limited
    // range). A chroma1 of 255 clamps the first byte at 255 and pulls the second down to 63, while
    // the third stays 130.
    const Case cases[] = {{128, 128, 128, 130, 130, 130}, {16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255},
                          {128, 255, 128, 255, 63, 130}};
    for (const Case& c : cases) {
        video::YuvToRgb(c.y, c.c1, c.c2, rgb);
        EXPECT_EQ(rgb[0], c.b0);
        EXPECT_EQ(rgb[1], c.b1);
        EXPECT_EQ(rgb[2], c.b2);
    }
    // Products truncated one by one: 54 + 182 + 18, 128 + 127 - 115 - 11,
    // 128 - 29 - 98 + 127.
    const std::uint8_t white[3] = {255, 255, 255};
    // White converts to luma 254, not 255, because each product is truncated before the sum (54 +
    // 182 + 18). The two chroma values likewise land at 129 and 128.
    EXPECT_EQ(video::LumaOfRgb(white), 254);
    EXPECT_EQ(video::Chroma1OfRgb(white), 129);
    EXPECT_EQ(video::Chroma2OfRgb(white), 128);
}

// Each path against its source: decoded picture, header and luma copy.
TEST(VideoDecoder, PathsMatchTheirSource)
{
    enum class Kind { Mjpg, Mp42, Field };
    struct Case {
        const char* name;
        Kind kind;
        int width;
        int lines;          // of the shown picture
        int headerLines;    // in the payload
        int format;
        double minPsnr;     // dB; measured 41..48 with the simulator's encoders
    };
    // The field rows use the header heights 136 and 272 for shown pictures of 240 and 480 lines.
    // minPsnr is set a few dB below the values measured.
    const Case cases[] = {
        {"MJPG YUY2", Kind::Mjpg, 352, 240, 240, kYuy2, 40},
        {"MJPG RGB", Kind::Mjpg, 352, 240, 240, kRgb, 38},
        {"MP42 RGB", Kind::Mp42, 352, 240, 240, kRgb, 38},
        {"MP42 YUY2", Kind::Mp42, 352, 240, 240, kYuy2, 40},
        {"field 320x136 YUY2", Kind::Field, 320, 240, 136, kYuy2, 40},
        {"field 640x136 RGB", Kind::Field, 640, 240, 136, kRgb, 36},
        {"field 640x272 YUY2", Kind::Field, 640, 480, 272, kYuy2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoDecoder decoder;
        const PlanarPicture source =
            Source(c.width, c.lines, c.kind == Kind::Field ? kChromaFormatQuarter : kChromaFormatHalf);
        Decoded d;
        if (c.kind == Kind::Mp42) {
            // A key frame and two delta frames of a moving picture.
            sim::CMp42Encoder encoder(c.width, c.lines);
            PlanarPicture last;
            for (int i = 0; i < 3; ++i) {
                last = Source(c.width, c.lines, kChromaFormatHalf, 3, kStartMs + 400 * i);
                d = Decode(decoder, i == 0 ? 1 : 8, encoder.Encode(last, i == 0), c.format);
                ASSERT_TRUE(d.ok) << "frame " << i;
                EXPECT_EQ(encoder.LastWasKey(), i == 0);
            }
            const Bytes rgb = ExpectedRgb(last);
            // The YUY2 expectation is derived from the RGB expectation through Mp42Yuy2, since
            // that function gives the MPEG-4 path's YUY2 from a 24-bit picture.
            const Bytes expected = c.format == kRgb ? rgb : Mp42Yuy2(rgb.data(), c.width, c.lines);
            EXPECT_GT(Psnr(d.picture.data(), expected.data(), expected.size()), c.minPsnr);
            // The decompressor's header in both formats.
            EXPECT_EQ(d.header.biBitCount, 24);
            // For MP42, both formats report an uncompressed 24-bit header, with biSizeImage of
            // width * lines * 3. The luma copy holds luma only.
            EXPECT_EQ(d.header.biCompression, 0u);
            EXPECT_EQ(d.header.biSizeImage, std::uint32_t(c.width * c.lines * 3));
            EXPECT_EQ(d.lumaCopy.size(), std::size_t(c.width * c.lines));
            continue;
        }
        sim::CMjpegEncoder encoder;
        // The field payload's header carries 136 or 272 lines. The decoded header must report the
        // shown 240 or 480 lines, as checked below.
        const Bytes payload = c.kind == Kind::Field ? encoder.EncodeFieldPacked(source) : encoder.Encode(source);
        EXPECT_EQ(BitmapInfoHeader::Parse(payload).biHeight, c.headerLines);
        d = Decode(decoder, 1, payload, c.format);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.header.biWidth, c.width);
        EXPECT_EQ(d.header.biHeight, c.lines);
        EXPECT_EQ(d.header.biBitCount, c.format == kRgb ? 24 : 16);
        EXPECT_EQ(d.header.biCompression, c.format == kRgb ? 0u : kFourCCYuy2);
        EXPECT_EQ(d.header.biSizeImage, std::uint32_t(c.width * c.lines * (c.format == kRgb ? 3 : 2)));

        PlanarPicture shown = source;
        if (c.kind == Kind::Field) {
            // The last luma row (two for 480 lines) is not carried: black.
            const std::size_t lost = std::size_t(c.lines / 240) * c.width;
            std::fill(shown.luma.end() - std::ptrdiff_t(lost), shown.luma.end(), 0);
            // On the field path, the luma copy is the whole planar picture (luma and both chroma
            // planes, 9/8 bytes per pixel). It is compared with the source's planar bytes after
            // the lost rows are zeroed.
            ASSERT_EQ(d.lumaCopy.size(), std::size_t(c.width) * c.lines * 9 / 8);
            for (std::size_t i = shown.luma.size() - lost; i < shown.luma.size(); ++i)
                ASSERT_EQ(d.lumaCopy[i], 0);
            const Bytes planar = sim::PlanarBytes(shown);
            EXPECT_GT(Psnr(d.lumaCopy.data(), planar.data(), planar.size()), c.minPsnr);
        } else {
            ASSERT_EQ(d.lumaCopy.size(), shown.luma.size());
            EXPECT_GT(Psnr(d.lumaCopy.data(), shown.luma.data(), shown.luma.size()), c.minPsnr);
        }
        const Bytes expected = c.format == kRgb ? ExpectedRgb(shown) : sim::Yuy2FromPlanar(shown);
        EXPECT_GT(Psnr(d.picture.data(), expected.data(), expected.size()), c.minPsnr);
    }
}

// The output arithmetic exactly: one frame decoded into both formats by two
// decoders must relate by the stated formulas, whatever the compression did.
TEST(VideoDecoder, FormatsRelateExactly)
{
    const PlanarPicture source = Source(352, 240, kChromaFormatHalf);
    {
        // The same payload goes to two fresh decoders, one per format, so that neither decoder's
        // state can affect the other's output.
        const Bytes payload = sim::CMjpegEncoder().Encode(source);
        VideoDecoder a, b;
        const Decoded yuy2 = Decode(a, 1, payload, kYuy2);
        const Decoded rgb = Decode(b, 1, payload, kRgb);
        ASSERT_TRUE(yuy2.ok && rgb.ok);
        Bytes expected(rgb.picture.size());
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 352; x += 2) {
                // Every RGB pixel pair must equal YuvToRgb of its YUY2 pair. Both pixels share
                // chroma bytes s[1] and s[3], and row y lands at row 239 - y.
                const std::uint8_t* s = &yuy2.picture[std::size_t(y * 352 + x) * 2];
                std::uint8_t* o = &expected[std::size_t((239 - y) * 352 + x) * 3];
                video::YuvToRgb(s[0], s[1], s[3], o);
                video::YuvToRgb(s[2], s[1], s[3], o + 3);
            }
        EXPECT_EQ(rgb.picture, expected);
        // The luma copy must be identical whichever output format was asked for.
        EXPECT_EQ(rgb.lumaCopy, yuy2.lumaCopy);
    }
    {
        const Bytes payload = sim::CMp42Encoder(352, 240).Encode(source, true);
        VideoDecoder a, b;
        const Decoded yuy2 = Decode(a, 1, payload, kYuy2);
        const Decoded rgb = Decode(b, 1, payload, kRgb);
        ASSERT_TRUE(yuy2.ok && rgb.ok);
        // For MP42 the relation runs the other way: the YUY2 output must equal Mp42Yuy2 of the RGB
        // output. The luma copy must equal the Y bytes at the even offsets of the YUY2 picture.
        EXPECT_EQ(yuy2.picture, Mp42Yuy2(rgb.picture.data(), 352, 240));
        Bytes luma(352 * 240);
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = yuy2.picture[2 * i];
        EXPECT_EQ(rgb.lumaCopy, luma);
    }
}

// FrameType 2: luma from the new frame where the map bit is set, from the
// repeat picture where clear; chroma always new.
TEST(VideoDecoder, ChangeMapMerge)
{
    const int width = 320, lines = 240;
    const PlanarPicture first = Source(width, lines, kChromaFormatQuarter, 1);
    const PlanarPicture second = Source(width, lines, kChromaFormatQuarter, 9, kStartMs + 5000);
    sim::CMjpegEncoder encoder;
    VideoDecoder decoder;
    // The repeat picture is the first frame decoded normally. Its luma copy is the reference for
    // the pixels whose map bit is clear.
    const Decoded repeat = Decode(decoder, 1, encoder.EncodeFieldPacked(first), kYuy2);
    ASSERT_TRUE(repeat.ok);
    const sim::CMjpegEncoder::ChangeFrame change = encoder.EncodeFieldChange(second, first);
    // plain is the change payload decoded as frame type 1, without any map. It supplies the
    // expected pixels wherever a map bit is set.
    const Decoded plain = Decode(decoder, 1, change.payload, kYuy2);
    ASSERT_TRUE(plain.ok);
    const std::size_t lumaBytes = std::size_t(width) * lines;
    // The map has one bit per 8x8 luma block: 320 * 240 / 64 = 1200 blocks, or 150 bytes, which is
    // lumaBytes / 512.
    ASSERT_EQ(change.changeMap.size(), lumaBytes / 512);

    struct Case {
        const char* name;
        Bytes map;
    };
    // 0xA5 mixes set and clear bits within each byte, so both sources appear within every row of
    // blocks.
    Bytes alternate(lumaBytes / 512, 0xA5);
    const Case cases[] = {{"all ones", Bytes(lumaBytes / 512, 0xFF)},
                          {"all zeros", Bytes(lumaBytes / 512, 0x00)},
                          {"mixed", alternate},
                          {"simulator's", change.changeMap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoDecoder::References refs;
        refs.repeatPicture = repeat.lumaCopy;
        refs.changeMap = c.map;
        const Decoded merged = Decode(decoder, 2, change.payload, kYuy2, &refs);
        ASSERT_TRUE(merged.ok);
        for (std::size_t i = 0; i < lumaBytes; ++i) {
            // This is the 8x8 block of luma byte i, with bits read most significant first.
            // Example: i = 8 * 320 + 17 is block row 1, column 2, so block 42. That is byte 5, bit
            // 7 - 2 = 5.
            const std::size_t block = (i / width / 8) * (width / 8) + (i % width) / 8;
            const bool set = (c.map[block / 8] >> (7 - block % 8)) & 1;
            ASSERT_EQ(merged.lumaCopy[i], set ? plain.lumaCopy[i] : repeat.lumaCopy[i]) << "luma " << i;
        }
        // Bytes past lumaBytes in the luma copy are chroma. They must match the plain decode
        // whatever the map says.
        EXPECT_TRUE(std::equal(merged.lumaCopy.begin() + std::ptrdiff_t(lumaBytes), merged.lumaCopy.end(),
                               plain.lumaCopy.begin() + std::ptrdiff_t(lumaBytes)))
            << "chroma is always the new frame's";
    }
    // A map or a repeat picture too short for the frame is refused.
    VideoDecoder::References shortRefs;
    // The map here is one byte short of lumaBytes / 512.
    const Bytes shortMap(lumaBytes / 512 - 1, 0);
    shortRefs.repeatPicture = repeat.lumaCopy;
    shortRefs.changeMap = shortMap;
    EXPECT_FALSE(Decode(decoder, 2, change.payload, kYuy2, &shortRefs).ok);
}

TEST(VideoDecoder, FourCCChoosesThePath)
{
    const PlanarPicture source = Source(352, 240, kChromaFormatHalf);
    const Bytes mp42 = sim::CMp42Encoder(352, 240).Encode(source, true);
    const Bytes mjpg = sim::CMjpegEncoder().Encode(source);
    struct Case {
        const char* fourcc;
        const Bytes& payload;
        bool decodes;
        VideoCodecInterface::Codec path;
    };
    const Case cases[] = {
        {"MP42", mp42, true, VideoCodecInterface::Codec::Mp42},
        {"mp42", mp42, true, VideoCodecInterface::Codec::Mp42},
        {"mP42", mp42, true, VideoCodecInterface::Codec::Mp42},
        {"MJPG", mjpg, true, VideoCodecInterface::Codec::Mjpg},
        {"mjpg", mjpg, false, VideoCodecInterface::Codec::None},   // only exactly MJPG
        {"XVID", mp42, false, VideoCodecInterface::Codec::None},   // anything else: the MJPG path, which refuses
        {"BULJ", mjpg, false, VideoCodecInterface::Codec::None},   // the reader turns it into MJPG first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourcc);
        VideoDecoder decoder;
        // Each case rewrites the FourCC in its own copy, leaving the shared payloads untouched.
        Bytes payload = c.payload;
        SetFourCC(payload, c.fourcc);
        EXPECT_EQ(Decode(decoder, 1, payload, kRgb).ok, c.decodes);
        // After a refusal, the codec interface reports Codec::None instead of the codec it tried.
        EXPECT_EQ(decoder.CodecInterface().CurrentCodec(), c.path);
    }
}

TEST(VideoDecoder, ConnectionRules)
{
    const PlanarPicture small = Source(352, 240, kChromaFormatHalf);
    const PlanarPicture large = Source(640, 480, kChromaFormatHalf);
    const Bytes mp42 = sim::CMp42Encoder(352, 240).Encode(small, true);
    const Bytes mjpg = sim::CMjpegEncoder().Encode(small);
    const Bytes mjpgLarge = sim::CMjpegEncoder().Encode(large);
    Bytes damaged = mjpg;
    // The MJPG payload is cut to 60 bytes. The step table expects decoding it to fail.
    damaged.resize(60);

    struct Step {
        const Bytes& payload;
        bool decodes;
        int opens;   // connections opened so far
    };
    const Step steps[] = {
        {mp42, true, 1},       {mjpg, true, 2},  {mp42, true, 3},  {mjpg, true, 4},   // alternating: every frame
        {mjpg, true, 4},                                                               // same codec and size: kept
        {mjpgLarge, true, 5},  {mjpg, true, 6},                                        // size change
        {damaged, false, 6},   {mjpg, true, 7},                                        // failure forgets the size
        {mp42, true, 8},       {mp42, true, 8},
    };
    VideoDecoder decoder;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        EXPECT_EQ(Decode(decoder, 1, s.payload, kYuy2).ok, s.decodes);
        // OpenCount is cumulative. An unchanged count means the previous connection was reused for
        // that frame.
        EXPECT_EQ(decoder.CodecInterface().OpenCount(), s.opens);
    }
}

TEST(VideoDecoder, DecodersOfTwoThreadsNeverFailBecauseOfEachOther)
{
    // An MPEG-4 group (its delta frames lean on the frame before) in one
    // thread, Motion-JPEG in another, each through its own decoder.
    constexpr int kFrames = 20;
    std::vector<Bytes> mp42, mjpg;
    sim::CMp42Encoder mp42Encoder(352, 240);
    for (int k = 0; k < kFrames; ++k) {
        const PlanarPicture source = Source(352, 240, kChromaFormatHalf, 3, kStartMs + 40 * k);
        // The MPEG-4 stream has a key frame every tenth frame (k = 0 and 10); the rest are delta
        // frames.
        mp42.push_back(mp42Encoder.Encode(source, k % 10 == 0));
        mjpg.push_back(sim::CMjpegEncoder().Encode(source));
    }
    // Each round makes a fresh decoder, so every round decodes the MPEG-4 stream from its first
    // key frame. Results are appended round after round in frame order.
    auto decodeAll = [](const std::vector<Bytes>& frames, int rounds) {
        std::vector<Decoded> out;
        for (int r = 0; r < rounds; ++r) {
            VideoDecoder decoder;
            for (const Bytes& f : frames)
                out.push_back(Decode(decoder, 1, f, kRgb));
        }
        return out;
    };
    // Decoding each stream once in this thread gives the baseline that the concurrent results must
    // match byte for byte.
    const std::vector<Decoded> mp42Alone = decodeAll(mp42, 1);
    const std::vector<Decoded> mjpgAlone = decodeAll(mjpg, 1);
    for (const Decoded& d : mp42Alone)
        ASSERT_TRUE(d.ok);

    constexpr int kRounds = 10;
    // std::launch::async runs the MPEG-4 rounds on another thread while this thread decodes the
    // Motion-JPEG rounds. std::cref passes the frames by reference.
    auto mp42Together = std::async(std::launch::async, decodeAll, std::cref(mp42), kRounds);
    const std::vector<Decoded> mjpgTogether = decodeAll(mjpg, kRounds);
    const std::vector<Decoded> mp42Results = mp42Together.get();
    for (int r = 0; r < kRounds; ++r)
        for (int k = 0; k < kFrames; ++k) {
            // Results are laid out round after round, so frame k of round r sits at r * kFrames +
            // k.
            const std::size_t at = static_cast<std::size_t>(r * kFrames + k);
            ASSERT_TRUE(mp42Results[at].ok && mjpgTogether[at].ok) << "round " << r << " frame " << k;
            EXPECT_EQ(mp42Results[at].picture, mp42Alone[static_cast<std::size_t>(k)].picture) << "round " << r << " frame " << k;
            EXPECT_EQ(mjpgTogether[at].picture, mjpgAlone[static_cast<std::size_t>(k)].picture) << "round " << r << " frame " << k;
        }
}

TEST(VideoDecoder, DamagedPayloadsFail)
{
    const PlanarPicture source = Source(320, 240, kChromaFormatQuarter);
    sim::CMjpegEncoder encoder;
    const Bytes mjpg = encoder.Encode(source);
    const Bytes field = encoder.EncodeFieldPacked(source);
    const Bytes mp42 = sim::CMp42Encoder(320, 240).Encode(source, true);
    // Overwrites the width at offset 4 and the height at offset 8 of the header, leaving the
    // compressed data as it was, so the header and the data disagree.
    auto withHeader = [](Bytes p, int width, int height) {
        PutS32(&p[4], width);
        PutS32(&p[8], height);
        return p;
    };
    auto cut = [](Bytes p, std::size_t n) {
        p.resize(n);
        return p;
    };
    // Bytes from offset 40 are overwritten, keeping the 40 bytes that the MP42 header-only case
    // uses. The MJPG copy keeps 44 bytes, matching its header-only case.
    Bytes garbage = mp42;
    for (std::size_t i = 40; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 151);
    Bytes jpegGarbage = mjpg;
    for (std::size_t i = 44; i < jpegGarbage.size(); ++i)
        jpegGarbage[i] = static_cast<std::uint8_t>(i * 151);

    struct Case {
        const char* name;
        int frameType;
        Bytes payload;
        int format;
    };
    const Case cases[] = {
        {"empty", 1, {}, kYuy2},
        {"shorter than the header", 1, cut(mjpg, 39), kYuy2},
        {"MJPG header only", 1, cut(mjpg, 44), kYuy2},
        {"MP42 header only", 1, cut(mp42, 40), kRgb},
        {"MJPG garbage", 1, jpegGarbage, kYuy2},
        {"MP42 garbage", 8, garbage, kRgb},
        {"JPEG larger than its header", 1, withHeader(mjpg, 160, 120), kYuy2},
        {"JPEG smaller than its header", 1, withHeader(mjpg, 352, 288), kRgb},
        {"field JPEG of the wrong height", 1, withHeader(field, 320, 272), kYuy2},
        {"field width without a layout", 2, withHeader(field, 352, 136), kYuy2},
        {"odd width", 1, withHeader(mjpg, 321, 240), kYuy2},
        {"negative height", 1, withHeader(mjpg, 320, -240), kYuy2},
        {"huge size", 1, withHeader(mp42, 65536, 65536), kRgb},
        {"picture above the buffers", 16, withHeader(mjpg, 720, 576), kYuy2},
        {"MP42 other output format", 1, mp42, 3},
        {"MJPG other output format", 1, mjpg, 0},
        {"own codec other output format", 34, mjpg, 3},
    };
    // All cases run through one decoder. The two decodes at the end then show that none of the
    // failures left it unable to decode.
    VideoDecoder decoder;
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(decoder, c.frameType, c.payload, c.format).ok) << c.name;
    // And the decoder still works afterwards.
    EXPECT_TRUE(Decode(decoder, 1, mjpg, kYuy2).ok);
    // The field payload, decoded to RGB, checks that the decoder still works on the field path as
    // well.
    EXPECT_TRUE(Decode(decoder, 1, field, kRgb).ok);
}

} // namespace
} // namespace orvel
