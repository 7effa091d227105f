#pragma once
// The arithmetic of the 24-bit row kernels, written once over a set of
// 16-bit lane operations and shared by the SSE2 kernel (ColourConvert.cpp),
// the SSSE3 one (ColourConvertSsse3.cpp, built with -mssse3) and the AVX2 one
// (ColourConvertAvx2.cpp, built with -mavx2). The SSE2 and SSSE3 kernels
// differ only in the packing of the finished b, g, r bytes. Internal
// linkage on purpose: each file keeps code built for its own instruction set,
// so the linker can never merge an SSSE3 copy into the SSE2 path.

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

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

// The byte shuffles that interleave three planes of 16 bytes (b, g, r) into
// 48 bytes: output vector j takes, from plane c, the bytes
// kInterleave[j][c] (-1 leaves 0). Used by the SSSE3 and AVX2 packings.
alignas(16) inline constexpr signed char kInterleave[3][3][16] = {
    {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},        // bytes 0..15: b0 g0 r0 b1 ... b5
     {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
     {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1}},
    {{-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},      // bytes 16..31: g5 r5 b6 ... g10
     {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
     {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
    {{-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1},  // bytes 32..47: r10 b11 g11 ... r15
     {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1},
     {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}}};

inline __m128i InterleaveMask(int j, int c)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave[j][c]));
}

// The 16-bit lane operations of the kernels on 128-bit registers: one unit
// of 16 pixels a step. The AVX2 twin (ColourConvertAvx2.cpp) has the same
// members on 256-bit registers whose two lanes hold two neighbouring units,
// so every step below computes the same bits either way.
struct Sse2Ops {
    using V = __m128i;
    static constexpr int kUnits = 1;
    static V Set16(std::int16_t v) { return _mm_set1_epi16(v); }
    static V Set32(std::int32_t v) { return _mm_set1_epi32(v); }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V MulLo(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHi(V a, V b) { return _mm_mulhi_epi16(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Sign(V a) { return _mm_srai_epi16(a, 15); }
    static V IsZero(V a) { return _mm_cmpeq_epi16(a, _mm_setzero_si128()); }
    static V SubSat(V a, V b) { return _mm_subs_epu16(a, b); }
    static V PackU8(V a, V b) { return _mm_packus_epi16(a, b); }
    static V Lo(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V Hi(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V MulAdd(V a, V b) { return _mm_madd_epi16(a, b); }
    // 32-bit lanes to their high or (sign-extended) low 16 bits, packed.
    static V High16(V a, V b) { return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16)); }
    static V Low16(V a, V b)
    {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    }
    // Eight luma samples of a block row of unit u (p at that row of its block).
    static V Luma(const std::int16_t* p) { return Load8(p); }
    // The unit's chroma, one term per pixel pair (c1, c2 before widening).
    static void Chroma(const ColourRow& r, int u, V& c1, V& c2)
    {
        if (r.divisor == 2) {
            c1 = Load8(r.chroma1 + u * 64);
            c2 = Load8(r.chroma2 + u * 64);
            return;
        }
        c1 = Load8(r.chroma1 + (u >> 1) * 64);
        c2 = Load8(r.chroma2 + (u >> 1) * 64);
        if (u & 1) {
            c1 = _mm_srli_si128(c1, 8);
            c2 = _mm_srli_si128(c2, 8);
        }
        c1 = _mm_unpacklo_epi16(c1, c1);
        c2 = _mm_unpacklo_epi16(c2, c2);
    }
    static void StoreLuma(std::uint8_t* dst, V bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), bytes); }
};

// The 16.16 sums split into 16-bit halves, exactly: a 32-bit value v is
// hi * 65536 + lo (lo unsigned). For Y' + C + 32768 the result of >> 16 is
// yHi + cHi + carry(yLo + cLo), and the carry is 1 exactly when yLo exceeds
// ~cLo. Eight pixels a lane at a time instead of four, no 32-bit multiplies.
template <class Ops>
struct ChromaTerms {
    typename Ops::V hi[3];     // per channel (byte 0, 1, 2): high half of the chroma term
    typename Ops::V notLo[3];  // ~ low half
};

// Chroma terms of up to eight chroma samples a lane (c = sample - 128).
template <class Ops>
inline ChromaTerms<Ops> ChromaTermsOf(typename Ops::V c1, typename Ops::V c2)
{
    ChromaTerms<Ops> t;
    const typename Ops::V ones = Ops::Set16(-1);
    // byte 0: K1 c1 = (2 c1) << 16 - 13,568 c1
    const typename Ops::V kB = Ops::Set16(-13568);
    t.hi[0] = Ops::Add(Ops::MulHi(c1, kB), Ops::Add(c1, c1));
    t.notLo[0] = Ops::Xor(Ops::MulLo(c1, kB), ones);
    // byte 2: K2 c2 = (2 c2) << 16 + 7,381 c2
    const typename Ops::V kR = Ops::Set16(7381);
    t.hi[2] = Ops::Add(Ops::MulHi(c2, kR), Ops::Add(c2, c2));
    t.notLo[2] = Ops::Xor(Ops::MulLo(c2, kR), ones);
    // byte 1: -K4 c1 - K3 c2 = 30,633 c1 - 13,954 c2 - c1 << 16
    const typename Ops::V kG = Ops::Set32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(-13954)) << 16) | 30633u));
    const typename Ops::V gl = Ops::MulAdd(Ops::Lo(c1, c2), kG);
    const typename Ops::V gh = Ops::MulAdd(Ops::Hi(c1, c2), kG);
    t.hi[1] = Ops::Sub(Ops::High16(gl, gh), c1);
    t.notLo[1] = Ops::Xor(Ops::Low16(gl, gh), ones);
    return t;
}

