#pragma once
// The SSE2 arithmetic of the 24-bit row kernels, shared by the SSE2 kernel
// (ColourConvert.cpp) and the SSSE3 one (ColourConvertSsse3.cpp, built with
// -mssse3). Only the packing of the finished b, g, r bytes differs. Internal
// linkage on purpose: each file keeps code built for its own instruction set,
// so the linker can never merge an SSSE3 copy into the SSE2 path.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "decode/ColourConvert.h"

namespace orvel {

// Rows of a group in the plain way from pixel x on (the part of a row after
// the kernels' whole 16-pixel units).
void RgbRowsFrom(const ColourRow& r, int x, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                 std::ptrdiff_t lumaStride);

namespace {

inline __m128i Load8(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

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

// Whole units of 16 pixels: two luma block rows and 16 / D chroma samples.
// Whole units never need the chroma clamp (16 (u + 1) <= width implies the
// chroma plane holds the unit's columns); the rest of a row goes the plain
// way. Pack::Store(b, g, r, dst, rowEnd) writes the unit's 48 bytes; rowEnd
// says nothing may be written past them.
template <class Pack>
inline void RgbUnits(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                     std::ptrdiff_t lumaStride)
{
    const int units = r.width / 16;
    const __m128i k16 = _mm_set1_epi16(16);
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i kY = _mm_set1_epi16(10773);  // 76,309 - 65,536
    const __m128i flip = _mm_set1_epi16(static_cast<std::int16_t>(0x8000));
    const __m128i one = _mm_set1_epi16(1);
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
            Pack::Store(b, g, rr, out + k * outStride + 48 * u, u == units - 1 && r.width == units * 16);
        }
    }
    RgbRowsFrom(r, units * 16, out + 48 * units, outStride, luma, lumaStride);
}

}  // namespace
}  // namespace orvel
