// Whole frames through FrameCodec: payloads built here bit by bit from the
// standard tables, decoded to exactly known pixels in both formats; inter,
// intra and standalone frames against reference planes; refused headers; and
// damaged, truncated and odd-sized payloads, which must decode to a defined
// result without touching memory outside their buffers.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "decode/FrameBitReader.h"
#include "decode/FrameCodec.h"
#include "decode/FrameCodecTables.h"

namespace orvel {
namespace {

// Quality 80..84 scales both DC multipliers to 8, and a DC-only block whose
// dequantised DC is 8 v decodes to v everywhere: the transform's row
// rounders move the samples by at most 2/64 before the final shift.
constexpr int kFlatQuality = 80;

class BitWriter {
public:
    void Put(std::uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_acc = static_cast<std::uint8_t>((m_acc << 1) | ((bits >> i) & 1));
            if (++m_n == 8) {
                m_bytes.push_back(m_acc);
                m_acc = 0;
                m_n = 0;
            }
        }
    }
    void Symbol(HuffmanTableId id, int symbol)
    {
        const HuffmanCode c = StandardHuffmanCodes(id)[static_cast<std::size_t>(symbol)];
        ASSERT_NE(c.length, 0) << "symbol " << symbol;
        Put(c.code, c.length);
    }
    static int SizeOf(int v)
    {
        int s = 0;
        for (int a = v < 0 ? -v : v; a; a >>= 1)
            ++s;
        return s;
    }
    void Magnitude(int v, int s)
    {
        if (s)
            Put(static_cast<std::uint32_t>(v > 0 ? v : v + (1 << s) - 1), s);
    }
    void Dc(bool luma, int diff)
    {
        const int s = SizeOf(diff);
        Symbol(luma ? HuffmanTableId::LumaDc : HuffmanTableId::ChromaDc, s);
        Magnitude(diff, s);
    }
    void Ac(bool luma, int run, int value)
    {
        const int s = SizeOf(value);
        Symbol(luma ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc, (run << 4) | s);
        Magnitude(value, s);
    }
    void Zrl(bool luma) { Symbol(luma ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc, 0xF0); }
    void Eob(bool luma) { Symbol(luma ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc, 0x00); }
    std::vector<std::uint8_t> Finish()
    {
        while (m_n != 0)
            Put(0, 1);
        return m_bytes;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_acc = 0;
    int m_n = 0;
};

std::vector<std::uint8_t> Header(int width, int height, std::uint8_t format, std::uint8_t kind, int quality)
{
    return {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8), format, kind, static_cast<std::uint8_t>(quality)};
}

// A frame whose blocks carry DC values only: the flat sample value of every
// block of each plane, in coding order. 'map' is the BlockChangeMap of an
// inter frame.
std::vector<std::uint8_t> DcFrame(int width, int height, std::uint8_t format, std::uint8_t kind,
                                  const std::vector<int>& luma, const std::vector<int>& c1, const std::vector<int>& c2,
                                  const std::vector<std::uint8_t>& map = {})
{
    std::vector<std::uint8_t> out = Header(width, height, format, kind, kFlatQuality);
    out.insert(out.end(), map.begin(), map.end());
    BitWriter w;
    for (int p = 0; p < 3; ++p) {
        const std::vector<int>& values = p == 0 ? luma : p == 1 ? c1 : c2;
        int predictor = 0;
        for (int v : values) {
            w.Dc(p == 0, v - predictor);
            predictor = v;
            w.Eob(p == 0);
        }
    }
    const std::vector<std::uint8_t> data = w.Finish();
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The stated 16.16 conversion of one pixel.
std::array<std::uint8_t, 3> Rgb(int y, int c1, int c2)
{
    const int yy = (y - 16) * 76309;
    c1 -= 128;
    c2 -= 128;
    return {Clamp((yy + 117504 * c1 + 32768) >> 16), Clamp((yy - 34903 * c1 - 13954 * c2 + 32768) >> 16),
            Clamp((yy + 138453 * c2 + 32768) >> 16)};
}

// Expected pictures from per-pixel plane values.
struct Expected {
    int width, height;
    std::function<int(int, int)> y, c1, c2;  // at pixel (x, y)

    std::vector<std::uint8_t> Yuy2() const
    {
        std::vector<std::uint8_t> out;
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; x += 2) {
                out.push_back(static_cast<std::uint8_t>(y(x, r)));
                out.push_back(static_cast<std::uint8_t>(c1(x, r)));
                if (x + 1 < width) {
                    out.push_back(static_cast<std::uint8_t>(y(x + 1, r)));
                    out.push_back(static_cast<std::uint8_t>(c2(x, r)));
                }
            }
        return out;
    }
    std::vector<std::uint8_t> Rgb24() const
    {
        std::vector<std::uint8_t> out;
        for (int r = height - 1; r >= 0; --r)
            for (int x = 0; x < width; ++x) {
                const auto p = Rgb(y(x, r), c1(x, r), c2(x, r));
                out.insert(out.end(), p.begin(), p.end());
            }
        return out;
    }
    std::vector<std::uint8_t> Luma() const
    {
        std::vector<std::uint8_t> out;
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<std::uint8_t>(y(x, r)));
        return out;
    }
};

