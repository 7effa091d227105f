// The Stampel library through its exported C interface.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/stills/TestPictures.h"
#include "watermark/Stampel.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The library's argument order is pixels, height, width, bits per pixel, mark flag, then the two
// counts. mark 1 makes the verifier paint the altered blocks into the pixels.
int Verify(Bytes& p, int h, int w, int bpp = 24, int* matching = nullptr, int* altered = nullptr, int mark = 0)
{
    return DVRWMVerify(p.data(), h, w, bpp, mark, matching, altered);
}

// The block pattern written out again from its definition, to read an embedded
// picture without the library's own code.
std::vector<int> Pattern(int blocks)
{
    // Each step applies the shown recurrence, adds the large constant when n is not positive, and
    // yields 1 for odd n and -1 for even n, one value per block in row order.
    std::vector<int> v;
    std::int64_t n = 64207315;
    for (int i = 0; i < blocks; ++i) {
        n = 16807 * (n % 127773) - 2836 * (n / 127773);
        if (n <= 0)
            n += 9223300000000000000LL;
        v.push_back(n % 2 != 0 ? 1 : -1);
    }
    return v;
}

TEST(Stampel, ExportsTheLibraryEntryPoints)
{
    // The exported function returns 42, the exported variable starts at 0, and CStampel can be
    // copied by assignment.
    EXPECT_EQ(fnStampel(), 42);
    EXPECT_EQ(nStampel, 0);
    CStampel a, b;
    a = b;
}

TEST(Stampel, EmbeddedPictureVerifiesAndIsRefusedASecondTime)
{
    const int w = 720, h = 576;
    Bytes p = test::TexturedPicture(w, h);
    // 720 x 576 holds 18 x 14 = 252 blocks of 40 x 40.
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 24), 1);
    int matching = 0, altered = 0;
    EXPECT_EQ(Verify(p, h, w, 24, &matching, &altered), 252);
    EXPECT_EQ(matching, 252);
    EXPECT_EQ(altered, 0);
    const Bytes embedded = p;
    // A second embed returns -1 and must leave the bytes as they were.
    EXPECT_EQ(DVRWMEmbed(p.data(), h, w, 24), -1);
    EXPECT_EQ(p, embedded);
}

// Text on a pure black box: the embedder moves some sub-blocks just beyond
// the input range there, and the verifier must read those values as
// written instead of limiting them again.
TEST(Stampel, TextOnABlackBoxStillVerifies)
{
    // 160 x 120 gives 4 x 3 = 12 blocks. Pixels left of 80 are white strokes on black, and the
    // rest a grey ramp.
    const int w = 160, h = 120;
    Bytes p(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p[static_cast<std::size_t>((y * w + x) * 3)];
            const int grey = 60 + (x * 3 + y * 2) % 120;
            const bool stroke = (x + y * 13) % 3 == 0;   // white strokes on black
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(x < 80 ? (stroke ? 255 : 0) : grey);
        }
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 24), 1);
    int matching = 0, altered = 0;
    Verify(p, h, w, 24, &matching, &altered);
    EXPECT_EQ(matching, 12);
    EXPECT_EQ(altered, 0);
}

TEST(Stampel, UnwatermarkedTexturedPictureScoresBelowZero)
{
    // 400 x 400 gives 10 x 10 = 100 blocks, so every block is counted as either matching or
    // altered.
    Bytes p = test::TexturedPicture(400, 400);
    int matching = 0, altered = 0;
    EXPECT_LT(Verify(p, 400, 400, 24, &matching, &altered), 0);
    EXPECT_EQ(matching + altered, 100);
}

