#include "decode/ColourConvert.h"

#include <cstring>

#include "decode/SimdDispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

void Yuy2Scalar(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride)
{
    for (int k = 0; k < r.rows; ++k)
        Yuy2FromX(RowOf(r, k), 0, out + k * outStride);
}

void RgbScalar(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
               std::ptrdiff_t lumaStride)
{
    for (int k = 0; k < r.rows; ++k)
        RgbFromX(RowOf(r, k), 0, out + k * outStride, luma + k * lumaStride);
}

const ColourKernels kScalar = {Yuy2Scalar, RgbScalar, "scalar"};

// ---- SSE2 ------------------------------------------------------------------
//
// Units of 16 pixels: two luma block rows and 16 / D chroma samples. Whole
// units never need the chroma clamp (16 (u + 1) <= width implies the chroma
// plane holds the unit's columns); the rest of a row goes the plain way.

#if defined(__SSE2__)

inline __m128i Load8(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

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

// The 16.16 sums split into 16-bit halves, exactly: a 32-bit value v is
// hi * 65536 + lo (lo unsigned). For Y' + C + 32768 the result of >> 16 is
// yHi + cHi + carry(yLo + cLo), and the carry is 1 exactly when yLo exceeds
// ~cLo. Eight pixels at a time instead of four, no 32-bit multiplies.
struct ChromaTerms {
    __m128i hi[3];     // per channel (byte 0, 1, 2): high half of the chroma term
    __m128i notLo[3];  // ~ low half
};

// Chroma terms of up to eight chroma samples (c = sample - 128).
inline ChromaTerms ChromaTermsOf(__m128i c1, __m128i c2)
{
    ChromaTerms t;
    // byte 0: K1 c1 = (2 c1) << 16 - 13,568 c1
    const __m128i kB = _mm_set1_epi16(-13568);
    t.hi[0] = _mm_add_epi16(_mm_mulhi_epi16(c1, kB), _mm_add_epi16(c1, c1));
    t.notLo[0] = _mm_xor_si128(_mm_mullo_epi16(c1, kB), _mm_set1_epi16(-1));
    // byte 2: K2 c2 = (2 c2) << 16 + 7,381 c2
    const __m128i kR = _mm_set1_epi16(7381);
    t.hi[2] = _mm_add_epi16(_mm_mulhi_epi16(c2, kR), _mm_add_epi16(c2, c2));
    t.notLo[2] = _mm_xor_si128(_mm_mullo_epi16(c2, kR), _mm_set1_epi16(-1));
    // byte 1: -K4 c1 - K3 c2 = 30,633 c1 - 13,954 c2 - c1 << 16
    const __m128i kG = _mm_set1_epi32(static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(-13954)) << 16) | 30633u));
    const __m128i gl = _mm_madd_epi16(_mm_unpacklo_epi16(c1, c2), kG);
    const __m128i gh = _mm_madd_epi16(_mm_unpackhi_epi16(c1, c2), kG);
    t.hi[1] = _mm_sub_epi16(_mm_packs_epi32(_mm_srai_epi32(gl, 16), _mm_srai_epi32(gh, 16)), c1);
    const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(gl, 16), 16), _mm_srai_epi32(_mm_slli_epi32(gh, 16), 16));
    t.notLo[1] = _mm_xor_si128(lo, _mm_set1_epi16(-1));
    return t;
}