std::vector<std::uint8_t> Bytes(const FramePicture& p) { return {p.pixels, p.pixels + p.size}; }

void ExpectDecodes(FrameCodec& codec, const std::vector<std::uint8_t>& payload, ReferencePlanes* refs,
                   const Expected& want, ReferencePlanes* refsForRgb = nullptr)
{
    FramePicture pic;
    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Yuy2, refs, pic), FrameCodec::kResultOk);
    EXPECT_EQ(pic.width, want.width);
    EXPECT_EQ(pic.height, want.height);
    EXPECT_EQ(pic.frameKind, payload[5]);
    EXPECT_EQ(Bytes(pic), want.Yuy2());

    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Rgb24, refsForRgb ? refsForRgb : refs, pic),
              FrameCodec::kResultOk);
    EXPECT_EQ(Bytes(pic), want.Rgb24());
    const auto luma = codec.LumaCopy();
    EXPECT_EQ(std::vector<std::uint8_t>(luma.begin(), luma.end()), want.Luma());
}

TEST(FrameCodecTest, IntraDcFrameDecodesToKnownPixels)
{
    // 16 x 16, chroma 8 x 8: four luma blocks and one block per chroma plane.
    const auto payload = DcFrame(16, 16, kChromaFormatHalf, kFrameKindIntra, {50, 100, 150, 200}, {90}, {170});
    const int lumaOf[4] = {50, 100, 150, 200};
    FrameCodec codec;
    ExpectDecodes(codec, payload, nullptr,
                  {16, 16, [&](int x, int y) { return lumaOf[(y / 8) * 2 + x / 8]; }, [](int, int) { return 90; },
                   [](int, int) { return 170; }});
}

TEST(FrameCodecTest, QuarterChromaFrame)
{
    // 32 x 16, ChromaFormat 0: chroma 8 x 4 rounds up to one 8 x 8 block.
    const auto payload =
        DcFrame(32, 16, kChromaFormatQuarter, kFrameKindIntra, {10, 20, 30, 40, 50, 60, 70, 80}, {128}, {128});
    FrameCodec codec;
    ExpectDecodes(codec, payload, nullptr,
                  {32, 16, [](int x, int y) { return 10 * ((y / 8) * 4 + x / 8 + 1); }, [](int, int) { return 128; },
                   [](int, int) { return 128; }});
    FramePicture pic;
    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Rgb24, nullptr, pic), 0);
    EXPECT_EQ(pic.size, 32u * 16 * 3);
}