// Reads each block of an embedded picture in double precision with the
// pattern computed here: catches a wrong seed, wrap constant or half order.
TEST(Stampel, EmbeddedValuesReadIndependently)
{
    // 320 x 200 gives 8 x 5 = 40 blocks.
    const int w = 320, h = 200;
    Bytes p = test::TexturedPicture(w, h, 7);
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 24), 1);
    auto luma = [&](int x, int y) {
        const std::uint8_t* px = &p[(static_cast<std::size_t>(y) * w + x) * 3];
        auto lim = [](double v) { return std::fmin(239.0, std::fmax(16.0, v)); };
        // Each channel is limited to 16 to 239, weighted into luma, limited again and rounded to
        // the nearest whole value.
        return std::floor(lim(0.299 * lim(px[0]) + 0.587 * lim(px[1]) + 0.114 * lim(px[2])) + 0.5);
    };
    auto mean = [&](int x0, int y0, int ww, int hh) {
        double s = 0;
        for (int y = y0; y < y0 + hh; ++y)
            for (int x = x0; x < x0 + ww; ++x)
                s += luma(x, y);
        return s / (ww * hh);
    };
    const std::vector<int> pattern = Pattern((w / 40) * (h / 40));
    for (int by = 0; by < h / 40; ++by)
        for (int bx = 0; bx < w / 40; ++bx) {
            const int v = pattern[by * (w / 40) + bx];
            // The pattern value picks which 20-pixel half of the block is the reference and which
            // holds the data. measured is the difference between the top and bottom means of the
            // reference half.
            const int refX = bx * 40 + (v > 0 ? 0 : 20), dataX = bx * 40 + (v > 0 ? 20 : 0), y0 = by * 40;
            const double measured = std::fabs(mean(refX, y0, 20, 20) - mean(refX, y0 + 20, 20, 20));
            int d = 0, prev = 0;
            for (int i = 0; i < 8; ++i) {
                // The data half is read as eight 10 x 10 sub-blocks, two across and four down.
                // Each gives the parity of its mean halved and rounded. The first bit is taken as
                // read and each later bit is XORed with the decoded bit before it.
                const int r = static_cast<int>(std::floor(mean(dataX + (i % 2) * 10, y0 + (i / 2) * 10, 10, 10) / 2 + 0.5)) & 1;
                const int di = i == 0 ? r : (r ^ prev);
                d |= di << i;
                prev = di;
            }
            EXPECT_LT(std::fabs(d - measured), 1.1) << "block " << bx << "," << by;
        }
}

TEST(Stampel, PictureBelowOneBlockOnlyPassesThroughTheColourConversion)
{
    Bytes p(39 * 39 * 3, 128);
    // 39 x 39 holds no 40 x 40 block, so the score is 0 and mid grey survives the embed's colour
    // conversion unchanged.
    EXPECT_EQ(Verify(p, 39, 39), 0);
    EXPECT_EQ(DVRWMEmbed(p.data(), 39, 39, 24), 1);
    EXPECT_EQ(p, Bytes(39 * 39 * 3, 128));
}

TEST(Stampel, UniformPictureCountsAsWatermarkedAndStaysUnchanged)
{
    Bytes p(80 * 40 * 3, 128);
    int matching = 0;
    // 80 x 40 gives 2 blocks. A uniform picture reads as already marked, so embedding refuses with
    // -1.
    EXPECT_EQ(Verify(p, 40, 80, 24, &matching), 2);
    EXPECT_EQ(matching, 2);
    EXPECT_EQ(DVRWMEmbed(p.data(), 40, 80, 24), -1);
    EXPECT_EQ(p, Bytes(80 * 40 * 3, 128));
}

TEST(Stampel, ExtremeBytesAreLimitedBeforeTheColourRoundTrip)
{
    // Too small for a block, so only the conversion acts.
    Bytes grey(30 * 30 * 3);
    // Alternating 0 and 255 greys must come back as 16 and 239, the limits applied before the
    // colour round trip.
    for (std::size_t i = 0; i < grey.size(); i += 3)
        grey[i] = grey[i + 1] = grey[i + 2] = (i / 3) % 2 ? 255 : 0;
    ASSERT_EQ(DVRWMEmbed(grey.data(), 30, 30, 24), 1);
    for (std::size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(grey[i], (i / 3) % 2 ? 239 : 16) << i;

    Bytes colour(30 * 30 * 3);
    for (std::size_t i = 0; i < colour.size(); i += 3)
        colour[i] = 255;   // P0 full, P1 and P2 zero
    ASSERT_EQ(DVRWMEmbed(colour.data(), 30, 30, 24), 1);
    // A pure first channel comes back within 1 of 239, 16, 16, since the colour conversion can be
    // off by one.
    for (std::size_t i = 0; i < colour.size(); i += 3) {
        ASSERT_NEAR(colour[i], 239, 1);
        ASSERT_NEAR(colour[i + 1], 16, 1);
        ASSERT_NEAR(colour[i + 2], 16, 1);
    }

    Bytes gray8(30 * 30);
    for (std::size_t i = 0; i < gray8.size(); ++i)
        gray8[i] = i % 2 ? 255 : 0;
    // At 8 bits the same limits apply to each byte.
    ASSERT_EQ(DVRWMEmbed(gray8.data(), 30, 30, 8), 1);
    for (std::size_t i = 0; i < gray8.size(); ++i)
        ASSERT_EQ(gray8[i], i % 2 ? 239 : 16);
}

TEST(Stampel, Width100UsesTwoBlockColumnsAndConvertsTheRest)
{
    const int w = 100, h = 80;
    Bytes p = test::TexturedPicture(w, h, 3);
    // The strip holds columns 80 to 99 of each row, 60 bytes. It is embedded alone to show what
    // conversion without blocks does to those pixels.
    Bytes strip(20 * h * 3);   // columns 80..99 alone: no blocks, conversion only
    for (int y = 0; y < h; ++y)
        std::copy_n(&p[(static_cast<std::size_t>(y) * w + 80) * 3], 60, &strip[static_cast<std::size_t>(y) * 60]);
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 24), 1);
    ASSERT_EQ(DVRWMEmbed(strip.data(), h, 20, 24), 1);
    int matching = 0, altered = 0;
    Verify(p, h, w, 24, &matching, &altered);
    // 100 / 40 gives 2 block columns and 80 / 40 gives 2 rows, so 4 blocks.
    EXPECT_EQ(matching, 4);
    EXPECT_EQ(altered, 0);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(p[(static_cast<std::size_t>(y) * w + 80) * 3 + i], strip[static_cast<std::size_t>(y) * 60 + i]);
}

