#pragma once
// The pictures of a skin set's image container: bitmap files stored one after
// another, each at the offset its item names. An embedded bitmap is the
// 14-byte file header (type "BM", file size at 2, pixel-data offset at 10),
// the 40-byte information header and the pixel rows; no colour table is read,
// so only 16 (5-5-5), 24 and 32 bits per pixel are taken.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/BitmapInfoHeader.h"

namespace orvel {

// A decoded picture: 0xffRRGGBB words, top row first.
struct SkinImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
};

inline constexpr std::size_t kBitmapFileHeaderSize = 14;
inline constexpr std::size_t kContainerHeadersSize = kBitmapFileHeaderSize + BitmapInfoHeader::kSize;
// Far above any skin picture, low enough that a damaged header cannot ask
// for gigabytes.
inline constexpr int kMaxSkinImageWidth = 8192;
inline constexpr int kMaxSkinImageHeight = 4096;

struct ContainerImageHeader {
    std::uint32_t fileSize = 0;
    std::uint32_t pixelOffset = 0;
    BitmapInfoHeader info;

    // Bytes of pixel rows the header describes.
    std::uint64_t PixelBytes() const { return info.RowSize() * info.Rows(); }
};

// Parses the two headers (kContainerHeadersSize bytes); false with a reason
// for a short span, a wrong type, an unsupported format or sizes that do not
// add up.
bool ParseContainerImageHeader(std::span<const std::uint8_t> bytes, ContainerImageHeader& out, std::string& why);

// A picture's headers and its pixel rows as stored (read over, never zeroed
// first: a skin's pictures are megabytes).
struct ContainerBitmap {
    ContainerImageHeader header;
    std::unique_ptr<std::uint8_t[]> rows;
    std::size_t size = 0;

    std::span<const std::uint8_t> Pixels() const { return {rows.get(), size}; }
    int Width() const { return header.info.biWidth; }
    int Height() const { return static_cast<int>(header.info.Rows()); }
};

// Converts the pixel rows of a parsed header into 0xffRRGGBB words at out,
// top row first, rows strideWords apart (the caller's picture memory);
// false when the rows are short.
bool ConvertContainerPixels(const ContainerImageHeader& header, std::span<const std::uint8_t> pixels, std::uint32_t* out,
                            std::size_t strideWords, std::string& why);
// The same into a picture of its own.
bool DecodeContainerPixels(const ContainerImageHeader& header, std::span<const std::uint8_t> pixels, SkinImage& out,
                           std::string& why);

// Both steps over a whole container held in memory (tests and the fuzz target).
bool DecodeContainerImage(std::span<const std::uint8_t> container, std::uint64_t offset, SkinImage& out,
                          std::string& why);

// Reads the picture at offset from the container file, read-only: the file is
// opened, read and closed again for every picture.
bool ReadContainerBitmap(const std::string& path, std::uint64_t offset, ContainerBitmap& out, std::string& why);
bool ReadContainerImage(const std::string& path, std::uint64_t offset, SkinImage& out, std::string& why);

} // namespace orvel
