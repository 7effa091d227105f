#include "decode/ColourConvert.h"

#include <cstring>

#include "decode/SimdDispatch.h"

#if defined(__SSE2__)
#include "decode/ColourConvertUnits.h"
#endif

namespace orvel {

const std::array<std::uint8_t, 1024> kSaturate = [] {
    std::array<std::uint8_t, 1024> t{};
    for (int i = 0; i < 1024; ++i) {
        const int v = i - 384;
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return t;
}();

namespace {

inline int At(const std::int16_t* row, int x) { return row[((x >> 3) << 6) + (x & 7)]; }

// Chroma column of pixel x. Only pictures whose width is not a multiple of
// 8 * D can ask past the plane; they repeat the last column instead.
inline int ChromaX(const ColourRow& r, int x)
{
    const int cx = x / r.divisor;
    return cx < r.chromaWidth ? cx : r.chromaWidth - 1;
}

inline std::uint8_t Sat(std::int32_t v) { return kSaturate[static_cast<std::size_t>(v + 384)]; }

// ---- plain reference -------------------------------------------------------

void Yuy2FromX(const ColourRow& r, int x, std::uint8_t* out)
{
    for (; x + 1 < r.width; x += 2, out += 4) {
        const int cx = ChromaX(r, x);
        out[0] = static_cast<std::uint8_t>(At(r.luma, x));
        out[1] = static_cast<std::uint8_t>(At(r.chroma1, cx));
        out[2] = static_cast<std::uint8_t>(At(r.luma, x + 1));
        out[3] = static_cast<std::uint8_t>(At(r.chroma2, cx));
    }
    if (x < r.width) {  // odd width: the last pixel keeps its first chroma byte only
        out[0] = static_cast<std::uint8_t>(At(r.luma, x));
        out[1] = static_cast<std::uint8_t>(At(r.chroma1, ChromaX(r, x)));
    }
}

void RgbFromX(const ColourRow& r, int x, std::uint8_t* out, std::uint8_t* luma)
{
    for (; x < r.width; ++x, out += 3) {
        const int y = At(r.luma, x);
        const int cx = ChromaX(r, x);
        const std::int32_t yy = (y - 16) * kLumaGain;
        const std::int32_t c1 = At(r.chroma1, cx) - 128;
        const std::int32_t c2 = At(r.chroma2, cx) - 128;
        out[0] = Sat((yy + kColourK1 * c1 + 32768) >> 16);
        out[1] = Sat((yy - kColourK4 * c1 - kColourK3 * c2 + 32768) >> 16);
        out[2] = Sat((yy + kColourK2 * c2 + 32768) >> 16);
        luma[x] = static_cast<std::uint8_t>(y);
    }
}

// Row k of a group as a one-row group.
ColourRow RowOf(const ColourRow& r, int k)
{
    ColourRow one = r;
    one.luma = r.luma + 8 * k;
    one.rows = 1;
    return one;
}

}  // namespace

void RgbRowsFrom(const ColourRow& r, int x, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                 std::ptrdiff_t lumaStride)
{
    for (int k = 0; k < r.rows; ++k)
        RgbFromX(RowOf(r, k), x, out + k * outStride, luma + k * lumaStride);
}

namespace {

void Yuy2Scalar(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride)
{
    for (int k = 0; k < r.rows; ++k)
        Yuy2FromX(RowOf(r, k), 0, out + k * outStride);
}

void RgbScalar(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
               std::ptrdiff_t lumaStride)
{
    RgbRowsFrom(r, 0, out, outStride, luma, lumaStride);
}

const ColourKernels kScalar = {Yuy2Scalar, RgbScalar, "scalar"};

// ---- SSE2 ------------------------------------------------------------------
//
// Units of 16 pixels: two luma block rows and 16 / D chroma samples (the RGB
// arithmetic is in ColourConvertUnits.h); the rest of a row goes the plain way.

#if defined(__SSE2__)

// Chroma bytes of unit u for YUY2, one (c1, c2) byte pair per pixel pair.
inline __m128i ChromaPairsUnit(const ColourRow& r, int u)
{
    if (r.divisor == 2) {
        const __m128i c1 = Load8(r.chroma1 + u * 64);
        const __m128i c2 = Load8(r.chroma2 + u * 64);
        return _mm_unpacklo_epi8(_mm_packus_epi16(c1, c1), _mm_packus_epi16(c2, c2));
    }
    __m128i c1 = Load8(r.chroma1 + (u >> 1) * 64);
    __m128i c2 = Load8(r.chroma2 + (u >> 1) * 64);
    if (u & 1) {
        c1 = _mm_srli_si128(c1, 8);
        c2 = _mm_srli_si128(c2, 8);
    }
    const __m128i uv = _mm_unpacklo_epi8(_mm_packus_epi16(c1, c1), _mm_packus_epi16(c2, c2));
    return _mm_unpacklo_epi16(uv, uv);
}

void Yuy2Sse2(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride)
{
    const int units = r.width / 16;
    for (int u = 0; u < units; ++u) {
        const __m128i uv = ChromaPairsUnit(r, u);
        for (int k = 0; k < r.rows; ++k) {
            const std::int16_t* luma = r.luma + 8 * k;
            const __m128i y = _mm_packus_epi16(Load8(luma + 2 * u * 64), Load8(luma + (2 * u + 1) * 64));
            std::uint8_t* o = out + k * outStride + 32 * u;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(y, uv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi8(y, uv));
        }
    }
    for (int k = 0; k < r.rows; ++k)
        Yuy2FromX(RowOf(r, k), units * 16, out + k * outStride + 32 * units);
}

// Four (b, g, r, 0) pixels to 12 packed bytes at out; 14 bytes are written.
inline void StoreFour(__m128i p, std::uint8_t* out)
{
    const __m128i low = _mm_set_epi32(0, -1, 0, -1);                 // bytes 0..3 of each half
    const __m128i next = _mm_set_epi32(0xFFFF, static_cast<int>(0xFF000000u), 0xFFFF, static_cast<int>(0xFF000000u));  // bytes 3..5
    const __m128i v = _mm_or_si128(_mm_and_si128(p, low), _mm_and_si128(_mm_srli_epi64(p, 8), next));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_unpackhi_epi64(v, v));
}

// Sixteen pixels' b, g, r bytes to 48 packed bytes in four stores of 14;
// the last unit of a row that ends with it is built aside, so that nothing
// is written past the row.
struct PackSse2 {
    static void Store(__m128i b, __m128i g, __m128i rr, std::uint8_t* dst, bool rowEnd)
    {
        alignas(16) std::uint8_t last[64];
        std::uint8_t* to = rowEnd ? last : dst;
        const __m128i zero = _mm_setzero_si128();
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i rLo = _mm_unpacklo_epi8(rr, zero), rHi = _mm_unpackhi_epi8(rr, zero);
        StoreFour(_mm_unpacklo_epi16(bgLo, rLo), to);
        StoreFour(_mm_unpackhi_epi16(bgLo, rLo), to + 12);
        StoreFour(_mm_unpacklo_epi16(bgHi, rHi), to + 24);
        StoreFour(_mm_unpackhi_epi16(bgHi, rHi), to + 36);
        if (rowEnd)
            std::memcpy(dst, last, 48);
    }
};

void RgbSse2(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
             std::ptrdiff_t lumaStride)
{
    RgbUnits<PackSse2>(r, out, outStride, luma, lumaStride);
}

const ColourKernels kSse2 = {Yuy2Sse2, RgbSse2, "sse2"};

#endif

}  // namespace

const ColourKernels& ColourConvertScalar() { return kScalar; }

const ColourKernels* ColourConvertSse2()
{
#if defined(__SSE2__)
    return &kSse2;
#else
    return nullptr;
#endif
}

const ColourKernels& ColourConvert()
{
    static const ColourKernels& chosen = UseSse2Kernels() && ColourConvertAvx2()    ? *ColourConvertAvx2()
                                         : UseSse2Kernels() && ColourConvertSsse3() ? *ColourConvertSsse3()
                                         : UseSse2Kernels() && ColourConvertSse2()  ? *ColourConvertSse2()
                                                                                    : kScalar;
    return chosen;
}

}  // namespace orvel