TEST(Stampel, EightBitPicturesRoundTrip)
{
    const int w = 200, h = 120;
    Bytes p = test::GreyTexture(w, h);
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 8), 1);
    int altered = -1;
    // 200 x 120 at 8 bits gives 5 x 3 = 15 blocks.
    EXPECT_EQ(Verify(p, h, w, 8, nullptr, &altered), 15);
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(DVRWMEmbed(p.data(), h, w, 8), -1);
}

TEST(Stampel, PaintedRectangleIsFoundAndMarkedBlockByBlock)
{
    const int w = 320, h = 240;
    Bytes p = test::TexturedPicture(w, h, 5);
    ASSERT_EQ(DVRWMEmbed(p.data(), h, w, 24), 1);
    // A dark rectangle over blocks (2..3, 1..2). A uniform block reads as
    // difference 0 but, with luma 46 (46 / 2 odd), as the stored value 85.
    for (int y = 40; y < 120; ++y)
        for (int x = 80; x < 160; ++x)
            for (int c = 0; c < 3; ++c)
                p[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<std::uint8_t>(30 + 20 * c);
    // The rectangle covers pixels 80 to 159 and rows 40 to 119, which are block columns 2 and 3
    // and block rows 1 and 2. Of the 8 x 6 = 48 blocks, 4 are altered.
    Bytes marked = p;
    int matching = 0, altered = 0;
    const int score = Verify(marked, h, w, 24, &matching, &altered, 1);
    EXPECT_EQ(matching + altered, 48);
    EXPECT_EQ(altered, 4);   // exactly the blocks that the rectangle touches
    EXPECT_EQ(score, matching - altered);
    for (int by = 1; by <= 2; ++by)
        for (int bx = 2; bx <= 3; ++bx) {
            // At the centre of each altered block the mark sets the first channel to 255 and
            // lowers the other two by 50, here from 50 and 70 to 0 and 20.
            const std::size_t i = (static_cast<std::size_t>(by * 40 + 20) * w + bx * 40 + 20) * 3;
            EXPECT_EQ(marked[i], 255);
            EXPECT_EQ(marked[i + 1], p[i + 1] - 50);
            EXPECT_EQ(marked[i + 2], p[i + 2] - 50);
        }
    // Away from the rectangle nothing is marked.
    EXPECT_TRUE(std::equal(marked.begin(), marked.begin() + 40 * w * 3, p.begin()));
}

TEST(Stampel, NullOrEmptyPicturesAreRefused)
{
    // A null pointer or a height of 0 returns 0 from both embed and verify.
    EXPECT_EQ(DVRWMEmbed(nullptr, 40, 40, 24), 0);
    std::uint8_t one[3] = {1, 2, 3};
    EXPECT_EQ(DVRWMEmbed(one, 0, 1, 24), 0);
    EXPECT_EQ(DVRWMVerify(nullptr, 40, 40, 24, 0, nullptr, nullptr), 0);
}

TEST(Stampel, TwoThreadsEmbedAtOnceWithTheSameResults)
{
    const int w = 640, h = 480;
    const Bytes a = test::TexturedPicture(w, h, 11), b = test::GreyTexture(w, h);
    Bytes expectA = a, expectB = b;
    ASSERT_EQ(DVRWMEmbed(expectA.data(), h, w, 24), 1);
    ASSERT_EQ(DVRWMEmbed(expectB.data(), h, w, 8), 1);
    // Each round embeds a 24-bit and an 8-bit picture on two threads at once, and both results
    // must equal the ones from the single-threaded embeds above.
    for (int round = 0; round < 4; ++round) {
        Bytes ca = a, cb = b;
        int ra = 0, rb = 0;
        std::thread ta([&] { ra = DVRWMEmbed(ca.data(), h, w, 24); });
        std::thread tb([&] { rb = DVRWMEmbed(cb.data(), h, w, 8); });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, 1);
        EXPECT_EQ(rb, 1);
        EXPECT_EQ(ca, expectA);
        EXPECT_EQ(cb, expectB);
    }
}

} // namespace
} // namespace orvel
