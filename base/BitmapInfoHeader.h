#pragma once
// The 40-byte header that describes a device-independent picture in BMP files
// and in memory. Read and written field by field, little-endian, at the
// offsets noted; never copied as a struct.

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/ByteReader.h"

namespace orvel {

struct BitmapInfoHeader {
    static constexpr std::size_t kSize = 40;

    std::uint32_t biSize = kSize;        // 0
    std::int32_t biWidth = 0;            // 4
    std::int32_t biHeight = 0;           // 8: positive = bottom row first
    std::uint16_t biPlanes = 1;          // 12
    std::uint16_t biBitCount = 0;        // 14
    std::uint32_t biCompression = 0;     // 16: 0 plain, 1 RLE8, 2 RLE4
    std::uint32_t biSizeImage = 0;       // 20
    std::int32_t biXPelsPerMeter = 0;    // 24
    std::int32_t biYPelsPerMeter = 0;    // 28
    std::uint32_t biClrUsed = 0;         // 32
    std::uint32_t biClrImportant = 0;    // 36

    // Callers make sure that at least kSize bytes are there.
    static BitmapInfoHeader Parse(std::span<const std::uint8_t> bytes)
    {
        const ByteReader r(bytes);
        BitmapInfoHeader h;
        h.biSize = r.U32(0);
        h.biWidth = r.S32(4);
        h.biHeight = r.S32(8);
        h.biPlanes = r.U16(12);
        h.biBitCount = r.U16(14);
        h.biCompression = r.U32(16);
        h.biSizeImage = r.U32(20);
        h.biXPelsPerMeter = r.S32(24);
        h.biYPelsPerMeter = r.S32(28);
        h.biClrUsed = r.U32(32);
        h.biClrImportant = r.U32(36);
        return h;
    }

    void Store(std::uint8_t* out) const
    {
        PutU32(out + 0, biSize);
        PutS32(out + 4, biWidth);
        PutS32(out + 8, biHeight);
        PutU16(out + 12, biPlanes);
        PutU16(out + 14, biBitCount);
        PutU32(out + 16, biCompression);
        PutU32(out + 20, biSizeImage);
        PutS32(out + 24, biXPelsPerMeter);
        PutS32(out + 28, biYPelsPerMeter);
        PutU32(out + 32, biClrUsed);
        PutU32(out + 36, biClrImportant);
    }

    // Bytes of one pixel row, padded to 4; 64-bit so that no width overflows.
    std::uint64_t RowSize() const
    {
        const std::uint64_t w = biWidth < 0 ? 0 : static_cast<std::uint64_t>(biWidth);
        return (w * biBitCount + 31) / 32 * 4;
    }

    std::uint64_t Rows() const
    {
        return biHeight < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(biHeight))
                            : static_cast<std::uint64_t>(biHeight);
    }

    // Colour-table bytes that follow the header.
    std::uint64_t ColorTableSize() const
    {
        if (biClrUsed != 0)
            return static_cast<std::uint64_t>(biClrUsed) * 4;
        switch (biBitCount) {
        case 1: return 8;
        case 4: return 64;
        case 8: return 1024;
        default: return 0;
        }
    }
};

} // namespace orvel
