// JPEG stills: reading and writing through libjpeg with the coefficient
// watermark, its result codes, and damaged input.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"
#include "decode/JpegSession.h"
#include "tests/common/TempDir.h"
#include "tests/stills/TestPictures.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The key used for writing and checking whenever a test does not pass one.
constexpr std::uint8_t kKey = 203;

// Source rows are packed at w * bits / 8 bytes, and each one is copied to Row(y), which may be
// padded wider. Depth 24 takes the seeded textured picture and any other depth the grey texture.
JpegImage Picture(int w, int h, int bits = 24, std::uint32_t seed = 1)
{
    JpegImage image;
    EXPECT_EQ(image.Allocate(w, h, bits, "test"), 0);
    const Bytes p = bits == 24 ? test::TexturedPicture(w, h, seed) : test::GreyTexture(w, h);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bits / 8;
    for (int y = 0; y < h; ++y)
        std::copy_n(&p[y * rowBytes], rowBytes, image.Row(y));
    return image;
}

// Compresses into memory; embed decides whether the mark is put on while compressing.
Bytes Write(const JpegImage& image, bool embed, int quality = 90, std::uint8_t key = kKey)
{
    CoefficientWatermark wm;
    Bytes out;
    EXPECT_EQ(WriteJpegStill(&image, wm, out, embed, quality, key), JpegResult::Ok);
    return out;
}

// Reads with checking on and with percent requested. into lets a test keep the decoded pixels, and
// the percent returned through the pointer must equal the report's.
JpegVerifyReport Check(const Bytes& file, std::uint8_t key = kKey, JpegImage* into = nullptr, bool countOnly = true)
{
    JpegImage local;
    CoefficientWatermark wm;
    JpegVerifyReport report;
    int percent = -1;
    EXPECT_EQ(ReadJpegStill(into ? into : &local, wm, file, true, key, &percent, countOnly, &report), JpegResult::Ok);
    EXPECT_EQ(percent, report.percent);
    return report;
}

// Decodes the file's quantised coefficients, lets edit change them and
// entropy-codes them again with the same quantisation (progressive on request).
Bytes Recode(const Bytes& file, const std::function<void(j_decompress_ptr, jvirt_barray_ptr*)>& edit,
             bool progressive = false)
{
    // libjpeg errors jump back to the setjmp, so a failure becomes a test failure with empty bytes
    // instead of ending the process.
    const auto s = std::make_unique<JpegSession>();
    if (setjmp(s->Jump())) {
        ADD_FAILURE() << "libjpeg failed";
        return {};
    }
    jpeg_decompress_struct& d = s->Decompress();
    jpeg_compress_struct& c = s->Compress();
    s->ReadFrom(file);
    jpeg_read_header(&d, TRUE);
    // jpeg_read_coefficients gives the quantised blocks without decoding pixels. Writing them back
    // with the copied critical parameters keeps every block that edit did not touch.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    edit(&d, arrays);
    s->WriteToMemory();
    jpeg_copy_critical_parameters(&d, &c);
    // The density fields are set by hand so the recoded file keeps the source's resolution.
    c.density_unit = d.density_unit;
    c.X_density = d.X_density;
    c.Y_density = d.Y_density;
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_write_coefficients(&c, arrays);
    jpeg_finish_compress(&c);
    // The decompressor is finished only after the compressor, because the coefficient arrays being
    // written belong to it.
    jpeg_finish_decompress(&d);
    return Bytes(s->Written().begin(), s->Written().end());
}

// Changes one quantised coefficient of the luma block (bx, by) and entropy-codes
// the file again: a change of the picture that touches nothing else.
Bytes EditCoefficient(const Bytes& file, int bx, int by, int index, int delta)
{
    return Recode(file, [&](j_decompress_ptr d, jvirt_barray_ptr* arrays) {
        // This fetches the single block row by of component 0, the luma, with write access, so the
        // edit goes back into the array that gets written.
        JBLOCKARRAY row = (*d->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(d), arrays[0], by, 1, TRUE);
        row[0][bx][index] = static_cast<JCOEF>(row[0][bx][index] + delta);
    });
}

