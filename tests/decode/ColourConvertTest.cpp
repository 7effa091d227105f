// Row conversion to YUY2 and 24-bit pixels: known values, and the SSE2,
// SSSE3 and AVX2 kernels bit-identical to the plain ones on random planes of
// many widths.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decode/ColourConvert.h"

namespace orvel {
namespace {

// A block-major row of constant planes, wide enough for 'width'.
struct ConstantPlanes {
    // Each plane has ceil(width/8) blocks of 64 samples; width 17 gives 3 blocks, or 192 samples.
    std::vector<std::int16_t> luma, c1, c2;
    ConstantPlanes(int width, int y, int u, int v)
        : luma(static_cast<std::size_t>((width + 7) / 8) * 64, static_cast<std::int16_t>(y)),
          c1(static_cast<std::size_t>((width + 7) / 8) * 64, static_cast<std::int16_t>(u)),
          c2(static_cast<std::size_t>((width + 7) / 8) * 64, static_cast<std::int16_t>(v))
    {
    }
    ColourRow Row(int width, int divisor) const
    {
        ColourRow r;
        r.luma = luma.data();
        r.chroma1 = c1.data();
        r.chroma2 = c2.data();
        r.width = width;
        r.divisor = divisor;
        // Rounds width/divisor up to a multiple of 8: width 32 with divisor 2 gives 16, and width
        // 8 with divisor 2 gives 8.
        r.chromaWidth = (width / divisor + 7) & ~7;
        return r;
    }
};

// The vector kernels this build and processor have.
std::vector<const ColourKernels*> SimdKernels()
{
    std::vector<const ColourKernels*> simd;
    // A null result means that kernel is absent from this build or processor, and only non-null
    // ones are kept.
    for (const ColourKernels* k : {ColourConvertSse2(), ColourConvertSsse3(), ColourConvertAvx2()})
        if (k)
            simd.push_back(k);
    return simd;
}

std::vector<const ColourKernels*> AllKernels()
{
    std::vector<const ColourKernels*> all = SimdKernels();
    // The scalar kernel goes first; it is returned by reference, so it is always there.
    all.insert(all.begin(), &ColourConvertScalar());
    return all;
}

TEST(ColourConvertTest, SaturationTable)
{
    // The trailing comments give the value each index stands for: index = value + 384. The 1024
    // entries cover -384..639 and clamp to 0..255.
    EXPECT_EQ(kSaturate[0], 0);        // -384
    EXPECT_EQ(kSaturate[383], 0);      // -1
    EXPECT_EQ(kSaturate[384], 0);      // 0
    EXPECT_EQ(kSaturate[384 + 200], 200);
    EXPECT_EQ(kSaturate[384 + 255], 255);
    EXPECT_EQ(kSaturate[384 + 256], 255);
    EXPECT_EQ(kSaturate[1023], 255);  // 639
}

TEST(ColourConvertTest, DispatchedKernelIsScalarOnlyWhenForced)
{
    const char* force = std::getenv("ORVEL_FORCE_SCALAR");
    // Forcing needs the variable to be exactly "1"; any other value leaves dispatch to choose.
    const bool forced = force && std::string(force) == "1";
    // Preference order is AVX2, then SSSE3, then SSE2. If none is present, best is null and the
    // scalar kernel is expected.
    const ColourKernels* best = ColourConvertAvx2()    ? ColourConvertAvx2()
                                : ColourConvertSsse3() ? ColourConvertSsse3()
                                                       : ColourConvertSse2();
    if (forced || !best)
        EXPECT_EQ(&ColourConvert(), &ColourConvertScalar());
    else
        EXPECT_EQ(&ColourConvert(), best) << ColourConvert().name;
}

TEST(ColourConvertTest, GreyBlackAndWhite)
{
    // Pairs of luma and expected byte with neutral chroma 128. For 128, (112*76309 + 32768) >> 16
    // = 130; 16 maps to 0 and 235 to 255, and values beyond these clamp.
    const std::pair<int, int> cases[] = {{128, 130}, {16, 0}, {235, 255}, {0, 0}, {255, 255}};
    for (const ColourKernels* k : AllKernels())
        for (auto [y, want] : cases) {
            const ConstantPlanes p(32, y, 128, 128);
            std::vector<std::uint8_t> rgb(32 * 3), luma(32);
            // Stride 0 for both outputs, since only one row is written. The luma output must copy
            // Y unchanged.
            k->rgb(p.Row(32, 2), rgb.data(), 0, luma.data(), 0);
            for (std::uint8_t b : rgb)
                ASSERT_EQ(b, want) << k->name << " Y " << y;
            for (std::uint8_t b : luma)
                ASSERT_EQ(b, y);
        }
}

TEST(ColourConvertTest, ChromaGoesToTheStatedBytes)
{
    // Y 100, chroma 1 = 200, chroma 2 = 60.
    const int yy = (100 - 16) * 76309, c1 = 72, c2 = -68;
    const int b0 = (yy + 117504 * c1 + 32768) >> 16;
    const int b1 = (yy - 34903 * c1 - 13954 * c2 + 32768) >> 16;
    const int b2 = (yy + 138453 * c2 + 32768) >> 16;
    for (const ColourKernels* k : AllKernels()) {
        const ConstantPlanes p(16, 100, 200, 60);
        std::vector<std::uint8_t> rgb(16 * 3), luma(16), yuy2(32);
        k->rgb(p.Row(16, 2), rgb.data(), 0, luma.data(), 0);
        EXPECT_EQ(rgb[0], std::min(255, std::max(0, b0))) << k->name;
        EXPECT_EQ(rgb[1], std::min(255, std::max(0, b1))) << k->name;
        EXPECT_EQ(rgb[2], std::min(255, std::max(0, b2))) << k->name;
        k->yuy2(p.Row(16, 2), yuy2.data(), 0);
        // A YUY2 pair is Y, chroma 1, Y, chroma 2, and with flat planes both Y bytes are 100.
        EXPECT_EQ(yuy2[0], 100);
        EXPECT_EQ(yuy2[1], 200);
        EXPECT_EQ(yuy2[2], 100);
        EXPECT_EQ(yuy2[3], 60);
    }
}

TEST(ColourConvertTest, VectorKernelsBitIdenticalToScalar)
{
    if (SimdKernels().empty())
        GTEST_SKIP() << "no vector kernel in this build";
    for (const ColourKernels* simd : SimdKernels()) {
        // Re-seeding for each kernel gives every vector kernel the same inputs.
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> sample(0, 255);
        // Widths 1..130 cover full blocks and every partial tail. Row counts run from 1 up to the
        // divisor.
        for (int divisor : {2, 4})
            for (int width = 1; width <= 130; ++width)
                for (int rows = 1; rows <= divisor; ++rows) {
                    // Luma: one block row (rows at +8 samples); chroma: one row.
                    const int blocks = (width + 7) / 8;
                    std::vector<std::int16_t> luma(static_cast<std::size_t>(blocks) * 64), c1(luma.size()),
                        c2(luma.size());
                    for (auto* v : {&luma, &c1, &c2})
                        for (auto& s : *v)
                            s = static_cast<std::int16_t>(sample(rng) < 24 ? (sample(rng) & 1) * 255 : sample(rng));
                    ColourRow r;
                    r.luma = luma.data();
                    r.chroma1 = c1.data();
                    r.chroma2 = c2.data();
                    r.width = width;
                    r.divisor = divisor;
                    // The max keeps at least one chroma block when width/divisor rounds to 0, for
                    // example width 3 with divisor 4.
                    r.chromaWidth = std::max(8, ((width / divisor) + 7) & ~7);
                    r.rows = rows;
                    // Rows 'stride' apart with guard bytes between and after them
                    // catch writes past a row's end. RGB rows run bottom-up.
                    const std::ptrdiff_t rgbStride = width * 3 + 16, lumaStride = width + 16, yuyStride = width * 2 + 16;
                    // Four rows suffice because rows never exceeds the divisor, which is at most
                    // 4. 0xEE marks bytes that no kernel should write.
                    std::vector<std::uint8_t> a(static_cast<std::size_t>(rgbStride) * 4, 0xEE), b(a);
                    std::vector<std::uint8_t> la(static_cast<std::size_t>(lumaStride) * 4, 0xEE), lb(la);
                    // RGB output starts at the last buffer row and steps back by the stride, so
                    // output row k lands in buffer row 3-k.
                    std::uint8_t* lastRowA = a.data() + rgbStride * 3;
                    std::uint8_t* lastRowB = b.data() + rgbStride * 3;
                    ColourConvertScalar().rgb(r, lastRowA, -rgbStride, la.data(), lumaStride);
                    simd->rgb(r, lastRowB, -rgbStride, lb.data(), lumaStride);
                    ASSERT_EQ(a, b) << simd->name << " rgb width " << width << " D " << divisor << " rows " << rows;
                    ASSERT_EQ(la, lb) << simd->name << " luma width " << width << " D " << divisor << " rows " << rows;
                    for (std::ptrdiff_t i = 0; i < rgbStride * 4; ++i)
                        if (i % rgbStride >= width * 3 || i / rgbStride < 4 - rows) {
                            ASSERT_EQ(b[static_cast<std::size_t>(i)], 0xEE) << i;
                        }
                    // YUY2 rows run top-down from buffer row 0 at width*2 bytes each, so rows at
                    // index rows and above stay 0xEE.
                    std::vector<std::uint8_t> ya(static_cast<std::size_t>(yuyStride) * 4, 0xEE), yb(ya);
                    ColourConvertScalar().yuy2(r, ya.data(), yuyStride);
                    simd->yuy2(r, yb.data(), yuyStride);
                    ASSERT_EQ(ya, yb) << simd->name << " yuy2 width " << width << " D " << divisor << " rows " << rows;
                    for (std::ptrdiff_t i = 0; i < yuyStride * 4; ++i)
                        if (i % yuyStride >= width * 2 || i / yuyStride >= rows) {
                            ASSERT_EQ(yb[static_cast<std::size_t>(i)], 0xEE) << i;
                        }
                }
    }
}

}  // namespace
}  // namespace orvel
