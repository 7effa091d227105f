/*
 * Copies the picture into the work buffer and then recolours each 3-byte pixel in place, in
 * integer arithmetic.
 */
#include "decode/AdjustPicture.h"

#include <algorithm>
#include <cmath>

namespace orvel {

std::uint8_t* AdjustPicture(int width, int height, std::span<const std::uint8_t> source, std::size_t pixelCount,
                            int hue, int brightness, int saturation, int contrast, std::vector<std::uint8_t>& work)
{
    // The copy covers the picture and never reads past the source.
    const std::size_t bytes = std::min({source.size(), pixelCount * 3,
                                        static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 3});
    // Rounds down to whole pixels. For example, 10 bytes become 9.
    work.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(bytes / 3 * 3));

    // With hue 128 the angle is 0, so H is 10000 and L is 0, and the rotation below leaves each X
    // as it is.
    const double angle = (hue - 128) * 0.01231997;
    const std::int32_t H = static_cast<std::int32_t>(10000 * std::cos(angle));
    const std::int32_t L = static_cast<std::int32_t>(5773.503 * std::sin(angle));
    const std::int32_t K = saturation + contrast;
    const std::int32_t Z = (contrast - 1024) * 128;
    // Brightness 128 adds nothing. Any other value shifts all three channels equally before the
    // mixing.
    const std::int32_t offset = brightness - 128;
    for (std::size_t i = 0; i + 2 < work.size(); i += 3) {
        const std::int32_t c0 = work[i] + offset, c1 = work[i + 1] + offset, c2 = work[i + 2] + offset;
        // M is the mean of the shifted channels. Saturation and contrast scale each channel's
        // distance from it.
        const std::int32_t M = (c0 + c1 + c2) / 3;
        const std::int32_t W = saturation * M + Z;
        const std::int32_t B = (M >> 1) - 438;
        const std::int32_t G = 2 * B + 876;
        const std::int32_t X0 = ((K * c0 - W) >> 8) + B;
        const std::int32_t X1 = ((K * c1 - W) >> 8) + B;
        const std::int32_t X2 = ((K * c2 - W) >> 8) + B;
        // Rotation about the grey value, each step using the ones before.
        const std::int32_t N0 = G + (H * (X0 - G) + L * (X2 - X1)) / 10000;
        const std::int32_t N1 = G + (H * (X1 - G) + L * (N0 - X2)) / 10000;
        const std::int32_t N2 = G + (H * (X2 - G) + L * (N1 - N0)) / 10000;
        // Results outside 0..255 are clamped rather than wrapped.
        work[i] = static_cast<std::uint8_t>(std::clamp(N0, 0, 255));
        work[i + 1] = static_cast<std::uint8_t>(std::clamp(N1, 0, 255));
        work[i + 2] = static_cast<std::uint8_t>(std::clamp(N2, 0, 255));
    }
    // The pointer stays valid only until the work buffer is next resized.
    return work.data();
}

} // namespace orvel
