// The 24-bit row kernel on 256-bit registers: the arithmetic of the 128-bit
// kernels with two neighbouring units of 16 pixels side by side, one in each
// lane (every step works lane by lane, so the bits are those of the SSE2
// kernel), then a byte placement of its own in both lanes. This file alone
// is built with -mavx2; it runs only where the processor says it has AVX2.

#include "decode/ColourConvert.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "decode/ColourConvertUnits.h"
#endif

namespace orvel {

#if defined(__AVX2__)
namespace {

inline __m256i Two(__m128i low, __m128i high) { return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1); }

// Lane 0 holds unit u, lane 1 unit u + 1 (u even).
struct Avx2Ops {
    using V = __m256i;
    static constexpr int kUnits = 2;
    static V Set16(std::int16_t v) { return _mm256_set1_epi16(v); }
    static V Set32(std::int32_t v) { return _mm256_set1_epi32(v); }
    static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V MulLo(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MulHi(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Sign(V a) { return _mm256_srai_epi16(a, 15); }
    static V IsZero(V a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); }
    static V SubSat(V a, V b) { return _mm256_subs_epu16(a, b); }
    static V PackU8(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Lo(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V Hi(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V MulAdd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V High16(V a, V b) { return _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16)); }
    static V Low16(V a, V b)
    {
        return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16),
                                  _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16));
    }
    // The same block row of unit u + 1 lies two blocks on.
    static V Luma(const std::int16_t* p) { return Two(Load8(p), Load8(p + 128)); }
    static void Chroma(const ColourRow& r, int u, V& c1, V& c2)
    {
        if (r.divisor == 2) {
            c1 = Two(Load8(r.chroma1 + u * 64), Load8(r.chroma1 + (u + 1) * 64));
            c2 = Two(Load8(r.chroma2 + u * 64), Load8(r.chroma2 + (u + 1) * 64));
            return;
        }
        // D = 4: both units take their four samples from block u / 2.
        const __m128i a = Load8(r.chroma1 + (u >> 1) * 64);
        const __m128i b = Load8(r.chroma2 + (u >> 1) * 64);
        c1 = Two(_mm_unpacklo_epi16(a, a), _mm_unpackhi_epi16(a, a));
        c2 = Two(_mm_unpacklo_epi16(b, b), _mm_unpackhi_epi16(b, b));
    }
    static void StoreLuma(std::uint8_t* dst, V bytes) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), bytes); }
};

// Byte k of a plane lands at byte 3 k + c (c: 0 for b, 1 for g, 2 for r) of
// the 48, and 3 k mod 16 differs for every k: one shuffle a plane puts each
// byte at its place within whichever 16-byte output holds it, and two blends
// an output pick the plane each byte comes from.
struct AvxPlacement {
    std::uint8_t shuffle[3][32];   // per plane: the source byte for each position, both lanes
    std::uint8_t fromG[3][32];     // per output: 0x80 where the byte is green
    std::uint8_t fromR[3][32];     // per output: 0x80 where the byte is red
};

constexpr AvxPlacement MakePlacement()
{
    AvxPlacement t{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 16; ++k) {
            const int at = (3 * k + c) % 16;
            t.shuffle[c][at] = t.shuffle[c][16 + at] = static_cast<std::uint8_t>(k);
        }
    for (int j = 0; j < 3; ++j)
        for (int p = 0; p < 32; ++p) {
            const int plane = (16 * j + p % 16) % 3;
            t.fromG[j][p] = plane == 1 ? 0x80 : 0;
            t.fromR[j][p] = plane == 2 ? 0x80 : 0;
        }
    return t;
}

alignas(32) constexpr AvxPlacement kPlacement = MakePlacement();

inline __m256i Load32(const std::uint8_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

// Each lane interleaved on its own (lane 0: bytes A0 A1 A2 of unit u, lane 1:
// B0 B1 B2 of unit u + 1), then stored as A0 A1, A2 B0, B1 B2.
struct PackAvx2 {
    static void Store(__m256i b, __m256i g, __m256i r, std::uint8_t* dst, bool)
    {
        const __m256i bp = _mm256_shuffle_epi8(b, Load32(kPlacement.shuffle[0]));
        const __m256i gp = _mm256_shuffle_epi8(g, Load32(kPlacement.shuffle[1]));
        const __m256i rp = _mm256_shuffle_epi8(r, Load32(kPlacement.shuffle[2]));
        __m256i o[3];
        for (int j = 0; j < 3; ++j)
            o[j] = _mm256_blendv_epi8(_mm256_blendv_epi8(bp, gp, Load32(kPlacement.fromG[j])), rp,
                                      Load32(kPlacement.fromR[j]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute2x128_si256(o[0], o[1], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), _mm256_permute2x128_si256(o[2], o[0], 0x30));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 64), _mm256_permute2x128_si256(o[1], o[2], 0x31));
    }
};

void RgbAvx2(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
             std::ptrdiff_t lumaStride)
{
    RgbWide<Avx2Ops, PackAvx2>(r, out, outStride, luma, lumaStride);
}

}  // namespace
#endif

const ColourKernels* ColourConvertAvx2()
{
#if defined(__AVX2__)
    static const ColourKernels* kernels = KernelsWhere<RgbAvx2>(__builtin_cpu_supports("avx2"), "avx2");
    return kernels;
#else
    return nullptr;
#endif
}

}  // namespace orvel