// The mark put on a finished file the long way: every 2 x 2 group of luma
// blocks (padding blocks included) of the file's coefficient array in turn.
Bytes MarkCoefficients(const Bytes& plain, std::uint8_t key)
{
    CoefficientWatermark wm;
    wm.Switch(CoefficientWatermark::Mode::Embed, key);
    return Recode(plain, [&](j_decompress_ptr d, jvirt_barray_ptr* arrays) {
        const jpeg_component_info& luma = d->comp_info[0];
        // Groups are counted rounding up, so an odd block count still gets a last group. For
        // example, a width of 33 gives 5 luma blocks across and 3 groups.
        const JDIMENSION across = (luma.width_in_blocks + 1) / 2, down = (luma.height_in_blocks + 1) / 2;
        const auto common = reinterpret_cast<j_common_ptr>(d);
        for (JDIMENSION ty = 0; ty < down; ++ty) {
            JBLOCKARRAY rows = (*d->mem->access_virt_barray)(common, arrays[0], 2 * ty, 2, TRUE);
            for (JDIMENSION tx = 0; tx < across; ++tx) {
                std::array<CoefficientWatermark::Block, 4> tile;
                for (int i = 0; i < 4; ++i)
                    std::copy_n(rows[i >> 1][2 * tx + (i & 1)], 64, tile[i].begin());
                // The tile is written back only when EmbedMcu returns true.
                if (wm.EmbedMcu(tile))
                    for (int i = 0; i < 4; ++i)
                        std::copy(tile[i].begin(), tile[i].end(), rows[i >> 1][2 * tx + (i & 1)]);
            }
        }
    });
}

TEST(JpegImage, AllocationIsBottomUpWithPaddedRows)
{
    JpegImage image;
    ASSERT_EQ(image.Allocate(5, 3, 24, "x"), 0);
    // Allocate returns 0 on success, 1 when a picture is already held, and 2 for an unsupported
    // depth such as 16.
    EXPECT_EQ(image.Allocate(5, 3, 24, "x"), 1);   // already held
    // 5 pixels of 3 bytes make 15, padded to 16. Row(0) starts two rows in, at 32, and Row(2) at
    // the start, so rows are stored bottom first.
    EXPECT_EQ(image.RowSize(), 16u);
    EXPECT_EQ(image.Row(0), image.Pixels().data() + 32);
    EXPECT_EQ(image.Row(2), image.Pixels().data());
    EXPECT_EQ(image.Header().biSize, 40u);
    EXPECT_EQ(image.Header().biPlanes, 1);
    image.Free();
    EXPECT_EQ(image.Allocate(4, 4, 8, "g"), 0);
    ASSERT_EQ(image.Palette().size(), 1024u);
    // The 8-bit palette has 4 bytes per entry: entry 77 holds 77 in its third byte and 0 in its
    // fourth.
    EXPECT_EQ(image.Palette()[4 * 77 + 2], 77);
    EXPECT_EQ(image.Palette()[4 * 77 + 3], 0);
    image.Free();
    EXPECT_EQ(image.Allocate(4, 4, 16, "g"), 2);
}

TEST(JpegImage, UnchangedWatermarkedFileVerifiesIntact)
{
    for (const auto& [w, h] : {std::pair{320, 240}, {100, 100}, {17, 9}, {1, 1}, {704, 480}}) {
        const Bytes file = Write(Picture(w, h), true);
        const JpegVerifyReport r = Check(file);
        EXPECT_TRUE(r.checked);
        EXPECT_EQ(r.percent, 0) << w << "x" << h;
        EXPECT_EQ(r.tamperedMcus, 0u) << w << "x" << h;
        // MCUs are 16 x 16 and partial ones count. For example, 17 x 9 gives 2 x 1 = 2 MCUs and 1
        // x 1 gives 1.
        EXPECT_EQ(r.mcus, static_cast<std::size_t>((w + 15) / 16 * ((h + 15) / 16)));
        // Small pictures are exempt from the carrying share, since few of their MCUs may carry
        // anything.
        if (w >= 100) {
            EXPECT_GT(r.carryingMcus, r.mcus * 9 / 10) << w << "x" << h;
        }
    }
}

TEST(JpegImage, WrittenMarkEqualsMarkingTheCoefficientsOfThePlainFile)
{
    // The mark is put on while the picture is compressed; the file must be
    // byte for byte the plain compression with its coefficients marked after.
    for (const auto& [w, h] : {std::pair{720, 576}, {33, 17}, {8, 8}, {100, 100}}) {
        // Marking during compression must give the same bytes as compressing plain and then
        // marking the coefficients with MarkCoefficients.
        const JpegImage image = Picture(w, h);
        EXPECT_EQ(Write(image, true), MarkCoefficients(Write(image, false), kKey)) << w << "x" << h;
    }
}