TEST(FrameCodecTest, AcCoefficientsReachTheirPositions)
{
    // One 8 x 8 luma block with DC 0 and a single AC value at zig-zag 1
    // (natural 1, horizontal frequency): the picture is a left-right ramp.
    std::vector<std::uint8_t> payload = Header(8, 8, kChromaFormatHalf, 0x22, kFlatQuality);
    BitWriter w;
    w.Dc(true, 16);       // DC 16 * 8 = 128 -> mean 16 ... plus the AC below
    w.Ac(true, 0, -10);   // natural position 1
    w.Eob(true);
    // 8 x 8 with D = 2: chroma 4 x 4 rounds to one block each.
    w.Dc(false, 16);
    w.Eob(false);
    w.Dc(false, 16);
    w.Eob(false);
    const auto data = w.Finish();
    payload.insert(payload.end(), data.begin(), data.end());
    FrameCodec codec;
    FramePicture pic;
    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Yuy2, nullptr, pic), 0);
    // Negative horizontal cosine: samples rise from left to right, rows equal
    // up to the rounders' +-1.
    for (int y = 0; y < 8; ++y) {
        for (int x = 1; x < 8; ++x)
            EXPECT_GE(pic.pixels[y * 16 + 2 * x], pic.pixels[y * 16 + 2 * (x - 1)]);
        EXPECT_LT(pic.pixels[y * 16], 16);
        EXPECT_GT(pic.pixels[y * 16 + 14], 16);
    }
}

TEST(FrameCodecTest, IntraUpdatesReferencesInterAddsToThem)
{
    FrameCodec codec;
    ReferencePlanes refs = ReferencePlanes::Allocate();
    const auto intra = DcFrame(16, 16, kChromaFormatHalf, kFrameKindIntra, {50, 100, 150, 200}, {90}, {170});
    FramePicture pic;
    ASSERT_EQ(codec.Decode(intra, FrameOutputFormat::Yuy2, &refs, pic), 0);
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(refs.luma[static_cast<std::size_t>(64 * b + i)], 50 * (b + 1));
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(refs.chroma1[static_cast<std::size_t>(i)], 90);
        ASSERT_EQ(refs.chroma2[static_cast<std::size_t>(i)], 170);
    }

    // Blocks 1 and 2 are differences (+10, -30); 0 and 3 are coded on their own.
    const auto inter = DcFrame(16, 16, kChromaFormatHalf, kFrameKindInter, {7, 10, -30, 250}, {5}, {-200}, {0x06});
    const int lumaOf[4] = {7, 110, 120, 250};
    const Expected want{16, 16, [&](int x, int y) { return lumaOf[(y / 8) * 2 + x / 8]; },
                        [](int, int) { return 95; }, [](int, int) { return 0; }};
    ExpectDecodes(codec, inter, &refs, want);
    // A second inter frame adds to the same intra reference: no accumulation.
    ExpectDecodes(codec, inter, &refs, want);
    EXPECT_EQ(refs.luma[64], 100);
    EXPECT_EQ(refs.chroma1[0], 90);
}

TEST(FrameCodecTest, InterWithAllZeroMapAddsOnlyChroma)
{
    FrameCodec codec;
    ReferencePlanes refs = ReferencePlanes::Allocate();
    FramePicture pic;
    ASSERT_EQ(codec.Decode(DcFrame(16, 16, 9, kFrameKindIntra, {50, 100, 150, 200}, {90}, {170}),
                           FrameOutputFormat::Yuy2, &refs, pic),
              0);
    const auto inter = DcFrame(16, 16, 9, kFrameKindInter, {1, 2, 3, 4}, {10}, {-10}, {0x00});
    ExpectDecodes(codec, inter, &refs,
                  {16, 16, [](int x, int y) { return (y / 8) * 2 + x / 8 + 1; }, [](int, int) { return 100; },
                   [](int, int) { return 160; }});
}

TEST(FrameCodecTest, InterWithoutReferencesFailsAndLeavesOutput)
{
    FrameCodec codec;
    FramePicture pic;
    ASSERT_EQ(codec.Decode(DcFrame(16, 16, 9, kFrameKindIntra, {1, 2, 3, 4}, {5}, {6}), FrameOutputFormat::Yuy2,
                           nullptr, pic),
              0);
    const std::vector<std::uint8_t> before = Bytes(pic);
    const FramePicture kept = pic;
    const auto inter = DcFrame(16, 16, 9, kFrameKindInter, {9, 9, 9, 9}, {9}, {9}, {0x0F});
    EXPECT_EQ(codec.Decode(inter, FrameOutputFormat::Yuy2, nullptr, pic), FrameCodec::kResultNoReference);
    ReferencePlanes partial = ReferencePlanes::Allocate();
    partial.chroma2.clear();
    EXPECT_EQ(codec.Decode(inter, FrameOutputFormat::Rgb24, &partial, pic), FrameCodec::kResultNoReference);
    EXPECT_EQ(pic.pixels, kept.pixels);
    EXPECT_EQ(pic.size, kept.size);
    EXPECT_EQ(Bytes(pic), before);
}

