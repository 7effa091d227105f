#include "skin/SkinImage.h"

#include "base/ByteReader.h"
#include "data/CReadOnlyFile.h"

namespace orvel {

bool ParseContainerImageHeader(std::span<const std::uint8_t> bytes, ContainerImageHeader& out, std::string& why)
{
    const ByteReader r(bytes);
    if (!r.Has(0, kContainerHeadersSize)) {
        why = "image headers cut short";
        return false;
    }
    if (r.U8(0) != 'B' || r.U8(1) != 'M') {
        why = "no bitmap at this offset";
        return false;
    }
    ContainerImageHeader h;
    h.fileSize = r.U32(2);
    h.pixelOffset = r.U32(10);
    h.info = BitmapInfoHeader::Parse(bytes.subspan(kBitmapFileHeaderSize, BitmapInfoHeader::kSize));
    const BitmapInfoHeader& info = h.info;
    if (info.biSize < BitmapInfoHeader::kSize || info.biCompression != 0 ||
        (info.biBitCount != 16 && info.biBitCount != 24 && info.biBitCount != 32)) {
        why = "unsupported bitmap format";
        return false;
    }
    if (info.biWidth <= 0 || info.biWidth > kMaxSkinImageWidth || info.biHeight == 0 ||
        info.Rows() > static_cast<std::uint64_t>(kMaxSkinImageHeight)) {
        why = "bitmap size out of range";
        return false;
    }
    if (h.pixelOffset < kContainerHeadersSize || h.fileSize < h.pixelOffset ||
        h.fileSize - h.pixelOffset < h.PixelBytes()) {
        why = "bitmap sizes do not add up";
        return false;
    }
    out = h;
    return true;
}

bool DecodeContainerPixels(const ContainerImageHeader& header, std::span<const std::uint8_t> pixels, SkinImage& out,
                           std::string& why)
{
    const BitmapInfoHeader& info = header.info;
    const std::uint64_t rowSize = info.RowSize();
    const std::uint64_t rows = info.Rows();
    if (pixels.size() < rowSize * rows) {
        why = "pixel data cut short";
        return false;
    }
    const int width = info.biWidth;
    const int height = static_cast<int>(rows);
    const bool bottomUp = info.biHeight > 0;
    SkinImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint64_t stored = bottomUp ? static_cast<std::uint64_t>(height - 1 - y) : static_cast<std::uint64_t>(y);
        const std::uint8_t* src = pixels.data() + stored * rowSize;
        std::uint32_t* dst = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            switch (info.biBitCount) {
            case 16: {
                // 5-5-5, widened so that full intensity stays 255.
                const std::uint32_t v = static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
                r = (v >> 10) & 31;
                g = (v >> 5) & 31;
                b = v & 31;
                r = (r << 3) | (r >> 2);
                g = (g << 3) | (g >> 2);
                b = (b << 3) | (b >> 2);
                break;
            }
            case 24:
                b = src[3 * x];
                g = src[3 * x + 1];
                r = src[3 * x + 2];
                break;
            default:   // 32: the fourth byte is not alpha, the colours are taken as they are
                b = src[4 * x];
                g = src[4 * x + 1];
                r = src[4 * x + 2];
                break;
            }
            dst[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    out = std::move(image);
    return true;
}

bool DecodeContainerImage(std::span<const std::uint8_t> container, std::uint64_t offset, SkinImage& out,
                          std::string& why)
{
    if (offset > container.size()) {
        why = "image offset beyond the container";
        return false;
    }
    const auto from = container.subspan(static_cast<std::size_t>(offset));
    ContainerImageHeader header;
    if (!ParseContainerImageHeader(from, header, why))
        return false;
    if (header.pixelOffset > from.size()) {
        why = "pixel data cut short";
        return false;
    }
    return DecodeContainerPixels(header, from.subspan(header.pixelOffset), out, why);
}

bool ReadContainerImage(const std::string& path, std::uint64_t offset, SkinImage& out, std::string& why)
{
    CReadOnlyFile file(path);
    if (!file.IsOpen()) {
        why = "cannot open " + path;
        return false;
    }
    std::uint8_t headers[kContainerHeadersSize];
    if (!file.ReadExact(offset, headers)) {
        why = "image headers cut short";
        return false;
    }
    ContainerImageHeader header;
    if (!ParseContainerImageHeader(headers, header, why))
        return false;
    // Only the rows the header describes are read, whatever the file size
    // field claims beyond them, and only when the file holds them.
    if (offset + header.pixelOffset + header.PixelBytes() > file.Size()) {
        why = "pixel data cut short";
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(header.PixelBytes()));
    if (!file.ReadExact(offset + header.pixelOffset, pixels)) {
        why = "pixel data cut short";
        return false;
    }
    return DecodeContainerPixels(header, pixels, out, why);
}

} // namespace orvel
