/*
 * Decodes the uncompressed bitmaps stored in a skin's image container into 0xffRRGGBB pictures,
 * top row first. ParseContainerImageHeader validates the file and information headers. The pixel
 * rows then go to ConvertContainerPixels, either directly or through DecodeContainerPixels, which
 * allocates the picture. DecodeContainerImage runs these steps over a container held in memory,
 * while ReadContainerBitmap reads the headers and then only the described rows from the file, and
 * ReadContainerImage chains it with the decoder. Each function returns false with a reason in why
 * and leaves out untouched when it fails.
 */
#include "skin/SkinImage.h"

#include "base/ByteReader.h"
#include "data/CReadOnlyFile.h"

namespace orvel {

bool ParseContainerImageHeader(std::span<const std::uint8_t> bytes, ContainerImageHeader& out, std::string& why)
{
    // Checking the full size of both headers first keeps every fixed-offset read below inside
    // bytes, including the subspan for the information header.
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
    // Only uncompressed 16, 24 and 32-bit layouts pass, because no colour table or compressed data
    // is decoded; a biSize below kSize marks a header shorter than the one parsed here.
    if (info.biSize < BitmapInfoHeader::kSize || info.biCompression != 0 ||
        (info.biBitCount != 16 && info.biBitCount != 24 && info.biBitCount != 32)) {
        why = "unsupported bitmap format";
        return false;
    }
    // A negative height is allowed because it marks top-down rows; capping width and Rows() keeps
    // PixelBytes, and the allocation made from it, small.
    if (info.biWidth <= 0 || info.biWidth > kMaxSkinImageWidth || info.biHeight == 0 ||
        info.Rows() > static_cast<std::uint64_t>(kMaxSkinImageHeight)) {
        why = "bitmap size out of range";
        return false;
    }
    // The first test keeps pixels from overlapping the headers, and the second keeps the unsigned
    // subtraction from wrapping. For example, fileSize 1000, pixelOffset 54 and PixelBytes 960
    // leave 946 bytes, which is fewer than 960, so the header is rejected.
    if (h.pixelOffset < kContainerHeadersSize || h.fileSize < h.pixelOffset ||
        h.fileSize - h.pixelOffset < h.PixelBytes()) {
        why = "bitmap sizes do not add up";
        return false;
    }
    out = h;
    return true;
}

bool ConvertContainerPixels(const ContainerImageHeader& header, std::span<const std::uint8_t> pixels, std::uint32_t* out,
                            std::size_t strideWords, std::string& why)
{
    const BitmapInfoHeader& info = header.info;
    // rowSize times rows is the same product as PixelBytes, so this re-check covers callers that
    // pass any span.
    const std::uint64_t rowSize = info.RowSize();
    const std::uint64_t rows = info.Rows();
    if (pixels.size() < rowSize * rows) {
        why = "pixel data cut short";
        return false;
    }
    const int width = info.biWidth;
    const int height = static_cast<int>(rows);
    // A positive height stores the bottom row first: with 3 rows, output row 0 reads stored row 2,
    // and a negative height keeps the stored order.
    const bool bottomUp = info.biHeight > 0;
    for (int y = 0; y < height; ++y) {
        const std::uint64_t stored = bottomUp ? static_cast<std::uint64_t>(height - 1 - y) : static_cast<std::uint64_t>(y);
        const std::uint8_t* src = pixels.data() + stored * rowSize;
        // strideWords lets the caller's rows be wider than the picture; DecodeContainerPixels
        // passes exactly the width.
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * strideWords;
        switch (info.biBitCount) {
        case 16:
            for (int x = 0; x < width; ++x, src += 2) {
                // 5-5-5, widened so that full intensity stays 255.
                const std::uint32_t v = static_cast<std::uint32_t>(src[0] | (src[1] << 8));
                // The top bit of each 16-bit pixel is ignored. Each 5-bit channel is shifted up
                // and its high bits are copied into the gap, so 31 gives 248|7 = 255 and 16 gives
                // 128|4 = 132.
                const std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                dst[x] = 0xff000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x, src += 3)
                dst[x] = 0xff000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
            break;
        default:   // 32: the fourth byte is not alpha, the colours are taken as they are
            for (int x = 0; x < width; ++x, src += 4)
                dst[x] = 0xff000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
            break;
        }
    }
    return true;
}

bool DecodeContainerPixels(const ContainerImageHeader& header, std::span<const std::uint8_t> pixels, SkinImage& out,
                           std::string& why)
{
    SkinImage image;
    image.width = header.info.biWidth;
    image.height = static_cast<int>(header.info.Rows());
    // Checking before the resize means a short span allocates nothing.
    if (pixels.size() < header.PixelBytes()) {
        why = "pixel data cut short";
        return false;
    }
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (!ConvertContainerPixels(header, pixels, image.pixels.data(), static_cast<std::size_t>(image.width), why))
        return false;
    out = std::move(image);
    return true;
}

bool DecodeContainerImage(std::span<const std::uint8_t> container, std::uint64_t offset, SkinImage& out,
                          std::string& why)
{
    // An offset equal to the size passes here and yields an empty span, which the header parse
    // then rejects as cut short.
    if (offset > container.size()) {
        why = "image offset beyond the container";
        return false;
    }
    const auto from = container.subspan(static_cast<std::size_t>(offset));
    ContainerImageHeader header;
    if (!ParseContainerImageHeader(from, header, why))
        return false;
    // pixelOffset counts from the start of this bitmap, not from the start of the container.
    if (header.pixelOffset > from.size()) {
        why = "pixel data cut short";
        return false;
    }
    return DecodeContainerPixels(header, from.subspan(header.pixelOffset), out, why);
}

bool ReadContainerBitmap(const std::string& path, std::uint64_t offset, ContainerBitmap& out, std::string& why)
{
    CReadOnlyFile file(path);
    if (!file.IsOpen()) {
        why = "cannot open " + path;
        return false;
    }
    std::uint8_t headers[kContainerHeadersSize];
    // A read that cannot supply every header byte, for example past the end of the file, is
    // reported as cut short.
    if (!file.ReadExact(offset, headers)) {
        why = "image headers cut short";
        return false;
    }
    ContainerBitmap bitmap;
    if (!ParseContainerImageHeader(headers, bitmap.header, why))
        return false;
    // Only the rows the header describes are read, whatever the file size
    // field claims beyond them, and only when the file holds them.
    const std::uint64_t at = offset + bitmap.header.pixelOffset;
    // Only the end of the described rows is compared with the file size; the header's fileSize
    // field has been validated but is not used for reading.
    if (at + bitmap.header.PixelBytes() > file.Size()) {
        why = "pixel data cut short";
        return false;
    }
    bitmap.size = static_cast<std::size_t>(bitmap.header.PixelBytes());
    // The buffer starts uninitialised, and the ReadExact below must fill all size bytes before the
    // buffer is used.
    bitmap.rows = std::make_unique_for_overwrite<std::uint8_t[]>(bitmap.size);
    if (!file.ReadExact(at, {bitmap.rows.get(), bitmap.size})) {
        why = "pixel data cut short";
        return false;
    }
    out = std::move(bitmap);
    return true;
}

bool ReadContainerImage(const std::string& path, std::uint64_t offset, SkinImage& out, std::string& why)
{
    ContainerBitmap bitmap;
    // Decoding runs only when the read succeeded; the raw rows are freed when bitmap goes out of
    // scope.
    return ReadContainerBitmap(path, offset, bitmap, why) && DecodeContainerPixels(bitmap.header, bitmap.Pixels(), out, why);
}

} // namespace orvel