TEST(FrameCodecTest, StandaloneFrameLeavesReferencesUntouched)
{
    FrameCodec codec;
    ReferencePlanes refs = ReferencePlanes::Allocate();
    std::mt19937 rng(3);
    for (auto* v : {&refs.luma, &refs.chroma1, &refs.chroma2})
        for (auto& s : *v)
            s = static_cast<std::int16_t>(rng());
    const ReferencePlanes before = refs;
    const auto standalone = DcFrame(16, 16, 9, 0x22, {60, 70, 80, 90}, {128}, {128});
    const int lumaOf[4] = {60, 70, 80, 90};
    ExpectDecodes(codec, standalone, &refs,
                  {16, 16, [&](int x, int y) { return lumaOf[(y / 8) * 2 + x / 8]; }, [](int, int) { return 128; },
                   [](int, int) { return 128; }});
    EXPECT_EQ(refs.luma, before.luma);
    EXPECT_EQ(refs.chroma1, before.chroma1);
    EXPECT_EQ(refs.chroma2, before.chroma2);
}

TEST(FrameCodecTest, HeaderLimits)
{
    FrameCodec codec;
    FramePicture pic;
    auto decode = [&](std::vector<std::uint8_t> p, FrameOutputFormat f = FrameOutputFormat::Yuy2) {
        return codec.Decode(p, f, nullptr, pic);
    };
    EXPECT_EQ(decode(Header(720, 560, 9, kFrameKindIntra, 70)), 0);
    EXPECT_EQ(pic.size, 720u * 560 * 2);
    EXPECT_EQ(decode(Header(720, 560, 9, kFrameKindIntra, 70), FrameOutputFormat::Rgb24), 0);
    EXPECT_EQ(pic.size, 720u * 560 * 3);
    EXPECT_EQ(decode(Header(721, 480, 9, kFrameKindIntra, 70)), FrameCodec::kResultRefused);
    EXPECT_EQ(decode(Header(720, 561, 9, kFrameKindIntra, 70)), FrameCodec::kResultRefused);
    EXPECT_EQ(decode(Header(0, 16, 9, kFrameKindIntra, 70)), FrameCodec::kResultRefused);
    EXPECT_EQ(decode(Header(16, 16, 5, kFrameKindIntra, 70)), FrameCodec::kResultRefused);
    EXPECT_EQ(decode({0x10, 0x00, 0x10, 0x00, 9, 0x20}), FrameCodec::kResultRefused);  // 6 bytes
    EXPECT_EQ(decode({}), FrameCodec::kResultRefused);
    // An inter frame whose map is cut short.
    std::vector<std::uint8_t> inter = Header(352, 240, 9, kFrameKindInter, 70);
    inter.resize(inter.size() + 164);
    ReferencePlanes refs = ReferencePlanes::Allocate();
    EXPECT_EQ(codec.Decode(inter, FrameOutputFormat::Yuy2, &refs, pic), FrameCodec::kResultRefused);
    inter.push_back(0);
    EXPECT_EQ(codec.Decode(inter, FrameOutputFormat::Yuy2, &refs, pic), 0);
    EXPECT_EQ(codec.Decode(inter, static_cast<FrameOutputFormat>(3), &refs, pic), FrameCodec::kResultRefused);

    const auto header = ParseFrameCodecHeader(inter);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->mapBytes, 165u);
    EXPECT_EQ(header->dataOffset, 172u);
}

TEST(FrameCodecTest, OutputSizesOf352x240)
{
    FrameCodec codec;
    FramePicture pic;
    const auto p = Header(352, 240, 9, kFrameKindIntra, 70);
    ASSERT_EQ(codec.Decode(p, FrameOutputFormat::Yuy2, nullptr, pic), 0);
    EXPECT_EQ(pic.size, 168960u);
    ASSERT_EQ(codec.Decode(p, FrameOutputFormat::Rgb24, nullptr, pic), 0);
    EXPECT_EQ(pic.size, 253440u);
}

