// The picture the viewer draws from a decoded frame: 24-bit blue-green-red
// rows, bottom row first, become 0xffRRGGBB pixels top row first, whatever
// the width (the 16-pixel steps and the pixels after them).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "playback/ui/CPresentedFrames.h"

namespace orvel {
namespace {

TEST(PresentedFramesImage, BottomUpBlueGreenRedRowsBecomeTopDownRgb32)
{
    const int height = 3;
    for (int width = 1; width <= 70; ++width) {
        // Rows exactly width * 3 bytes long, as the decoders give them: a
        // read past the last row would leave the buffer.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * 3 * height);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        DecodedPicture picture;
        picture.pixels = bytes.data();
        picture.width = width;
        picture.height = height;
        const QImage image = CPresentedFrames::ToImage(picture);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &bytes[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3];
                ASSERT_EQ(image.pixel(x, y), qRgb(p[2], p[1], p[0])) << "width " << width << " at " << x << "," << y;
            }
    }
}

TEST(PresentedFramesImage, NoPixelsGiveANullImage)
{
    EXPECT_TRUE(CPresentedFrames::ToImage(DecodedPicture{}).isNull());
}

} // namespace
} // namespace orvel