// One channel of eight pixels a lane, as 16-bit values before saturation.
template <class Ops>
inline typename Ops::V Channel(typename Ops::V yHi1, typename Ops::V yLo, typename Ops::V cHi, typename Ops::V cNotLo)
{
    return Ops::Add(Ops::Add(yHi1, cHi), Ops::IsZero(Ops::SubSat(yLo, cNotLo)));
}

// Whole units of 16 pixels: two luma block rows and 16 / D chroma samples,
// Ops::kUnits of them a step; returns the units done. Whole units never need
// the chroma clamp (16 (u + 1) <= width implies the chroma plane holds the
// unit's columns). Pack::Store(b, g, r, dst, rowEnd) writes the step's 48
// bytes a unit; rowEnd says nothing may be written past them.
template <class Ops, class Pack>
inline int RgbSteps(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                    std::ptrdiff_t lumaStride)
{
    using V = typename Ops::V;
    const int units = r.width / 16;
    const int whole = units - units % Ops::kUnits;
    const V k16 = Ops::Set16(16);
    const V k128 = Ops::Set16(128);
    const V kY = Ops::Set16(10773);  // 76,309 - 65,536
    const V flip = Ops::Set16(static_cast<std::int16_t>(0x8000));
    const V one = Ops::Set16(1);
    for (int u = 0; u < whole; u += Ops::kUnits) {
        V c1, c2;
        Ops::Chroma(r, u, c1, c2);
        const ChromaTerms<Ops> t = ChromaTermsOf<Ops>(Ops::Sub(c1, k128), Ops::Sub(c2, k128));
        // Widened: pixels 0..7 (first) and 8..15 (second) of a unit; written
        // out so that everything stays in registers.
        const V bHi0 = Ops::Lo(t.hi[0], t.hi[0]), bHi1 = Ops::Hi(t.hi[0], t.hi[0]);
        const V gHi0 = Ops::Lo(t.hi[1], t.hi[1]), gHi1 = Ops::Hi(t.hi[1], t.hi[1]);
        const V rHi0 = Ops::Lo(t.hi[2], t.hi[2]), rHi1 = Ops::Hi(t.hi[2], t.hi[2]);
        const V bLo0 = Ops::Lo(t.notLo[0], t.notLo[0]), bLo1 = Ops::Hi(t.notLo[0], t.notLo[0]);
        const V gLo0 = Ops::Lo(t.notLo[1], t.notLo[1]), gLo1 = Ops::Hi(t.notLo[1], t.notLo[1]);
        const V rLo0 = Ops::Lo(t.notLo[2], t.notLo[2]), rLo1 = Ops::Hi(t.notLo[2], t.notLo[2]);
        for (int k = 0; k < r.rows; ++k) {
            const std::int16_t* lumaRow = r.luma + 8 * k;
            const V y0 = Ops::Luma(lumaRow + (2 * u) * 64);
            const V y1 = Ops::Luma(lumaRow + (2 * u + 1) * 64);
            // Y' + 32768 = y16 << 16 + y16 * 10,773 + 32,768, split in halves.
            auto yTerms = [&](V y, V& yHi1, V& yLo) {
                const V y16 = Ops::Sub(y, k16);
                const V lo = Ops::MulLo(y16, kY);
                yHi1 = Ops::Add(Ops::Sub(Ops::Add(y16, Ops::MulHi(y16, kY)), Ops::Sign(lo)), one);
                yLo = Ops::Xor(lo, flip);
            };
            V yh0, yl0, yh1, yl1;
            yTerms(y0, yh0, yl0);
            yTerms(y1, yh1, yl1);
            Ops::StoreLuma(luma + k * lumaStride + 16 * u, Ops::PackU8(y0, y1));
            const V b = Ops::PackU8(Channel<Ops>(yh0, yl0, bHi0, bLo0), Channel<Ops>(yh1, yl1, bHi1, bLo1));
            const V g = Ops::PackU8(Channel<Ops>(yh0, yl0, gHi0, gLo0), Channel<Ops>(yh1, yl1, gHi1, gLo1));
            const V rr = Ops::PackU8(Channel<Ops>(yh0, yl0, rHi0, rLo0), Channel<Ops>(yh1, yl1, rHi1, rLo1));
            Pack::Store(b, g, rr, out + k * outStride + 48 * u, u + Ops::kUnits == units && r.width == units * 16);
        }
    }
    return whole;
}