TEST(FrameCodecTest, RgbRowsAreBottomUp)
{
    // 16 x 16: top blocks 20, bottom blocks 200.
    const auto p = DcFrame(16, 16, 9, kFrameKindIntra, {20, 20, 200, 200}, {128}, {128});
    FrameCodec codec;
    FramePicture pic;
    ASSERT_EQ(codec.Decode(p, FrameOutputFormat::Rgb24, nullptr, pic), 0);
    EXPECT_EQ(pic.pixels[0], Rgb(200, 128, 128)[0]);
    EXPECT_EQ(pic.pixels[pic.size - 1], Rgb(20, 128, 128)[2]);
}

TEST(FrameCodecTest, LargestPictureWithReferences)
{
    // 720 x 560 needs more luma samples than the standard planes hold.
    std::vector<int> luma(90 * 70), chroma(45 * 35);
    for (std::size_t i = 0; i < luma.size(); ++i)
        luma[i] = static_cast<int>(i % 200);
    for (std::size_t i = 0; i < chroma.size(); ++i)
        chroma[i] = static_cast<int>(50 + i % 150);
    FrameCodec codec;
    ReferencePlanes refs = ReferencePlanes::Allocate();
    const auto intra = DcFrame(720, 560, 9, kFrameKindIntra, luma, chroma, chroma);
    FramePicture pic;
    ASSERT_EQ(codec.Decode(intra, FrameOutputFormat::Yuy2, &refs, pic), 0);
    ASSERT_GE(refs.luma.size(), 403200u);
    EXPECT_EQ(refs.luma[403200 - 1], luma.back());
    std::vector<std::uint8_t> map(BlockChangeMapBytes(720, 560), 0xFF);
    const auto inter = DcFrame(720, 560, 9, kFrameKindInter, std::vector<int>(luma.size(), 1),
                               std::vector<int>(chroma.size(), 2), std::vector<int>(chroma.size(), 3), map);
    ExpectDecodes(codec, inter, &refs,
                  {720, 560, [&](int x, int y) { return luma[static_cast<std::size_t>((y / 8) * 90 + x / 8)] + 1; },
                   [&](int x, int y) { return chroma[static_cast<std::size_t>((y / 16) * 45 + x / 16)] + 2; },
                   [&](int x, int y) { return chroma[static_cast<std::size_t>((y / 16) * 45 + x / 16)] + 3; }});
}

TEST(FrameCodecTest, OddSizesDecodeWithEdgeChroma)
{
    // Widths and heights that are not multiples of 8 * D: the chroma of the
    // last columns and rows repeats the plane's edge.
    struct Case {
        int width, height;
        std::uint8_t format;
    };
    for (const Case c : {Case{17, 9, 9}, Case{18, 10, 9}, Case{40, 24, 0}, Case{33, 35, 0}, Case{1, 1, 9},
                         Case{3, 17, 0}, Case{721 - 2, 3, 9}}) {
        const int d = ChromaDivisor(c.format);
        const int bw = RoundUp8(c.width) / 8, bh = RoundUp8(c.height) / 8;
        const int cw = RoundUp8(c.width / d), ch = RoundUp8(c.height / d);
        const int cbw = cw / 8, cbh = ch / 8;
        std::vector<int> luma(static_cast<std::size_t>(bw * bh)), c1(static_cast<std::size_t>(cbw * cbh)), c2(c1);
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = static_cast<int>(17 + 13 * i) % 256;
        for (std::size_t i = 0; i < c1.size(); ++i) {
            c1[i] = static_cast<int>(40 + 29 * i) % 256;
            c2[i] = static_cast<int>(200 + 249 * i) % 256;
        }
        auto chromaAt = [&](const std::vector<int>& plane, int x, int y) {
            if (plane.empty())
                return 128;  // no chroma blocks at all: neutral
            const int cx = std::min(x / d, cw - 1), cy = std::min(y / d, ch - 1);
            return plane[static_cast<std::size_t>((cy / 8) * cbw + cx / 8)];
        };
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << int(c.format));
        FrameCodec codec;
        const auto frame = DcFrame(c.width, c.height, c.format, kFrameKindIntra, luma, c1, c2);
        const Expected want{c.width, c.height,
                            [&](int x, int y) { return luma[static_cast<std::size_t>((y / 8) * bw + x / 8)]; },
                            [&](int x, int y) { return chromaAt(c1, x, y); },
                            [&](int x, int y) { return chromaAt(c2, x, y); }};
        ExpectDecodes(codec, frame, nullptr, want);
        // With references to replace, the picture is the same and the set
        // takes its planes; without chroma blocks the set's chroma stays.
        ReferencePlanes refs = ReferencePlanes::Allocate();
        std::fill(refs.chroma1.begin(), refs.chroma1.end(), std::int16_t{7});
        ExpectDecodes(codec, frame, &refs, want);
        EXPECT_EQ(refs.luma[0], luma[0]);
        EXPECT_EQ(refs.chroma1[0], c1.empty() ? 7 : c1[0]);
    }
}

