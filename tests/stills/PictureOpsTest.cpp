// Picture adjustments and the image operations behind zoom, filter and flip.

#include <gtest/gtest.h>

#include <array>

#include "decode/AdjustPicture.h"
#include "decode/CIplImage.h"

namespace orvel {
namespace {

// Runs AdjustPicture on one pixel, with hue, saturation and contrast at 128 unless given, and
// returns its three bytes as ints.
std::array<int, 3> Adjust(std::array<std::uint8_t, 3> p, int brightness, int hue = 128, int saturation = 128,
                          int contrast = 128)
{
    std::vector<std::uint8_t> work;
    const std::uint8_t* out = AdjustPicture(1, 1, p, 1, hue, brightness, saturation, contrast, work);
    return {out[0], out[1], out[2]};
}

TEST(AdjustPicture, BrightnessAndContrastValues)
{
    using A = std::array<int, 3>;
    // Brightness 118 keeps mid values and turns 255 into 254. Brightness 128 raises values, though
    // not always by exactly 10 (7, 7, 8 gives 16, 16, 17). Brightness 0 lowers them; these exact
    // outputs are pinned.
    EXPECT_EQ(Adjust({10, 20, 30}, 118), (A{10, 20, 30}));
    EXPECT_EQ(Adjust({100, 150, 200}, 118), (A{100, 150, 200}));
    EXPECT_EQ(Adjust({255, 255, 255}, 118), (A{254, 254, 254}));
    EXPECT_EQ(Adjust({10, 20, 30}, 128), (A{20, 30, 40}));
    EXPECT_EQ(Adjust({7, 7, 8}, 128), (A{16, 16, 17}));
    EXPECT_EQ(Adjust({100, 150, 200}, 0), (A{0, 32, 82}));
    EXPECT_EQ(Adjust({255, 255, 255}, 0), (A{136, 136, 136}));
}

TEST(AdjustPicture, ShortSourceIsNotReadPastItsEnd)
{
    std::vector<std::uint8_t> work;
    const std::vector<std::uint8_t> src(5, 50);
    // The caller claims 4 x 4 with a stride of 16, but the source has only 5 bytes, one whole
    // pixel. The output must stop at those 3 bytes.
    AdjustPicture(4, 4, src, 16, 128, 118, 128, 128, work);
    EXPECT_EQ(work.size(), 3u);
}

TEST(CIplImage, RowsAreAlignedAndMirrorFlipsTopToBottom)
{
    CIplImage a(3, 2);
    // 3 pixels of 3 bytes make 9, padded to 12.
    EXPECT_EQ(a.RowSize(), 12u);
    a.Row(0)[0] = 1;
    a.Row(1)[0] = 2;
    const CIplImage clone = a.Clone();
    // MirrorFrom copies the clone with its row order reversed, so the marker of row 0 ends up in
    // row 1.
    a.MirrorFrom(clone);
    EXPECT_EQ(a.Row(0)[0], 2);
    EXPECT_EQ(a.Row(1)[0], 1);
}

TEST(CIplImage, ZoomInterpolatesLinearlyAndKeepsUniformPictures)
{
    CIplImage src(2, 1);
    src.Row(0)[0] = 0;
    src.Row(0)[3] = 200;
    CIplImage dst(4, 1);
    // Doubling a 2-pixel row to 4: channel 0 of the four pixels, at bytes 0, 3, 6 and 9, goes 0,
    // 50, 150, 200 between the source values 0 and 200.
    dst.ZoomFrom(src);
    EXPECT_EQ(dst.Row(0)[0], 0);
    EXPECT_EQ(dst.Row(0)[3], 50);
    EXPECT_EQ(dst.Row(0)[6], 150);
    EXPECT_EQ(dst.Row(0)[9], 200);

    std::vector<std::uint8_t> flat(352 * 240 * 3, 77);
    // The filter view doubles 352 to 704 across and gives 560 rows for 240. A uniform source must
    // stay uniform at 77.
    const CIplImage view = ScaleToFilterView(flat, 352, 240);
    EXPECT_EQ(view.Width(), 704);
    EXPECT_EQ(view.Height(), 560);
    for (const std::uint8_t b : view.Pixels())
        ASSERT_EQ(b, 77);
}

} // namespace
} // namespace orvel
