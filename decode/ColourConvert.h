#pragma once
// Conversion of one picture row from the codec's block-major planes to the
// output formats: YUY2 (Y, chroma 1, Y, chroma 2 per pixel pair) and 24-bit
// pixels in 16.16 fixed point through the saturation table. Both exist as a
// plain reference and as SSE2 kernels with bit-identical results, and the
// 24-bit one also with an SSSE3 byte-shuffle packing and as an AVX2 kernel
// (two units a step); ColourConvert() is the single dispatch point.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvel {

// 'rows' consecutive picture rows (1..D) that share one chroma row. Planes
// are block-major (64 samples a block, row-major in the block, blocks in
// raster order), so sample x of a row is at [(x >> 3) * 64 + (x & 7)] from
// the row's start, and the group's row k starts 8 k samples after row 0 (a
// group never crosses a block row). Samples lie in 0..255.
struct ColourRow {
    const std::int16_t* luma = nullptr;
    const std::int16_t* chroma1 = nullptr;
    const std::int16_t* chroma2 = nullptr;
    int width = 0;        // pixels in the row
    int divisor = 2;      // D: each chroma sample covers D pixels (2 or 4)
    int chromaWidth = 0;  // chroma samples in the plane row; x / D is clamped below it
    int rows = 1;
};

// width * 2 bytes a row; row k at out + k * outStride.
using Yuy2RowFn = void (*)(const ColourRow& row, std::uint8_t* out, std::ptrdiff_t outStride);
// width * 3 bytes of pixels a row, and each row's luma as width bytes.
using RgbRowFn = void (*)(const ColourRow& row, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                          std::ptrdiff_t lumaStride);

struct ColourKernels {
    Yuy2RowFn yuy2;
    RgbRowFn rgb;
    const char* name;
};

const ColourKernels& ColourConvertScalar();
const ColourKernels* ColourConvertSse2();  // null where SSE2 is not built in
const ColourKernels* ColourConvertSsse3();  // null where it is not built in or the processor lacks SSSE3
const ColourKernels* ColourConvertAvx2();   // null where it is not built in or the processor lacks AVX2
const ColourKernels& ColourConvert();      // the dispatch point

// Colour constants in 16.16 fixed point.
inline constexpr std::int32_t kLumaGain = 76309;  // 1.164, applied to Y - 16
inline constexpr std::int32_t kColourK1 = 117504;  // 1.793, chroma 1 into byte 0
inline constexpr std::int32_t kColourK2 = 138453;  // 2.113, chroma 2 into byte 2
inline constexpr std::int32_t kColourK3 = 13954;   // 0.213, chroma 2 out of byte 1
inline constexpr std::int32_t kColourK4 = 34903;   // 0.533, chroma 1 out of byte 1

// Saturation table over indices -384..639 (entry i + 384).
extern const std::array<std::uint8_t, 1024> kSaturate;

}  // namespace orvel
