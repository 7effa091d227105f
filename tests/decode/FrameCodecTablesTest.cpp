// The codec's built-in tables: quality bands and multipliers (checked against
// libjpeg's own copies of T.81 Tables K.1 and K.2), the Huffman tables
// (checked against the standard tables libjpeg writes into a baseline file),
// the zig-zag order and the decoding tables built from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "decode/FrameCodecTables.h"
#include "decode/HuffmanDecoder.h"
#include "decode/JpegSession.h"

namespace orvel {
namespace {

TEST(FrameCodecTablesTest, QualityBands)
{
    // Bands five qualities wide. The cases sit on both sides of each edge, with 255 and 200 above
    // the top band and 0 below the last.
    const std::pair<int, int> cases[] = {{255, 20}, {200, 20}, {95, 20}, {94, 30}, {90, 30}, {89, 40},
                                         {85, 40},  {84, 50},  {80, 50}, {79, 75}, {75, 75}, {74, 100},
                                         {70, 100}, {69, 125}, {65, 125}, {64, 150}, {60, 150}, {59, 175},
                                         {50, 175}, {49, 200}, {40, 200}, {39, 250}, {30, 250}, {29, 300},
                                         {20, 300}, {19, 350}, {0, 350}};
    for (auto [q, s] : cases)
        EXPECT_EQ(QualityScale(q), s) << "quality " << q;
}

TEST(FrameCodecTablesTest, MultiplierRoundsExactHalvesDown)
{
    // 11*350 = 3850, and (3850 + 49) / 100 = 38, where adding 50 would give 39. 17*350 = 5950
    // gives 59, and 99*350 gives 346, which is capped to 255.
    EXPECT_EQ(QuantMultiplier(11, 350), 38);  // 3,899 / 100
    EXPECT_EQ(QuantMultiplier(17, 350), 59);
    EXPECT_EQ(QuantMultiplier(99, 350), 255);  // capped
    // Quality 10 lies in the 350 band, so this entry must match the first line's multiplier.
    EXPECT_EQ(QuantTable(CodecPlane::Luma, 10)[1], 38);
}

TEST(FrameCodecTablesTest, Quality70IsTheBaseTables)
{
    for (std::size_t k = 0; k < 64; ++k) {
        // Qualities 70 and 72 both lie in the 100 band, where the scaled table equals the base
        // one.
        EXPECT_EQ(QuantTable(CodecPlane::Luma, 70)[k], kLumaQuantBase[k]);
        EXPECT_EQ(QuantTable(CodecPlane::Chroma, 72)[k], kChromaQuantBase[k]);
    }
}

TEST(FrameCodecTablesTest, Quality95FirstRows)
{
    const std::uint16_t luma[8] = {3, 2, 2, 3, 5, 8, 10, 12};
    const std::uint16_t chroma[8] = {3, 4, 5, 9, 20, 20, 20, 20};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(QuantTable(CodecPlane::Luma, 95)[k], luma[k]);
        // Quality 200 falls in the same band of 20 as 95.
        EXPECT_EQ(QuantTable(CodecPlane::Chroma, 200)[k], chroma[k]);
    }
}

// libjpeg scales its built-in copies of K.1 / K.2 by (Q * S + 50) / 100; ours
// uses + 49, so the two agree except where Q * S ends in exactly 50.
TEST(FrameCodecTablesTest, MultipliersAgreeWithLibjpegScaling)
{
    const auto session = std::make_unique<JpegSession>();
    // A nonzero return means libjpeg jumped back here on an error.
    if (setjmp(session->Jump()))
        FAIL() << "libjpeg failed";
    jpeg_compress_struct& c = session->Compress();
    c.in_color_space = JCS_YCbCr;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    // One quality from each of the 13 bands, from 350 down to 20.
    for (int quality : {10, 25, 35, 45, 55, 62, 67, 72, 77, 82, 87, 92, 99}) {
        const int s = QualityScale(quality);
        // FALSE stops libjpeg from clamping to 255, so the test applies the cap itself.
        jpeg_set_linear_quality(&c, s, FALSE);  // percentage scaling of the standard tables
        for (int t = 0; t < 2; ++t) {
            const auto& ours = QuantTable(t == 0 ? CodecPlane::Luma : CodecPlane::Chroma, quality);
            const auto& base = t == 0 ? kLumaQuantBase : kChromaQuantBase;
            for (int k = 0; k < 64; ++k) {
                // Compared index by index, so QuantTable must also be in natural order.
                const int theirs = c.quant_tbl_ptrs[t]->quantval[k];  // natural order, not capped
                // For example, base 11 at scale 350 gives 3850: libjpeg rounds it to 39, and ours
                // is expected to give 38.
                const int rounded = (base[static_cast<std::size_t>(k)] * s) % 100 == 50 ? theirs - 1 : theirs;
                const int expect = std::min(rounded, 255);
                EXPECT_EQ(ours[static_cast<std::size_t>(k)], expect) << "quality " << quality << " table " << t
                                                                     << " position " << k;
            }
        }
    }
}

// The DHT segments of a default baseline file written by libjpeg hold the four
// standard tables (DC 0 = K.3, AC 0 = K.5, DC 1 = K.4, AC 1 = K.6).
TEST(FrameCodecTablesTest, HuffmanTablesMatchLibjpegOutput)
{
    // 16 pixels of 3 components each, all 100; the callback hands out the same row for every
    // index.
    const std::vector<std::uint8_t> row(48, 100);
    JpegPicture picture;
    picture.width = 16;
    picture.height = 16;
    picture.row = [&row](int) { return row.data(); };
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(CompressJpeg(picture, {}, file));
    const std::uint8_t* buf = file.data();
    const std::size_t size = file.size();

    int seen = 0;
    // Starts at 2 to skip the two-byte start marker. The walk stops at the first non-0xFF byte or
    // at start of scan (0xDA), since coded data follows that marker.
    for (unsigned long i = 2; i + 4 <= size && buf[i] == 0xFF;) {
        const int marker = buf[i + 1];
        // The length counts its own two bytes but not the marker, so the next marker is at i + 2 +
        // len.
        const unsigned long len = (static_cast<unsigned long>(buf[i + 2]) << 8) | buf[i + 3];
        if (marker == 0xDA)
            break;
        if (marker == 0xC4)
            for (unsigned long p = i + 4; p < i + 2 + len;) {
                // tc 0 selects a DC table and any other value an AC table; th 0 selects luma and
                // any other value chroma.
                const int tc = buf[p] >> 4, th = buf[p] & 15;
                const HuffmanTableId id = tc == 0 ? (th == 0 ? HuffmanTableId::LumaDc : HuffmanTableId::ChromaDc)
                                                  : (th == 0 ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc);
                const HuffmanTableDef& def = StandardHuffmanTableDef(id);
                std::size_t n = 0;
                for (int k = 0; k < 16; ++k) {
                    EXPECT_EQ(buf[p + 1 + k], def.counts[static_cast<std::size_t>(k)]);
                    n += buf[p + 1 + k];
                }
                ASSERT_EQ(n, def.symbols.size());
                for (std::size_t k = 0; k < n; ++k)
                    EXPECT_EQ(buf[p + 17 + k], def.symbols[k]) << tc << "/" << th << " symbol " << k;
                p += 17 + n;
                ++seen;
            }
        i += 2 + len;
    }
    // Four tables in total, whether libjpeg writes them in one segment or in several.
    EXPECT_EQ(seen, 4);
}

TEST(FrameCodecTablesTest, CanonicalCodesArePrefixFreeAndDecode)
{
    for (auto id : {HuffmanTableId::LumaDc, HuffmanTableId::LumaAc, HuffmanTableId::ChromaDc,
                    HuffmanTableId::ChromaAc}) {
        const HuffmanTableDef& def = StandardHuffmanTableDef(id);
        const auto& codes = StandardHuffmanCodes(id);
        const HuffmanDecodeTable& dec = StandardHuffmanDecodeTable(id);
        std::set<std::uint32_t> windows;
        for (std::uint8_t symbol : def.symbols) {
            const HuffmanCode hc = codes[symbol];
            ASSERT_GE(hc.length, 1);
            ASSERT_LE(hc.length, 16);
            // Left-aligns the code in a 16-bit window: a 3-bit code shifts by 13.
            const unsigned shift = 16u - hc.length;
            // Every window that starts with the code yields its length and symbol.
            for (std::uint32_t low : {0u, (1u << shift) - 1, 0x5555u & ((1u << shift) - 1)}) {
                const std::uint32_t w = (static_cast<std::uint32_t>(hc.code) << shift) | low;
                ASSERT_EQ(dec.length[w], hc.length);
                // A symbol's index is the code's value plus offset[length], so codes of one length
                // map to consecutive entries of the symbol list.
                EXPECT_EQ(dec.symbols[static_cast<std::size_t>(static_cast<int>(w >> shift) + dec.offset[hc.length])],
                          symbol);
            }
            // Each code, left-aligned, must start a distinct window.
            EXPECT_TRUE(windows.insert(static_cast<std::uint32_t>(hc.code) << shift).second);
        }
        // No window decodes to an index outside the symbol list.
        for (std::uint32_t w = 0; w < 65536; ++w)
            if (const unsigned len = dec.length[w]) {
                const int index = static_cast<int>(w >> (16 - len)) + dec.offset[len];
                ASSERT_GE(index, 0);
                ASSERT_LT(static_cast<std::size_t>(index), def.symbols.size());
            }
    }
}

TEST(FrameCodecTablesTest, ZigZagOrder)
{
    EXPECT_EQ(kZigZagToNatural[0], 0);
    EXPECT_EQ(kZigZagToNatural[1], 1);
    // Entry 2 is natural position 8, so the third step of the walk moves down to row 1, column 0.
    EXPECT_EQ(kZigZagToNatural[2], 8);
    EXPECT_EQ(kZigZagToNatural[3], 16);
    EXPECT_EQ(kZigZagToNatural[63], 63);
    std::set<int> all;
    for (std::size_t i = 0; i < 64; ++i) {
        all.insert(kZigZagToNatural[i]);
        // kNaturalToZigZag must invert the forward table at every position.
        EXPECT_EQ(kNaturalToZigZag[kZigZagToNatural[i]], i);
        if (i > 0) {  // consecutive positions are neighbours (diagonal walk)
            const int a = kZigZagToNatural[i - 1], b = kZigZagToNatural[i];
            EXPECT_LE(std::abs(a % 8 - b % 8), 1);
            EXPECT_LE(std::abs(a / 8 - b / 8), 1);
        }
    }
    // 64 distinct values show the table is a permutation of 0..63.
    EXPECT_EQ(all.size(), 64u);
}

TEST(FrameCodecTablesTest, BlockChangeMapSizes)
{
    // One bit per 8x8 luma block, rounded up to whole bytes. 176x144 has 22*18 = 396 blocks, and
    // 396/8 rounds up to 50; 352x240 has 1320 blocks, giving 165.
    EXPECT_EQ(BlockChangeMapBytes(176, 144), 50u);
    EXPECT_EQ(BlockChangeMapBytes(352, 240), 165u);
    EXPECT_EQ(BlockChangeMapBytes(720, 480), 675u);
    EXPECT_EQ(BlockChangeMapBytes(8, 8), 1u);
}

}  // namespace
}  // namespace orvel
