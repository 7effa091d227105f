#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "decode/BlockRotation.h"

namespace orvel {
namespace {

// Pixel (x, y) of a picture, as a number that the rotation must move intact.
std::vector<std::uint8_t> Numbered(int width, int height, int bytesPerPixel)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(width * height * bytesPerPixel));
    std::iota(p.begin(), p.end(), std::uint8_t{0});
    return p;
}

TEST(BlockRotationTest, TilesTurnInPixelPairsAndTwiceIsNothing)
{
    struct Case {
        int width, height, bytesPerPixel, tileWidth, tileHeight;
    };
    const Case cases[] = {{32, 16, 2, 16, 16}, {360, 8, 3, 8, 8}, {12, 20, 2, 4, 4}, {48, 24, 3, 16, 8}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> source = Numbered(c.width, c.height, c.bytesPerPixel);
        std::vector<std::uint8_t> turned = source;
        RotateTiles180(turned, c.width, c.height, c.bytesPerPixel);
        const int bpp = c.bytesPerPixel;
        const int rowBytes = c.width * bpp;
        // The first pixel pair of the first tile lands at the tile's last pair, order kept.
        const int lastRow = c.tileHeight - 1, lastPair = c.tileWidth - 2;
        for (int b = 0; b < 2 * bpp; ++b)
            EXPECT_EQ(turned[static_cast<std::size_t>(lastRow * rowBytes + lastPair * bpp + b)], source[static_cast<std::size_t>(b)])
                << c.width << "x" << c.height;
        EXPECT_NE(turned, source);
        RotateTiles180(turned, c.width, c.height, c.bytesPerPixel);
        EXPECT_EQ(turned, source) << c.width << "x" << c.height;
    }
}

TEST(BlockRotationTest, ShortBuffersAndOddSizesAreLeftAlone)
{
    std::vector<std::uint8_t> small(10, 7);
    RotateTiles180(small, 16, 16, 2);   // buffer too short for the picture
    EXPECT_EQ(small, std::vector<std::uint8_t>(10, 7));
    std::vector<std::uint8_t> odd = Numbered(6, 6, 2);
    const std::vector<std::uint8_t> before = odd;
    RotateTiles180(odd, 6, 6, 2);   // 4-pixel tiles: the last two columns and rows stay
    EXPECT_EQ(odd[5 * 12 + 11], before[5 * 12 + 11]);
    EXPECT_NE(odd, before);
}

} // namespace
} // namespace orvel