// A block with a zero run ending in ZRL at position 49 (to 65) or a run past
// 63 ends there; the next block is read from the right place.
TEST(FrameCodecTest, RunsPastTheBlockEndStopThere)
{
    std::vector<std::uint8_t> payload = Header(24, 8, 9, kFrameKindIntra, kFlatQuality);
    BitWriter v;
    v.Dc(true, 40);
    v.Zrl(true);
    v.Zrl(true);
    v.Ac(true, 15, 1);  // position 48
    v.Zrl(true);        // 49 -> 65: block ends
    v.Dc(true, 40);     // block 1: DC 80
    v.Zrl(true);
    v.Zrl(true);
    v.Zrl(true);        // position 49
    v.Ac(true, 10, 1);  // position 59
    v.Ac(true, 15, 1);  // 60 + 15 = 75: bits read, nothing stored, block ends
    v.Dc(true, 40);     // block 2: DC 120, no AC
    v.Eob(true);
    v.Dc(false, 128);
    v.Eob(false);
    v.Dc(false, 128);
    v.Eob(false);
    const auto data = v.Finish();
    payload.insert(payload.end(), data.begin(), data.end());
    FrameCodec codec;
    FramePicture pic;
    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Yuy2, nullptr, pic), 0);
    // Blocks 0 and 1 carry one high-frequency value (amplitude below 13) on
    // top of 40 / 80; block 2 is flat, so it was read from the right place.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_NEAR(pic.pixels[y * 48 + 2 * x], 40, 13);
            EXPECT_NEAR(pic.pixels[y * 48 + 2 * (x + 8)], 80, 13);
            EXPECT_EQ(pic.pixels[y * 48 + 2 * (x + 16)], 120);
        }
        EXPECT_EQ(pic.pixels[y * 48 + 1], 128);
    }
}

TEST(FrameCodecTest, DamagedHuffmanDataEndsBlocksWithoutConsuming)
{
    // All ones begin no code in any table: every block keeps zero
    // coefficients, so every sample is 0.
    std::vector<std::uint8_t> payload = Header(16, 16, 9, kFrameKindIntra, 70);
    payload.resize(payload.size() + 64, 0xFF);
    FrameCodec codec;
    ExpectDecodes(codec, payload, nullptr,
                  {16, 16, [](int, int) { return 0; }, [](int, int) { return 0; }, [](int, int) { return 0; }});
}

TEST(FrameCodecTest, DataEndingEarlyLeavesLaterBlocksEmpty)
{
    // Only the first luma block is coded; nothing follows.
    std::vector<std::uint8_t> payload = Header(16, 16, 9, kFrameKindIntra, kFlatQuality);
    BitWriter w;
    w.Dc(true, 100);
    w.Eob(true);
    const auto data = w.Finish();
    payload.insert(payload.end(), data.begin(), data.end());
    FrameCodec codec;
    FramePicture pic;
    ASSERT_EQ(codec.Decode(payload, FrameOutputFormat::Yuy2, nullptr, pic), 0);
    EXPECT_EQ(pic.pixels[0], 100);
    EXPECT_EQ(pic.pixels[1], 0);  // chroma: later blocks empty
}