// One channel of eight pixels, as 16-bit values before saturation.
inline __m128i Channel(__m128i yHi1, __m128i yLo, __m128i cHi, __m128i cNotLo)
{
    const __m128i noCarry = _mm_cmpeq_epi16(_mm_subs_epu16(yLo, cNotLo), _mm_setzero_si128());
    return _mm_add_epi16(_mm_add_epi16(yHi1, cHi), noCarry);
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

void RgbSse2(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
             std::ptrdiff_t lumaStride)
{
    const int units = r.width / 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i k16 = _mm_set1_epi16(16);
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i kY = _mm_set1_epi16(10773);  // 76,309 - 65,536
    const __m128i flip = _mm_set1_epi16(static_cast<std::int16_t>(0x8000));
    const __m128i one = _mm_set1_epi16(1);
    alignas(16) std::uint8_t last[64];
    for (int u = 0; u < units; ++u) {
        // Chroma of the unit, widened to one term per pixel: pixels 0..7, 8..15.
        __m128i c1, c2;
        if (r.divisor == 2) {
            c1 = Load8(r.chroma1 + u * 64);
            c2 = Load8(r.chroma2 + u * 64);
        } else {
            c1 = Load8(r.chroma1 + (u >> 1) * 64);
            c2 = Load8(r.chroma2 + (u >> 1) * 64);
            if (u & 1) {
                c1 = _mm_srli_si128(c1, 8);
                c2 = _mm_srli_si128(c2, 8);
            }
            c1 = _mm_unpacklo_epi16(c1, c1);
            c2 = _mm_unpacklo_epi16(c2, c2);
        }
        const ChromaTerms t = ChromaTermsOf(_mm_sub_epi16(c1, k128), _mm_sub_epi16(c2, k128));
        // Widened: pixels 0..7 (first) and 8..15 (second); written out so
        // that everything stays in registers.
        const __m128i bHi0 = _mm_unpacklo_epi16(t.hi[0], t.hi[0]), bHi1 = _mm_unpackhi_epi16(t.hi[0], t.hi[0]);
        const __m128i gHi0 = _mm_unpacklo_epi16(t.hi[1], t.hi[1]), gHi1 = _mm_unpackhi_epi16(t.hi[1], t.hi[1]);
        const __m128i rHi0 = _mm_unpacklo_epi16(t.hi[2], t.hi[2]), rHi1 = _mm_unpackhi_epi16(t.hi[2], t.hi[2]);
        const __m128i bLo0 = _mm_unpacklo_epi16(t.notLo[0], t.notLo[0]), bLo1 = _mm_unpackhi_epi16(t.notLo[0], t.notLo[0]);
        const __m128i gLo0 = _mm_unpacklo_epi16(t.notLo[1], t.notLo[1]), gLo1 = _mm_unpackhi_epi16(t.notLo[1], t.notLo[1]);
        const __m128i rLo0 = _mm_unpacklo_epi16(t.notLo[2], t.notLo[2]), rLo1 = _mm_unpackhi_epi16(t.notLo[2], t.notLo[2]);
        for (int k = 0; k < r.rows; ++k) {
            const std::int16_t* lumaRow = r.luma + 8 * k;
            const __m128i y0 = Load8(lumaRow + (2 * u) * 64);
            const __m128i y1 = Load8(lumaRow + (2 * u + 1) * 64);
            // Y' + 32768 = y16 << 16 + y16 * 10,773 + 32,768, split in halves.
            auto yTerms = [&](__m128i y, __m128i& yHi1, __m128i& yLo) {
                const __m128i y16 = _mm_sub_epi16(y, k16);
                const __m128i lo = _mm_mullo_epi16(y16, kY);
                yHi1 = _mm_add_epi16(
                    _mm_sub_epi16(_mm_add_epi16(y16, _mm_mulhi_epi16(y16, kY)), _mm_srai_epi16(lo, 15)), one);
                yLo = _mm_xor_si128(lo, flip);
            };
            __m128i yh0, yl0, yh1, yl1;
            yTerms(y0, yh0, yl0);
            yTerms(y1, yh1, yl1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + k * lumaStride + 16 * u), _mm_packus_epi16(y0, y1));
            const __m128i b = _mm_packus_epi16(Channel(yh0, yl0, bHi0, bLo0), Channel(yh1, yl1, bHi1, bLo1));
            const __m128i g = _mm_packus_epi16(Channel(yh0, yl0, gHi0, gLo0), Channel(yh1, yl1, gHi1, gLo1));
            const __m128i rr = _mm_packus_epi16(Channel(yh0, yl0, rHi0, rLo0), Channel(yh1, yl1, rHi1, rLo1));
            const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
            const __m128i rLo = _mm_unpacklo_epi8(rr, zero), rHi = _mm_unpackhi_epi8(rr, zero);
            // The last unit of a row that ends with it is built aside, so that
            // nothing is written past the row.
            const bool aside = u == units - 1 && r.width == units * 16;
            std::uint8_t* dst = aside ? last : out + k * outStride + 48 * u;
            StoreFour(_mm_unpacklo_epi16(bgLo, rLo), dst);
            StoreFour(_mm_unpackhi_epi16(bgLo, rLo), dst + 12);
            StoreFour(_mm_unpacklo_epi16(bgHi, rHi), dst + 24);
            StoreFour(_mm_unpackhi_epi16(bgHi, rHi), dst + 36);
            if (aside)
                std::memcpy(out + k * outStride + 48 * u, last, 48);
        }
    }
    for (int k = 0; k < r.rows; ++k)
        RgbFromX(RowOf(r, k), units * 16, out + k * outStride + 48 * units, luma + k * lumaStride);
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
    static const ColourKernels& chosen = UseSse2Kernels() && ColourConvertSse2() ? *ColourConvertSse2() : kScalar;
    return chosen;
}

}  // namespace orvel