TEST(JpegImage, SingleScanAndProgressiveCopiesOfAFileVerifyAlike)
{
    // A baseline file is checked while its pixels decode, a progressive copy
    // with the same coefficients in a pass of its own: their findings agree.
    const int w = 160, h = 128;
    // The progressive copy is recoded with an empty edit, so it holds exactly the edited
    // coefficients in another scan order.
    const Bytes edited = EditCoefficient(Write(Picture(w, h), true), 5, 3, 0, 1);
    const Bytes progressive = Recode(edited, [](j_decompress_ptr, jvirt_barray_ptr*) {}, true);
    JpegImage fromBaseline, fromProgressive;
    const JpegVerifyReport a = Check(edited, kKey, &fromBaseline, false);
    const JpegVerifyReport b = Check(progressive, kKey, &fromProgressive, false);
    EXPECT_EQ(a.tamperedMcus, 1u);
    EXPECT_EQ(a.mcuFlags, b.mcuFlags);
    EXPECT_EQ(a.carryingMcus, b.carryingMcus);
    EXPECT_EQ(a.tamperedPixels, b.tamperedPixels);
    EXPECT_EQ(a.mcusAcross, b.mcusAcross);
    EXPECT_TRUE(std::equal(fromBaseline.Pixels().begin(), fromBaseline.Pixels().end(), fromProgressive.Pixels().begin(),
                           fromProgressive.Pixels().end()));
}

TEST(JpegImage, AnotherKeyFlagsMostCarryingMcus)
{
    const Bytes file = Write(Picture(320, 240), true);
    // A different key must flag more than nine tenths of the carrying MCUs.
    const JpegVerifyReport r = Check(file, 0x34);
    EXPECT_GT(r.tamperedMcus, r.carryingMcus * 9 / 10);
    EXPECT_GT(r.percent, 85);
}

TEST(JpegImage, KeyZeroKeepsTheHoldersKey)
{
    const Bytes file = Write(Picture(160, 160), true);
    JpegImage image;
    CoefficientWatermark wm;
    int percent = -1;
    ASSERT_EQ(ReadJpegStill(&image, wm, file, true, kKey, &percent, true), JpegResult::Ok);
    EXPECT_EQ(percent, 0);
    // With key 0 the check still passes and Key() stays kKey, so key 0 leaves the key already held
    // by wm in place.
    ASSERT_EQ(ReadJpegStill(&image, wm, file, true, 0, &percent, true), JpegResult::Ok);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(wm.Key(), kKey);
}

TEST(JpegImage, UnwatermarkedFileIsFlagged)
{
    const Bytes file = Write(Picture(320, 240), false);
    const JpegVerifyReport r = Check(file);
    // A file without the mark still has carrying MCUs, and most of them must be flagged.
    EXPECT_GT(r.carryingMcus, 0u);
    EXPECT_GT(r.tamperedMcus, r.carryingMcus * 9 / 10);
}

TEST(JpegImage, FlatPictureCarriesNothingAndVerifiesZero)
{
    JpegImage flat;
    ASSERT_EQ(flat.Allocate(64, 48, 24, "flat"), 0);
    // Filling every byte with 90 gives a uniform picture with no MCU able to carry the mark, so
    // nothing can be flagged whether the file is marked or not.
    std::fill(flat.Pixels().begin(), flat.Pixels().end(), 90);
    const JpegVerifyReport r = Check(Write(flat, true));
    EXPECT_EQ(r.carryingMcus, 0u);
    EXPECT_EQ(r.percent, 0);
    // And without embedding: still nothing to flag.
    EXPECT_EQ(Check(Write(flat, false)).percent, 0);
}

TEST(JpegImage, OneChangedCoefficientFlagsItsMcuOnly)
{
    const int w = 160, h = 128;
    const Bytes file = Write(Picture(w, h), true);
    // Luma block (5, 3) lies in MCU (2, 1); its DC is outside the marked bits.
    const Bytes edited = EditCoefficient(file, 5, 3, 0, 1);
    JpegImage image;
    // At 160 x 128 there are 10 MCUs across. Luma block (5, 3) lies in MCU (5 / 2, 3 / 2) = (2,
    // 1), so its flag index is 1 * 10 + 2 = 12. One MCU is 256 pixels, and 256 * 100 / 20480 gives
    // a percent of 1 in integer arithmetic.
    const JpegVerifyReport r = Check(edited, kKey, &image, false);
    EXPECT_EQ(r.tamperedMcus, 1u);
    EXPECT_EQ(r.mcuFlags[1 * (w / 16) + 2], 1);
    EXPECT_EQ(r.tamperedPixels, 256u);
    EXPECT_EQ(r.percent, 256 * 100 / (w * h));
    // Without count only, the pixels of the flagged MCU carry the highest bit.
    for (int y = 16; y < 32; ++y)
        for (int x = 32 * 3; x < 48 * 3; ++x)
            ASSERT_GE(image.Row(y)[x], 0x80);
}

