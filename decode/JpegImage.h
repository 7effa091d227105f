#pragma once
// JPEG still files: a picture held in memory as a bottom-up device-independent
// bitmap (JpegImage) and its reading and writing through libjpeg, with the
// coefficient watermark embedded on writing and verified on reading.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/BitmapInfoHeader.h"

namespace orvel {

class CoefficientWatermark;

class JpegImage {
public:
    // 0 on success, 1 when a picture is already held (free it first), 2 for a
    // bit count other than 8 or 24 or a size below 1, 3 when too large.
    int Allocate(int width, int height, int bitCount, const std::string& name,
                 std::span<const std::uint8_t> palette = {});
    void Free();

    bool IsAllocated() const { return m_allocated; }
    const BitmapInfoHeader& Header() const { return m_header; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    int BitCount() const { return m_header.biBitCount; }
    std::size_t RowSize() const { return m_rowSize; }
    const std::string& Name() const { return m_name; }
    // 256 entries of blue, green, red, 0 for 8-bit pictures.
    std::span<const std::uint8_t> Palette() const { return m_palette; }
    // The pixel block, first picture row stored last.
    std::span<std::uint8_t> Pixels() { return m_pixels; }
    std::span<const std::uint8_t> Pixels() const { return m_pixels; }
    // Picture row y, top row first.
    std::uint8_t* Row(int y) { return m_rows[static_cast<std::size_t>(y)]; }
    const std::uint8_t* Row(int y) const { return m_rows[static_cast<std::size_t>(y)]; }

    void SetResolutionDpi(int xDpi, int yDpi);
    void SetResolutionPerMetre(int x, int y);

private:
    BitmapInfoHeader m_header;
    std::vector<std::uint8_t> m_palette;
    std::vector<std::uint8_t> m_pixels;
    std::vector<std::uint8_t*> m_rows;
    std::size_t m_rowSize = 0;
    std::string m_name;
    bool m_allocated = false;
};

enum class JpegResult : int {
    Ok = 0,
    NotBound = 1,        // read: no target picture
    NoPicture = 1,       // write: nothing held
    BadComponents = 2,   // read: neither 1 nor 3 components
    BadBitCount = 2,     // write: neither 8 nor 24 bits
    CannotOpen = 3,      // read: fopen "rb" failed
    CannotCreate = 4,    // write: fopen "wb" failed or the write failed
    JpegError = 5,       // libjpeg refused the data (damaged file)
    TooLarge = 6,        // more pixels than the reader allows
};

const char* JpegResultText(JpegResult result);

// What verification found, beside the percentage.
struct JpegVerifyReport {
    bool checked = false;               // false: a grey picture, which carries no mark
    int percent = 0;                    // share of the picture in tampered MCUs
    std::size_t mcus = 0;
    std::size_t carryingMcus = 0;       // MCUs with watermark bits
    std::size_t tamperedMcus = 0;       // flagged, including chained ones
    std::uint64_t tamperedPixels = 0;
    std::vector<std::uint8_t> mcuFlags; // row-major, mcusAcross a row
    std::size_t mcusAcross = 0;
    int mcuWidth = 16, mcuHeight = 16;  // pixels of one MCU's luminance
};

struct JpegReadOptions {
    std::uint64_t maxPixels = 1ull << 27;   // refuses absurd headers before allocating
    int maxScans = 500;                     // bounds the work of damaged progressive files
};

// Reads a JPEG into target. With verify, the coefficient watermark is checked
// and *percent (when not null) receives the share of the picture lying in
// tampered MCUs; unless countOnly, every byte of those pixels gets its highest
// bit set. Key 0 keeps the watermark object's key.
JpegResult ReadJpegStill(JpegImage* target, CoefficientWatermark& watermark, const std::string& path, bool verify,
                         std::uint8_t key, int* percent, bool countOnly, JpegVerifyReport* report = nullptr,
                         const JpegReadOptions& options = {});
JpegResult ReadJpegStill(JpegImage* target, CoefficientWatermark& watermark, std::span<const std::uint8_t> file,
                         bool verify, std::uint8_t key, int* percent, bool countOnly,
                         JpegVerifyReport* report = nullptr, const JpegReadOptions& options = {});

// Writes source as a baseline JPEG; with embed (24-bit pictures) the watermark
// goes into the coefficients. Quality -1 keeps libjpeg's default (75).
JpegResult WriteJpegStill(const JpegImage* source, CoefficientWatermark& watermark, const std::string& path,
                          bool embed, int quality, std::uint8_t key);
JpegResult WriteJpegStill(const JpegImage* source, CoefficientWatermark& watermark, std::vector<std::uint8_t>& out,
                          bool embed, int quality, std::uint8_t key);

} // namespace orvel
