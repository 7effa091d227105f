#pragma once
// The few image operations the viewer needs from an image-processing library:
// a 3-channel, 8-bit, pixel-interleaved, top-left image with rows aligned to 4
// bytes; zoom with linear interpolation, top-to-bottom mirror and clone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvel {

class CIplImage {
public:
    // colourModel "RGB" with channel sequence "BGR", or "YUV"; width and height
    // of at least 1. Allocation leaves the pixels zeroed.
    CIplImage(int width, int height, std::string channelSeq = "BGR");

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::size_t RowSize() const { return m_rowSize; }
    const std::string& ChannelSeq() const { return m_channelSeq; }
    std::span<std::uint8_t> Pixels() { return m_pixels; }
    std::span<const std::uint8_t> Pixels() const { return m_pixels; }
    std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_rowSize; }
    const std::uint8_t* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_rowSize; }

    CIplImage Clone() const { return *this; }
    // Scales source to this image's size (factors width / source width and
    // height / source height) with linear interpolation.
    void ZoomFrom(const CIplImage& source);
    // This image becomes source flipped top to bottom (flip axis 0).
    void MirrorFrom(const CIplImage& source);

private:
    int m_width, m_height;
    std::size_t m_rowSize;
    std::string m_channelSeq;
    std::vector<std::uint8_t> m_pixels;
};

// The picture filter's scaling: a width x height x 3 source to the 704 x 560 view.
CIplImage ScaleToFilterView(std::span<const std::uint8_t> source, int width, int height);

} // namespace orvel
