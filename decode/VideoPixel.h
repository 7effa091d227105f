#pragma once
// Pixel arithmetic shared by the codec-interface paths: the 16.16 fixed-point
// YUV-to-RGB conversion of the viewer's own (that of the own codec, used for
// Motion-JPEG and field pictures too) and the RGB-to-YUV conversion of MPEG-4
// pictures, which the MPEG-4 decompressor hands over as RGB already.

#include <cstddef>
#include <cstdint>

#include "decode/ColourConvert.h"

namespace orvel::video {

// The constants and the saturation table of the own codec's conversion.
inline std::uint8_t Saturate(std::int32_t v) { return kSaturate[static_cast<std::size_t>(v + 384)]; }

// One pixel: bytes 0, 1, 2 of a 24-bit picture from luma and the two chroma
// samples (chroma 1 beside K1, chroma 2 beside K2).
inline void YuvToRgb(std::uint8_t y, std::uint8_t c1, std::uint8_t c2, std::uint8_t* out)
{
    const std::int32_t yy = (y - 16) * kLumaGain + 32'768;
    const std::int32_t u = c1 - 128;
    const std::int32_t v = c2 - 128;
    out[0] = Saturate((yy + kColourK1 * u) >> 16);
    out[1] = Saturate((yy - kColourK4 * u - kColourK3 * v) >> 16);
    out[2] = Saturate((yy + kColourK2 * v) >> 16);
}

// Luma of a 24-bit pixel for MPEG-4 pictures: 0.2126, 0.7152, 0.0722 of bytes
// 0, 1, 2, each product truncated (exact integer arithmetic, no float).
inline std::uint8_t LumaOfRgb(const std::uint8_t* p)
{
    return static_cast<std::uint8_t>(2126 * p[0] / 10000 + 7152 * p[1] / 10000 + 722 * p[2] / 10000);
}

// The two chroma bytes of a YUY2 pair from its first pixel; products truncated,
// sums modulo 256.
inline std::uint8_t Chroma1OfRgb(const std::uint8_t* p)
{
    return static_cast<std::uint8_t>(128 + 500 * p[0] / 1000 - 454 * p[1] / 1000 - 46 * p[2] / 1000);
}

inline std::uint8_t Chroma2OfRgb(const std::uint8_t* p)
{
    return static_cast<std::uint8_t>(128 - 115 * p[0] / 1000 - 386 * p[1] / 1000 + 500 * p[2] / 1000);
}

} // namespace orvel::video