// Random frames with AC content, then every truncation and many damaged
// copies: each decodes to a defined result (the same one twice in a row).
TEST(FrameCodecTest, TruncatedAndDamagedPayloadsDecodeDeterministically)
{
    std::mt19937 rng(99);
    std::vector<int> values(6);
    for (std::uint8_t format : {kChromaFormatHalf, kChromaFormatQuarter}) {
        const int width = 64, height = 48;
        std::vector<std::uint8_t> payload = Header(width, height, format, kFrameKindIntra, 60);
        BitWriter w;
        const int d = ChromaDivisor(format);
        const int blocks[3] = {width * height / 64, RoundUp8(width / d) * RoundUp8(height / d) / 64,
                               RoundUp8(width / d) * RoundUp8(height / d) / 64};
        for (int p = 0; p < 3; ++p)
            for (int b = 0; b < blocks[p]; ++b) {
                w.Dc(p == 0, static_cast<int>(rng() % 200) - 100);
                for (int e = 1; e < 63;) {
                    const int run = static_cast<int>(rng() % 6);
                    if (e + run > 62)
                        break;
                    const int v = static_cast<int>(rng() % 60) - 30;
                    w.Ac(p == 0, run, v == 0 ? 1 : v);
                    e += run + 1;
                }
                w.Eob(p == 0);
            }
        const auto data = w.Finish();
        payload.insert(payload.end(), data.begin(), data.end());

        FrameCodec codec;
        ReferencePlanes refs = ReferencePlanes::Allocate();
        FramePicture pic;
        for (std::size_t n = 0; n <= payload.size(); n += (n < 40 ? 1 : 7)) {
            const std::vector<std::uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
            for (auto f : {FrameOutputFormat::Yuy2, FrameOutputFormat::Rgb24}) {
                const int r1 = codec.Decode(cut, f, &refs, pic);
                const std::vector<std::uint8_t> first = r1 == 0 ? Bytes(pic) : std::vector<std::uint8_t>{};
                const int r2 = codec.Decode(cut, f, &refs, pic);
                ASSERT_EQ(r1, r2);
                ASSERT_EQ(r1, n < kFrameCodecHeaderBytes ? FrameCodec::kResultRefused : FrameCodec::kResultOk);
                if (r1 == 0) {
                    ASSERT_EQ(first, Bytes(pic)) << "length " << n;
                }
            }
        }
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> damaged = payload;
            for (int k = 0; k < 1 + round % 8; ++k)
                damaged[kFrameCodecHeaderBytes + rng() % (damaged.size() - kFrameCodecHeaderBytes)] =
                    static_cast<std::uint8_t>(rng());
            damaged[5] = static_cast<std::uint8_t>(round % 3 == 0 ? kFrameKindInter : damaged[5]);
            const int r = codec.Decode(damaged, round % 2 ? FrameOutputFormat::Yuy2 : FrameOutputFormat::Rgb24,
                                       &refs, pic);
            ASSERT_TRUE(r == 0 || r == FrameCodec::kResultRefused) << r;
        }
    }
}

// Out of line, so that the compiler does not see the size while inlining the
// reader's (guarded) eight-byte load.
[[gnu::noinline]] std::vector<std::uint8_t> ThreeBytes() { return {0xA5, 0xFF, 0x01}; }

TEST(FrameBitReaderTest, ReadsPastTheEndAsZeroAndTellsSo)
{
    const std::vector<std::uint8_t> data = ThreeBytes();
    FrameBitReader r;
    r.Reset(data);
    r.Refill();
    EXPECT_EQ(r.Peek16(), 0xA5FFu);
    r.Skip(16);
    EXPECT_FALSE(r.PastEnd());
    r.Refill();
    EXPECT_EQ(r.Peek16(), 0x0100u);
    r.Skip(8);
    EXPECT_FALSE(r.PastEnd());
    r.Skip(1);
    EXPECT_TRUE(r.PastEnd());
    r.Refill();
    EXPECT_TRUE(r.PastEnd());
    EXPECT_EQ(r.Peek16(), 0u);

    // Long input through the fast refill: bits come out in order.
    std::vector<std::uint8_t> many(100);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint8_t>(i * 37 + 11);
    r.Reset(many);
    for (std::size_t i = 0; i < many.size(); ++i) {
        r.Refill();
        ASSERT_EQ(r.Peek16() >> 8, many[i]) << i;
        r.Skip(3);
        r.Skip(5);
    }
    EXPECT_FALSE(r.PastEnd());
}

}  // namespace
}  // namespace orvel
