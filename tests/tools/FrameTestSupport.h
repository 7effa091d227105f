#pragma once
// Shared by the encoder and simulator tests: decoding a payload with the
// viewer's FrameCodec back into planes, and PSNR between planes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "decode/FrameCodec.h"
#include "tools/simulator/CFrameEncoder.h"
#include "tools/simulator/CTestPicture.h"

namespace orvel::test {

using sim::CTestPicture;
using sim::PlanarPicture;

// Decodes to YUY2, which carries the luma and every chroma sample unchanged
// (each chroma sample sits in the pairs of its D x D pixels). False when the
// decoder refuses the payload.
inline bool DecodeToPlanar(FrameCodec& codec, std::span<const std::uint8_t> payload, ReferencePlanes* refs,
                           PlanarPicture& out)
{
    FramePicture pic;
    if (codec.Decode(payload, FrameOutputFormat::Yuy2, refs, pic) != FrameCodec::kResultOk)
        return false;
    const auto header = ParseFrameCodecHeader(payload);
    out = PlanarPicture::Filled(pic.width, pic.height, header->chromaFormat);
    const int d = ChromaDivisor(out.chromaFormat);
    const std::size_t row = static_cast<std::size_t>(pic.width) * 2;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            out.luma[static_cast<std::size_t>(y) * pic.width + x] = pic.pixels[y * row + static_cast<std::size_t>(x) * 2];
    for (int cy = 0; cy < out.ChromaHeight(); ++cy)
        for (int cx = 0; cx < out.ChromaWidth(); ++cx) {
            const std::uint8_t* pair = pic.pixels + static_cast<std::size_t>(cy * d) * row + static_cast<std::size_t>(cx * d / 2) * 4;
            out.chroma1[static_cast<std::size_t>(cy) * out.ChromaWidth() + cx] = pair[1];
            out.chroma2[static_cast<std::size_t>(cy) * out.ChromaWidth() + cx] = pair[3];
        }
    return true;
}

// PSNR in dB of a rectangle of two planes of the same width (99 when equal).
inline double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                   const CTestPicture::Rect& r)
{
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const double d = double(a[static_cast<std::size_t>(y) * width + x]) - b[static_cast<std::size_t>(y) * width + x];
            sum += d * d;
        }
    if (sum == 0)
        return 99.0;
    return 10 * std::log10(255.0 * 255.0 * r.width * r.height / sum);
}

struct PlanePsnr {
    double luma, chroma1, chroma2;
    double Min() const { return std::min(luma, std::min(chroma1, chroma2)); }
};

inline PlanePsnr Psnr(const PlanarPicture& a, const PlanarPicture& b)
{
    const CTestPicture::Rect whole{0, 0, a.width, a.height};
    const CTestPicture::Rect chroma{0, 0, a.ChromaWidth(), a.ChromaHeight()};
    return {Psnr(a.luma, b.luma, a.width, whole), Psnr(a.chroma1, b.chroma1, a.ChromaWidth(), chroma),
            Psnr(a.chroma2, b.chroma2, a.ChromaWidth(), chroma)};
}

} // namespace orvel::test