// Whole units one at a time, then the rest of a row the plain way.
template <class Pack>
inline void RgbUnits(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                     std::ptrdiff_t lumaStride)
{
    const int units = RgbSteps<Sse2Ops, Pack>(r, out, outStride, luma, lumaStride);
    RgbRowsFrom(r, units * 16, out + 48 * units, outStride, luma, lumaStride);
}

// The part of a row from unit u on (u even), as a row of its own.
inline ColourRow RowFromUnit(const ColourRow& r, int u)
{
    ColourRow rest = r;
    const int chromaSamples = 16 * u / r.divisor;   // whole chroma blocks, since u is even
    rest.luma += 2 * u * 64;
    rest.chroma1 += chromaSamples * 8;
    rest.chroma2 += chromaSamples * 8;
    rest.width -= 16 * u;
    rest.chromaWidth -= chromaSamples;
    return rest;
}

#if defined(__SSSE3__)
// The three planes of 16 bytes (b, g, r) interleaved into 48 bytes with nine
// shuffles and three stores, exactly the bytes and nothing past them.
struct PackSsse3 {
    static void Store(__m128i b, __m128i g, __m128i r, std::uint8_t* dst, bool)
    {
        for (int j = 0; j < 3; ++j) {
            const __m128i o = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, InterleaveMask(j, 0)),
                                                        _mm_shuffle_epi8(g, InterleaveMask(j, 1))),
                                           _mm_shuffle_epi8(r, InterleaveMask(j, 2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * j), o);
        }
    }
};

// A wide kernel: its steps, then the units left one at a time with the
// SSSE3 packing, then the rest of the row the plain way.
template <class Ops, class Pack>
inline void RgbWide(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
                    std::ptrdiff_t lumaStride)
{
    const int done = RgbSteps<Ops, Pack>(r, out, outStride, luma, lumaStride);
    RgbUnits<PackSsse3>(RowFromUnit(r, done), out + 48 * done, outStride, luma + 16 * done, lumaStride);
}
#endif

// A vector build's kernels, where the processor has its instructions: YUY2
// from the SSE2 set (it only interleaves bytes), 24-bit rows from Rgb.
template <RgbRowFn Rgb>
const ColourKernels* KernelsWhere(bool processorHasThem, const char* name)
{
    if (!processorHasThem || !ColourConvertSse2())
        return nullptr;
    static const ColourKernels k = {ColourConvertSse2()->yuy2, Rgb, name};
    return &k;
}

}  // namespace
}  // namespace orvel
