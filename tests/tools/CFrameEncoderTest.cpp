#include "tools/simulator/CFrameEncoder.h"

#include <cstdio>
#include <iostream>

#include <gtest/gtest.h>

#include "base/ByteReader.h"
#include "tests/tools/FrameTestSupport.h"
#include "tools/simulator/CTestPicture.h"

namespace orvel::sim {
namespace {

using test::DecodeToPlanar;
using test::Psnr;

constexpr std::int64_t k20240305_0800Z_ms = 1709625600000;

// A run of one channel's pictures through encoder and decoder: an intra frame,
// ten inter frames, a standalone frame of another camera, one more inter frame.
// Every decoded plane stays above the floor against its source (frame 10 of the
// inter run too: no drift), and the decoder shows exactly what the encoder
// reconstructed, so both hold the same reference.
TEST(CFrameEncoderTest, RoundTripStaysAboveTheFloorWithoutDrift)
{
    const struct {
        std::uint8_t chromaFormat;
        int quality;
        double floorDb;   // every plane of every frame
    } cases[] = {
        {kChromaFormatHalf, 90, 36.0},
        {kChromaFormatHalf, 50, 30.0},
        {kChromaFormatQuarter, 90, 36.0},
        {kChromaFormatQuarter, 50, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << int{c.chromaFormat} << " quality " << c.quality);
        CTestPicture source(352, 240, c.chromaFormat);
        CFrameEncoder encoder;
        FrameCodec codec;
        ReferencePlanes refs = ReferencePlanes::Allocate();
        double worst = 99;
        std::size_t interBytes = 0;
        for (int n = 0; n <= 12; ++n) {
            const bool standalone = n == 11;
            const std::uint8_t kind = n == 0 ? kFrameKindIntra : standalone ? 0x22 : kFrameKindInter;
            // 700 ms apart: the clock, the ball and the square move between frames.
            const PlanarPicture& pic = source.Render(standalone ? 9 : 2, k20240305_0800Z_ms + n * 700);
            const PlanarPicture original = pic;
            const std::vector<std::uint8_t> payload = encoder.Encode(pic, kind, c.quality);
            ASSERT_EQ(payload[5], kind);
            if (kind == kFrameKindInter)
                interBytes += payload.size();

            PlanarPicture decoded;
            ASSERT_TRUE(DecodeToPlanar(codec, payload, &refs, decoded)) << "frame " << n;
            const test::PlanePsnr p = Psnr(original, decoded);
            EXPECT_GE(p.Min(), c.floorDb) << "frame " << n << ": Y " << p.luma << " C1 " << p.chroma1 << " C2 "
                                          << p.chroma2;
            worst = std::min(worst, p.Min());
            const PlanarPicture& recon = encoder.Reconstruction();
            EXPECT_TRUE(recon.luma == decoded.luma && recon.chroma1 == decoded.chroma1 &&
                        recon.chroma2 == decoded.chroma2)
                << "frame " << n << ": encoder and decoder disagree";
            if (n == 10)
                std::cout << "[ psnr     ] format " << int{c.chromaFormat} << " q" << c.quality << " frame 10 (inter): Y "
                          << p.luma << " C1 " << p.chroma1 << " C2 " << p.chroma2 << " dB\n";
        }
        std::cout << "[ psnr     ] format " << int{c.chromaFormat} << " q" << c.quality << " worst plane " << worst
                  << " dB, inter frames " << interBytes / 11 << " bytes on average\n";
    }
}

// The BlockChangeMap of an inter frame: unchanged blocks are zero differences
// to the reference (set bits, a few bits each), blocks that changed much are
// coded on their own (clear bits).
TEST(CFrameEncoderTest, BlockChangeMapMarksBlocksThatChangedLittle)
{
    const int w = 352, h = 240;
    const int blocksX = w / 8;
    CTestPicture source(w, h, kChromaFormatHalf);
    const PlanarPicture base = source.Render(4, k20240305_0800Z_ms);

    PlanarPicture inverted = base;   // the top-left 16 x 16 pixels turned to their negative
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            inverted.luma[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>(255 - inverted.luma[static_cast<std::size_t>(y) * w + x]);
    PlanarPicture brighter = base;   // every luma sample + 2: a small change everywhere
    for (auto& v : brighter.luma)
        v = static_cast<std::uint8_t>(std::min(255, v + 2));

    const struct {
        const char* name;
        const PlanarPicture* picture;
        int minClear, maxClear;   // blocks coded on their own
        bool onlyCorner;          // ... all of them in the top-left 16 x 16 pixels
        std::size_t maxBytes;     // payload size limit
    } cases[] = {
        // 6 bits a zero luma block, 4 a zero chroma block: 1,320 bytes at most after the map.
        {"unchanged", &base, 0, 0, true, 7 + 165 + 1320},
        {"inverted corner", &inverted, 4, 4, true, 7 + 165 + 1600},
        // Only blocks whose intra coding was already rough (sharp text edges) go their own way.
        {"slightly brighter", &brighter, 1, 132, false, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameEncoder encoder;
        FrameCodec codec;
        ReferencePlanes refs = ReferencePlanes::Allocate();
        PlanarPicture decoded;
        ASSERT_TRUE(DecodeToPlanar(codec, encoder.Encode(base, kFrameKindIntra, 75), &refs, decoded));
        const PlanarPicture intra = decoded;

        const std::vector<std::uint8_t> payload = encoder.Encode(*c.picture, kFrameKindInter, 75);
        ASSERT_EQ(BlockChangeMapBytes(w, h), 165u);
        int clear = 0;
        for (int b = 0; b < encoder.LumaBlocks(); ++b) {
            const bool set = payload[7 + static_cast<std::size_t>(b / 8)] & (1u << (b % 8));
            clear += set ? 0 : 1;
            if (!set && c.onlyCorner) {
                EXPECT_TRUE(b % blocksX < 2 && b / blocksX < 2) << "block " << b;
            }
        }
        EXPECT_GE(clear, c.minClear);
        EXPECT_LE(clear, c.maxClear);
        EXPECT_EQ(encoder.DifferenceBlocks(), encoder.LumaBlocks() - clear);
        EXPECT_LE(payload.size(), c.maxBytes);
        std::cout << "[ map      ] " << c.name << ": " << payload.size() << " bytes\n";

        ASSERT_TRUE(DecodeToPlanar(codec, payload, &refs, decoded));
        if (c.picture == &base) {
            EXPECT_EQ(decoded.luma, intra.luma);   // zero differences: the intra frame again
            EXPECT_EQ(decoded.chroma1, intra.chroma1);
        }
        EXPECT_GE(Psnr(*c.picture, decoded).Min(), 34.0);
    }
}

// A block-rotated frame carries width and height + 1000 and turned tiles; with
// the marker taken off and the tiles turned back, it shows the source.
TEST(CFrameEncoderTest, BlockRotatedFramesTurnBackToTheSource)
{
    for (const std::uint8_t format : {kChromaFormatHalf, kChromaFormatQuarter}) {
        SCOPED_TRACE(int{format});
        CTestPicture source(352, 240, format);
        const PlanarPicture pic = source.Render(6, k20240305_0800Z_ms);
        PlanarPicture twice = pic;
        RotateTiles(twice);
        EXPECT_NE(twice.luma, pic.luma);
        RotateTiles(twice);
        EXPECT_TRUE(twice.luma == pic.luma && twice.chroma1 == pic.chroma1 && twice.chroma2 == pic.chroma2);

        CFrameEncoder encoder;
        std::vector<std::uint8_t> payload = encoder.Encode(pic, kFrameKindIntra, 90, true);
        const ByteReader header(payload);
        ASSERT_EQ(header.U16(0), 1352);
        ASSERT_EQ(header.U16(2), 1240);
        PutU16(payload.data(), 352);   // what the reader does before decoding
        PutU16(payload.data() + 2, 240);

        FrameCodec codec;
        PlanarPicture decoded;
        ASSERT_TRUE(DecodeToPlanar(codec, payload, nullptr, decoded));
        EXPECT_LT(Psnr(pic, decoded).luma, 20.0);   // still turned
        RotateTiles(decoded);
        EXPECT_GE(Psnr(pic, decoded).Min(), 36.0);
    }
}

TEST(CFrameEncoderTest, RefusesWhatTheCodecCannotCarry)
{
    CFrameEncoder encoder;
    const PlanarPicture pic = PlanarPicture::Filled(352, 240, kChromaFormatHalf);
    EXPECT_THROW(encoder.Encode(pic, kFrameKindInter, 75), std::logic_error);   // no intra frame yet
    encoder.Encode(pic, kFrameKindIntra, 75);
    EXPECT_TRUE(encoder.HasReferenceFor(pic));
    EXPECT_THROW(encoder.Encode(PlanarPicture::Filled(176, 120, kChromaFormatHalf), kFrameKindInter, 75),
                 std::logic_error);   // another size
    EXPECT_THROW(encoder.Encode(PlanarPicture::Filled(360, 240, kChromaFormatHalf), kFrameKindIntra, 75),
                 std::logic_error);
    EXPECT_FALSE(CFrameEncoder::IsCodableSize(720, 560, kChromaFormatHalf));   // above the decoder's planes
    EXPECT_TRUE(CFrameEncoder::IsCodableSize(720, 480, kChromaFormatHalf));
    EXPECT_FALSE(CFrameEncoder::IsCodableSize(336, 240, kChromaFormatQuarter));

    // Colours come back as asked through the viewer's conversion.
    const YuvColour white = YuvFromRgb(255, 255, 255);
    EXPECT_EQ(white.y, 235);
    EXPECT_EQ(white.c1, 128);
    EXPECT_EQ(white.c2, 128);
}

} // namespace
} // namespace orvel::sim