TEST(JpegImage, ChangeInAFlatRunIsCaughtByTheNextCarryingMcu)
{
    // Left half textured, right half flat: each MCU row ends in a flat run
    // whose hashes are chained into the first MCU of the next row.
    const int w = 128, h = 64;
    // 128 x 64 gives 8 MCUs across. Filling from byte 64 * 3 makes pixels 64 to 127 flat, which
    // are MCUs 4 to 7 of each row.
    JpegImage image = Picture(w, h);
    for (int y = 0; y < h; ++y)
        std::fill_n(image.Row(y) + 64 * 3, 64 * 3, 100);
    const Bytes file = Write(image, true);
    ASSERT_EQ(Check(file).tamperedMcus, 0u);
    // DC of the flat MCU (6, 0): it stays flat and carries nothing itself.
    const JpegVerifyReport r = Check(EditCoefficient(file, 12, 0, 0, 2));
    // Luma block (12, 0) lies in MCU (6, 0). The five flags are MCUs 4 to 7 plus MCU 8, the first
    // of the next row.
    for (int i = 4; i <= 7; ++i)
        EXPECT_EQ(r.mcuFlags[i], 1) << i;   // the whole flat run, chained
    EXPECT_EQ(r.mcuFlags[8], 1);            // the carrying MCU that revealed it
    EXPECT_EQ(r.mcuFlags[3], 0);
    EXPECT_EQ(r.tamperedMcus, 5u);
}

TEST(JpegImage, GreyJpegReadsWithAGreyPaletteAndIsNotChecked)
{
    const Bytes file = Write(Picture(40, 30, 8), true);
    JpegImage image;
    const JpegVerifyReport r = Check(file, kKey, &image);
    // Only colour files are checked: the grey file reads as 8 bits with a grey palette, so entry 9
    // begins with 9.
    EXPECT_FALSE(r.checked);
    EXPECT_EQ(image.BitCount(), 8);
    EXPECT_EQ(image.Palette()[4 * 9], 9);
}

TEST(JpegImage, CmykJpegIsRefused)
{
    // 16 pixels of 4 components make a 64-byte row, and every row returns the same bytes.
    const std::vector<std::uint8_t> row(64, 77);
    JpegPicture cmyk;
    cmyk.width = 16;
    cmyk.height = 16;
    cmyk.components = 4;
    cmyk.colourSpace = JCS_CMYK;
    cmyk.row = [&row](int) { return row.data(); };
    Bytes file;
    ASSERT_TRUE(CompressJpeg(cmyk, {}, file));

    JpegImage image;
    CoefficientWatermark wm;
    // A four-component file is refused before anything is allocated.
    EXPECT_EQ(ReadJpegStill(&image, wm, file, true, kKey, nullptr, true), JpegResult::BadComponents);
    EXPECT_FALSE(image.IsAllocated());
}

TEST(JpegImage, QualityMinusOneIsLibjpegsDefault75)
{
    const JpegImage image = Picture(64, 64);
    // Quality -1 must give the same bytes as 75 and different bytes from 90.
    EXPECT_EQ(Write(image, false, -1), Write(image, false, 75));
    EXPECT_NE(Write(image, false, -1), Write(image, false, 90));
}

