#include "tools/simulator/FieldPacking.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "decode/VideoDecoder.h"

namespace orvel::sim {

std::vector<std::uint8_t> PlanarBytes(const PlanarPicture& picture)
{
    std::vector<std::uint8_t> out(picture.luma);
    out.insert(out.end(), picture.chroma1.begin(), picture.chroma1.end());
    out.insert(out.end(), picture.chroma2.begin(), picture.chroma2.end());
    return out;
}

std::vector<std::uint8_t> PackFieldPicture(std::span<const std::uint8_t> planar, int width, int lines)
{
    const int headerLines = lines == 240 ? VideoDecoder::kFieldLinesSingle
                            : lines == 480 ? VideoDecoder::kFieldLinesDouble
                                           : 0;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t cw = w / 4;
    const std::size_t chromaBytes = cw * static_cast<std::size_t>(lines / 4);
    if (!IsFieldPackedSize(width, headerLines) || planar.size() < w * static_cast<std::size_t>(lines) + 2 * chromaBytes)
        throw std::invalid_argument("PackFieldPicture: not a 320 or 640 wide picture of 240 or 480 lines");

    const int s = headerLines / VideoDecoder::kFieldLinesSingle;
    const std::size_t rowBytes = 2 * w;
    std::vector<std::uint8_t> yuy2(rowBytes * static_cast<std::size_t>(headerLines), 128);
    auto row = [&](int r) { return yuy2.data() + static_cast<std::size_t>(r) * rowBytes; };
    const std::uint8_t* luma = planar.data();
    const std::uint8_t* c1 = luma + w * static_cast<std::size_t>(lines);
    const std::uint8_t* c2 = c1 + chromaBytes;
    const int lumaRows = 135 * s;
    const int packedRows = 104 * s;
    const int chromaTop = 32 * s;

    for (int r = 0; r < headerLines; ++r) {
        // Rows past the luma carried in Y repeat the last one: no sharp edge
        // for the JPEG blocks they share.
        const std::uint8_t* src = luma + static_cast<std::size_t>(r < lumaRows ? r : lumaRows - 1) * w;
        std::uint8_t* dst = row(r);
        for (std::size_t x = 0; x < w; ++x)
            dst[2 * x] = src[x];
    }
    for (int k = 0; k < packedRows; ++k) {
        const std::uint8_t* src = luma + static_cast<std::size_t>(lumaRows + k) * w;
        std::uint8_t* dst = row(k);
        for (std::size_t i = 0; i < w / 2; ++i) {
            dst[4 * i + 1] = src[i];
            dst[4 * i + 3] = src[w / 2 + i];
        }
    }
    auto chroma = [&](int r, std::size_t from, std::size_t count, std::size_t at) {
        std::uint8_t* dst = row(r) + from;
        for (std::size_t i = 0; i < count / 4; ++i) {
            dst[4 * i + 1] = c1[at + i];
            dst[4 * i + 3] = c2[at + i];
        }
    };
    for (int j = 0; j < chromaTop; ++j)
        chroma(packedRows + j, 0, w, static_cast<std::size_t>(j) * cw);
    const int half = 28 * s;
    for (int p = 0; p < 2 * half; ++p) {
        const bool first = p < chromaTop;
        const int r = packedRows + (first ? p : p - chromaTop);
        const int atRow = chromaTop + (p < half ? p : p - half);
        chroma(r, first ? w : w + w / 2, w / 2, static_cast<std::size_t>(atRow) * cw + (p < half ? 0 : cw / 2));
    }
    return yuy2;
}

std::vector<std::uint8_t> MakeChangeMap(std::span<const std::uint8_t> luma, std::span<const std::uint8_t> referenceLuma,
                                        int width, int lines, int threshold)
{
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t pixels = w * static_cast<std::size_t>(lines);
    if (width % 8 != 0 || lines % 8 != 0 || luma.size() < pixels || referenceLuma.size() < pixels)
        throw std::invalid_argument("MakeChangeMap: size not a multiple of 8 or short plane");
    const std::size_t across = w / 8;
    const std::size_t blocks = across * static_cast<std::size_t>(lines / 8);
    std::vector<std::uint8_t> map((blocks + 7) / 8, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t origin = (b / across) * 8 * w + (b % across) * 8;
        int sum = 0;
        for (std::size_t r = 0; r < 8; ++r)
            for (std::size_t x = 0; x < 8; ++x)
                sum += std::abs(luma[origin + r * w + x] - referenceLuma[origin + r * w + x]);
        if (sum > threshold * 64)
            map[b / 8] = static_cast<std::uint8_t>(map[b / 8] | (0x80 >> (b % 8)));
    }
    return map;
}

} // namespace orvel::sim
