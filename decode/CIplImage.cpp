/*
 * Provides a 3-channel, 8-bit image with zero-filled rows padded to multiples of 4 bytes, plus
 * scaling and flipping between such images. ZoomFrom first computes each output column's two
 * source columns and weight, then blends rows in 8.8 fixed point. ScaleToFilterView copies tightly
 * packed rows into a work image and zooms that to 704 x 560.
 */
#include "decode/CIplImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvel {

CIplImage::CIplImage(int width, int height, std::string channelSeq)
    : m_width(width), m_height(height), m_channelSeq(std::move(channelSeq))
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("image size below 1");
    // Three bytes a pixel, rounded up to 4: width 5 gives 15, stored as 16.
    m_rowSize = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    m_pixels.assign(m_rowSize * static_cast<std::size_t>(height), 0);
}

void CIplImage::ZoomFrom(const CIplImage& source)
{
    // Pixel centres map onto pixel centres; the edges repeat.
    const double sx = static_cast<double>(source.m_width) / m_width;
    const double sy = static_cast<double>(source.m_height) / m_height;
    std::vector<int> x0(static_cast<std::size_t>(m_width)), x1(x0.size());
    std::vector<int> fx(x0.size());   // weight of x1 in 1/256
    for (int x = 0; x < m_width; ++x) {
        // With a 4-wide source and an 8-wide target, sx is 0.5; x = 3 gives s = 1.25, so x0 = 1,
        // x1 = 2 and fx = 64.
        const double s = std::clamp((x + 0.5) * sx - 0.5, 0.0, source.m_width - 1.0);
        x0[x] = static_cast<int>(s);
        x1[x] = std::min(x0[x] + 1, source.m_width - 1);
        fx[x] = static_cast<int>((s - x0[x]) * 256 + 0.5);
    }
    for (int y = 0; y < m_height; ++y) {
        const double s = std::clamp((y + 0.5) * sy - 0.5, 0.0, source.m_height - 1.0);
        const int y0 = static_cast<int>(s), y1 = std::min(y0 + 1, source.m_height - 1);
        const int fy = static_cast<int>((s - y0) * 256 + 0.5);
        const std::uint8_t *r0 = source.Row(y0), *r1 = source.Row(y1);
        std::uint8_t* out = Row(y);
        for (int x = 0; x < m_width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int top = r0[3 * x0[x] + c] * (256 - fx[x]) + r0[3 * x1[x] + c] * fx[x];
                const int bottom = r1[3 * x0[x] + c] * (256 - fx[x]) + r1[3 * x1[x] + c] * fx[x];
                // Both weights are in 1/256, so the sum is scaled by 65536; adding 32768 rounds.
                // All four samples at 200 give exactly 200.
                out[3 * x + c] = static_cast<std::uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
            }
    }
}

void CIplImage::MirrorFrom(const CIplImage& source)
{
    const std::size_t row = static_cast<std::size_t>(std::min(m_width, source.m_width)) * 3;
    // Only the rows and columns both images share are copied; the rest of this image keeps its
    // bytes.
    for (int y = 0; y < m_height && y < source.m_height; ++y)
        std::copy_n(source.Row(source.m_height - 1 - y), row, Row(y));
}

CIplImage ScaleToFilterView(std::span<const std::uint8_t> source, int width, int height)
{
    CIplImage work(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Copying stops at the first row the span cannot fully hold; later rows stay zero.
    for (int y = 0; y < height && (static_cast<std::size_t>(y) + 1) * row <= source.size(); ++y)
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y * row), row, work.Row(y));
    CIplImage view(704, 560);
    view.ZoomFrom(work);
    return view;
}

} // namespace orvel