TEST(JpegImage, ResultCodes)
{
    CoefficientWatermark wm;
    JpegImage empty;
    Bytes out;
    // A null read target gives NotBound; a null or unallocated picture on writing gives NoPicture;
    // a path in a missing directory gives CannotCreate.
    EXPECT_EQ(ReadJpegStill(nullptr, wm, Bytes{1, 2}, false, 0, nullptr, false), JpegResult::NotBound);
    EXPECT_EQ(WriteJpegStill(nullptr, wm, out, false, 90, 0), JpegResult::NoPicture);
    EXPECT_EQ(WriteJpegStill(&empty, wm, out, false, 90, 0), JpegResult::NoPicture);
    test::TempDir dir;
    EXPECT_EQ(ReadJpegStill(&empty, wm, (dir / "missing.jpg").string(), true, kKey, nullptr, true),
              JpegResult::CannotOpen);
    const JpegImage image = Picture(16, 16);
    EXPECT_EQ(WriteJpegStill(&image, wm, (dir / "no" / "such.jpg").string(), true, 90, kKey), JpegResult::CannotCreate);
    const std::string path = (dir / "ok.jpg").string();
    ASSERT_EQ(WriteJpegStill(&image, wm, path, true, 90, kKey), JpegResult::Ok);
    int percent = -1;
    EXPECT_EQ(ReadJpegStill(&empty, wm, path, true, kKey, &percent, true), JpegResult::Ok);
    EXPECT_EQ(percent, 0);
    // A successful read from a path names the image after that path.
    EXPECT_EQ(empty.Name(), path);
}

TEST(JpegImage, DamagedDataFailsWithoutEndingTheProcess)
{
    const Bytes file = Write(Picture(64, 64), true);
    CoefficientWatermark wm;
    // Empty data, a bare start marker, a cut header and bytes that are not JPEG all end in
    // JpegError with nothing allocated.
    for (const Bytes& bad : {Bytes{}, Bytes{0xFF, 0xD8}, Bytes(file.begin(), file.begin() + 100), Bytes(500, 0x55)}) {
        JpegImage image;
        EXPECT_EQ(ReadJpegStill(&image, wm, bad, true, kKey, nullptr, true), JpegResult::JpegError);
        EXPECT_FALSE(image.IsAllocated());
    }
    // A cut entropy-coded segment is only a warning: the picture still reads.
    JpegImage image;
    EXPECT_EQ(ReadJpegStill(&image, wm, Bytes(file.begin(), file.end() - 200), false, 0, nullptr, true),
              JpegResult::Ok);
    JpegReadOptions tight;
    tight.maxPixels = 1000;
    // 64 x 64 is 4096 pixels, above maxPixels of 1000.
    EXPECT_EQ(ReadJpegStill(&image, wm, file, false, 0, nullptr, true, nullptr, tight), JpegResult::TooLarge);
}

TEST(JpegImage, DensityTravelsAsDotsPerInch)
{
    JpegImage image = Picture(16, 16);
    image.SetResolutionDpi(72, 300);
    // 72 / 0.0254 rounds to 2835 pixels per metre and 300 / 0.0254 to 11811.
    EXPECT_EQ(image.Header().biXPelsPerMeter, 2835);
    EXPECT_EQ(image.Header().biYPelsPerMeter, 11811);
    JpegImage back;
    CoefficientWatermark wm;
    ASSERT_EQ(ReadJpegStill(&back, wm, Write(image, true), false, 0, nullptr, true), JpegResult::Ok);
    // Written as trunc(pixels per metre x 0.0254): 2835 -> 72 dpi, 11811 -> 299 dpi.
    EXPECT_EQ(back.Header().biXPelsPerMeter, 2835);
    // 11811 x 0.0254 is 299.9994, which truncates to 299 dpi. Read back, 299 / 0.0254 is 11771.65,
    // which rounds to 11772.
    EXPECT_EQ(back.Header().biYPelsPerMeter, 11772);
}

// 22.5 million pixels: count x 100 no longer fits 32 bits.
TEST(JpegImage, PercentOfALargePictureDoesNotOverflow)
{
    // 5000 x 4500 gives 22.5 million pixels, and a count near that times 100 is about 2.25e9,
    // beyond the signed 32-bit range.
    const int w = 5000, h = 4500;
    JpegImage image;
    ASSERT_EQ(image.Allocate(w, h, 24, "big"), 0);
    std::uint32_t n = 1;
    for (std::uint8_t& b : image.Pixels()) {
        // Each byte comes from the top bits of a multiply-and-add sequence, so the picture is
        // noise.
        n = n * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(n >> 24);
    }
    // Noise written unmarked at quality 50 must have most pixels flagged.
    const JpegVerifyReport r = Check(Write(image, false, 50));
    EXPECT_GT(r.percent, 90);
    EXPECT_LE(r.percent, 100);
    // The expected percent is computed in 64 bits from the reported pixel count.
    EXPECT_EQ(r.percent, static_cast<int>(r.tamperedPixels * 100 / (static_cast<std::uint64_t>(w) * h)));
}

} // namespace
} // namespace orvel
