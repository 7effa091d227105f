#pragma once
// CDib: a device-independent picture (header, colour table, pixel rows) that
// reads and writes BMP files. Input is parsed with explicit bounds: a short or
// damaged file fails and leaves the object empty, never reading outside it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/BitmapInfoHeader.h"

namespace orvel {

class CDib {
public:
    struct PaletteEntry {
        std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
    };

    static constexpr std::size_t kFileHeaderSize = 14;

    // Reads a BMP file; false for a short header, a missing "BM", a short read,
    // a header of fewer than 40 bytes or a colour table that does not fit.
    bool Load(const std::string& path);
    bool Load(std::span<const std::uint8_t> file);

    // Writes the BMP file (truncating it) and returns the bytes written; 0 when
    // empty, when the pixel block is shorter than the header says, or on a
    // write failure. Sets biSizeImage of an uncompressed picture.
    std::size_t Store(const std::string& path);
    std::vector<std::uint8_t> Serialize();

    // A new zeroed picture of 8 (grey colour table) or 24 bits, bottom row first.
    bool Create(int width, int height, int bitCount);
    void Free();

    bool IsEmpty() const { return m_info.empty(); }
    BitmapInfoHeader Header() const;
    std::span<std::uint8_t> Bits() { return m_bits; }
    std::span<const std::uint8_t> Bits() const { return m_bits; }
    std::span<const std::uint8_t> ColorTable() const;
    const std::vector<PaletteEntry>& Palette() const { return m_palette; }
    // True when the pixel block holds every row the header describes.
    bool HasAllPixels() const;

private:
    bool MakePalette();

    std::vector<std::uint8_t> m_info;   // header (biSize bytes), colour table, slack
    std::vector<std::uint8_t> m_bits;
    std::vector<PaletteEntry> m_palette;
};

} // namespace orvel
